// The test host's own top-level X11 window, into which a plug-in's editor is
// opened (effEditOpen receives its window id).
#pragma once

#include <string>

namespace vsthost
{
class EditorWindow
{
public:
    EditorWindow() = default;
    ~EditorWindow();

    EditorWindow (const EditorWindow&) = delete;
    EditorWindow& operator= (const EditorWindow&) = delete;

    // Makes Xlib safe for several threads. Must come before any other X call in
    // the process, the plug-in's included, so before the plug-in is loaded.
    static void initThreads();

    // Connects to $DISPLAY. Done before the plug-in is asked anything about its
    // editor, since some plug-ins build their editor on the first question.
    bool connect (std::string& sError);

    // Creates and maps the window (connecting first if needed) and waits until it is visible.
    bool create (int iWidth, int iHeight, const std::string& sTitle, std::string& sError);

    unsigned long getWindowId() const { return mWindow; }
    void resize (int iWidth, int iHeight);

    // Handles pending events of this window. Returns false once the window
    // manager asked to close it.
    bool processEvents();

    // Writes the window's current contents, child windows included, as a binary PPM.
    bool saveScreenshot (const std::string& sPath, std::string& sError);

    // The same for any window of the display in $DISPLAY (another program's).
    static bool saveWindowImage (unsigned long uWindowId, const std::string& sPath, std::string& sError);

private:
    void* mpDisplay = nullptr; // Display*, kept opaque so that only the .cpp sees Xlib
    unsigned long mWindow = 0;
    unsigned long mDeleteAtom = 0;
    int miWidth = 0;
    int miHeight = 0;
    bool mbClosed = false;
};
} // namespace vsthost
