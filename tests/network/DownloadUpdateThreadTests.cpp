// The update worker against the local store server: the two checks and what
// they ask, the installer's download and verification (never started), and
// the installation of cabinet packages with a failure kept for a retry.
#include "network/UpdateTestData.h"
#include "support/TestHelpers.h"

#include "core/ProcessFolders.h"
#include "core/ProcessWideObjects.h"
#include "network/DownloadUpdateThread.h"
#include "network/StoreConfig.h"
#include "platform/UpdatePlatform.h"
#include "platform/UrlOpener.h"

#include <gtest/gtest.h>

namespace
{
// Counts the notifications. The tests expect 1 after a pass that ran to its end and 0 after a pass
// that was stopped.
struct CountingListener : DownloadUpdateThread::Listener
{
    void updateStatusChanged() override { ++calls; }
    int calls = 0;
};

// Runs a real worker against the local server, with the folders, login, store addresses and link
// opener all redirected. Most of these are process-wide, so what SetUp changes TearDown has to put
// back, or later tests would inherit it. A test sets requests on the worker, runs one pass and
// then reads the worker's public fields.
class DownloadUpdateThreadTest : public storetest::StoreServerTest
{
protected:
    // The order matters: the base class comes first because the store addresses are taken from
    // server(), and StoreConfig::create() has to precede the writes through gpStoreConfig. The
    // worker is built last, when the folders, login and addresses it may read are in place.
    void SetUp() override
    {
        StoreServerTest::SetUp();
        mRoot = testhelpers::useFreshDataRoot();
        mDownloads = mRoot.getChildFile ("Downloads");
        mCabinets = mRoot.getChildFile ("Cabinets");
        // Both globals are read before they are overwritten below; saving them later would make
        // TearDown restore the test's own values.
        msSavedCabinetFolder = gsCabinetFolder.get();
        msSavedLogin = gsRequestLogin.get();
        gsCabinetFolder.set (mCabinets.getFullPathName());
        gsRequestLogin.set ("player@example.com");
        platform::setDownloadsFolder (mDownloads);
        // Addresses are recorded instead of opened, so no browser appears. The lambda holds this
        // fixture's pointer, which is why TearDown replaces the opener before the fixture is
        // destroyed.
        platform::setUrlOpener ([this] (const juce::String& url) { mOpened.add (url); });
        StoreConfig::create();
        gpStoreConfig->msCabinetPackageServer = server().getCabinetPackageServer();
        gpStoreConfig->msPreviewCabinetServer = server().getPreviewCabinetServer();
        gpStoreConfig->msCabinetInfoServer = server().getCabinetInfoServer();
        gpStoreConfig->mbLoaded = true;
        worker = std::make_unique<DownloadUpdateThread>();
        worker->addListener (&listener);
    }

    void TearDown() override
    {
        // The worker goes first, while the configuration and folders it works with still exist. It
        // still has the listener registered at this point, which is fine because the listener is a
        // fixture member and outlives it.
        worker.reset();
        StoreConfig::destroy();
        platform::setUrlOpener ({});
        platform::setDownloadsFolder ({});
        gsCabinetFolder.set (msSavedCabinetFolder);
        gsRequestLogin.set (msSavedLogin);
        StoreServerTest::TearDown();
    }

    // Runs one pass for the requests already set on the worker. False means the thread was still
    // running after 20 seconds, and then the worker's fields must not be read. The short pump
    // after the end lets a notification still waiting in the message loop arrive before the tests
    // look at the count.
    bool runPass()
    {
        worker->launch();
        const bool ended = testhelpers::pumpUntil ([this] { return !worker->isThreadRunning(); }, 20000);
        testhelpers::pumpFor (10);
        return ended;
    }

    // Keeps the order of the worker's list, so comparing the result checks the order as well as
    // the content. The list is read without a lock: call this when the pass has ended or been
    // stopped.
    juce::StringArray cabinetListNames() const
    {
        juce::StringArray names;
        for (const auto& item : worker->mCabUpdateList)
            names.add (item.name);
        return names;
    }

    juce::File mRoot, mDownloads, mCabinets;
    juce::String msSavedCabinetFolder, msSavedLogin;
    juce::StringArray mOpened;
    CountingListener listener;
    std::unique_ptr<DownloadUpdateThread> worker;
};

TEST_F (DownloadUpdateThreadTest, ThePluginCheckAsksWithTheLoginAndFindsTheNewerInstaller)
{
    // The length 13 covers the text without its terminating zero.
    const juce::MemoryBlock installer ("setup program", 13);
    const auto address = updatetest::serveInstaller (server(), "Orbalune Setup 5.bin", installer);
    worker->requestPluginUpdateCheck();
    ASSERT_TRUE (runPass());
    EXPECT_EQ (listener.calls, 1);

    const auto requests = server().getRequestsTo ("/modules/pmLicenses/update.php");
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].queryValue ("device"), "obl");
    // The version is written out here, so a change to the version the worker sends has to be made
    // here too.
    EXPECT_EQ (requests[0].queryValue ("ver"), "4.4.4");
    EXPECT_EQ (requests[0].queryValue ("login"), "player@example.com");
    EXPECT_EQ (requests[0].queryValue ("format"), "pellamar-suite");

    const auto& update = worker->mPluginUpdate;
    EXPECT_EQ (update.state, UpdateInfo::kAvailable);
    EXPECT_EQ (update.name, "Vandrel Orbalune");
    EXPECT_EQ (update.version, "5.0.0");
    EXPECT_EQ (update.changeLog, "New cabinets.");
    EXPECT_EQ (update.url.toString (true), address);
    // The local file takes its name from the installer, blanks included, and lies directly in the
    // redirected Downloads folder.
    EXPECT_EQ (update.downloadFile, mDownloads.getChildFile ("Orbalune Setup 5.bin"));
    // The requests are cleared at the end of a pass.
    EXPECT_FALSE (worker->mbCheckPluginUpdate.load());
}

// The installer is verified by its digest in either letter case and left in
// the Downloads folder; "install" only opens the product's download page.
TEST_F (DownloadUpdateThreadTest, AVerifiedInstallerIsKeptAndNeverStarted)
{
    // A real script, so that starting it would show: run with the Downloads folder as its working
    // directory it would create a file named "started", which the test looks for. The length 24
    // leaves out the terminating zero.
    const juce::MemoryBlock installer ("#!/bin/sh\ntouch started\n", 24);
    for (const bool upperCase : {false, true})
    {
        SCOPED_TRACE (upperCase);
        // Without this the second round would find the first round's installer in place and would
        // not download it again, leaving the upper-case digest untested for a fresh download.
        mDownloads.deleteRecursively();
        const auto digest = juce::MD5 (installer).toHexString();
        updatetest::serveInstaller (server(), "Setup.sh", installer, "4.5.0",
                                    upperCase ? digest.toUpperCase() : digest);
        // Both requests are set before one launch: the pass first finds the installer and then
        // downloads it.
        worker->requestPluginUpdateCheck();
        worker->requestPluginDownload();
        ASSERT_TRUE (runPass());
        const auto file = mDownloads.getChildFile ("Setup.sh");
        EXPECT_EQ (worker->mPluginUpdate.state, UpdateInfo::kDownloaded);
        EXPECT_TRUE (worker->mbPluginDownloadFinished.load());
        EXPECT_EQ (worker->mdProgress.load(), 1.0);
        juce::MemoryBlock got;
        ASSERT_TRUE (file.loadFileAsData (got));
        EXPECT_EQ (got, installer);
        EXPECT_FALSE (mDownloads.getChildFile ("started").exists());
        EXPECT_FALSE (file.hasFileExtension ("part"));
    }

    // A second check finds the file there and offers to install it.
    server().clearRequests();
    worker->requestPluginUpdateCheck();
    worker->requestPluginDownload();
    ASSERT_TRUE (runPass());
    EXPECT_EQ (worker->mPluginUpdate.state, UpdateInfo::kDownloaded);
    // The file kept from the last round was accepted as it is: the state is "downloaded" although
    // the server saw no request for the installer.
    EXPECT_TRUE (server().getRequestsTo ("/installers/Setup.sh").empty());

    EXPECT_TRUE (worker->launchInstaller());
    // Comparing the whole array also proves that one address was opened and that the earlier
    // passes opened none.
    EXPECT_EQ (mOpened, juce::StringArray (platform::getProductDownloadPage()));
    EXPECT_FALSE (mDownloads.getChildFile ("started").exists());
}

TEST_F (DownloadUpdateThreadTest, AnInstallerThatFailsLeavesNoFileAndOffersARetry)
{
    const juce::MemoryBlock installer ("installer", 9);
    // The first case ties its fault to "/none", a path that is not requested here, so the reply is
    // whole and the digest alone is wrong. Its expected text stops before the computed digest.
    const struct
    {
        const char* what;
        juce::String digest;
        storetest::Fault fault;
        const char* error;
    } cases[] = {
        {"wrong digest",
         "0123456789abcdef0123456789abcdef",
         {"/none", "delay", {}, 0, 1, 0, -1},
         "Err Invalid MD5: waiting 0123456789abcdef0123456789abcdef but got "},
        {"not found", {}, {"/installers/*", "status", {}, 404, 0, 0, -1}, "Err 901 status: 404"},
        {"empty", {}, {"/installers/*", "zero-length", {}, 0, 0, 0, -1}, "Err 902"},
        {"cut short", {}, {"/installers/*", "truncated", {}, 0, 0, 0, -1}, "Err 905"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        updatetest::serveInstaller (server(), "Setup.bin", installer, "4.5.0", c.digest);
        server().clearFaults();
        server().addFault (c.fault);
        worker->requestPluginUpdateCheck();
        worker->requestPluginDownload();
        // Taken just before the pass, so a line logged by an earlier case cannot satisfy this one.
        testhelpers::LogMark mark;
        ASSERT_TRUE (runPass());
        EXPECT_EQ (worker->mPluginUpdate.state, UpdateInfo::kAvailable);
        // "Finished" means that the attempt is over, not that it succeeded; the state, back at
        // available, tells the failure.
        EXPECT_TRUE (worker->mbPluginDownloadFinished.load());
        EXPECT_TRUE (testhelpers::containsInOrder (mark.lines(), {c.error}));
        // Hidden files are counted too, so a leftover temporary file would show here.
        EXPECT_EQ (mDownloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
        EXPECT_FALSE (worker->launchInstaller());
    }
    EXPECT_TRUE (mOpened.isEmpty());
}

// A stop while the installer arrives: the download is cut short, the state
// goes back to available (so a retry downloads again) and nothing is left.
TEST_F (DownloadUpdateThreadTest, AStopDuringTheInstallerDownloadLeavesItAvailable)
{
    const juce::MemoryBlock installer (4000, true);
    updatetest::serveInstaller (server(), "Setup.bin", installer);
    server().addFault ({"/installers/*", "slow", {}, 0, 200, 100, -1});
    worker->requestPluginUpdateCheck();
    worker->requestPluginDownload();
    testhelpers::LogMark mark;
    worker->launch();
    // Progress above 0 shows that the installer has begun to arrive. Stopping earlier could hit
    // the check or an unanswered request, which would not give the "cut short" line expected
    // below.
    ASSERT_TRUE (testhelpers::pumpUntil ([this] { return worker->mdProgress.load() > 0.0; }, 10000));
    EXPECT_TRUE (worker->stop (5000));
    testhelpers::pumpFor (20);
    EXPECT_TRUE (testhelpers::containsInOrder (mark.lines(), {"Err 905"})) << mark.since();
    EXPECT_FALSE (testhelpers::containsInOrder (mark.lines(), {"Err 901"}));
    EXPECT_EQ (worker->mPluginUpdate.state, UpdateInfo::kAvailable);
    // The pump after the stop gave a late notification the chance to arrive, so 0 means that none
    // was sent.
    EXPECT_EQ (listener.calls, 0);
    EXPECT_EQ (mDownloads.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
}

TEST_F (DownloadUpdateThreadTest, TheCabinetCheckListsOnlyPackagesMissingOrChanged)
{
    const auto same = updatetest::makePackage ("Same");
    const auto changed = updatetest::makePackage ("Changed");
    // "Resized" is served with the bytes of "Same"; its local copy below is one byte longer, so
    // the size has to be compared as well as the sums.
    updatetest::servePackages (
        server(),
        {{"Same", same}, {"Changed", changed}, {"Resized", same}, {"Missing", updatetest::makePackage ("Missing")}});
    mCabinets.createDirectory();
    mCabinets.getChildFile ("Same.pmcab").replaceWithData (same.getData(), same.getSize());
    mCabinets.getChildFile ("Changed.pmcab").replaceWithData (same.getData(), same.getSize());
    // The right sums but another size: a byte of zero changes neither sum.
    juce::MemoryBlock resized (same);
    resized.append ("\0", 1);
    mCabinets.getChildFile ("Resized.pmcab").replaceWithData (resized.getData(), resized.getSize());

    worker->requestCabinetUpdateCheck();
    ASSERT_TRUE (runPass());
    // The names come in the order the server lists them, with "Same" dropped. That puts "Missing"
    // at index 2, which the last check relies on.
    EXPECT_EQ (cabinetListNames(), juce::StringArray ({"Changed", "Resized", "Missing"}));
    const auto requests = server().getRequestsTo ("/modules/pmLicenses/update.php");
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].queryValue ("os"), platform::getUpdateOperatingSystemName());
    EXPECT_EQ (requests[0].queryValue ("login"), "player@example.com");
    EXPECT_EQ (worker->mCabUpdateList[2].url.toString (true), server().getCabinetPackageServer() + "Missing.pmcab");
}

// Each way a package can fail, with its line; the packages that failed stay
// listed, the ones installed leave the list and are unpacked.
TEST_F (DownloadUpdateThreadTest, PackagesAreCheckedInOrderAndFailuresStayListed)
{
    const auto good = updatetest::makePackage ("Good");
    auto bad = updatetest::makePackage ("Bad");
    // The optional third and fourth values change what the server announces, not the bytes.
    // "Resized" claims 12 bytes and fails on its size; "Summed" passes -1, which leaves the size
    // right, and so gets as far as the sums "1;2". "Also Good" comes last to show that failures do
    // not end the stage.
    std::vector<updatetest::Package> packages = {
        {"Good", good},
        {"Gone", updatetest::makePackage ("Gone")},
        {"Empty", updatetest::makePackage ("Empty")},
        {"Cut", updatetest::makePackage ("Cut")},
        {"Resized", updatetest::makePackage ("Resized"), 12},
        {"Summed", updatetest::makePackage ("Summed"), -1, "1;2"},
        {"Also Good", updatetest::makePackage ("Also Good")},
    };
    updatetest::servePackages (server(), packages);
    server().addFault ({"/packages/Gone.pmcab", "status", {}, 404, 0, 0, -1});
    server().addFault ({"/packages/Empty.pmcab", "zero-length", {}, 0, 0, 0, -1});
    server().addFault ({"/packages/Cut.pmcab", "truncated", {}, 0, 0, 0, -1});

    worker->requestCabinetUpdateCheck();
    worker->requestCabinetInstall();
    testhelpers::LogMark mark;
    ASSERT_TRUE (runPass());
    EXPECT_EQ (listener.calls, 1);
    // The lines follow the order of the packages. The downloaded size is taken from packages[4],
    // so "Resized" has to stay at that index.
    EXPECT_TRUE (testhelpers::containsInOrder (
        mark.lines(),
        {"Err 911 404", "Err 912", "Err 915",
         "Err 918 Resized.pmcab: downloaded[" + juce::String ((int)packages[4].bytes.getSize()) + "] expected [12]",
         "Err 917 cabName = Summed.pmcab"}));
    EXPECT_EQ (cabinetListNames(), juce::StringArray ({"Gone", "Empty", "Cut", "Resized", "Summed"}));
    for (const char* name : {"Good", "Also Good"})
    {
        // An installed package leaves two files: the .pmcab itself and the .obl unpacked from it.
        EXPECT_TRUE (mCabinets.getChildFile (juce::String (name) + ".pmcab").existsAsFile()) << name;
        EXPECT_TRUE (mCabinets.getChildFile (juce::String (name) + ".obl").existsAsFile()) << name;
    }
    for (const char* name : {"Gone", "Empty", "Cut", "Resized", "Summed"})
        EXPECT_FALSE (mCabinets.getChildFile (juce::String (name) + ".pmcab").exists()) << name;
    // No temporary file is left in the cabinet folder.
    EXPECT_EQ (mCabinets.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    EXPECT_EQ (worker->maInstalledPackages.size(), 2);
    juce::ignoreUnused (bad);
}

TEST_F (DownloadUpdateThreadTest, TwoOfThreeInstalledKeepTheThirdForARetry)
{
    updatetest::servePackages (server(), {{"One", updatetest::makePackage ("One")},
                                          {"Two", updatetest::makePackage ("Two")},
                                          {"Three", updatetest::makePackage ("Three")}});
    // The final 1 limits the fault to the first request, so the retry gets a whole reply without
    // the faults being cleared.
    server().addFault ({"/packages/Two.pmcab", "status", {}, 500, 0, 0, 1});
    worker->requestCabinetUpdateCheck();
    worker->requestCabinetInstall();
    ASSERT_TRUE (runPass());
    EXPECT_EQ (cabinetListNames(), juce::StringArray ({"Two"}));

    // The retry: the list as it was left, without a new check.
    worker->requestCabinetInstall();
    ASSERT_TRUE (runPass());
    EXPECT_TRUE (worker->mCabUpdateList.isEmpty());
    EXPECT_TRUE (mCabinets.getChildFile ("Two.obl").existsAsFile());
}

// A stop while the third of five packages arrives ends the stage: the list
// keeps all five and nobody is told.
TEST_F (DownloadUpdateThreadTest, AStopDuringTheThirdOfFivePackagesKeepsTheList)
{
    std::vector<updatetest::Package> packages;
    for (const char* name : {"P1", "P2", "P3", "P4", "P5"})
        packages.push_back ({name, updatetest::makePackage (name)});
    updatetest::servePackages (server(), packages);
    // Slows the third package alone; the first two arrive at normal speed.
    server().addFault ({"/packages/P3.pmcab", "slow", {}, 0, 200, 64, -1});
    worker->requestCabinetUpdateCheck();
    worker->requestCabinetInstall();
    worker->launch();
    // The request for P3 shows that P1 and P2 have been dealt with. The 50 ms that follow let the
    // slow reply get under way before the stop.
    ASSERT_TRUE (
        testhelpers::pumpUntil ([this] { return !server().getRequestsTo ("/packages/P3.pmcab").empty(); }, 20000));
    testhelpers::pumpFor (50);
    EXPECT_TRUE (worker->stop (5000));
    testhelpers::pumpFor (20);
    EXPECT_EQ (listener.calls, 0);
    // P1 and P2 are still listed although their turn was over: a stopped stage leaves the list
    // untouched, while one that runs to its end removes what it installed.
    EXPECT_EQ (cabinetListNames(), juce::StringArray ({"P1", "P2", "P3", "P4", "P5"}));
    EXPECT_TRUE (worker->mbInstallCabinetUpdates.load()); // left set for the next launch
    EXPECT_FALSE (mCabinets.getChildFile ("P3.pmcab").exists());
}
} // namespace
