#include "ui/store/VendariaEditor.h"

#include "core/Logging.h"
#include "core/VandrelProcess.h"

VendariaEditor::VendariaEditor (VandrelProcess& p) : juce::AudioProcessorEditor (p), processor (&p)
{
    writeLog (gsLogText, 1, "VendariaEditor constructor");
    setGuiScale (p.mfGuiSizeRatio);
    p.mEventHandler.addListener (this);
}

VendariaEditor::~VendariaEditor()
{
    writeLog (gsLogText, 1, "~VendariaEditor()");
    processor->mEventHandler.removeListener (this);
}

void VendariaEditor::setGuiScale (float scale)
{
    // The page pictures are drawn at each scale; these are their sizes.
    struct Row
    {
        float scale;
        int width, height;
    };
    static constexpr Row kRows[] = {{0.5f, 976, 475}, {0.75f, 1464, 713}, {1.0f, 1951, 950}};
    for (const auto& row : kRows)
        if (row.scale == scale)
        {
            mfGuiScale = scale;
            miPageWidth = row.width;
            miPageHeight = row.height;
        }
    setSize (miPageWidth, miPageHeight);
    if (auto* frame = processor->getActiveEditor())
        frame->setSize (miPageWidth, miPageHeight);
}

void VendariaEditor::paint (juce::Graphics& g)
{
    // Until the page picture comes.
    g.fillAll (juce::Colour (0xff15161a));
}

void VendariaEditor::eventReceived (const juce::Message&) {}
