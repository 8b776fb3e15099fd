/*
 * Paints the pieces that the editor's pictures are put together from, such as metal plates, wells,
 * text, lamps, buttons, tubes, microphones and cabinets, through juce::Graphics. Small pieces
 * build larger ones: an LED switch is a button face, an LED and a caption, and a plate is brushed
 * metal under a rounded clip. Later fills cover earlier ones, so the order of the drawing steps is
 * part of the result. Texture comes from a hash of position and seed instead of a random
 * generator, so the same arguments give the same picture. Icons are paths in a unit square that
 * fillIcon scales into place.
 */
#include "EditorPictureStyle.h"

#include <cmath>

namespace editorpictures
{
using juce::Colour;
using juce::Path;
using juce::Point;
using juce::Rectangle;

namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;
}

// Hashes two indices and a seed to a repeatable value from 0 to 1, both ends included. The
// products wrap modulo 2^32 by unsigned arithmetic, and the shifts mix high bits into the low 16
// that are kept. Callers use j as a channel number, so that one index i can yield several
// unrelated values.
float grain (int i, int j, int seed)
{
    auto h = ((uint32_t)i * 73856093u) ^ ((uint32_t)j * 19349663u) ^ ((uint32_t)seed * 83492791u);
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return (float)(h & 0xffffu) / 65535.0f;
}

// Lays a vertical gradient and then thin translucent streaks, one pixel row at a time. The area is
// filled as a plain rectangle, so a caller that wants rounded corners must set a clip first, as
// drawPlate does. A fractional last row gets the gradient but no streaks, because the height is
// truncated.
void fillBrushedMetal (juce::Graphics& g, Rectangle<float> area, Colour top, Colour bottom, int seed,
                       float streakStrength)
{
    g.setGradientFill (
        juce::ColourGradient (top, area.getX(), area.getY(), bottom, area.getX(), area.getBottom(), false));
    g.fillRect (area);

    // Streaks: short runs of slightly lighter or darker rows.
    const int rows = (int)area.getHeight();
    const float width = area.getWidth();
    for (int row = 0; row < rows; ++row)
    {
        // Gives 2 to 5 runs, or 6 in the rare case that grain returns exactly 1.
        const int runs = 2 + (int)(grain (row, 1, seed) * 4.0f);
        for (int k = 0; k < runs; ++k)
        {
            // Each property of a run reads its own band of channels, starting at 10, 20, 30 and
            // 40. With k at most 5 the bands can't overlap, so start, length, shade and strength
            // stay independent; a band narrower than the number of runs would tie them together.
            const float start = grain (row, 10 + k, seed) * width;
            const float length = (0.2f + grain (row, 20 + k, seed) * 0.8f) * width;
            const float shade = grain (row, 30 + k, seed);
            // Opacity lies between 0.015 and 0.06 before streakStrength scales it, so a strength
            // of 0 leaves the bare gradient.
            const float alpha = (0.015f + 0.045f * grain (row, 40 + k, seed)) * streakStrength;
            g.setColour ((shade > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
            // The run is cut at the right edge: in a width of 100, a start of 70 with a length of
            // 50 is drawn 30 wide.
            g.fillRect (area.getX() + start, area.getY() + (float)row, juce::jmin (length, width - start), 1.0f);
        }
    }
}

// Builds a raised plate from the bottom up: soft shadow, clipped metal, bevel, dark outline. The
// shadow and the outline fall outside the area, so the picture needs a margin around it.
void drawPlate (juce::Graphics& g, Rectangle<float> area, float corner, Colour top, Colour bottom, int seed,
                bool shadow)
{
    if (shadow)
    {
        // Four faint shapes, largest first, stack into a soft shadow; where all four overlap the
        // darkness is 1 - 0.91^4, about 0.31. Each one moves down more than it grows, so nothing
        // shows above the plate, while the largest reaches 3.2 + 2.4 = 5.6 pixels below it.
        for (int i = 4; i >= 1; --i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.09f));
            g.fillRoundedRectangle (area.translated (0.0f, (float)i * 0.8f).expanded ((float)i * 0.6f),
                                    corner + (float)i);
        }
    }

    {
        // The clip must end with this block, because the outline below runs just outside the area
        // and would be cut away.
        juce::Graphics::ScopedSaveState save (g);
        Path face;
        face.addRoundedRectangle (area, corner);
        g.reduceClipRegion (face);
        fillBrushedMetal (g, area, top, bottom, seed);
    }

    // Bevel: light top edge, dark bottom edge.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.22f), area.getX(), area.getY(),
                                             juce::Colours::black.withAlpha (0.5f), area.getX(), area.getBottom(),
                                             false));
    // Insetting by half a pixel puts the one-pixel line wholly inside the edge; the dark outline
    // is expanded by the same half to sit directly outside it.
    g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.drawRoundedRectangle (area.expanded (0.5f), corner + 0.5f, 1.0f);
}

// Paints a recess: the flat face first, then a shadow under its upper edge. The shadow is a plain
// rectangle, so the rounded clip is what keeps it out of the corners.
void drawWell (juce::Graphics& g, Rectangle<float> area, float corner, Colour face)
{
    g.setColour (face);
    g.fillRoundedRectangle (area, corner);

    juce::Graphics::ScopedSaveState save (g);
    Path clip;
    clip.addRoundedRectangle (area, corner);
    g.reduceClipRegion (clip);
    // Inner shadow along the upper edge.
    const float depth = juce::jmin (8.0f, area.getHeight() * 0.3f);
    // The shadow is 30 percent of the height but at most 8 pixels deep: 6 pixels in a well 20
    // high, 8 in one 66 high. It fades to nothing exactly at that depth, so its lower edge leaves
    // no line.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.7f), area.getX(), area.getY(),
                                             juce::Colours::transparentBlack, area.getX(), area.getY() + depth, false));
    g.fillRect (area.withHeight (depth));
    g.resetToDefaultState();
    g.setColour (juce::Colours::white.withAlpha (0.12f));
    g.drawRoundedRectangle (area.expanded (0.5f).translated (0.0f, 0.5f), corner + 0.5f, 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.drawRoundedRectangle (area.expanded (0.5f).translated (0.0f, -0.5f), corner + 0.5f, 1.0f);
}

// Draws a dark line with a light one a pixel beside it, which reads as a groove lit from above or
// from the left.
void drawEngravedLine (juce::Graphics& g, float x1, float y1, float x2, float y2)
{
    // The light line must move across the groove, not along it, or the two would overlap. Exact
    // diagonals count as vertical and shift to the right.
    const bool horizontal = std::abs (y2 - y1) < std::abs (x2 - x1);
    g.setColour (colours::engraveDark.withAlpha (0.9f));
    g.drawLine (x1, y1, x2, y2, 1.0f);
    g.setColour (colours::engraveLight);
    if (horizontal)
        g.drawLine (x1, y1 + 1.0f, x2, y2 + 1.0f, 1.0f);
    else
        g.drawLine (x1 + 1.0f, y1, x2 + 1.0f, y2, 1.0f);
}

// Draws a cross-head screw; angle is in radians and turns the cross, so neighbouring screws can be
// given different positions.
void drawScrew (juce::Graphics& g, Point<float> centre, float radius, float angle)
{
    const auto r = Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.fillEllipse (r.expanded (1.5f).translated (0.0f, 1.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xff9ea3aa), r.getX(), r.getY(), Colour (0xff3a3d42), r.getRight(),
                                             r.getBottom(), false));
    g.fillEllipse (r);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    for (int k = 0; k < 2; ++k)
    {
        // The second slot is a quarter turn from the first. Each runs 0.62 of the radius to either
        // side of the centre and is never thinner than a pixel: a radius of 3 gives 0.84, raised
        // to 1, and a radius of 5 gives 1.4.
        const float a = angle + (float)k * kPi * 0.5f;
        const float dx = std::cos (a) * radius * 0.62f, dy = std::sin (a) * radius * 0.62f;
        g.drawLine (centre.x - dx, centre.y - dy, centre.x + dx, centre.y + dy, juce::jmax (1.0f, radius * 0.28f));
    }
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawEllipse (r.reduced (0.5f), 0.8f);
}

// Sets the text in one line, preceded by a dark copy one pixel lower when engraved is true. Text
// too long for the area gets no ellipsis, so the caller must leave enough width. The font stays
// selected in g afterwards.
void drawText (juce::Graphics& g, const juce::String& text, Rectangle<float> area, float height, Colour colour,
               int weight, juce::Justification justification, bool engraved, float tracking)
{
    auto font = pictureFont (weight, false, height);
    if (tracking != 0.0f)
        font.setExtraKerningFactor (tracking);
    g.setFont (font);
    if (engraved)
    {
        // The shadow follows the text's own opacity, so dimmed text doesn't get a heavier shadow
        // than itself: at 0.5 the shadow is 0.375.
        g.setColour (juce::Colours::black.withAlpha (0.75f * colour.getFloatAlpha()));
        g.drawText (text, area.translated (0.0f, 1.0f), justification, false);
    }
    g.setColour (colour);
    g.drawText (text, area, justification, false);
}

// Draws the recess for a knob of the given radius and a ring of scale ticks around it. numTicks
// must be 0, for no ticks, or at least 2, since the spacing divides by numTicks - 1.
void drawKnobSocket (juce::Graphics& g, Point<float> centre, float radius, int numTicks)
{
    // A dark recess the knob sits in, with a faint light rim.
    const auto recess = Rectangle<float> (radius * 2.0f + 6.0f, radius * 2.0f + 6.0f).withCentre (centre);
    g.setGradientFill (juce::ColourGradient (Colour (0xff0c0d0f), centre.x, recess.getY(), Colour (0xff23262b),
                                             centre.x, recess.getBottom(), false));
    g.fillEllipse (recess);
    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.drawEllipse (recess.translated (0.0f, 0.6f), 1.0f);
    g.setColour (juce::Colours::black.withAlpha (0.7f));
    g.drawEllipse (recess.translated (0.0f, -0.4f), 1.0f);

    // Scale ticks outside the recess.
    const float start = 1.2f * kPi, end = 2.8f * kPi;
    // Angles run clockwise from twelve o'clock, because x uses the sine and y the negative cosine.
    // The sweep from 1.2 pi to 2.8 pi is 216 to 504 degrees: it starts at the lower left, passes
    // the top at 360 and ends at the lower right, leaving a gap of 72 degrees at the bottom.
    for (int i = 0; i < numTicks; ++i)
    {
        const float t = (float)i / (float)(numTicks - 1);
        const float a = start + t * (end - start);
        // With 11 ticks the long ones are 0, 5 and 10, and tick 5 stands at the top. An even count
        // has no tick there, so the middle one falls half a step past it.
        const bool major = i == 0 || i == numTicks - 1 || i == numTicks / 2;
        // The recess ends 3 pixels outside the radius, so starting at 5 leaves a clear gap of 2.
        const float r1 = radius + 5.0f, r2 = radius + (major ? 10.0f : 8.0f);
        const float sx = std::sin (a), cy = -std::cos (a);
        g.setColour (major ? colours::label.withAlpha (0.9f) : colours::labelDim.withAlpha (0.8f));
        g.drawLine (centre.x + sx * r1, centre.y + cy * r1, centre.x + sx * r2, centre.y + cy * r2,
                    major ? 1.6f : 1.1f);
    }
}

// Draws a lamp in layers: glow when lit, dark bezel, lens, highlight. The glow comes first so that
// the bezel stays dark on top of it.
void drawLed (juce::Graphics& g, Point<float> centre, float radius, Colour colour, bool lit)
{
    const auto r = Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    if (lit)
    {
        juce::ColourGradient glow (colour.withAlpha (0.55f), centre.x, centre.y, colour.withAlpha (0.0f),
                                   centre.x + radius * 3.2f, centre.y, true);
        g.setGradientFill (glow);
        // Expanding by 2.2 radii gives an ellipse of 3.2 radii, the distance at which the gradient
        // reaches zero, so the glow has no visible rim. A lamp of radius 4 therefore needs 12.8
        // pixels around its centre.
        g.fillEllipse (r.expanded (radius * 2.2f));
    }
    // Bezel.
    g.setColour (juce::Colours::black.withAlpha (0.85f));
    g.fillEllipse (r.expanded (1.2f));
    // An unlit lens keeps its hue but loses most of its brightness and some saturation, so its
    // colour can still be told when off.
    const Colour body = lit ? colour : colour.withMultipliedBrightness (0.28f).withMultipliedSaturation (0.7f);
    // The radial gradient starts up and to the left of the centre, where the highlight dot also
    // sits, so both suggest the same light.
    juce::ColourGradient lens (lit ? body.brighter (0.9f) : body.brighter (0.3f), centre.x - radius * 0.3f,
                               centre.y - radius * 0.4f, lit ? body : body.darker (0.5f), centre.x + radius,
                               centre.y + radius, true);
    g.setGradientFill (lens);
    g.fillEllipse (r);
    // Specular dot.
    g.setColour (juce::Colours::white.withAlpha (lit ? 0.8f : 0.25f));
    g.fillEllipse (Rectangle<float> (radius * 0.7f, radius * 0.5f)
                       .withCentre ({centre.x - radius * 0.3f, centre.y - radius * 0.45f}));
}

// Draws a button in one of three looks: state 2 is pushed in, state 1 is a lighter raised face,
// and other values give the plain raised face. The on flag is independent of state and adds a tint
// and a coloured outline to whichever look was chosen.
void drawButtonFace (juce::Graphics& g, Rectangle<float> area, float corner, int state, bool on, Colour onColour)
{
    const bool pressed = state == 2;
    // A pressed face is a little smaller and sits one pixel lower; drawLedSwitch moves its
    // contents by the same pixel.
    const auto face = pressed ? area.reduced (1.0f).translated (0.0f, 1.0f) : area.reduced (0.5f);

    // Shadow under a raised button; none when pushed in.
    if (!pressed)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // The face ends half a pixel above the area's bottom and the shadow is 1.5 lower, so it
        // shows for one pixel below the area.
        g.fillRoundedRectangle (face.translated (0.0f, 1.5f), corner);
    }

    Colour top = pressed ? Colour (0xff26292e) : Colour (0xff4a4e56);
    Colour bottom = pressed ? Colour (0xff33363c) : Colour (0xff2a2d32);
    if (state == 1)
    {
        top = top.brighter (0.4f);
        bottom = bottom.brighter (0.25f);
    }
    if (on)
    {
        // The tint is mixed in after the state's lightening, so a button that is on still looks
        // different in each state.
        top = top.interpolatedWith (onColour, 0.12f);
        bottom = bottom.interpolatedWith (onColour, 0.08f);
    }
    g.setGradientFill (
        juce::ColourGradient (top, face.getX(), face.getY(), bottom, face.getX(), face.getBottom(), false));
    g.fillRoundedRectangle (face, corner);

    // Rim light and outline.
    g.setColour (juce::Colours::white.withAlpha (pressed ? 0.06f : (state == 1 ? 0.45f : 0.20f)));
    // The radius shrinks with the inset to keep the two curves parallel, and stops at 0 for
    // corners under 0.8.
    g.drawRoundedRectangle (face.reduced (0.8f), juce::jmax (0.0f, corner - 0.8f), 1.0f);
    g.setColour (on ? onColour.withAlpha (0.55f) : juce::Colours::black.withAlpha (0.85f));
    g.drawRoundedRectangle (face, corner, on ? 1.2f : 1.0f);
}

// Combines a button face with an LED at its left and a caption centred in the space that remains.
// The caption also brightens when on, so the state doesn't rest on the lamp alone.
void drawLedSwitch (juce::Graphics& g, Rectangle<float> area, const juce::String& caption, int state, bool on,
                    Colour ledColour, float textHeight)
{
    drawButtonFace (g, area, 4.0f, state, on, ledColour);
    const float shift = state == 2 ? 1.0f : 0.0f;
    // The radius follows the height up to a limit of 4: a switch 20 high gets 3.2, and from 25
    // upwards it stays at 4.
    const float ledRadius = juce::jmin (4.0f, area.getHeight() * 0.16f);
    const Point<float> led (area.getX() + 7.0f + ledRadius, area.getCentreY() + shift);
    drawLed (g, led, ledRadius, ledColour, on);
    // The text starts 3 pixels after the LED's lens. With the area at x = 0 and a radius of 4, the
    // LED is centred at 11 and the caption begins at 18.
    auto textArea = area.withLeft (led.x + ledRadius + 3.0f).withTrimmedRight (3.0f).translated (0.0f, shift);
    drawText (g, caption, textArea, textHeight, on ? colours::label : colours::labelDim, 4,
              juce::Justification::centred, true, 0.04f);
}

//==============================================================================
Path cartIcon()
{
    // Icons use coordinates from 0 to 1 with y pointing down, and lines are turned into outlines
    // so that fillIcon needs only one fill.
    Path p;
    // Handle and basket.
    p.startNewSubPath (0.0f, 0.12f);
    p.lineTo (0.16f, 0.12f);
    p.lineTo (0.3f, 0.66f);
    p.lineTo (0.86f, 0.66f);
    p.lineTo (0.98f, 0.26f);
    p.lineTo (0.21f, 0.26f);
    Path stroke;
    juce::PathStrokeType (0.075f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (stroke, p);
    // The basket and wheels are added after the stroke is made, because createStrokedPath replaces
    // what its destination held.
    stroke.addRectangle (0.26f, 0.34f, 0.64f, 0.24f);
    stroke.addEllipse (0.30f, 0.76f, 0.14f, 0.14f);
    stroke.addEllipse (0.72f, 0.76f, 0.14f, 0.14f);
    return stroke;
}

// The ring and handle are stroked separately because their widths differ, then merged into one
// path. The ring's centre line passes through about (0.57, 0.57) at its lower right, so a handle
// starting at 0.58 joins it without a gap.
Path magnifierIcon()
{
    Path ring;
    ring.addEllipse (0.06f, 0.06f, 0.6f, 0.6f);
    Path p;
    juce::PathStrokeType (0.12f).createStrokedPath (p, ring);
    Path handle;
    handle.startNewSubPath (0.58f, 0.58f);
    handle.lineTo (0.94f, 0.94f);
    Path h;
    juce::PathStrokeType (0.16f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (h, handle);
    p.addPath (h);
    return p;
}

// Two separate sub-paths make the cross. The round caps add half the stroke width, so the arms
// reach from about 0.10 to 0.90.
Path crossIcon()
{
    Path lines;
    lines.startNewSubPath (0.18f, 0.18f);
    lines.lineTo (0.82f, 0.82f);
    lines.startNewSubPath (0.82f, 0.18f);
    lines.lineTo (0.18f, 0.82f);
    Path p;
    juce::PathStrokeType (0.16f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
        .createStrokedPath (p, lines);
    return p;
}

Path starIcon()
{
    Path p;
    // The centre is below 0.5 because a five-pointed star with one point up reaches further above
    // its centre than below: here it spans about 0.03 to 0.93.
    p.addStar ({0.5f, 0.53f}, 5, 0.21f, 0.5f, 0.0f);
    return p;
}

// The two triangles mirror each other about x = 0.5, so a left and right pair drawn at the same
// size matches.
Path arrowIcon (bool pointingRight)
{
    Path p;
    if (pointingRight)
        p.addTriangle (0.15f, 0.05f, 0.95f, 0.5f, 0.15f, 0.95f);
    else
        p.addTriangle (0.85f, 0.05f, 0.05f, 0.5f, 0.85f, 0.95f);
    return p;
}

Path globeIcon()
{
    Path outline;
    outline.addEllipse (0.05f, 0.05f, 0.9f, 0.9f);
    outline.addEllipse (0.3f, 0.05f, 0.4f, 0.9f);
    outline.startNewSubPath (0.05f, 0.5f);
    outline.lineTo (0.95f, 0.5f);
    outline.startNewSubPath (0.5f, 0.05f);
    outline.lineTo (0.5f, 0.95f);
    // The parallels bend towards the equator. Their ends lie about 0.43 from the centre, within
    // the ring's stroke, which covers 0.415 to 0.485, so they meet the outline without poking
    // through it.
    outline.startNewSubPath (0.14f, 0.27f);
    outline.quadraticTo (0.5f, 0.36f, 0.86f, 0.27f);
    outline.startNewSubPath (0.14f, 0.73f);
    outline.quadraticTo (0.5f, 0.64f, 0.86f, 0.73f);
    Path p;
    juce::PathStrokeType (0.07f).createStrokedPath (p, outline);
    return p;
}

// Maps a unit-square path onto the area and fills it. Width and height scale separately, so an
// area that isn't square stretches the icon. In an area at (10, 20) of size 16 x 16, the point
// (0.5, 0.5) lands at (18, 28).
void fillIcon (juce::Graphics& g, const Path& unitPath, Rectangle<float> area, Colour colour, bool withShadow)
{
    Path p (unitPath);
    p.applyTransform (
        juce::AffineTransform::scale (area.getWidth(), area.getHeight()).translated (area.getX(), area.getY()));
    if (withShadow)
    {
        g.setColour (juce::Colours::black.withAlpha (0.7f * colour.getFloatAlpha()));
        // The offset is applied after scaling, so the shadow is one pixel down whatever the icon's
        // size.
        g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
    }
    g.setColour (colour);
    g.fillPath (p);
}

//==============================================================================
void drawTube (juce::Graphics& g, Rectangle<float> area, int tubeKind, float glow)
{
    // tubeKind: 0 6L6 (coke bottle), 1 EL34 (tall straight), 2 EL84 (small), 3 KT88 (big shouldered).
    tubeKind = juce::jlimit (0, 3, tubeKind);
    // Both tables are indexed by tubeKind, which is why it is limited to 0 to 3 first; a new kind
    // needs an entry in each and a wider limit. The values are fractions of the area, and tubes
    // stand on its bottom edge: in an area 100 high, kind 2 is 70 high and leaves 30 empty above.
    const float heights[] = {0.92f, 0.95f, 0.7f, 1.0f};
    const float widths[] = {0.5f, 0.44f, 0.36f, 0.6f};
    const float h = area.getHeight() * heights[tubeKind];
    const float w = area.getWidth() * widths[tubeKind];
    const float cx = area.getCentreX();
    const float bottom = area.getBottom();
    // Kind 2 has no base drawn, but its glass still stops short of the bottom by this small
    // height.
    const float baseH = tubeKind == 2 ? h * 0.08f : h * 0.2f;
    const float top = bottom - h;

    // Base.
    if (tubeKind != 2)
    {
        auto base = Rectangle<float> (w * 0.8f, baseH).withCentre ({cx, bottom - baseH * 0.5f});
        g.setGradientFill (juce::ColourGradient (Colour (0xff3a3027), base.getX(), 0.0f, Colour (0xff14110e),
                                                 base.getRight(), 0.0f, false));
        g.fillRoundedRectangle (base, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawLine (base.getX() + 2.0f, base.getY() + 2.0f, base.getRight() - 2.0f, base.getY() + 2.0f, 1.0f);
    }

    // Glass envelope.
    Path glass;
    // The glass overlaps the base by one pixel so that no gap shows between them.
    const float glassBottom = bottom - baseH + 1.0f;
    const float glassTop = top;
    const float gw = w * 0.5f;
    if (tubeKind == 0)
    {
        // The left side is traced upwards and the right side mirrors it back down, with the same
        // factors of gw and the sign changed. A change to one side must be repeated on the other
        // to keep the tube symmetrical.
        glass.startNewSubPath (cx - gw * 0.8f, glassBottom);
        glass.cubicTo (cx - gw * 0.8f, glassBottom - h * 0.25f, cx - gw * 1.1f, glassBottom - h * 0.35f,
                       cx - gw * 1.05f, glassBottom - h * 0.5f);
        glass.cubicTo (cx - gw, glassTop + h * 0.25f, cx - gw * 0.7f, glassTop + h * 0.05f, cx, glassTop);
        glass.cubicTo (cx + gw * 0.7f, glassTop + h * 0.05f, cx + gw, glassTop + h * 0.25f, cx + gw * 1.05f,
                       glassBottom - h * 0.5f);
        glass.cubicTo (cx + gw * 1.1f, glassBottom - h * 0.35f, cx + gw * 0.8f, glassBottom - h * 0.25f, cx + gw * 0.8f,
                       glassBottom);
        glass.closeSubPath();
    }
    else if (tubeKind == 3)
    {
        glass.startNewSubPath (cx - gw * 0.75f, glassBottom);
        glass.lineTo (cx - gw * 0.75f, glassBottom - h * 0.18f);
        glass.cubicTo (cx - gw * 1.15f, glassBottom - h * 0.3f, cx - gw * 1.15f, glassTop + h * 0.3f, cx - gw * 0.85f,
                       glassTop + h * 0.12f);
        // A quadratic curve doesn't reach its control point, so the crown peaks about 0.05 h below
        // glassTop even though the control lies above it.
        glass.quadraticTo (cx, glassTop - h * 0.02f, cx + gw * 0.85f, glassTop + h * 0.12f);
        glass.cubicTo (cx + gw * 1.15f, glassTop + h * 0.3f, cx + gw * 1.15f, glassBottom - h * 0.3f, cx + gw * 0.75f,
                       glassBottom - h * 0.18f);
        glass.lineTo (cx + gw * 0.75f, glassBottom);
        glass.closeSubPath();
    }
    else
    {
        // Kinds 1 and 2 share this shape and differ only in size; a corner of 0.9 of the half
        // width makes the ends almost round.
        glass.addRoundedRectangle (cx - gw, glassTop, gw * 2.0f, glassBottom - glassTop, gw * 0.9f);
    }

    // Filament glow behind the glass.
    if (glow > 0.0f)
    {
        // The glow is centred 45 percent of the way up the glass and must be painted before it, so
        // that the tint lies over the light. Sideways, both gradient and ellipse end 0.9 w from
        // the centre, well outside the glass, where the light has faded to nothing.
        const float gy = glassBottom - (glassBottom - glassTop) * 0.45f;
        g.setGradientFill (juce::ColourGradient (Colour (0xffff8a2a).withAlpha (0.75f * glow), cx, gy,
                                                 Colour (0x00ff6a00), cx + w * 0.9f, gy, true));
        g.fillEllipse (Rectangle<float> (w * 1.8f, h * 0.9f).withCentre ({cx, gy}));
    }

    g.setColour (Colour (0x33c8d6e0));
    g.fillPath (glass);

    // Plate structure inside.
    {
        juce::Graphics::ScopedSaveState save (g);
        // The parts inside are simple rectangles, and the clip gives them the outline of the
        // glass. It lasts until the end of this block, so the final outline is stroked at its full
        // width.
        g.reduceClipRegion (glass);
        const float plateTop = glassTop + (glassBottom - glassTop) * 0.22f;
        const float plateBottom = glassBottom - (glassBottom - glassTop) * 0.1f;
        const auto plate =
            Rectangle<float> (gw * 1.1f, plateBottom - plateTop).withCentre ({cx, (plateTop + plateBottom) * 0.5f});
        g.setGradientFill (juce::ColourGradient (Colour (0xff5b5e63), plate.getX(), 0.0f, Colour (0xff1b1c1f),
                                                 plate.getRight(), 0.0f, false));
        g.fillRect (plate);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        for (int k = 1; k < 4; ++k)
            g.fillRect (plate.getX() + plate.getWidth() * (float)k / 4.0f, plate.getY(), 1.0f, plate.getHeight());
        // Filament.
        g.setColour (Colour (0xffffb25a).withAlpha (0.3f + 0.7f * glow));
        g.fillRect (Rectangle<float> (gw * 0.28f, plate.getHeight() * 0.9f).withCentre (plate.getCentre()));
        // Getter (silvered top).
        g.setGradientFill (juce::ColourGradient (Colour (0xcc9aa0a8), cx - gw, glassTop, Colour (0x00777777), cx,
                                                 glassTop + h * 0.2f, false));
        // This band is 2.4 gw wide while the glass is about 2 gw, so its shape comes from the clip
        // alone.
        g.fillRect (cx - gw * 1.2f, glassTop, gw * 2.4f, h * 0.12f);
        // Glass reflections.
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillRoundedRectangle (cx - gw * 0.7f, glassTop + h * 0.12f, gw * 0.16f, (glassBottom - glassTop) * 0.6f,
                                gw * 0.08f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.fillRoundedRectangle (cx + gw * 0.45f, glassTop + h * 0.2f, gw * 0.1f, (glassBottom - glassTop) * 0.45f,
                                gw * 0.05f);
    }
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.strokePath (glass, juce::PathStrokeType (1.0f));
}

// Draws one of several microphone shapes, with sizes given as fractions of the area. Three local
// helpers share the work: bodyGradient selects a metal shading, shadow lays a soft backing, and
// meshHead paints a complete grille. Shadows go first and heads after bodies, so that the joints
// are hidden.
void drawMicrophone (juce::Graphics& g, Rectangle<float> area, int micKind)
{
    // micKind: 0 dynamic, 1 large-diaphragm condenser, 2 pencil condenser, 3 ribbon, 4 wide dynamic, 5 tube condenser.
    const float cx = area.getCentreX();
    const float w = area.getWidth();
    const float h = area.getHeight();
    const float top = area.getY();

    // Only sets the fill, so a shape must be filled straight after it. Dark edges with the light
    // stop at 35 percent make a flat shape look like a cylinder: over 20 pixels the brightest line
    // is at 7.
    auto bodyGradient = [&] (Rectangle<float> r, Colour light, Colour dark)
    {
        juce::ColourGradient cg (dark, r.getX(), 0.0f, dark, r.getRight(), 0.0f, false);
        cg.addColour (0.35, light);
        g.setGradientFill (cg);
    };
    auto meshHead = [&] (Rectangle<float> r, bool round)
    {
        bodyGradient (r, Colour (0xffc9ced6), Colour (0xff5c6169));
        if (round)
            g.fillEllipse (r);
        else
            g.fillRoundedRectangle (r, r.getWidth() * 0.45f);
        // The clip ends when the lambda returns, so parts drawn after the head aren't cut to its
        // shape.
        juce::Graphics::ScopedSaveState save (g);
        Path clip;
        if (round)
            clip.addEllipse (r);
        else
            clip.addRoundedRectangle (r, r.getWidth() * 0.45f);
        g.reduceClipRegion (clip);
        g.setColour (juce::Colours::black.withAlpha (0.28f));
        // The spacing scales with the head but stays at 2 pixels or more, which also keeps the
        // loops below advancing when the head is tiny.
        const float step = juce::jmax (2.0f, r.getWidth() / 14.0f);
        for (float x = r.getX(); x < r.getRight(); x += step)
            g.drawLine (x, r.getY(), x + r.getHeight() * 0.3f, r.getBottom(), 0.6f);
        // This set leans the other way. It begins 0.3 of the height further left because its upper
        // ends are moved right by that much, which puts the first one at the upper-left corner.
        for (float x = r.getX() - r.getHeight() * 0.3f; x < r.getRight(); x += step)
            g.drawLine (x + r.getHeight() * 0.3f, r.getY(), x, r.getBottom(), 0.6f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.fillEllipse (r.getX() + r.getWidth() * 0.22f, r.getY() + r.getHeight() * 0.12f, r.getWidth() * 0.22f,
                       r.getHeight() * 0.18f);
    };
    auto shadow = [&] (Rectangle<float> r)
    {
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (r.translated (2.0f, 3.0f), r.getWidth() * 0.3f);
    };

    switch (micKind)
    {
        case 0:
        case 4:
        {
            // Kind 4 has a wider, flatter head: at w = 100 it is 50 x 40, against 38 x 38 for kind
            // 0.
            const float headW = w * (micKind == 4 ? 0.5f : 0.38f);
            auto head = Rectangle<float> (headW, headW * (micKind == 4 ? 0.8f : 1.0f))
                            .withCentre ({cx, top + h * 0.08f + headW * 0.5f});
            // The body is 0.62 h high and centred 0.3 h below the head, so its top slips 0.01 h
            // under the head and no gap can open.
            auto body = Rectangle<float> (w * 0.2f, h * 0.62f).withCentre ({cx, head.getBottom() + h * 0.3f});
            shadow (body.getUnion (head));
            bodyGradient (body, Colour (0xff5e636b), Colour (0xff141518));
            // The taper uses the gradient set for the body, whose end colours continue outside its
            // bounds. It starts at the head's centre, and the head painted next hides that upper
            // part.
            Path taper;
            taper.startNewSubPath (cx - headW * 0.42f, head.getCentreY());
            taper.lineTo (cx + headW * 0.42f, head.getCentreY());
            taper.lineTo (body.getRight() - w * 0.02f, body.getBottom());
            taper.lineTo (body.getX() + w * 0.02f, body.getBottom());
            taper.closeSubPath();
            g.fillPath (taper);
            meshHead (head, true);
            g.setColour (Colour (0xffb8bdc4));
            g.fillRect (body.getX() + w * 0.01f, body.getBottom() - h * 0.06f, body.getWidth() - w * 0.02f, h * 0.035f);
            break;
        }
        case 1:
        case 5:
        {
            // The head spans 0.05 h to 0.47 h and the body 0.46 h to 0.88 h, a small overlap that
            // the mesh head covers. Kind 5 differs from kind 1 only in the colours of body and
            // badge.
            auto head = Rectangle<float> (w * 0.36f, h * 0.42f).withCentre ({cx, top + h * 0.26f});
            auto body = Rectangle<float> (w * 0.34f, h * 0.42f).withCentre ({cx, head.getBottom() + h * 0.2f});
            shadow (body.getUnion (head));
            bodyGradient (body, micKind == 5 ? Colour (0xff9d8a6a) : Colour (0xff6a6f78),
                          micKind == 5 ? Colour (0xff2a241b) : Colour (0xff17181b));
            g.fillRoundedRectangle (body, w * 0.05f);
            meshHead (head, false);
            // Centre band and badge.
            g.setColour (Colour (0xffd9dde3));
            g.fillRect (head.getX(), head.getCentreY() - h * 0.012f, head.getWidth(), h * 0.024f);
            g.setColour (micKind == 5 ? Colour (0xffe0b860) : colours::accentBright);
            g.fillEllipse (Rectangle<float> (w * 0.07f, w * 0.07f).withCentre ({cx, body.getY() + h * 0.09f}));
            break;
        }
        case 2:
        {
            auto body = Rectangle<float> (w * 0.16f, h * 0.84f).withCentre ({cx, top + h * 0.5f});
            shadow (body);
            bodyGradient (body, Colour (0xffd6dae0), Colour (0xff6a6f77));
            g.fillRoundedRectangle (body, w * 0.05f);
            // The grille is the top part of the same rectangle, so it stays aligned with the body;
            // the lines at each fifth of its height leave five bands.
            auto grille = body.withHeight (h * 0.16f);
            bodyGradient (grille, Colour (0xff9aa0a8), Colour (0xff33363b));
            g.fillRoundedRectangle (grille, w * 0.05f);
            g.setColour (juce::Colours::black.withAlpha (0.4f));
            for (int k = 1; k < 5; ++k)
                g.fillRect (grille.getX(), grille.getY() + grille.getHeight() * (float)k / 5.0f, grille.getWidth(),
                            0.8f);
            g.setColour (juce::Colours::black.withAlpha (0.45f));
            g.fillRect (body.getX(), body.getY() + h * 0.2f, body.getWidth(), 1.0f);
            break;
        }
        // Takes kind 3 and also a number that has no case of its own, so an unknown kind still
        // yields a picture.
        default:
        {
            // Ribbon: a rounded box with slotted front on a yoke.
            auto box = Rectangle<float> (w * 0.42f, h * 0.56f).withCentre ({cx, top + h * 0.4f});
            shadow (box);
            g.setColour (Colour (0xff2b2d31));
            g.drawLine (box.getX() - w * 0.04f, box.getCentreY(), box.getX() - w * 0.04f, top + h * 0.9f, w * 0.035f);
            g.drawLine (box.getRight() + w * 0.04f, box.getCentreY(), box.getRight() + w * 0.04f, top + h * 0.9f,
                        w * 0.035f);
            g.fillRoundedRectangle (cx - w * 0.2f, top + h * 0.86f, w * 0.4f, h * 0.08f, h * 0.03f);
            bodyGradient (box, Colour (0xffa8aeb6), Colour (0xff3a3d43));
            g.fillRoundedRectangle (box, w * 0.1f);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            // Seven slots at a pitch of 0.066 h end 0.476 h below the box's top, inside its height
            // of 0.56 h. More slots would need a smaller pitch.
            for (int k = 0; k < 7; ++k)
                g.fillRoundedRectangle (box.getX() + w * 0.05f, box.getY() + h * 0.05f + (float)k * h * 0.066f,
                                        box.getWidth() - w * 0.1f, h * 0.03f, h * 0.015f);
            break;
        }
    }
}

// Draws a speaker box seen from the front or, with back set, from behind. Both views share the
// shadow, the covering and the corner pieces; only the inner panel differs. The seed selects the
// pattern of specks, and the shadow needs a few free pixels to the right and below.
void drawCabinetFront (juce::Graphics& g, Rectangle<float> area, bool back, int seed)
{
    const float corner = area.getWidth() * 0.03f;
    // Tolex box.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillRoundedRectangle (area.translated (3.0f, 5.0f), corner);
    {
        juce::Graphics::ScopedSaveState save (g);
        Path p;
        p.addRoundedRectangle (area, corner);
        g.reduceClipRegion (p);
        g.setGradientFill (juce::ColourGradient (Colour (0xff2a2a2c), area.getX(), area.getY(), Colour (0xff121213),
                                                 area.getX(), area.getBottom(), false));
        g.fillRect (area);
        // Tolex grain.
        for (int i = 0; i < (int)(area.getWidth() * area.getHeight() / 30.0f); ++i)
        {
            // One speck is drawn for each 30 square pixels, so the density stays the same at
            // different sizes: 300 x 300 gives 3000. Channels 1, 2 and 3 supply x, y and shade, so
            // the specks repeat exactly for the same seed.
            const float x = area.getX() + grain (i, 1, seed) * area.getWidth();
            const float y = area.getY() + grain (i, 2, seed) * area.getHeight();
            g.setColour ((grain (i, 3, seed) > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.06f));
            g.fillRect (x, y, 1.5f, 1.5f);
        }
    }
    // The inset is 7 percent of the width on each side, the same size as the corner pieces, so
    // these reach exactly to the inner panel's corners.
    const auto inner = area.reduced (area.getWidth() * 0.07f);
    if (!back)
    {
        // Grille cloth with its weave and the speakers showing through.
        g.setColour (Colour (0xff3b362f));
        g.fillRect (inner);
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (inner.toNearestInt());
        g.setColour (juce::Colours::black.withAlpha (0.16f));
        // Dark vertical and faint light horizontal threads every 2 pixels make the weave. They are
        // drawn before the speakers and the logo plate, which therefore lie over the cloth.
        for (float x = inner.getX(); x < inner.getRight(); x += 2.0f)
            g.drawVerticalLine ((int)x, inner.getY(), inner.getBottom());
        g.setColour (Colour (0x14e8d9b0));
        for (float y = inner.getY(); y < inner.getBottom(); y += 2.0f)
            g.drawHorizontalLine ((int)y, inner.getX(), inner.getRight());
        const float r = inner.getWidth() * 0.21f;
        for (int k = 0; k < 4; ++k)
        {
            // k counts across and then down: the remainder picks the column and k < 2 the upper
            // row, so k = 2 is the lower left speaker.
            const float sx = inner.getX() + inner.getWidth() * (k % 2 == 0 ? 0.27f : 0.73f);
            const float sy = inner.getY() + inner.getHeight() * (k < 2 ? 0.3f : 0.72f);
            g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.35f), sx, sy,
                                                     juce::Colours::black.withAlpha (0.0f), sx + r, sy, true));
            g.fillEllipse (sx - r, sy - r, 2.0f * r, 2.0f * r);
        }
        // Piping and logo plate.
        g.setColour (Colour (0xffc8b98f));
        g.drawRect (inner, 1.5f);
        auto plate = Rectangle<float> (inner.getWidth() * 0.34f, inner.getHeight() * 0.06f)
                         .withCentre ({inner.getCentreX(), inner.getY() + inner.getHeight() * 0.09f});
        g.setGradientFill (juce::ColourGradient (Colour (0xffe5e8ec), plate.getX(), plate.getY(), Colour (0xff80868e),
                                                 plate.getX(), plate.getBottom(), false));
        g.fillRoundedRectangle (plate, 2.0f);
        drawText (g, "PELLAMAR", plate, plate.getHeight() * 0.8f, Colour (0xff202226), 4, juce::Justification::centred,
                  false, 0.08f);
    }
    else
    {
        // Open back: two speakers' magnets behind a panel strip.
        g.setColour (Colour (0xff0c0c0d));
        g.fillRect (inner);
        // The gradient spans the whole panel although only two strips are filled with it, so the
        // lower strip continues the shading of the upper one. The strips take 22 and 20 percent of
        // the height and leave 58 percent open.
        g.setGradientFill (juce::ColourGradient (Colour (0xff4a3a2a), inner.getX(), inner.getY(), Colour (0xff2a2017),
                                                 inner.getX(), inner.getBottom(), false));
        g.fillRect (inner.withHeight (inner.getHeight() * 0.22f));
        g.fillRect (inner.withTrimmedTop (inner.getHeight() * 0.8f));
        const float r = inner.getWidth() * 0.2f;
        for (int k = 0; k < 2; ++k)
        {
            const float sx = inner.getX() + inner.getWidth() * (k == 0 ? 0.28f : 0.72f);
            const float sy = inner.getCentreY();
            // Each speaker is a dark disc with a metal magnet of half its diameter on the same
            // centre.
            g.setColour (Colour (0xff1d1e20));
            g.fillEllipse (sx - r, sy - r, 2.0f * r, 2.0f * r);
            g.setGradientFill (juce::ColourGradient (Colour (0xff9aa0a8), sx - r * 0.3f, sy - r * 0.3f,
                                                     Colour (0xff34373c), sx + r * 0.5f, sy + r * 0.5f, false));
            g.fillEllipse (sx - r * 0.5f, sy - r * 0.5f, r, r);
            g.setColour (juce::Colours::black.withAlpha (0.6f));
            g.drawEllipse (sx - r * 0.5f, sy - r * 0.5f, r, r, 1.5f);
        }
    }
    // Corners.
    g.setColour (Colour (0xffb9bec5));
    // The corner pieces come last, over the edge of the covering; k selects left or right by its
    // remainder and top or bottom by its half.
    const float c = area.getWidth() * 0.07f;
    for (int k = 0; k < 4; ++k)
    {
        const float x = k % 2 == 0 ? area.getX() : area.getRight() - c;
        const float y = k < 2 ? area.getY() : area.getBottom() - c;
        g.fillRoundedRectangle (x, y, c, c, c * 0.3f);
    }
}

// Appends one picture description to the list without drawing anything; draw is stored for later,
// so whatever it captures must still be valid when it is called. Pictures added this way have
// their frames stacked vertically.
void addPicture (std::vector<PictureSpec>& pictures, const juce::String& fileName, int width, int height, int numFrames,
                 std::function<void (juce::Graphics&, int, int, int)> draw)
{
    PictureSpec spec;
    spec.fileName = fileName;
    spec.frameWidth = width;
    spec.frameHeight = height;
    spec.numFrames = numFrames;
    spec.framesVertical = true;
    spec.draw = std::move (draw);
    pictures.push_back (std::move (spec));
}
} // namespace editorpictures
