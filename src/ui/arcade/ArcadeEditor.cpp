// The Arcade page's construction, GUI scale and destruction.
#include "ui/arcade/ArcadeEditor.h"

#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "presets/MainTreatment.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PellamarDialogWindow.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

namespace
{
// Frame k of the store sign's strip: the unlit normal, over and down looks,
// then the lit ones.
juce::Image storeSignFrame (int k)
{
    const auto strip = getInterfacePicture ("arcade_store_sign.png");
    if (!strip.isValid())
        return {};
    const int h = strip.getHeight() / 6;
    return strip.getClippedImage ({0, k * h, strip.getWidth(), h}).createCopy();
}

void setStoreSign (VandrelDrawableButton* button, bool lit)
{
    if (button == nullptr)
        return;
    const int first = lit ? 3 : 0;
    button->setButtonImages (storeSignFrame (first), storeSignFrame (first + 1), storeSignFrame (first + 2));
}

// Deletes a component's children, the last first. Only the page's own
// containers are emptied this way: widgets own their inner parts.
void deleteChildrenOf (juce::Component& parent)
{
    while (parent.getNumChildComponents() > 0)
    {
        auto* child = parent.getChildComponent (parent.getNumChildComponents() - 1);
        parent.removeChildComponent (child);
        delete child;
    }
}
} // namespace

ArcadeEditor::ArcadeEditor (VandrelProcess& p) : juce::AudioProcessorEditor (p)
{
    writeLog (gsLogText, 1, "ArcadeEditor constructor");

    mpProcessor = &p;
    mpPresetManager = p.mpMainTreatment.get();
    if (mpPresetManager != nullptr)
        msPresetFolder = mpPresetManager->getPresetFolder();
    mbConnectionCheckPending = false;

    // The look and feel becomes the process-wide default and stays so after
    // the page has gone; the next page installs its own.
    mpLookAndFeel = VandrelLookAndFeel::createForEditor (*this, p.mfGuiSizeRatio);
    mpLookAndFeel->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff411385));
    mpLookAndFeel->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    mpLookAndFeel->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    mTooltipWindow->setLookAndFeel (mpLookAndFeel.get());

    addKeyListener (this);

    for (int s = 0; s < 2; ++s)
    {
        miListPosition[s] = p.getCabSelected (s).masterIndex;
        miRow1Position[s] = miRow3Position[s] = -1;
        miPanelState[s] = 0;
    }

    buildComponents();

    setStoreSign (mpVendariaButton, false);
    mbStoreButtonLit = false;

    p.mEventHandler.addListener (this);
    repaint();

    // The Arcade browser never lists user impulses.
    auto& filter = p.mFilterThread;
    if (filter.getTypeFilter (2))
    {
        filter.setTypeFilter (2, false);
        filter.requestUpdate (true);
    }
    else if (filter.getPassState() == 2)
    {
        syncSideWithLists (0);
        syncSideWithLists (1);
    }

    if (gInternetInfosThread.giStoreInfoState.load() == 2 && gInternetInfosThread.mbStoreInfoLoaded)
        updateStoreButtonImages();

    updateCartButtons (0);
    updateCartButtons (1);

    fillMainControlLists();

    for (int s = 0; s < 2; ++s)
    {
        showBrowserPanel (s, 0);
        updateBrowserList (s, 4);
        updateBrowserList (s, 1);
        updateBrowserList (s, 2);
    }

    mAnimator.addChangeListener (this);
    setGuiScale (p.mfGuiSizeRatio);
}

ArcadeEditor::~ArcadeEditor()
{
    writeLog (gsLogText, 1, "~ArcadeEditor()");

    // A dialog on show goes first; its late callback is cancelled below,
    // before the framework delivers it.
    if (mpCurrentWindow != nullptr)
    {
        auto window = std::move (mpCurrentWindow);
        window.reset();
    }

    // The browser panels hold their rows and the information texts.
    for (int side = 0; side < 2; ++side)
        for (juce::Component* panel : {(juce::Component*)mpFlyCaseEmpty[side], (juce::Component*)mpFlyCaseInfos[side]})
            if (panel != nullptr)
                deleteChildrenOf (*panel);
    deleteChildrenOf (*this);

    mpProcessor->mEventHandler.removeListener (this);

    mAnimator.removeChangeListener (this);
    mAnimator.cancelAllAnimations (false);

    for (auto& side : mpCabinetMenus)
        for (auto& menus : side)
            menus.reset();

    if (mpModalManager != nullptr)
    {
        mpModalManager->mbCancelled = true;
        mpModalManager->mpEditor = nullptr;
        mpModalManager = nullptr;
    }
    mpCurrentWindow.reset();

    delete mpGlowShadow;
    mpGlowShadow = nullptr;
    delete mpGlowLight;
    mpGlowLight = nullptr;

    removeKeyListener (this);
    // The look and feel stays the default; only the references that would
    // outlive it are dropped.
    if (&mTooltipWindow->getLookAndFeel() == mpLookAndFeel.get())
        mTooltipWindow->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

void ArcadeEditor::setGuiScale (float scale)
{
    mfGuiScale = scale;

    if (mpProcessor->getTotalNumOutputChannels() == 1)
        for (auto* pan : mpOutputPan)
            if (pan != nullptr)
                pan->setVisible (false);

    const int w = mRoomPictureA.getWidth() + mRoomPictureB.getWidth();
    const int h = mRoomPictureA.getHeight();
    if (scale == 0.5f || scale == 0.75f)
    {
        miWindowWidth = scaleCoordinate (w, scale);
        miWindowHeight = scaleCoordinate (h, scale);
    }
    else if (scale == 1.0f)
    {
        miWindowWidth = w;
        miWindowHeight = h;
    }

    const bool linked = mpProcessor->isPairLinked (0);
    const int width = linked ? miWindowWidth / 2 : miWindowWidth;
    // setBounds lays the children out only when the size changes; a new
    // scale always needs the layout.
    const bool sameSize = getWidth() == width && getHeight() == miWindowHeight;
    setBounds (getX(), getY(), width, miWindowHeight);
    if (sameSize)
        resized();
    if (auto* frame = mpProcessor->getActiveEditor(); frame != nullptr && frame != this)
        frame->setBounds (frame->getX(), frame->getY(), width, miWindowHeight);
}

void ArcadeEditor::updateStoreButtonImages()
{
    const bool signedIn = gbSignedIn.load();
    if (signedIn && !mbStoreButtonLit)
    {
        setStoreSign (mpVendariaButton, true);
        mbStoreButtonLit = true;
    }
    else if (!signedIn && mbStoreButtonLit)
    {
        setStoreSign (mpVendariaButton, false);
        mbStoreButtonLit = false;
    }
}

void ArcadeEditor::paint (juce::Graphics&) {}

void ArcadeEditor::eventReceived (const juce::Message& message)
{
    if (const auto* event = dynamic_cast<const EventMessage*> (&message))
        handleAsyncEvent (event->type, event->argument);
}

void ArcadeEditor::showDialog (std::unique_ptr<PellamarDialogWindow> window, int windowType)
{
    if (window == nullptr)
        return;
    showEditorDialog (*this, *this, std::move (window), windowType);
}
