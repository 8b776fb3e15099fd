/*
 * Plays a film strip by counting frames: each timer tick advances the frame number and repaints,
 * and paint cuts that frame out of the strip and stretches it to the component's size.
 */
#include "ui/toolkit/VandrelAnimImage.h"

VandrelAnimImage::VandrelAnimImage (const juce::String& name) : juce::Component (name) {}

VandrelAnimImage::~VandrelAnimImage()
{
    stopTimer();
}

void VandrelAnimImage::setFilmStrip (const juce::Image& strip)
{
    mStrip = strip;
    miNumFrames = kNumFrames;
    miFrameWidth = mbHorizontal ? strip.getWidth() / kNumFrames : strip.getWidth();
    miFrameHeight = mbHorizontal ? strip.getHeight() : strip.getHeight() / kNumFrames;
    // Keeps the frame reached so far, so replacing the strip does not restart the animation.
    miCurrentFrame = juce::jlimit (0, miNumFrames - 1, miCurrentFrame);
    repaint();
}

void VandrelAnimImage::nextFrame()
{
    // Frame 30 is followed by 0; before a strip is set miNumFrames is 0, so the number stays at 0.
    if (++miCurrentFrame >= miNumFrames)
        miCurrentFrame = 0;
    repaint();
}

void VandrelAnimImage::paint (juce::Graphics& g)
{
    if (!mStrip.isValid() || miFrameWidth <= 0 || miFrameHeight <= 0)
        return;
    const int frame = juce::jlimit (0, miNumFrames - 1, miCurrentFrame);
    const int sourceX = mbHorizontal ? miFrameWidth * frame : 0;
    const int sourceY = mbHorizontal ? 0 : miFrameHeight * frame;
    g.drawImage (mStrip, 0, 0, getWidth(), getHeight(), sourceX, sourceY, miFrameWidth, miFrameHeight);
}
