// The viewport the mixer is shown in: every wheel notch moves it by the same
// single step whatever the device reports, and the page keys reach the viewed
// component.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VandrelViewport : public juce::Viewport
{
public:
    explicit VandrelViewport (const juce::String& name);

    // The framework turns a delta of 1/14 into one single step.
    static constexpr float kWheelNotch = 1.0f / 14.0f;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelViewport)
};
