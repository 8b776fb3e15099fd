/*
 * Opens an X11 window for a plug-in's editor, keeps track of its size and of close requests, and
 * writes window contents to PPM files. connect opens the display and create, which calls it, maps
 * the window and waits for it; after that processEvents is to be called repeatedly to drain the
 * queue. Both screenshot methods end in writeWindowImage, but saveWindowImage opens a connection
 * of its own and needs no instance. Errors from the X server arrive through a process-wide
 * handler, while the methods report failure through a bool and sError.
 */
#include "EditorWindow.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vsthost
{
namespace
{
    Display* asDisplay (void* p)
    {
        return static_cast<Display*> (p);
    }

    // Returns the number of zero bits below the mask, so 0xFF0000 gives 16. A zero mask gives 0,
    // and the test for it keeps the loop from running forever.
    int lowestSetBit (unsigned long uMask)
    {
        int iShift = 0;
        while (uMask != 0 && (uMask & 1) == 0)
        {
            uMask >>= 1;
            ++iShift;
        }
        return iShift;
    }

    // Scales the masked field of a pixel to 0..255.
    unsigned char channelValue (unsigned long uPixel, unsigned long uMask)
    {
        // A visual without red, green or blue masks reports zero here, and the division below
        // would then be by zero.
        if (uMask == 0)
            return 0;
        int iShift = lowestSetBit (uMask);
        // The largest value the field can hold becomes 255. With mask 0xF800 the shift is 11 and
        // the maximum 31, so a field of 16 gives 16 * 255 / 31 = 131.
        unsigned long uMax = uMask >> iShift;
        unsigned long uValue = (uPixel & uMask) >> iShift;
        return static_cast<unsigned char> (uValue * 255 / uMax);
    }

    int ignoreXError (Display*, XErrorEvent*)
    {
        return 0;
    }

    // Xlib ignores the return value; what matters is that the handler returns at all, which lets
    // the process go on after the failed request.
    int reportXError (Display* pDisplay, XErrorEvent* pEvent)
    {
        char sText[128] = {};
        XGetErrorText (pDisplay, pEvent->error_code, sText, sizeof (sText));
        std::fprintf (stderr, "vsthost: X error: %s (request %d.%d)\n", sText, pEvent->request_code,
                      pEvent->minor_code);
        return 0;
    }

    bool writeWindowImage (Display* pDisplay, unsigned long uWindow, const std::string& sPath, std::string& sError);
} // namespace

EditorWindow::~EditorWindow()
{
    if (mpDisplay == nullptr)
        return;
    // The window is still 0 when connect succeeded but create was never reached. The window must
    // go before the connection it was made on.
    if (mWindow != 0)
        XDestroyWindow (asDisplay (mpDisplay), mWindow);
    XCloseDisplay (asDisplay (mpDisplay));
}

void EditorWindow::initThreads()
{
    XInitThreads();
    // As every toolkit host does: a refused request is reported, not the end
    // of the process (Xlib's own handler exits). Without a window manager a
    // plug-in's toolkit may name atoms that no one has made.
    XSetErrorHandler (reportXError);
}

bool EditorWindow::connect (std::string& sError)
{
    // Repeated calls keep the first connection, so create can call this whether or not the caller
    // already did.
    if (mpDisplay != nullptr)
        return true;
    mpDisplay = XOpenDisplay (nullptr);
    if (mpDisplay == nullptr)
    {
        sError = "cannot open the X display (is DISPLAY set? run under xvfb-run)";
        return false;
    }
    return true;
}

bool EditorWindow::create (int iWidth, int iHeight, const std::string& sTitle, std::string& sError)
{
    if (!connect (sError))
        return false;
    Display* pDisplay = asDisplay (mpDisplay);
    // The X server refuses a window with a zero width or height, so both are raised to at least 1.
    miWidth = std::max (iWidth, 1);
    miHeight = std::max (iHeight, 1);

    int iScreen = DefaultScreen (pDisplay);
    mWindow = XCreateSimpleWindow (pDisplay, RootWindow (pDisplay, iScreen), 0, 0, static_cast<unsigned> (miWidth),
                                   static_cast<unsigned> (miHeight), 0, BlackPixel (pDisplay, iScreen),
                                   BlackPixel (pDisplay, iScreen));
    XStoreName (pDisplay, mWindow, sTitle.c_str());
    // Registering this protocol makes the window manager send a ClientMessage instead of cutting
    // the connection. The atom is kept so that processEvents can recognise the message.
    Atom deleteAtom = XInternAtom (pDisplay, "WM_DELETE_WINDOW", False);
    XSetWMProtocols (pDisplay, mWindow, &deleteAtom, 1);
    mDeleteAtom = deleteAtom;
    // Must come before the window is mapped, otherwise the MapNotify awaited below might never be
    // delivered.
    XSelectInput (pDisplay, mWindow, StructureNotifyMask | ExposureMask);
    XMapRaised (pDisplay, mWindow);

    // The plug-in reparents its editor into this window over its own
    // connection, so the window must exist on the server first.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (5);
    for (;;)
    {
        XEvent event;
        // Takes only the MapNotify out of the queue and leaves other events for processEvents.
        // When nothing matches, the call also flushes the output buffer, which is what sends the
        // map request.
        if (XCheckTypedWindowEvent (pDisplay, mWindow, MapNotify, &event))
            break;
        if (std::chrono::steady_clock::now() > deadline)
        {
            // The window is not destroyed here; mWindow stays set and the destructor cleans it up.
            sError = "the editor window did not appear within 5 s";
            return false;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // False keeps the events that are already queued.
    XSync (pDisplay, False);
    return true;
}

void EditorWindow::resize (int iWidth, int iHeight)
{
    if (mpDisplay == nullptr || iWidth <= 0 || iHeight <= 0)
        return;
    // Holds the requested size for now; a later ConfigureNotify replaces it in processEvents with
    // the size the window really got.
    miWidth = iWidth;
    miHeight = iHeight;
    XResizeWindow (asDisplay (mpDisplay), mWindow, static_cast<unsigned> (iWidth), static_cast<unsigned> (iHeight));
    // Nothing is read back here, so without the flush the request could stay in Xlib's buffer
    // until some later call.
    XFlush (asDisplay (mpDisplay));
}

bool EditorWindow::processEvents()
{
    if (mpDisplay == nullptr)
        return false;
    Display* pDisplay = asDisplay (mpDisplay);
    XEvent event;
    while (XCheckWindowEvent (pDisplay, mWindow, StructureNotifyMask | ExposureMask, &event))
    {
        if (event.type == ConfigureNotify)
        {
            miWidth = event.xconfigure.width;
            miHeight = event.xconfigure.height;
        }
    }
    // Client messages are not selected by a mask and are fetched by type.
    while (XCheckTypedWindowEvent (pDisplay, mWindow, ClientMessage, &event))
    {
        if (static_cast<unsigned long> (event.xclient.data.l[0]) == mDeleteAtom)
            mbClosed = true;
    }
    // The flag is never reset, so after one close request every later call returns false as well.
    return !mbClosed;
}

bool EditorWindow::saveScreenshot (const std::string& sPath, std::string& sError)
{
    if (mpDisplay == nullptr)
    {
        sError = "no editor window";
        return false;
    }
    return writeWindowImage (asDisplay (mpDisplay), mWindow, sPath, sError);
}

bool EditorWindow::saveWindowImage (unsigned long uWindowId, const std::string& sPath, std::string& sError)
{
    Display* pDisplay = XOpenDisplay (nullptr);
    if (pDisplay == nullptr)
    {
        sError = "cannot open the X display (is DISPLAY set?)";
        return false;
    }
    // A window that went away is a failed request, not the end of the host.
    XErrorHandler oldHandler = XSetErrorHandler (ignoreXError);
    bool bOk = writeWindowImage (pDisplay, uWindowId, sPath, sError);
    // Waits until the server has answered everything, so that late errors still meet the ignoring
    // handler and not the restored one.
    XSync (pDisplay, False);
    XSetErrorHandler (oldHandler);
    XCloseDisplay (pDisplay);
    return bOk;
}

namespace
{
    bool writeWindowImage (Display* pDisplay, unsigned long uWindow, const std::string& sPath, std::string& sError)
    {
        // Lets the server finish the requests sent so far on this connection before the picture is
        // taken.
        XSync (pDisplay, False);
        XWindowAttributes attributes;
        if (XGetWindowAttributes (pDisplay, uWindow, &attributes) == 0)
        {
            sError = "cannot read the window's attributes";
            return false;
        }
        // XGetImage fails on a window that is unmapped or has an unmapped ancestor, so this case
        // gets its own message.
        if (attributes.map_state != IsViewable)
        {
            sError = "the window is not on the screen";
            return false;
        }
        XImage* pImage = XGetImage (pDisplay, uWindow, 0, 0, static_cast<unsigned> (attributes.width),
                                    static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
        if (pImage == nullptr)
        {
            sError = "cannot read the window's contents";
            return false;
        }

        std::vector<unsigned char> pixels;
        pixels.reserve (static_cast<std::size_t> (attributes.width) * static_cast<std::size_t> (attributes.height) * 3);
        for (int y = 0; y < attributes.height; ++y)
        {
            for (int x = 0; x < attributes.width; ++x)
            {
                // XGetPixel hides the image's depth and byte order; the masks then pick out the
                // colours in the order PPM wants, red, green, blue.
                unsigned long uPixel = XGetPixel (pImage, x, y);
                pixels.push_back (channelValue (uPixel, pImage->red_mask));
                pixels.push_back (channelValue (uPixel, pImage->green_mask));
                pixels.push_back (channelValue (uPixel, pImage->blue_mask));
            }
        }
        XDestroyImage (pImage);

        std::FILE* pFile = std::fopen (sPath.c_str(), "wb");
        if (pFile == nullptr)
        {
            sError = sPath + ": cannot create";
            return false;
        }
        // The 255 is the maximum sample value and has to match the range channelValue produces.
        std::fprintf (pFile, "P6\n%d %d\n255\n", attributes.width, attributes.height);
        bool bOk = std::fwrite (pixels.data(), 1, pixels.size(), pFile) == pixels.size();
        // fclose stands first so that the file is closed even after a short write. Its result
        // counts too, because buffered data may only fail to reach the disk at this point.
        bOk = std::fclose (pFile) == 0 && bOk;
        if (!bOk)
            sError = sPath + ": write error";
        return bOk;
    }
} // namespace
} // namespace vsthost
