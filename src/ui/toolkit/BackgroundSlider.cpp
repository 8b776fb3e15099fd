/*
 * Paints a rotary slider from pictures: the background, then one overlay frame, then one knob
 * frame on top. Strips hold their frames stacked downwards, and the slider's value picks the
 * frame. Places and sizes are kept unscaled and multiplied only while painting, so a new scale
 * needs just a repaint. The range set by setKnobStrip also steers the overlay.
 */
#include "ui/toolkit/BackgroundSlider.h"

#include "core/Logging.h"
#include "ui/toolkit/ResizableEditor.h"

#include <cmath>

namespace
{
// round (x) with a tie to the even integer; NaN is 0.
int roundFrame (double x)
{
    // Limited before the cast, because converting a double outside int's range is undefined.
    return std::isnan (x) ? 0 : (int)std::nearbyint (juce::jlimit (-1.0e6, 1.0e6, x));
}
} // namespace

BackgroundSlider::BackgroundSlider (const juce::String& name)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    setName (name);
}

void BackgroundSlider::setBackgroundImage (const juce::Image& image)
{
    mBackground = image;
    repaint();
}

void BackgroundSlider::setKnobStrip (const juce::Image& strip, int numFrames)
{
    // Zero would divide by zero below. The strip set before stays in use.
    if (numFrames < 1)
    {
        writeLogAlways (gsLogText, "Strip slider \"%s\": a knob strip of %d frames is ignored", getName().toRawUTF8(),
                        numFrames);
        return;
    }
    mKnobStrip = strip;
    mbKnobVertical = true;
    miKnobFrames = numFrames;
    miKnobFrameWidth = strip.getWidth();
    // Whole rows only: 1000 rows in 31 frames give 32 each, and the last 8 are not drawn.
    miKnobFrameHeight = strip.getHeight() / numFrames;
    // One frame has no range to turn through; the framework needs max > min.
    if (numFrames > 1)
        setRange (0.0, (double)(numFrames - 1), 1.0);
    repaint();
}

void BackgroundSlider::setOverlayStrip (const juce::Image& strip, int numFrames, bool reversed)
{
    if (numFrames < 1)
    {
        writeLogAlways (gsLogText, "Strip slider \"%s\": an overlay strip of %d frames is ignored",
                        getName().toRawUTF8(), numFrames);
        return;
    }
    // The range is left alone, so the overlay may have another number of frames than the knob.
    mOverlayStrip = strip;
    mbOverlayVertical = true;
    miOverlayFrames = numFrames;
    miOverlayFrameWidth = strip.getWidth();
    miOverlayFrameHeight = strip.getHeight() / numFrames;
    mbOverlayReversed = reversed;
    repaint();
}

void BackgroundSlider::setKnobPosition (int x, int y)
{
    miKnobX = x;
    miKnobY = y;
    repaint();
}

void BackgroundSlider::setOverlayPosition()
{
    miOverlayX = 146;
    miOverlayY = 17;
    repaint();
}

int BackgroundSlider::getNumSteps() const
{
    // One less than the positions: a knob of 31 frames has the range 0 to 30 and so 30 steps.
    return juce::roundToInt (getMaximum() - getMinimum());
}

void BackgroundSlider::setScale (float scale)
{
    if (scale != mfScale)
    {
        mfScale = scale;
        repaint();
    }
}

// With n positions, the overlay frame is round (v / n x frames): at the top
// of the range that reaches one past the last frame (and -1 reversed), so
// the frame is kept within the strip.
int BackgroundSlider::overlayFrame() const
{
    if (miOverlayFrames <= 0 || !mOverlayStrip.isValid())
        return -1;
    const double positions = getMaximum() - getMinimum() + 1.0;
    // With range 0 to 30 and 10 frames, value 15 gives 4.84, so frame 5, or 4 reversed. Value 30
    // gives 9.68, rounded to 10 and limited to 9, or 0 reversed.
    int frame = juce::jlimit (0, miOverlayFrames - 1, roundFrame (getValue() / positions * miOverlayFrames));
    if (mbOverlayReversed)
        frame = miOverlayFrames - frame - 1;
    return frame;
}

int BackgroundSlider::knobFrame() const
{
    if (miKnobFrames <= 0 || !mKnobStrip.isValid())
        return -1;
    const double positions = getMaximum() - getMinimum() + 1.0;
    // With the range from setKnobStrip, positions equal frames and the value is the frame: 31 x 7
    // / 31 = 7.
    return juce::jlimit (0, miKnobFrames - 1, roundFrame (miKnobFrames * getValue() / positions));
}

void BackgroundSlider::drawFrame (juce::Graphics& g, const juce::Image& image, int frame, int frameWidth,
                                  int frameHeight, int x, int y) const
{
    // Frame -1 means no usable strip. The height is 0 when a strip has fewer rows than frames.
    if (frame < 0 || frameWidth <= 0 || frameHeight <= 0)
        return;
    // The target is scaled, the source is not: frame 3 of height 32 starts at row 96.
    g.drawImage (image, scaleCoordinate (x, mfScale), scaleCoordinate (y, mfScale),
                 scaleCoordinate (frameWidth, mfScale), scaleCoordinate (frameHeight, mfScale), 0, frame * frameHeight,
                 frameWidth, frameHeight);
}

void BackgroundSlider::paint (juce::Graphics& g)
{
    if (mfScale == 0.0f)
        return;
    if (mBackground.isValid())
        g.drawImage (mBackground, 0, 0, scaleCoordinate (mBackground.getWidth(), mfScale),
                     scaleCoordinate (mBackground.getHeight(), mfScale), 0, 0, mBackground.getWidth(),
                     mBackground.getHeight());
    drawFrame (g, mOverlayStrip, overlayFrame(), miOverlayFrameWidth, miOverlayFrameHeight, miOverlayX, miOverlayY);
    drawFrame (g, mKnobStrip, knobFrame(), miKnobFrameWidth, miKnobFrameHeight, miKnobX, miKnobY);
}
