#include "ui/editor/SimulationInterface.h"

#include "core/Logging.h"
#include "core/VandrelProcess.h"
#include "ui/toolkit/InterfacePictures.h"

namespace
{
juce::Image loadBackgroundPicture()
{
    auto picture = getInterfacePicture ("simulation_background.png");
    if (picture.isValid())
        return picture;
    // A missing picture (logged by the loader) leaves a plain page of the
    // same size, so the layout stays the same.
    juce::Image plain (juce::Image::RGB, SimulationInterface::kBackgroundWidth, SimulationInterface::kBackgroundHeight,
                       false);
    juce::Graphics g (plain);
    g.fillAll (juce::Colour (0xff1b1c1f));
    return plain;
}
} // namespace

SimulationInterface::SimulationInterface (VandrelProcess& p) : juce::AudioProcessorEditor (p), processor (&p)
{
    writeLog (gsLogText, 1, "SimulationInterface constructor");
    setBufferedToImage (true);
    setScale (p.mfGuiSizeRatio);
    p.mEventHandler.addListener (this);
    p.addImpulseUpdatedListener (this);
}

SimulationInterface::~SimulationInterface()
{
    writeLog (gsLogText, 1, "~SimulationInterface()");
    processor->mEventHandler.removeListener (this);
    processor->removeImpulseUpdatedListener (this);
}

void SimulationInterface::setScale (float scale)
{
    mfGuiScale = scale;
    mBackground = loadBackgroundPicture();
    struct Row
    {
        float scale;
        int channelEditorHeight, mixerAreaHeight;
    };
    static constexpr Row kRows[] = {{0.5f, 385, 125}, {0.75f, 578, 188}, {1.0f, 770, 250}};
    for (const auto& row : kRows)
        if (row.scale == scale)
        {
            miChannelEditorHeight = row.channelEditorHeight;
            miMixerAreaHeight = row.mixerAreaHeight;
        }
    miEditorWidth = miChannelEditorWidth = miBackgroundDrawnWidth = scaleCoordinate (mBackground.getWidth(), scale);
    miBackgroundDrawnHeight = scaleCoordinate (mBackground.getHeight(), scale);
    setSize (miBackgroundDrawnWidth, miBackgroundDrawnHeight);
    if (auto* frame = processor->getActiveEditor())
        frame->setSize (miBackgroundDrawnWidth, miBackgroundDrawnHeight);
}

void SimulationInterface::paint (juce::Graphics& g)
{
    g.drawImage (mBackground, 0, 0, miBackgroundDrawnWidth, miBackgroundDrawnHeight, 0, 0, mBackground.getWidth(),
                 mBackground.getHeight());
}

void SimulationInterface::eventReceived (const juce::Message&) {}

void SimulationInterface::impulseUpdated (int) {}
