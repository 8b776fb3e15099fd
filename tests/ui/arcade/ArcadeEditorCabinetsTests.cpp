// Each Arcade side's cabinet list: its five rows, the choice of a position
// with its wrap and slide, the loading of computer and online cabinets, the
// cabinet menu and the search field; and a chosen cabinet heard on its side.
#include "ArcadeBrowserFixture.h"

#include "CabinetPackageWriter.h"
#include "ImpulseBankWriter.h"
#include "cabinets/CabinetCatalogue.h"
#include "core/ParameterTables.h"
#include "network/DownloadThread.h"
#include "network/StoreConfig.h"
#include "support/ProcessorFixture.h"
#include "support/StoreServerFixture.h"
#include "ui/toolkit/InterfacePictures.h"

#include <cmath>

namespace
{
using arcadetest::ArcadeBrowserTest;
using arcadetest::listEntry;
using arcadetest::numberedEntries;
using guitest::RecordingHost;

// The centre row's text in the cases whose position is -1. A row with this text counts as no
// entry, so it has no type label and its favourite button is hidden.
const char* const kNotice = "The current cabinet does not appear in search results.";

// Row i shows list position (position + i - 2), wrapped by the length of the master list plus
// favourites. With 5 entries and position 0 the rows read positions 3, 4, 0, 1, 2. At position -1
// the centre holds the notice, the rows above it end with the last entry and the rows below start
// with the first: 4 entries give 2, 3, notice, 0, 1.
TEST_F (ArcadeBrowserTest, TheFiveRowsShowTheNeighboursOfThePositionAroundTheEndsOfTheList)
{
    struct Case
    {
        const char* name;
        int count;
        bool favourite; // a favourite "Fav" after the master list
        int position;
        std::vector<const char*> rows;
        // The list positions of the rows just above and just below the centre, -1 when the list is
        // empty.
        int row1, row3;
    };
    const Case cases[] = {
        {"middle", 5, false, 2, {"Cab 0", "Cab 1", "Cab 2", "Cab 3", "Cab 4"}, 1, 3},
        {"first", 5, false, 0, {"Cab 3", "Cab 4", "Cab 0", "Cab 1", "Cab 2"}, 4, 1},
        {"last", 5, false, 4, {"Cab 2", "Cab 3", "Cab 4", "Cab 0", "Cab 1"}, 3, 0},
        {"the favourite at the end", 3, true, 3, {"Cab 1", "Cab 2", "Fav", "Cab 0", "Cab 1"}, 2, 0},
        {"one entry, shown", 1, false, 0, {"", "", "Cab 0", "", ""}, 0, 0},
        {"one entry, current filtered out", 1, false, -1, {"Cab 0", "Cab 0", kNotice, "Cab 0", "Cab 0"}, 0, 0},
        {"current filtered out", 4, false, -1, {"Cab 2", "Cab 3", kNotice, "Cab 0", "Cab 1"}, 3, 0},
        {"empty list", 0, false, -1, {"", "", kNotice, "", ""}, -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& page = open (0.5f);
        juce::Array<CabinetListItem> favourites;
        if (c.favourite)
            favourites.add (listEntry ("Fav", 1, "1x12", 0, 1, true));
        // setLists waits for the filter thread before it replaces the results, since a pass that
        // ended later would overwrite the made-up lists.
        setLists (numberedEntries (c.count), favourites);
        const auto current = listEntry ("Current", 0, "4x12", 0, 0);
        // This cabinet is in neither list, so the info panel checks below can tell the side's
        // chosen cabinet from the entry in the centre row.
        processor().setCabSelected (current, 0);
        // The position is set directly instead of through selectListPosition, which would also
        // change the side's cabinet and spoil the info panel checks.
        page.miListPosition[0] = c.position;
        page.updateBrowserList (0, 2);
        juce::StringArray expected;
        for (auto* r : c.rows)
            expected.add (r);
        EXPECT_EQ (rowNames (page, 0), expected);
        // A single shown entry leaves its neighbour rows blank, so the positions given for that
        // case are not compared.
        if (c.count > 1 || c.position == -1)
        {
            EXPECT_EQ (page.miRow1Position[0], c.row1);
            EXPECT_EQ (page.miRow3Position[0], c.row3);
        }
        // An entry row shows its instrument and size; the notice row nothing else.
        for (int i = 0; i < 5; ++i)
        {
            const bool entry = expected[i].isNotEmpty() && expected[i] != kNotice;
            EXPECT_EQ (page.mpFlycaseCabTypeLabel[0][i]->getText().isNotEmpty(), entry) << i;
            if (!entry)
            {
                EXPECT_FALSE (page.mpFlycaseFavButton[0][i]->isVisible()) << i;
            }
        }
        if (c.favourite)
        {
            // Position 3 follows the three master entries, so the centre row holds the favourite
            // and its button must be on.
            EXPECT_TRUE (page.mpFlycaseFavButton[0][2]->getToggleState());
        }
        // The info panel follows the side's entry.
        EXPECT_EQ (page.mpInfoCabTitle[0]->getText(), "Current");
        EXPECT_EQ (page.mpInfoCabStudio[0]->getText(), "by Studio Current");
        mpEditor.reset();
        pumpMessages (10);
    }
}

// The list has five entries, so position 5 becomes 0 and -1 becomes 4. A slide is recognised by
// which label component ends up in which row, not by the row texts, because a jump without a slide
// changes the texts too.
TEST_F (ArcadeBrowserTest, ChoosingAPositionWrapsAtTheEndsAndSlidesOnlyForOneStep)
{
    struct Case
    {
        int from, to;
        int position;
        // A list position plus 1, expected where the request ran past an end of the list: 5 wraps
        // to position 0 and id 1, -1 wraps to position 4 and id 5. The box is read only when this
        // is not 0.
        int boxId; // 0: the box is left as it is
        int slide; // +1 rows down, -1 rows up, 0 none
    };
    // Going from 0 straight to 4 slides like a step back, since the two are neighbours around the
    // start. Going from 0 to 3 is two steps back or three forward, so nothing slides. From -1, the
    // state without a listed cabinet, choosing 0 slides like a step forward.
    const Case cases[] = {
        {4, 5, 0, 1, -1},                                    // next on the last
        {0, -1, 4, 5, 1},                                    // previous on the first
        {2, 3, 3, 0, -1},  {2, 1, 1, 0, 1}, {0, 4, 4, 0, 1}, // one step back across the start
        {0, 3, 3, 0, 0},                                     // a menu jump
        {-1, 0, 0, 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        auto& page = open (0.5f);
        setLists (numberedEntries (5));
        page.miListPosition[1] = c.from;
        page.updateBrowserList (1, 2);
        page.showBrowserPanel (1, 2);
        // The rows must be at rest before the labels are noted below, or an animation still
        // running could be mistaken for the slide under test.
        settleAnimations (page);
        // Id 3 differs from the ids 1 and 5 expected after a wrap, so a box that was not updated
        // is noticed. No notification is sent, as that could choose position 2 first.
        page.mpCabBox[1]->setSelectedId (3, juce::dontSendNotification);
        // The outer labels before the choice. A slide down brings the bottom label to the top row,
        // and a slide up brings the top label to the bottom row.
        auto* first = page.mpFlycaseCabLabel[1][0];
        auto* last = page.mpFlycaseCabLabel[1][4];

        page.selectListPosition (1, c.to);
        EXPECT_EQ (page.getListPosition (1), c.position);
        EXPECT_EQ (processor().getCabSelected (1).name, "Cab " + juce::String (c.position));
        if (c.boxId != 0)
        {
            EXPECT_EQ (page.mpCabBox[1]->getSelectedId(), c.boxId);
        }
        if (c.slide == 1)
        {
            EXPECT_EQ (page.mpFlycaseCabLabel[1][0], last);
        }
        else if (c.slide == -1)
            EXPECT_EQ (page.mpFlycaseCabLabel[1][4], first);
        else
        {
            EXPECT_EQ (page.mpFlycaseCabLabel[1][0], first);
        }
        settleAnimations (page);
        // After the slide the centre row shows the new entry.
        EXPECT_EQ (page.mpFlycaseCabLabel[1][2]->getText(), "Cab " + juce::String (c.position));
        mpEditor.reset();
        pumpMessages (10);
    }
}

// Positions run through the master list and then the favourites. With three master entries,
// position 3 is the first favourite, here a second listing of the entry at position 1.
TEST_F (ArcadeBrowserTest, AnEmptyListChoosesNothingAndAFavouriteListedTwiceLoadsTheSameCabinet)
{
    auto& page = open (0.5f);
    setLists ({});
    const auto before = processor().getCabSelected (0);
    // Position 0 does not exist in an empty list, so the side must keep the cabinet it had.
    page.selectListPosition (0, 0);
    EXPECT_EQ (processor().getCabSelected (0).name, before.name);
    page.updateCartButtons (0);
    EXPECT_EQ (page.mpSearchLabel->getText(), "0 available items");

    auto master = numberedEntries (3);
    // The flag is set in place before master[1] is copied into the favourites, so both listings
    // carry it.
    master.getReference (1).favourite = true;
    setLists (master, {master[1]});
    page.selectListPosition (0, 1);
    EXPECT_EQ (processor().getCabSelected (0).name, "Cab 1");
    page.selectListPosition (0, 3);
    EXPECT_EQ (processor().getCabSelected (0).name, "Cab 1");
    EXPECT_TRUE (processor().getCabSelected (0).favourite);
}

// The cabinet parameter holds the catalogue index times 0.001 and the instrument parameter the
// instrument type. "Deep" has index 1 and type 1, which gives 0.001 and 1.0.
TEST_F (ArcadeBrowserTest, AComputerCabinetWritesTheCabinetAndInstrumentOfItsSideOnlyWhenItChanges)
{
    useBuiltInCatalogue();
    for (int side : {0, 1})
    {
        SCOPED_TRACE (side);
        auto& page = open (0.5f);
        juce::Array<CabinetListItem> list;
        list.add (listEntry ("Plain", 0, "4x12", 0, 0));
        list.add (listEntry ("Deep", 1, "4x12", 0, 1));
        setLists (list);
        // Both parameters start at 0, so choosing "Deep" has to change each of them.
        processor().setParameter (10 + 70 * side, 0.0f);
        processor().setParameter (59 + 70 * side, 0.0f);
        // Drops the events of the two writes above, so that what is recorded from here on comes
        // from the choice.
        host().clear();

        page.selectListPosition (side, 1);
        // The sides' parameters lie 70 apart: 10 and 59 for side 0, 80 and 129 for side 1.
        const int cabinet = 10 + 70 * side, instrument = 59 + 70 * side;
        EXPECT_NEAR (hostValue (cabinet), 0.001f, 1e-6f);
        EXPECT_EQ (hostValue (instrument), 1.0f);
        EXPECT_TRUE (host().changesInsideGestures (cabinet));
        EXPECT_FALSE (host().eventsOf (cabinet).empty());
        // The other side's parameters stay.
        EXPECT_TRUE (host().eventsOf (10 + 70 * (1 - side)).empty());
        EXPECT_FALSE (page.getWaitLabel (side)->isVisible());

        // The same cabinet again: nothing goes to the host, the side still refreshes.
        host().clear();
        // With the box emptied, its text can only return if the second choice refreshes the side,
        // even though it writes no parameter.
        page.mpCabBox[side]->clear (juce::dontSendNotification);
        page.selectListPosition (side, 1);
        EXPECT_TRUE (host().eventsOf (cabinet).empty());
        EXPECT_TRUE (host().eventsOf (instrument).empty());
        EXPECT_EQ (page.mpCabBox[side]->getText(), "Deep");
        mpEditor.reset();
        pumpMessages (10);
    }
}

// A cabinet package as the store's preview server sends it.
juce::MemoryBlock previewPackage (const juce::String& cabinetName)
{
    // The one microphone named here is what the online test later expects as the first item of the
    // side's microphone box.
    ImpulseBankWriter::HeaderFields fields;
    fields.name = cabinetName.toStdString();
    fields.micNames[0] = "Dyn 57";
    fields.micIds[0] = 1;
    // Every impulse is the same: silent for 100 samples, then a decay from 0.5 that falls by a
    // factor of e every 40 samples, so sample 140 is about 0.18. The first argument of the
    // callback is ignored.
    const auto bank =
        ImpulseBankWriter::encodeBank ([] (int, int i) { return i >= 100 ? 0.5 * std::exp (-(i - 100) / 40.0) : 0.0; },
                                       ImpulseBankWriter::CheckForm::running);
    auto root = CabinetPackageWriter::makeRoot();
    CabinetPackageWriter::addDataFile (*root,
                                       ImpulseBankWriter::makeDataFile (ImpulseBankWriter::makeHeader (fields), bank));
    return CabinetPackageWriter::compressDocument (*root);
}

// Runs the Arcade page against a local store server. The store configuration is global, so the two
// fields changed here are saved in SetUp and put back in TearDown for the tests that follow.
class ArcadeOnlineCabinetTest : public ArcadeBrowserTest
{
protected:
    void SetUp() override
    {
        ArcadeBrowserTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked before going on.
        if (HasFatalFailure())
            return;
        mpServer = std::make_unique<storetest::LocalStoreServer>();
        ASSERT_TRUE (mpServer->isRunning());
        ASSERT_NE (gpStoreConfig, nullptr);
        mSavedServer = gpStoreConfig->msPreviewCabinetServer;
        mbSavedLoaded = gpStoreConfig->mbLoaded.load();
        // The address ends in previews/, so a cabinet's package is served from the previews folder
        // of the server's data folder.
        gpStoreConfig->msPreviewCabinetServer = mpServer->getPreviewCabinetServer();
        gpStoreConfig->mbLoaded = true;
    }

    // The order matters: the download worker stops before the configuration it may use is
    // restored, and the server goes last, because its destructor also resets the network settings
    // while the base TearDown may still be closing the page and processor.
    void TearDown() override
    {
        if (auto* worker = processor().mpPreviewDownloadThread.get())
            worker->stop (2000);
        if (gpStoreConfig != nullptr)
        {
            gpStoreConfig->msPreviewCabinetServer = mSavedServer;
            gpStoreConfig->mbLoaded = mbSavedLoaded;
        }
        ArcadeBrowserTest::TearDown();
        mpServer.reset();
    }

    // Counts GET requests only. The recorded path is not decoded, so a name with a space must be
    // given with %20.
    int requestsTo (const juce::String& path) const
    {
        int n = 0;
        for (const auto& r : mpServer->getRequests())
            if (r.path == path && r.method == "GET")
                ++n;
        return n;
    }

    std::unique_ptr<storetest::LocalStoreServer> mpServer;
    juce::String mSavedServer;
    bool mbSavedLoaded = false;
};

// Follows one download from the choice to the channel: the notice appears at once, the package
// arrives while the message loop is pumped, and the server's record shows how often it was asked
// for.
TEST_F (ArcadeOnlineCabinetTest, AnOnlineCabinetIsFetchedOnceAndArrivesThroughTheProcessorsEvent)
{
    mpServer->writeDataFile ("previews/Alpha Box.pmcab", previewPackage ("Alpha Box"));
    auto& page = open (0.5f);
    juce::Array<CabinetListItem> list;
    // Location 1 marks the entry as online; listEntry also gives it the store id 500 + 3 = 503.
    list.add (listEntry ("Alpha Box", 0, "4x12", 1, 3));
    setLists (list);

    page.selectListPosition (1, 0);
    // Read without pumping messages first, so the notice must be set within selectListPosition
    // itself.
    EXPECT_EQ (page.getWaitLabel (1)->getText(), "Connecting to server...");
    EXPECT_TRUE (page.getWaitLabel (1)->isVisible());
    EXPECT_TRUE (page.mpCartButton[1]->isVisible());
    ASSERT_TRUE (pumpUntil ([&] { return processor().getChannelCabinet (1).CabName == "Alpha Box"; }, 15000));
    // Event 5 for the channel takes the notice away and shows the cabinet's microphones.
    ASSERT_TRUE (pumpUntil ([&] { return !page.getWaitLabel (1)->isVisible(); }, 3000));
    EXPECT_EQ (requestsTo ("/previews/Alpha%20Box.pmcab"), 1);
    EXPECT_EQ (processor().getChannelCabinet (0).CabName == "Alpha Box", false);
    EXPECT_EQ (page.mpMicBox[1]->getItemText (0), "Dyn 57");
    EXPECT_TRUE (page.mpStudioVendariaHelp->isVisible());

    // Chosen again once it is there: no second request.
    page.selectListPosition (1, 0);
    // Gives a wrongly started second download time to reach the server before the requests are
    // counted again.
    pumpMessages (300);
    EXPECT_EQ (requestsTo ("/previews/Alpha%20Box.pmcab"), 1);
}

TEST_F (ArcadeOnlineCabinetTest, AFailedDownloadSaysSoInsteadOfConnectingForEver)
{
    // The server has no such package: it answers 404.
    auto& page = open (0.5f);
    juce::Array<CabinetListItem> list;
    list.add (listEntry ("Ghost", 0, "4x12", 1, 4));
    setLists (list);
    page.selectListPosition (0, 0);
    ASSERT_TRUE (pumpUntil ([&] { return page.getWaitLabel (0)->getText() == "Download failed!"; }, 15000));
    EXPECT_TRUE (page.getWaitLabel (0)->isVisible());
    EXPECT_EQ (requestsTo ("/previews/Ghost.pmcab"), 1);
    // The failure text must outlast further message handling and not fall back to the connecting
    // notice.
    pumpMessages (200);
    EXPECT_EQ (page.getWaitLabel (0)->getText(), "Download failed!");

    // Another entry takes the message away.
    juce::Array<CabinetListItem> two (list);
    two.add (listEntry ("Local", 0, "4x12", 0, 0));
    // "Ghost" stays at position 0, so "Local", a cabinet on the computer, is position 1.
    setLists (two);
    page.selectListPosition (0, 1);
    pumpMessages (150);
    EXPECT_FALSE (page.getWaitLabel (0)->isVisible());
}

// With several groups the top level names them. When a single group is left, its sizes move up to
// the top level, as in the last case, where "Low" is filtered off and there are no favourites.
TEST_F (ArcadeBrowserTest, TheCabinetMenuGroupsByInstrumentAndSizeWithTheFavouritesLast)
{
    struct Case
    {
        const char* name;
        bool bassToggle;
        bool withBass, withFavourite;
        std::vector<const char*> main; // the popup's entries
    };
    const Case cases[] = {
        {"everything", true, true, true, {"Guitar", "Bass", "Favorites"}},
        {"bass filtered off", false, true, true, {"Guitar", "Favorites"}},
        {"only the guitar menu", false, true, false, {"1x12", "4x12"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& page = open (0.5f);
        juce::Array<CabinetListItem> master, favourites;
        master.add (listEntry ("Small", 0, "1x12", 0, 0));
        master.add (listEntry ("Big", 0, "4x12", 0, 1));
        if (c.withBass)
            master.add (listEntry ("Low", 1, "4x12", 1, 2));
        if (c.withFavourite)
            favourites.add (listEntry ("Small", 0, "1x12", 0, 0, true));
        setLists (master, favourites);
        // The toggles are set without notification, so no handler can ask for a new filter pass
        // that would replace the lists made above.
        page.mpGuitarToggle->setToggleState (true, juce::dontSendNotification);
        page.mpBassToggle->setToggleState (c.bassToggle, juce::dontSendNotification);
        // "Big" is at position 1, hence the selected id 2 below, and it is a guitar cabinet, hence
        // the tick on the guitar entry.
        processor().setCabSelected (master[1], 0);
        page.buildCabinetMenu (0);

        const auto& menu = page.mpCabBox[0]->getMenu();
        juce::StringArray shown;
        for (int i = 0; i < menu.getNumItems(); ++i)
            shown.add (menu.getItem (i).msText);
        juce::StringArray expected;
        for (auto* e : c.main)
            expected.add (e);
        EXPECT_EQ (shown, expected);
        // Ids are list positions + 1, favourites after the master list.
        EXPECT_EQ (page.mpCabBox[0]->getSelectedId(), 2);
        EXPECT_EQ (page.mpCabBox[0]->getText(), "Big");
        // The box counts every list entry, also "Low" when its menu is filtered off: the last case
        // shows two sizes but has three items.
        EXPECT_EQ (page.mpCabBox[0]->getNumItems(), master.size() + favourites.size());
        if (c.withFavourite)
        {
            // The favourite is "Small" again, yet it has its own id, 4 after three master entries,
            // so the two listings can be told apart.
            EXPECT_EQ (page.mpCabBox[0]->getItemId (page.mpCabBox[0]->getNumItems() - 1), master.size() + 1);
        }
        if (c.withBass && c.bassToggle)
        {
            // One size of bass: the entry opens that size's menu, with the online marker.
            const auto& bass = *menu.getItem (1).mpSubMenu;
            ASSERT_EQ (bass.getNumItems(), 1);
            EXPECT_EQ (bass.getItem (0).msText, "Low");
            // "Low" was made with location 1, which is what calls for the marker.
            EXPECT_NE (bass.getItem (0).mpIcon, nullptr);
            // Guitar, current, is ticked; its two sizes stay a menu of sizes.
            EXPECT_TRUE (menu.getItem (0).mbTicked);
            EXPECT_EQ (menu.getItem (0).mpSubMenu->getNumItems(), 2);
        }
        mpEditor.reset();
        pumpMessages (10);
    }
}

// A current cabinet that is not listed has no position, so the box shows its name with id 0. The
// tooltip begins at 13 characters: the first name has exactly 12 and gets none, the second has 13.
// An empty name shows a message instead.
TEST_F (ArcadeBrowserTest, TheBoxNamesACurrentCabinetOutsideTheListAndTipsOnlyLongNames)
{
    struct Case
    {
        juce::String name;
        juce::String text, tooltip;
    };
    for (const auto& c : {Case{"Twelve chars", "Twelve chars", ""},
                          Case{"Thirteen char", "Thirteen char", "Thirteen char"}, Case{"", "Impulse not found!", ""}})
    {
        SCOPED_TRACE (c.name);
        auto& page = open (0.5f);
        setLists (numberedEntries (3));
        auto current = listEntry (c.name, 0, "4x12", 0, 0);
        processor().setCabSelected (current, 0);
        page.buildCabinetMenu (0);
        EXPECT_EQ (page.mpCabBox[0]->getText(), c.text);
        EXPECT_EQ (page.mpCabBox[0]->getSelectedId(), 0);
        EXPECT_EQ (page.mpCabBox[0]->getTooltip(), c.tooltip);
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeBrowserTest, TypingInTheSearchFieldRefiltersAndSwapsTheClearButtonInPlace)
{
    auto& page = open (0.5f);
    // Passes still pending from opening the page must end first, so that the counts below change
    // only through typing.
    ASSERT_TRUE (settle());
    auto& filter = processor().mFilterThread;
    const auto bounds = page.mpClearButton->getBounds();
    const auto clearLook = getInterfacePicture ("arcade_search_clear.png");
    const auto idleLook = getInterfacePicture ("arcade_search_idle.png");
    // Two texts in a row keep the clear picture, and the empty one at the end must bring the idle
    // picture back.
    for (const juce::String text : {"vin", "vint", ""})
    {
        SCOPED_TRACE (text);
        const int asked = filter.getPassesAsked();
        // The second argument asks for the text change message; the short pump after it lets the
        // field's listener run.
        page.mpSearchField->setText (text, true);
        pumpMessages (20);
        EXPECT_GT (filter.getPassesAsked(), asked);
        ASSERT_TRUE (settle());
        EXPECT_EQ (filter.getSearchText(), text);
        // JUCE compares images by their shared pixel data, not pixel by pixel, so the check needs
        // the button to use the very image getInterfacePicture returned.
        auto* look = dynamic_cast<juce::DrawableImage*> (page.mpClearButton->getNormalImage());
        ASSERT_NE (look, nullptr);
        EXPECT_TRUE (look->getImage() == (text.isNotEmpty() ? clearLook : idleLook));
        EXPECT_EQ (page.mpClearButton->getBounds(), bounds);
    }
}

//==============================================================================
TEST_F (ArcadeBrowserTest, ACabinetChosenFromTheListIsHeardOnItsSide)
{
    // Renders the same signal before and after a new cabinet is chosen for side A, then compares
    // each output channel with its earlier self: the left must change and the right must not.
    useBuiltInCatalogue();
    ASSERT_TRUE (processortest::showBuiltInCabinetsInBrowser (processor()));
    processor().setRateAndBufferSizeDetails (48000.0, 512);
    processor().prepareToPlay (48000.0, 512);
    auto& page = open (0.5f);
    ASSERT_TRUE (settle());
    // Brings side A's position in line with the settled lists before a choice is made from them.
    page.syncSideWithLists (0);

    const auto signal = processortest::bandLimitedSignal (16 * 512);
    auto renderBoth = [&] { return render ({signal, signal}, 512); };
    const auto current = processor().getChannelCabinet (0).CabName;
    const auto before = renderBoth();

    // The other built-in cabinet, chosen in side A's box.
    int other = -1, otherIndex = -1;
    juce::String otherName;
    {
        // The view lives only in this block, so the result lists are released before the choice
        // below, which has to read them.
        auto view = processor().mFilterThread.lockResults();
        for (int i = 0; i < view.mpFilteredItems->size(); ++i)
            if (view.mpFilteredItems->getReference (i).name != current)
            {
                other = i;
                otherIndex = view.mpFilteredItems->getReference (i).catalogueIndex;
                otherName = view.mpFilteredItems->getReference (i).name;
                break;
            }
    }
    ASSERT_GE (other, 0) << "only one cabinet listed";
    // The box id is the list position plus 1. The synchronous notification runs the box's own
    // change handling, as a user's choice would, before the next line reads the parameter.
    page.mpCabBox[0]->setSelectedId (other + 1, juce::sendNotificationSync);
    EXPECT_NEAR (hostValue (10), (float)otherIndex * 0.001f, 1e-6f);
    // The engine takes the new cabinet while it plays.
    for (int i = 0; i < 40; ++i)
    {
        // Forty silent blocks with 30 ms of messages after each give the change over a second to
        // reach the engine, and let the tail of the earlier signal die away.
        render ({std::vector<float> (512, 0.0f), std::vector<float> (512, 0.0f)}, 512);
        pumpMessages (30);
    }
    renderBoth(); // the cross-fade to the new impulse
    const auto after = renderBoth();

    double left = 0.0, right = 0.0, level = 0.0;
    // Only the last 8 of the 16 blocks are compared, so what is left over from the preceding
    // render does not count.
    for (size_t i = 8 * 512; i < signal.size(); ++i)
    {
        left += std::abs (after[0][i] - before[0][i]);
        right += std::abs (after[1][i] - before[1][i]);
        level += std::abs (before[0][i]);
    }
    // Without this a silent render would make both limits meaningless, as they scale with the
    // level.
    ASSERT_GT (level, 0.0);
    // The summed difference must exceed a thousandth of the summed level on side A and stay below
    // about that on side B.
    EXPECT_GT (left, 1e-3 * level);
    // Side B keeps its cabinet: its output is the same.
    EXPECT_LT (right, 1e-3 * level + 1e-6);
}
} // namespace
