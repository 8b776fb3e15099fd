// The mixer: the pair row behind two channel lines (one picture per GUI
// scale), the selection and line-number pictures, and the line buttons.
#include "EditorPictureStyle.h"

#include <cmath>

namespace editorpictures
{
using juce::Colour;
using juce::Path;
using juce::Rectangle;

namespace
{
    Rectangle<float> whole (int w, int h)
    {
        return {(float)w, (float)h};
    }

    // The pair row in nominal pixels of a pair (x from the mixer's left edge, y
    // from the pair's top); the picture starts at (123, 11) less 4 unscaled pixels.
    struct PairPainter
    {
        juce::Graphics& g;
        // Output pixels per nominal pixel: 0.5, 0.75 or 1.
        float s;
        // Top of the picture in output pixels, already scaled and rounded by drawPairBackground,
        // so it has to be subtracted after scaling.
        float originY;

        Rectangle<float> at (float x, float y, float w, float h) const
        {
            // Both origins are whole output pixels: at scale 0.5 the left one is round (61.5) =
            // 62, at 0.75 it is 92. At scale 1, with originY 7, the first plate's nominal (119,
            // 12) lands at (-4, 5), so its left end is cut off by the picture edge.
            return {x * s - std::round (123.0f * s), y * s - originY, w * s, h * s};
        }

        void label (const juce::String& text, float x, float y, float w, float h, float height) const
        {
            // Text has a floor of 6 output pixels: a nominal 9 becomes 6.75 at scale 0.75, but 4.5
            // at scale 0.5 is lifted to 6. The box still shrinks with the scale, so a long caption
            // needs a wide box.
            drawText (g, text, at (x, y, w, h), juce::jmax (6.0f, height * s), colours::labelDim, 4,
                      juce::Justification::centred, s > 0.6f, 0.1f);
        }

        void line (float ax) const
        {
            // The strip of one channel: a raised plate with the display well for its
            // names and the sockets of its switches and knobs.
            drawPlate (g, at (ax - 4.0f, 12.0f, 740.0f, 96.0f), 6.0f * s, Colour (0xff363a41), Colour (0xff222428),
                       (int)ax, s > 0.6f);
            drawWell (g, at (ax + 90.0f, 42.0f, 178.0f, 52.0f), 4.0f * s, Colour (0xff0b0c0e));
            // The radius of 27 is half the side of 54, which makes this well a circle; change the
            // two together.
            drawWell (g, at (ax + 5.0f, 43.0f, 54.0f, 54.0f), 27.0f * s);
            label ("CABINET", ax + 92.0f, 30.0f, 80.0f, 12.0f, 9.0f);
            label ("STAGES", ax + 270.0f, 26.0f, 210.0f, 10.0f, 9.0f);
            // Wider than its column, so that the smallest scale keeps the whole caption.
            label ("SOLO / MUTE", ax + 471.0f, 26.0f, 84.0f, 10.0f, 9.0f);
            label ("PAN", ax + 553.0f, 13.5f, 68.0f, 10.0f, 9.0f);
            label ("VOLUME", ax + 651.0f, 13.5f, 68.0f, 10.0f, 9.0f);
            // A socket takes a centre point, not a rectangle, so the mapping of at() is repeated
            // by hand; if the origin changes there, it must change here too. For ax 123 at scale 1
            // the PAN centre is (587, 60), the middle of its 68 wide caption.
            for (float kx : {ax + 553.0f, ax + 651.0f})
                drawKnobSocket (g, {(kx + 34.0f) * s - std::round (123.0f * s), (25.0f + 42.0f) * s - originY},
                                32.0f * s, s > 0.6f ? 11 : 7);
        }
    };

    // Paints back to front: metal and edge, then both line plates, then the wells between and
    // beside them. The size comes from the caller and is not worked out from s, so the two must
    // belong together.
    void drawPairBackground (juce::Graphics& g, float s, int width, int height)
    {
        // The 4 stays unscaled, so the origin is not proportional to s: 7 at scale 1, round (4.25)
        // = 4 at 0.75 and round (1.5) = 2 at 0.5.
        const float originY = std::round (11.0f * s - 4.0f);
        PairPainter p{g, s, originY};
        // The shelf both lines sit on.
        fillBrushedMetal (g, whole (width, height), Colour (0xff2a2d32), Colour (0xff18191c), (int)(s * 100.0f), 0.7f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRect (whole (width, height), 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (1.0f, 1.0f, (float)width - 2.0f, 1.0f);
        p.line (123.0f);
        // The first plate ends at 859 and this one starts at 944, which keeps the LINK well, 866
        // to 928, clear of both. This plate ends at 1684, before the PAIR well at 1698.
        p.line (948.0f);
        // Pair controls: link between the lines, insert and delete at the right.
        drawWell (g, p.at (866.0f, 50.0f, 62.0f, 36.0f), 5.0f * s);
        p.label ("LINK", 866.0f, 88.0f, 62.0f, 12.0f, 9.0f);
        drawWell (g, p.at (1698.0f, 38.0f, 46.0f, 58.0f), 5.0f * s);
        p.label ("PAIR", 1698.0f, 98.0f, 46.0f, 10.0f, 8.0f);
    }

    void drawSelection (juce::Graphics& g, int width, int height)
    {
        // A lit frame around the selected line, with its tab at the left.
        const auto area = whole (width, height).reduced (3.0f);
        // Three translucent strokes of 7.5, 5 and 2.5 pixels share one outline and add up towards
        // its middle: 12% where only the widest reaches, about 32% where all three overlap. The
        // widest reaches 3.75 pixels out from an outline 4 pixels in, so it just fits the picture.
        for (int k = 3; k >= 1; --k)
        {
            g.setColour (colours::accentBright.withAlpha (0.12f));
            g.drawRoundedRectangle (area.reduced ((float)-k * 0.0f + 1.0f), 8.0f, (float)k * 2.5f);
        }
        g.setColour (colours::accentBright);
        g.drawRoundedRectangle (area, 8.0f, 2.0f);
        // Centred on the height: with 104 rows the tab runs from 24 to 80. It overlaps the frame's
        // left side, so it is filled after the frame.
        const auto tab = Rectangle<float> (3.0f, area.getCentreY() - 28.0f, 12.0f, 56.0f);
        g.setGradientFill (juce::ColourGradient (colours::accentBright.brighter (0.4f), tab.getX(), tab.getY(),
                                                 colours::accent, tab.getX(), tab.getBottom(), false));
        g.fillRoundedRectangle (tab, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.fillRoundedRectangle (tab.reduced (4.0f, 8.0f), 2.0f);
    }

    void drawLineNumberFrame (juce::Graphics& g, int width, int height)
    {
        // A bezel around the two digits the mixer writes; the middle stays clear.
        const auto area = whole (width, height).reduced (0.5f);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRoundedRectangle (area, 4.0f, 1.5f);
        g.setColour (colours::accentBright.withAlpha (0.8f));
        g.drawRoundedRectangle (area.reduced (1.5f), 3.0f, 1.0f);
        // A sheen that fades out at 40% of the height, about 20 of the 51 rows; below that the
        // fill adds nothing.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.12f), 0.0f, 0.0f,
                                                 juce::Colours::transparentWhite, 0.0f, area.getHeight() * 0.4f,
                                                 false));
        g.fillRoundedRectangle (area.reduced (2.0f), 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // Parts the upper half from the lower at row 26. The area is 25 wide, so the line is 18
        // long, from 4 to 22, with 4 pixels left at each side.
        g.fillRect (4.0f, area.getCentreY(), area.getWidth() - 7.0f, 1.0f);
    }

    void drawMixerToggle (juce::Graphics& g, int frame, int width, int height, const juce::String& caption,
                          Colour ledColour)
    {
        const auto area = whole (width, height).reduced (1.0f);
        // The smaller text needs both a long caption and a narrow picture: COMP at 48 wide gets
        // 9.5, while SOLO at 54 and AMP at 48 get 11.
        drawLedSwitch (g, area, caption, toggleFrameState (frame), toggleFrameOn (frame), ledColour,
                       caption.length() > 3 && width < 50 ? 9.5f : 11.0f);
    }

    void drawPowerButton (juce::Graphics& g, int frame, int width, int height)
    {
        const int state = toggleFrameState (frame);
        const bool on = toggleFrameOn (frame);
        // The inset leaves room for the shadow: in a 46 pixel picture the face ends at 44 and the
        // shadow, moved down by 2, at 46.
        const auto area = whole (width, height).reduced (2.0f);
        const bool pressed = state == 2;
        // When pressed, the face loses a pixel on each side and sinks by one. Rim, glow and symbol
        // are placed from face, so they move along with it.
        const auto face = area.reduced (pressed ? 1.0f : 0.0f).translated (0.0f, pressed ? 1.0f : 0.0f);
        if (!pressed)
        {
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.fillEllipse (face.translated (0.0f, 2.0f));
        }
        g.setGradientFill (juce::ColourGradient (pressed ? Colour (0xff26292e) : Colour (0xff4d5159), 0.0f, face.getY(),
                                                 Colour (0xff1f2125), 0.0f, face.getBottom(), false));
        g.fillEllipse (face);
        g.setColour (on ? colours::amber.withAlpha (0.9f) : juce::Colours::black);
        g.drawEllipse (face, on ? 2.0f : 1.0f);
        if (on)
        {
            // The last argument makes the gradient radial, with the second point setting the
            // radius, so the glow has faded to nothing at the rim.
            g.setGradientFill (juce::ColourGradient (colours::amber.withAlpha (0.35f), face.getCentreX(),
                                                     face.getCentreY(), colours::amber.withAlpha (0.0f),
                                                     face.getRight(), face.getCentreY(), true));
            g.fillEllipse (face.reduced (2.0f));
        }
        // The power symbol.
        const auto c = face.getCentre();
        const float rr = face.getWidth() * 0.24f;
        Path sym;
        // Angles run clockwise from twelve o'clock in radians. Starting at 0.6 and stopping 0.6
        // short of a full turn leaves a gap of about 69 degrees at the top, where the upright bar
        // goes.
        sym.addCentredArc (c.x, c.y, rr, rr, 0.0f, 0.6f, juce::MathConstants<float>::twoPi - 0.6f, true);
        sym.startNewSubPath (c.x, c.y - rr * 1.25f);
        sym.lineTo (c.x, c.y - rr * 0.2f);
        g.setColour (on ? colours::amber.brighter (0.4f) : colours::labelDim);
        g.strokePath (sym, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawPairButton (juce::Graphics& g, int frame, int width, int height, bool insert)
    {
        const auto area = whole (width, height).reduced (1.0f);
        // The second frame is the pressed look, state 2 as in the power button; the on flag stays
        // false.
        const int state = frame == 1 ? 2 : 0;
        drawButtonFace (g, area, 4.0f, state, false);
        const float dy = state == 2 ? 1.0f : 0.0f;
        // In a 40 by 24 picture the sign spans 7 to 17, and the caption's box starts at about 17,
        // so they sit side by side. Both take dy and sink with the pressed face.
        const auto c = area.getCentre().translated (-8.0f, dy);
        g.setColour (insert ? colours::green : colours::red);
        g.fillRoundedRectangle (c.x - 5.0f, c.y - 1.5f, 10.0f, 3.0f, 1.0f);
        if (insert)
            g.fillRoundedRectangle (c.x - 1.5f, c.y - 5.0f, 3.0f, 10.0f, 1.0f);
        drawText (g, insert ? "ADD" : "DEL", area.withTrimmedLeft (area.getWidth() * 0.42f).translated (0.0f, dy), 9.5f,
                  colours::label, 4, juce::Justification::centred, true, 0.05f);
    }

    void drawLinkButton (juce::Graphics& g, int frame, int width, int height)
    {
        const auto area = whole (width, height).reduced (1.0f);
        const bool on = frame == 1;
        // The link has no pressed frame, so the state is fixed at 0 and the on flag alone changes
        // the face.
        drawButtonFace (g, area, 5.0f, 0, on, colours::accentBright);
        // Two chain links, joined when on.
        const float cx = area.getCentreX(), cy = area.getCentreY();
        // In a 56 wide picture a gap of 9 puts the links at 5 to 22 and 34 to 51. A gap of 5 puts
        // them at 9 to 26 and 30 to 47, and the bar from 21 to 35 bridges the rest.
        const float gap = on ? 5.0f : 9.0f;
        g.setColour (on ? colours::accentBright.brighter (0.5f) : colours::labelDim);
        g.drawRoundedRectangle (cx - gap - 14.0f, cy - 5.0f, 17.0f, 10.0f, 5.0f, 2.4f);
        g.drawRoundedRectangle (cx + gap - 3.0f, cy - 5.0f, 17.0f, 10.0f, 5.0f, 2.4f);
        if (on)
            g.fillRoundedRectangle (cx - 7.0f, cy - 1.2f, 14.0f, 2.4f, 1.2f);
    }
} // namespace

void addMixerPictures (std::vector<PictureSpec>& pictures)
{
    // The pair row, drawn at its own size per GUI scale.
    const float scales[] = {0.5f, 0.75f, 1.0f};
    const int widths[] = {816, 1224, 1632};
    // Indexed together with scales, widths and suffix. The heights are not plain multiples of the
    // scale: half of 112 is 56, yet the smallest picture has 57 rows.
    const int heights[] = {57, 84, 112};
    const char* const suffix[] = {"50", "75", "100"};
    for (int k = 0; k < 3; ++k)
        addPicture (pictures, juce::String ("mixer_pair_background_") + suffix[k] + ".png", widths[k], heights[k], 1,
                    [s = scales[k]] (juce::Graphics& g, int, int w, int h) { drawPairBackground (g, s, w, h); });

    addPicture (pictures, "mixer_selection.png", 760, 104, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawSelection (g, w, h); });
    addPicture (pictures, "mixer_line_number.png", 26, 52, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawLineNumberFrame (g, w, h); });

    // Toggles: off, on, off pressed, on pressed.
    addPicture (pictures, "mixer_onoff.png", 46, 46, 4, drawPowerButton);
    addPicture (pictures, "mixer_solo.png", 54, 28, 4,
                [] (juce::Graphics& g, int frame, int w, int h)
                { drawMixerToggle (g, frame, w, h, "SOLO", colours::yellow); });
    addPicture (pictures, "mixer_mute.png", 54, 28, 4,
                [] (juce::Graphics& g, int frame, int w, int h)
                { drawMixerToggle (g, frame, w, h, "MUTE", colours::red); });
    // The position here becomes the number in the file name, from mixer_stage_0 for AMP to
    // mixer_stage_5 for COMP, so reordering the captions would relabel the files. The loop bound
    // must follow the count.
    const char* const stages[] = {"AMP", "MIC", "REV", "EQ", "EXC", "COMP"};
    for (int k = 0; k < 6; ++k)
        addPicture (pictures, "mixer_stage_" + juce::String (k) + ".png", 48, 28, 4,
                    [caption = juce::String (stages[k])] (juce::Graphics& g, int frame, int w, int h)
                    { drawMixerToggle (g, frame, w, h, caption, colours::amber); });
    // Push buttons (off, on = pressed) and the link toggle (off, on).
    addPicture (pictures, "mixer_insert.png", 40, 24, 2,
                [] (juce::Graphics& g, int frame, int w, int h) { drawPairButton (g, frame, w, h, true); });
    addPicture (pictures, "mixer_delete.png", 40, 24, 2,
                [] (juce::Graphics& g, int frame, int w, int h) { drawPairButton (g, frame, w, h, false); });
    addPicture (pictures, "mixer_link.png", 56, 30, 2, drawLinkButton);
}
} // namespace editorpictures
