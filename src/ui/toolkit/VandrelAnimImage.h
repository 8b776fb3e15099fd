// A 31-frame film strip played on a timer that the owner starts (the
// channel editor's wait icon), each frame stretched over the component.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VandrelAnimImage : public juce::Component, public juce::Timer
{
public:
    static constexpr int kNumFrames = 31;

    explicit VandrelAnimImage (const juce::String& name);
    ~VandrelAnimImage() override;

    // Frames stacked top to bottom.
    void setFilmStrip (const juce::Image& strip);
    // The next frame, back to the first after the last; repaints.
    void nextFrame();

    int getCurrentFrame() const { return miCurrentFrame; }
    int getNumFrames() const { return miNumFrames; }
    int getFrameWidth() const { return miFrameWidth; }
    int getFrameHeight() const { return miFrameHeight; }

    void timerCallback() override { nextFrame(); }
    void paint (juce::Graphics& g) override;

private:
    int miNumFrames = 0;
    juce::Image mStrip;
    bool mbHorizontal = false;
    int miFrameWidth = 0;
    int miFrameHeight = 0;
    int miCurrentFrame = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelAnimImage)
};
