// The process-wide store information worker (thread "InternetInfosThread"):
// runs a queue of store actions for the signed-in account (0 promotions, 1
// categories, 2 product list, 3 the account's cabinet information), after the
// store's version values, and tells its listeners on the message thread when
// a run ends. It owns the store lists the editors show; every change of them
// is made on the message thread while the worker waits. Built when the
// library loads, not started.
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
        // Told on the message thread when a run ends; reads the worker's members.
        virtual void storeInfoChanged() = 0;
    };

    // Action codes.
    static constexpr int kActionPromotions = 0;
    static constexpr int kActionCategories = 1;
    static constexpr int kActionProducts = 2;
    static constexpr int kActionOwnedCabinets = 3;

    // giStoreInfoState values.
    static constexpr int kStateNone = 0;
    static constexpr int kStateRunning = 1;
    static constexpr int kStateFinished = 2;

    InternetInfosThread();
    ~InternetInfosThread() override;

    // Any thread. Empties the action list.
    void clearActionList();
    // Any thread. Appends the code unless it is already queued.
    void addAction (int code);
    // The queued codes, in queue order.
    juce::Array<int> getQueuedActions() const;

    // Message thread. Unless a run is under way (state 1): state 1, the
    // worker registered and started.
    void startIfIdle();

    // Message thread. Unless a run is under way: the queue becomes the three
    // store lists (products, categories, promotions) and a run starts.
    void startStoreLists();

    // Message thread. A finished worker runs again with the cabinet refresh
    // (and the lists, when its last run did not load them); a worker never
    // run or running has the refresh queued.
    void requestStoreRefresh();

    // stopThread, the queue drained, then the thread stopped with the time-out.
    void stop (int timeoutMs);

    // Stops a running worker (5000 ms, then logged as killed with the stack
    // and waited for), empties the store lists and clears the state values,
    // the tax rate and the version texts. The action list stays.
    void stopAndReset();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void run() override;

    // The actions, on the worker thread. Each logs its own failures and
    // returns; an abort leaves through EventLoopCaller::Exception.
    bool fetchVersions(); // false when asked to exit before a needed request
    void fetchPromotions();
    void fetchCategories();
    void fillVendariaArray();
    bool parseStoreCabinet (const juce::XmlElement& product);
    bool updatePmCab(); // whether a cabinet was refreshed
    void refreshStoreCabinet (const juce::XmlElement& product);

    // Message thread: empties the store lists.
    void clearStoreLists();

    juce::Array<CabinetDescription> maStoreCabinetDescriptions;
    juce::Array<StoreCabItem> gaStoreCabItems;
    std::atomic<double> mdProgress{0.0};
    juce::Array<StorePromotion> gaStorePromotions;
    juce::Array<StoreCategory> gaStoreCategories;
    std::atomic<int> giStoreInfoState{kStateNone}; // 0 never run (or reset), 1 running, 2 finished
    juce::Array<int> mArrayListOfActions;          // guarded by mListenerLock
    std::atomic<bool> mbStoreInfoLoaded{false};    // the last run read the store lists
    float mfTaxRate = 0.0f;
    juce::String gsStoreMinimumVersion;
    juce::String msVersionGcv;
    juce::String msVersionGmv;
    juce::CriticalSection mListenerLock;
    ListenerList<Listener> mListeners;
    AsyncTaskQueue mTaskQueue;

private:
    // The body of a run.
    void runActions();
    void performAction (int code);
    int getNumQueuedActions() const;
    // Leaves with EventLoopCaller::Exception when the worker is being stopped.
    void abortIfAsked();

    // The store API request opt with its parameters, on the worker's task
    // queue; the empty text when there is no reply.
    juce::String requestStoreApi (const char* opt, bool withAccount);

    // Whether each list action of this run read its reply.
    bool mbListsRead = true;
    // A run asked for while the body was still ending (under mListenerLock),
    // and the body past its last look at that (set under the lock where the
    // body decides to end, without it elsewhere, so that an ending body never
    // waits for a starter that waits for it).
    bool mbRunAgain = false;
    std::atomic<bool> mbBodyEnded{false};

    JUCE_DECLARE_NON_COPYABLE (InternetInfosThread)
};

extern InternetInfosThread gInternetInfosThread;
