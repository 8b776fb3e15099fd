/*
 * Paints the parts the pictures are built from: metal surfaces, wells, screws, knobs, LEDs, button
 * faces and labels. The routines keep no state of their own; what passes between calls is the
 * Graphics context, which most of them leave with a changed colour, gradient or font. Larger parts
 * are built from smaller ones: wells and button faces finish with the bevel, a lit LED starts from
 * the glow, and scale ticks take their angles from the same function as knob frames. Each part is
 * painted from back to front, so the order of the fills decides what covers what.
 */
#include "PictureStyle.h"

namespace picturestyle
{
// The generator is local and seeded on entry, so equal arguments give equal grain, and one call
// cannot disturb the grain of another. Adding or reordering random draws changes the whole pattern
// after that point.
void fillBrushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base, int seed)
{
    g.setGradientFill (juce::ColourGradient (base.brighter (0.18f), area.getX(), area.getY(), base.darker (0.35f),
                                             area.getX(), area.getBottom(), false));
    g.fillRect (area);

    juce::Random random (seed);
    // Rounding outwards covers partly filled rows: an area from 8.5 to 18.5 gets grain in rows 8
    // to 18.
    const int top = (int)area.getY();
    const int bottom = (int)std::ceil (area.getBottom());
    for (int y = top; y < bottom; ++y)
    {
        // Grain: each row a little lighter or darker, in streaks of varying length.
        float x = area.getX();
        while (x < area.getRight())
        {
            // The fixed 8 pixels guarantee that x advances, so the loop ends whatever the random
            // value is. In an area 100 wide, streaks run from 8 to just under 43 pixels.
            const float length = 8.0f + random.nextFloat() * area.getWidth() * 0.35f;
            // The range is centred on zero, about -0.035 to 0.035. Its sign picks white or black
            // below and its size becomes the alpha.
            const float shade = (random.nextFloat() - 0.5f) * 0.07f;
            g.setColour (shade > 0 ? juce::Colours::white.withAlpha (shade) : juce::Colours::black.withAlpha (-shade));
            // The last streak of a row is cut at the right edge so the grain does not spill past
            // the area.
            g.fillRect (x, (float)y, juce::jmin (length, area.getRight() - x), 1.0f);
            x += length;
        }
    }
    // A broad sheen across the upper third.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), area.getCentreX(), area.getY(),
                                             juce::Colours::transparentWhite, area.getCentreX(),
                                             area.getY() + area.getHeight() * 0.4f, false));
    g.fillRect (area);
}

// Raised and sunken differ only in which end of the vertical gradient gets the light colour.
void drawBevel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool raised, float strength)
{
    const auto light = juce::Colours::white.withAlpha (0.16f * strength);
    const auto dark = juce::Colours::black.withAlpha (0.55f * strength);
    // Half a pixel inwards puts the centre of the 1 pixel stroke inside the edge, so the whole
    // line stays within the area.
    const auto inner = area.reduced (0.5f);
    g.setGradientFill (juce::ColourGradient (raised ? light : dark, inner.getX(), inner.getY(), raised ? dark : light,
                                             inner.getX(), inner.getBottom(), false));
    g.drawRoundedRectangle (inner, cornerSize, 1.0f);
}

void fillWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour colour)
{
    g.setColour (colour);
    g.fillRoundedRectangle (area, cornerSize);
    // Inner shadow along the upper edge.
    juce::Graphics::ScopedSaveState save (g);
    // The shadow is filled as a plain rectangle, so without this clip it would darken the corners
    // outside the rounded shape. The saved state puts the caller's clip back on return.
    juce::Path clip;
    clip.addRoundedRectangle (area, cornerSize);
    g.reduceClipRegion (clip);
    // The shadow takes 30% of the height but at most 6 pixels: a well 10 high gets 3, and one 20
    // or higher gets 6.
    const float depth = juce::jmin (6.0f, area.getHeight() * 0.3f);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), area.getX(), area.getY(),
                                             juce::Colours::transparentBlack, area.getX(), area.getY() + depth, false));
    g.fillRect (area);
    drawBevel (g, area, cornerSize, false, 0.8f);
}

void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle)
{
    const auto head = juce::Rectangle<float> (radius * 2, radius * 2).withCentre (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (head.translated (0.0f, 0.8f).expanded (0.6f));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff9aa0a8), head.getX(), head.getY(),
                                             juce::Colour (0xff3c4046), head.getRight(), head.getBottom(), false));
    g.fillEllipse (head);
    juce::Path cross;
    // The slot never gets thinner than 1 pixel, so it stays visible on small screws: radius 3
    // would give 0.84.
    const float arm = radius * 0.62f, thickness = juce::jmax (1.0f, radius * 0.28f);
    cross.addRectangle (-arm, -thickness / 2, arm * 2, thickness);
    cross.addRectangle (-thickness / 2, -arm, thickness, arm * 2);
    g.setColour (juce::Colour (0xff1b1c1f));
    // The cross is built around the origin, so it must be rotated first and moved to the centre
    // afterwards.
    g.fillPath (cross, juce::AffineTransform::rotation (angle).translated (centre));
}

// The first frame lands on the start angle and the last on the end angle. With 31 frames over -135
// to 135, frame 15 is at 15/30, which is 0 degrees. The frame is not clamped, so values outside
// the range turn past the ends.
float knobAngle (int frame, int numFrames, float startDegrees, float endDegrees)
{
    // A single frame would divide by zero, so it stays at the start angle.
    const float position = numFrames > 1 ? (float)frame / (float)(numFrames - 1) : 0.0f;
    return juce::degreesToRadians (startDegrees + position * (endDegrees - startDegrees));
}

void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius, int count,
                    float startDegrees, float endDegrees, juce::Colour colour)
{
    g.setColour (colour);
    for (int i = 0; i < count; ++i)
    {
        const float a = knobAngle (i, count, startDegrees, endDegrees);
        // The ends and the middle get long, thick ticks. Only an odd count has a true middle: with
        // 11 ticks, index 5 points straight up, but with 10 it sits 15 degrees past the top on the
        // default sweep.
        const bool major = i == 0 || i == count - 1 || i == count / 2;
        const float r0 = major ? innerRadius : innerRadius + (outerRadius - innerRadius) * 0.35f;
        // Sine goes to x and negative cosine to y because y grows downwards; this makes 0 point up
        // and positive angles run clockwise.
        const juce::Point<float> p0 (centre.x + r0 * std::sin (a), centre.y - r0 * std::cos (a));
        const juce::Point<float> p1 (centre.x + outerRadius * std::sin (a), centre.y - outerRadius * std::cos (a));
        g.drawLine ({p0, p1}, major ? 1.6f : 1.0f);
    }
}

void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour pointer)
{
    const float size = juce::jmin (area.getWidth(), area.getHeight());
    // The margin leaves room for the shadow: a size of 100 gives a body 88 wide and a radius of
    // 44.
    const auto body = juce::Rectangle<float> (size, size).withCentre (area.getCentre()).reduced (size * 0.06f);
    const auto centre = body.getCentre();
    const float radius = body.getWidth() / 2;

    // Drop shadow.
    juce::ColourGradient shadow (juce::Colours::black.withAlpha (0.55f), centre.x, centre.y + radius * 0.15f,
                                 juce::Colours::transparentBlack, centre.x, centre.y + radius * 1.15f, true);
    g.setGradientFill (shadow);
    // At size 100 the gradient fades out 50.6 below the centre while this ellipse reaches 53, so
    // the shadow has no hard lower edge.
    g.fillEllipse (body.expanded (size * 0.06f).translated (0.0f, size * 0.03f));

    // Knurled skirt: a dark ring with fine ridges that turn with the knob.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff50545b), body.getX(), body.getY(),
                                             juce::Colour (0xff101113), body.getRight(), body.getBottom(), false));
    g.fillEllipse (body);
    // The ridge count follows the radius within limits: 20 gives 32 ridges, 5 is raised to 12 and
    // 44 is held at 48.
    const int ridges = juce::jlimit (12, 48, (int)(radius * 1.6f));
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    for (int i = 0; i < ridges; ++i)
    {
        const float a = angle + juce::MathConstants<float>::twoPi * (float)i / (float)ridges;
        const juce::Point<float> p0 (centre.x + radius * 0.84f * std::sin (a),
                                     centre.y - radius * 0.84f * std::cos (a));
        const juce::Point<float> p1 (centre.x + radius * 0.99f * std::sin (a),
                                     centre.y - radius * 0.99f * std::cos (a));
        g.drawLine ({p0, p1}, juce::jmax (0.6f, radius * 0.05f));
    }

    // Cap: brushed concentric shading with a highlight towards the light.
    const auto cap = body.reduced (radius * 0.18f);
    // The gradient does not use the angle, so the light stays in place from frame to frame while
    // the ridges and pointer turn.
    juce::ColourGradient capFill (juce::Colour (0xff6a6f78), cap.getX() + cap.getWidth() * 0.3f,
                                  cap.getY() + cap.getHeight() * 0.2f, juce::Colour (0xff24262b), cap.getRight(),
                                  cap.getBottom(), true);
    g.setGradientFill (capFill);
    g.fillEllipse (cap);
    g.setColour (juce::Colours::white.withAlpha (0.05f));
    // The step is at least 1.5, so the loop always finishes; a very small cap simply gets no
    // rings.
    for (float r = cap.getWidth() * 0.45f; r > 2.0f; r -= juce::jmax (1.5f, radius * 0.06f))
        g.drawEllipse (juce::Rectangle<float> (r * 2, r * 2).withCentre (centre), 0.5f);
    g.setColour (juce::Colours::white.withAlpha (0.22f));
    g.drawEllipse (cap.reduced (0.5f), 0.8f);
    g.setColour (juce::Colours::black.withAlpha (0.6f));
    g.drawEllipse (body.reduced (0.5f), 1.0f);

    // Pointer: a light line from near the centre to the cap's edge.
    juce::Path line;
    const float width = juce::jmax (1.6f, radius * 0.11f);
    // Built pointing up from the origin, the line spans 0.48 down to 0.18 of the cap's width from
    // the centre, so it stays inside the cap.
    line.addRoundedRectangle (-width / 2, -cap.getWidth() * 0.48f, width, cap.getWidth() * 0.3f, width / 2);
    const auto turn = juce::AffineTransform::rotation (angle).translated (centre);
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    // The offset is applied after the rotation, so the shadow falls downwards at every knob angle.
    g.fillPath (line, turn.translated (0.0f, 0.8f));
    g.setColour (pointer);
    g.fillPath (line, turn);
}

// The fade radius is half the width, so in a taller area the glow ends before the top and bottom.
// The alpha is 0.55 times strength, which keeps within 1 up to a strength of about 1.8.
void drawGlow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float strength)
{
    juce::ColourGradient glow (colour.withAlpha (0.55f * strength), area.getCentreX(), area.getCentreY(),
                               colour.withAlpha (0.0f), area.getCentreX() + area.getWidth() / 2, area.getCentreY(),
                               true);
    glow.addColour (0.45, colour.withAlpha (0.22f * strength));
    g.setGradientFill (glow);
    g.fillEllipse (area);
}

void drawLed (juce::Graphics& g, juce::Rectangle<float> lens, juce::Colour colour, bool lit,
              juce::Rectangle<float> glowArea)
{
    const float corner = juce::jmin (lens.getWidth(), lens.getHeight()) * 0.3f;
    // The glow goes first so the bezel and lens cover its centre. With the default empty area, a
    // lit LED has no halo.
    if (lit && !glowArea.isEmpty())
        drawGlow (g, glowArea, colour, 1.4f);

    // Bezel.
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    g.fillRoundedRectangle (lens.expanded (1.0f), corner + 1.0f);

    // The unlit lens is derived from the lit colour, so both states keep the same hue.
    const auto body = lit ? colour : colour.withMultipliedBrightness (0.22f).withMultipliedSaturation (0.7f);
    juce::ColourGradient fill (lit ? body.brighter (0.6f) : body.brighter (0.25f), lens.getCentreX(),
                               lens.getY() + lens.getHeight() * 0.35f, lit ? body : body.darker (0.4f),
                               lens.getCentreX(), lens.getBottom(), false);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (lens, corner);
    if (lit)
    {
        // A hot core.
        juce::ColourGradient core (colour.brighter (0.9f).withAlpha (0.55f), lens.getCentreX(), lens.getCentreY(),
                                   colour.withAlpha (0.0f), lens.getCentreX() + lens.getWidth() * 0.45f,
                                   lens.getCentreY(), true);
        g.setGradientFill (core);
        g.fillRoundedRectangle (lens.reduced (lens.getWidth() * 0.08f, lens.getHeight() * 0.12f), corner);
    }
    // Specular highlight on the upper half of the lens.
    const auto shine = lens.reduced (lens.getWidth() * 0.14f, lens.getHeight() * 0.14f)
                           .withHeight (lens.getHeight() * 0.32f)
                           .translated (0.0f, -lens.getHeight() * 0.04f);
    // The highlight runs from 10% to 42% of the lens height; on a lens 15 high that is 1.5 to 6.3.
    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (lit ? 0.55f : 0.18f), shine.getX(),
                                             shine.getY(), juce::Colours::white.withAlpha (0.0f), shine.getX(),
                                             shine.getBottom(), false));
    g.fillRoundedRectangle (shine, corner * 0.6f);
}

void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> area, ButtonState state, float cornerSize,
                     juce::Colour face)
{
    const bool down = state == ButtonState::down;
    const bool over = state == ButtonState::over;
    // The 1 pixel margin holds the shadow of a raised button, and a pressed one moves down into
    // that same space, so neither leaves the area.
    auto body = area.reduced (1.0f);
    if (!down)
    {
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (body.translated (0.0f, 1.0f), cornerSize);
    }
    else
        body = body.translated (0.0f, 1.0f);
    // Both shades of a pressed face are darker than the given colour.
    const auto top = over ? face.brighter (0.35f) : down ? face.darker (0.45f) : face.brighter (0.12f);
    const auto bottom = over ? face.darker (0.05f) : down ? face.darker (0.2f) : face.darker (0.35f);
    g.setGradientFill (juce::ColourGradient (down ? bottom : top, body.getX(), body.getY(), down ? top : bottom,
                                             body.getX(), body.getBottom(), false));
    g.fillRoundedRectangle (body, cornerSize);
    // Hovering replaces the bevel with an accent outline; the other states tell raised from sunken
    // through the bevel.
    if (over)
    {
        g.setColour (kAccentLight.withAlpha (0.8f));
        g.drawRoundedRectangle (body.reduced (0.5f), cornerSize, 1.2f);
    }
    else
        drawBevel (g, body, cornerSize, !down, 1.0f);
}

void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, int weightId, float height,
                juce::Colour colour, juce::Justification justification, bool italic)
{
    g.setFont (pictureFont (weightId, italic, height));
    // The shadow's alpha scales with the text's, so a label at half alpha gets a shadow at 0.3 and
    // not a dark ghost.
    g.setColour (juce::Colours::black.withAlpha (0.6f * colour.getFloatAlpha()));
    // Both calls need the same limits, one line squeezed to no less than 80% width, or the shadow
    // would stop matching the text.
    g.drawFittedText (text, area.translated (0.0f, 1.0f).toNearestInt(), justification, 1, 0.8f);
    g.setColour (colour);
    g.drawFittedText (text, area.toNearestInt(), justification, 1, 0.8f);
}
} // namespace picturestyle
