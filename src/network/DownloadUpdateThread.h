// The process-wide update worker (thread "DownloadUpdate"), meant to check for
// plug-in and cabinet updates and download them; a run only reports its end so
// far. Built when the library loads, not started.
#pragma once

#include "core/AsyncTaskQueue.h"
#include "core/ListenerList.h"

#include <juce_core/juce_core.h>

class DownloadUpdateThread : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void updateStatusChanged (int status) = 0;
    };

    DownloadUpdateThread();
    ~DownloadUpdateThread() override;

    // Clears the update stages and empties the cabinet update list.
    void resetRequests();

    // stopThread, the queue drained, then the thread stopped with the time-out.
    void stop (int timeoutMs);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    int miStage = 0;
    juce::StringArray maCabinetUpdates;
    ListenerList<Listener> mListeners;
    AsyncTaskQueue mTaskQueue;

private:
    // The body of a run.
    void checkForUpdates();

    JUCE_DECLARE_NON_COPYABLE (DownloadUpdateThread)
};

extern DownloadUpdateThread gDownloadUpdateThread;
