// The Arcade power-amp knob: a rotary slider from 0 to 30 drawn entirely
// from pictures at its own scale: background, a 31-frame knob, an "on"
// picture while it is above 0, and the tube's 16-frame glow. Nothing is
// drawn while the scale is 0.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class PowerAmpSlider : public juce::Slider
{
public:
    static constexpr int kNumKnobFrames = 31;
    static constexpr int kNumGlowFrames = 16;
    static constexpr int kNumTubes = 5;
    static constexpr int kNumTubeFrames = 15;

    explicit PowerAmpSlider (const juce::String& name);

    void setBackgroundImage (const juce::Image& image);
    void setOnImage (const juce::Image& image);
    // Also sets the range 0 to 30 in steps of 1.
    void setKnobStrip (const juce::Image& strip);
    void setGlowStrip (const juce::Image& strip);
    // Five 15-frame strips of one size, drawn under the glow for the
    // selected tube.
    void setTubeImages (const std::array<juce::Image, kNumTubes>& images);
    // -1 for none (the default); anything outside the tubes is none.
    void setSelectedTube (int tube);
    int getSelectedTube() const { return miSelectedTube; }

    int getNumKnobFrames() const { return mKnob.numFrames; }
    void setScale (float scale);
    float getScale() const { return mfScale; }

    // The frames paint draws for a value.
    static int knobFrameFor (double value);
    static int glowFrameFor (double value);

    void paint (juce::Graphics& g) override;

private:
    struct Picture
    {
        juce::Image image;
        int x = 0, y = 0;
    };
    struct Strip
    {
        juce::Image image;
        int numFrames = 0, frameWidth = 0, frameHeight = 0;
        int x = 0, y = 0;
    };

    void drawPicture (juce::Graphics& g, const Picture& picture) const;
    void drawFrame (juce::Graphics& g, const juce::Image& image, int frame, int numFrames, int frameWidth,
                    int frameHeight, int x, int y) const;

    Picture mBackground;
    Picture mOn;
    Strip mKnob;
    Strip mGlow;
    std::array<juce::Image, kNumTubes> mTubes;
    int miTubeFrames = 0, miTubeFrameWidth = 0, miTubeFrameHeight = 0, miTubeX = 0, miTubeY = 0;
    int miSelectedTube = -1;
    int miNumTubes = 0;
    float mfScale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PowerAmpSlider)
};
