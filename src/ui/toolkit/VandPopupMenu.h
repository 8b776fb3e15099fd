// The plug-in's own popup menu: a value-like list of plain entries,
// separators, sub-menus and folder entries, shown as a cascade of windows in
// front of all others (PopupMenuWindow.h). Showing it yields the id of the
// chosen entry, 0 when the menu was dismissed. Beside the entries every menu
// carries what folder browsing needs (FolderMenus.cpp): two shared string
// lists of file paths and display names, a file descriptor, an owner combo box
// and the list-mode flag.
//
// It lives in the framework's namespace beside juce::PopupMenu, which is an
// unrelated class the plain menus use. Message thread only.
#pragma once

#include "ui/toolkit/PopupParam.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class SubMenuComboBox;

namespace juce
{
class VandPopupMenu
{
public:
    // Ids the folder menus hand out: files are numbered from 1, and the first
    // entry of buildFolderMenu (the owner's current entry) is 5000. A folder
    // never gets more file entries than fit below it, so the two ranges and
    // the cabinet ids that share the owner combo box never collide.
    static constexpr int kCurrentEntryId = 5000;
    static constexpr int kMaxFileEntries = kCurrentEntryId - 1;

    struct Item
    {
        Item() = default;
        Item (const Item& other);
        Item& operator= (const Item& other);
        ~Item();

        bool isFolderEntry() const { return msFolder.isNotEmpty(); }
        // Plain entries end the menu; separators, sub-menus and folder entries never do.
        bool canBeTriggered() const { return !mbSeparator && mpSubMenu == nullptr; }

        int miId = 0;
        String msText;         // the part after "<end>" is drawn right-aligned
        StringArray mFileList; // folder entries in list mode: the files below the folder
        String msFolder;
        String msCurrentFile;
        PopupParam* mpFileDescriptor = nullptr;
        bool mbListMode = false;
        bool mbSeparator = false;
        bool mbTicked = false;
        std::unique_ptr<Drawable> mpIcon;
        std::unique_ptr<VandPopupMenu> mpSubMenu;
    };

    struct Options
    {
        // Everything 0, the area a point at the current mouse position.
        Options();

        Rectangle<int> mTargetArea;
        Component* mpTargetComponent = nullptr;
        int miVisibleItemId = 0;
        int miMinimumWidth = 0;
        int miMaximumColumns = 0; // 0 or less: 7
        int miStandardItemHeight = 0;
    };

    class ItemComponent;
    class Window;

    VandPopupMenu();
    VandPopupMenu (const VandPopupMenu& other);
    VandPopupMenu& operator= (const VandPopupMenu& other);
    // Deletes the items, not the string lists (deleteFileLists does).
    ~VandPopupMenu();

    void addItem (int id, const String& text, bool ticked = false);
    void addItemWithImage (int id, const String& text, bool ticked, const Image& image);
    // icon: owned from here on; may be null.
    void addSubMenu (const String& text, const VandPopupMenu& subMenu, Drawable* icon = nullptr, bool ticked = false);
    void addSubMenuWithImage (const String& text, const VandPopupMenu& subMenu, const Image& image, bool ticked);
    // Nothing on an empty menu or after a separator.
    void addSeparator();
    void addItemsFrom (const VandPopupMenu& other);
    // Gives subMenu this menu's lists, owner and list mode first, then appends
    // a folder entry holding a copy of it.
    void addFolderSubMenu (const String& text, VandPopupMenu& subMenu, const String& folder, PopupParam* descriptor,
                           const String& currentFile, bool ticked, const StringArray& fileList);
    void clear();

    int getNumItems() const { return mItems.size(); }
    const Item& getItem (int index) const { return *mItems.getUnchecked (index); }
    Item& getItem (int index) { return *mItems.getUnchecked (index); }

    // The two shared lists: the menu points at them, whoever calls
    // createFileLists deletes them with deleteFileLists.
    void createFileLists();
    void deleteFileLists();
    void setOwner (SubMenuComboBox* owner) { mpOwner = owner; }
    SubMenuComboBox* getOwner() const { return mpOwner; }
    StringArray* getPathList() const { return mpPathList; }
    StringArray* getNameList() const { return mpNameList; }

    // Folder menus (FolderMenus.cpp). fillFromFolder: true when nothing was listed.
    bool fillFromFolder (const String& folder, const String& currentFile);
    void collectFolderFiles (const String& folder);
    void buildFolderMenu (const String& folder, const StringArray& fileList, const String& currentFile,
                          const String& firstText);
    // Fills a folder entry's sub-menu just before it opens; the files it lists
    // go to folderPaths and folderNames (which list mode leaves alone).
    static void fillFolderEntry (Item& entry, StringArray& folderPaths, StringArray& folderNames);

    // With a callback: returns 0 at once, the callback gets the result.
    // Without one and with canBeModal: runs a modal loop and returns the id
    // chosen, 0 when dismissed. An empty menu shows nothing and gives 0; the
    // callback (owned from here on) is deleted unused.
    int showWithOptionalCallback (const Options& options, ModalComponentManager::Callback* callback, bool canBeModal);
    // Closes every open window of this class; true when any was open.
    static bool dismissAllActiveMenus();

    // Plain members the callers set directly.
    LookAndFeel* mpLookAndFeel = nullptr;
    PopupParam* mpFileDescriptor = nullptr;
    bool mbShowExtensions = false;
    bool mbListMode = false;

private:
    friend class Window;

    OwnedArray<Item> mItems;
    StringArray* mpPathList = nullptr;
    StringArray* mpNameList = nullptr;
    SubMenuComboBox* mpOwner = nullptr;

    void copyFieldsFrom (const VandPopupMenu& other);
};
} // namespace juce
