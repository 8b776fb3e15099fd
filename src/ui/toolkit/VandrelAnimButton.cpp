/*
 * Turns a value its owner keeps into one frame of a film strip and draws that frame. updateFrame,
 * run by the timer or directly by the owner, reads the source through whichever of the two
 * pointers is set, converts it to a frame number and asks for a repaint if that number changed.
 * paintButton never reads the source; it draws from the stored frame number alone.
 */
#include "ui/toolkit/VandrelAnimButton.h"

#include <cmath>

VandrelAnimButton::VandrelAnimButton (const juce::String& name, const double* source)
    : juce::Button (name), mpSource (source)
{
}

VandrelAnimButton::VandrelAnimButton (const juce::String& name, const std::atomic<double>* source)
    : juce::Button (name), mpAtomicSource (source)
{
}

VandrelAnimButton::~VandrelAnimButton()
{
    stopTimer();
}

void VandrelAnimButton::setSource (const double* source)
{
    // Setting one pointer clears the other, as readSource prefers the atomic and would otherwise
    // keep reading it.
    mpSource = source;
    mpAtomicSource = nullptr;
}

void VandrelAnimButton::setSource (const std::atomic<double>* source)
{
    mpSource = nullptr;
    mpAtomicSource = source;
}

void VandrelAnimButton::setFilmStrip (const juce::Image& strip)
{
    mStrip = strip;
    miNumFrames = kNumFrames;
    miFrameWidth = mbHorizontal ? strip.getWidth() / kNumFrames : strip.getWidth();
    // A strip 40 wide and 1240 high gives frames of 40 x 40; one under 31 high gives height 0, and
    // paintButton then draws nothing.
    miFrameHeight = mbHorizontal ? strip.getHeight() : strip.getHeight() / kNumFrames;
    miCurrentFrame = juce::jlimit (0, miNumFrames - 1, miCurrentFrame);
}

double VandrelAnimButton::readSource() const
{
    if (mpAtomicSource != nullptr)
        return mpAtomicSource->load (std::memory_order_relaxed);
    return mpSource != nullptr ? *mpSource : 0.0;
}

int VandrelAnimButton::frameForValue (double value) const
{
    if (miNumFrames <= 0)
        return 0;
    const int last = miNumFrames - 1;
    const double position = value * (double)last;
    // NaN and anything below 0 are the first frame.
    if (!(position > 0.0))
        return 0;
    if (position >= (double)last)
        return last;
    // With the default rounding mode 0.25 gives 7.5 and frame 8, while 0.75 gives 22.5 and frame
    // 22.
    return (int)std::nearbyint (position);
}

void VandrelAnimButton::updateFrame()
{
    const int frame = frameForValue (readSource());
    if (frame != miCurrentFrame)
    {
        miCurrentFrame = frame;
        repaint();
    }
}

void VandrelAnimButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (!mStrip.isValid() || miFrameWidth <= 0 || miFrameHeight <= 0)
        return;
    // The check above has to come first: without a strip miNumFrames is 0 and the upper limit here
    // would be -1.
    const int frame = juce::jlimit (0, miNumFrames - 1, miCurrentFrame);
    const int sourceX = mbHorizontal ? miFrameWidth * frame : 0;
    const int sourceY = mbHorizontal ? 0 : miFrameHeight * frame;
    g.drawImage (mStrip, 0, 0, (int)((float)miFrameWidth * mfScale), (int)((float)miFrameHeight * mfScale), sourceX,
                 sourceY, miFrameWidth, miFrameHeight);
}
