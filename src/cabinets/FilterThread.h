// The cabinet-browser worker of one processor (thread "Filter Thread"). It
// keeps the installed cabinets and the store cabinets it is given, builds the
// master list from them and filters it by location and instrument type into
// the result lists the browsers show; the user impulse files, the search text
// and the favourites lists are not built yet. Other threads post commands; the
// browsers read the results through a ResultsView, which holds the results
// lock while it exists. After every pass the listeners are called on the
// message thread.
//
// The worker runs in the EventLoopCaller frame: it registers when it is built,
// leaves at its next abort check when stopped, and hands its results over on
// the message thread.
#pragma once

#include "cabinets/CabinetDescription.h"
#include "core/AsyncTaskQueue.h"
#include "core/ListenerList.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <list>
#include <mutex>

class FilterThread : public juce::Thread
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void filterThreadUpdated (FilterThread* thread) = 0;
    };

    // Command codes.
    static constexpr int kCommandTypeFilter = 1;
    static constexpr int kCommandLocationFilter = 2;
    static constexpr int kCommandSearchText = 4;
    static constexpr int kCommandStop = 5;
    static constexpr int kCommandRescan = 6;
    static constexpr int kCommandRefilter = 7;

    struct FilterCommand
    {
        int code = 0;
        int index = -9999;
        bool on = false;
        juce::String text;
    };

    // Access to the lists while holding the thread's results lock and the
    // process-wide favourites lock. Movable; an empty view holds nothing.
    class ResultsView
    {
    public:
        ResultsView() = default;
        ResultsView (ResultsView&& other) noexcept;
        ResultsView& operator= (ResultsView&& other) noexcept;
        ~ResultsView();

        juce::Array<CabinetListItem>* mpFilteredFavourites = nullptr;
        juce::Array<CabinetListItem>* mpFilteredItems = nullptr;
        juce::Array<CabinetListItem>* mpStoredFavourites = nullptr;
        juce::Array<CabinetListItem>* mpFilteredCabinets = nullptr;
        juce::Array<CabinetListItem>* mpAllItems = nullptr;
        juce::Array<CabinetListItem>* mpFavourites = nullptr; // gFavouriteCabinets
        juce::StringArray* mpSizeLabels = nullptr;
        juce::StringArray* mpFilteredUserPaths = nullptr;
        juce::Array<CabinetListItem>* mpOnlineItems = nullptr;
        FilterThread* mpOwner = nullptr;

    private:
        friend class FilterThread;
        explicit ResultsView (FilterThread& owner);
        void release();

        std::unique_lock<std::recursive_mutex> mResultsLock;
        std::unique_lock<std::recursive_mutex> mFavouritesLock;

        JUCE_DECLARE_NON_COPYABLE (ResultsView)
    };

    // Builds the thread (not started) and registers it with the EventLoopCaller.
    FilterThread();
    ~FilterThread() override;

    void run() override;

    // Ends the thread and waits for it without a time limit, then for its tasks.
    // Must not be called while holding a view.
    void stop();

    // Any thread: queue commands, taken in order once the thread runs.
    void requestUpdate (bool filterOnly);
    void setTypeFilter (int index, bool on);
    void setLocationFilter (int index, bool on);
    // The text is stored and read back; no pass filters by it.
    void setSearchText (const juce::String& text);

    bool getTypeFilter (int index);
    bool getLocationFilter (int index);
    juce::String getSearchText();
    int getState(); // 0 after a rescan command, 1 after a refilter, 2 before either
    bool isFiltering() const { return miPassState.load() == 1; }
    int getPassState() const { return miPassState.load(); }

    // Message thread. The folder is stored; no pass reads it.
    void setUserImpulseFolder (const juce::String& folder);
    // Message thread, holding a view or before the thread is started.
    bool setLocalCabinets (juce::Array<CabinetDescription> cabinets);
    bool setOnlineCabinets (juce::Array<CabinetDescription> cabinets);

    ResultsView lockResults();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    //==============================================================================
    juce::Array<CabinetListItem> mFilteredFavourites;
    juce::Array<CabinetListItem> mFilteredItems;
    juce::Array<CabinetListItem> mStoredFavourites;
    juce::Array<CabinetListItem> mFilteredCabinets;
    juce::Array<CabinetListItem> mAllItems;
    juce::StringArray mSizeLabels;
    juce::StringArray mFilteredUserPaths;
    juce::Array<CabinetListItem> mOnlineItems;
    juce::StringArray mLocalNames;
    juce::StringArray mOnlineNames;
    juce::Array<CabinetListItem> mLocalItems;
    std::atomic<bool> mbOnlineItemsSet{false};
    std::atomic<int> miPassState{0};

private:
    bool waitForCommand();
    void postCommand (FilterCommand command);
    void scanCabinetFolders();
    void applyFilters();
    void runPass();
    void notifyListeners();
    static CabinetListItem makeCabinetItem (const CabinetDescription& record, int location);
    void collectSizeLabels (const juce::Array<CabinetListItem>& items);

    juce::String msImpulseFolder;
    int miUpdateMode = 2;
    bool mbLocationFlags[2] = {true, true};
    bool mbTypeFlags[3] = {true, true, true};
    juce::String msSearchText;
    ListenerList<Listener> mListeners;
    std::list<FilterCommand> mCommands;
    std::mutex mCommandLock;
    std::condition_variable mCommandSignal;
    AsyncTaskQueue mTaskQueue;
    std::recursive_mutex mResultsLock;

    JUCE_DECLARE_NON_COPYABLE (FilterThread)
};
