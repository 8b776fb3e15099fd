/*
 * Keeps the cabinet lists a user browses, filtered by type, origin and search text, and rebuilds
 * them on a worker thread. Callers queue commands; filter and text commands just change the
 * worker's settings, and an update request runs one pass: copy the sources, rebuild the master
 * list if needed, filter it, swap the results in, then call the listeners on the message thread. A
 * pass works on private mPass copies, so the results lock is held for copying and swapping, not
 * for scanning or filtering. The command lock guards the queue, the settings and the impulse
 * folder. Readers look at the published lists through a ResultsView, which holds the results and
 * favourites locks for as long as it lives.
 */
#include "cabinets/FilterThread.h"

#include "cabinets/BrowserFavourites.h"
#include "cabinets/CabinetCatalogue.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/StoredPaths.h"

#include <algorithm>
#include <chrono>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
// Lets the hash containers of the scan use juce::String as a key. Equality is still String's own,
// so names that differ in letter case are different keys.
struct StringHash
{
    size_t operator() (const juce::String& text) const noexcept { return text.hash(); }
};

// A plain cabinet front: a cloth panel with one speaker behind it.
juce::Image makeDefaultPicture()
{
    // A software image keeps its pixels in ordinary memory, and the fourth argument clears them.
    juce::Image picture (juce::Image::RGB, 341, 360, true, juce::SoftwareImageType());
    juce::Graphics g (picture);
    g.fillAll (juce::Colour (0xff262626));
    g.setColour (juce::Colour (0xff3a3a3a));
    // The margin is even: 18 + 305 leaves 18 of the 341 pixels at the right, 18 + 324 leaves 18 of
    // the 360 at the bottom.
    g.fillRoundedRectangle (18.0f, 18.0f, 305.0f, 324.0f, 10.0f);
    g.setColour (juce::Colour (0xff1a1a1a));
    g.fillEllipse (55.0f, 65.0f, 231.0f, 231.0f);
    return picture;
}

// Types from 0 up to this count get groups in the scan; the user impulse type lies just past them
// and is appended separately.
constexpr int kInstrumentTypes = 2; // guitar and bass cabinets reach the master list
constexpr int kUserImpulseType = 2;

// The type and origin names the search looks at, made once.
const juce::String& typeName (int type)
{
    // Static, so the returned reference stays valid after the call. The index is not checked here:
    // callers test it against 3 first.
    static const juce::String names[] = {gInstrumentTypeNames[0], gInstrumentTypeNames[1], gInstrumentTypeNames[2]};
    return names[type];
}

const juce::String& originName (int location)
{
    // As above, with callers testing the location against 2.
    static const juce::String names[] = {gCabinetOriginNames[0], gCabinetOriginNames[1]};
    return names[location];
}
} // namespace

//==============================================================================
FilterThread::ResultsView::ResultsView (FilterThread& owner)
    : mResultsLock (owner.mResultsLock), mFavouritesLock (gFavouritesLock)
{
    // These point at the live lists, not at copies, so they may be followed only while the two
    // locks are held. Both mutexes are recursive: the thread that holds a view can still call
    // toggleFavourite(), and then sees the change through the view.
    mpFilteredFavourites = &owner.mFilteredFavourites;
    mpFilteredItems = &owner.mFilteredItems;
    mpStoredFavourites = &owner.mStoredFavourites;
    mpFilteredCabinets = &owner.mFilteredCabinets;
    mpAllItems = &owner.mAllItems;
    mpFavourites = &gFavouriteCabinets;
    mpSizeLabels = &owner.mSizeLabels;
    mpFilteredUserPaths = &owner.mFilteredUserPaths;
    mpOnlineItems = &owner.mOnlineItems;
    mpOwner = &owner;
}

// Starts with locks that own nothing, so the release() inside the assignment has nothing to
// unlock.
FilterThread::ResultsView::ResultsView (ResultsView&& other) noexcept
{
    *this = std::move (other);
}

FilterThread::ResultsView& FilterThread::ResultsView::operator= (ResultsView&& other) noexcept
{
    // Without this test, release() would give up the very locks that are about to be moved.
    if (this == &other)
        return *this;
    // Locks held so far go first, in release()'s order; the lock assignments below would otherwise
    // unlock results before favourites.
    release();
    mpFilteredFavourites = std::exchange (other.mpFilteredFavourites, nullptr);
    mpFilteredItems = std::exchange (other.mpFilteredItems, nullptr);
    mpStoredFavourites = std::exchange (other.mpStoredFavourites, nullptr);
    mpFilteredCabinets = std::exchange (other.mpFilteredCabinets, nullptr);
    mpAllItems = std::exchange (other.mpAllItems, nullptr);
    mpFavourites = std::exchange (other.mpFavourites, nullptr);
    mpSizeLabels = std::exchange (other.mpSizeLabels, nullptr);
    mpFilteredUserPaths = std::exchange (other.mpFilteredUserPaths, nullptr);
    mpOnlineItems = std::exchange (other.mpOnlineItems, nullptr);
    mpOwner = std::exchange (other.mpOwner, nullptr);
    // Moving passes ownership on without unlocking, so no other thread can change the lists in
    // between. The other view then owns nothing and its destructor unlocks nothing. A view must
    // end on the thread that created it, since a recursive mutex belongs to its thread.
    mResultsLock = std::move (other.mResultsLock);
    mFavouritesLock = std::move (other.mFavouritesLock);
    return *this;
}

FilterThread::ResultsView::~ResultsView()
{
    release();
}

// Can be called more than once, as each lock is tested for ownership. The list pointers keep their
// values and must not be followed afterwards.
void FilterThread::ResultsView::release()
{
    // The favourites lock was taken second and goes first.
    if (mFavouritesLock.owns_lock())
        mFavouritesLock.unlock();
    if (mResultsLock.owns_lock())
        mResultsLock.unlock();
    mpOwner = nullptr;
}

//==============================================================================
FilterThread::FilterThread() : juce::Thread ("Filter Thread")
{
    // Drawn once and shared: copies of a juce::Image refer to the same pixels, so each item
    // without a picture costs no extra image.
    mDefaultPicture = makeDefaultPicture();
    EventLoopCaller::registerThread (this);
    writeLog (gsLogText, 1, "FilterThread :: FilterThread");
}

FilterThread::~FilterThread()
{
    // The worker uses the members until run() returns, so it has to end before they are destroyed.
    if (isThreadRunning())
        stop();
    // A thread that never ran is still registered: its entry must not outlive it.
    EventLoopCaller::stopThread (this);
}

// The one way into the queue. Commands are handled in the order posted, and the caller does not
// wait for them.
void FilterThread::postCommand (FilterCommand command)
{
    const std::lock_guard<std::mutex> lock (mCommandLock);
    mCommands.push_back (std::move (command));
    mCommandSignal.notify_one();
}

void FilterThread::requestUpdate (bool filterOnly)
{
    FilterCommand command;
    command.code = filterOnly ? kCommandRefilter : kCommandRescan;
    // Counted before posting, so the worker cannot finish a pass that has not been counted yet.
    // Requests are not merged: each one taken from the queue starts its own pass.
    ++miPassesAsked;
    postCommand (std::move (command));
}

// The flag changes when the worker takes the command, so getTypeFilter() may still give the old
// value right after this call. No pass is started: follow with requestUpdate() to see the effect
// in the lists. An index outside 0 to 2 is dropped by the worker.
void FilterThread::setTypeFilter (int index, bool on)
{
    FilterCommand command;
    command.code = kCommandTypeFilter;
    command.index = index;
    command.on = on;
    postCommand (std::move (command));
}

void FilterThread::setLocationFilter (int index, bool on)
{
    FilterCommand command;
    command.code = kCommandLocationFilter;
    command.index = index;
    command.on = on;
    postCommand (std::move (command));
}

// Queue order makes a later requestUpdate() use this text. A text posted while a pass runs waits
// for the next one, so a pass filters with one text throughout.
void FilterThread::setSearchText (const juce::String& text)
{
    FilterCommand command;
    command.code = kCommandSearchText;
    command.text = text;
    postCommand (std::move (command));
}

// An index out of range reads as off.
bool FilterThread::getTypeFilter (int index)
{
    const std::lock_guard<std::mutex> lock (mCommandLock);
    return juce::isPositiveAndBelow (index, 3) && mbTypeFlags[index];
}

bool FilterThread::getLocationFilter (int index)
{
    const std::lock_guard<std::mutex> lock (mCommandLock);
    return juce::isPositiveAndBelow (index, 2) && mbLocationFlags[index];
}

juce::String FilterThread::getSearchText()
{
    const std::lock_guard<std::mutex> lock (mCommandLock);
    return msSearchText;
}

// Gives the kind of the update taken last, 0 for a rescan and 1 for a refilter, not whether a pass
// is running.
int FilterThread::getState()
{
    const std::lock_guard<std::mutex> lock (mCommandLock);
    return miUpdateMode;
}

// Set directly, without a command. The folder is read during a scan, so a refilter alone does not
// bring in its files.
void FilterThread::setUserImpulseFolder (const juce::String& folder)
{
    const std::lock_guard<std::mutex> lock (mCommandLock);
    msImpulseFolder = folder;
}

// Blocks while another thread holds either lock, and the worker in turn cannot publish while the
// view lives. Keep views short, and hold none when calling stop(), which waits for the worker.
FilterThread::ResultsView FilterThread::lockResults()
{
    return ResultsView (*this);
}

void FilterThread::addListener (Listener* listener)
{
    mListeners.add (listener);
}

void FilterThread::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

//==============================================================================
CabinetListItem FilterThread::makeCabinetItem (const CabinetDescription& record, int location) const
{
    CabinetListItem item;
    item.valid = true;
    item.name = record.CabName;
    item.isCabinet = true;
    item.sizeIndex = record.CabSize;
    // An installed cabinet gives its size as an index into a table of 30 names, a store cabinet as
    // text. Both end up as a label, which is what the scan groups by; an index outside the table
    // gives an empty label.
    if (location == 0)
        item.sizeLabel = juce::isPositiveAndBelow (record.CabSize, 30)
                             ? juce::String (gCabinetSizeNames[record.CabSize])
                             : juce::String();
    else
        item.sizeLabel = record.CabSizeText;
    item.instrumentType = record.CabType;
    item.location = location;
    // The favourite flag, the master index and the catalogue index are settled later, when the
    // scan appends the entry.
    item.favourite = false;
    item.description = record.CabDsc;
    item.studio = record.Studio;
    item.categories = record.CabCatgs;
    item.picture = record.CabPicture.isValid() ? record.CabPicture : mDefaultPicture;
    if (location == 1)
    {
        item.storeId = record.CabStoreId;
        item.microphones = record.CabMics;
    }
    return item;
}

// The caller holds the results lock. Labels are added and not removed, and sorting moves the
// positions of those already there, so a label's index holds only for the copy of the list it was
// taken from.
void FilterThread::collectSizeLabels (const juce::Array<CabinetListItem>& items)
{
    for (const auto& item : items)
        if (!mSizeLabels.contains (item.sizeLabel))
            mSizeLabels.add (item.sizeLabel);
    mSizeLabels.sort (true);
}

bool FilterThread::setLocalCabinets (juce::Array<CabinetDescription> cabinets)
{
    const std::lock_guard<std::recursive_mutex> lock (mResultsLock);
    mLocalItems.clearQuick();
    mLocalNames.clearQuick();
    for (const auto& record : cabinets)
    {
        mLocalItems.add (makeCabinetItem (record, 0));
        // Names keep the order of the records while the items are sorted below. The position here
        // becomes the catalogue index: for records "Z", "A" the sorted items start with "A", yet
        // its index is 1.
        mLocalNames.add (record.CabName);
    }
    sortCabinetListItems (mLocalItems.begin(), mLocalItems.end());
    collectSizeLabels (mLocalItems);
    // Tells the next pass to copy the sources again. The published lists stay as they are until a
    // pass has scanned them.
    ++muSourceGeneration;
    return true;
}

bool FilterThread::setOnlineCabinets (juce::Array<CabinetDescription> cabinets)
{
    const std::lock_guard<std::recursive_mutex> lock (mResultsLock);
    mOnlineItems.clearQuick();
    mOnlineNames.clearQuick();
    // Raised before the early return, so that an emptied store list also reaches the worker. In
    // that case mbOnlineItemsSet keeps its value.
    ++muSourceGeneration;
    if (cabinets.isEmpty())
        return true;
    for (const auto& record : cabinets)
    {
        mOnlineItems.add (makeCabinetItem (record, 1));
        mOnlineNames.add (record.CabName);
    }
    sortCabinetListItems (mOnlineItems.begin(), mOnlineItems.end());
    collectSizeLabels (mOnlineItems);
    mbOnlineItemsSet = true;
    return true;
}

bool FilterThread::isUserFileName (const juce::String& fileName)
{
    // Split once at the semicolons. One matching pattern is enough, and letter case is ignored.
    static const juce::StringArray patterns = juce::StringArray::fromTokens (kUserFilePatterns, ";", "");
    for (const auto& pattern : patterns)
        if (fileName.matchesWildcard (pattern, true))
            return true;
    return false;
}

//==============================================================================
bool FilterThread::toggleFavourite (CabinetListItem item)
{
    // The one lock order: results, then favourites.
    const std::lock_guard<std::recursive_mutex> resultsLock (mResultsLock);
    const std::lock_guard<std::recursive_mutex> favouritesLock (gFavouritesLock);

    // Also the return value: true when the item was a favourite and has been taken out, false when
    // it has been added.
    bool removed = false;
    for (int i = 0; i < gFavouriteCabinets.size(); ++i)
    {
        if (isSameFavourite (gFavouriteCabinets.getReference (i), item))
        {
            gFavouriteCabinets.remove (i);
            removed = true;
            break;
        }
    }
    if (!removed)
    {
        item.favourite = true;
        gFavouriteCabinets.add (item);
    }

    // The index comes from the caller's copy of the item, hence the range test. The flag set in
    // the master list is carried into the worker's copy by takeSources(); the filtered lists show
    // it after the next pass.
    const int m = item.masterIndex;
    if (juce::isPositiveAndBelow (m, mAllItems.size()))
        mAllItems.getReference (m).favourite = !removed;
    else
        writeLogAlways (gsLogText, "FilterThread Err 05 Arg = %i", m);
    return removed;
}

//==============================================================================
bool FilterThread::waitForCommand()
{
    // Returns true when a pass is due and false when the thread should end. Filter and text
    // commands are applied on the spot and the loop goes on to the next command.
    for (;;)
    {
        try
        {
            // Scoped to one turn of the loop, so the lock is free again before the caller starts a
            // pass and setters are not held up by it.
            std::unique_lock<std::mutex> lock (mCommandLock);
            // Wakes at least every 5 ms to check for abort.
            while (mCommands.empty())
                if (mCommandSignal.wait_for (lock, std::chrono::milliseconds (5)) == std::cv_status::timeout)
                    EventLoopCaller::checkAborted();

            const FilterCommand command = std::move (mCommands.front());
            mCommands.pop_front();

            switch (command.code)
            {
                case kCommandTypeFilter:
                    if (juce::isPositiveAndBelow (command.index, 3))
                        mbTypeFlags[command.index] = command.on;
                    // Continues the outer loop, not the switch, and releases the lock on the way.
                    continue;
                case kCommandLocationFilter:
                    if (juce::isPositiveAndBelow (command.index, 2))
                        mbLocationFlags[command.index] = command.on;
                    continue;
                case kCommandSearchText:
                    msSearchText = command.text;
                    continue;
                case kCommandRescan:
                case kCommandRefilter:
                    miUpdateMode = command.code == kCommandRescan ? 0 : 1;
                    miPassState = 1;
                    return true;
                default:
                    return false; // stop, or a code this thread does not know
            }
        }
        catch (const std::system_error& e)
        {
            // A failed lock or wait is logged and the loop tries again, so it does not end the
            // thread.
            writeLogAlways (gsLogText, "Exception in filter thread: %s (%s, %d)", e.what(), e.code().message().c_str(),
                            e.code().value());
        }
    }
}

void FilterThread::run()
{
    // An abort ends the loop without a message.
    EventLoopCaller::runWorkerBody (*this,
                                    [this]
                                    {
                                        while (waitForCommand())
                                            runPass();
                                    });
}

void FilterThread::runPass()
{
    // Decided once and handed to the later steps, which must agree on whether the master list is
    // new.
    const bool needsScan = takeSources();
    if (needsScan)
        scanCabinetFolders();
    applyFilters (needsScan);
    publish (needsScan);
    ++miPassesDone;
    // The worker holds no results lock here, so a listener can call lockResults() to read what has
    // just been published.
    EventLoopCaller::callOnMessageThread ([this] { notifyListeners(); });
}

// The sources, copied only when they changed, and the favourite flags that
// toggles set on the published master list since the last pass.
bool FilterThread::takeSources()
{
    const std::lock_guard<std::recursive_mutex> lock (mResultsLock);
    // A refilter takes changed sources too but builds nothing from them; they enter the master
    // list with the next scan.
    if (muTakenGeneration != muSourceGeneration)
    {
        mPassLocalItems = mLocalItems;
        mPassOnlineItems = mOnlineItems;
        mPassLocalNames = mLocalNames;
        mPassOnlineNames = mOnlineNames;
        mPassSizeLabels = mSizeLabels;
        muTakenGeneration = muSourceGeneration;
    }
    mPassStoredFavourites = mStoredFavourites;

    // miUpdateMode is written by this thread only.
    const bool needsScan = miUpdateMode == 0 || mAllItems.isEmpty();
    if (!needsScan)
    {
        // The published list was copied from this one, so equal positions mean equal items and
        // copying the flags is enough.
        if (mPassAllItems.size() == mAllItems.size())
            for (int i = 0; i < mAllItems.size(); ++i)
                mPassAllItems.getReference (i).favourite = mAllItems.getReference (i).favourite;
        else
            mPassAllItems = mAllItems;
    }
    return needsScan;
}

void FilterThread::scanCabinetFolders()
{
    mPassAllItems.clearQuick();
    mPassNewFavourites.clearQuick();

    std::unordered_map<juce::String, int, StringHash> localPositions, labelPositions;
    std::unordered_set<juce::String, StringHash> onlineNames, listedNames;
    for (int i = 0; i < mPassLocalNames.size(); ++i)
        localPositions.emplace (mPassLocalNames[i], i); // the first of equal names
    for (const auto& name : mPassOnlineNames)
        onlineNames.insert (name);
    const int numLabels = mPassSizeLabels.size();
    for (int j = 0; j < numLabels; ++j)
        labelPositions.emplace (mPassSizeLabels[j], j);

    // Groups by instrument type, then size label: the store's cabinets, then
    // the installed cabinets the store does not list, each in name order.
    const auto numGroups = (size_t)(kInstrumentTypes * numLabels);
    // The groups hold positions, not items. The items are already sorted, so filling a group from
    // front to back keeps its name order.
    std::vector<std::vector<int>> onlineGroups (numGroups), localGroups (numGroups);
    auto groupOf = [&] (const CabinetListItem& item) -> int
    {
        if (!juce::isPositiveAndBelow (item.instrumentType, kInstrumentTypes))
            return -1;
        const auto label = labelPositions.find (item.sizeLabel);
        // With 12 labels, type 1 and label 3 give group 1 * 12 + 3 = 15. Items of another type or
        // with an unknown label get -1 and are left out.
        return label == labelPositions.end() ? -1 : item.instrumentType * numLabels + label->second;
    };
    for (int i = 0; i < mPassOnlineItems.size(); ++i)
    {
        EventLoopCaller::checkAborted();
        const int group = groupOf (mPassOnlineItems.getReference (i));
        if (group >= 0)
            onlineGroups[(size_t)group].push_back (i);
    }
    for (int i = 0; i < mPassLocalItems.size(); ++i)
    {
        EventLoopCaller::checkAborted();
        const auto& item = mPassLocalItems.getReference (i);
        const int group = groupOf (item);
        // A cabinet the store lists as well is represented by its store entry, which is marked as
        // installed below.
        if (group >= 0 && onlineNames.count (item.name) == 0)
            localGroups[(size_t)group].push_back (i);
    }

    auto append = [this] (CabinetListItem entry)
    {
        // The position the entry is about to take. It is set before the entry is copied to the new
        // favourites, so that toggling a favourite finds its master entry.
        entry.masterIndex = mPassAllItems.size();
        entry.favourite = false;
        // Stored favourites that match no entry drop out of the rebuilt list.
        for (const auto& stored : mPassStoredFavourites)
        {
            if (isSameFavourite (stored, entry))
            {
                entry.favourite = true;
                mPassNewFavourites.add (entry);
                break;
            }
        }
        mPassAllItems.add (std::move (entry));
    };

    for (size_t group = 0; group < numGroups; ++group)
    {
        // Undoes the group number: 15 % 12 is label 3 again. Without labels there are no groups,
        // so the division by zero is not reached.
        const int sizeIndex = (int)group % numLabels;
        for (int i : onlineGroups[group])
        {
            EventLoopCaller::checkAborted();
            auto entry = mPassOnlineItems.getReference (i);
            // The set spans all groups, so a name already listed under another type or size is
            // skipped too.
            if (!listedNames.insert (entry.name).second)
                continue; // the first of equal names wins
            entry.valid = true;
            // Replaces the record's own size number with the position in the sorted label list,
            // which is what the search looks up.
            entry.sizeIndex = sizeIndex;
            const auto installed = localPositions.find (entry.name);
            if (installed != localPositions.end())
            {
                // The entry keeps the store's description and picture but counts as installed, and
                // it points to the first installed cabinet of that name.
                entry.location = 0;
                entry.catalogueIndex = installed->second;
            }
            else
            {
                entry.location = 1;
            }
            append (std::move (entry));
        }
        for (int i : localGroups[group])
        {
            EventLoopCaller::checkAborted();
            auto entry = mPassLocalItems.getReference (i);
            if (!listedNames.insert (entry.name).second)
                continue;
            entry.valid = true;
            entry.sizeIndex = sizeIndex;
            entry.location = 0;
            // The key is there, since setLocalCabinets() adds each name together with its item.
            entry.catalogueIndex = localPositions[entry.name];
            append (std::move (entry));
        }
    }

    // The user impulse files, found by the walk alone.
    juce::String folderPath;
    {
        // Held just for the copy, so setUserImpulseFolder() does not wait for the walk.
        const std::lock_guard<std::mutex> lock (mCommandLock);
        folderPath = msImpulseFolder;
    }
    // Tested as an absolute path before a File is made of it, because juce::File expects one.
    // Without a usable folder the list ends with the cabinets.
    if (folderPath.isEmpty() || !juce::File::isAbsolutePath (folderPath) || !juce::File (folderPath).isDirectory())
        return;

    const juce::File folder (folderPath);
    auto found = findUserFiles (folder);
    const auto& folderName = folder.getFullPathName();
    // For the folder "/a/b" this is 4 + 1 = 5, which turns "/a/b/x/y" into "x/y". A root such as
    // "/" already ends with the separator and adds nothing.
    const int prefixLength = folderName.length() + (folderName.endsWithChar (juce::File::getSeparatorChar()) ? 0 : 1);
    // Natural order of the full paths, digits by value, letters ignoring case.
    // Every path starts with the folder and a separator, so the paths below it
    // give the same order at a fraction of the comparing. Only files are
    // listed, so folders-first needs no test. A stable sort, since a natural
    // comparison need not be a strict order for odd names.
    const auto sorted = mTaskQueue.runFileListTask (
        [files = std::move (found), prefixLength]() mutable
        {
            // Each key is cut out once and paired with the position of its file, so the sort
            // neither rebuilds strings nor moves File objects.
            std::vector<std::pair<juce::String, int>> keys;
            keys.reserve ((size_t)files.size());
            for (int i = 0; i < files.size(); ++i)
                keys.emplace_back (files.getReference (i).getFullPathName().substring (prefixLength), i);
            std::stable_sort (keys.begin(), keys.end(),
                              [] (const auto& a, const auto& b)
                              { return a.first.compareNatural (b.first, false) < 0; });
            juce::Array<juce::File> ordered;
            ordered.ensureStorageAllocated (files.size());
            for (const auto& key : keys)
                ordered.add (files.getReference (key.second));
            return ordered;
        });

    // User files are numbered on from the installed names: with 40 names the first file gets 40,
    // so the two ranges of catalogue indexes do not overlap.
    const int firstIndex = mPassLocalNames.size();
    for (int k = 0; k < sorted.size(); ++k)
    {
        EventLoopCaller::checkAborted();
        CabinetListItem entry;
        entry.valid = true;
        entry.path = sorted.getReference (k).getFullPathName();
        entry.name = storedpath::fileNameOf (entry.path);
        entry.isCabinet = false;
        entry.instrumentType = kUserImpulseType;
        entry.location = 0;
        entry.catalogueIndex = firstIndex + k;
        append (std::move (entry)); // equal names are all kept
    }
}

// Depth first, one folder at a time, with an abort check between entries, so
// that a stop does not wait for a large folder. Links to folders are not
// followed (a link back up would never end); hidden files and folders are
// skipped; a folder that cannot be read is logged and left out.
juce::Array<juce::File> FilterThread::findUserFiles (const juce::File& folder)
{
    juce::Array<juce::File> found;
    // Folders still to visit, used as a stack. An explicit stack also keeps deep trees off the
    // call stack.
    std::vector<juce::File> pending{folder};
    juce::Array<juce::File> subFolders;
    while (!pending.empty())
    {
        EventLoopCaller::checkAborted();
        const auto current = std::move (pending.back());
        pending.pop_back();
        if (!current.hasReadAccess())
        {
            writeLogAlways (gsLogText, "FilterThread: the folder %s cannot be read and is skipped",
                            current.getFullPathName().toRawUTF8());
            continue;
        }

        subFolders.clearQuick();
        // Lists one level only; a recursive iterator would leave no place for the checks on links
        // and access.
        for (const auto& entry : juce::RangedDirectoryIterator (
                 current, false, "*", juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles))
        {
            EventLoopCaller::checkAborted();
            const auto& file = entry.getFile();
            if (entry.isDirectory())
            {
                if (!file.isSymbolicLink())
                    subFolders.add (file);
            }
            else if (isUserFileName (file.getFileName()))
            {
                found.add (file);
            }
        }
        // Pushed in reverse, so the first folder is taken next: A, B, C go in as C, B, A, and A's
        // own subfolders come before B.
        for (int i = subFolders.size(); --i >= 0;)
            pending.push_back (subFolders.getReference (i));
    }
    return found;
}

// The range tests come first because they guard the array lookups. An item whose origin or type is
// switched off is rejected without a text search.
bool FilterThread::passesFilters (const CabinetListItem& item) const
{
    // The flags and the text are written by this thread only.
    return juce::isPositiveAndBelow (item.location, 2) && juce::isPositiveAndBelow (item.instrumentType, 3) &&
           mbLocationFlags[item.location] && mbTypeFlags[item.instrumentType] && matchesSearchText (item);
}

void FilterThread::applyFilters (bool scanned)
{
    // After a publish these hold the lists that were swapped out, so they must be emptied first.
    // clearQuick() keeps their storage for reuse.
    mPassFilteredItems.clearQuick();
    mPassFilteredUserPaths.clearQuick();
    mPassFilteredCabinets.clearQuick();
    mPassFilteredFavourites.clearQuick();
    splitSearchText (msSearchText); // written by this thread only

    for (const auto& item : mPassAllItems)
    {
        EventLoopCaller::checkAborted();
        if (!passesFilters (item))
            continue;
        mPassFilteredItems.add (item);
        // Cabinets go on as items and user files as bare paths, so together the two lists cover
        // the filtered list.
        if (item.isCabinet)
            mPassFilteredCabinets.add (item);
        else if (item.location == 0)
            mPassFilteredUserPaths.add (item.path);
    }

    // After a scan the favourites are the ones it rebuilt; otherwise the
    // shared list as it is now (taken alone, no other lock held).
    if (scanned)
    {
        // The shared list is not replaced until publish(), so after a scan it would still be the
        // old one.
        mPassFavourites = mPassNewFavourites;
    }
    else
    {
        const std::lock_guard<std::recursive_mutex> lock (gFavouritesLock);
        // Copied, so that the text search below runs without the lock.
        mPassFavourites = gFavouriteCabinets;
    }
    for (const auto& favourite : mPassFavourites)
    {
        EventLoopCaller::checkAborted();
        if (passesFilters (favourite))
            mPassFilteredFavourites.add (favourite);
    }
}

// Split at every blank: two blanks in a row give an empty word, which matches
// everything. Blanks alone are looked for as they are. Done once per pass.
void FilterThread::splitSearchText (const juce::String& text)
{
    mPassSearchWords.clearQuick();
    const auto trimmed = text.trim();
    if (text.isEmpty())
        return;
    if (trimmed.isEmpty())
    {
        mPassSearchWords.add (text);
        return;
    }
    int start = 0;
    for (;;)
    {
        const int blank = trimmed.indexOfChar (start, ' ');
        // For "red  box" the blanks are at 3 and 4: the words are "red" from 0 to 3, an empty one
        // from 4 to 4, and "box" from 5 to the end.
        mPassSearchWords.add (trimmed.substring (start, blank < 0 ? trimmed.length() : blank));
        if (blank < 0)
            return;
        start = blank + 1;
    }
}

// Every word must match; an empty text has no words and matches everything.
bool FilterThread::matchesSearchText (const CabinetListItem& item) const
{
    // The words may match in different places, one in the name and another in the studio, for
    // instance.
    for (const auto& word : mPassSearchWords)
        if (!matchesWord (item, word))
            return false;
    return true;
}

bool FilterThread::matchesWord (const CabinetListItem& item, const juce::String& word) const
{
    EventLoopCaller::checkAborted();
    if (word.isEmpty())
        return true;
    if (item.name.containsIgnoreCase (word))
        return true;
    if (juce::isPositiveAndBelow (item.instrumentType, 3) && typeName (item.instrumentType).containsIgnoreCase (word))
        return true;

    if (item.isCabinet)
    {
        // The index refers to the label list of this pass. The test covers items whose index does
        // not fit it.
        if (juce::isPositiveAndBelow (item.sizeIndex, mPassSizeLabels.size()) &&
            mPassSizeLabels[item.sizeIndex].containsIgnoreCase (word))
            return true;
        if (item.description.containsIgnoreCase (word) || item.studio.containsIgnoreCase (word))
            return true;
        for (const auto& microphone : item.microphones)
            if (microphone.containsIgnoreCase (word))
                return true;
        for (const auto& category : item.categories)
            if (category.containsIgnoreCase (word))
                return true;
        // For a cabinet the origin name is not searched; that is left to user files, which have no
        // size, studio or microphones to look in.
        return false;
    }
    return juce::isPositiveAndBelow (item.location, 2) && originName (item.location).containsIgnoreCase (word);
}

// Swaps the finished lists in; the results lock is held for that alone. The
// lists given up are freed after the lock is released.
void FilterThread::publish (bool scanned)
{
    // Declared before the lock because locals are destroyed in reverse order: the old lists end up
    // in here and are freed once the lock is gone.
    juce::Array<CabinetListItem> master, favourites;
    if (scanned)
    {
        // Copied before the lock is taken, so readers do not wait for it.
        master = mPassAllItems; // the thread keeps its own copy for refilters
        favourites = mPassNewFavourites;
    }

    const std::lock_guard<std::recursive_mutex> lock (mResultsLock);
    EventLoopCaller::checkAborted(); // a stopped pass publishes nothing
    if (scanned)
    {
        mAllItems.swapWith (master);
        // Taken while the results lock is held, in the same order as in toggleFavourite() and
        // ResultsView; the reverse order could deadlock.
        const std::lock_guard<std::recursive_mutex> favouritesLock (gFavouritesLock);
        gFavouriteCabinets.swapWith (favourites);
    }
    mFilteredItems.swapWith (mPassFilteredItems);
    mFilteredCabinets.swapWith (mPassFilteredCabinets);
    mFilteredUserPaths.swapWith (mPassFilteredUserPaths);
    mFilteredFavourites.swapWith (mPassFilteredFavourites);
    miPassState = 2;
}

void FilterThread::notifyListeners()
{
    mListeners.callInOrder ([this] (Listener& l) { l.filterThreadUpdated (this); });
}

// Must not be called from the worker itself, which would wait for its own end.
void FilterThread::stop()
{
    FilterCommand command;
    command.code = kCommandStop;
    // Wakes a waiting worker at once. A pass under way does not look at the queue and ends at its
    // next abort check instead.
    postCommand (std::move (command));

    EventLoopCaller::stopThread (this);
    while (isThreadRunning())
        juce::Thread::sleep (2);

    // Comes last: with the thread gone, the scan can hand no further sort to the queue.
    mTaskQueue.waitForAll();
}
