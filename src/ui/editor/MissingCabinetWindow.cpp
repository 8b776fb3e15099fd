/*
 * Asks whether to fetch missing cabinets and runs the download as a small state machine polled by
 * a timer. The Download button requests the install, launches the worker and starts the timer. The
 * worker's end of pass then either brings the question back or moves the state to validating. The
 * next tick hands the installed packages to the catalogue, and the tick after that closes the
 * dialog. The worker is shared, so mbRunning marks a pass this window started and makes the window
 * ignore others.
 */
#include "ui/editor/MissingCabinetWindow.h"

#include "cabinets/CabinetCatalogue.h"
#include "core/Logging.h"

namespace
{
constexpr int W = PellamarDialogWindow::kWidth;

// Cuts at the last backslash, then at the last slash, so paths of either style work. Only the last
// extension goes: "C:\Cabs\Twin.v2.cab" gives "Twin.v2".
juce::String packageNameOf (const juce::String& path)
{
    const auto name = path.fromLastOccurrenceOf ("\\", false, false).fromLastOccurrenceOf ("/", false, false);
    return name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
}
} // namespace

DownloadMissingCabWindow::DownloadMissingCabWindow (DownloadUpdateThread* worker)
    : PellamarDialogWindow ("Download missing Pellamar Cabinets"),
      mpWorker (worker != nullptr ? worker : &gDownloadUpdateThread)
{
    hideHelpLinks();
    hideSocialLinks();

    mpTitleLabel = addTitleLabel ("Download missing Pellamar Cabinets");
    mpTitleLabel->setBounds (0, 23, W, 23);
    mpMessageLabel = addTextLabel ("Label", "The following cabinets are missing. Do you want to download them ?",
                                   {30, 60, W - 60, 24}, juce::Justification::centred);

    mpCabinetList = std::make_unique<juce::TextEditor> ("List Of Cabinets");
    mpCabinetList->setFont (mTextFont);
    mpCabinetList->setMultiLine (true, true);
    mpCabinetList->setReadOnly (true);
    mpCabinetList->setCaretVisible (false);
    mpCabinetList->setScrollbarsShown (true);
    mpCabinetList->setScrollBarThickness (15);
    mpCabinetList->setColour (juce::TextEditor::textColourId, juce::Colours::black);
    mpCabinetList->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xfff4f5f7));
    mpCabinetList->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffbfc4cc));
    mpCabinetList->setBounds (200, 90, W - 400, 112);
    mpCabinetList->addListener (this);
    getMainComponent().addAndMakeVisible (*mpCabinetList);

    // The missing packages the catalogue found, and those the worker lists
    // (changed or newly owned ones), each once.
    auto paths = gMissingCabinetPackages;
    // paths is a copy, so adding to it leaves the catalogue's own list alone. The match is on the
    // bare name and is case-sensitive.
    for (const auto& item : mpWorker->mCabUpdateList)
    {
        const auto name = item.name;
        bool listed = false;
        for (const auto& p : paths)
            listed = listed || packageNameOf (p) == name;
        if (!listed)
            paths.add (item.downloadFile.getFullPathName());
    }
    mpCabinetList->setText (listTextOf (paths), false);

    mpProgressLabel = addTextLabel ("Progress Bar label", {}, {130, 210, 350, 20}, juce::Justification::centred);
    // The bar keeps a reference to mdProgress and polls it, so writing that member is enough to
    // move it. The member is declared before the bar and so outlives it.
    mpProgressBar = std::make_unique<juce::ProgressBar> (mdProgress);
    mpProgressBar->setName ("Progress Bar");
    mpProgressBar->setBounds (130, 240, 350, 20);
    getMainComponent().addChildComponent (*mpProgressBar);

    mpLaterButton = addTextButton ("Later", {130, 270, 100, 24});
    mpDownloadButton = addTextButton ("Download", {380, 270, 100, 24});
    mpDownloadButton->setConnectedEdges (0);
    mpDownloadButton->setWantsKeyboardFocus (true);

    // mbRunning is still false here, so the end of a pass begun elsewhere changes nothing in this
    // window.
    mpWorker->addListener (this);
    miState = kDownloading;
}

DownloadMissingCabWindow::~DownloadMissingCabWindow()
{
    // The worker can outlive the window and must not call a destroyed listener.
    mpWorker->removeListener (this);
    stopTimer();
}

// Sorts without regard to case and keeps duplicates: "/a/Beta.cab" and "/b/alpha.cab" give
// "alpha", then "Beta".
juce::String DownloadMissingCabWindow::listTextOf (const juce::StringArray& packagePaths)
{
    juce::StringArray names;
    for (const auto& path : packagePaths)
        names.add (packageNameOf (path));
    names.sort (true);
    return names.joinIntoString ("\n");
}

void DownloadMissingCabWindow::windowShown()
{
    // JUCE can give the keyboard focus only to a component that is on screen.
    if (mpDownloadButton->isShowing())
        mpDownloadButton->grabKeyboardFocus();
}

void DownloadMissingCabWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // A disabled button means a pass is under way, and Return must not start a second one.
    if (mpDownloadButton->isEnabled())
        buttonClicked (mpDownloadButton.get());
}

void DownloadMissingCabWindow::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == mpLaterButton.get())
    {
        exitModalState (kResultLater);
        return;
    }
    if (button != nullptr && button == mpDownloadButton.get())
    {
        writeLog (gsLogText, 3, "buttonClicked Download");
        mdProgress = 0.0;
        mpProgressBar->setVisible (true);
        mpProgressLabel->setVisible (true);
        mpDownloadButton->setEnabled (false);
        mpLaterButton->setEnabled (false);
        // Set before the launch: a pass that ended at once would otherwise be dropped by
        // downloadFinished as not belonging to this window.
        mbRunning = true;
        // The request goes in before the launch, so the pass finds it when it starts.
        mpWorker->requestCabinetInstall();
        mpWorker->launch();
        startTimer (kTimerIntervalMs);
        return;
    }
    PellamarDialogWindow::buttonClicked (button);
}

void DownloadMissingCabWindow::timerCallback()
{
    // A successful run goes 1, 2, 3: the tick in state 2 takes the packages in and sets 3, and the
    // next one, about 50 ms later, closes the window.
    switch (miState)
    {
        case kDownloading:
            mdProgress = mpWorker->mdProgress.load();
            mpProgressLabel->setText ("Downloading cabinets...", juce::dontSendNotification);
            // A pass that ended without telling (stopped) must not leave the
            // window waiting with both buttons disabled.
            if (mbRunning && !mpWorker->isThreadRunning())
            {
                // Cleared so that the retry is offered once; the timer goes on ticking in this
                // state while the user decides.
                mbRunning = false;
                offerRetry();
            }
            break;
        case kValidating:
            mpProgressLabel->setText ("Validating new cabinets...", juce::dontSendNotification);
            takeInInstalledPackages();
            break;
        case kFinished:
        default:
            // Stopped before the modal state ends, so that no further tick ends it again.
            stopTimer();
            juce::Desktop::getInstance().getMainMouseSource().showMouseCursor (juce::MouseCursor::NormalCursor);
            exitModalState (kResultInstalled);
            break;
    }
}

void DownloadMissingCabWindow::takeInInstalledPackages()
{
    juce::Array<ExpectedCabinet> downloaded;
    for (const auto& path : mpWorker->maInstalledPackages)
        downloaded.add ({path, {}});
    auto steps = installedPackageSteps();
    steps.unpackPackage = nullptr; // the worker unpacked them
    try
    {
        // An exception is logged and the state still advances; otherwise each tick would try the
        // same packages again.
        addDownloadedCabinets (downloaded, steps);
    }
    catch (const std::exception& e)
    {
        writeLogAlways (gsLogText, "Downloaded cabinets not taken in: %s", e.what());
    }
    // Emptied so that a later take-in does not add these packages a second time.
    mpWorker->maInstalledPackages.clear();
    mdProgress = 1.0;
    miState = kFinished;
}

void DownloadMissingCabWindow::offerRetry()
{
    // What is still in the worker's list counts as failed. One entry picks the singular text; 0,
    // as a stopped pass may leave, or 3 picks the plural. The state stays kDownloading, so
    // Download can start over by the same route.
    const int failed = mpWorker->mCabUpdateList.size();
    mpMessageLabel->setText (failed == 1 ? "Failed to download this cab file. Do you want to try again?"
                                         : "Failed to download these cab files. Do you want to try again?",
                             juce::dontSendNotification);
    juce::String names;
    for (const auto& item : mpWorker->mCabUpdateList)
        names << item.name << "\n";
    mpCabinetList->setText (names, false);
    mpProgressBar->setVisible (false);
    mpProgressLabel->setVisible (false);
    mpLaterButton->setEnabled (true);
    mpDownloadButton->setEnabled (true);
    repaint();
}

void DownloadMissingCabWindow::downloadFinished()
{
    if (!mbRunning)
        return;
    // Lets a call from the worker's thread touch components; on the message thread the lock is
    // granted at once.
    const juce::MessageManagerLock lock;
    mbRunning = false;
    if (!mpWorker->mCabUpdateList.isEmpty())
    {
        offerRetry();
        return;
    }
    // Only the state changes here; the timer does the take-in on the message thread.
    miState = kValidating;
}
