// The toolkit's own pictures: the meter LEDs, the needle meter, the wait
// animation and the download progress button.
#include "PictureSet.h"
#include "PictureStyle.h"

namespace
{
using namespace picturestyle;

// One LED of a meter column: a lens in the middle, its glow filling the
// picture (the column overlaps the pictures, so the glow reaches the
// neighbours' gaps).
PictureSpec ledPicture (const juce::String& name, int width, int height, float lensWidth, float lensHeight,
                        juce::Colour colour)
{
    return {name,
            width,
            height,
            1,
            true,
            [=] (juce::Graphics& g, int, int w, int h)
            {
                const auto area = juce::Rectangle<float> ((float)w, (float)h);
                const auto lens = juce::Rectangle<float> (lensWidth, lensHeight).withCentre (area.getCentre());
                drawLed (g, lens, colour, true, area);
            }};
}

// The needle meter's face: amber backlit scale in a dark bezel, the needle
// swinging about a pivot below the window. Frames run linearly over the
// level range 0.1 to 1.0; frame 0 is the needle at rest.
constexpr float kNeedleMinimum = 0.1f;
constexpr float kNeedleMaximum = 1.0f;
constexpr float kNeedleSwingDegrees = 30.0f;

float needleFraction (float level)
{
    return juce::jlimit (0.0f, 1.0f, (level - kNeedleMinimum) / (kNeedleMaximum - kNeedleMinimum));
}

// Full scale is +3 on the dial.
float dialLevel (float mark)
{
    return std::pow (10.0f, (mark - 3.0f) / 20.0f);
}

void drawNeedleMeter (juce::Graphics& g, int frame, int w, int h)
{
    const auto area = juce::Rectangle<float> ((float)w, (float)h);
    fillBrushedMetal (g, area, kPanel, 17);
    drawBevel (g, area, 6.0f, true);

    const auto window = area.reduced (9.0f, 8.0f);
    juce::ColourGradient face (juce::Colour (0xfff7e7bd), window.getCentreX(),
                               window.getY() + window.getHeight() * 0.55f, juce::Colour (0xffc98b3a), window.getX(),
                               window.getY(), true);
    g.setGradientFill (face);
    g.fillRoundedRectangle (window, 4.0f);

    // The pivot lies below the window, so the scale is a shallow arc that
    // fits the window with its labels.
    const juce::Point<float> pivot (window.getCentreX(), window.getBottom() + 54.0f);
    const float scaleRadius = 128.0f;
    auto angleOf = [] (float fraction)
    { return juce::degreesToRadians (-kNeedleSwingDegrees + 2.0f * kNeedleSwingDegrees * fraction); };
    auto pointAt = [&] (float angle, float radius)
    { return juce::Point<float> (pivot.x + radius * std::sin (angle), pivot.y - radius * std::cos (angle)); };

    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (window.toNearestInt());

        // The scale arc, red from 0 upwards.
        const float zero = needleFraction (dialLevel (0.0f));
        juce::Path arc;
        arc.addCentredArc (pivot.x, pivot.y, scaleRadius, scaleRadius, 0.0f, angleOf (0.0f), angleOf (zero), true);
        g.setColour (juce::Colour (0xff2b2118));
        g.strokePath (arc, juce::PathStrokeType (1.4f));
        juce::Path red;
        red.addCentredArc (pivot.x, pivot.y, scaleRadius + 1.5f, scaleRadius + 1.5f, 0.0f, angleOf (zero),
                           angleOf (1.0f), true);
        g.setColour (juce::Colour (0xffc8261c));
        g.strokePath (red, juce::PathStrokeType (4.0f));

        const float marks[] = {-10, -7, -5, -3, -2, -1, 0, 1, 2, 3};
        for (float mark : marks)
        {
            const float a = angleOf (needleFraction (dialLevel (mark)));
            g.setColour (mark > 0 ? juce::Colour (0xffb3211a) : juce::Colour (0xff2b2118));
            g.drawLine ({pointAt (a, scaleRadius - 1.0f), pointAt (a, scaleRadius + 7.0f)}, 1.3f);
            const auto at = pointAt (a, scaleRadius + 14.0f);
            const juce::String text = mark > 0 ? "+" + juce::String ((int)mark) : juce::String ((int)mark);
            g.setFont (pictureFont (2, false, 10.0f));
            g.drawText (text, juce::Rectangle<float> (22.0f, 11.0f).withCentre (at), juce::Justification::centred);
        }
        g.setColour (juce::Colour (0xff2b2118));
        g.setFont (pictureFont (3, false, 17.0f));
        g.drawText (
            "VU", juce::Rectangle<float> (40.0f, 18.0f).withCentre ({window.getCentreX(), window.getBottom() - 24.0f}),
            juce::Justification::centred);
        g.setFont (pictureFont (0, false, 9.0f));
        g.drawText (
            "OUTPUT",
            juce::Rectangle<float> (60.0f, 10.0f).withCentre ({window.getCentreX(), window.getBottom() - 11.0f}),
            juce::Justification::centred);

        // The needle, with its shadow on the face.
        const float angle = angleOf ((float)frame / 49.0f);
        const auto tip = pointAt (angle, scaleRadius + 10.0f);
        g.setColour (juce::Colours::black.withAlpha (0.22f));
        g.drawLine ({pivot.translated (2.5f, 2.0f), tip.translated (2.5f, 2.0f)}, 1.6f);
        g.setColour (juce::Colour (0xff121212));
        g.drawLine ({pivot, tip}, 1.7f);
        // The needle's base hides under a dark hood at the bottom of the window.
        const auto hood = juce::Rectangle<float> (window.getX(), window.getBottom() - 6.0f, window.getWidth(), 6.0f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.0f), hood.getX(), hood.getY(),
                                                 juce::Colours::black.withAlpha (0.5f), hood.getX(), hood.getBottom(),
                                                 false));
        g.fillRect (hood);
    }
    // Glass reflection and the window's edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.16f), window.getX(), window.getY(),
                                             juce::Colours::white.withAlpha (0.0f), window.getX(), window.getCentreY(),
                                             false));
    g.fillRoundedRectangle (window.withHeight (window.getHeight() * 0.5f), 4.0f);
    drawBevel (g, window.expanded (1.0f), 5.0f, false, 1.2f);
}

// Twelve bars around a ring; the bright one turns a full circle over the 31
// frames, so the loop has no seam.
void drawWaitSpinner (juce::Graphics& g, int frame, int w, int h)
{
    constexpr int kBars = 12;
    const auto centre = juce::Rectangle<float> ((float)w, (float)h).getCentre();
    const float outer = (float)juce::jmin (w, h) * 0.46f;
    const float inner = outer * 0.52f;
    const float head = juce::MathConstants<float>::twoPi * (float)frame / 31.0f;
    for (int i = 0; i < kBars; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * (float)i / (float)kBars;
        // How far the bar trails behind the head, 0 to 1.
        float behind =
            std::fmod (head - a + juce::MathConstants<float>::twoPi * 2.0f, juce::MathConstants<float>::twoPi) /
            juce::MathConstants<float>::twoPi;
        const float light = std::pow (1.0f - behind, 1.8f);
        juce::Path bar;
        const float width = outer * 0.2f;
        bar.addRoundedRectangle (-width / 2, -outer, width, outer - inner, width / 2);
        const auto turn = juce::AffineTransform::rotation (a).translated (centre);
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillPath (bar, turn.translated (0.0f, 1.0f));
        g.setColour (kPanelLight.interpolatedWith (juce::Colour (0xffe4d6ff), light));
        g.fillPath (bar, turn);
    }
}

// The download button: a round dark button whose ring fills with the
// progress; a finished download shows a speaker in place of the arrow.
void drawDownloadProgress (juce::Graphics& g, int frame, int w, int h)
{
    const auto area = juce::Rectangle<float> ((float)w, (float)h);
    const float size = juce::jmin (area.getWidth(), area.getHeight()) - 8.0f;
    const auto button = juce::Rectangle<float> (size, size).withCentre (area.getCentre());
    const auto centre = button.getCentre();
    const float progress = (float)frame / 30.0f;
    const bool done = frame == 30;

    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (button.translated (0.0f, 2.0f).expanded (1.0f));
    g.setGradientFill (juce::ColourGradient (kPanelLight.brighter (0.25f), button.getX(), button.getY(), kPanelDeep,
                                             button.getX(), button.getBottom(), false));
    g.fillEllipse (button);

    // The ring: an unlit groove, then the lit part from the top, clockwise.
    const float ringRadius = size * 0.42f;
    juce::Path groove;
    groove.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, 0.0f, juce::MathConstants<float>::twoPi,
                          true);
    g.setColour (kPanelDeep);
    g.strokePath (groove, juce::PathStrokeType (size * 0.075f));
    const auto lit = done ? kLedGreen : kAccentLight.brighter (0.3f);
    if (progress > 0.0f)
    {
        juce::Path ring;
        ring.addCentredArc (centre.x, centre.y, ringRadius, ringRadius, 0.0f, 0.0f,
                            juce::MathConstants<float>::twoPi * progress, true);
        g.setColour (lit.withAlpha (0.35f));
        g.strokePath (ring,
                      juce::PathStrokeType (size * 0.14f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        g.setColour (lit);
        g.strokePath (ring,
                      juce::PathStrokeType (size * 0.06f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    const auto icon = juce::Rectangle<float> (size * 0.4f, size * 0.4f).withCentre (centre);
    juce::Path glyph;
    if (done)
    {
        // Speaker with two sound waves.
        const float u = icon.getWidth();
        glyph.startNewSubPath (icon.getX(), centre.y - u * 0.15f);
        glyph.lineTo (icon.getX() + u * 0.22f, centre.y - u * 0.15f);
        glyph.lineTo (icon.getX() + u * 0.5f, centre.y - u * 0.42f);
        glyph.lineTo (icon.getX() + u * 0.5f, centre.y + u * 0.42f);
        glyph.lineTo (icon.getX() + u * 0.22f, centre.y + u * 0.15f);
        glyph.lineTo (icon.getX(), centre.y + u * 0.15f);
        glyph.closeSubPath();
        g.setColour (kLabel);
        g.fillPath (glyph);
        for (int k = 0; k < 2; ++k)
        {
            juce::Path wave;
            const float r = u * (0.22f + 0.2f * (float)k);
            wave.addCentredArc (icon.getX() + u * 0.5f, centre.y, r, r, 0.0f, 0.75f, 2.39f, true);
            g.strokePath (
                wave, juce::PathStrokeType (u * 0.08f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    }
    else
    {
        // Arrow into a tray.
        const float u = icon.getWidth();
        glyph.addRectangle (centre.x - u * 0.09f, icon.getY(), u * 0.18f, u * 0.5f);
        glyph.addTriangle (centre.x - u * 0.32f, icon.getY() + u * 0.42f, centre.x + u * 0.32f, icon.getY() + u * 0.42f,
                           centre.x, icon.getY() + u * 0.8f);
        glyph.addRoundedRectangle (icon.getX(), icon.getBottom() - u * 0.1f, u, u * 0.1f, u * 0.04f);
        g.setColour (frame > 0 ? kLabel : kLabel.withAlpha (0.85f));
        g.fillPath (glyph);
    }
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawEllipse (button.reduced (0.8f), 1.0f);
}
} // namespace

void addToolkitPictures (std::vector<PictureSpec>& pictures)
{
    // Meter LEDs: the Arcade meter's, the channel meter's and the editor's
    // gain-reduction meter's.
    pictures.push_back (ledPicture ("led_arcade_red.png", 17, 29, 9.0f, 15.0f, kLedRed));
    pictures.push_back (ledPicture ("led_arcade_yellow.png", 17, 29, 9.0f, 15.0f, kLedYellow));
    pictures.push_back (ledPicture ("led_arcade_green.png", 17, 29, 9.0f, 15.0f, kLedGreen));
    pictures.push_back (ledPicture ("led_channel_red.png", 28, 33, 18.0f, 11.0f, kLedRed));
    pictures.push_back (ledPicture ("led_channel_orange.png", 28, 33, 18.0f, 11.0f, kLedOrange));
    pictures.push_back (ledPicture ("led_channel_green.png", 28, 33, 18.0f, 11.0f, kLedGreen));
    pictures.push_back (ledPicture ("led_editor_green.png", 29, 32, 19.0f, 11.0f, kLedGreen));

    pictures.push_back ({"vu_needle.png", 173, 127, 50, true, drawNeedleMeter});
    pictures.push_back ({"wait_spinner.png", 64, 64, 31, true, drawWaitSpinner});
    pictures.push_back ({"download_progress.png", 103, 95, 31, true, drawDownloadProgress});
}
