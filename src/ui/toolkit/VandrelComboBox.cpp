/*
 * Keeps a combo box in step with a folder menu, and adds its own stepping by key and wheel. The
 * menu fills its two string lists with paths and names; takeMenuFiles copies them into the box,
 * after which item id k stands for mPaths[k - 1]. Opening the popup runs a modal loop, during
 * which the box itself may be deleted, so the code after the loop checks for that before it
 * touches a member. Stepping and typing assume that ids run from 1 without gaps.
 */
#include "ui/toolkit/VandrelComboBox.h"

#include "ui/toolkit/FolderMenus.h"

VandrelComboBox::VandrelComboBox (const juce::String& name, bool folderMode, juce::PopupParam* descriptor)
    : juce::ComboBox (name), mbFolderMode (folderMode)
{
    // takeMenuFiles dereferences the lists without a null check, so they must exist from the
    // start; the destructor frees them.
    mMenu.createFileLists();
    mMenu.mpFileDescriptor = descriptor;
}

VandrelComboBox::~VandrelComboBox()
{
    // A menu still open (a page deleted while its loop runs) goes first, its
    // sub-windows with it, so that none writes into the lists freed below.
    if (mbMenuOpen)
        juce::VandPopupMenu::dismissAllActiveMenus();
    mMenu.deleteFileLists();
}

void VandrelComboBox::setFolder (const juce::String& path)
{
    msFolder = foldermenu::isExistingFolder (path) ? path : juce::String();
}

void VandrelComboBox::takeMenuFiles()
{
    clear (juce::dontSendNotification);
    // The paths are copied because the menu's list is filled again on later browsing, while the
    // box's ids must go on matching the items added here.
    mPaths = *mMenu.getPathList();
    addItemList (*mMenu.getNameList(), 1);
}

void VandrelComboBox::refreshFileList()
{
    const auto folder = msCurrentFile.isNotEmpty() ? foldermenu::parentFolderOf (msCurrentFile) : msFolder;
    mMenu.collectFolderFiles (folder);
    takeMenuFiles();
}

juce::String VandrelComboBox::getSelectedFile()
{
    const int id = getSelectedId();
    msCurrentFile = id >= 1 && id <= mPaths.size() ? mPaths[id - 1] : juce::String();
    return msCurrentFile;
}

void VandrelComboBox::stepByWheel (float verticalDelta)
{
    // The current item is found by its text, and a leading star in the shown text is dropped for
    // the comparison. A text that matches no item leaves the selection alone.
    auto text = getText();
    if (text.startsWithChar ('*'))
        text = text.fromFirstOccurrenceOf ("*", false, false);

    int index = -1;
    for (int i = 0; i < getNumItems(); ++i)
    {
        if (getItemText (i) == text)
        {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;

    // Positions are 1-based and double as item ids. With 5 enabled items and a step of 1, going
    // forward from 5 gives 6, which wraps to 1; going back from 1 gives 0, which wraps to 5 + 0 =
    // 5. With a step of 3, going back from 1 gives -2 and lands on 3.
    int position = index + 1;
    position += verticalDelta > 0.0f ? -miWheelStep : miWheelStep;

    const int numItems = getNumItems();
    // A disabled final item is left out of the range, so wrapping backwards lands on the one
    // before it.
    const int last = isItemEnabled (numItems) ? numItems : numItems - 1;
    if (position > last)
        position = 1;
    else if (position <= 0)
        position = last + position;

    if (indexOfItemId (position) >= 0 && isItemEnabled (position))
        setSelectedId (position, juce::sendNotificationAsync);
}

bool VandrelComboBox::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool typed = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z');
    if (typed)
    {
        // removeCharacters drops each listed character wherever it occurs, so "shift + A" becomes
        // "A". The upper-case letter survives because the comparison is case-sensitive, as is the
        // match on the item text below.
        const auto start = key.getTextDescription().removeCharacters ("shift +");
        for (int i = 0; i < getNumItems(); ++i)
        {
            if (getItemText (i).startsWith (start))
            {
                setSelectedId (i + 1, juce::sendNotificationAsync);
                break;
            }
        }
        // Letters and digits count as handled even when no item matches, so they do not travel on
        // to a parent.
        return true;
    }

    // Up, Left, Down, Right and Return without modifiers: the framework's nudges and popup.
    const bool plain = !key.getModifiers().isAnyModifierKeyDown();
    const bool stepKey = code == juce::KeyPress::upKey || code == juce::KeyPress::leftKey ||
                         code == juce::KeyPress::downKey || code == juce::KeyPress::rightKey ||
                         code == juce::KeyPress::returnKey;
    if (plain && stepKey)
        return juce::ComboBox::keyPressed (juce::KeyPress (code));
    return false;
}

void VandrelComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Events the box hears as a listener on a child name that child as their component and are
    // ignored here.
    if (e.eventComponent == this)
        stepByWheel (wheel.deltaY);
}

void VandrelComboBox::mouseDown (const juce::MouseEvent& e)
{
    if (!mbFolderMode)
    {
        juce::PopupMenu menu;
        for (int i = 0; i < getNumItems(); ++i)
            menu.addItem (i + 1, getItemText (i), true, i == getSelectedItemIndex());
#if JUCE_MODAL_LOOPS_PERMITTED
        juce::Component::SafePointer<VandrelComboBox> alive (this);
        const int result =
            menu.showMenu (juce::PopupMenu::Options().withTargetComponent (this).withStandardItemHeight (20));
        if (alive != nullptr && result != 0)
            setSelectedId (result, juce::sendNotificationSync);
#endif
        return;
    }

    if (!isEnabled() || e.mods.isPopupMenu())
        return;
    // True means nothing was listed: the box is emptied to match and no popup opens.
    if (mMenu.fillFromFolder (msFolder, msCurrentFile))
    {
        clear (juce::dontSendNotification);
        return;
    }

    juce::VandPopupMenu::Options options;
    options.mTargetArea = getScreenBounds();
    options.mpTargetComponent = this;
    options.miVisibleItemId = 0;
    options.miMinimumWidth = 0;
    options.miMaximumColumns = 0;
    options.miStandardItemHeight = 20;
    juce::Component::SafePointer<VandrelComboBox> alive (this);
    // Tells the destructor to close the menu if the box is deleted while the loop runs.
    mbMenuOpen = true;
    const int result = mMenu.showWithOptionalCallback (options, nullptr, true);
    // Must precede the next line, which would otherwise write to a deleted object.
    if (alive == nullptr)
        return;
    mbMenuOpen = false;
    if (result == 0)
        return;
    // Browsing may have refilled the menu's lists, and the result is an id into those. The items
    // are therefore replaced first, so that the id selects from the new list.
    takeMenuFiles();
    setSelectedId (result, juce::sendNotificationSync);
}
