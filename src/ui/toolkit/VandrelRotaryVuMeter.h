// The needle meter: one frame of a 50-frame film strip for a linear level in
// a range, rising at once and falling by a few frames per update, with a clip
// LED over the face. Repaints only when the needle moves.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VandrelRotaryVuMeter : public juce::Component
{
public:
    static constexpr int kNumFrames = 50;

    explicit VandrelRotaryVuMeter (const juce::String& name);
    ~VandrelRotaryVuMeter() override;

    // Frames stacked top to bottom, frame 0 the needle at rest.
    void setNeedleStrip (const juce::Image& strip);
    void setClipLedImage (const juce::Image& image);
    // The level range the needle spans; falls 2 frames per update from then on.
    void setRange (float minimum, float maximum);
    void setScale (float scale);
    float getScale() const { return mfScale; }

    void setLevel (float linear);
    // The frame the needle aims at for a level, before the fall limit.
    int targetFrame (float linear) const;

    int getShownFrame() const { return miShownFrame; }
    int getFrameWidth() const { return miFrameWidth; }
    int getFrameHeight() const { return miFrameHeight; }
    int getNumFrames() const { return miNumFrames; }
    juce::ImageComponent& getClipLed() { return mClipLed; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    float mfScale = 0.0f;
    int miFrameWidth = 0;
    int miFrameHeight = 0;
    int miNumFrames = 0;
    juce::Image mNeedleStrip;
    juce::ImageComponent mClipLed{"clip LED Image comp"};
    float mfMinimum = 0.0f;
    float mfMaximum = 0.0f;
    int miRelease = 1;
    int miSmoothingSteps = 1;
    int miShownFrame = 0;
    int miStepCounter = 0;
    int miHeldFrame = 0;
    int miIncrement = 0;
    bool mbClip = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelRotaryVuMeter)
};
