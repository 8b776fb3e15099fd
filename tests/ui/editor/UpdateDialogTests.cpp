// The update dialog: its states and button names, the download it drives
// against the local store server with a retry after a failure, the offer of
// an installer already there (never run: "Install" opens the download page),
// the start-up toggle, and the whole way from the main menu to a verified
// installer whose place the dialog names.
#include "network/UpdateTestData.h"
#include "ui/support/GuiFixture.h"

#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/StoreConfig.h"
#include "platform/UpdatePlatform.h"
#include "platform/UrlOpener.h"
#include "ui/editor/MainInterface.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/editor/UpdateDialogComponent.h"
#include "ui/toolkit/VandrelDrawableButton.h"

#include <gtest/gtest.h>

namespace
{
// What the dialog shows: the status text and which of its parts are visible,
// with the names and captions of the two action buttons.
struct Shown
{
    // The field order is the one that shownBy and the case table fill in by position, so a new
    // field has to go in at the same place in all three.
    juce::String status;
    // Five flags in a row: two values swapped in an initialiser still compile and then check the
    // wrong part.
    bool ok, later, download, notes, progress;
    juce::String laterName, downloadName, downloadCaption;
};

// isVisible() gives a component's own flag and not whether its parents show it, so the parts can
// be read even while the dialog itself is hidden.
Shown shownBy (const UpdateDialogComponent& d)
{
    return {d.getStatusLabel()->getText(),
            d.getOkButton()->isVisible(),
            d.getLaterButton()->isVisible(),
            d.getDownloadButton()->isVisible(),
            d.getNotesEditor()->isVisible(),
            d.getProgressBar()->isVisible(),
            d.getLaterButton()->getName(),
            d.getDownloadButton()->getName(),
            d.getDownloadButton()->getCaptionLabel()->getText()};
}

// The dialog alone in a window of the simulation page's size, with a worker
// of its own that the local store server serves.
class UpdateDialogTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A fatal assertion in the base SetUp leaves just that function, so the failure has to be
        // asked for here before anything is built on top of it.
        if (HasFatalFailure())
            return;
        mpServer = std::make_unique<storetest::LocalStoreServer>();
        ASSERT_TRUE (mpServer->isRunning());
        // This only forms a path. A test that needs a file there beforehand creates the folder
        // itself.
        mDownloads = juce::File (gsProductDataFolder.get()).getChildFile ("Downloads");
        platform::setDownloadsFolder (mDownloads);
        // Addresses are collected instead of reaching a browser. The function captures this
        // fixture, which is why TearDown replaces it before the fixture goes.
        platform::setUrlOpener ([this] (const juce::String& url) { mOpened.add (url); });
        mpWorker = std::make_unique<DownloadUpdateThread>();
        mpHost = std::make_unique<juce::Component> ("Host");
        mpHost->setBounds (0, 0, 1492, 765);
        mpHost->setVisible (true);
        mpHost->addToDesktop (0);
        mpDialog = std::make_unique<UpdateDialogComponent> (&processor(), mpWorker.get());
        // addChildComponent, unlike addAndMakeVisible, leaves the dialog hidden, so a test sees
        // the show methods make it visible. Centring works from the parent's size and therefore
        // comes after this.
        mpHost->addChildComponent (*mpDialog);
        mpDialog->setCentreRelative (0.5f, 0.5f);
    }

    // Takes things down from user to used: the dialog was given the worker's raw pointer and goes
    // before it, and the worker goes before the server it talks to. After a SetUp that stopped
    // early the resets of empty pointers do nothing.
    void TearDown() override
    {
        mpDialog.reset();
        mpHost.reset();
        mpWorker.reset();
        platform::setUrlOpener ({});
        platform::setDownloadsFolder ({});
        mpServer.reset();
        GuiTest::TearDown();
    }

    UpdateDialogComponent& dialog() { return *mpDialog; }

    // The worker's result of a plug-in check against the server.
    void checkForUpdate()
    {
        // The request is set before the thread is launched. The result is read once the thread has
        // stopped, and messages are pumped meanwhile so the message thread is not blocked.
        mpWorker->requestPluginUpdateCheck();
        mpWorker->launch();
        ASSERT_TRUE (pumpUntil ([this] { return !mpWorker->isThreadRunning(); }, 10000));
    }

    // OK stands for success and the download button, then named "Retry", for failure. This works
    // only after a click that has hidden both buttons; with either still showing it would return
    // at once with the old state. A timeout ends this helper but not the calling test, whose own
    // checks then fail.
    void waitForResult()
    {
        ASSERT_TRUE (pumpUntil (
            [this] { return dialog().getOkButton()->isVisible() || dialog().getDownloadButton()->isVisible(); },
            15000));
        pumpMessages (20);
    }

    std::unique_ptr<storetest::LocalStoreServer> mpServer;
    juce::File mDownloads;
    juce::StringArray mOpened;
    std::unique_ptr<DownloadUpdateThread> mpWorker;
    std::unique_ptr<juce::Component> mpHost;
    std::unique_ptr<UpdateDialogComponent> mpDialog;
};

TEST_F (UpdateDialogTest, EachStateShowsItsTextAndButtons)
{
    EXPECT_EQ (dialog().getWidth(), 554);
    EXPECT_EQ (dialog().getHeight(), 434);
    EXPECT_FALSE (dialog().isVisible());

    // The worker is never launched in this test. Its result is filled in by hand through this
    // reference, so no other thread writes to it while the dialog reads it.
    auto& update = mpWorker->mPluginUpdate;
    update.name = "Vandrel Orbalune";
    update.changeLog = "Version 5.0.0\n- Two new rooms\n- Faster cabinet loading";
    const struct
    {
        const char* what;
        // Run in the loop and not while the table is built, so each change to update.state takes
        // effect just before its own row is shown.
        std::function<void()> show;
        Shown expected;
        const char* snapshot;
    } cases[] = {
        {"contacting",
         [&] { dialog().showContacting(); },
         {"Contacting Internet server...", true, false, false, false, false, "LaterButton", "DownloadButton",
          "Download & install"},
         "update_dialog_contacting.png"},
        {"no update",
         [&] { dialog().showNoUpdate(); },
         {"No Update Available", true, false, false, false, false, "LaterButton", "DownloadButton",
          "Download & install"},
         "update_dialog_no_update.png"},
        {"available online",
         [&]
         {
             // The state is set first because showUpdateAvailable picks the wording and button
             // names from it: kAvailable gives "Plugin Download & install" here, kDownloaded gives
             // "Plugin Install" in the next row.
             update.state = UpdateInfo::kAvailable;
             dialog().showUpdateAvailable();
         },
         {"A new Vandrel Orbalune update is available online. Do you want to download and install it ?", false, true,
          true, true, false, "Plugin Later", "Plugin Download & install", "Download"},
         "update_dialog_available.png"},
        {"downloaded, not installed",
         [&]
         {
             update.state = UpdateInfo::kDownloaded;
             dialog().showUpdateAvailable();
         },
         {"The Vandrel Orbalune update was downloaded but was not installed. Do you want to install it now ?", false,
          true, true, true, false, "Plugin Later", "Plugin Install", "Install"},
         "update_dialog_downloaded.png"},
    };
    // The dialog is not closed between rows, so each state must also hide what the one before
    // left: "available online" has to remove the OK button that "no update" showed.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.show();
        pumpMessages (20);
        const auto shown = shownBy (dialog());
        EXPECT_EQ (shown.status, c.expected.status);
        EXPECT_EQ (shown.ok, c.expected.ok);
        EXPECT_EQ (shown.later, c.expected.later);
        EXPECT_EQ (shown.download, c.expected.download);
        EXPECT_EQ (shown.notes, c.expected.notes);
        EXPECT_EQ (shown.progress, c.expected.progress);
        // Names and captions count only for a visible button. The "LaterButton" and
        // "DownloadButton" entries of the first two rows are therefore never compared.
        if (c.expected.later)
        {
            EXPECT_EQ (shown.laterName, c.expected.laterName);
        }
        if (c.expected.download)
        {
            EXPECT_EQ (shown.downloadName, c.expected.downloadName);
            EXPECT_EQ (shown.downloadCaption, c.expected.downloadCaption);
        }
        EXPECT_TRUE (dialog().isVisible());
        EXPECT_EQ (topModal(), &dialog());
        snapshot (dialog(), c.snapshot);
    }
    // The last row has shown the notes, which must hold the change log with its line breaks
    // unchanged.
    EXPECT_EQ (dialog().getNotesEditor()->getText(), update.changeLog);

    // "No update" while the dialog is the modal one does not stack a second
    // modal state; Later closes with 0.
    const int modalCount = juce::ModalComponentManager::getInstance()->getNumModalComponents();
    dialog().showNoUpdate();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), modalCount);
    // Brings back the Later button, which showNoUpdate has hidden.
    dialog().showUpdateAvailable();
    click (*dialog().getLaterButton());
    pumpMessages (20);
    EXPECT_FALSE (dialog().isVisible());
    // One click has to leave no modal component at all; a second modal state stacked by the
    // repeated show calls would still be found here.
    EXPECT_EQ (topModal(), nullptr);
}

// A failed download offers "Retry" and "Cancel"; the retry starts the worker
// again and shows the progress bar; the verified installer is named with its
// place, and the plug-in never runs it.
TEST_F (UpdateDialogTest, AFailedDownloadOffersARetryThatEndsWithTheInstallersPlace)
{
    // Twenty bytes: ten for each line of the script, without the terminating zero. If it were run
    // it would create a file named "ran", which is looked for after the download.
    const juce::MemoryBlock installer ("#!/bin/sh\ntouch ran\n", 20);
    updatetest::serveInstaller (*mpServer, "Orbalune-5.0.0.run", installer);
    checkForUpdate();
    ASSERT_EQ (mpWorker->mPluginUpdate.state, UpdateInfo::kAvailable);
    dialog().showUpdateAvailable();
    pumpMessages (20);

    // Set after the check, so that the offer is already made when the download fails. Nothing else
    // changes on the server before the retry, which can succeed only if this fault no longer
    // applies to the second request.
    mpServer->addFault ({"/installers/*", "truncated", {}, 0, 0, 0, 1});
    click (*dialog().getDownloadButton());
    EXPECT_TRUE (dialog().getProgressBar()->isVisible());
    // Both action buttons are gone while the worker runs, and waitForResult depends on that to
    // tell the new result from the old offer.
    EXPECT_FALSE (dialog().getDownloadButton()->isVisible());
    EXPECT_FALSE (dialog().getLaterButton()->isVisible());
    waitForResult();
    auto shown = shownBy (dialog());
    EXPECT_EQ (shown.status, "Failed to download the plug-in update Vandrel Orbalune.\nDo you want to try again?");
    EXPECT_EQ (shown.downloadName, "Retry");
    EXPECT_EQ (shown.downloadCaption, "Retry");
    EXPECT_EQ (shown.laterName, "Cancel");
    // Shown has no field for this caption, so it is read from the button itself.
    EXPECT_EQ (dialog().getLaterButton()->getCaptionLabel()->getText(), "Cancel");
    EXPECT_FALSE (shown.progress);
    snapshot (dialog(), "update_dialog_retry.png");

    // The same button object as before, now under the name "Retry".
    click (*dialog().getDownloadButton());
    EXPECT_TRUE (dialog().getProgressBar()->isVisible());
    waitForResult();
    shown = shownBy (dialog());
    const auto file = mDownloads.getChildFile ("Orbalune-5.0.0.run");
    EXPECT_EQ (shown.status, "Download Vandrel Orbalune has succeeded.\nTo run the update, launch the setup process "
                             "and close your DAW.\nThe setup file is here:\n" +
                                 file.getFullPathName());
    EXPECT_TRUE (shown.ok);
    EXPECT_FALSE (shown.download || shown.later || shown.progress || shown.notes);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_FALSE (mDownloads.getChildFile ("ran").exists());
    // Downloading must not open the product page; that belongs to the "Install" offer.
    EXPECT_TRUE (mOpened.isEmpty());
    snapshot (dialog(), "update_dialog_success.png");

    click (*dialog().getOkButton());
    pumpMessages (20);
    EXPECT_FALSE (dialog().isVisible());
}

TEST_F (UpdateDialogTest, CancelAfterAFailureCloses)
{
    // No fault is added to the server here, so the transfer itself is not disturbed and the
    // failure has to come from what is served.
    updatetest::serveInstaller (*mpServer, "Setup.run", juce::MemoryBlock ("x", 1), "5.0.0",
                                "00000000000000000000000000000000");
    checkForUpdate();
    dialog().showUpdateAvailable();
    click (*dialog().getDownloadButton());
    waitForResult();
    ASSERT_EQ (dialog().getLaterButton()->getName(), "Cancel");
    click (*dialog().getLaterButton());
    pumpMessages (20);
    EXPECT_FALSE (dialog().isVisible());
    EXPECT_EQ (topModal(), nullptr);

    // The next offer says "Later" again, and a click on it closes.
    dialog().showUpdateAvailable();
    // The failure renamed these same button objects to "Cancel" and "Retry", so a new offer must
    // set names and captions again. No second check was made: the download name shows that the
    // worker's state is still kAvailable.
    EXPECT_EQ (dialog().getLaterButton()->getName(), "Plugin Later");
    EXPECT_EQ (dialog().getLaterButton()->getCaptionLabel()->getText(), "Later");
    EXPECT_EQ (dialog().getDownloadButton()->getName(), "Plugin Download & install");
    click (*dialog().getLaterButton());
    pumpMessages (20);
    EXPECT_FALSE (dialog().isVisible());
}

// An installer already downloaded and verified: "Install" opens the
// product's download page, names the file, and leaves only OK.
TEST_F (UpdateDialogTest, InstallOpensTheDownloadPageAndLeavesOnlyOk)
{
    const juce::MemoryBlock installer ("installer", 9);
    updatetest::serveInstaller (*mpServer, "Setup.run", installer);
    mDownloads.createDirectory();
    // Same name and same bytes as the served installer, put in place before the check, so that the
    // check reports kDownloaded instead of kAvailable.
    mDownloads.getChildFile ("Setup.run").replaceWithData (installer.getData(), installer.getSize());
    checkForUpdate();
    ASSERT_EQ (mpWorker->mPluginUpdate.state, UpdateInfo::kDownloaded);
    dialog().showUpdateAvailable();
    ASSERT_EQ (dialog().getDownloadButton()->getName(), "Plugin Install");
    click (*dialog().getDownloadButton());
    pumpMessages (20);
    // Comparing whole arrays also proves that the page was opened exactly once.
    EXPECT_EQ (mOpened, juce::StringArray (platform::getProductDownloadPage()));
    const auto shown = shownBy (dialog());
    EXPECT_TRUE (shown.status.startsWith ("To run the update, close your DAW and launch the setup process."));
    EXPECT_TRUE (shown.status.contains (mDownloads.getChildFile ("Setup.run").getFullPathName()));
    EXPECT_TRUE (shown.ok);
    EXPECT_FALSE (shown.download || shown.later || shown.progress || shown.notes);
}

TEST_F (UpdateDialogTest, TheStartupToggleRewritesTheConfigurationAtOnce)
{
    // Any state would do; the dialog just has to be showing for its toggle to be clicked.
    dialog().showNoUpdate();
    pumpMessages (20);
    auto* toggle = dialog().getStartupToggle();
    ASSERT_EQ (toggle->getToggleState(), processor().mbUpdateAlerts);
    // Both values are worked out before the first click. Starting from true the loop expects false
    // and then true, so the setting ends as it began.
    for (const bool expected : {!processor().mbUpdateAlerts, processor().mbUpdateAlerts})
    {
        click (*toggle);
        pumpMessages (10);
        EXPECT_EQ (processor().mbUpdateAlerts, expected);
        // Read from disk after each click, so a change kept in memory until later would fail here.
        const auto config = juce::parseXML (VandrelProcess::getConfigFile());
        ASSERT_NE (config, nullptr);
        const auto* element = config->getChildByName ("UpdateAlerts");
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->getIntAttribute ("Value"), expected ? 1 : 0);
    }
}
} // namespace

namespace
{
// The page in its frame with the local store server up before the processor
// is built, so that its sign-in and the update worker reach it.
class UpdateFromTheMainMenu : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        // These globals outlive the fixture, so they are saved before the server or the processor
        // can change them.
        mSavedStatus = gConnectThread.miStatus.load();
        mbSavedReachable = gbServerReachable.load();
        mbSavedSignedIn = gbSignedIn.load();
        mpServer = std::make_unique<storetest::LocalStoreServer>();
        ASSERT_TRUE (mpServer->isRunning());
        GuiTest::SetUp();
        if (HasFatalFailure())
            return;
        mDownloads = juce::File (gsProductDataFolder.get()).getChildFile ("Downloads");
        platform::setDownloadsFolder (mDownloads);
        platform::setUrlOpener ([this] (const juce::String& url) { mOpened.add (url); });
        // This worker is a global shared with other tests, unlike the one UpdateDialogTest owns,
        // so requests left over from earlier have to be cleared.
        gDownloadUpdateThread.resetRequests();
        // A fixed monitor area keeps the page's size independent of the machine's screen. It is
        // set, like the size values below, before the test creates the editor.
        SimulationInterface::setMonitorAreaOverride (juce::Rectangle<int> (0, 0, 1920, 1080));
        processor().setParameter (kDescArcadeMode, 0.0f);
        processor().mfGuiSizeRatio = 0.75f;
        processor().miGuiSize = 1;
    }

    void TearDown() override
    {
        // The editor goes first, while the processor it belongs to still exists. The worker is
        // stopped next, before its requests are reset and the server it may be reading from is
        // closed.
        mpEditor.reset();
        pumpMessages (20);
        if (gDownloadUpdateThread.isThreadRunning())
            gDownloadUpdateThread.stop (5000);
        gDownloadUpdateThread.resetRequests();
        SimulationInterface::setMonitorAreaOverride (std::nullopt);
        platform::setUrlOpener ({});
        platform::setDownloadsFolder ({});
        GuiTest::TearDown();
        mpServer.reset();
        // The sign-in against the server changed what the next tests read.
        gConnectThread.miStatus = mSavedStatus;
        gbServerReachable = mbSavedReachable;
        gbSignedIn = mbSavedSignedIn;
    }

    // Null until the frame holds the simulation page, also when there is no editor or other
    // content is shown, so it can serve as the condition of a wait.
    SimulationInterface* page() const
    {
        auto* frame = dynamic_cast<MainInterface*> (mpEditor.get());
        return frame != nullptr ? dynamic_cast<SimulationInterface*> (frame->getContent()) : nullptr;
    }

    std::unique_ptr<storetest::LocalStoreServer> mpServer;
    juce::File mDownloads;
    juce::StringArray mOpened;
    std::unique_ptr<juce::AudioProcessorEditor> mpEditor;
    int mSavedStatus = 0;
    bool mbSavedReachable = false, mbSavedSignedIn = false;
};

TEST_F (UpdateFromTheMainMenu, TheNewerVersionIsOfferedDownloadedVerifiedAndItsPlaceShown)
{
    const juce::MemoryBlock installer ("#!/bin/sh\ntouch ran\n", 20);
    updatetest::serveInstaller (*mpServer, "Orbalune-5.0.0.run", installer);

    mpEditor.reset (processor().createEditorIfNeeded());
    mpEditor->addToDesktop (0);
    mpEditor->setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return page() != nullptr; }, 3000));
    // The connection thread must have finished before the menu is used, so that the sign-in no
    // longer runs alongside the update check.
    ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }, 10000));
    pumpMessages (60);
    auto& p = *page();
    auto* dialog = findChild<UpdateDialogComponent> (p, "UpdateDialog");
    ASSERT_NE (dialog, nullptr);

    // Calls the menu's handler directly, without opening the menu. The contacting text is expected
    // at once, before any messages are pumped.
    p.handleMainMenuChoice (SimulationInterface::kMenuCheckForUpdates);
    EXPECT_TRUE (dialog->isVisible());
    EXPECT_EQ (dialog->getStatusLabel()->getText(), "Contacting Internet server...");
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getDownloadButton()->isVisible(); }, 15000))
        << dialog->getStatusLabel()->getText();
    EXPECT_EQ (dialog->getStatusLabel()->getText(),
               "A new Vandrel Orbalune update is available online. Do you want to download and install it ?");
    // The page places the dialog itself here, whereas UpdateDialogTest centres it by hand.
    EXPECT_EQ (dialog->getBounds(), juce::Rectangle<int> (554, 434).withCentre (p.getLocalBounds().getCentre()));
    snapshot (p, "update_dialog_in_page.png");

    click (*dialog->getDownloadButton());
    // A failed download shows "Retry" and no OK button, so it ends in this timeout.
    ASSERT_TRUE (pumpUntil ([&] { return dialog->getOkButton()->isVisible(); }, 15000));
    const auto file = mDownloads.getChildFile ("Orbalune-5.0.0.run");
    EXPECT_TRUE (dialog->getStatusLabel()->getText().startsWith ("Download Vandrel Orbalune has succeeded."));
    EXPECT_TRUE (dialog->getStatusLabel()->getText().endsWith (file.getFullPathName()));
    juce::MemoryBlock got;
    ASSERT_TRUE (file.loadFileAsData (got));
    EXPECT_EQ (got, installer);
    EXPECT_FALSE (mDownloads.getChildFile ("ran").exists());
    // A finished download moves the worker's result from kAvailable to kDownloaded, the state for
    // which the dialog offers "Install".
    EXPECT_EQ (gDownloadUpdateThread.mPluginUpdate.state, UpdateInfo::kDownloaded);

    click (*dialog->getOkButton());
    pumpMessages (30);
    EXPECT_FALSE (dialog->isVisible());
}
} // namespace
