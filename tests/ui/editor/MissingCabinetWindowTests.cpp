// The missing-cabinet window: the list of missing packages, the download it
// drives through the update worker against the local store server, the
// singular and plural retry questions with the failed names, and the end
// once the packages are in the catalogue (result 17).
#include "network/UpdateTestData.h"
#include "ui/toolkit/DialogTestEditor.h"

#include "cabinets/CabinetCatalogue.h"
#include "core/ProcessFolders.h"
#include "network/DownloadUpdateThread.h"
#include "network/StoreConfig.h"
#include "ui/editor/MissingCabinetWindow.h"

#include <gtest/gtest.h>

namespace
{
// Passed to show() and expected back in the recorded result, which ties that result to this
// window.
constexpr int kWindowType = 9;

TEST (MissingCabinetList, NamesAreThePackagesFileNamesSorted)
{
    // The paths cover both separators, a name without an extension and one with an extra dot,
    // where only the last extension goes. Names are joined by line breaks with none at the end,
    // and an empty list gives empty text.
    const struct
    {
        juce::StringArray paths;
        const char* text;
    } cases[] = {
        {{"/c/Cabinets/Zeta.pmcab", "/c/Cabinets/Alpha.pmcab"}, "Alpha\nZeta"},
        {{"C:\\Pellamar\\Cabinets\\Big Box.pmcab"}, "Big Box"},
        {{"/c/Cabinets/NoExtension"}, "NoExtension"},
        {{"/c/Cabinets/two.dots.pmcab"}, "two.dots"},
        {{}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ (DownloadMissingCabWindow::listTextOf (c.paths), juce::String (c.text));
}

// Runs the window against a real worker thread and a local server. Both depend on globals, the
// store configuration and the list of missing packages, so the list is saved and put back around
// each test, and a configuration is created only where none exists.
class MissingCabinetWindowTest : public dialogtest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so it has to be
        // checked here before going on.
        if (HasFatalFailure())
            return;
        mpServer = std::make_unique<storetest::LocalStoreServer>();
        ASSERT_TRUE (mpServer->isRunning());
        mCabinets = juce::File (gsCabinetFolder.get());
        mSavedMissing = gMissingCabinetPackages;
        if (gpStoreConfig == nullptr)
        {
            StoreConfig::create();
            mbOwnStoreConfig = true;
        }
        // Must point at the local server before the worker makes its first request. The loaded
        // flag is set by hand along with it.
        gpStoreConfig->msCabinetPackageServer = mpServer->getCabinetPackageServer();
        gpStoreConfig->mbLoaded = true;
        mpWorker = std::make_unique<DownloadUpdateThread>();
    }

    void TearDown() override
    {
        mpEditor.reset(); // the window goes before the worker it listens to
        mpWorker.reset();
        // A configuration that existed before the test is left in place; only one created by SetUp
        // is destroyed.
        if (mbOwnStoreConfig)
            StoreConfig::destroy();
        gMissingCabinetPackages = mSavedMissing;
        // The server goes after the worker, which sends its requests to it.
        mpServer.reset();
        DialogTest::TearDown();
    }

    // The worker's package list from a check, and the window that offers it.
    DownloadMissingCabWindow& open (const std::vector<updatetest::Package>& packages)
    {
        updatetest::servePackages (*mpServer, packages);
        // Registers each package under the full path it would have in the cabinet folder. The file
        // name without its extension is what the window lists, and adding only new entries keeps a
        // package from being listed twice.
        for (const auto& p : packages)
            gMissingCabinetPackages.addIfNotAlreadyThere (mCabinets.getChildFile (p.name + ".pmcab").getFullPathName());
        // The check is requested before the thread starts and has to finish before the window is
        // built, so the worker's package list is complete when the window is handed the worker.
        mpWorker->requestCabinetUpdateCheck();
        mpWorker->launch();
        EXPECT_TRUE (pumpUntil ([this] { return !mpWorker->isThreadRunning(); }, 10000));
        return show (std::make_unique<DownloadMissingCabWindow> (mpWorker.get()), kWindowType);
    }

    // Clicks Download and waits until the buttons come back or a result came.
    void download (DownloadMissingCabWindow& window)
    {
        // Counted before the click, so a result that arrives at any time during the download is
        // seen as new.
        const auto results = mResults.size();
        click (*window.getDownloadButton());
        EXPECT_FALSE (window.getDownloadButton()->isEnabled());
        EXPECT_FALSE (window.getLaterButton()->isEnabled());
        EXPECT_TRUE (window.getProgressBar()->isVisible());
        // There are two ways out: a failed pass enables the buttons again, while a successful one
        // records a result.
        EXPECT_TRUE (
            pumpUntil ([&] { return window.getDownloadButton()->isEnabled() || mResults.size() > results; }, 20000));
        // Lets messages still in the queue be handled before the caller reads the labels and the
        // list.
        pumpMessages (20);
    }

    std::unique_ptr<storetest::LocalStoreServer> mpServer;
    std::unique_ptr<DownloadUpdateThread> mpWorker;
    juce::File mCabinets;
    juce::StringArray mSavedMissing;
    bool mbOwnStoreConfig = false;
};

TEST_F (MissingCabinetWindowTest, LaterClosesWithZeroBeforeADownload)
{
    auto& window = open ({{"Oak Box", updatetest::makePackage ("Oak Box")}});
    EXPECT_EQ (window.getName(), "Download missing Pellamar Cabinets");
    EXPECT_EQ (window.getMessageLabel()->getText(),
               "The following cabinets are missing. Do you want to download them ?");
    EXPECT_EQ (window.getCabinetList()->getText(), "Oak Box");
    EXPECT_FALSE (window.getProgressBar()->isVisible());
    // The state is already kDownloading while the window is only offering, and it is the same
    // after a failed pass, so it does not show that a transfer is running.
    EXPECT_EQ (window.getState(), DownloadMissingCabWindow::kDownloading);
    // Passing false asks about the button itself, not about a child component holding the focus.
    EXPECT_TRUE (window.getDownloadButton()->hasKeyboardFocus (false));
    EXPECT_EQ (answerByClick (*window.getLaterButton()), std::optional<int> (0));
    // The check made in open() must not fetch the package itself. The space in the name appears as
    // %20 in the requested path.
    EXPECT_TRUE (mpServer->getRequestsTo ("/packages/Oak%20Box.pmcab").empty());
}

// One failure asks in the singular, two in the plural, naming the packages
// that failed; a retry that brings them all ends the window with 17 and the
// cabinets are in the catalogue.
TEST_F (MissingCabinetWindowTest, FailuresAreNamedAndARetryBringsTheRestIntoTheCatalogue)
{
    auto& window = open ({{"Alder", updatetest::makePackage ("Alder")},
                          {"Birch", updatetest::makePackage ("Birch")},
                          {"Cedar", updatetest::makePackage ("Cedar")}});
    EXPECT_EQ (window.getCabinetList()->getText(), "Alder\nBirch\nCedar");
    snapshot (window, "missing_cabinet_offer.png");

    // In the first round Birch arrives while Alder and Cedar fail, which gives the plural. In the
    // second Alder arrives too, leaving Cedar and the singular. Unlike the offer, the list of
    // failures ends with a line break.
    const struct
    {
        juce::StringArray failing;
        const char* question;
        const char* list;
    } rounds[] = {
        {{"Alder", "Cedar"}, "Failed to download these cab files. Do you want to try again?", "Alder\nCedar\n"},
        {{"Cedar"}, "Failed to download this cab file. Do you want to try again?", "Cedar\n"},
    };
    for (const auto& round : rounds)
    {
        SCOPED_TRACE (round.question);
        // Faults from the previous round must go first, or Alder would still be set to fail in the
        // second round.
        mpServer->clearFaults();
        for (const auto& name : round.failing)
            mpServer->addFault ({"/packages/" + name + ".pmcab", "status", {}, 404, 0, 0, -1});
        download (window);
        EXPECT_EQ (window.getMessageLabel()->getText(), round.question);
        EXPECT_EQ (window.getCabinetList()->getText(), round.list);
        EXPECT_FALSE (window.getProgressBar()->isVisible());
        EXPECT_TRUE (window.getLaterButton()->isEnabled());
        EXPECT_EQ (window.getState(), DownloadMissingCabWindow::kDownloading);
        // A failed pass keeps the window open and ends with no result, so the user can still
        // choose between a retry and Later.
        EXPECT_TRUE (mResults.empty());
    }
    snapshot (window, "missing_cabinet_retry.png");

    // Return in the list starts the retry.
    mpServer->clearFaults();
    const auto before = mResults.size();
    // Calls the editor's Return handler directly. The disabled button that follows shows that it
    // starts a download just as a click does.
    window.textEditorReturnKeyPressed (*window.getCabinetList());
    EXPECT_FALSE (window.getDownloadButton()->isEnabled());
    ASSERT_TRUE (pumpUntil ([&] { return mResults.size() > before; }, 20000));
    EXPECT_EQ (mResults.back().result, DownloadMissingCabWindow::kResultInstalled);
    EXPECT_EQ (mResults.back().type, kWindowType);

    juce::StringArray catalogue;
    for (const auto& cabinet : gOfficialCabinets)
        catalogue.add (cabinet.CabName);
    // Checks all three, including those fetched in earlier rounds: packages that arrived before a
    // failure must not be lost by the retry.
    for (const char* name : {"Alder", "Birch", "Cedar"})
    {
        EXPECT_TRUE (catalogue.contains (name)) << name << " in " << catalogue.joinIntoString (", ");
        // The path is built exactly as in open(), because entries are compared as whole strings.
        EXPECT_FALSE (gMissingCabinetPackages.contains (
            mCabinets.getChildFile (juce::String (name) + ".pmcab").getFullPathName()));
    }
}

// A pass that ends without telling the window (the worker stopped) gives the
// buttons back rather than leaving it waiting.
TEST_F (MissingCabinetWindowTest, AStoppedWorkerDoesNotLeaveTheWindowWaiting)
{
    auto& window = open ({{"Slow", updatetest::makePackage ("Slow")}});
    // Slowing the answer keeps the transfer in progress long enough for the worker to be stopped
    // in the middle of it.
    mpServer->addFault ({"/packages/Slow.pmcab", "slow", {}, 0, 200, 64, -1});
    click (*window.getDownloadButton());
    // Waits until the server has seen the request; stopping earlier could end the worker before
    // the download had begun.
    ASSERT_TRUE (pumpUntil ([this] { return !mpServer->getRequestsTo ("/packages/Slow.pmcab").empty(); }, 10000));
    mpWorker->stop (5000);
    // Nothing is clicked here, so the window has to notice by itself, while messages are pumped,
    // that the worker has ended.
    ASSERT_TRUE (pumpUntil ([&] { return window.getDownloadButton()->isEnabled(); }, 3000));
    EXPECT_TRUE (window.getLaterButton()->isEnabled());
    // Later still answers 0 after an interrupted download, the same as when none was started.
    EXPECT_EQ (answerByClick (*window.getLaterButton()), std::optional<int> (0));
}
} // namespace
