// A combo box whose popup is a juce::VandPopupMenu with cascading and folder
// sub-menus. A choice is either one of the box's own item ids, or, after a
// choice inside a folder sub-menu, an entry of the text list of file paths
// the menu window handed over (the box then selects getListItemId()).
#pragma once

#include "ui/toolkit/VandPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class SubMenuComboBox : public juce::ComboBox
{
public:
    explicit SubMenuComboBox (const juce::String& name);
    ~SubMenuComboBox() override;

    // The box shows a copy of menu (owned by the box from here on); an open popup closes.
    void setMenu (const juce::VandPopupMenu& menu);
    const juce::VandPopupMenu& getMenu() const { return mMenu; }
    // The entry with id 5000 (kCurrentEntryId) and its text.
    void setCurrentEntry (const juce::String& text);
    // Called by the menu window just before a choice ends the menu.
    void setTextList (const juce::StringArray& list) { mTextList = list; }
    void setUseTextList (bool useTextList) { mbUseTextList = useTextList; }
    // Remembers the item's index, then selects it as the framework does.
    void selectItemId (int id, juce::NotificationType notification);
    void hidePopupMenu();
    void showPopup() override;
    void menuItemChosen (int result);
    // The item to select after a text list choice; -1 (no item) here.
    virtual int getListItemId();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    bool isUsingTextList() const { return mbUseTextList; }
    const juce::StringArray& getTextList() const { return mTextList; }
    const juce::String& getCurrentListText() const { return msCurrentListText; }
    int getCurrentListIndex() const { return miCurrentListIndex; }
    int getCurrentIndex() const { return miCurrentIndex; }
    int getCurrentEntryId() const { return miCurrentEntryId; }
    bool hasCurrentEntry() const { return mbHasCurrentEntry; }
    const juce::String& getCurrentEntryText() const { return msCurrentEntryText; }
    bool isPopupShowing() const { return mbPopupShowing; }

private:
    bool mbUseTextList = false;
    juce::StringArray mTextList;
    juce::String msCurrentListText;
    int miCurrentListIndex = -1;
    juce::VandPopupMenu mMenu;
    int miCurrentIndex = -1;
    int miCurrentEntryId = -1;
    bool mbHasCurrentEntry = false;
    juce::String msCurrentEntryText;
    bool mbPopupShowing = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubMenuComboBox)
};
