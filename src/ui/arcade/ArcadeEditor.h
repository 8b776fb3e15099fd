// Page 1 of the editor frame: the Arcade editor. So far the page's frame
// alone: its window size at each GUI scale and its subscription to the
// processor's events; its controls come later.
#pragma once

#include "core/EventHandlers.h"
#include "ui/toolkit/ResizableEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VandrelProcess;

class ArcadeEditor : public juce::AudioProcessorEditor, public ResizableEditor, public AsyncEventHandler::Listener
{
public:
    // Channel A's and channel B's room pictures side by side, at scale 1.0.
    static constexpr int kDesignWidth = 2199;
    static constexpr int kDesignHeight = 1260;

    explicit ArcadeEditor (VandrelProcess& processor);
    ~ArcadeEditor() override;

    // Takes the scale and sizes the page and the frame around it; a scale
    // other than 0.5, 0.75 or 1.0 keeps the size.
    void setGuiScale (float scale);

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void eventReceived (const juce::Message& message) override;

private:
    VandrelProcess* processor;
    int miWindowWidth = 0, miWindowHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArcadeEditor)
};
