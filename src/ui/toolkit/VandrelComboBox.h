// The editors' combo box with its own key and wheel stepping. In folder mode
// its items are the files of a folder (ids 1..n, path of id k at k - 1) and
// its popup is a folder menu with the sub-folders; in plain mode the popup is
// the framework's menu of the box's own items.
#pragma once

#include "ui/toolkit/PopupParam.h"
#include "ui/toolkit/VandPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

class VandrelComboBox : public juce::ComboBox
{
public:
    VandrelComboBox (const juce::String& name, bool folderMode, juce::PopupParam* descriptor);
    ~VandrelComboBox() override;

    // Empty unless path names an existing folder.
    void setFolder (const juce::String& path);
    void setCurrentFile (const juce::String& path) { msCurrentFile = path; }
    // The items become the files of the current file's folder (or of the folder); none is selected.
    void refreshFileList();
    // The selected item's path, also kept as the current file; empty when none is valid.
    juce::String getSelectedFile();
    // One wheel event: wheel step items back (delta > 0) or forward, wrapping.
    void stepByWheel (float verticalDelta);

    bool keyPressed (const juce::KeyPress& key) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseDown (const juce::MouseEvent& e) override;

    const juce::String& getFolder() const { return msFolder; }
    const juce::String& getCurrentFile() const { return msCurrentFile; }
    const juce::StringArray& getPaths() const { return mPaths; }
    juce::VandPopupMenu& getMenu() { return mMenu; }

    int miWheelStep = 1;

private:
    void takeMenuFiles();

    bool mbFolderMode = false;
    bool mbMenuOpen = false; // the folder menu's loop runs
    juce::StringArray mPaths;
    juce::VandPopupMenu mMenu;
    juce::String msFolder;
    juce::String msCurrentFile;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelComboBox)
};
