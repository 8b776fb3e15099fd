/*
 * Turns the slider's value into picture frames and paints them in layers. The image setters store
 * each picture with its nominal place and, for strips, the size of one frame, so paint only has to
 * pick frames. Places and sizes on screen go through scaleCoordinate with mfScale, which starts at
 * 0, so setScale has to be called before anything shows.
 */
#include "ui/toolkit/PowerAmpSlider.h"

#include "ui/toolkit/ResizableEditor.h"

#include <cmath>

PowerAmpSlider::PowerAmpSlider (const juce::String& name)
    : juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox)
{
    setName (name);
}

void PowerAmpSlider::setBackgroundImage (const juce::Image& image)
{
    mBackground = {image, 0, 162};
    repaint();
}

void PowerAmpSlider::setOnImage (const juce::Image& image)
{
    mOn = {image, 39, 174};
    repaint();
}

void PowerAmpSlider::setKnobStrip (const juce::Image& strip)
{
    // Frames are stacked top to bottom, and a height that 31 doesn't divide loses the remainder.
    // The range matches the frame numbers, so value 12 shows frame 12.
    mKnob = {strip, kNumKnobFrames, strip.getWidth(), strip.getHeight() / kNumKnobFrames, 139, 163};
    setRange (0.0, (double)(kNumKnobFrames - 1), 1.0);
    repaint();
}

void PowerAmpSlider::setGlowStrip (const juce::Image& strip)
{
    mGlow = {strip, kNumGlowFrames, strip.getWidth(), strip.getHeight() / kNumGlowFrames, 63, 15};
    repaint();
}

void PowerAmpSlider::setTubeImages (const std::array<juce::Image, kNumTubes>& images)
{
    mTubes = images;
    // Stays 0 until this call, so paint draws no tube before it. The first image sets the frame
    // size for all five.
    miNumTubes = kNumTubes;
    miTubeFrames = kNumTubeFrames;
    miTubeFrameWidth = images[0].getWidth();
    miTubeFrameHeight = images[0].getHeight() / kNumTubeFrames;
    miTubeX = 63;
    miTubeY = 15;
    repaint();
}

void PowerAmpSlider::setSelectedTube (int tube)
{
    // Checked against kNumTubes, not miNumTubes, so a tube can be selected before its images
    // arrive.
    const int selected = juce::isPositiveAndBelow (tube, kNumTubes) ? tube : -1;
    if (selected != miSelectedTube)
    {
        miSelectedTube = selected;
        repaint();
    }
}

void PowerAmpSlider::setScale (float scale)
{
    if (scale != mfScale)
    {
        mfScale = scale;
        repaint();
    }
}

int PowerAmpSlider::knobFrameFor (double value)
{
    if (!(value > 0.0))
        return 0;
    return juce::jmin (kNumKnobFrames - 1, (int)std::nearbyint (value));
}

int PowerAmpSlider::glowFrameFor (double value)
{
    if (!(value > 0.0))
        return 0;
    // Spreads the values over 16 frames: 1 gives 0.52 and so frame 1, 15 gives 7.74 and frame 8,
    // 30 gives 15.48 and frame 15. Each whole step above 0 thus lights the glow.
    return juce::jmin (kNumGlowFrames - 1, (int)std::nearbyint (16.0 * value / 31.0));
}

void PowerAmpSlider::drawPicture (juce::Graphics& g, const Picture& picture) const
{
    if (!picture.image.isValid())
        return;
    g.drawImage (picture.image, scaleCoordinate (picture.x, mfScale), scaleCoordinate (picture.y, mfScale),
                 scaleCoordinate (picture.image.getWidth(), mfScale),
                 scaleCoordinate (picture.image.getHeight(), mfScale), 0, 0, picture.image.getWidth(),
                 picture.image.getHeight());
}

void PowerAmpSlider::drawFrame (juce::Graphics& g, const juce::Image& image, int frame, int numFrames, int frameWidth,
                                int frameHeight, int x, int y) const
{
    if (!image.isValid() || numFrames <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return;
    frame = juce::jlimit (0, numFrames - 1, frame);
    g.drawImage (image, scaleCoordinate (x, mfScale), scaleCoordinate (y, mfScale),
                 scaleCoordinate (frameWidth, mfScale), scaleCoordinate (frameHeight, mfScale), 0, frame * frameHeight,
                 frameWidth, frameHeight);
}

void PowerAmpSlider::paint (juce::Graphics& g)
{
    if (mfScale == 0.0f)
        return;
    const double value = getValue();
    drawPicture (g, mBackground);
    drawFrame (g, mKnob.image, knobFrameFor (value), mKnob.numFrames, mKnob.frameWidth, mKnob.frameHeight, mKnob.x,
               mKnob.y);
    if (value > 0.0)
        drawPicture (g, mOn);
    const int glow = glowFrameFor (value);
    // Tube strips have one frame fewer than the glow strip, so glow 1 to 15 picks tube frames 0 to
    // 14 and glow 0 draws no tube.
    if (glow > 0 && juce::isPositiveAndBelow (miSelectedTube, miNumTubes))
        drawFrame (g, mTubes[(size_t)miSelectedTube], glow - 1, miTubeFrames, miTubeFrameWidth, miTubeFrameHeight,
                   miTubeX, miTubeY);
    drawFrame (g, mGlow.image, glow, mGlow.numFrames, mGlow.frameWidth, mGlow.frameHeight, mGlow.x, mGlow.y);
}
