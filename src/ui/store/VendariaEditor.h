// Page 2 of the editor frame: the store. So far the page's frame alone: its
// size at each GUI scale and its subscription to the processor's events; the
// store lists, the cart and the sign-in come later.
#pragma once

#include "core/EventHandlers.h"
#include "ui/toolkit/ResizableEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VandrelProcess;

class VendariaEditor : public juce::AudioProcessorEditor, public ResizableEditor, public AsyncEventHandler::Listener
{
public:
    explicit VendariaEditor (VandrelProcess& processor);
    ~VendariaEditor() override;

    // The page picture's size at the scale (976 x 475, 1464 x 713 or
    // 1951 x 950); a scale other than 0.5, 0.75 or 1.0 keeps the size.
    void setGuiScale (float scale);

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void eventReceived (const juce::Message& message) override;

private:
    VandrelProcess* processor;
    int miPageWidth = 0, miPageHeight = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VendariaEditor)
};
