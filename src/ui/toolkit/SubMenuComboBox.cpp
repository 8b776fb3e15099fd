/*
 * Shows a VandPopupMenu in place of the combo box's own popup and turns its result into a
 * selection. showPopup opens the menu without waiting, and menuItemChosen receives the result
 * later, as one of the box's item ids or as a 1-based place in mTextList, depending on
 * mbUseTextList. miCurrentIndex and miCurrentListIndex remember the last choice, and the mouse
 * wheel steps on from there.
 */
#include "ui/toolkit/SubMenuComboBox.h"

SubMenuComboBox::SubMenuComboBox (const juce::String& name) : juce::ComboBox (name) {}

SubMenuComboBox::~SubMenuComboBox()
{
    hidePopupMenu();
}

void SubMenuComboBox::setMenu (const juce::VandPopupMenu& menu)
{
    mMenu = menu;
    // The assignment also copied the other menu's owner, so the owner is set after it.
    mMenu.setOwner (this);
    hidePopupMenu();
}

void SubMenuComboBox::setCurrentEntry (const juce::String& text)
{
    mbHasCurrentEntry = true;
    miCurrentEntryId = juce::VandPopupMenu::kCurrentEntryId;
    msCurrentEntryText = text;
}

void SubMenuComboBox::selectItemId (int id, juce::NotificationType notification)
{
    // Stored before the selection, so that a synchronous listener sees the new index. An id the
    // box lacks gives -1, which sends the mouse wheel to the text list.
    miCurrentIndex = indexOfItemId (id);
    setSelectedId (id, notification);
}

void SubMenuComboBox::hidePopupMenu()
{
    if (!isPopupActive())
        return;
    hidePopup(); // clears the framework's flag, closes its own menus and repaints
    // Closes every open VandPopupMenu, not just this box's.
    juce::VandPopupMenu::dismissAllActiveMenus();
}

void SubMenuComboBox::showPopup()
{
    // An empty menu shows nothing and calls nobody back: the box is closed
    // again at once, so that the next click opens it.
    if (mMenu.getNumItems() == 0)
    {
        mbPopupShowing = false;
        hidePopup();
        return;
    }
    mbPopupShowing = true;
    juce::VandPopupMenu::Options options;
    options.mTargetArea = getScreenBounds();
    options.mpTargetComponent = this;
    options.miVisibleItemId = getSelectedId();
    options.miMinimumWidth = getWidth();
    options.miMaximumColumns = 1;
    options.miStandardItemHeight = 20;

    // The result arrives after showPopup has returned, when the box may already be deleted.
    juce::Component::SafePointer<SubMenuComboBox> box (this);
    mMenu.showWithOptionalCallback (options,
                                    juce::ModalCallbackFunction::create (
                                        [box] (int result)
                                        {
                                            if (auto* alive = box.getComponent())
                                                alive->menuItemChosen (result);
                                        }),
                                    false);
}

void SubMenuComboBox::menuItemChosen (int result)
{
    hidePopupMenu();
    if (result != 0)
    {
        if (!mbUseTextList || result == miCurrentEntryId)
        {
            selectItemId (result, juce::sendNotificationSync);
        }
        else if (result >= 1 && result <= mTextList.size())
        {
            // Result 3 picks mTextList[2]. Text and index are set before the synchronous
            // notification, so listeners can read them.
            msCurrentListText = mTextList[result - 1];
            miCurrentListIndex = result - 1;
            selectItemId (getListItemId(), juce::sendNotificationSync);
        }
    }
    mbPopupShowing = false;
}

int SubMenuComboBox::getListItemId()
{
    return -1;
}

void SubMenuComboBox::mouseDown (const juce::MouseEvent& e)
{
    // The framework's press: auto-repeat, the button state, the popup unless it is open.
    juce::ComboBox::mouseDown (e);
}

void SubMenuComboBox::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (e.eventComponent != this)
        return;
    const bool forward = wheel.deltaY < 0.0f;

    if (miCurrentIndex == -1)
    {
        const int i = miCurrentListIndex + (forward ? 1 : -1);
        // The text list stops at both ends, while the items below wrap around.
        if (!juce::isPositiveAndBelow (i, mTextList.size()))
            return;
        miCurrentListIndex = i;
        msCurrentListText = mTextList[i];
        mbUseTextList = true;
        setSelectedId (0, juce::sendNotificationAsync);
        return;
    }

    mbUseTextList = false;
    const int numItems = getNumItems();
    int index = miCurrentIndex + (forward ? 1 : -1);
    // With 4 items, index 3 goes forward to 0 and index 0 goes back to 3.
    if (index >= numItems)
        index = 0;
    else if (index < 0)
        index = numItems - 1;
    selectItemId (numItems > 0 ? getItemId (index) : 0, juce::sendNotificationAsync);
}
