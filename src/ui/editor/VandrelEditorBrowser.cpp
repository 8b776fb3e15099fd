// The channel editor's cabinet browser: the filter buttons, the search field,
// the cabinet menu tree over the filter thread's results and the choice of an
// item. The filtering runs on the filter thread; the browser only posts
// commands to it and reads its result lists while it holds a results view,
// or works on copies taken under one.
#include "ui/editor/VandrelEditor.h"

#include "cabinets/FilterThread.h"
#include "core/EventHandlers.h"
#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/toolkit/FolderMenus.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"

#include <optional>

namespace
{
// This id marks the "Select directory..." entry and no list position, so code that turns an id
// into a position tests for it first.
constexpr int kCurrentEntryId = juce::VandPopupMenu::kCurrentEntryId;
constexpr const char* kSelectDirectoryText = "Select directory...";
// The index is the family number: it matches instrumentType 0, 1 and 2 as well as the first three
// filter buttons, so the three orders must stay in step.
constexpr const char* kFamilyNames[3] = {"Guitar", "Bass", "User"};

// Entries that open or trigger something (separators do neither).
int countVisibleEntries (const juce::VandPopupMenu& menu)
{
    int count = 0;
    for (int i = 0; i < menu.getNumItems(); ++i)
        if (!menu.getItem (i).mbSeparator)
            ++count;
    return count;
}

// The same cabinet or file (a favourite flag may have changed since).
bool isSameEntry (const CabinetListItem& a, const CabinetListItem& b)
{
    // The path tells apart two user files that share a name. sizeIndex is not compared, so an
    // entry that moved to another size group still counts as the same.
    return a.isCabinet == b.isCabinet && a.location == b.location && a.instrumentType == b.instrumentType &&
           a.storeId == b.storeId && a.name == b.name && a.path == b.path;
}

// The pointer leads into the menu passed in, so it may be used only while that menu lives and is
// not changed; null when the menu holds nothing but separators.
const juce::VandPopupMenu::Item* firstVisibleEntry (const juce::VandPopupMenu& menu)
{
    for (int i = 0; i < menu.getNumItems(); ++i)
        if (!menu.getItem (i).mbSeparator)
            return &menu.getItem (i);
    return nullptr;
}

void setButtonPicture (juce::Component* component, const char* fileName)
{
    if (auto* button = dynamic_cast<VandrelDrawableButton*> (component))
    {
        const auto picture = getInterfacePicture (fileName);
        button->setButtonImages (picture, picture, picture);
    }
}
} // namespace

//==============================================================================
VandrelEditor::FolderMenuLists::~FolderMenuLists()
{
    // The folder menu and its copies only point at the two lists.
    delete mpPaths;
    // Both pointers are null until the folder menu is first built, and deleting null does nothing.
    delete mpNames;
}

void VandrelEditor::sendBrowserGesture()
{
    // A browser change is no parameter change, but the host hears of it as
    // an edit of parameter 0, in every host.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    mpProcessor->beginParameterChangeGesture (kDescInputLevel);
    // No value is sent between the two calls, so parameter 0 stays as it is; the end must follow
    // every begin, or the host would see an edit that never finishes.
    mpProcessor->endParameterChangeGesture (kDescInputLevel);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

juce::ToggleButton* VandrelEditor::getFilterButton (int index) const
{
    // Null for an index outside 0..4, for an empty slot and for a component that is no toggle
    // button, so callers test the result.
    return juce::isPositiveAndBelow (index, 5) ? dynamic_cast<juce::ToggleButton*> (mpBrowserComponents[index])
                                               : nullptr;
}

juce::TextEditor* VandrelEditor::getSearchField() const
{
    return dynamic_cast<juce::TextEditor*> (mpBrowserComponents[kBrowserSearchField]);
}

void VandrelEditor::showSearchButtonPicture (bool clearCross)
{
    auto* button = mpBrowserComponents[kBrowserClearButton];
    if (button == nullptr)
        return;
    if (clearCross)
    {
        setButtonPicture (button, "search_clear.png");
        // Both pictures share one centre, so the button does not seem to move when they swap: 591
        // + 15 / 2 and 589 + 19 / 2 are both 598.5, and 179 + 7.5 and 177 + 9.5 are both 186.5.
        setScaledBounds (button, 591, 179, 15, 15);
    }
    else
    {
        setButtonPicture (button, "search_magnifier.png");
        setScaledBounds (button, 589, 177, 19, 19);
    }
}

//==============================================================================
int VandrelEditor::CabMenuComboBox::getListItemId()
{
    // The box's ids are those of the lists the menu was built from.
    const auto& picked = getCurrentListText();
    const auto& entries = mEditor.mMenuEntries;
    // The search stops before the favourites, which follow the items in the same array. A match at
    // index 4 gives id 5, the id that chooseMenuEntry turns back into position 4.
    for (int i = 0; i < mEditor.miMenuNumItems && i < entries.size(); ++i)
        if (!entries.getReference (i).isCabinet && entries.getReference (i).path == picked)
            return i + 1;
    return -1;
}

//==============================================================================
void VandrelEditor::refreshCabinetMenus()
{
    if (mpCabComboBox == nullptr)
        return;
    mpCabComboBox->hidePopupMenu();
    updateCabInfo();
    initVsrCabListAndDisplayCab();
    // The rebuild has just given out new ids, so the position is taken again from the selection:
    // id 5 becomes index 4. With no id selected, or with the directory entry, the former index
    // stays.
    const int id = mpCabComboBox->getSelectedId();
    if (id > 0 && id < kCurrentEntryId)
        miCabIndex = id - 1;
}

void VandrelEditor::initVsrCabListAndDisplayCab()
{
    // While a filter run is under way the box keeps its former menu and mMenuEntries its former
    // entries, so the two still fit each other.
    if (mpFilterThread == nullptr || mpCabComboBox == nullptr || mpFilterThread->isFiltering())
        return;
    const CabinetListItem current = mpProcessor->getCabSelected (miChannel);
    if (!current.valid)
        return;

    // Copies of the results: the folder menu below walks the disk, which is
    // never done while the filter thread's lists are locked.
    juce::StringArray groups, userPaths;
    juce::Array<CabinetListItem> items, favourites;
    {
        // The view lives only to the end of this block; the lists are copied so that the slow work
        // below runs without the lock.
        auto view = mpFilterThread->lockResults();
        if (view.mpSizeLabels == nullptr || view.mpFilteredItems == nullptr || view.mpFilteredFavourites == nullptr)
            return;
        groups = *view.mpSizeLabels;
        items = *view.mpFilteredItems;
        favourites = *view.mpFilteredFavourites;
        if (view.mpFilteredUserPaths != nullptr)
            userPaths = *view.mpFilteredUserPaths;
    }
    if (groups.isEmpty())
        return;

    auto& box = *mpCabComboBox;
    // Emptying the box without a notification keeps comboBoxChanged from taking the rebuild for a
    // choice by the user.
    box.clear (juce::dontSendNotification);
    juce::VandPopupMenu familyMenus[3];
    juce::VandPopupMenu userMenus[2]; // computer, online
    // The size group menus are made anew only when the number of groups changes; otherwise the
    // existing ones are emptied and filled again. miNumGroups is also the bound for sizeIndex
    // below, so it must match the arrays.
    if (groups.size() != miNumGroups)
    {
        for (auto& menus : mpGroupSubMenus)
        {
            menus.clear();
            for (int g = 0; g < groups.size(); ++g)
                menus.add (new juce::VandPopupMenu());
        }
        miNumGroups = groups.size();
    }
    // Every menu of the tree names the box as its owner, so that a choice in
    // any of them tells the box whether it came from a file list.
    for (auto& menus : mpGroupSubMenus)
        for (auto* menu : menus)
        {
            menu->clear();
            menu->setOwner (&box);
        }
    for (auto& menu : familyMenus)
        menu.setOwner (&box);

    // This snapshot gives the ids their meaning: id - 1 is the index in mMenuEntries. With 3 items
    // and 2 favourites the items have ids 1 to 3 and the favourites 4 and 5.
    mMenuEntries = items;
    mMenuEntries.addArray (favourites);
    miMenuNumItems = items.size();

    const auto onlineIcon = getInterfacePicture ("cabinet_menu_online_icon.png");
    // A current favourite is ticked in the favourites menu and not among the items, so a cabinet
    // that stands in both places gets its tick in one of them.
    const bool currentIsFavourite = current.favourite;
    int id = 0;
    int tickedId = 0;
    for (const auto& item : items)
    {
        // The id advances for each item, even one that gets no entry below; skipping a number here
        // would shift all later ids against mMenuEntries.
        ++id;
        if (item.isCabinet)
        {
            const bool ticked = !currentIsFavourite && item.name == current.name &&
                                item.instrumentType == current.instrumentType && item.location == current.location;
            if (ticked)
                tickedId = id;
            if (item.name.isNotEmpty())
                box.addItem (item.name, id);
            // An item whose type or size group has no menu still stands in the box's flat list,
            // but is left out of the tree.
            if (juce::isPositiveAndBelow (item.instrumentType, 2) &&
                juce::isPositiveAndBelow (item.sizeIndex, miNumGroups))
            {
                auto* menu = mpGroupSubMenus[item.instrumentType][item.sizeIndex];
                if (item.location == 1)
                    menu->addItemWithImage (id, item.name, ticked, onlineIcon);
                else
                    menu->addItem (id, item.name, ticked);
            }
        }
        else if (item.location == 0)
        {
            // User files join only the flat list here. Their menu entries come from the folder
            // menu, which finds them on disk.
            const auto fileName = foldermenu::fileNameOf (item.path);
            if (fileName.isNotEmpty())
                box.addItem (fileName, id);
        }
    }

    for (int family = 0; family < 2; ++family)
        for (int g = 0; g < miNumGroups; ++g)
        {
            const auto& menu = *mpGroupSubMenus[family][g];
            if (countVisibleEntries (menu) == 0)
                continue;
            // The group that holds the current cabinet is ticked too, so the ticks lead through
            // the tree down to it.
            const bool ticked = !currentIsFavourite && current.sizeIndex == g && current.instrumentType == family;
            familyMenus[family].addSubMenu (groups[g], menu, nullptr, ticked);
        }

    // The user impulse folder menu, with the two lists it shares with its copies.
    const auto folder = mpProcessor->getUserImpulseFolder();
    if (mpCabinetFolderMenu == nullptr)
    {
        // The folder menu is made once and then kept. Its lists must be created before their
        // pointers are taken, because FolderMenuLists deletes them through these pointers.
        mpCabinetFolderMenu = std::make_unique<juce::VandPopupMenu>();
        mpCabinetFolderMenu->createFileLists();
        mFolderMenuLists.mpPaths = mpCabinetFolderMenu->getPathList();
        mFolderMenuLists.mpNames = mpCabinetFolderMenu->getNameList();
        mpCabinetFolderMenu->setOwner (&box);
        mpCabinetFolderMenu->mpFileDescriptor = &mUserImpulsePopupParam;
        mpCabinetFolderMenu->collectFolderFiles (folder);
    }
    // A filter run may have begun since the test at the top; the folder menu then keeps the
    // content it already has.
    if (!mpFilterThread->isFiltering())
    {
        box.setCurrentEntry ({});
        mpCabinetFolderMenu->buildFolderMenu (folder, userPaths, current.path, kSelectDirectoryText);
    }

    userMenus[0] = *mpCabinetFolderMenu;
    if (getFilterButton (kBrowserComputer) != nullptr && getFilterButton (kBrowserComputer)->getToggleState() &&
        countVisibleEntries (userMenus[0]) > 0)
    {
        // The User family gets its content only here, so with the Computer filter off or no
        // entries in the folder menu it stays empty and is dropped from the first level.
        familyMenus[2].addSubMenu ("Computer", userMenus[0], nullptr,
                                   !currentIsFavourite && current.instrumentType == 2 && current.location == 0);
    }

    juce::VandPopupMenu firstLevel;
    firstLevel.setOwner (&box);
    for (int family = 0; family < 3; ++family)
    {
        auto* button = getFilterButton (family);
        if (button == nullptr || !button->getToggleState() || countVisibleEntries (familyMenus[family]) == 0)
            continue;
        const bool ticked = current.instrumentType == family && !currentIsFavourite;
        // A family with a single submenu hands that submenu up in its own place, which saves the
        // user a level: with one size group filled, "Guitar" opens straight onto its cabinets.
        const auto* only =
            countVisibleEntries (familyMenus[family]) == 1 ? firstVisibleEntry (familyMenus[family]) : nullptr;
        if (only != nullptr && only->mpSubMenu != nullptr)
            firstLevel.addSubMenu (kFamilyNames[family], *only->mpSubMenu, nullptr, ticked);
        else
            firstLevel.addSubMenu (kFamilyNames[family], familyMenus[family], nullptr, ticked);
    }

    juce::VandPopupMenu favouritesMenu;
    favouritesMenu.setOwner (&box);
    for (const auto& favourite : favourites)
    {
        // The count runs on from the items, so after 3 items the first favourite has id 4.
        ++id;
        const bool ticked = favourite.name == current.name && currentIsFavourite;
        if (ticked)
            tickedId = id;
        if (favourite.location == 1)
            favouritesMenu.addItemWithImage (id, favourite.name, ticked, onlineIcon);
        else
            favouritesMenu.addItem (id, favourite.name, ticked);
        if (favourite.name.isNotEmpty())
            box.addItem (favourite.name, id);
    }
    if (countVisibleEntries (favouritesMenu) > 0)
        firstLevel.addSubMenu ("Favorites", favouritesMenu, nullptr, currentIsFavourite);

    // The folder menu's entry, so that choosing it reaches comboBoxChanged.
    box.addItem (kSelectDirectoryText, kCurrentEntryId);

    // The same shortening for the whole tree: when one family, or the favourites alone, is left,
    // its submenu becomes the root.
    const auto* only = countVisibleEntries (firstLevel) == 1 ? firstVisibleEntry (firstLevel) : nullptr;
    juce::VandPopupMenu root = only != nullptr && only->mpSubMenu != nullptr ? *only->mpSubMenu : firstLevel;
    // After the shortening the root can be the user file list itself, whose entries carry list
    // positions and not browser ids.
    if (root.mbListMode)
        mapRootFolderFiles (root, items);
    box.setMenu (root);
    box.hidePopupMenu();

    if (current.name.isNotEmpty())
    {
        // The ticked entry is selected only if the box holds it under the current name. Otherwise
        // the name is shown as text, as for a user file, since the loop above ticks cabinets only.
        const int index = tickedId > 0 ? box.indexOfItemId (tickedId) : -1;
        if (index < 0 || box.getItemText (index) != current.name)
            box.setText (current.name, juce::dontSendNotification);
        else
            box.selectItemId (tickedId, juce::dontSendNotification);
    }
    else
    {
        box.setText ("Impulse not found!", juce::dontSendNotification);
    }
}

void VandrelEditor::mapRootFolderFiles (juce::VandPopupMenu& root, const juce::Array<CabinetListItem>& items)
{
    // A file chosen right in the root menu comes back as a plain item id, not
    // through the file list: give each such entry the id of the browser item
    // of its path (none when the path is not listed), so that it selects
    // that item and not whichever item shares its place in the folder.
    const auto* paths = root.getPathList();
    if (paths == nullptr)
        return;
    for (int i = 0; i < root.getNumItems(); ++i)
    {
        auto& entry = root.getItem (i);
        // Separators, submenus, folders and the directory entry stand for no file and keep their
        // ids.
        if (entry.mbSeparator || entry.mpSubMenu != nullptr || entry.isFolderEntry() || entry.miId == kCurrentEntryId)
            continue;
        // On entry the id is a 1-based position in the path list. An entry with id 3 whose path
        // belongs to items[7] leaves with id 8, which chooseMenuEntry reads as position 7.
        const auto path = (*paths)[entry.miId - 1];
        int mapped = 0;
        for (int j = 0; j < items.size() && mapped == 0; ++j)
            if (!items.getReference (j).isCabinet && items.getReference (j).path == path)
                mapped = j + 1;
        entry.miId = mapped != 0 ? mapped : -1; // -1: shown, selects nothing
    }
}

// Loads the entry at a position counted over the current items and then the current favourites,
// not over the menu's snapshot. A position past either end wraps around, so callers may pass the
// old index plus or minus one.
void VandrelEditor::setNewCabInfos (int position)
{
    if (mpFilterThread == nullptr)
        return;
    CabinetListItem item;
    {
        auto view = mpFilterThread->lockResults();
        const int numItems = view.mpFilteredItems != nullptr ? view.mpFilteredItems->size() : 0;
        const int numFavourites = view.mpFilteredFavourites != nullptr ? view.mpFilteredFavourites->size() : 0;
        const int n = numItems + numFavourites;
        if (n == 0)
            return;
        // With 5 items and 2 favourites, position 5 is the first favourite, 7 wraps to 0 and -1 to
        // 6.
        if (position >= n)
            position = 0;
        else if (position < 0)
            position = n - 1;
        miCabIndex = position;
        item = position < numItems ? view.mpFilteredItems->getReference (position)
                                   : view.mpFilteredFavourites->getReference (position - numItems);
    }
    // The item is a copy and the view is gone by now, so loading does not hold up the filter
    // thread.
    loadCabinet (item);
}

void VandrelEditor::chooseMenuEntry (int id)
{
    const int position = id - 1;
    // An id outside the snapshot is treated as a position in the current lists, where
    // setNewCabInfos wraps it.
    if (mpFilterThread == nullptr || !juce::isPositiveAndBelow (position, mMenuEntries.size()))
    {
        setNewCabInfos (position);
        return;
    }
    // The entry chosen, found again in the current lists (in the part it
    // came from) for its place; loaded as it was shown when it is gone.
    auto item = mMenuEntries.getReference (position);
    {
        auto view = mpFilterThread->lockResults();
        if (view.mpFilteredItems != nullptr && view.mpFilteredFavourites != nullptr)
        {
            const bool favourite = position >= miMenuNumItems;
            const auto& list = favourite ? *view.mpFilteredFavourites : *view.mpFilteredItems;
            const int offset = favourite ? view.mpFilteredItems->size() : 0;
            // The old place within the same part is tried first, and the whole part is searched
            // only if another entry stands there. With 10 menu items, id 13 is position 12 and so
            // favourite 2; if the list now has 8 items and that favourite is still at 2,
            // miCabIndex becomes 10.
            const int guess = favourite ? position - miMenuNumItems : position;
            int found = juce::isPositiveAndBelow (guess, list.size()) && isSameEntry (list.getReference (guess), item)
                            ? guess
                            : -1;
            for (int i = 0; found < 0 && i < list.size(); ++i)
                if (isSameEntry (list.getReference (i), item))
                    found = i;
            if (found >= 0)
            {
                miCabIndex = offset + found;
                // The current record replaces the snapshot's, since its favourite flag may be
                // newer. When nothing is found, miCabIndex stays and the snapshot's record is
                // loaded.
                item = list.getReference (found);
            }
        }
    }
    loadCabinet (item);
}

//==============================================================================
bool VandrelEditor::browserComboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || box != mpCabComboBox)
        return false;
    const int id = mpCabComboBox->getSelectedId();
    if (id == kCurrentEntryId)
    {
        const auto current = mpProcessor->getCabSelected (miChannel);
        // Choosing the directory entry has put its text into the box; the cabinet's name goes back
        // without a notification, which would lead here again.
        mpCabComboBox->setText (current.name, juce::dontSendNotification);
        // With 7 entries, index 0 asks for -1 and lands on 6, while index 6 asks for 7 and lands
        // on 0.
        if (!mpCabComboBox->isPopupShowing())
        {
            // Stepped onto by the wheel, past one end of the list: wrap around.
            setNewCabInfos (miCabIndex <= 0 ? -1 : miCabIndex + 1);
            return true;
        }
        // The chooser runs its own loop: not inside the menu's callback.
        juce::Component::SafePointer<VandrelEditor> editor (this);
        juce::MessageManager::callAsync (
            [editor]
            {
                // The editor may be closed before the message is delivered; the safe pointer is
                // then null and nothing happens.
                if (auto* alive = editor.getComponent())
                {
                    // Declared before the chooser opens, so that it covers the whole time the
                    // chooser's loop runs.
                    const VandrelProcess::ScopedBlockingModalLoop loop (*alive->mpProcessor);
                    alive->mpProcessor->chooseUserImpulseFolder();
                }
            });
        return true;
    }
    // Id 0 means no selection, and -1 marks a listed file without a browser item; neither loads
    // anything.
    if (id > 0)
        chooseMenuEntry (id);
    return true;
}

void VandrelEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != getSearchField() || mpFilterThread == nullptr)
        return;
    const auto text = editor.getText();
    mpFilterThread->setSearchText (text);
    // The request follows the new text, so that the run it asks for can use it. The menu is not
    // rebuilt here, since the results come later from the filter thread.
    mpFilterThread->requestUpdate (true);
    showSearchButtonPicture (text.isNotEmpty());
    sendBrowserGesture();
}

bool VandrelEditor::browserFilterButtonClicked (juce::Button* button)
{
    int filter = -1;
    for (int i = 0; i < 5; ++i)
        if (button == mpBrowserComponents[i])
            filter = i;

    if (filter >= 0)
    {
        const bool on = button->getToggleState();
        // Buttons 0 to 2 are the instrument types. Buttons 3 and 4 become locations 0 and 1, the
        // same numbers the items carry: computer and online.
        if (filter < 3)
        {
            mpFilterThread->setTypeFilter (filter, on);
        }
        else
        {
            if (filter == kBrowserOnline)
                if (auto* toggle = getFilterButton (kBrowserOnline))
                    toggle->setTooltip ({});
            mpFilterThread->setLocationFilter (filter - 3, on);
        }
    }
    else if (button == mpBrowserComponents[kBrowserClearButton])
    {
        showSearchButtonPicture (false);
        if (auto* field = getSearchField())
        {
            // False suppresses the editor's change message, so textEditorTextChanged does not run;
            // the picture, the search text, the update and the gesture are therefore dealt with
            // here, once each.
            field->setText ({}, false);
            field->repaint();
        }
        mpFilterThread->setSearchText ({});
    }
    else
    {
        // Leaves before the shared steps below, so a button that is not the browser's starts no
        // filter run and sends no gesture.
        return false;
    }
    mpFilterThread->requestUpdate (true);
    sendBrowserGesture();
    return true;
}

void VandrelEditor::toggleCurrentFavourite()
{
    const bool on = mpFavouriteButton->getToggleState();
    // The tooltip names what the next click will do, not the present state.
    mpFavouriteButton->setTooltip (on ? "Remove from favorites" : "Add to favorites");

    auto item = mpProcessor->getCabSelected (miChannel);
    const bool removed = mpFilterThread->toggleFavourite (item);
    // toggleFavourite reports true for a removal, hence the negation.
    item.favourite = !removed;
    // The account's favourites are written outside the browser's lock.
    std::optional<juce::Array<CabinetListItem>> favourites;
    {
        auto view = mpFilterThread->lockResults();
        // The optional keeps a missing list apart from an empty one: an empty list is still saved,
        // so removing the last favourite reaches the account, while a missing one overwrites
        // nothing.
        if (view.mpFavourites != nullptr)
            favourites = *view.mpFavourites;
    }
    if (favourites.has_value())
        saveFavouritesOfCurrentAccount (*favourites);
    // The channel's record must carry the new flag before the listeners run, because the menu
    // takes its ticks from that flag.
    mpProcessor->setCabSelected (item, miChannel);
    SyncEventHandler::callListeners();
}

//==============================================================================
void VandrelEditor::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    auto* target = event.eventComponent;
    auto usable = [] (juce::Component* box)
    {
        // The box's own flag is not enough, since a visible box can sit in a hidden parent; a null
        // box counts as not usable.
        return box != nullptr && box->isVisible() && box->isEnabled() && box->getParentComponent() != nullptr &&
               box->getParentComponent()->isShowing();
    };

    if (target != nullptr && target == mpPowerAmpModelImage)
    {
        if (usable (mpPowerAmpModelBox))
            mpPowerAmpModelBox->stepByWheel (wheel.deltaY);
    }
    else if (target != nullptr && target == mpMicImage)
    {
        if (usable (mpMicComboBox))
            mpMicComboBox->stepByWheel (wheel.deltaY);
    }
    else if (target != nullptr && target == mpCabThumbnail)
    {
        auto* arrow = mArrowButtons[wheel.deltaY < 0.0f ? kArrowCabinetNext : kArrowCabinetPrevious];
        if (arrow != nullptr && usable (mpCabComboBox))
            arrow->triggerClick();
    }
}
