#include "ui/editor/UpdateDialogComponent.h"

#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "network/DownloadUpdateThread.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelDrawableButton.h"

namespace
{
constexpr int W = UpdateDialogComponent::kPictureWidth;
constexpr int kButtonY = 700;
// The buttons show their 112 x 26 picture pixel for pixel, which is twice
// that in the panel's nominal coordinates.
constexpr int kButtonWidth = 224;
constexpr int kButtonHeight = 52;
constexpr int kMediumFont = 2;
const juce::Colour kTextColour (0xff1d1f24);

juce::Font mediumFont()
{
    return getEmbeddedFont (kMediumFont, false);
}
} // namespace

UpdateDialogComponent::UpdateDialogComponent (VandrelProcess* processor, DownloadUpdateThread* worker)
    : mpProcessor (processor), mpWorker (worker != nullptr ? worker : &gDownloadUpdateThread)
{
    setName ("UpdateDialog");
    mfGuiScale = kScale;
    mBackground = getInterfacePicture ("update_dialog_background.png");
    const auto buttons = getInterfacePicture ("update_button.png");
    if (buttons.isValid())
    {
        const int frameHeight = buttons.getHeight() / 2;
        mButtonNormal = buttons.getClippedImage ({0, 0, buttons.getWidth(), frameHeight});
        mButtonHighlighted = buttons.getClippedImage ({0, frameHeight, buttons.getWidth(), frameHeight});
    }

    mpStatusLabel = std::make_unique<juce::Label> ("UpdateBoxLabel", "Update");
    mpStatusLabel->setEditable (false);
    mpStatusLabel->setFont (mediumFont());
    mpStatusLabel->setColour (juce::Label::textColourId, kTextColour);
    mpStatusLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*mpStatusLabel);

    mpStartupToggle = std::make_unique<juce::ToggleButton> ("Check for update at startup");
    mpStartupToggle->setName ("UpdateBoxToggleButton");
    mpStartupToggle->setColour (juce::ToggleButton::textColourId, kTextColour);
    mpStartupToggle->setColour (juce::ToggleButton::tickColourId, kTextColour);
    mpStartupToggle->setColour (juce::ToggleButton::tickDisabledColourId, kTextColour.withAlpha (0.6f));
    mpStartupToggle->setToggleState (mpProcessor != nullptr && mpProcessor->mbUpdateAlerts, juce::dontSendNotification);
    mpStartupToggle->addListener (this);
    addAndMakeVisible (*mpStartupToggle);

    mpLaterButton = makeButton ("LaterButton", "LaterLabel", "Later");
    mpOkButton = makeButton ("OKButton", "OKLabel", "OK");
    mpDownloadButton = makeButton ("DownloadButton", "DownloadLabel", "Download & install");

    mpNotesEditor = std::make_unique<juce::TextEditor> ("Update Text");
    mpNotesEditor->setMultiLine (true, true);
    mpNotesEditor->setReadOnly (true);
    mpNotesEditor->setCaretVisible (false);
    mpNotesEditor->setScrollbarsShown (true);
    mpNotesEditor->setFont (mediumFont());
    mpNotesEditor->setColour (juce::TextEditor::textColourId, kTextColour);
    mpNotesEditor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha (0.6f));
    mpNotesEditor->setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffbfc4cc));
    addChildComponent (*mpNotesEditor);

    mpProgressBar = std::make_unique<juce::ProgressBar> (mdShownProgress);
    mpProgressBar->setName ("UpdateProgressBar");
    addChildComponent (*mpProgressBar);

    setSize (scaleCoordinate (kPictureWidth, kScale), scaleCoordinate (kPictureHeight, kScale));
}

UpdateDialogComponent::~UpdateDialogComponent()
{
    stopTimer();
    if (isCurrentlyModal (false))
        exitModalState (-1);
}

std::unique_ptr<VandrelDrawableButton>
UpdateDialogComponent::makeButton (const juce::String& name, const juce::String& labelName, const juce::String& text)
{
    auto button = std::make_unique<VandrelDrawableButton> (name);
    button->setClickingTogglesState (false);
    button->setButtonImages (mButtonNormal, mButtonHighlighted, mButtonHighlighted);
    button->setCaption (labelName, text);
    if (auto* caption = button->getCaptionLabel())
    {
        caption->setFont (mediumFont());
        caption->setColour (juce::Label::textColourId, juce::Colour (0xff411385));
    }
    button->addListener (this);
    addChildComponent (*button);
    return button;
}

void UpdateDialogComponent::setButtonAction (VandrelDrawableButton& button, const juce::String& name,
                                             const juce::String& text)
{
    button.setName (name);
    button.setCaptionText (text);
}

void UpdateDialogComponent::setStatusText (const juce::String& text, juce::Justification justification)
{
    if (mpStatusLabel->getJustificationType() != justification)
        mpStatusLabel->setJustificationType (justification);
    mpStatusLabel->setText (text, juce::dontSendNotification);
}

void UpdateDialogComponent::setNotesText (const juce::String& text)
{
    mpNotesEditor->setText (text, false);
    mpNotesEditor->setVisible (true);
}

void UpdateDialogComponent::showContacting()
{
    setVisible (true);
    toFront (false);
    setStatusText ("Contacting Internet server...", juce::Justification::centred);
    mpOkButton->setVisible (true);
    mpNotesEditor->setVisible (false);
    mpLaterButton->setVisible (false);
    mpDownloadButton->setVisible (false);
    mpProgressBar->setVisible (false);
    enterModalStateOnce();
}

void UpdateDialogComponent::showNoUpdate()
{
    setVisible (true);
    toFront (false);
    setStatusText ("No Update Available", juce::Justification::centred);
    mpOkButton->setVisible (true);
    mpNotesEditor->setVisible (false);
    mpLaterButton->setVisible (false);
    mpDownloadButton->setVisible (false);
    mpProgressBar->setVisible (false);
    enterModalStateOnce();
}

void UpdateDialogComponent::showUpdateAvailable()
{
    setVisible (true);
    toFront (false);
    const auto& update = mpWorker->mPluginUpdate;
    if (update.state == UpdateInfo::kAvailable)
    {
        setStatusText ("A new " + update.name + " update is available online. Do you want to download and install it ?",
                       juce::Justification::topLeft);
        setButtonAction (*mpDownloadButton, "Plugin Download & install", "Download");
    }
    else if (update.state == UpdateInfo::kDownloaded)
    {
        setStatusText ("The " + update.name +
                           " update was downloaded but was not installed. Do you want to install it now ?",
                       juce::Justification::topLeft);
        setButtonAction (*mpDownloadButton, "Plugin Install", "Install");
    }
    if (update.changeLog.isNotEmpty())
        setNotesText (update.changeLog);

    mpOkButton->setVisible (false);
    // Labelled "Later" again: a failure before may have left "Cancel".
    setButtonAction (*mpLaterButton, "Plugin Later", "Later");
    mpLaterButton->setVisible (true);
    mpDownloadButton->setVisible (true);
    mpProgressBar->setVisible (false);
    enterModalStateOnce();
}

// The offer follows "Contacting..." in the same modal state; entering it a
// second time is refused by the framework (an assertion).
void UpdateDialogComponent::enterModalStateOnce()
{
    if (!isCurrentlyModal (false))
        enterModalState (true);
}

juce::String UpdateDialogComponent::installerLocationText() const
{
    const auto file = mpWorker->mPluginUpdate.downloadFile;
    return "\nThe setup file is here:\n" + file.getFullPathName();
}

void UpdateDialogComponent::showDownloadResult()
{
    if (!mpWorker->mbPluginDownloadFinished.load())
        return;
    const auto& update = mpWorker->mPluginUpdate;
    if (update.state == UpdateInfo::kAvailable)
    {
        showRetryOffer();
        return;
    }
    setStatusText ("Download " + update.name +
                       " has succeeded.\nTo run the update, launch the setup process and close your DAW." +
                       installerLocationText(),
                   juce::Justification::centred);
    mpNotesEditor->setVisible (false);
    mpProgressBar->setVisible (false);
    mpLaterButton->setVisible (false);
    mpDownloadButton->setVisible (false);
    mpOkButton->setVisible (true);
}

void UpdateDialogComponent::showRetryOffer()
{
    setStatusText ("Failed to download the plug-in update " + mpWorker->mPluginUpdate.name +
                       ".\nDo you want to try again?",
                   juce::Justification::topLeft);
    mpNotesEditor->setVisible (false);
    setButtonAction (*mpLaterButton, "Cancel", "Cancel");
    mpLaterButton->setVisible (true);
    setButtonAction (*mpDownloadButton, "Retry", "Retry");
    mpDownloadButton->setVisible (true);
    mpProgressBar->setVisible (false);
}

void UpdateDialogComponent::close()
{
    stopTimer();
    setVisible (false);
    exitModalState (0);
    if (auto* parent = getParentComponent())
        parent->repaint();
}

void UpdateDialogComponent::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    writeLog (gsLogText, 3, "buttonClicked %s", button->getName().toRawUTF8());

    if (button == mpStartupToggle.get())
    {
        if (mpProcessor != nullptr)
        {
            mpProcessor->mbUpdateAlerts = mpStartupToggle->getToggleState();
            mpProcessor->saveConfig();
        }
        return;
    }
    if (button == mpOkButton.get() ||
        (button == mpLaterButton.get() && (button->getName() == "Plugin Later" || button->getName() == "Cancel")))
    {
        close();
        return;
    }
    if (button != mpDownloadButton.get())
        return;

    if (button->getName() == "Plugin Install")
    {
        mpWorker->launchInstaller();
        setStatusText ("To run the update, close your DAW and launch the setup process." + installerLocationText(),
                       juce::Justification::topLeft);
        mpNotesEditor->setVisible (false);
        mpProgressBar->setVisible (false);
        mpLaterButton->setVisible (false);
        mpDownloadButton->setVisible (false);
        mpOkButton->setVisible (true);
        return;
    }

    mdShownProgress = 0.0;
    mpProgressBar->setVisible (true);
    mpDownloadButton->setVisible (false);
    mpLaterButton->setVisible (false);
    // The flag of an earlier download must not end this one's wait, also
    // when a pass still runs that will serve the request (the download stage
    // sets the flag again at its end).
    mpWorker->mbPluginDownloadFinished = false;
    mpWorker->requestPluginDownload();
    mpWorker->launch();
    startTimer (kTimerIntervalMs);
}

void UpdateDialogComponent::timerCallback()
{
    mdShownProgress = mpWorker->mdProgress.load();
    if (mpWorker->mbPluginDownloadFinished.load())
    {
        stopTimer();
        showDownloadResult();
    }
    else if (!mpWorker->isThreadRunning())
    {
        // The pass ended without serving the request (stopped, or past that
        // stage already): offer the retry rather than wait for ever.
        stopTimer();
        showRetryOffer();
    }
}

void UpdateDialogComponent::resized()
{
    setScaledLabelBounds (mpStatusLabel.get(), 160, 60, W - 320, 344, 36.0f);
    setScaledTextEditorBounds (mpNotesEditor.get(), 160, 160, W - 320, 464, 30.0f, 0);
    mpNotesEditor->setIndents (scaled (30), scaled (30) / 2);
    setScaledBounds (mpProgressBar.get(), 160, 640, W - 320, 40);
    const struct
    {
        VandrelDrawableButton* button;
        int x;
    } buttons[] = {{mpLaterButton.get(), 160},
                   {mpDownloadButton.get(), W - kButtonWidth - 160},
                   {mpOkButton.get(), W / 2 - kButtonWidth / 2}};
    for (const auto& b : buttons)
    {
        setScaledBounds (b.button, b.x, kButtonY, kButtonWidth, kButtonHeight);
        setScaledLabelBounds (b.button->getCaptionLabel(), 0, 0, kButtonWidth, kButtonHeight, 36.0f);
    }
    setScaledBounds (mpStartupToggle.get(), 160, 770, W - 320, 48);
}

void UpdateDialogComponent::paint (juce::Graphics& g)
{
    if (mBackground.isValid())
        g.drawImage (mBackground, getLocalBounds().toFloat());
    else
        g.fillAll (juce::Colour (0xff2c2f35));
}
