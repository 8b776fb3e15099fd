// The process-wide update worker (thread "DownloadUpdate"): checks for plug-in
// and cabinet updates and downloads them. Built when the library loads, not
// started.
#pragma once

#include "core/AsyncTaskQueue.h"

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

    // The list has no lock: it is used on the message thread only.
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    int miStage = 0;
    juce::StringArray maCabinetUpdates;
    juce::Array<Listener*> mListeners;
    AsyncTaskQueue mTaskQueue;

private:
    JUCE_DECLARE_NON_COPYABLE (DownloadUpdateThread)
};

extern DownloadUpdateThread gDownloadUpdateThread;
