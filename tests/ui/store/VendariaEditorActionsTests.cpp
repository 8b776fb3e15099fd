/*
 * Drives the store page's buttons, menu entries, size choices and cabinet tries by calling the
 * page's handlers directly, then checks the page, the processor and the recorded side effects. The
 * first tests use static helpers and need no page. The others fill the store's lists, let the
 * browser show the cabinets where the test needs it, and only then open the page, since it is
 * built from that state. Windows and their answers go through the message loop, so a test waits
 * for the window, answers it and pumps messages before looking at the result. Downloads are only
 * recorded, except in the test with the local store server, which runs the real worker.
 */
#include "ui/store/VendariaEditorActionsFixture.h"

#include "CabinetPackageWriter.h"
#include "ImpulseBankWriter.h"
#include "network/StoreConfig.h"
#include "presets/MainTreatment.h"
#include "support/PresetFixtures.h"
#include "support/StoreServerFixture.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/editor/UpdateDialogComponent.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/toolkit/AboutWindow.h"
#include "ui/toolkit/CheckInternetWindow.h"
#include "ui/toolkit/HotkeysWindow.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"
#include "ui/toolkit/VandrelAnimButton.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace storeactionstest;

//==============================================================================
TEST (VendariaEditorMenu, ListsEveryEntryInOrderWithItsSeparators)
{
    // The entries are joined into one string so that a single comparison covers the texts, their
    // order and the places of the separators.
    const auto menu = VendariaEditor::buildMenu();
    juce::StringArray entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
        {
            // A separator has no text to compare, so it gets a marker and skips the checks meant
            // for real entries.
            entries.add ("---");
            continue;
        }
        entries.add (item.text);
        EXPECT_TRUE (item.isEnabled) << item.text;
        EXPECT_FALSE (item.isTicked) << item.text;
        // The iterator does not go into submenus by default, so a nested entry would be missed by
        // the comparison; this makes sure there is none.
        EXPECT_EQ (item.subMenu, nullptr) << item.text;
    }
    EXPECT_EQ (entries.joinIntoString ("|"), "About|Hotkeys|User Manual|---|Check for updates|Go to my Pellamar "
                                             "account...|Log out|---|Select preset directory...|Select user impulse "
                                             "directory...|---|Save logs...");
}

// The page's width and height, each enlarged by a tenth, have to fit the usable area. One side too
// large is enough to ask, and an exact fit is not too large.
TEST (VendariaEditorGuiSize, TheWarningComesOnlyPastTheUsableArea)
{
    struct Case
    {
        int width, height, index;
        bool asks;
    };
    // The middle size is 1464 x 713 and needs 1610.4 x 784.3. An area 1610 wide is 0.4 short and
    // asks, 1611 x 785 holds both sides, and 1611 x 784 is 0.3 too low and asks again.
    const Case cases[] = {
        {1920, 1040, 2, true},                         // 1951 x 1.1 is wider
        {1920, 1040, 1, false},                        // 1610.4 x 784.3 fits
        {1920, 1040, 0, false}, {2200, 1040, 2, true}, // 950 x 1.1 = 1045 is higher
        {2200, 1045, 2, false},                        // exactly as high
        {1610, 1040, 1, true},  {1611, 785, 1, false},
        {1611, 784, 1, true},   {100, 100, 0, false}, // the smallest size never asks
        {100, 100, 3, false},                         // no such size
    };
    for (const auto& c : cases)
        EXPECT_EQ (VendariaEditor::guiSizeNeedsWarning (c.index, {0, 0, c.width, c.height}), c.asks)
            << c.width << " x " << c.height << " size " << c.index;
}

// The address is the server, exactly one slash whether or not the server ends in one, the escaped
// name and the suffix. An empty server or an empty name gives an empty address.
TEST (VendariaEditorTry, PreviewAddressEscapesTheNameAsOnePathSegment)
{
    struct Case
    {
        const char* server;
        const char* name;
        const char* expected;
    };
    // Slashes inside the name become %2F, so "../../etc/passwd" stays one segment and does not
    // climb out of the folder. A question mark or a hash would otherwise end the path, and they
    // become %3F and %23. Other characters are escaped byte by byte from UTF-8: the two bytes C3
    // 89 give %C3%89. Brackets, the apostrophe and the signs ! * $ , stay as they are.
    const Case cases[] = {
        {"https://previews.test/cabs", "Vintage 4x12", "https://previews.test/cabs/Vintage%204x12.pmcab"},
        {"https://previews.test/cabs/", "Vintage", "https://previews.test/cabs/Vintage.pmcab"},
        {"https://previews.test/", "../../etc/passwd", "https://previews.test/..%2F..%2Fetc%2Fpasswd.pmcab"},
        {"https://previews.test/", "It's (big)!*$,", "https://previews.test/It's%20(big)!*$,.pmcab"},
        {"https://previews.test/", "a?b#c&d", "https://previews.test/a%3Fb%23c%26d.pmcab"},
        {"https://previews.test/", "\xc3\x89toile", "https://previews.test/%C3%89toile.pmcab"},
        {"", "Vintage", ""},
        {"https://previews.test/", "", ""},
    };
    // The name goes through fromUTF8 because a plain char pointer is taken as ASCII by
    // juce::String, which would spoil the accented case.
    for (const auto& c : cases)
        EXPECT_EQ (VendariaEditor::previewDownloadAddress (c.server, juce::String::fromUTF8 (c.name)),
                   juce::String (c.expected))
            << c.name;
}

//==============================================================================
class VendariaEditorActionsTest : public StorePageTest
{
protected:
    // Gives Cab A, Cab B and Cab C the ids 10 to 12 and the prices 10 to 12. "First" holds only id
    // 10, which "Second" holds too, so the cabinet alone does not tell which category is selected.
    void SetUp() override
    {
        StorePageTest::SetUp();
        for (int i = 0; i < 3; ++i)
            mCabs.add (cabinet (10 + i,
                                juce::String ("Cab ") + juce::String::charToString ((juce::juce_wchar) ('A' + i)),
                                10.0f + (float)i));
        mCategories.add (category ("First", {10}));
        mCategories.add (category ("Second", {10, 11, 12}));
    }

    juce::Array<StoreCabItem> mCabs;
    juce::Array<StoreCategory> mCategories;
};

// The cases form one chain: each starts from the state the case before it left, so their order
// cannot be changed freely.
TEST_F (VendariaEditorActionsTest, ButtonsReachTheirOperations)
{
    loadStore (mCabs, mCategories);
    letBrowserShow (mCabs);
    auto& p = open();
    // Row 1 is "Second" with all three cabinets. They reach the page's list only because
    // letBrowserShow() let them through, which the size assertion below confirms.
    p.selectCategory (1);
    p.showCabinet (0, false);
    ASSERT_EQ (p.maCabItems.size(), 3);

    struct Case
    {
        const char* button;
        std::function<bool()> done;
    };
    // From index 0 the steps give 1, 0, then 2 by wrapping at the front, then 0 by wrapping at the
    // end. "Back To List" sets -1. "Add Pack" gives 3 and not 4, because id 10 is already in the
    // cart from the first case and is not added twice.
    const Case cases[] = {
        {"Add", [&] { return processor().mCart.size() == 1 && processor().mCart[0].miId == 10; }},
        {"Next Cab", [&] { return p.miCurrentCabIndex == 1; }},
        {"Previous Cab", [&] { return p.miCurrentCabIndex == 0; }},
        {"Previous Cab", [&] { return p.miCurrentCabIndex == 2; }},
        {"Next Cab", [&] { return p.miCurrentCabIndex == 0; }},
        {"Back To List", [&] { return p.miCurrentCabIndex == -1; }},
        {"Add Pack", [&] { return processor().mCart.size() == 3; }},
        {"Empty Cart", [&] { return processor().mCart.isEmpty(); }},
        {"Vendaria Button", [&] { return !processor().mbStorePageRequested.load(); }},
    };
    for (const auto& c : cases)
    {
        auto* button = findChild<juce::Button> (p, c.button);
        ASSERT_NE (button, nullptr) << c.button;
        // The handler is called directly, without a posted click, so its effect can be checked at
        // once.
        p.buttonClicked (button);
        EXPECT_TRUE (c.done()) << c.button;
    }
}

TEST_F (VendariaEditorActionsTest, NavigationWrapsAndAnEmptyListFallsBack)
{
    loadStore (mCabs, mCategories);
    auto& p = open();
    // The list is set by hand, so this test needs no pass of the browser's filter.
    p.maCabItems = mCabs;
    p.showCabinet (2, false);
    // Three cabinets: after index 2 comes 0, and before 0 comes 2, which holds id 12.
    p.showFollowingCabinet();
    EXPECT_EQ (p.miCurrentCabIndex, 0);
    p.showPrecedingCabinet();
    EXPECT_EQ (p.miCurrentCabIndex, 2);
    EXPECT_EQ (p.mCurrentCabItem.miId, 12);

    // With no cabinets the step forward lands on index 0 but with a blank item of id 0, so an
    // index of 0 does not prove that a cabinet exists. The step back gives -1, the same value as
    // the list view.
    p.maCabItems.clear();
    p.showFollowingCabinet();
    EXPECT_EQ (p.miCurrentCabIndex, 0);
    EXPECT_EQ (p.mCurrentCabItem.miId, 0);
    p.showPrecedingCabinet();
    EXPECT_EQ (p.miCurrentCabIndex, -1);
}

TEST_F (VendariaEditorActionsTest, SizeButtonsAskPastTheScreenAndKeepTheSizeOnNo)
{
    loadStore (mCabs, mCategories);
    // Opened at the middle size, which fits the fixture's 1920 x 1040 area, so that only the step
    // up to the full size raises the question.
    auto& p = open (0.75f);
    auto* size2 = p.getGuiSizeButton (2);
    auto* size1 = p.getGuiSizeButton (1);
    ASSERT_NE (size2, nullptr);
    ASSERT_NE (size1, nullptr);
    const auto config = VandrelProcess::getConfigFile();
    // With the file gone, its existence later shows whether a size change was saved.
    config.deleteFile();

    // The size in use: nothing, not even a save.
    p.buttonClicked (size1);
    EXPECT_FALSE (config.exists());
    EXPECT_EQ (topModal(), nullptr);

    // Past the screen: the question; "No" keeps everything.
    size2->setToggleState (true, juce::dontSendNotification);
    p.buttonClicked (size2);
    auto* question = waitForModal<PellamarYesNoMessageWindowLongButtons>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Size change warning");
    answerModal (0);
    // The answer arrives through the message loop; without pumping, the checks below would see the
    // state before it.
    pumpMessages (30);
    EXPECT_EQ (processor().miGuiSize, 1);
    EXPECT_EQ (p.mfGuiScale, 0.75f);
    // The full width of 1951 x 0.75 is 1463.25, shown as 1464 whole pixels.
    EXPECT_EQ (p.getWidth(), 1464);
    EXPECT_FALSE (size2->getToggleState());
    EXPECT_TRUE (size1->getToggleState());
    EXPECT_FALSE (config.exists());
    // The host must not hear of a refused change. This also means the two events counted after
    // "Yes" come from that answer alone.
    EXPECT_TRUE (host().events().empty());

    // "Yes": the new size, saved, and one gesture on parameter 0.
    p.buttonClicked (size2);
    ASSERT_NE (waitForModal<PellamarYesNoMessageWindowLongButtons>(), nullptr);
    answerModal (1);
    pumpMessages (30);
    EXPECT_EQ (processor().miGuiSize, 2);
    EXPECT_EQ (processor().mfGuiSizeRatio, 1.0f);
    EXPECT_EQ (p.getWidth(), 1951);
    EXPECT_EQ (p.getHeight(), 950);
    EXPECT_TRUE (size2->getToggleState());
    EXPECT_FALSE (size1->getToggleState());
    EXPECT_TRUE (config.exists());
    // The gesture is a begin and an end with nothing between them: exactly two events, so no
    // parameter value is reported.
    const auto events = host().events();
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].kind, guitest::RecordingHost::Event::kGestureBegin);
    EXPECT_EQ (events[1].kind, guitest::RecordingHost::Event::kGestureEnd);
    EXPECT_EQ (events[0].index, 0);

    // The smallest size never asks.
    p.buttonClicked (p.getGuiSizeButton (0));
    // Checked straight after the click, with no window to answer. Half of 1951 is 975.5, shown as
    // 976.
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_EQ (p.getWidth(), 976);
}

TEST_F (VendariaEditorActionsTest, MenuChoicesReachTheirCalls)
{
    loadStore (mCabs, mCategories);
    auto& p = open();

    p.handleMenuChoice (VendariaEditor::kMenuAbout);
    EXPECT_NE (waitForModal<AboutWindow>(), nullptr);
    // The About window is not answered first. The wait looks for the window's type, so it does not
    // take the one before for this one; closeModals() then clears what is left.
    p.handleMenuChoice (VendariaEditor::kMenuHotkeys);
    EXPECT_NE (waitForModal<HotkeysWindow>(), nullptr);
    closeModals();

    p.handleMenuChoice (VendariaEditor::kMenuUserManual);
    p.handleMenuChoice (VendariaEditor::kMenuMyAccount);
    // Comparing the whole list also proves that each entry opened one address, in this order, and
    // that the two windows before opened none.
    EXPECT_EQ (mRecorded.openedUrls, juce::StringArray (SimulationInterface::kUserManualUrl,
                                                        "https://127.0.0.1:9/index.php?controller=my-account"));

    // Log out only on "Yes".
    for (int answer : {0, 1})
    {
        // Set again in each round so that both answers start from a signed-in account.
        gsRequestLogin.set ("player@example.com");
        p.handleMenuChoice (VendariaEditor::kMenuLogOut);
        auto* question = waitForModal<PellamarYesNoMessageWindow>();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (question->getName(), "Log Out");
        answerModal (answer);
        pumpMessages (20);
        // Checks both directions in one line: after "No" the login has to be kept, after "Yes" it
        // has to be empty.
        EXPECT_EQ (gsRequestLogin.get().isEmpty(), answer == 1) << answer;
    }
}

TEST_F (VendariaEditorActionsTest, CheckForUpdatesWaitsForTheConnectionState)
{
    loadStore (mCabs, mCategories);
    auto& p = open();
    // -1 means that no connection check is waiting; the menu entry turns it into reason 0 and sets
    // the pending flag.
    EXPECT_EQ (p.miConnectionCheckReason, -1);
    // Without a reply from the server the entry cannot go on at once and has to remember its
    // reason.
    gConnectThread.miStatus = ConnectThread::kStatusNoReply;
    p.handleMenuChoice (VendariaEditor::kMenuCheckForUpdates);
    EXPECT_EQ (p.miConnectionCheckReason, 0);
    EXPECT_TRUE (p.mbConnectionCheckPending);
    // The update panel says it is contacting the store; without one, the connection window.
    if (p.getUpdateDialog() != nullptr)
    {
        EXPECT_TRUE (p.getUpdateDialog()->isVisible());
    }
    else
    {
        EXPECT_NE (dynamic_cast<CheckInternetWindow*> (p.mpCurrentWindow.get()), nullptr);
    }
    // Let the sign-in started by the entry end before the page goes.
    pumpUntil ([] { return !gConnectThread.isThreadRunning(); }, 8000);
    // The end of the sign-in may still have posted messages for the page, so they are delivered
    // while it exists, and the windows they leave are closed.
    pumpMessages (50);
    closeModals();
}

TEST_F (VendariaEditorActionsTest, ATryDownloadsOnceAndOnlyAFinishedOneShowsFull)
{
    loadStore (mCabs, mCategories);
    letBrowserShow (mCabs);
    auto& p = open();
    // The test reads and writes this worker's progress directly. With the recording hook in place
    // no download runs that could change it meanwhile.
    auto* worker = processor().mpPreviewDownloadThread.get();
    ASSERT_NE (worker, nullptr);
    ASSERT_NE (gpStoreConfig, nullptr);
    // The expected addresses below are built from this server. It has no final slash, so the page
    // has to add one.
    gpStoreConfig->msPreviewCabinetServer = "https://previews.test/cabs";
    gpStoreConfig->mbLoaded = true;

    // No id, no connection: nothing.
    p.downloadPreview (cabinet (0, "Nothing", 1.0f));
    miConnectionStatus = ConnectThread::kStatusNoReply;
    p.downloadPreview (mCabs[0]);
    EXPECT_TRUE (mRecorded.fetches.isEmpty());
    EXPECT_TRUE (p.msTriedCabName.isEmpty());
    // A refused try may have opened a window, which would be in the way of the tries that follow.
    closeModals();

    // A first try: one download on the preview channel, progress from 0.
    miConnectionStatus = ConnectThread::kStatusSignedIn;
    // A leftover value that the new try has to reset; starting from 0 would prove nothing.
    worker->mdProgress = 0.7;
    p.mCurrentCabItem = mCabs[0];
    p.downloadPreview (mCabs[0]);
    EXPECT_EQ (mRecorded.fetches, juce::StringArray ("https://previews.test/cabs/Cab%20A.pmcab"));
    EXPECT_EQ (p.msTriedCabName, "Cab A");
    EXPECT_EQ (worker->mdProgress.load(), 0.0);
    // The try also selects the cabinet for the preview by its store id, before anything is loaded.
    EXPECT_EQ (processor().getPreviewCabSelected().storeId, 10);

    // Its package never loaded: trying again downloads again.
    p.downloadPreview (mCabs[0]);
    // The name is the same as in the first try, but the preview does not hold that cabinet, so the
    // page may not treat it as done.
    EXPECT_EQ (mRecorded.fetches.size(), 2);

    // Loaded: the same try only shows the finished state.
    processor().mPreviewCabinet.CabName = "Cab A";
    p.downloadPreview (mCabs[0]);
    // The count stays at 2 because the preview now carries the tried name, set by hand in place of
    // a real load. Only the progress moves, from 0 to 1.
    EXPECT_EQ (mRecorded.fetches.size(), 2);
    EXPECT_EQ (worker->mdProgress.load(), 1.0);

    // Another cabinet: a new download.
    p.downloadPreview (mCabs[1]);
    // "Cab A" is still the loaded cabinet, so the page has to compare names and not just ask
    // whether something is loaded.
    EXPECT_EQ (mRecorded.fetches.size(), 3);
    EXPECT_EQ (p.msTriedCabName, "Cab B");
    EXPECT_EQ (worker->mdProgress.load(), 0.0);
    processor().mPreviewCabinet.CabName = {};
}

// A worker that has ended has loaded its package if it could: a tried
// cabinet that is not the preview's failed, whatever progress it left.
TEST_F (VendariaEditorActionsTest, AnEndedTryThatDidNotLoadShowsEmpty)
{
    loadStore (mCabs, mCategories);
    auto& p = open();
    auto* worker = processor().mpPreviewDownloadThread.get();
    ASSERT_NE (worker, nullptr);
    // The rule holds only for a worker that has ended; while one runs, its progress is its own.
    ASSERT_FALSE (worker->isThreadRunning());
    auto* button = findChild<VandrelAnimButton> (p, "Download");
    ASSERT_NE (button, nullptr);

    struct Case
    {
        const char* what;
        double progress;
        const char* loaded;
        double shown;
    };
    // Progress alone decides nothing: 1.0 falls back to 0 when no cabinet or another one is
    // loaded. It stays at 1.0 only when the loaded name equals the tried one, "Cab A".
    const Case cases[] = {
        {"cut short", 0.4, "", 0.0},
        {"whole, but the package did not load", 1.0, "", 0.0},
        {"whole, another cabinet plays", 1.0, "Cab B", 0.0},
        {"loaded", 1.0, "Cab A", 1.0},
    };
    for (const auto& c : cases)
    {
        p.msTriedCabName = "Cab A";
        processor().mPreviewCabinet.CabName = c.loaded;
        worker->mdProgress = c.progress;
        // No method of the page is called here. It has to notice the ended try by itself while
        // messages are pumped.
        pumpMessages (150);
        EXPECT_EQ (worker->mdProgress.load(), c.shown) << c.what;
        // Only the empty state is tied to a frame, the first one; the loaded case checks the
        // progress alone.
        if (c.shown == 0.0)
        {
            EXPECT_EQ (button->getCurrentFrame(), 0) << c.what;
        }
    }
    processor().mPreviewCabinet.CabName = {};
}

TEST_F (VendariaEditorActionsTest, RefreshRestoresTheRememberedCategoryAndView)
{
    loadStore (mCabs, mCategories);
    letBrowserShow (mCabs);

    struct Case
    {
        int category, shownRow;
        int selectedRow, currentIndex, currentId;
    };
    // Category 1 with row 2 comes back as Cab C, id 12. Row -1 means the list view: the index
    // stays -1, yet the current item is the category's first cabinet, id 10. A remembered category
    // of -1 falls back to row 0.
    const Case cases[] = {
        {1, 2, 1, 2, 12},
        {1, -1, 1, -1, 10},
        {0, 0, 0, 0, 10},
        {-1, -1, 0, -1, 10},
    };
    for (const auto& c : cases)
    {
        // Both values have to be in the processor before open(), as the new page restores its view
        // from them.
        processor().miStoreSelectedCategory = c.category;
        processor().miStoreShownCabinet = c.shownRow;
        auto& p = open();
        EXPECT_EQ (p.getCategoryListBox()->getSelectedRow(), c.selectedRow) << c.category << " " << c.shownRow;
        EXPECT_EQ (p.miCurrentCabIndex, c.currentIndex) << c.category << " " << c.shownRow;
        EXPECT_EQ (p.mCurrentCabItem.miId, c.currentId) << c.category << " " << c.shownRow;
        // Opening the page must leave the remembered row equal to the view it shows, so that the
        // next page comes up the same.
        EXPECT_EQ (processor().miStoreShownCabinet, c.currentIndex);
        // These controls exist on the store page but have to be disabled there. They are looked up
        // by name, as they are of different types.
        for (const char* name : {"Compare", "Save Button", "Preset Combo Box"})
        {
            auto* control = findChild (p, name);
            ASSERT_NE (control, nullptr) << name;
            EXPECT_FALSE (control->isEnabled()) << name;
        }
        EXPECT_TRUE (findChild<juce::Button> (p, "Vendaria Button")->getToggleState());
    }
}

//==============================================================================
// Against the local store server: a second try stops the first download and
// only the second cabinet comes into the preview.
namespace
{
// Makes a small cabinet package that the preview worker can load. The name inside it has to match
// the store's cabinet name, because the page recognises a finished try by comparing the two.
juce::MemoryBlock previewPackage (const juce::String& cabinetName)
{
    ImpulseBankWriter::HeaderFields fields;
    fields.name = cabinetName.toStdString();
    fields.micNames[0] = "Dyn 57";
    fields.micIds[0] = 1;
    // The impulse is silent for its first 100 samples, starts at 0.5 and then decays: at sample
    // 140 it is 0.5 / e, about 0.18.
    const auto bank =
        ImpulseBankWriter::encodeBank ([] (int, int i) { return i >= 100 ? 0.5 * std::exp (-(i - 100) / 40.0) : 0.0; },
                                       ImpulseBankWriter::CheckForm::running);
    auto root = CabinetPackageWriter::makeRoot();
    CabinetPackageWriter::addDataFile (*root,
                                       ImpulseBankWriter::makeDataFile (ImpulseBankWriter::makeHeader (fields), bank));
    return CabinetPackageWriter::compressDocument (*root);
}
} // namespace

TEST_F (VendariaEditorActionsTest, ATryAgainstTheLocalStoreStopsTheRunningOneFirst)
{
    storetest::LocalStoreServer server;
    ASSERT_TRUE (server.isRunning());
    // Takes the recorder out, so this test's tries go to the real worker and the local server.
    VendariaEditor::setPreviewFetch ({});
    juce::Array<StoreCabItem> cabs;
    cabs.add (cabinet (51, "Alpha", 10.0f));
    cabs.add (cabinet (52, "Beta", 12.0f));
    loadStore (cabs, {category ("Both", {51, 52})});
    letBrowserShow (cabs);
    auto& p = open();
    ASSERT_NE (gpStoreConfig, nullptr);
    // The store configuration is process-wide and not among the values TearDown() restores, so
    // this test keeps and returns it itself.
    const auto savedServer = gpStoreConfig->msPreviewCabinetServer;
    const bool savedLoaded = gpStoreConfig->mbLoaded.load();
    gpStoreConfig->msPreviewCabinetServer = server.getPreviewCabinetServer();
    gpStoreConfig->mbLoaded = true;
    server.writeDataFile ("previews/Alpha.pmcab", previewPackage ("Alpha"));
    server.writeDataFile ("previews/Beta.pmcab", previewPackage ("Beta"));
    // Holds back Alpha's answer, so that the first download is still running when the second try
    // begins.
    server.addFault (storetest::Fault ("/previews/Alpha.pmcab", "delay", {}, 0, 4000));

    auto* worker = processor().mpPreviewDownloadThread.get();
    // Counts only GET requests for exactly this path, so whatever else reaches the server does not
    // disturb the numbers.
    const auto requestsTo = [&server] (const char* path)
    {
        int n = 0;
        for (const auto& r : server.getRequests())
            if (r.path == path && r.method == "GET")
                ++n;
        return n;
    };
    p.downloadPreview (cabs[0]);
    // The first request has to have arrived. Otherwise the second try could replace a download
    // that never began, and the test would show nothing.
    ASSERT_TRUE (pumpUntil ([&] { return requestsTo ("/previews/Alpha.pmcab") == 1; }, 5000));
    EXPECT_TRUE (worker->isThreadRunning());
    EXPECT_LT (worker->mdProgress.load(), 1.0);

    // Nothing stops the worker in between: downloadPreview() has to end Alpha's download itself
    // before it starts Beta's.
    p.downloadPreview (cabs[1]);
    EXPECT_EQ (p.msTriedCabName, "Beta");
    // The preview's name changes only once the package has been fetched and loaded, so this waits
    // for the whole way and not just for the download.
    ASSERT_TRUE (pumpUntil ([&] { return processor().mPreviewCabinet.CabName == "Beta"; }, 15000));
    pumpMessages (100);
    // Still one request for Alpha: the stopped download was not taken up again after Beta.
    EXPECT_EQ (requestsTo ("/previews/Alpha.pmcab"), 1);
    EXPECT_EQ (requestsTo ("/previews/Beta.pmcab"), 1);
    EXPECT_TRUE (p.isTryFinished ("Beta"));
    // The worker's progress is 1.0 by now, but it belongs to Beta; the answer depends on the name
    // asked for.
    EXPECT_FALSE (p.isTryFinished ("Alpha"));
    EXPECT_EQ (worker->mdProgress.load(), 1.0);
    EXPECT_EQ (processor().getPreviewCabSelected().storeId, 52);

    // Tried again once loaded: no new download.
    p.downloadPreview (cabs[1]);
    // Gives a wrongly started download time to reach the server before the requests are counted.
    pumpMessages (100);
    EXPECT_EQ (requestsTo ("/previews/Beta.pmcab"), 1);

    // The worker has to end before its server settings are put back, and before the local server
    // is destroyed at the end of this test.
    worker->stop (2000);
    gpStoreConfig->msPreviewCabinetServer = savedServer;
    gpStoreConfig->mbLoaded = savedLoaded;
    processor().mPreviewCabinet.CabName = {};
}

//==============================================================================
// The disabled preset box still follows the wheel: the preset loads and a
// long name becomes its tooltip.
TEST_F (VendariaEditorActionsTest, TheWheelOverThePresetBoxLoadsAPreset)
{
    loadStore (mCabs, mCategories);
    // The file names and the names inside the presets differ on purpose: the second file holds
    // "Long". The tooltip check below therefore shows that the file's name is used.
    const auto folder =
        makeFile ("presets/Short.preset", presetfixtures::presetFile ("Short", {})).getParentDirectory();
    makeFile ("presets/A much longer name.preset", presetfixtures::presetFile ("Long", {}));
    auto& p = open();
    auto* box = findChild<VandrelComboBox> (p, "Preset Combo Box");
    ASSERT_NE (box, nullptr);
    EXPECT_FALSE (box->isEnabled());
    // The folder is set before the refresh that reads it, and no file is current, so the first
    // wheel step starts without a selected preset.
    box->setFolder (folder.getFullPathName());
    box->setCurrentFile ({});
    box->refreshFileList();
    ASSERT_EQ (box->getNumItems(), 2);
    // The box shows its first file, as after a preset was loaded.
    box->setText (box->getItemText (0), juce::dontSendNotification);

    juce::StringArray seen;
    for (int step = 0; step < 2; ++step)
    {
        {
            // The extra scope releases the lock before the wheel step, so it is not held while the
            // preset loads and the messages are pumped.
            const juce::ScopedLock lock (processor().mCabinetNoticesLock);
            processor().mCabinetNotices.add ({"Old notice", CabinetNotice::kCabinetMissing});
        }
        // Called directly on the disabled box; a step must load a preset all the same.
        box->stepByWheel (-1.0f);
        pumpMessages (60);
        const auto file = box->getSelectedFile();
        ASSERT_TRUE (file.isNotEmpty());
        seen.add (juce::File (file).getFileNameWithoutExtension());
        // The loaded preset has to be the file the box shows, so the box and the processor cannot
        // drift apart.
        EXPECT_EQ (processor().mpMainTreatment->getPresetFile(), file);
        const auto name = juce::File (file).getFileNameWithoutExtension();
        // "A much longer name" has 18 characters, more than 15, and becomes the tooltip. "Short"
        // has 5 and must leave it empty, even when the long name was shown just before.
        EXPECT_EQ (box->getTooltip(), name.length() > 15 ? name : juce::String()) << name;
        // The notices of the preset before are gone (the new one may bring its own).
        const juce::ScopedLock lock (processor().mCabinetNoticesLock);
        for (const auto& notice : processor().mCabinetNotices)
            EXPECT_NE (notice.cabinetName, "Old notice") << name;
    }
    // Sorted first, so the test asks that two steps reach both presets but not which one comes
    // first.
    seen.sort (true);
    EXPECT_EQ (seen, juce::StringArray ("A much longer name", "Short"));
}
