// Page 0 of the editor frame: the full simulation editor. So far the page's
// frame alone: its size at each GUI scale, its background, and its
// subscriptions to the processor's events and impulse notifications; the
// channel editor, the mixer and the page's controls come later.
#pragma once

#include "core/ChannelTypes.h"
#include "core/EventHandlers.h"
#include "ui/toolkit/ResizableEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VandrelProcess;

class SimulationInterface : public juce::AudioProcessorEditor,
                            public AsyncEventHandler::Listener,
                            public ImpulseUpdatedListener,
                            public ResizableEditor
{
public:
    // The background picture's size at scale 1.0.
    static constexpr int kBackgroundWidth = 1990;
    static constexpr int kBackgroundHeight = 1020;

    explicit SimulationInterface (VandrelProcess& processor);
    ~SimulationInterface() override;

    // Takes the scale (0.5, 0.75 or 1.0) and the sizes that follow from it,
    // sizes itself to the drawn background and the frame around it to the same.
    void setScale (float scale);

    int getChannelEditorHeight() const noexcept { return miChannelEditorHeight; }
    int getMixerAreaHeight() const noexcept { return miMixerAreaHeight; }

    void paint (juce::Graphics& g) override;
    void resized() override {}

    void eventReceived (const juce::Message& message) override;
    void impulseUpdated (int channel) override;

private:
    VandrelProcess* processor;
    juce::Image mBackground;
    int miEditorWidth = 0, miMixerAreaHeight = 0, miChannelEditorWidth = 0, miChannelEditorHeight = 0;
    int miBackgroundDrawnWidth = 0, miBackgroundDrawnHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulationInterface)
};
