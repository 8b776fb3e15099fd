// The cabinet-browser worker of one processor (thread "Filter Thread"). From
// the installed cabinets, the store cabinets and the user impulse files found
// in the user impulse folder it builds one master list (guitar cabinets, then
// bass cabinets, each grouped by size label, then the user files in natural
// path order), marks the favourites, and filters it by instrument type,
// location and search words into the result lists the browsers show. Other
// threads post commands; the browsers read the results through a ResultsView,
// which holds the results lock and the favourites lock while it exists. After
// every pass the listeners are called on the message thread.
//
// A pass works on its own copies and holds the results lock only to take its
// sources and to publish what it built, so a view (a host thread restoring
// state, say) never waits for a folder walk or a filter pass: it sees the
// lists of the last finished pass.
//
// The worker runs in the EventLoopCaller frame: it registers when it is built,
// checks for abort between entries (also between the entries of a folder walk)
// and hands its results over on the message thread.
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

    // The names a rescan takes from the user impulse folder, ignoring case.
    static constexpr const char* kUserFilePatterns = "*vur;*.wav;*.aif;*.aiff";

    // Access to the lists while holding the thread's results lock and the
    // process-wide favourites lock (taken in that order). Movable; an empty
    // view holds nothing. Never hold one across stop(), nor two threads' views
    // at once.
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
    // A pass leaves at its next abort check. Must not be called while holding a view.
    void stop();

    // Any thread: queue commands, taken in order once the thread runs. The
    // settings take effect at the next rescan or refilter.
    void requestUpdate (bool filterOnly);
    void setTypeFilter (int index, bool on);
    void setLocationFilter (int index, bool on);
    void setSearchText (const juce::String& text);

    // The settings as the thread last took them.
    bool getTypeFilter (int index);
    bool getLocationFilter (int index);
    juce::String getSearchText();
    int getState(); // 0 after a rescan command, 1 after a refilter, 2 before either
    bool isFiltering() const { return miPassState.load() == 1; }
    int getPassState() const { return miPassState.load(); } // 0 none yet, 1 under way, 2 finished
    // Rescans and refilters asked for, and passes published: once the second
    // reaches the first, every request made so far has its results out.
    int getPassesAsked() const { return miPassesAsked.load(); }
    int getPassesDone() const { return miPassesDone.load(); }

    // Message thread: the folder the next rescan walks.
    void setUserImpulseFolder (const juce::String& folder);
    // Message thread, holding a view or before the thread is started. Always true.
    bool setLocalCabinets (juce::Array<CabinetDescription> cabinets);
    bool setOnlineCabinets (juce::Array<CabinetDescription> cabinets);

    // Waits only for another view or for a pass publishing its lists.
    ResultsView lockResults();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    // Message thread: adds the item to the favourites (false) or removes the
    // favourite it is the same as (true), and flags its master-list entry.
    bool toggleFavourite (CabinetListItem item);

    // Whether a user impulse folder entry's file name is one a rescan lists.
    static bool isUserFileName (const juce::String& fileName);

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
    std::atomic<int> miPassesAsked{0}, miPassesDone{0};

private:
    bool waitForCommand();
    void postCommand (FilterCommand command);
    void runPass();
    bool takeSources();
    void scanCabinetFolders();
    juce::Array<juce::File> findUserFiles (const juce::File& folder);
    void applyFilters (bool scanned);
    void splitSearchText (const juce::String& text);
    bool matchesSearchText (const CabinetListItem& item) const;
    bool matchesWord (const CabinetListItem& item, const juce::String& word) const;
    bool passesFilters (const CabinetListItem& item) const;
    void publish (bool scanned);
    void notifyListeners();
    CabinetListItem makeCabinetItem (const CabinetDescription& record, int location) const;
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
    juce::Image mDefaultPicture; // for cabinets without a picture of their own

    // Bumped under mResultsLock whenever the installed or store lists change,
    // so that a pass copies them only then.
    juce::uint32 muSourceGeneration = 1;

    // The filter thread's own copies: the sources of the last pass, the
    // master list and favourites it built, and the filtered lists it publishes.
    juce::uint32 muTakenGeneration = 0;
    juce::Array<CabinetListItem> mPassLocalItems, mPassOnlineItems, mPassStoredFavourites;
    juce::StringArray mPassLocalNames, mPassOnlineNames, mPassSizeLabels;
    juce::Array<CabinetListItem> mPassAllItems, mPassNewFavourites, mPassFavourites;
    juce::Array<CabinetListItem> mPassFilteredItems, mPassFilteredCabinets, mPassFilteredFavourites;
    juce::StringArray mPassFilteredUserPaths;
    juce::StringArray mPassSearchWords;

    JUCE_DECLARE_NON_COPYABLE (FilterThread)
};
