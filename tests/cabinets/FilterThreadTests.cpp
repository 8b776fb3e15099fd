// The cabinet browser's worker: commands posted from any thread and taken in
// order by the worker, a rescan that builds the master list from the installed
// and the store cabinets, a refilter that filters the last master list by
// location and instrument type, the results view that holds the lists and the
// favourites lock, the listeners told on the message thread after every pass,
// and a stop that ends the worker wherever it is.
#include "support/TestHelpers.h"

#include "cabinets/CabinetCatalogue.h"
#include "cabinets/FilterThread.h"
#include "core/EventLoopCaller.h"
#include "core/ParameterTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace
{
CabinetDescription installed (const juce::String& name, int type, int sizeIndex)
{
    CabinetDescription record;
    record.CabName = name;
    record.CabType = type;
    record.CabSize = sizeIndex;
    return record;
}

CabinetDescription inStore (const juce::String& name, int type, const juce::String& sizeText, int storeId)
{
    CabinetDescription record;
    record.CabName = name;
    record.CabType = type;
    record.CabSizeText = sizeText;
    record.CabStoreId = storeId;
    record.CabMics.add ("Dyn 57");
    return record;
}

juce::StringArray namesOf (const juce::Array<CabinetListItem>& items)
{
    juce::StringArray names;
    for (const auto& item : items)
        names.add (item.name);
    return names;
}

// True when gFavouritesLock can be taken by another thread (a recursive mutex
// is always free to the thread that holds it).
bool favouritesLockIsFree()
{
    bool taken = false;
    std::thread (
        [&taken]
        {
            if (gFavouritesLock.try_lock())
            {
                taken = true;
                gFavouritesLock.unlock();
            }
        })
        .join();
    return taken;
}

// Counts its calls and reads the lists from inside them, as a browser does.
class PassListener : public FilterThread::Listener
{
public:
    explicit PassListener (juce::String name = {}, std::vector<juce::String>* order = nullptr)
        : msName (std::move (name)), mpOrder (order)
    {
    }

    void filterThreadUpdated (FilterThread* thread) override
    {
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        lastThread = thread;
        passOver = passOver && thread->getPassState() == 2;
        {
            const auto view = thread->lockResults();
            shown = namesOf (*view.mpFilteredItems);
        }
        if (mpOrder != nullptr)
            mpOrder->push_back (msName);
        ++calls;
    }

    std::atomic<int> calls{0};
    bool onMessageThread = true;
    bool passOver = true;
    FilterThread* lastThread = nullptr;
    juce::StringArray shown;

private:
    juce::String msName;
    std::vector<juce::String>* mpOrder;
};

// A browser worker, not started, with four installed cabinets (one whose type
// is no instrument) and three store cabinets (one of them installed).
class FilterThreadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mThread.addListener (&mListener);
        mThread.setLocalCabinets ({installed ("Vintage", kCabTypeGuitar, 6), installed ("Bassman", kCabTypeBass, 3),
                                   installed ("Spectral", kCabTypeVurSpectral, 0),
                                   installed ("Unknown", kCabTypeNone, 6)});
        mThread.setOnlineCabinets ({inStore ("Vintage", kCabTypeGuitar, "4x12", 40),
                                    inStore ("Cloud", kCabTypeGuitar, "2x12", 41),
                                    inStore ("Deep", kCabTypeBass, "1x15", 42)});
    }

    void TearDown() override
    {
        mThread.stop();
        mThread.removeListener (&mListener);
    }

    // Posts a rescan or a refilter and waits until the listeners have been
    // told of its pass.
    bool pass (bool filterOnly)
    {
        const int before = mListener.calls;
        mThread.requestUpdate (filterOnly);
        return testhelpers::pumpUntil ([&] { return mListener.calls > before; });
    }

    juce::StringArray filtered()
    {
        const auto view = mThread.lockResults();
        EXPECT_EQ (namesOf (*view.mpFilteredCabinets), namesOf (*view.mpFilteredItems));
        return namesOf (*view.mpFilteredItems);
    }

    PassListener mListener;
    FilterThread mThread; // after the listener, which must outlive it
};

TEST_F (FilterThreadTest, ARescanListsTheInstalledCabinetsThenTheStoreCabinetsNotInstalled)
{
    EXPECT_EQ (mThread.getState(), 2);
    EXPECT_EQ (mThread.getPassState(), 0);
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    EXPECT_EQ (mThread.getState(), 0);
    EXPECT_EQ (mThread.getPassState(), 2);
    EXPECT_FALSE (mThread.isFiltering());

    const auto view = mThread.lockResults();
    const auto& all = *view.mpAllItems;
    ASSERT_EQ (namesOf (all), juce::StringArray ({"Vintage", "Bassman", "Spectral", "Unknown", "Cloud", "Deep"}));
    for (int i = 0; i < all.size(); ++i)
    {
        SCOPED_TRACE (all[i].name);
        EXPECT_TRUE (all[i].valid);
        EXPECT_TRUE (all[i].isCabinet);
        EXPECT_EQ (all[i].masterIndex, i);
        EXPECT_EQ (all[i].location, i < 4 ? 0 : 1);
        EXPECT_EQ (all[i].catalogueIndex, i < 4 ? i : -1);
    }
    // An installed cabinet is labelled by its size, a store cabinet by its
    // size text, and only a store cabinet carries its store data.
    EXPECT_EQ (all[0].sizeLabel, juce::String (gCabinetSizeNames[6]));
    EXPECT_EQ (all[1].sizeLabel, juce::String (gCabinetSizeNames[3]));
    EXPECT_EQ (all[0].storeId, -1);
    EXPECT_TRUE (all[0].microphones.isEmpty());
    EXPECT_EQ (all[4].sizeLabel, "2x12");
    EXPECT_EQ (all[4].storeId, 41);
    EXPECT_EQ (all[4].microphones, juce::StringArray ("Dyn 57"));
    EXPECT_EQ (all[5].instrumentType, kCabTypeBass);

    // With every filter on, everything but the cabinet of no instrument type.
    EXPECT_EQ (namesOf (*view.mpFilteredItems),
               juce::StringArray ({"Vintage", "Bassman", "Spectral", "Cloud", "Deep"}));
    EXPECT_EQ (namesOf (*view.mpFilteredCabinets), namesOf (*view.mpFilteredItems));
    EXPECT_TRUE (view.mpFilteredUserPaths->isEmpty());

    // The size labels of both lists, each once, in order.
    const auto& labels = *view.mpSizeLabels;
    juce::StringArray expected (gCabinetSizeNames[6], gCabinetSizeNames[3], gCabinetSizeNames[0]);
    expected.addArray ({"4x12", "2x12", "1x15"});
    expected.removeDuplicates (false);
    EXPECT_EQ (labels.size(), expected.size());
    for (const auto& label : expected)
        EXPECT_TRUE (labels.contains (label)) << label;
    for (int i = 1; i < labels.size(); ++i)
        EXPECT_LE (labels[i - 1].compareIgnoreCase (labels[i]), 0) << labels[i - 1] << " before " << labels[i];
}

TEST_F (FilterThreadTest, LocationAndInstrumentFiltersKeepOnlyWhatTheyLeaveOn)
{
    struct Case
    {
        const char* what;
        std::vector<int> typesOff, locationsOff;
        juce::StringArray shown;
    };
    const Case cases[] = {
        {"guitars off", {kCabTypeGuitar}, {}, {"Bassman", "Spectral", "Deep"}},
        {"basses off", {kCabTypeBass}, {}, {"Vintage", "Spectral", "Cloud"}},
        {"third type off", {2}, {}, {"Vintage", "Bassman", "Cloud", "Deep"}},
        {"computer off", {}, {0}, {"Cloud", "Deep"}},
        {"online off", {}, {1}, {"Vintage", "Bassman", "Spectral"}},
        {"online and guitars off", {kCabTypeGuitar}, {1}, {"Bassman", "Spectral"}},
        {"both locations off", {}, {0, 1}, {}},
        {"indexes out of range", {-1, 3}, {2}, {"Vintage", "Bassman", "Spectral", "Cloud", "Deep"}},
    };
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (int i = 0; i < 3; ++i)
            mThread.setTypeFilter (i, true);
        for (int i = 0; i < 2; ++i)
            mThread.setLocationFilter (i, true);
        for (int i : c.typesOff)
            mThread.setTypeFilter (i, false);
        for (int i : c.locationsOff)
            mThread.setLocationFilter (i, false);
        ASSERT_TRUE (pass (true));

        EXPECT_EQ (mThread.getState(), 1);
        EXPECT_EQ (filtered(), c.shown);
        for (int i = -1; i <= 3; ++i)
        {
            const bool inRange = i >= 0 && i < 3;
            const bool off = std::find (c.typesOff.begin(), c.typesOff.end(), i) != c.typesOff.end();
            EXPECT_EQ (mThread.getTypeFilter (i), inRange && !off) << "type " << i;
        }
        for (int i = -1; i <= 2; ++i)
        {
            const bool inRange = i >= 0 && i < 2;
            const bool off = std::find (c.locationsOff.begin(), c.locationsOff.end(), i) != c.locationsOff.end();
            EXPECT_EQ (mThread.getLocationFilter (i), inRange && !off) << "location " << i;
        }
        EXPECT_EQ (mListener.shown, c.shown) << "what the listener read";
    }
}

TEST_F (FilterThreadTest, CommandsWaitForTheThreadAndAreTakenInTheirOrder)
{
    mThread.setTypeFilter (kCabTypeGuitar, true);
    mThread.setSearchText ("Vi");
    mThread.setLocationFilter (1, false);
    mThread.setTypeFilter (kCabTypeGuitar, false);
    mThread.setSearchText ("Vint");
    // Nothing is taken before the thread runs.
    EXPECT_TRUE (mThread.getTypeFilter (kCabTypeGuitar));
    EXPECT_TRUE (mThread.getLocationFilter (1));
    EXPECT_EQ (mThread.getSearchText(), "");

    mThread.startThread();
    ASSERT_TRUE (pass (true));
    EXPECT_FALSE (mThread.getTypeFilter (kCabTypeGuitar));
    EXPECT_FALSE (mThread.getLocationFilter (1));
    EXPECT_EQ (mThread.getSearchText(), "Vint");
    // The pass came after the filters: the first pass builds the master list
    // even when asked only to filter.
    EXPECT_EQ (filtered(), juce::StringArray ({"Bassman", "Spectral"}));
}

TEST_F (FilterThreadTest, ARefilterUsesTheMasterListOfTheLastRescan)
{
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    {
        const auto view = mThread.lockResults();
        mThread.setLocalCabinets ({installed ("Newcomer", kCabTypeGuitar, 6)});
    }
    ASSERT_TRUE (pass (true));
    EXPECT_EQ (filtered(), juce::StringArray ({"Vintage", "Bassman", "Spectral", "Cloud", "Deep"}));

    ASSERT_TRUE (pass (false));
    EXPECT_EQ (filtered(), juce::StringArray ({"Newcomer", "Vintage", "Cloud", "Deep"}));
}

TEST_F (FilterThreadTest, TheResultsViewHoldsTheListsAndTheFavouritesLockUntilItGoes)
{
    CabinetListItem favourite;
    favourite.name = "Vintage";
    mThread.startThread();
    {
        auto view = mThread.lockResults();
        EXPECT_EQ (view.mpOwner, &mThread);
        EXPECT_EQ (view.mpAllItems, &mThread.mAllItems);
        EXPECT_EQ (view.mpFilteredItems, &mThread.mFilteredItems);
        EXPECT_EQ (view.mpFavourites, &gFavouriteCabinets);
        EXPECT_FALSE (favouritesLockIsFree());

        // A pass waits for the view.
        const int before = mListener.calls;
        mThread.requestUpdate (false);
        ASSERT_TRUE (testhelpers::pumpUntil ([&] { return mThread.isFiltering(); }));
        testhelpers::pumpFor (100);
        EXPECT_EQ (mListener.calls, before);
        EXPECT_EQ (mThread.getPassState(), 1);

        view.mpFavourites->add (favourite);
        view.mpStoredFavourites->add (favourite);
        view.mpFilteredFavourites->add (favourite);

        // Moved, the view still holds both locks; the one moved from holds nothing.
        auto moved = std::move (view);
        EXPECT_EQ (view.mpOwner, nullptr);
        EXPECT_EQ (view.mpAllItems, nullptr);
        EXPECT_EQ (view.mpFavourites, nullptr);
        EXPECT_EQ (moved.mpOwner, &mThread);
        EXPECT_FALSE (favouritesLockIsFree());
        EXPECT_EQ (mListener.calls, before);
    }
    EXPECT_TRUE (favouritesLockIsFree());
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return mListener.calls > 0; }));

    // The pass empties the filtered favourites and leaves the process-wide
    // and the stored favourites as they are.
    {
        const auto view = mThread.lockResults();
        EXPECT_TRUE (view.mpFilteredFavourites->isEmpty());
        EXPECT_EQ (namesOf (*view.mpStoredFavourites), juce::StringArray ("Vintage"));
        EXPECT_EQ (namesOf (*view.mpFavourites), juce::StringArray ("Vintage"));
        view.mpFavourites->clear();
    }

    const FilterThread::ResultsView empty;
    EXPECT_EQ (empty.mpOwner, nullptr);
    EXPECT_TRUE (favouritesLockIsFree());
}

TEST_F (FilterThreadTest, ListenersAreToldOnTheMessageThreadOnceAfterEveryPassInTheirOrder)
{
    std::vector<juce::String> order;
    PassListener first ("first", &order), second ("second", &order);
    mThread.addListener (&first);
    mThread.addListener (&second);
    mThread.addListener (&first);
    mThread.addListener (nullptr);
    mThread.startThread();

    ASSERT_TRUE (pass (false));
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return second.calls == 1; }));
    EXPECT_EQ (order, (std::vector<juce::String>{"first", "second"}));
    for (auto* listener : {&mListener, &first, &second})
    {
        EXPECT_EQ (listener->calls, 1);
        EXPECT_EQ (listener->lastThread, &mThread);
        EXPECT_TRUE (listener->onMessageThread);
        EXPECT_TRUE (listener->passOver);
        EXPECT_EQ (listener->shown, filtered());
    }

    mThread.removeListener (&second);
    ASSERT_TRUE (pass (true));
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return first.calls == 2; }));
    testhelpers::pumpFor (20);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (order, (std::vector<juce::String>{"first", "second", "first"}));
    mThread.removeListener (&first);
}

TEST_F (FilterThreadTest, AStoppedThreadLeavesTheRegistryAndTakesNoMoreCommands)
{
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    mThread.stop();
    EXPECT_FALSE (mThread.isThreadRunning());
    EXPECT_FALSE (EventLoopCaller::isRegistered (&mThread));

    mThread.setSearchText ("late");
    mThread.requestUpdate (false);
    testhelpers::pumpFor (50);
    EXPECT_EQ (mListener.calls, 1);
    EXPECT_EQ (mThread.getSearchText(), "");
}

TEST_F (FilterThreadTest, AStopDuringAPassEndsItWithoutTellingTheListeners)
{
    // A browser on another thread holds the results, so the pass waits for
    // them; the stop comes while it waits. (This thread asks the registry
    // while the view exists, so it must not hold the view itself: no registry
    // call may be made under a view.)
    mThread.startThread();
    std::atomic<bool> holding{false}, release{false};
    std::thread browser (
        [&]
        {
            const auto view = mThread.lockResults();
            holding = true;
            while (!release)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });
    while (!holding)
        std::this_thread::yield();
    mThread.requestUpdate (false);
    const bool passWaits = testhelpers::pumpUntil ([&] { return mThread.isFiltering(); });
    std::thread stopper ([this] { mThread.stop(); });
    const bool stopped = testhelpers::pumpUntil ([&] { return !EventLoopCaller::isRegistered (&mThread); });
    const bool runningUntilTheViewGoes = mThread.isThreadRunning();
    release = true;
    browser.join();
    stopper.join();

    EXPECT_TRUE (passWaits);
    EXPECT_TRUE (stopped);
    EXPECT_TRUE (runningUntilTheViewGoes);
    EXPECT_FALSE (mThread.isThreadRunning());
    testhelpers::pumpFor (50);
    EXPECT_EQ (mListener.calls, 0);
}

TEST_F (FilterThreadTest, AThreadThatNeverRanLeavesTheRegistryWhenStoppedOrDestroyed)
{
    auto destroyed = std::make_unique<FilterThread>();
    FilterThread* const address = destroyed.get(); // compared, never used
    EXPECT_TRUE (EventLoopCaller::isRegistered (address));
    destroyed.reset();
    EXPECT_FALSE (EventLoopCaller::isRegistered (address));

    FilterThread stopped;
    EXPECT_TRUE (EventLoopCaller::isRegistered (&stopped));
    stopped.stop();
    EXPECT_FALSE (EventLoopCaller::isRegistered (&stopped));
    EXPECT_FALSE (stopped.isThreadRunning());
}
} // namespace
