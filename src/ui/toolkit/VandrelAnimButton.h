// A button that shows one frame of a 31-frame film strip, chosen by a value
// from 0 to 1 that its owner keeps (a download's progress). The owner starts
// the timer while the value moves, or calls updateFrame itself.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class VandrelAnimButton : public juce::Button, private juce::Timer
{
public:
    static constexpr int kNumFrames = 31;

    // The source is read, never owned; it must outlive the button or be
    // cleared with setSource first. A value another thread writes is given
    // as an atomic.
    VandrelAnimButton (const juce::String& name, const double* source);
    VandrelAnimButton (const juce::String& name, const std::atomic<double>* source);
    ~VandrelAnimButton() override;

    void setSource (const double* source);
    void setSource (const std::atomic<double>* source);

    // Frames stacked top to bottom.
    void setFilmStrip (const juce::Image& strip);
    void setScale (float scale) { mfScale = scale; }
    float getScale() const { return mfScale; }

    // The frame for the source value: value x 30 rounded, a tie to the even
    // frame, kept within the strip. Repaints only when the frame changes.
    void updateFrame();
    // The frame of a value, 0 without a strip.
    int frameForValue (double value) const;

    int getNumFrames() const { return miNumFrames; }
    int getFrameWidth() const { return miFrameWidth; }
    int getFrameHeight() const { return miFrameHeight; }
    int getCurrentFrame() const { return miCurrentFrame; }

    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;

protected:
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    void timerCallback() override { updateFrame(); }
    double readSource() const;

    int miNumFrames = 0;
    juce::Image mStrip;
    float mfScale = 0.0f;
    bool mbHorizontal = false;
    int miFrameWidth = 0;
    int miFrameHeight = 0;
    int miCurrentFrame = 0;
    const double* mpSource = nullptr;
    const std::atomic<double>* mpAtomicSource = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelAnimButton)
};
