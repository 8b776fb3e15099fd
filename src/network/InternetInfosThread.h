// The process-wide store information worker (thread "InternetInfosThread"):
// owns the store lists the editors show, which a run is meant to fetch
// (versions, promotions, categories and products); so far a run fetches
// nothing and only reports its end. Built when the library loads, not started.
#pragma once

#include "cabinets/CabinetDescription.h"
#include "core/AsyncTaskQueue.h"
#include "core/ListenerList.h"
#include "network/StoreRecords.h"

#include <juce_core/juce_core.h>

#include <atomic>

class InternetInfosThread : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void storeInfoChanged (int status, int argument) = 0;
    };

    InternetInfosThread();
    ~InternetInfosThread() override;

    // Stops a running worker (5000 ms, then logged as killed and waited for),
    // empties the store lists and clears the state values and texts.
    void stopAndReset();

    // stopThread, the queue drained, then the thread stopped with the time-out.
    void stop (int timeoutMs);

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    // Message thread: empties the store lists.
    void clearStoreLists();

    juce::Array<CabinetDescription> maStoreCabinetDescriptions;
    juce::Array<StoreCabItem> gaStoreCabItems;
    double mdProgress = 0.0;
    juce::Array<StorePromotion> gaStorePromotions;
    juce::Array<StoreCategory> gaStoreCategories;
    std::atomic<int> giStoreInfoState{0}; // 0 never run (or reset), 1 running, 2 finished
    juce::Array<int> mArrayListOfActions;
    bool mbStoreInfoLoaded = false;
    float mfTaxRate = 0.0f;
    juce::String gsStoreMinimumVersion;
    juce::String msVersionGcv;
    juce::String msVersionGmv;
    ListenerList<Listener> mListeners;
    AsyncTaskQueue mTaskQueue;

private:
    // The body of a run.
    void fetchStoreInfo();

    JUCE_DECLARE_NON_COPYABLE (InternetInfosThread)
};

extern InternetInfosThread gInternetInfosThread;
