/*
 * Builds menus as lists of owned items and runs them in a modal window. Copying a menu or an item
 * copies icons and sub-menus in depth, while descriptors and the path and name lists are only
 * referenced. showWithOptionalCallback creates the root window and hands it to a completion
 * callback, which deletes it when the modal state ends. The result goes to the caller's callback
 * or, where a modal loop is permitted and no callback is given, comes back as the return value.
 */
#include "ui/toolkit/VandPopupMenu.h"

#include "ui/toolkit/PopupMenuWindow.h"

namespace juce
{
namespace
{
    std::unique_ptr<Drawable> drawableOf (const Image& image)
    {
        if (!image.isValid())
            return {};
        auto drawable = std::make_unique<DrawableImage>();
        drawable->setImage (image);
        return drawable;
    }

    // Owns the root window from show until its modal state ends, then deletes
    // it and gives the keyboard focus back to whoever had it, unless the menu
    // closed because the application lost the focus.
    class PopupMenuCompletionCallback : public ModalComponentManager::Callback
    {
    public:
        // Must be built before the window shows, while the focus is still where it has to return
        // to. The safe pointers cover a component deleted while the menu is open.
        PopupMenuCompletionCallback()
            : mPreviousFocus (Component::getCurrentlyFocusedComponent()),
              mPreviousTopLevel (mPreviousFocus != nullptr ? mPreviousFocus->getTopLevelComponent() : nullptr)
        {
            VandPopupMenu::Window::hiddenByFocusLoss() = false;
        }

        void modalStateFinished (int) override
        {
            mpWindow.reset();
            if (VandPopupMenu::Window::hiddenByFocusLoss())
                return;
            if (auto* topLevel = mPreviousTopLevel.getComponent())
                topLevel->toFront (true);
            if (auto* focus = mPreviousFocus.getComponent())
                if (focus->isShowing())
                    focus->grabKeyboardFocus();
        }

        std::unique_ptr<Component> mpWindow;

    private:
        Component::SafePointer<Component> mPreviousFocus;
        Component::SafePointer<Component> mPreviousTopLevel;
    };
} // namespace

//==============================================================================
VandPopupMenu::Item::Item (const Item& other)
{
    *this = other;
}

VandPopupMenu::Item& VandPopupMenu::Item::operator= (const Item& other)
{
    if (this == &other)
        return *this;
    miId = other.miId;
    msText = other.msText;
    mFileList = other.mFileList;
    msFolder = other.msFolder;
    msCurrentFile = other.msCurrentFile;
    mpFileDescriptor = other.mpFileDescriptor;
    mbListMode = other.mbListMode;
    mbSeparator = other.mbSeparator;
    mbTicked = other.mbTicked;
    mpIcon = other.mpIcon != nullptr ? other.mpIcon->createCopy() : nullptr;
    // Recurses through the copy constructor, so the whole tree below is duplicated.
    mpSubMenu = other.mpSubMenu != nullptr ? std::make_unique<VandPopupMenu> (*other.mpSubMenu) : nullptr;
    return *this;
}

VandPopupMenu::Item::~Item() = default;

VandPopupMenu::Options::Options() : mTargetArea (Desktop::getMousePosition(), Desktop::getMousePosition()) {}

//==============================================================================
VandPopupMenu::VandPopupMenu() = default;

VandPopupMenu::VandPopupMenu (const VandPopupMenu& other)
{
    copyFieldsFrom (other);
    addItemsFrom (other);
}

VandPopupMenu& VandPopupMenu::operator= (const VandPopupMenu& other)
{
    if (this != &other)
    {
        clear();
        copyFieldsFrom (other);
        addItemsFrom (other);
    }
    return *this;
}

VandPopupMenu::~VandPopupMenu() = default;

void VandPopupMenu::copyFieldsFrom (const VandPopupMenu& other)
{
    mpLookAndFeel = other.mpLookAndFeel;
    // Copies the pointers, not the lists: paths added through one copy show up in the others.
    mpPathList = other.mpPathList;
    mpNameList = other.mpNameList;
    mpFileDescriptor = other.mpFileDescriptor;
    mbShowExtensions = other.mbShowExtensions;
    mpOwner = other.mpOwner;
    mbListMode = other.mbListMode;
}

void VandPopupMenu::addItem (int id, const String& text, bool ticked)
{
    auto* item = mItems.add (new Item());
    item->miId = id;
    item->msText = text;
    item->mbTicked = ticked;
}

void VandPopupMenu::addItemWithImage (int id, const String& text, bool ticked, const Image& image)
{
    addItem (id, text, ticked);
    mItems.getLast()->mpIcon = drawableOf (image);
}

void VandPopupMenu::addSubMenu (const String& text, const VandPopupMenu& subMenu, Drawable* icon, bool ticked)
{
    // Takes ownership at once, so the icon is freed even if adding the item throws.
    std::unique_ptr<Drawable> ownedIcon (icon);
    auto* item = mItems.add (new Item());
    item->msText = text;
    item->mbTicked = ticked;
    item->mpIcon = std::move (ownedIcon);
    // A snapshot: later changes to the caller's subMenu don't reach this item.
    item->mpSubMenu = std::make_unique<VandPopupMenu> (subMenu);
}

void VandPopupMenu::addSubMenuWithImage (const String& text, const VandPopupMenu& subMenu, const Image& image,
                                         bool ticked)
{
    addSubMenu (text, subMenu, drawableOf (image).release(), ticked);
}

void VandPopupMenu::addSeparator()
{
    // Keeps separators from leading the menu or doubling; one at the end is still possible.
    if (mItems.isEmpty() || mItems.getLast()->mbSeparator)
        return;
    mItems.add (new Item())->mbSeparator = true;
}

void VandPopupMenu::addItemsFrom (const VandPopupMenu& other)
{
    if (&other == this)
    {
        // Appending to mItems while walking it would disturb the loop, so a copy serves as the
        // source: 3 items become 6.
        const VandPopupMenu copy (other);
        addItemsFrom (copy);
        return;
    }
    for (const auto* item : other.mItems)
        mItems.add (new Item (*item));
}

void VandPopupMenu::addFolderSubMenu (const String& text, VandPopupMenu& subMenu, const String& folder,
                                      PopupParam* descriptor, const String& currentFile, bool ticked,
                                      const StringArray& fileList)
{
    // Writes into the caller's sub-menu, and before it is copied below, so that both share this
    // menu's lists. createFileLists therefore belongs before this call, or the sub-menu keeps the
    // older pointers.
    subMenu.mpPathList = mpPathList;
    subMenu.mpNameList = mpNameList;
    subMenu.mpOwner = mpOwner;
    subMenu.mbListMode = mbListMode;

    auto* item = mItems.add (new Item());
    item->msText = text;
    item->mbTicked = ticked;
    item->mpSubMenu = std::make_unique<VandPopupMenu> (subMenu);
    item->msFolder = folder;
    item->msCurrentFile = currentFile;
    // Only referenced, so the descriptor has to outlive the menu and its copies.
    item->mpFileDescriptor = descriptor;
    item->mFileList = fileList;
    item->mbListMode = mbListMode;
}

void VandPopupMenu::clear()
{
    mItems.clear();
    mItems.minimiseStorageOverheads();
}

void VandPopupMenu::createFileLists()
{
    deleteFileLists();
    mpPathList = new StringArray();
    mpNameList = new StringArray();
}

// The destructor doesn't free the lists, so this has to be called, through one menu only, once no
// copy uses them any more. The pointers become null, so a second call on the same menu does
// nothing.
void VandPopupMenu::deleteFileLists()
{
    delete mpPathList;
    delete mpNameList;
    mpPathList = nullptr;
    mpNameList = nullptr;
}

//==============================================================================
int VandPopupMenu::showWithOptionalCallback (const Options& options, ModalComponentManager::Callback* callback,
                                             bool canBeModal)
{
    // Owned from here on, so an empty menu deletes the callback without calling it and returns 0.
    std::unique_ptr<ModalComponentManager::Callback> userCallback (callback);
    auto completion = std::make_unique<PopupMenuCompletionCallback>();
    if (mItems.isEmpty())
        return 0;

    // The default target area is a single point with no size, so such a menu isn't aligned.
    const bool aligned = options.mTargetArea.getWidth() >= 1 && options.mTargetArea.getHeight() >= 1;
    const bool buttonDown = ModifierKeys::currentModifiers.isAnyMouseButtonDown();
    auto* window = new Window (*this, nullptr, options, aligned, buttonDown);
    completion->mpWindow.reset (window);

    window->setVisible (true);
    window->enterModalState (false, userCallback.release());
    // Attached last and so called first: the window is deleted and the focus restored before the
    // user callback runs.
    ModalComponentManager::getInstance()->attachCallback (window, completion.release());
    // After entering the modal state, so that another modal component cannot hide it.
    window->toFront (false);

#if JUCE_MODAL_LOOPS_PERMITTED
    if (callback == nullptr && canBeModal)
        return window->runModalLoop();
#else
    ignoreUnused (canBeModal);
#endif
    // Returned at once while the menu is still open, so this 0 says nothing about the choice.
    return 0;
}

bool VandPopupMenu::dismissAllActiveMenus()
{
    // A copy of the list, as dismissing can change the original. The return value tells whether a
    // menu was open before the call.
    const auto windows = Window::activeWindows();
    for (int i = windows.size(); --i >= 0;)
        if (Window::activeWindows().contains (windows[i])) // dismissing a root deletes its sub-windows
            windows[i]->dismissMenu();
    return !windows.isEmpty();
}
} // namespace juce
