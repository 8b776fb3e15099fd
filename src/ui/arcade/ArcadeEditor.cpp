#include "ui/arcade/ArcadeEditor.h"

#include "core/Logging.h"
#include "core/VandrelProcess.h"

ArcadeEditor::ArcadeEditor (VandrelProcess& p) : juce::AudioProcessorEditor (p), processor (&p)
{
    writeLog (gsLogText, 1, "ArcadeEditor constructor");
    setGuiScale (p.mfGuiSizeRatio);
    p.mEventHandler.addListener (this);
}

ArcadeEditor::~ArcadeEditor()
{
    writeLog (gsLogText, 1, "~ArcadeEditor()");
    processor->mEventHandler.removeListener (this);
}

void ArcadeEditor::setGuiScale (float scale)
{
    if (scale != 0.5f && scale != 0.75f && scale != 1.0f)
        return;
    mfGuiScale = scale;
    miWindowWidth = scaleCoordinate (kDesignWidth, scale);
    miWindowHeight = scaleCoordinate (kDesignHeight, scale);
    setSize (miWindowWidth, miWindowHeight);
    if (auto* frame = processor->getActiveEditor())
        frame->setSize (miWindowWidth, miWindowHeight);
}

void ArcadeEditor::paint (juce::Graphics& g)
{
    // Channel A's half and channel B's half until their room pictures come.
    g.fillAll (juce::Colour (0xff17181b));
    g.setColour (juce::Colour (0xff26282d));
    g.fillRect (getLocalBounds().removeFromRight (getWidth() / 2));
}

void ArcadeEditor::eventReceived (const juce::Message&) {}
