// The process-wide update worker (thread "DownloadUpdate"): checks the update
// script for a newer plug-in installer and for cabinet packages missing or
// changed on this computer, downloads and verifies the installer, and
// downloads, verifies and unpacks the packages. A caller sets stage requests
// and launches; a pass runs the requested stages in a fixed order and then
// tells its listeners on the message thread. Built when the library loads,
// not started.
//
// A downloaded installer is never run: it is verified and left in the
// Downloads folder, and "install" opens the product's download page.
#pragma once

#include "core/AsyncTaskQueue.h"
#include "core/ListenerList.h"
#include "network/UpdateInfo.h"

#include <juce_core/juce_core.h>

#include <atomic>

class DownloadUpdateThread : public juce::Thread
{
public:
    // Told at the end of a pass that was not stopped, on the message thread
    // while the worker waits; listeners read the worker's members.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void updateStatusChanged() = 0;
    };

    DownloadUpdateThread();
    ~DownloadUpdateThread() override;

    void requestPluginUpdateCheck() { mbCheckPluginUpdate = true; }
    void requestCabinetUpdateCheck() { mbCheckCabinetUpdates = true; }
    void requestPluginDownload() { mbDownloadPluginUpdate = true; }
    void requestCabinetInstall() { mbInstallCabinetUpdates = true; }
    bool isCabinetInstallRequested() const { return mbInstallCabinetUpdates.load(); }

    // Registers and starts the thread unless it runs (a running pass serves
    // requests set before it reaches their stage).
    void launch();

    // stopThread, the task queue drained, then the thread stopped with the
    // time-out. True when it has stopped.
    bool stop (int timeoutMs = 1000);

    // No update found, an empty package list, every request cleared.
    void resetRequests();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    // The stages; each answers false only when the thread was asked to exit.
    bool checkPluginUpdate();
    bool checkCabinetUpdates();
    bool downloadPluginUpdate();
    bool installCabinetUpdates();

    // Message thread: for an installer downloaded and verified (state 3) that
    // is still there, opens the product's download page, where the user is
    // told how to install it; the file itself is never run. True when the
    // page was handed to the browser.
    bool launchInstaller();

    // The update script's address with the query of one check.
    static juce::String updateScriptUrl (bool pluginCheck);

    std::atomic<double> mdProgress{0.0};
    juce::Array<UpdateInfo> mCabUpdateList; // changed on the message thread while the worker waits
    UpdateInfo mPluginUpdate;               // changed on the message thread while the worker waits
    std::atomic<bool> mbPluginDownloadFinished{false};
    std::atomic<bool> mbCheckPluginUpdate{false};
    std::atomic<bool> mbCheckCabinetUpdates{false};
    std::atomic<bool> mbDownloadPluginUpdate{false};
    std::atomic<bool> mbInstallCabinetUpdates{false};
    // The packages the last installation took in (unpacked), for the
    // catalogue; written on the message thread while the worker waits.
    juce::StringArray maInstalledPackages;
    ListenerList<Listener> mListeners;
    AsyncTaskQueue mTaskQueue;

private:
    // mPluginUpdate's state, set on the message thread while the worker waits.
    void setPluginUpdateState (int state);

    JUCE_DECLARE_NON_COPYABLE (DownloadUpdateThread)
};

extern DownloadUpdateThread gDownloadUpdateThread;
