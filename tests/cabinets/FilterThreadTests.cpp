// The cabinet browser's worker: the master list built from the installed
// cabinets, the store cabinets and the user impulse folder; the filters by
// location, type and search words; the favourites; the results view; the
// listeners told on the message thread; and a stop that ends the worker
// wherever it is, a folder walk included.
#include "support/TestHelpers.h"

#include "cabinets/BrowserFavourites.h"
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
// Runs the cabinet browser's worker against made-up installed and store cabinets and a throwaway
// impulse folder, and checks what it publishes. A test queues settings, asks for a rescan or a
// refilter, then pumps the message thread until the listener has counted the call that ends the
// pass; published lists are read through a results view, which holds the locks while it lives. The
// favourites are one global list shared by the workers, so it is cleared around the tests. A view
// left open on the test's thread keeps the next pass from taking its sources, so views are closed
// before another pass is awaited. The last test drives two workers from three threads at once.
CabinetDescription installed (const juce::String& name, int type, int sizeIndex)
{
    CabinetDescription record;
    record.CabName = name;
    record.CabType = type;
    record.CabSize = sizeIndex;
    return record;
}

// A store record gives its size as text, where an installed one gives an index, and brings one
// microphone. The first test relies on that count to see which master entries took over store
// data.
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

// Copies the names out, so the result can be kept after the view is gone. The caller must hold the
// view while this runs if the list belongs to a worker.
juce::StringArray namesOf (const juce::Array<CabinetListItem>& items)
{
    juce::StringArray names;
    for (const auto& item : items)
        names.add (item.name);
    return names;
}

juce::Array<CabinetListItem> favouritesCopy()
{
    // The mutex is recursive, so this also works on a thread that already holds a results view.
    const std::lock_guard<std::recursive_mutex> lock (gFavouritesLock);
    return gFavouriteCabinets;
}

// The list is global and outlives each worker, so without this the toggles of one test would show
// up in the next.
void clearFavourites()
{
    const std::lock_guard<std::recursive_mutex> lock (gFavouritesLock);
    gFavouriteCabinets.clear();
}

// True when gFavouritesLock can be taken by another thread (a recursive mutex
// is always free to the thread that holds it).
bool favouritesLockIsFree()
{
    // A plain bool is enough: the join makes the helper thread's write visible before it is read.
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

// The assertion ends this helper alone, not the test that called it; the test goes on with the
// failure recorded.
void makeFile (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("x")) << file.getFullPathName();
}

// Tells its calls and reads the lists from inside them, as a browser does.
class PassListener : public FilterThread::Listener
{
public:
    // The order list is borrowed and may be null, in which case no names are recorded. Several
    // listeners can share one list to show who was told first.
    explicit PassListener (juce::String name = {}, std::vector<juce::String>* order = nullptr)
        : msName (std::move (name)), mpOrder (order)
    {
    }

    void filterThreadUpdated (FilterThread* thread) override
    {
        // Both flags are folded with "and", so a single call on the wrong thread or before the
        // pass is over stays visible after later good calls.
        onMessageThread = onMessageThread && juce::MessageManager::getInstance()->isThisTheMessageThread();
        lastThread = thread;
        lastSearchText = thread->getSearchText(); // taken before the pass's command
        passOver = passOver && thread->getPassState() == 2;
        {
            // The view is taken inside the callback, which shows that a listener can lock the
            // results without hanging. It closes before the count goes up.
            const auto view = thread->lockResults();
            shown = namesOf (*view.mpFilteredItems);
        }
        if (mpOrder != nullptr)
            mpOrder->push_back (msName);
        // Counted last: a test that waits for this number then finds the other fields already
        // filled in.
        ++calls;
    }

    std::atomic<int> calls{0};
    bool onMessageThread = true;
    bool passOver = true;
    FilterThread* lastThread = nullptr;
    juce::String lastSearchText;
    juce::StringArray shown;

private:
    juce::String msName;
    std::vector<juce::String>* mpOrder;
};

// A browser worker, not started, with seven installed cabinets (one of no
// instrument type, two of the same name) and four store cabinets (one of them
// installed), and a user impulse folder of its own.
class FilterThreadTest : public ::testing::Test
{
protected:
    // The worker is not started here, so each test can still change the sources or look at the
    // state before the first pass.
    void SetUp() override
    {
        clearFavourites();
        mFolder = testhelpers::useFreshDataRoot().getChildFile ("impulses");
        mFolder.createDirectory();
        mThread.setUserImpulseFolder (mFolder.getFullPathName());
        mThread.addListener (&mListener);
        // Size 5 is "2x12", 6 "4x12", 7 "1x15".
        mThread.setLocalCabinets ({installed ("Vintage", kCabTypeGuitar, 6), installed ("Zephyr", kCabTypeGuitar, 5),
                                   installed ("Bassman", kCabTypeBass, 7), installed ("Amber", kCabTypeGuitar, 6),
                                   installed ("Spectral", kCabTypeVurSpectral, 6),
                                   installed ("Twin", kCabTypeGuitar, 6), installed ("Twin", kCabTypeGuitar, 5)});
        // "Vintage" is in both lists with the same type and size. It must come out as one entry
        // that keeps its installed position and takes the store id 40.
        mThread.setOnlineCabinets (
            {inStore ("Vintage", kCabTypeGuitar, "4x12", 40), inStore ("Cloud", kCabTypeGuitar, "2x12", 41),
             inStore ("Deep", kCabTypeBass, "1x15", 42), inStore ("Aero", kCabTypeGuitar, "4x12", 43)});
    }

    void TearDown() override
    {
        // The worker is stopped before its listener is taken away, so no pass is running by then.
        // Some tests have stopped it already, so a second stop must be harmless.
        mThread.stop();
        mThread.removeListener (&mListener);
        clearFavourites();
    }

    // Posts a rescan or a refilter and waits until the listeners have been
    // told of its pass.
    bool pass (bool filterOnly)
    {
        // Read before the request goes out, so a call that follows at once still counts as new.
        const int before = mListener.calls;
        mThread.requestUpdate (filterOnly);
        // The wait has to pump: the call is delivered on the message thread, which is the thread
        // running the test, and merely sleeping here would keep it from arriving.
        return testhelpers::pumpUntil ([&] { return mListener.calls > before; }, 20000);
    }

    bool refilterWith (const juce::String& text)
    {
        // The text is queued ahead of the request and commands are taken in order, so the pass
        // already filters by it.
        mThread.setSearchText (text);
        return pass (true);
    }

    juce::StringArray filtered()
    {
        const auto view = mThread.lockResults();
        return namesOf (*view.mpFilteredItems);
    }

    // Returns a copy of the first entry of that name. A missing name records a failure and gives a
    // default entry, so the test goes on instead of reading past the list.
    CabinetListItem masterEntry (const juce::String& name)
    {
        const auto view = mThread.lockResults();
        for (const auto& item : *view.mpAllItems)
            if (item.name == name)
                return item;
        ADD_FAILURE() << name << " is not in the master list";
        return {};
    }

    juce::File mFolder;
    PassListener mListener;
    FilterThread mThread; // after the listener, which must outlive it
};

// What the fixture's records come to in master order: seven installed and four from the store make
// eleven, less the one of no instrument type, the second Twin and the doubled Vintage, which
// leaves eight.
const juce::StringArray kMasterCabinets{"Cloud", "Twin", "Zephyr", "Aero", "Vintage", "Amber", "Deep", "Bassman"};

TEST_F (FilterThreadTest, TheMasterListGroupsByTypeAndSizeWithTheStoreFirstAndEachNameOnce)
{
    // The file with the higher number is made first, so the order of creation cannot pass for
    // natural order.
    makeFile (mFolder.getChildFile ("take10.wav"));
    makeFile (mFolder.getChildFile ("take2.wav"));
    EXPECT_EQ (mThread.getState(), 2);
    EXPECT_EQ (mThread.getPassState(), 0);
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    EXPECT_EQ (mThread.getState(), 0);
    EXPECT_EQ (mThread.getPassState(), 2);

    const auto view = mThread.lockResults();
    // The labels are sorted text, and a master entry's size index is a position in this list, not
    // the index of the installed record: size 5 is "2x12", which is label 1.
    EXPECT_EQ (*view.mpSizeLabels, juce::StringArray ({"1x15", "2x12", "4x12"}));

    // Guitar 2x12: the store's Cloud, then the installed Twin (the first of
    // the two) and Zephyr; guitar 4x12: the store's Aero and Vintage (which
    // is installed), then Amber; the second Twin goes; bass 1x15; the user
    // files in natural order; the cabinet of no instrument type never.
    struct Expected
    {
        const char* name;
        int location, catalogueIndex, sizeIndex, storeId;
    };
    // The catalogue index is the position in the installed list, -1 for a cabinet that is only in
    // the store. Files count on after the seven installed records, so they get 7 and 8. Twin
    // stands under 2x12 while its index is 5, the first record of that name.
    const Expected expected[] = {
        {"Cloud", 1, -1, 1, 41},     {"Twin", 0, 5, 1, -1},        {"Zephyr", 0, 1, 1, -1}, {"Aero", 1, -1, 2, 43},
        {"Vintage", 0, 0, 2, 40},    {"Amber", 0, 3, 2, -1},       {"Deep", 1, -1, 0, 42},  {"Bassman", 0, 2, 0, -1},
        {"take2.wav", 0, 7, -1, -1}, {"take10.wav", 0, 8, -1, -1},
    };
    const auto& all = *view.mpAllItems;
    // Fatal on a mismatch, as the loop below indexes the expected rows by the master position.
    ASSERT_EQ (all.size(), (int)std::size (expected));
    for (int i = 0; i < all.size(); ++i)
    {
        const auto& item = all.getReference (i);
        const auto& e = expected[i];
        SCOPED_TRACE (item.name);
        EXPECT_EQ (item.name, e.name);
        EXPECT_TRUE (item.valid);
        EXPECT_EQ (item.masterIndex, i);
        EXPECT_EQ (item.location, e.location);
        EXPECT_EQ (item.catalogueIndex, e.catalogueIndex);
        EXPECT_EQ (item.sizeIndex, e.sizeIndex);
        EXPECT_EQ (item.storeId, e.storeId);
        EXPECT_FALSE (item.favourite);
        // Files are the rows without a size. The checks below derive the type, picture and path
        // from this: type 2 is a user file, 0 a guitar cabinet and 1 a bass cabinet.
        const bool isFile = e.sizeIndex < 0;
        EXPECT_EQ (item.isCabinet, !isFile);
        EXPECT_EQ (item.instrumentType, isFile ? 2 : (item.name == "Deep" || item.name == "Bassman" ? 1 : 0));
        // Store records bring their microphones; every cabinet has a picture.
        EXPECT_EQ (item.microphones.size(), e.storeId >= 0 ? 1 : 0);
        EXPECT_EQ (item.picture.isValid(), !isFile);
        EXPECT_EQ (item.path, isFile ? mFolder.getChildFile (item.name).getFullPathName() : juce::String());
    }
    // A cabinet without a picture of its own shows the default one.
    EXPECT_EQ (all[0].picture.getWidth(), 341);
    EXPECT_EQ (all[0].picture.getHeight(), 360);
    EXPECT_EQ (namesOf (*view.mpFilteredCabinets), kMasterCabinets);
    EXPECT_EQ (*view.mpFilteredUserPaths, juce::StringArray (all[8].path, all[9].path));
}

TEST_F (FilterThreadTest, SearchWordsMustAllMatchTheNameTypeOrTheCabinetsTexts)
{
    // Replaces the fixture's lists, so each search word has a known place to be found. The records
    // are built in lambdas because the helpers do not fill the description, studio and categories.
    mThread.setLocalCabinets ({[]
                               {
                                   auto record = installed ("Vintage", kCabTypeGuitar, 6);
                                   // The two blanks in the middle matter: they are what a search
                                   // for blanks alone finds, and they show that "british tone" is
                                   // matched word by word and not as one phrase.
                                   record.CabDsc = "Warm british  tone";
                                   record.Studio = "North Room";
                                   record.CabCatgs.add ("Rock");
                                   return record;
                               }(),
                               []
                               {
                                   auto record = installed ("Bassman", kCabTypeBass, 7);
                                   record.CabCatgs.add ("Funk");
                                   return record;
                               }()});
    mThread.setOnlineCabinets ({[]
                                {
                                    auto record = inStore ("Cloud", kCabTypeGuitar, "2x12", 41);
                                    record.CabMics.add ("Ribbon 121");
                                    // Puts "computer" into a cabinet's own text. The same search
                                    // also finds the user files, but not the installed cabinets.
                                    record.CabDsc = "computer-modelled";
                                    return record;
                                }()});
    // One file has a type's name in its own name, one lies in a subfolder and shares a word with a
    // category, and the last is plain, so a match by name can be told from a match by type.
    makeFile (mFolder.getChildFile ("Guitar DI.wav"));
    makeFile (mFolder.getChildFile ("sub/rock take.aif"));
    makeFile (mFolder.getChildFile ("take2.wav"));
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    ASSERT_EQ (filtered(),
               juce::StringArray ({"Cloud", "Vintage", "Bassman", "Guitar DI.wav", "rock take.aif", "take2.wav"}));

    struct Case
    {
        const char* text;
        juce::StringArray shown;
    };
    // The words are joined by "and" and each may match in a different text: "bass funk" takes one
    // from the type and one from the category, while "north xyz" finds the studio but fails on its
    // second word. "vintage  4X12" splits into "vintage", an empty word and "4X12", the last found
    // in the size label whatever its case.
    const Case cases[] = {
        {"", {"Cloud", "Vintage", "Bassman", "Guitar DI.wav", "rock take.aif", "take2.wav"}},
        {"guitar", {"Cloud", "Vintage", "Guitar DI.wav"}},
        {"COMPUTER", {"Cloud", "Guitar DI.wav", "rock take.aif", "take2.wav"}},
        {"rock", {"Vintage", "rock take.aif"}},
        {"vintage  4X12", {"Vintage"}}, // the empty middle word matches everything
        {"  ", {"Vintage"}},            // blanks alone are looked for as given
        {" ribbon ", {"Cloud"}},        // a microphone, the blanks at the ends trimmed
        {"bass funk", {"Bassman"}},     // type name and category
        {"take user", {"rock take.aif", "take2.wav"}},
        {"north xyz", {}},
        {"british tone", {"Vintage"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("\"") + c.text + "\"");
        ASSERT_TRUE (refilterWith (c.text));
        EXPECT_EQ (filtered(), c.shown);
        // The text reads back as it was given, outer blanks included; the trimming touches only
        // the matching.
        EXPECT_EQ (mThread.getSearchText(), c.text);
    }
}

TEST_F (FilterThreadTest, LocationAndTypeFlagsFilterTheItemsAndTheFavourites)
{
    makeFile (mFolder.getChildFile ("Mine.wav"));
    {
        // The stored favourites carry just what identifies them: name and type for a cabinet, and
        // the path as well for a file. The scope closes the view before the first pass has to take
        // its sources.
        CabinetListItem cloud, mine;
        cloud.name = "Cloud";
        cloud.instrumentType = kCabTypeGuitar;
        mine.name = "Mine.wav";
        mine.instrumentType = 2;
        mine.path = mFolder.getChildFile ("Mine.wav").getFullPathName();
        const auto view = mThread.lockResults();
        view.mpStoredFavourites->addArray ({cloud, mine});
    }
    mThread.startThread();
    ASSERT_TRUE (pass (false));

    struct Case
    {
        const char* what;
        std::vector<int> typesOff, locationsOff;
        juce::StringArray shown, favourites;
    };
    auto all = kMasterCabinets;
    all.add ("Mine.wav");
    // An installed cabinet counts as on the computer even if the store has it too, so Vintage
    // stays with "online off" and goes with "computer off". User files also belong to the computer
    // location and go with it.
    const Case cases[] = {
        {"everything on", {}, {}, all, {"Cloud", "Mine.wav"}},
        {"user off", {2}, {}, kMasterCabinets, {"Cloud"}},
        {"computer off", {}, {0}, {"Cloud", "Aero", "Deep"}, {"Cloud"}},
        {"online off", {}, {1}, {"Twin", "Zephyr", "Vintage", "Amber", "Bassman", "Mine.wav"}, {"Mine.wav"}},
        {"online and guitars off", {kCabTypeGuitar}, {1}, {"Bassman", "Mine.wav"}, {"Mine.wav"}},
        {"basses off",
         {kCabTypeBass},
         {},
         {"Cloud", "Twin", "Zephyr", "Aero", "Vintage", "Amber", "Mine.wav"},
         {"Cloud", "Mine.wav"}},
        {"both locations off", {}, {0, 1}, {}, {}},
        {"indexes out of range", {-1, 3}, {2}, all, {"Cloud", "Mine.wav"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each flag is set either way in each case, so nothing carries over from the case before.
        for (int i = 0; i < 3; ++i)
            mThread.setTypeFilter (i, std::find (c.typesOff.begin(), c.typesOff.end(), i) == c.typesOff.end());
        for (int i = 0; i < 2; ++i)
            mThread.setLocationFilter (i, std::find (c.locationsOff.begin(), c.locationsOff.end(), i) ==
                                              c.locationsOff.end());
        // Repeats the switching off for indexes in range, and is the only place where -1 and 3
        // reach the setter.
        for (int i : c.typesOff)
            mThread.setTypeFilter (i, false); // out of range: ignored
        for (int i : c.locationsOff)
            mThread.setLocationFilter (i, false);
        ASSERT_TRUE (pass (true));
        // The state tells the kind of the last pass: 1 after a refilter, 0 after a rescan, 2
        // before there was one.
        EXPECT_EQ (mThread.getState(), 1);

        // Lives to the end of the loop body; the next round's pass could not finish while it was
        // held.
        const auto view = mThread.lockResults();
        EXPECT_EQ (namesOf (*view.mpFilteredItems), c.shown);
        EXPECT_EQ (namesOf (*view.mpFilteredFavourites), c.favourites);
        // The cabinets and the user paths are rebuilt from the filtered items, which checks that
        // both split lists keep the same members in the same order.
        juce::StringArray cabinets, paths;
        for (const auto& item : *view.mpFilteredItems)
            (item.isCabinet ? cabinets : paths).add (item.isCabinet ? item.name : item.path);
        EXPECT_EQ (namesOf (*view.mpFilteredCabinets), cabinets);
        EXPECT_EQ (*view.mpFilteredUserPaths, paths);
        EXPECT_EQ (mListener.shown, c.shown) << "what the listener read";
    }
}

TEST_F (FilterThreadTest, TheFolderWalkFindsTheUserFilePatternsAtAnyDepthButNoHiddenOnes)
{
    // "plainvur" belongs here: for this ending no dot is needed, whereas the wave and AIFF endings
    // need theirs. Case does not matter.
    const char* listed[] = {"a.vur",
                            "B.VUR",
                            "plainvur",
                            "c.wav",
                            "D.WAV",
                            "e.aif",
                            "f.AIFF",
                            "sub/g.wav",
                            "sub/deeper/h.aiff",
                            "sub/deeper/take 2.wav",
                            "sub/deeper/take 10.wav"};
    // "i.wav" is not hidden itself but lies in a hidden folder, which is enough to leave it out.
    // "x.vurt" and "x.aifc" only begin like a known ending.
    const char* left[] = {"notes.txt", "wav", "x.vurt", "x.aifc", ".hidden.wav", ".secret/i.wav", "sub/.j.vur"};
    for (const char* name : listed)
        makeFile (mFolder.getChildFile (name));
    for (const char* name : left)
        makeFile (mFolder.getChildFile (name));
    // A link back up to the folder itself must not make the walk go round.
    const auto loop = mFolder.getChildFile ("sub/loop");
    // Both assertions guard the test itself: unless the link exists and leads to a folder, the
    // walk would have no circle to avoid and the check would prove nothing.
    ASSERT_TRUE (mFolder.createSymbolicLink (loop, true));
    ASSERT_TRUE (loop.isDirectory());

    mThread.startThread();
    ASSERT_TRUE (pass (false));
    const auto view = mThread.lockResults();
    juce::StringArray paths;
    // The paths are cut down to the part below the folder, so the expected list does not depend on
    // where the fresh data root lies.
    for (const auto& item : *view.mpAllItems)
        if (!item.isCabinet)
            paths.add (item.path.fromFirstOccurrenceOf (mFolder.getFullPathName() + "/", false, false));
    // Natural order of the full paths: digits by value, letters ignoring case.
    EXPECT_EQ (paths, juce::StringArray ({"a.vur", "B.VUR", "c.wav", "D.WAV", "e.aif", "f.AIFF", "plainvur",
                                          "sub/deeper/h.aiff", "sub/deeper/take 2.wav", "sub/deeper/take 10.wav",
                                          "sub/g.wav"}));
    // The entry's name is the bare file name; the subfolder shows only in its path.
    EXPECT_EQ (view.mpAllItems->getLast().name, "g.wav");

    // The name test can be called without a worker, and here meets names the walk has not: "vu" is
    // shorter than any ending, and "x.wav.bak" has a known one only in the middle.
    for (const char* name : {"a.VUR", "x.Aiff", "ends-in-vur", "y.wav"})
        EXPECT_TRUE (FilterThread::isUserFileName (name)) << name;
    for (const char* name : {"wav", "x.wav.bak", "x.aifc", "vu"})
        EXPECT_FALSE (FilterThread::isUserFileName (name)) << name;
}

TEST_F (FilterThreadTest, AMissingOrRelativeFolderGivesTheCabinetsAlone)
{
    mThread.startThread();
    // Three ways for the folder to be of no use: it does not exist, it is not an absolute path, or
    // it is a file.
    for (const juce::String& folder : {mFolder.getChildFile ("gone").getFullPathName(), juce::String ("relative/dir"),
                                       mFolder.getChildFile ("file.wav").getFullPathName()})
    {
        SCOPED_TRACE (folder);
        // A listable file lies in the fixture's folder each time, so a worker that kept to the
        // earlier folder would show it and fail the comparison.
        makeFile (mFolder.getChildFile ("file.wav"));
        mThread.setUserImpulseFolder (folder);
        ASSERT_TRUE (pass (false));
        EXPECT_EQ (filtered(), kMasterCabinets);
    }
}

TEST_F (FilterThreadTest, TogglingAddsAtTheEndRemovesTheSameFavouriteAndFlagsTheMasterEntry)
{
    makeFile (mFolder.getChildFile ("one/Take.wav"));
    makeFile (mFolder.getChildFile ("two/Take.wav"));
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    const auto vintage = masterEntry ("Vintage");
    const auto amber = masterEntry ("Amber");

    // The toggle returns whether the entry was a favourite before: false when it has just been
    // added, true when it has just been removed.
    EXPECT_FALSE (mThread.toggleFavourite (vintage));
    EXPECT_FALSE (mThread.toggleFavourite (amber));
    EXPECT_EQ (namesOf (favouritesCopy()), juce::StringArray ({"Vintage", "Amber"}));
    EXPECT_TRUE (favouritesCopy()[0].favourite);
    EXPECT_TRUE (masterEntry ("Vintage").favourite);

    // A cabinet is the same favourite by name and type, wherever it is.
    auto storeVintage = vintage;
    // Only the location and the catalogue index change. The copy keeps its master position,
    // through which the flag of the master entry is cleared.
    storeVintage.location = 1;
    storeVintage.catalogueIndex = -1;
    EXPECT_TRUE (mThread.toggleFavourite (storeVintage));
    EXPECT_EQ (namesOf (favouritesCopy()), juce::StringArray ("Amber"));
    EXPECT_FALSE (masterEntry ("Vintage").favourite);

    // User files in two folders are two favourites; one path in another case is the same.
    juce::Array<CabinetListItem> takes;
    {
        const auto view = mThread.lockResults();
        for (const auto& item : *view.mpAllItems)
            if (!item.isCabinet)
                takes.add (item);
    }
    // Fatal, as both entries are indexed below. They have the same name and type, so only their
    // paths tell them apart.
    ASSERT_EQ (takes.size(), 2);
    EXPECT_FALSE (mThread.toggleFavourite (takes[0]));
    EXPECT_FALSE (mThread.toggleFavourite (takes[1]));
    auto otherCase = takes[0];
    otherCase.path = otherCase.path.toUpperCase();
    EXPECT_TRUE (mThread.toggleFavourite (otherCase));
    EXPECT_EQ (favouritesCopy().size(), 2);
    // The list was Amber and the two takes; with the first take removed through its upper-case
    // path, the second moves up to position 1.
    EXPECT_EQ (favouritesCopy()[1].path, takes[1].path);

    // An entry from outside the master list changes the favourites alone.
    const testhelpers::LogMark mark;
    // Has the name and type of a master entry but no master position, hence the -1 in the log. The
    // favourite is added all the same, and Zephyr's master flag stays off.
    CabinetListItem outsider;
    outsider.name = "Zephyr";
    outsider.instrumentType = kCabTypeGuitar;
    EXPECT_FALSE (mThread.toggleFavourite (outsider));
    EXPECT_TRUE (mark.since().contains ("FilterThread Err 05 Arg = -1"));
    EXPECT_FALSE (masterEntry ("Zephyr").favourite);
    EXPECT_EQ (favouritesCopy().getLast().name, "Zephyr");
}

TEST_F (FilterThreadTest, ARescanRebuildsTheFavouritesFromTheStoredOnesAndARefilterKeepsToggles)
{
    makeFile (mFolder.getChildFile ("Mine.wav"));
    {
        CabinetListItem deep, mine, gone;
        deep.name = "Deep";
        deep.instrumentType = kCabTypeBass;
        mine.name = "Mine.wav";
        mine.instrumentType = 2;
        // The stored path is in lower case and must still match the file that the walk finds.
        mine.path = mFolder.getChildFile ("Mine.wav").getFullPathName().toLowerCase();
        gone.name = "Gone";
        gone.instrumentType = kCabTypeGuitar;
        const auto view = mThread.lockResults();
        // Stored in another order than the master list's, with one entry that no source has. The
        // result must follow the master order and drop "Gone".
        view.mpStoredFavourites->addArray ({mine, gone, deep});
    }
    mThread.startThread();
    ASSERT_TRUE (pass (false));

    // In master order, flagged, with their master positions.
    auto favourites = favouritesCopy();
    EXPECT_EQ (namesOf (favourites), juce::StringArray ({"Deep", "Mine.wav"}));
    for (const auto& favourite : favourites)
    {
        EXPECT_TRUE (favourite.favourite);
        EXPECT_EQ (favourite.masterIndex, masterEntry (favourite.name).masterIndex);
        EXPECT_TRUE (masterEntry (favourite.name).favourite);
    }

    // A toggle lasts through refilters and shows in the filtered favourites.
    EXPECT_FALSE (mThread.toggleFavourite (masterEntry ("Amber")));
    ASSERT_TRUE (pass (true));
    {
        const auto view = mThread.lockResults();
        EXPECT_EQ (namesOf (*view.mpFilteredFavourites), juce::StringArray ({"Deep", "Mine.wav", "Amber"}));
        // Opens a second view while this thread already holds one, which works because the locks
        // can be taken again by their holder.
        EXPECT_TRUE (masterEntry ("Amber").favourite);
    }

    // ...and not through a rescan, which goes back to the stored favourites.
    ASSERT_TRUE (pass (false));
    EXPECT_EQ (namesOf (favouritesCopy()), juce::StringArray ({"Deep", "Mine.wav"}));
    EXPECT_FALSE (masterEntry ("Amber").favourite);
}

TEST_F (FilterThreadTest, CommandsWaitForTheThreadAndAreTakenInTheirOrder)
{
    // The commands are queued while no thread runs. Flag and text are each given twice with
    // different values, so taking them in any other order would leave a different final setting.
    mThread.setTypeFilter (kCabTypeGuitar, true);
    mThread.setSearchText ("a");
    mThread.setLocationFilter (1, false);
    mThread.setTypeFilter (kCabTypeGuitar, false);
    mThread.setSearchText ("m");
    // Nothing is taken before the thread runs.
    EXPECT_TRUE (mThread.getTypeFilter (kCabTypeGuitar));
    EXPECT_TRUE (mThread.getLocationFilter (1));
    EXPECT_EQ (mThread.getSearchText(), "");

    mThread.startThread();
    ASSERT_TRUE (pass (true));
    EXPECT_FALSE (mThread.getTypeFilter (kCabTypeGuitar));
    EXPECT_FALSE (mThread.getLocationFilter (1));
    EXPECT_EQ (mThread.getSearchText(), "m");
    // The first pass builds the master list even when asked only to filter.
    EXPECT_EQ (filtered(), juce::StringArray ("Bassman"));
}

TEST_F (FilterThreadTest, ARefilterUsesTheMasterListOfTheLastRescan)
{
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    {
        const auto view = mThread.lockResults();
        // Called inside a view of the same thread, as a caller would that changes several sources
        // at once; it must not lock itself out.
        mThread.setLocalCabinets ({installed ("Newcomer", kCabTypeGuitar, 6)});
    }
    makeFile (mFolder.getChildFile ("late.wav"));
    ASSERT_TRUE (pass (true));
    EXPECT_EQ (filtered(), kMasterCabinets);

    ASSERT_TRUE (pass (false));
    // Vintage stays because the store still has it, and now counts as a store cabinet. The new
    // record takes its place after the store's in the 4x12 group.
    EXPECT_EQ (filtered(), juce::StringArray ({"Cloud", "Aero", "Vintage", "Newcomer", "Deep", "late.wav"}));
    EXPECT_EQ (masterEntry ("Vintage").catalogueIndex, -1) << "no longer installed";
    // With a single installed record at 0, the first user file is numbered 1.
    EXPECT_EQ (masterEntry ("late.wav").catalogueIndex, 1);
}

TEST_F (FilterThreadTest, AnEmptyStoreListEmptiesTheStoreListsAndKeepsItsFlag)
{
    EXPECT_TRUE (mThread.mbOnlineItemsSet.load());
    // The fixture has already set the flag with a full list, so this shows that an empty list is
    // accepted and does not clear it.
    EXPECT_TRUE (mThread.setOnlineCabinets ({}));
    EXPECT_TRUE (mThread.mbOnlineItemsSet.load());
    mThread.startThread();
    ASSERT_TRUE (pass (false));
    const auto view = mThread.lockResults();
    EXPECT_TRUE (view.mpOnlineItems->isEmpty());
    // Amber now comes before Vintage: without a store record Vintage loses its place among the
    // store's cabinets and is sorted by name with the other installed ones.
    EXPECT_EQ (namesOf (*view.mpAllItems), juce::StringArray ({"Twin", "Zephyr", "Amber", "Vintage", "Bassman"}));
    EXPECT_TRUE (view.mpSizeLabels->contains ("2x12")) << "labels only grow";
}

TEST_F (FilterThreadTest, AViewTakenDuringARescanShowsTheLastFinishedListsAtOnce)
{
    mThread.startThread();
    // The first pass runs before the files exist, so the old list is the eight cabinets and easy
    // to tell from the new one.
    ASSERT_TRUE (pass (false));
    for (int folder = 0; folder < 50; ++folder)
        for (int file = 0; file < 100; ++file)
            makeFile (mFolder.getChildFile ("f" + juce::String (folder) + "/t" + juce::String (file) + ".wav"));

    // The pass walks five thousand files; a view (a host restoring state)
    // meanwhile neither waits for it nor sees half a list.
    mThread.requestUpdate (false);
    // Waits for the pass to begin without pumping; otherwise the view could be taken before there
    // was a rescan to overlap with.
    while (!mThread.isFiltering())
        std::this_thread::yield();
    bool sawOldLists = false, stillFiltering = false;
    {
        const auto view = mThread.lockResults();
        // Read as soon as the view is held. If the pass is still running now, the view was granted
        // without waiting for its end.
        stillFiltering = mThread.isFiltering();
        sawOldLists = namesOf (*view.mpAllItems) == kMasterCabinets;
    }
    EXPECT_TRUE (stillFiltering);
    EXPECT_TRUE (sawOldLists);
    // The second call belongs to the large rescan. Its list is then the eight cabinets and the
    // 5000 files, 5008 in all.
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return mListener.calls == 2; }, 20000));
    EXPECT_EQ (filtered().size(), kMasterCabinets.size() + 5000);
}

TEST_F (FilterThreadTest, StoppingDuringAWalkOfThousandsOfFilesEndsAtOnce)
{
    for (int folder = 0; folder < 40; ++folder)
        for (int file = 0; file < 100; ++file)
            makeFile (mFolder.getChildFile ("f" + juce::String (folder) + "/t" + juce::String (file) + ".wav"));
    mThread.startThread();
    mThread.requestUpdate (false);
    // The stop has to come while the pass is running, or it would only measure the end of an idle
    // thread.
    while (!mThread.isFiltering())
        std::this_thread::yield();

    const auto start = std::chrono::steady_clock::now();
    mThread.stop();
    const auto took = std::chrono::steady_clock::now() - start;
    // The shared workers' stop time-out.
    EXPECT_LT (took, std::chrono::milliseconds (1000));
    EXPECT_FALSE (mThread.isThreadRunning());
    EXPECT_FALSE (EventLoopCaller::isRegistered (&mThread));
}

TEST_F (FilterThreadTest, TheResultsViewHoldsTheListsAndTheFavouritesLockUntilItGoes)
{
    CabinetListItem favourite;
    favourite.name = "Vintage";
    mThread.startThread();
    {
        // Not const, as it is moved from further down.
        auto view = mThread.lockResults();
        EXPECT_EQ (view.mpOwner, &mThread);
        EXPECT_EQ (view.mpAllItems, &mThread.mAllItems);
        EXPECT_EQ (view.mpFilteredItems, &mThread.mFilteredItems);
        EXPECT_EQ (view.mpFavourites, &gFavouriteCabinets);
        EXPECT_FALSE (favouritesLockIsFree());

        // A pass starts but cannot take its sources while the view exists.
        const int before = mListener.calls;
        mThread.requestUpdate (true);
        // The pass counts as begun before it has its sources, so the flag can be true while
        // nothing moves on. The pumping after it gives a wrong early call the time to show.
        ASSERT_TRUE (testhelpers::pumpUntil ([&] { return mThread.isFiltering(); }));
        testhelpers::pumpFor (100);
        EXPECT_EQ (mListener.calls, before);
        EXPECT_EQ (mThread.getPassState(), 1);
        EXPECT_TRUE (view.mpAllItems->isEmpty());

        // The pass is held up at this point, so the lists can be written through the view without
        // it reading them halfway.
        view.mpStoredFavourites->add (favourite);

        // Moved, the view still holds both locks; the one moved from holds nothing.
        auto moved = std::move (view);
        EXPECT_EQ (view.mpOwner, nullptr);
        EXPECT_EQ (view.mpAllItems, nullptr);
        EXPECT_EQ (view.mpFavourites, nullptr);
        EXPECT_EQ (moved.mpOwner, &mThread);
        EXPECT_FALSE (favouritesLockIsFree());
    }
    EXPECT_TRUE (favouritesLockIsFree());
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return mListener.calls > 0; }));
    // Although only a refilter was asked for, the cabinets are all there: a worker without a
    // master list builds one first.
    EXPECT_EQ (filtered(), kMasterCabinets);

    // A default view takes no lock, as the next check shows from another thread.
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
    // Added a second time and still called once per pass. The null after it is ignored.
    mThread.addListener (&first);
    mThread.addListener (nullptr);
    mThread.startThread();

    ASSERT_TRUE (pass (false));
    // The pass helper waits only for the fixture's listener, which was added first, so the later
    // ones get their own wait.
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
    // Room for a call that should not come, before the count of the removed listener is checked.
    testhelpers::pumpFor (20);
    EXPECT_EQ (second.calls, 1);
    EXPECT_EQ (order, (std::vector<juce::String>{"first", "second", "first"}));
    // The local listeners die before the fixture's worker does, so both must be off its list when
    // the test returns.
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
    // Both commands come too late to be taken. The count stays at the one finished pass and the
    // text stays empty.
    mThread.requestUpdate (false);
    testhelpers::pumpFor (50);
    EXPECT_EQ (mListener.calls, 1);
    EXPECT_EQ (mThread.getSearchText(), "");
}

TEST_F (FilterThreadTest, AStopWhileAPassWaitsForAViewEndsItWithoutTellingTheListeners)
{
    // A browser on another thread holds the results, so the pass waits to
    // take its sources; the stop comes while it waits. (This thread asks the registry
    // while the view exists, so it must not hold the view itself.)
    mThread.startThread();
    // Atomics, as the two flags pass between the threads: one tells that the view is held, the
    // other when to let it go.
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
    // The outcome is kept and checked only after the joins. A fatal assertion here would return
    // with threads still joinable, and destroying those ends the whole program.
    const bool passWaits = testhelpers::pumpUntil ([&] { return mThread.isFiltering(); });
    // Runs on a thread of its own because this one must stay free to release the view.
    std::thread stopper ([this] { mThread.stop(); });
    // Waits until the stop has taken the worker out of the registry before the view is released.
    // Released sooner, the pass could get its sources and finish, and the test would miss its
    // case.
    const bool stopped = testhelpers::pumpUntil ([&] { return !EventLoopCaller::isRegistered (&mThread); });
    release = true;
    browser.join();
    stopper.join();

    EXPECT_TRUE (passWaits);
    EXPECT_TRUE (stopped);
    EXPECT_FALSE (mThread.isThreadRunning());
    testhelpers::pumpFor (50);
    EXPECT_EQ (mListener.calls, 0);
    EXPECT_TRUE (filtered().isEmpty()) << "a stopped pass publishes nothing";
}

TEST_F (FilterThreadTest, AThreadThatNeverRanLeavesTheRegistryWhenStoppedOrDestroyed)
{
    // On the heap, so that its destruction can be placed between the two checks.
    auto destroyed = std::make_unique<FilterThread>();
    FilterThread* const address = destroyed.get(); // compared, never used
    EXPECT_TRUE (EventLoopCaller::isRegistered (address));
    destroyed.reset();
    EXPECT_FALSE (EventLoopCaller::isRegistered (address));

    FilterThread stopped;
    EXPECT_TRUE (EventLoopCaller::isRegistered (&stopped));
    // Stopped without having been started. The object's destructor then runs on a worker that has
    // left the registry already.
    stopped.stop();
    EXPECT_FALSE (EventLoopCaller::isRegistered (&stopped));
    EXPECT_FALSE (stopped.isThreadRunning());
}
//==============================================================================
// Two browsers of one process, driven as editors, state loads and catalogue
// rebuilds would: favourite toggles, rescans and cabinet changes from three
// threads at once, while the message thread takes the listener calls.
juce::Array<CabinetDescription> catalogueVariant (int variant)
{
    juce::Array<CabinetDescription> records;
    // Gives 20 to 24 records whose names and types stay the same while the sizes shift. Variant 7
    // has 22 records, and its "Cab 3" is a bass cabinet of size (3 + 7) % 8 = 2.
    for (int k = 0; k < 20 + variant % 5; ++k)
        records.add (installed ("Cab " + juce::String (k), k % 2, (k + variant) % 8));
    return records;
}

juce::Array<CabinetDescription> storeVariant (int variant)
{
    juce::Array<CabinetDescription> records;
    // From 10 to 24 the names can meet installed ones; from 25 on they exist only in the store.
    // There are at least the numbers up to 29, so "Store 26", a guitar 4x12, is in each variant.
    for (int k = 10; k < 30 + variant % 3; ++k)
        records.add (inStore ((k < 25 ? "Cab " : "Store ") + juce::String (k), k % 2, k % 3 == 0 ? "2x12" : "4x12", k));
    return records;
}

TEST (FilterThreadConcurrency, FavouriteTogglesRescansAndCabinetChangesFromThreeThreadsAtOnce)
{
    clearFavourites();
    const auto folder = testhelpers::useFreshDataRoot().getChildFile ("impulses");
    for (int k = 0; k < 30; ++k)
        makeFile (folder.getChildFile ("d" + juce::String (k % 3) + "/u" + juce::String (k) + ".wav"));

    juce::Array<CabinetListItem> stored;
    // Chosen to be found in every variant: each type equals the number modulo 2, as the two
    // builders set it.
    for (const auto& [name, type] : {std::pair<const char*, int>{"Cab 2", 0}, {"Cab 5", 1}, {"Store 26", 0}})
    {
        CabinetListItem item;
        item.name = name;
        item.instrumentType = type;
        stored.add (item);
    }
    CabinetListItem file;
    file.name = "u4.wav";
    file.instrumentType = 2;
    // The files are dealt over three folders by k % 3, so number 4 lies in "d1".
    file.path = folder.getChildFile ("d1/u4.wav").getFullPathName();
    stored.add (file);

    // Declared before the workers and so destroyed after them.
    PassListener listeners[2];
    FilterThread threads[2];
    // The view used to write the stored favourites is a temporary that ends with its statement, so
    // no lock is held when the worker starts.
    for (int t = 0; t < 2; ++t)
    {
        threads[t].setUserImpulseFolder (folder.getFullPathName());
        threads[t].setLocalCabinets (catalogueVariant (t));
        threads[t].setOnlineCabinets (storeVariant (t));
        *threads[t].lockResults().mpStoredFavourites = stored;
        threads[t].addListener (&listeners[t]);
        threads[t].startThread();
        threads[t].requestUpdate (false);
    }

    constexpr int kRounds = 150;
    std::atomic<int> finished{0};
    std::thread toggler (
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                auto& thread = threads[i % 2];
                CabinetListItem entry;
                {
                    // As the Arcade browser does: an entry read under the view, toggled under it;
                    // as the channel editor does: a copy toggled later without a view.
                    const auto view = thread.lockResults();
                    // Before the first pass the list is empty and the entry stays at its defaults.
                    // Later the step of seven spreads the toggles over the list.
                    if (!view.mpAllItems->isEmpty())
                        entry = view.mpAllItems->getReference ((i * 7) % view.mpAllItems->size());
                    if (i % 4 < 2)
                        thread.toggleFavourite (entry);
                }
                // By now the view is gone, so the entry may describe a master list that another
                // pass has replaced since it was copied.
                if (i % 4 >= 2)
                    thread.toggleFavourite (entry);
                thread.requestUpdate (true);
            }
            ++finished;
        });
    std::thread rescanner (
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                threads[i % 2].setSearchText (i % 3 == 0 ? "cab" : "");
                // Every fourth request is a refilter and the others are rescans; with the
                // alternation, the second worker gets only rescans from here.
                threads[i % 2].requestUpdate (i % 4 == 0);
                std::this_thread::sleep_for (std::chrono::microseconds (300));
            }
            ++finished;
        });
    std::thread changer (
        [&]
        {
            for (int i = 0; i < kRounds; ++i)
            {
                auto& thread = threads[(i + 1) % 2];
                {
                    // One view spans the three changes, so a pass that takes its sources sees all
                    // of them or none.
                    const auto view = thread.lockResults();
                    thread.setLocalCabinets (catalogueVariant (i));
                    thread.setOnlineCabinets (storeVariant (i));
                    *view.mpStoredFavourites = stored;
                }
                thread.requestUpdate (false);
            }
            ++finished;
        });
    // Not fatal, because the three threads must be joined whatever the outcome. The pumping also
    // delivers the listener calls while they work.
    EXPECT_TRUE (testhelpers::pumpUntil ([&] { return finished == 3; }, 120000));
    toggler.join();
    rescanner.join();
    changer.join();

    // The second browser goes; the last rescan of the first decides the
    // shared favourites: its entries that are stored favourites, in master order.
    threads[1].stop();
    // No round above searches for this word, so a listener that reads it was called after the text
    // was taken. It narrows the filtered lists only; the checks look at the full list and the
    // favourites.
    threads[0].setSearchText ("final");
    threads[0].requestUpdate (false);
    ASSERT_TRUE (testhelpers::pumpUntil ([&] { return listeners[0].lastSearchText == "final"; }, 60000));
    {
        const auto view = threads[0].lockResults();
        juce::StringArray flagged;
        for (const auto& item : *view.mpAllItems)
        {
            bool isStored = false;
            for (const auto& favourite : stored)
                isStored = isStored || isSameFavourite (favourite, item);
            EXPECT_EQ (item.favourite, isStored) << item.name;
            if (isStored)
                flagged.add (item.name);
        }
        // The last change to this worker was round 149, as (149 + 1) % 2 is 0. There "Cab 2" has
        // size (2 + 149) % 8 = 7, a 1x15, so it comes before the 4x12 "Store 26"; the bass "Cab 5"
        // follows the guitars, and the file is last.
        EXPECT_EQ (flagged, juce::StringArray ({"Cab 2", "Store 26", "Cab 5", "u4.wav"}));
        EXPECT_EQ (namesOf (*view.mpFavourites), flagged);
    }
    threads[0].stop();
    for (int t = 0; t < 2; ++t)
        threads[t].removeListener (&listeners[t]);
    clearFavourites();
}
} // namespace
