// Pictures for the picture widgets' tests: film strips whose every frame is
// one flat colour that names its layer and frame, so a pixel of a painted
// widget tells which frame of which picture was drawn there.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <vector>

namespace widgettest
{
constexpr float kScales[] = {0.5f, 0.75f, 1.0f};

inline juce::Colour codeColour (int layer, int frame)
{
    return juce::Colour ((juce::uint8) (10 + 4 * frame), (juce::uint8) (20 + 20 * layer), (juce::uint8)200);
}

// Layers 0 to 11, frames 0 to 49.
// A vertical strip of frames, frame k coloured codeColour (layer, k).
inline juce::Image codedStrip (int layer, int numFrames, int frameWidth, int frameHeight)
{
    juce::Image strip (juce::Image::ARGB, frameWidth, frameHeight * numFrames, true);
    juce::Graphics g (strip);
    for (int k = 0; k < numFrames; ++k)
    {
        g.setColour (codeColour (layer, k));
        g.fillRect (0, k * frameHeight, frameWidth, frameHeight);
    }
    return strip;
}

inline juce::Image codedPicture (int layer, int width, int height)
{
    return codedStrip (layer, 1, width, height);
}

struct Code
{
    int layer = -1;
    int frame = -1;
    bool operator== (const Code& other) const { return layer == other.layer && frame == other.frame; }
};

// What a pixel shows: the layer and frame of a coded picture, or {-1, -1}
// for a transparent or foreign pixel.
inline Code codeAt (const juce::Image& image, int x, int y)
{
    if (!juce::isPositiveAndBelow (x, image.getWidth()) || !juce::isPositiveAndBelow (y, image.getHeight()))
        return {};
    const auto c = image.getPixelAt (x, y);
    if (c.getAlpha() != 255 || c.getBlue() != 200 || c.getRed() < 10 || c.getGreen() < 20 ||
        (c.getRed() - 10) % 4 != 0 || (c.getGreen() - 20) % 20 != 0)
        return {};
    return {(c.getGreen() - 20) / 20, (c.getRed() - 10) / 4};
}

// The component and its children painted into an image of its size.
inline juce::Image render (juce::Component& component)
{
    juce::Image image (juce::Image::ARGB, juce::jmax (1, component.getWidth()), juce::jmax (1, component.getHeight()),
                       true);
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

inline bool isBlank (const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}

// Installed as a component's cached image, it records every area the
// component (or a child of it) asks to repaint, and paints nothing. A
// component repaints only while it is visible.
struct RepaintRecorder : public juce::CachedComponentImage
{
    std::vector<juce::Rectangle<int>> areas;
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back ({-1, -1, -1, -1});
        return true;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return true;
    }
    void releaseResources() override {}
};

inline RepaintRecorder& recordRepaints (juce::Component& component)
{
    auto* recorder = new RepaintRecorder();
    component.setCachedComponentImage (recorder); // owned by the component
    recorder->areas.clear();                      // installing repaints it all
    return *recorder;
}

// A window on the desktop to click widgets in: a click goes through the
// window's peer as the system's mouse would, so hit tests, pass-through
// children and the button's over and down states all take part.
class ClickWindow
{
public:
    explicit ClickWindow (juce::Component& content)
    {
        mHost.setBounds (0, 0, juce::jmax (40, content.getRight() + 10), juce::jmax (40, content.getBottom() + 10));
        mHost.addAndMakeVisible (content);
        mHost.addToDesktop (0);
        mHost.setVisible (true);
    }
    ~ClickWindow()
    {
        mHost.removeAllChildren();
        mHost.removeFromDesktop();
    }

    // A left click at a point of a component inside the window.
    void click (juce::Component& component, juce::Point<int> at)
    {
        auto* peer = mHost.getPeer();
        if (peer == nullptr)
            return;
        const auto position = mHost.getLocalPoint (&component, at).toFloat();
        const auto time = juce::Time::currentTimeMillis();
        const auto source = juce::MouseInputSource::InputSourceType::mouse;
        peer->handleMouseEvent (source, position, {}, juce::MouseInputSource::defaultPressure, 0.0f, time);
        peer->handleMouseEvent (source, position, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, 0.0f, time + 1);
        peer->handleMouseEvent (source, position, {}, juce::MouseInputSource::defaultPressure, 0.0f, time + 2);
    }
    void click (juce::Component& component) { click (component, component.getLocalBounds().getCentre()); }

private:
    juce::Component mHost;
};
} // namespace widgettest
