#include "cabinets/FilterThread.h"

#include "cabinets/CabinetCatalogue.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"

#include <chrono>

//==============================================================================
FilterThread::ResultsView::ResultsView (FilterThread& owner)
    : mResultsLock (owner.mResultsLock), mFavouritesLock (gFavouritesLock)
{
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

FilterThread::ResultsView::ResultsView (ResultsView&& other) noexcept
{
    *this = std::move (other);
}

FilterThread::ResultsView& FilterThread::ResultsView::operator= (ResultsView&& other) noexcept
{
    if (this == &other)
        return *this;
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
    mResultsLock = std::move (other.mResultsLock);
    mFavouritesLock = std::move (other.mFavouritesLock);
    return *this;
}

FilterThread::ResultsView::~ResultsView()
{
    release();
}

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
    EventLoopCaller::registerThread (this);
    writeLog (gsLogText, 1, "FilterThread :: FilterThread");
}

FilterThread::~FilterThread()
{
    if (isThreadRunning())
        stop();
    // A thread that never ran is still registered: its entry must not outlive it.
    EventLoopCaller::stopThread (this);
}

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
    postCommand (std::move (command));
}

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

void FilterThread::setSearchText (const juce::String& text)
{
    FilterCommand command;
    command.code = kCommandSearchText;
    command.text = text;
    postCommand (std::move (command));
}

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

int FilterThread::getState()
{
    const std::lock_guard<std::mutex> lock (mCommandLock);
    return miUpdateMode;
}

void FilterThread::setUserImpulseFolder (const juce::String& folder)
{
    const std::lock_guard<std::mutex> lock (mCommandLock);
    msImpulseFolder = folder;
}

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
CabinetListItem FilterThread::makeCabinetItem (const CabinetDescription& record, int location)
{
    CabinetListItem item;
    item.valid = true;
    item.name = record.CabName;
    item.isCabinet = true;
    item.sizeIndex = record.CabSize;
    item.sizeLabel = location == 0 ? (juce::isPositiveAndBelow (record.CabSize, 30)
                                          ? juce::String (gCabinetSizeNames[record.CabSize])
                                          : juce::String())
                                   : record.CabSizeText;
    item.instrumentType = record.CabType;
    item.location = location;
    item.favourite = false;
    item.description = record.CabDsc;
    item.studio = record.Studio;
    item.categories = record.CabCatgs;
    item.picture = record.CabPicture;
    if (location == 1)
    {
        item.storeId = record.CabStoreId;
        item.microphones = record.CabMics;
    }
    return item;
}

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
    mLocalItems.clear();
    mLocalNames.clear();
    for (const auto& record : cabinets)
    {
        mLocalItems.add (makeCabinetItem (record, 0));
        mLocalNames.add (record.CabName);
    }
    collectSizeLabels (mLocalItems);
    return true;
}

bool FilterThread::setOnlineCabinets (juce::Array<CabinetDescription> cabinets)
{
    const std::lock_guard<std::recursive_mutex> lock (mResultsLock);
    mOnlineItems.clear();
    mOnlineNames.clear();
    if (cabinets.isEmpty())
        return true;
    for (const auto& record : cabinets)
    {
        mOnlineItems.add (makeCabinetItem (record, 1));
        mOnlineNames.add (record.CabName);
    }
    collectSizeLabels (mOnlineItems);
    mbOnlineItemsSet = true;
    return true;
}

//==============================================================================
bool FilterThread::waitForCommand()
{
    for (;;)
    {
        EventLoopCaller::checkAborted();

        std::unique_lock<std::mutex> lock (mCommandLock);
        // Wakes at least every 5 ms to check for abort.
        if (mCommands.empty())
            mCommandSignal.wait_for (lock, std::chrono::milliseconds (5));
        if (mCommands.empty())
            continue;

        const FilterCommand command = mCommands.front();
        mCommands.pop_front();

        switch (command.code)
        {
            case kCommandTypeFilter:
                if (juce::isPositiveAndBelow (command.index, 3))
                    mbTypeFlags[command.index] = command.on;
                break;
            case kCommandLocationFilter:
                if (juce::isPositiveAndBelow (command.index, 2))
                    mbLocationFlags[command.index] = command.on;
                break;
            case kCommandSearchText:
                msSearchText = command.text;
                break;
            case kCommandRescan:
            case kCommandRefilter:
                miUpdateMode = command.code == kCommandRescan ? 0 : 1;
                miPassState = 1;
                return true;
            default:
                return false; // stop, or a code this thread does not know
        }
    }
}

// The master list: installed cabinets in catalogue order, then the store
// cabinets that are not installed. Nothing is read from disk.
void FilterThread::scanCabinetFolders()
{
    // Not built yet: the user impulse files of msImpulseFolder and the grouping by instrument type and size.
    const std::lock_guard<std::recursive_mutex> lock (mResultsLock);
    mAllItems.clear();

    for (const auto& local : mLocalItems)
    {
        EventLoopCaller::checkAborted();
        auto item = local;
        item.catalogueIndex = mLocalNames.indexOf (item.name);
        item.masterIndex = mAllItems.size();
        mAllItems.add (item);
    }
    for (const auto& online : mOnlineItems)
    {
        EventLoopCaller::checkAborted();
        if (mLocalNames.contains (online.name))
            continue;
        auto item = online;
        item.masterIndex = mAllItems.size();
        mAllItems.add (item);
    }
}

// Keeps the master list's items whose location and instrument type are on;
// the favourites lists stay empty.
void FilterThread::applyFilters()
{
    // Not built yet: the search text filter (msSearchText is only stored) and the favourites lists.
    const std::lock_guard<std::recursive_mutex> lock (mResultsLock);
    mFilteredItems.clear();
    mFilteredUserPaths.clear();
    mFilteredCabinets.clear();

    for (const auto& item : mAllItems)
    {
        EventLoopCaller::checkAborted();
        if (!juce::isPositiveAndBelow (item.location, 2) || !juce::isPositiveAndBelow (item.instrumentType, 3))
            continue;
        if (!mbLocationFlags[item.location] || !mbTypeFlags[item.instrumentType])
            continue;
        mFilteredItems.add (item);
        if (item.isCabinet)
            mFilteredCabinets.add (item);
        else if (item.location == 0)
            mFilteredUserPaths.add (item.path);
    }

    const std::lock_guard<std::recursive_mutex> favouritesLock (gFavouritesLock);
    mFilteredFavourites.clear();
}

void FilterThread::notifyListeners()
{
    mListeners.callInOrder ([this] (Listener& l) { l.filterThreadUpdated (this); });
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
    bool needsScan = false;
    {
        const std::lock_guard<std::recursive_mutex> lock (mResultsLock);
        needsScan = miUpdateMode == 0 || mAllItems.isEmpty();
    }
    if (needsScan)
    {
        scanCabinetFolders();
        applyFilters();
    }
    if (miUpdateMode == 1)
        applyFilters();

    miPassState = 2;
    EventLoopCaller::callOnMessageThread ([this] { notifyListeners(); });
}

void FilterThread::stop()
{
    FilterCommand command;
    command.code = kCommandStop;
    postCommand (std::move (command));

    EventLoopCaller::stopThread (this);
    while (isThreadRunning())
        juce::Thread::sleep (2);

    mTaskQueue.waitForAll();
}
