// The Arcade strip slider: a rotary slider drawn from a background picture,
// an optional overlay strip (a scale that lights up with the value) and a
// knob strip whose frame count sets the range, all at the slider's own
// scale. Nothing is drawn while the scale is 0.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BackgroundSlider : public juce::Slider
{
public:
    explicit BackgroundSlider (const juce::String& name);

    void setBackgroundImage (const juce::Image& image);
    // Vertical strip; the range becomes 0 to numFrames - 1 in steps of 1.
    void setKnobStrip (const juce::Image& strip, int numFrames);
    // Vertical strip; reversed counts the frames from the end.
    void setOverlayStrip (const juce::Image& strip, int numFrames, bool reversed);
    void setKnobPosition (int x, int y);
    // The overlay's place on the Arcade faces, (146, 17).
    void setOverlayPosition();
    // Maximum - minimum of the range, rounded.
    int getNumSteps() const;
    void setScale (float scale);
    float getScale() const { return mfScale; }

    // The frames paint draws for the slider's value; -1 without a strip.
    int overlayFrame() const;
    int knobFrame() const;

    void paint (juce::Graphics& g) override;

private:
    void drawFrame (juce::Graphics& g, const juce::Image& image, int frame, int frameWidth, int frameHeight, int x,
                    int y) const;

    juce::Image mBackground;
    juce::Image mOverlayStrip;
    juce::Image mKnobStrip;
    bool mbOverlayVertical = true;
    int miOverlayFrames = 0, miOverlayFrameWidth = 0, miOverlayFrameHeight = 0;
    bool mbKnobVertical = true;
    int miKnobFrames = 0, miKnobFrameWidth = 0, miKnobFrameHeight = 0;
    int miKnobX = 0, miKnobY = 0;
    int miOverlayX = 0, miOverlayY = 0;
    bool mbOverlayReversed = false;
    float mfScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundSlider)
};
