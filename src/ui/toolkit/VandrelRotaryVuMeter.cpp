/*
 * Maps a linear level to a frame number and paints that frame of the strip stretched over the
 * whole component. setLevel asks targetFrame for the goal, limits the fall in the held frame, and
 * moves the shown frame after it; paint reads only the shown frame. Until a strip is set there are
 * no frames, so the target stays 0 and nothing is drawn.
 */
#include "ui/toolkit/VandrelRotaryVuMeter.h"

#include "ui/toolkit/ResizableEditor.h"

#include <cmath>

VandrelRotaryVuMeter::VandrelRotaryVuMeter (const juce::String& name) : juce::Component (name)
{
    setBufferedToImage (true);
    mClipLed.setImagePlacement (juce::RectanglePlacement::centred);
    mClipLed.setInterceptsMouseClicks (false, false);
    addChildComponent (mClipLed);
}

VandrelRotaryVuMeter::~VandrelRotaryVuMeter()
{
    removeChildComponent (&mClipLed);
}

void VandrelRotaryVuMeter::setNeedleStrip (const juce::Image& strip)
{
    mNeedleStrip = strip;
    miNumFrames = kNumFrames;
    miFrameWidth = strip.getWidth();
    // Integer division: a strip 5000 pixels high gives frames of 100, and one with fewer than 50
    // rows gives 0, which paint takes as nothing to draw.
    miFrameHeight = strip.getHeight() / kNumFrames;
    const int last = miNumFrames - 1;
    // Both frame counters outlive a change of strip, so they are brought back into its range.
    miShownFrame = juce::jlimit (0, last, miShownFrame);
    miHeldFrame = juce::jlimit (0, last, miHeldFrame);
    repaint();
}

void VandrelRotaryVuMeter::setClipLedImage (const juce::Image& image)
{
    mClipLed.setImage (image, juce::RectanglePlacement::centred);
    resized();
}

void VandrelRotaryVuMeter::setRange (float minimum, float maximum)
{
    mfMinimum = minimum;
    mfMaximum = maximum;
    miRelease = 2;
    miSmoothingSteps = 1;
}

void VandrelRotaryVuMeter::setScale (float scale)
{
    if (scale == mfScale)
        return;
    mfScale = scale;
    resized();
}

int VandrelRotaryVuMeter::targetFrame (float linear) const
{
    const int last = juce::jmax (0, miNumFrames - 1);
    // NaN rests the needle.
    if (!(linear > mfMinimum))
        return 0;
    // With equal bounds a level above them returns here, so the division below never sees a zero
    // span.
    if (linear >= mfMaximum)
        return last;
    // In a range of 0 to 1, a level of 0.5 gives 24.5, which rounds to the even frame 24 in the
    // default rounding mode.
    const float position = ((linear - mfMinimum) / (mfMaximum - mfMinimum)) * (float)last;
    return juce::jlimit (0, last, (int)std::nearbyint (position));
}

void VandrelRotaryVuMeter::setLevel (float linear)
{
    const int target = targetFrame (linear);
    if (target < miHeldFrame)
        miHeldFrame = juce::jmax (0, miHeldFrame - miRelease);
    else
        miHeldFrame = target;

    const int steps = juce::jmax (1, miSmoothingSteps);
    if (++miStepCounter >= steps)
    {
        miStepCounter = 0;
        // With one smoothing step this is the whole distance, so the shown frame reaches the held
        // one in the same call.
        miIncrement = (miHeldFrame - miShownFrame) / steps;
    }
    if (miIncrement != 0)
    {
        miShownFrame = juce::jlimit (0, juce::jmax (0, miNumFrames - 1), miShownFrame + miIncrement);
        repaint();
    }
    mClipLed.setVisible (mbClip);
}

void VandrelRotaryVuMeter::resized()
{
    // The LED's size comes from its picture, so a new picture needs a new layout as much as a new
    // scale does.
    const auto image = mClipLed.getImage();
    mClipLed.setBounds (scaleCoordinate (134, mfScale), scaleCoordinate (55, mfScale),
                        scaleCoordinate (image.getWidth(), mfScale), scaleCoordinate (image.getHeight(), mfScale));
}

void VandrelRotaryVuMeter::paint (juce::Graphics& g)
{
    if (!mNeedleStrip.isValid() || miFrameWidth <= 0 || miFrameHeight <= 0)
        return;
    const int frame = juce::jlimit (0, miNumFrames - 1, miShownFrame);
    g.drawImage (mNeedleStrip, 0, 0, getWidth(), getHeight(), 0, miFrameHeight * frame, miFrameWidth, miFrameHeight);
}
