// The channel editor: switches, the equaliser panels, the tube models, the
// cabinet panel and browser, the microphones and the default cabinet pictures.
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
    // Short form for a float rectangle given by its left, top, width and height. Pictures with a
    // fixed layout use it with coordinates measured from the frame's own top left corner.
    Rectangle<float> r (float x, float y, float w, float h)
    {
        return {x, y, w, h};
    }
    // The full frame as a rectangle starting at (0, 0). Most drawing functions begin with it and
    // inset it, so the layout built on it follows the size given to addPicture.
    Rectangle<float> whole (int w, int h)
    {
        return {(float)w, (float)h};
    }

    // Captions of knobs, meters and columns go through here, so a change to the dim colour, the
    // centring or the default height of 11 shows on the equaliser panels and the details
    // background alike.
    void smallLabel (juce::Graphics& g, const juce::String& text, Rectangle<float> area, float height = 11.0f)
    {
        drawText (g, text, area, height, colours::labelDim, 4, juce::Justification::centred, true, 0.08f);
    }

    // A channel-editor knob of 68 x 104 at (x, y): the socket and its label just
    // above the scale (knobs stand 98 apart, so a label below would read as the
    // next knob's).
    void knobSocket (juce::Graphics& g, float x, float y, const juce::String& label, float labelWidth = 92.0f)
    {
        // The socket's centre is 34 to the right, half of the knob's 68 pixel width, and the label
        // is centred on the same x. With the default width of 92 the label runs from x - 12 to x +
        // 80, which leaves 6 pixels to the label of a knob standing 98 further on.
        drawKnobSocket (g, {x + 34.0f, y + 42.0f}, 32.0f);
        smallLabel (g, label, r (x + 34.0f - labelWidth * 0.5f, y - 14.0f, labelWidth, 13.0f));
    }

    //==============================================================================
    // The lever of a two-position bat switch: position 1 up, 0 down.
    void drawToggleSwitch (juce::Graphics& g, int frame, int width, int height)
    {
        // The frame is split at its centre, where the lever pivots. Layers go from back to front:
        // plate, well, lever shadow, lever, tip and last the bushing, which has to cover the
        // lever's root.
        const auto area = whole (width, height);
        const float cx = area.getCentreX(), cy = area.getCentreY();
        // Hex nut and plate.
        drawPlate (g, area.reduced (1.0f), 4.0f, Colour (0xff41454c), Colour (0xff25282d), 200, false);
        drawWell (g, Rectangle<float> (14.0f, 14.0f).withCentre ({cx, cy}), 7.0f, Colour (0xff0b0c0e));
        const bool up = frame == 1;
        // The tip stays 8 pixels inside the frame's edge. At the registered height of 57 it sits
        // at y 8 when up and y 49 when down, with the pivot at 28.5.
        const float tipY = up ? 8.0f : (float)height - 8.0f;
        // Lever: tapered chrome bat from the bushing to the tip.
        Path lever;
        // A four-cornered shape, 6.4 wide at the pivot and 9.6 at the tip. Since only tipY changes
        // with the frame, the same points draw the lever pointing up or down.
        lever.startNewSubPath (cx - 3.2f, cy);
        lever.lineTo (cx - 4.8f, tipY);
        lever.lineTo (cx + 4.8f, tipY);
        lever.lineTo (cx + 3.2f, cy);
        lever.closeSubPath();
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // The shadow goes under the lever, so it must be filled first. It drops 3 pixels for the
        // raised lever and 1 for the lowered one.
        g.fillPath (lever, juce::AffineTransform::translation (2.0f, up ? 3.0f : 1.0f));
        // The gradient runs across the lever from cx - 5 to cx + 5, with its bright stop at 40 %,
        // so the highlight is a streak along the lever's length whichever way it points.
        juce::ColourGradient chrome (Colour (0xff6d727a), cx - 5.0f, 0.0f, Colour (0xff50545b), cx + 5.0f, 0.0f, false);
        chrome.addColour (0.4, Colour (0xfff1f3f6));
        g.setGradientFill (chrome);
        g.fillPath (lever);
        // The tip is filled while the chrome gradient is still the current fill, so its shading
        // continues that of the lever. Setting another colour before this line would break the
        // match.
        const auto tip = Rectangle<float> (11.0f, 8.0f).withCentre ({cx, tipY});
        g.fillEllipse (tip);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.drawEllipse (tip.reduced (1.5f), 0.8f);
        // The bushing.
        g.setGradientFill (juce::ColourGradient (Colour (0xffd0d4da), cx - 5.0f, cy - 5.0f, Colour (0xff4b4f56),
                                                 cx + 5.0f, cy + 5.0f, false));
        g.fillEllipse (Rectangle<float> (10.0f, 10.0f).withCentre ({cx, cy}));
    }

    // A three-position slide: positions A, B, C (left, middle, right).
    void drawThreeWaySwitch (juce::Graphics& g, int frame, int width, int height)
    {
        // At the registered 58 x 36 the plate is 56 x 34 from (1, 1) and the slot is 42 x 10 from
        // (8, 13). The lamps and the knob are placed from these two rectangles.
        const auto area = whole (width, height).reduced (1.0f);
        drawPlate (g, area, 5.0f, Colour (0xff3b3f46), Colour (0xff22252a), 210, false);
        const auto slot = area.reduced (7.0f, 12.0f);
        drawWell (g, slot, slot.getHeight() * 0.5f, Colour (0xff07080a));
        for (int k = 0; k < 3; ++k)
        {
            // The stops lie 6 pixels inside the slot's ends with the third halfway between: for a
            // slot from 8 to 50 they are x 14, 29 and 44. The lamp whose index equals the frame is
            // lit.
            const float x = slot.getX() + 6.0f + (slot.getWidth() - 12.0f) * (float)k * 0.5f;
            drawLed (g, {x, area.getY() + 5.0f}, 2.0f, colours::amber, k == frame);
        }
        // This must stay the same formula as for the lamps, with the frame in place of k, so that
        // the knob stands below the lit lamp. Frames outside 0 to 2 would put it beyond the slot.
        const float x = slot.getX() + 6.0f + (slot.getWidth() - 12.0f) * (float)frame * 0.5f;
        // The knob is 14 pixels shorter than the plate and sits 2 below its middle. On a 34 pixel
        // plate it covers y 10 to 30, which keeps it clear of the lamp centres at y 6.
        const auto knob = Rectangle<float> (16.0f, area.getHeight() - 14.0f).withCentre ({x, area.getCentreY() + 2.0f});
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (knob.translated (1.0f, 2.0f), 3.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffe6e9ed), knob.getX(), knob.getY(), Colour (0xff6a6f77),
                                                 knob.getX(), knob.getBottom(), false));
        g.fillRoundedRectangle (knob, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // Three grip lines, 3 pixels apart, around the knob's centre.
        for (int k = -1; k <= 1; ++k)
            g.fillRect (knob.getCentreX() - 5.0f, knob.getCentreY() + (float)k * 3.0f, 10.0f, 1.0f);
    }

    //==============================================================================
    // The equaliser panel with the exciter, compressor and reverb beside it.
    // mode: 0 guitar, 1 bass, 2 parametric, 3 the expanded parametric view.
    constexpr float kEqX = 1227.0f, kEqY = 84.0f;

    // Takes x and y in the space where the panel's top left corner is (kEqX, kEqY) and turns them
    // into panel coordinates. For example (1240, 178) becomes (13, 94), so the socket's centre is
    // at (47, 136). Coordinates passed to r() are already local and must not go through this
    // shift.
    void eqKnob (juce::Graphics& g, float x, float y, const juce::String& label, float labelWidth = 80.0f)
    {
        knobSocket (g, x - kEqX, y - kEqY, label, labelWidth);
    }

    // Titles share one line, y 632 to 662. The left and width given by the callers tile the panel:
    // 100 + 106 = 206, 206 + 136 = 342 and 342 + 149 = 491, the panel's full width.
    void columnTitle (juce::Graphics& g, const juce::String& text, float left, float width)
    {
        drawText (g, text, r (left, 632.0f, width, 30.0f), 15.0f, colours::label.withAlpha (0.75f), 5,
                  juce::Justification::centred, true, 0.2f);
    }

    // Common to the four modes, so the two wells and the mode names stay in place when one
    // background is exchanged for another.
    void drawEqHeader (juce::Graphics& g)
    {
        drawWell (g, r (2.0f, 0.0f, 92.0f, 38.0f), 5.0f);
        drawWell (g, r (18.0f, 45.0f, 62.0f, 38.0f), 5.0f);
        // Over the switch's three positions (x 34, 52, 70).
        const char* const modes[] = {"GTR", "BASS", "PAR"};
        for (int k = 0; k < 3; ++k)
            drawText (g, modes[k], r (23.0f + (float)k * 18.0f, 37.0f, 22.0f, 9.0f), 7.5f, colours::label, 4,
                      juce::Justification::centred, true, 0.0f);
    }

    // Paints the metal, the edge lines and the header for every mode, then branches: mode 3 draws
    // its table of bands and returns, while the other modes go on to the compact layout. Positions
    // inside are fixed for a 491 x 681 picture, so another size would need new coordinates, not
    // just a new width and height.
    void drawEqPanel (juce::Graphics& g, int mode, int width, int height)
    {
        const auto area = whole (width, height);
        fillBrushedMetal (g, area, Colour (0xff33363d), Colour (0xff1f2125), 300 + mode, 0.9f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.drawRect (area, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRect (area.reduced (1.0f), 1.0f);

        drawEqHeader (g);
        // Tops of the band strips, each 92 tall. The steps are 98, 98, 99, 100 and 98, whereas the
        // knobs on them step by exactly 98, so a strip's top cannot be worked out from its knob's
        // position.
        const float bandTop[] = {77.0f, 175.0f, 273.0f, 372.0f, 472.0f, 570.0f};

        if (mode == 3)
        {
            // Expanded: gain, type or Q, frequency and band switch per row.
            smallLabel (g, "TYPE / Q", r (150.0f, 62.0f, 94.0f, 12.0f));
            smallLabel (g, "FREQUENCY", r (299.0f, 62.0f, 94.0f, 12.0f));
            smallLabel (g, "BAND", r (398.0f, 62.0f, 80.0f, 12.0f));
            const char* const rows[] = {"LOW", "BAND 2", "BAND 3", "BAND 4", "BAND 5", "HIGH"};
            for (int i = 0; i < 6; ++i)
            {
                // The knob row in the outer coordinate space, 98 per band. Row 0 gives 178 and row
                // 5 gives 668, which is 584 on the panel and lies in the strip that starts at 570.
                const float y = 178.0f + 98.0f * (float)i;
                g.setColour (juce::Colours::black.withAlpha (0.18f));
                g.fillRoundedRectangle (r (4.0f, bandTop[i], (float)width - 8.0f, 92.0f), 5.0f);
                eqKnob (g, 1240.0f, y, rows[i]);
                eqKnob (g, 1539.0f, y, "FREQ");
                // The four middle bands have a Q knob; the first and last get a type switch in the
                // same column further down. The y used here equals the row's own y: for i = 1 both
                // are 276.
                if (i >= 1 && i <= 4)
                    eqKnob (g, 1390.0f, 276.0f + 98.0f * (float)(i - 1), "Q");
                // The wells are written as the outer position of what they surround, minus the
                // panel's origin, minus a 2 pixel rim. For the first band this gives (407, 120),
                // 61 x 32.
                drawWell (g, r (1636.0f - kEqX - 2.0f, 206.0f + 98.0f * (float)i - kEqY - 2.0f, 61.0f, 32.0f), 5.0f);
                drawText (g, juce::String (i + 1), r (409.0f, bandTop[i] + 6.0f, 57.0f, 18.0f), 15.0f, colours::label,
                          5, juce::Justification::centred);
            }
            // One entry has to name its pair type, because the element type of a list cannot be
            // deduced from bare braces. The two heights are 490 apart, five rows of 98, which puts
            // the switches in the first and the last band.
            for (const auto& [y, label] : {std::pair<float, const char*> (207.0f, "LOW TYPE"), {697.0f, "HIGH TYPE"}})
            {
                drawWell (g, r (1396.0f - kEqX - 2.0f, y - kEqY - 2.0f, 62.0f, 40.0f), 5.0f);
                smallLabel (g, label, r (150.0f, y - kEqY - 17.0f, 94.0f, 12.0f));
            }
            // The lines divide the four columns under the headings: gain up to 150, type or Q up
            // to 296, frequency up to 396, then the band switches.
            for (float x : {150.0f, 296.0f, 396.0f})
                drawEngravedLine (g, x, 60.0f, x, 668.0f);
            // The expanded view fills the whole panel, so the exciter, compressor and reverb below
            // must not be drawn over it.
            return;
        }

        // Compact: the six bands in a column, then exciter, compressor, reverb.
        const char* const guitar[] = {"LOW", "120Hz", "360Hz", "800Hz", "2kHz", "6kHz"};
        const char* const bass[] = {"LOW", "50Hz", "120Hz", "360Hz", "800Hz", "4kHz"};
        const char* const parametric[] = {"LOW", "BAND 2", "BAND 3", "BAND 4", "BAND 5", "HIGH"};
        // Mode 3 has already returned, so the last choice stands for mode 2. Each table needs six
        // entries because the loop below reads one per band.
        const char* const* labels = mode == 0 ? guitar : mode == 1 ? bass : parametric;
        for (int i = 0; i < 6; ++i)
        {
            g.setColour (juce::Colours::black.withAlpha (0.18f));
            g.fillRoundedRectangle (r (3.0f, bandTop[i], 91.0f, 92.0f), 5.0f);
            eqKnob (g, 1240.0f, 178.0f + 98.0f * (float)i, labels[i]);
        }
        // Dividers at the borders of the four compact columns. They stop at y 674 and match the
        // edges that the column titles use: 100, 206 and 342.
        for (float x : {99.5f, 205.5f, 341.5f})
            drawEngravedLine (g, x, 6.0f, x, 674.0f);

        // Exciter.
        drawWell (g, r (104.0f, 0.0f, 92.0f, 37.0f), 5.0f);
        eqKnob (g, 1344.0f, 178.0f, "LOW");
        eqKnob (g, 1344.0f, 276.0f, "HIGH");
        // Twelve slots at a pitch of 22, the first at y 330 and the last from 572 to 580, which
        // ends well above the title line at 632.
        for (int k = 0; k < 12; ++k)
        {
            const auto slot = r (122.0f, 330.0f + (float)k * 22.0f, 62.0f, 8.0f);
            drawWell (g, slot, 4.0f, Colour (0xff08090b));
        }
        columnTitle (g, "EXCITER", 100.0f, 106.0f);

        // Compressor with its gain-reduction meter.
        drawWell (g, r (224.0f, 0.0f, 92.0f, 37.0f), 5.0f);
        const char* const comp[] = {"THRESHOLD", "RATIO", "ATTACK", "RELEASE", "MAKE-UP"};
        // The label width is cut from 80 to 74 because the meter stands close by. The labels are
        // centred on x 256, so they end at 293 instead of 296, while the meter's well begins at
        // 292.
        for (int k = 0; k < 5; ++k)
            eqKnob (g, 1449.0f, 178.0f + 98.0f * (float)k, comp[k], 74.0f);
        // The well has a 2 pixel rim around a 28 x 210 meter area, which therefore runs from y 97
        // to 307 on the panel. The scale beside it depends on these two values.
        drawWell (g, r (1521.0f - kEqX - 2.0f, 181.0f - kEqY - 2.0f, 32.0f, 214.0f), 3.0f);
        smallLabel (g, "GR", r (292.0f, 82.0f, 32.0f, 12.0f));
        for (int k = 0; k <= 10; ++k)
        {
            g.setColour (colours::labelDim.withAlpha (0.7f));
            // Eleven ticks spaced by 21 cover the meter's 210 pixels exactly, from y 97 to 307.
            // Ticks 0, 5 and 10 are longer and mark the ends and the middle. A change of the
            // meter's height needs a new step here.
            g.fillRect (326.0f, 97.0f + 21.0f * (float)k, k % 5 == 0 ? 8.0f : 5.0f, 1.0f);
        }
        columnTitle (g, "COMPRESSOR", 206.0f, 136.0f);

        // Reverb; Delay, Feedback and Low Pass belong to the custom room.
        drawWell (g, r (371.0f, 0.0f, 92.0f, 37.0f), 5.0f);
        smallLabel (g, "ROOM", r (353.0f, 80.0f, 133.0f, 12.0f));
        drawWell (g, r (351.0f, 94.0f, 137.0f, 26.0f), 3.0f);
        eqKnob (g, 1613.0f, 276.0f, "DRY / WET");
        eqKnob (g, 1613.0f, 374.0f, "DELAY");
        eqKnob (g, 1613.0f, 472.0f, "FEEDBACK");
        eqKnob (g, 1613.0f, 570.0f, "LOW PASS");
        g.setColour (colours::accentBright.withAlpha (0.55f));
        // This bar runs from y 290 to 580 beside the Delay, Feedback and Low Pass knobs, whose
        // tops are at 290, 388 and 486. It starts below the Dry / Wet knob, which is not part of
        // the group.
        g.fillRect (476.0f, 290.0f, 1.5f, 290.0f);
        {
            // The saved state ends with this block, which undoes the rotation. Without the block
            // the title drawn next would be turned as well.
            juce::Graphics::ScopedSaveState save (g);
            // A quarter turn anticlockwise about (484, 435), the centre of the text box and the
            // middle of the bar. The 160 x 12 box thus becomes 12 wide and 160 tall, covering x
            // 478 to 490, just inside the panel's 491.
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 484.0f, 435.0f));
            drawText (g, "CUSTOM ROOM", r (484.0f - 80.0f, 435.0f - 6.0f, 160.0f, 12.0f), 9.0f,
                      colours::accentBright.withAlpha (0.9f), 4, juce::Justification::centred, true, 0.25f);
        }
        columnTitle (g, "REVERB", 342.0f, 149.0f);
    }

    //==============================================================================
    void drawModelPicture (juce::Graphics& g, int model)
    {
        // The picture's visible part is its upper left 100 x 100 (the model box and
        // the arrows frame it); the rest stays clear.
        const auto window = r (0.0f, 0.0f, 99.0f, 99.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff2a1d12), window.getCentreX(), window.getBottom(),
                                                 Colour (0xff0d0d0f), window.getCentreX(), window.getY(), false));
        g.fillRoundedRectangle (window, 7.0f);
        // Models 0 to 3 show a single tube and 4 to 7 the same four kinds as a pair.
        const bool pushPull = model >= 4;
        // The chain gives the remainder of four, so kind stays within 0 to 3 and is a valid index
        // into names. Model 6, for example, gives a pair of kind 2 and the caption "PP EL84".
        const int kind = model % 4 == 0 ? 0 : model % 4 == 1 ? 1 : model % 4 == 2 ? 2 : 3;
        // Leaves a box of 83 x 71 that ends at y 77, so the tubes stay clear of the caption, which
        // starts at 82.
        const auto tubes = window.reduced (8.0f, 6.0f).withTrimmedBottom (16.0f);
        if (pushPull)
        {
            // Each tube of the pair gets 55 % of the width, one from the left and one from the
            // right, so their boxes overlap by a tenth, about 8 pixels. The right one is drawn
            // second and comes out in front.
            drawTube (g, tubes.withWidth (tubes.getWidth() * 0.55f), kind, 0.9f);
            drawTube (g, tubes.withTrimmedLeft (tubes.getWidth() * 0.45f), kind, 0.9f);
        }
        else
        {
            drawTube (g, tubes.reduced (tubes.getWidth() * 0.18f, 0.0f), kind, 1.0f);
        }
        const char* const names[] = {"6L6", "EL34", "EL84", "KT88"};
        drawText (g, juce::String (pushPull ? "PP " : "SE ") + names[kind], window.withTrimmedTop (82.0f), 12.0f,
                  colours::amber.brighter (0.2f), 5, juce::Justification::centred, true, 0.1f);
        g.setColour (juce::Colours::white.withAlpha (0.12f));
        g.drawRoundedRectangle (window.reduced (0.5f), 7.0f, 1.0f);
    }

    //==============================================================================
    void drawHeaderStrip (juce::Graphics& g, int width, int height)
    {
        const auto area = whole (width, height);
        // The alpha falls from 0xf0 at the top to zero at the bottom, so the strip fades into
        // whatever lies beneath it and has no lower edge.
        g.setGradientFill (
            juce::ColourGradient (Colour (0xf0111215), 0.0f, 0.0f, Colour (0x00111215), 0.0f, (float)height, false));
        g.fillRect (area);
        g.setColour (colours::accentBright.withAlpha (0.7f));
        g.fillRect (0.0f, 0.0f, (float)width, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (0.0f, 2.0f, (float)width, 1.0f);
    }

    // Shared face of the info, back and favourite buttons. State is 0 normal, 1 over, 2 down. The
    // on flag is separate from it and changes just the ring, so a button can be lit in any state.
    void drawRoundButton (juce::Graphics& g, Rectangle<float> area, int state, bool on)
    {
        const bool pressed = state == 2;
        // The pressed face is slightly smaller, moves down by 1 and loses its shadow. Callers
        // shift their symbol by the same 1 pixel, so the two must be changed together.
        auto face = area.reduced (pressed ? 2.0f : 1.5f).translated (0.0f, pressed ? 1.0f : 0.0f);
        if (!pressed)
        {
            g.setColour (juce::Colours::black.withAlpha (0.55f));
            g.fillEllipse (face.translated (0.0f, 1.5f));
        }
        Colour top = pressed ? Colour (0xff24272c) : Colour (0xff4c5058);
        Colour bottom = pressed ? Colour (0xff30333a) : Colour (0xff24272c);
        // Over lightens the normal colours. The pressed colours are not affected, since the state
        // cannot be 1 and 2 at once.
        if (state == 1)
        {
            top = top.brighter (0.45f);
            bottom = bottom.brighter (0.25f);
        }
        g.setGradientFill (juce::ColourGradient (top, 0.0f, face.getY(), bottom, 0.0f, face.getBottom(), false));
        g.fillEllipse (face);
        g.setColour (on ? colours::amber.withAlpha (0.8f) : juce::Colours::black.withAlpha (0.8f));
        g.drawEllipse (face, on ? 1.4f : 1.0f);
        g.setColour (juce::Colours::white.withAlpha (state == 1 ? 0.5f : 0.18f));
        g.drawEllipse (face.reduced (1.2f), 0.8f);
    }

    // Common face of the three cart-page buttons, inset by 2 pixels. State and on are handed
    // through unchanged, so their meaning is set by the caller.
    void drawSquareButton (juce::Graphics& g, Rectangle<float> area, int state, bool on)
    {
        drawButtonFace (g, area.reduced (2.0f), 10.0f, state, on, colours::accentBright);
    }

    void drawCartButton (juce::Graphics& g, int frame, int width, int height)
    {
        // The six frames hold two facts, the mouse state and whether the cabinet is in the cart.
        // They are taken apart first; the rest of the function works with state and inCart and not
        // with the frame number.
        const int state = sixFrameState (frame);
        const bool inCart = sixFrameOn (frame);
        const auto area = whole (width, height);
        drawSquareButton (g, area, state, inCart);
        // Everything on the face, icon and badge alike, uses this offset so that it moves with the
        // pressed button.
        const float dy = state == 2 ? 1.0f : 0.0f;
        const Colour ink = inCart ? colours::accentBright.brighter (0.6f) : colours::label;
        fillIcon (g, cartIcon(), r (16.0f, 14.0f + dy, 46.0f, 46.0f), ink);
        // A plus to add, a check mark once it is in the cart.
        const auto badge = Rectangle<float> (26.0f, 26.0f).withCentre ({64.0f, 22.0f + dy});
        g.setColour (inCart ? colours::accentBright : colours::amber);
        g.fillEllipse (badge);
        g.setColour (Colour (0xff15161a));
        Path mark;
        if (inCart)
        {
            // The check mark goes from the left through a low point to the upper right, for an
            // unpressed button (57.5, 22), (62.5, 28) and (71, 16). It stays an open path, as it
            // is stroked and not filled.
            mark.startNewSubPath (badge.getX() + 6.5f, badge.getCentreY());
            mark.lineTo (badge.getCentreX() - 1.5f, badge.getBottom() - 7.0f);
            mark.lineTo (badge.getRight() - 6.0f, badge.getY() + 7.0f);
        }
        else
        {
            // The plus consists of two separate strokes, so the second needs its own start; a
            // lineTo there would join them with a diagonal.
            mark.startNewSubPath (badge.getCentreX(), badge.getY() + 6.0f);
            mark.lineTo (badge.getCentreX(), badge.getBottom() - 6.0f);
            mark.startNewSubPath (badge.getX() + 6.0f, badge.getCentreY());
            mark.lineTo (badge.getRight() - 6.0f, badge.getCentreY());
        }
        g.strokePath (mark, juce::PathStrokeType (3.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    void drawCheckoutButton (juce::Graphics& g, int frame, int width, int height)
    {
        const auto area = whole (width, height);
        // The frame number serves directly as the state. This button has no lasting on state, so
        // the lit look is borrowed for the mouse-over frame. The view-cart button does the same.
        drawSquareButton (g, area, frame, frame == 1);
        const float dy = frame == 2 ? 1.0f : 0.0f;
        // A payment card.
        const auto card = r (17.0f, 20.0f + dy, 52.0f, 36.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillRoundedRectangle (card.translated (0.0f, 1.5f), 5.0f);
        g.setGradientFill (juce::ColourGradient (colours::accentBright, card.getX(), card.getY(), colours::accent,
                                                 card.getRight(), card.getBottom(), false));
        g.fillRoundedRectangle (card, 5.0f);
        g.setColour (Colour (0xff15161a));
        // The parts on the card are measured from its corner and so follow the pressed offset
        // already contained in it: the dark stripe, the chip and three dashes, the last of which
        // ends 6 pixels before the card's right edge.
        g.fillRect (card.getX(), card.getY() + 7.0f, card.getWidth(), 7.0f);
        g.setColour (colours::amber);
        g.fillRoundedRectangle (card.getX() + 6.0f, card.getY() + 19.0f, 12.0f, 9.0f, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.75f));
        for (int k = 0; k < 3; ++k)
            g.fillRect (card.getX() + 24.0f + (float)k * 8.0f, card.getY() + 25.0f, 6.0f, 2.0f);
        // The arrow starts at x 62 while the card reaches to 69, so it has to be drawn after the
        // card.
        fillIcon (g, arrowIcon (true), r (62.0f, 46.0f + dy, 12.0f, 14.0f), colours::label);
    }

    void drawViewCartButton (juce::Graphics& g, int frame, int width, int height)
    {
        const auto area = whole (width, height);
        drawSquareButton (g, area, frame, frame == 1);
        const float dy = frame == 2 ? 1.0f : 0.0f;
        fillIcon (g, cartIcon(), r (12.0f, 16.0f + dy, 44.0f, 44.0f), colours::label);
        // List lines: the cart's content.
        g.setColour (colours::amber);
        for (int k = 0; k < 3; ++k)
            g.fillRoundedRectangle (58.0f, 22.0f + (float)k * 9.0f + dy, 16.0f, 4.0f, 2.0f);
    }

    void drawInfoButton (juce::Graphics& g, int frame, int width, int height)
    {
        drawRoundButton (g, whole (width, height), frame, false);
        const float dy = frame == 2 ? 1.0f : 0.0f;
        // The pressed offset is part of cy, so dot and stem move together. They reach from 12
        // above to 11.5 below it, which centres the letter on the button.
        const float cx = (float)width * 0.5f, cy = (float)height * 0.5f + dy;
        g.setColour (colours::label);
        g.fillEllipse (cx - 3.0f, cy - 12.0f, 6.0f, 6.0f);
        g.fillRoundedRectangle (cx - 2.6f, cy - 3.5f, 5.2f, 15.0f, 2.0f);
    }

    void drawBackButton (juce::Graphics& g, int frame, int width, int height)
    {
        drawRoundButton (g, whole (width, height), frame, false);
        const float dy = frame == 2 ? 1.0f : 0.0f;
        fillIcon (g, arrowIcon (false), r (8.0f, 9.0f + dy, 12.0f, 12.0f), colours::label);
        g.setColour (colours::label);
        // The shaft covers y 13.5 to 16.5, centred on the head's middle at 15, and starts at x 14
        // inside the head's box so that no gap shows. These coordinates are fixed for the 30 x 30
        // button.
        g.fillRect (14.0f, 13.5f + dy, 9.0f, 3.0f);
    }

    void drawFavouriteButton (juce::Graphics& g, int frame, int width, int height)
    {
        const int state = sixFrameState (frame);
        const bool on = sixFrameOn (frame);
        drawRoundButton (g, whole (width, height), state, on);
        const float dy = state == 2 ? 1.0f : 0.0f;
        // The star is scaled and placed here by hand, not through fillIcon, because the off frames
        // need its outline stroked and the on frames need a stroke as well as a fill.
        Path star = starIcon();
        star.applyTransform (juce::AffineTransform::scale (24.0f).translated (8.5f, 7.5f + dy));
        if (on)
        {
            // The wide faint stroke comes first. The solid fill then covers its inner half,
            // leaving a glow of about 2 pixels around the star.
            g.setColour (colours::amber.withAlpha (0.35f));
            g.strokePath (star, juce::PathStrokeType (4.0f));
            g.setColour (colours::amber);
            g.fillPath (star);
        }
        else
        {
            g.setColour (state == 1 ? colours::label : colours::labelDim);
            g.strokePath (star, juce::PathStrokeType (1.8f, juce::PathStrokeType::curved));
        }
    }

    void drawDetailsBackground (juce::Graphics& g, int width, int height)
    {
        const auto area = whole (width, height);
        fillBrushedMetal (g, area, Colour (0xff24262b), Colour (0xff141518), 400, 0.8f);
        g.setColour (colours::accentBright.withAlpha (0.7f));
        g.fillRect (0.0f, 0.0f, (float)width, 2.0f);
        // Description column and picture frame.
        drawWell (g, r (6.0f, 74.0f, 196.0f, 324.0f), 6.0f, Colour (0xff0e0f11));
        // The width is derived from the frame: 524 - 236 = 288, so the well ends at 518 and keeps
        // the same 6 pixel margin as the left column. Both wells end at y 398.
        drawWell (g, r (230.0f, 58.0f, (float)width - 236.0f, 340.0f), 6.0f, Colour (0xff0a0a0c));
        smallLabel (g, "ABOUT THIS CABINET", r (6.0f, 52.0f, 196.0f, 14.0f));
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRect (area, 1.0f);
    }

    void drawFilterSeparation (juce::Graphics& g, int, int)
    {
        // The picture has no background; it consists of the two lines alone, one across at y 23
        // and one down at x 71. The size is ignored, so the coordinates must fit the registered
        // 175 x 105.
        drawEngravedLine (g, 6.0f, 23.0f, 169.0f, 23.0f);
        drawEngravedLine (g, 71.0f, 31.0f, 71.0f, 100.0f);
    }

    // One drawing for both badges. The online flag selects the colours and the second line of
    // text, while shape and positions stay the same, so the two pictures can replace each other
    // without a jump.
    void drawStoreBadge (juce::Graphics& g, int width, int height, bool online)
    {
        // Shown at 65 %: big type.
        const auto area = whole (width, height).reduced (2.0f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        // The 2 pixel inset leaves just enough room for this shadow: at a height of 64 the badge
        // ends at 62 and the shadow at 64.
        g.fillRoundedRectangle (area.translated (0.0f, 2.0f), 12.0f);
        g.setGradientFill (juce::ColourGradient (online ? colours::accentBright : Colour (0xff4a4e56), area.getX(),
                                                 area.getY(), online ? colours::accent : Colour (0xff25282d),
                                                 area.getX(), area.getBottom(), false));
        g.fillRoundedRectangle (area, 12.0f);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawRoundedRectangle (area.reduced (1.0f), 11.0f, 1.5f);
        fillIcon (g, cartIcon(), r (14.0f, 12.0f, 40.0f, 40.0f), juce::Colours::white);
        drawText (g, "VENDARIA", r (64.0f, 6.0f, 190.0f, 32.0f), 28.0f, juce::Colours::white, 5,
                  juce::Justification::centredLeft, true, 0.06f);
        drawText (g, online ? "ONLINE PREVIEW" : "PREVIEW IN SESSION", r (65.0f, 36.0f, 190.0f, 20.0f), 15.0f,
                  online ? Colour (0xffffe0a8) : colours::label, 4, juce::Justification::centredLeft, true, 0.08f);
    }

    void drawStoreHelp (juce::Graphics& g, int width, int height)
    {
        const auto disc = whole (width, height).reduced (1.5f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (disc.translated (0.0f, 1.0f));
        g.setColour (colours::accent.brighter (0.4f));
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white.withAlpha (0.5f));
        g.drawEllipse (disc.reduced (0.5f), 1.0f);
        drawText (g, "?", disc, 17.0f, juce::Colours::white, 5, juce::Justification::centred, true);
    }

    void drawThumbFrame (juce::Graphics& g, int width, int height, int seed)
    {
        // A soft studio light behind the cabinet.
        const auto area = whole (width, height);
        // A radial gradient whose radius is the distance between its two points, 40 % of the
        // height or about 58 pixels for a thumbnail of 144. It ends fully transparent, so the edge
        // of the ellipse filled with it does not show.
        g.setGradientFill (juce::ColourGradient (Colour (0xff3a3430), area.getCentreX(), area.getHeight() * 0.4f,
                                                 Colour (0x0013120f), area.getCentreX(), 0.0f, true));
        g.fillEllipse (area.expanded (area.getWidth() * 0.2f, 0.0f));
        juce::ignoreUnused (seed);
    }

    void drawUserImpulseThumb (juce::Graphics& g, int width, int height)
    {
        const auto area = whole (width, height);
        // A sheet with a folded corner and an impulse trace.
        const auto sheet = area.reduced (22.0f, 14.0f);
        Path p;
        // The outline leaves out a 24 pixel triangle at the upper right. The fold drawn later
        // fills the inner half of that same square, so both must use the same 24.
        p.startNewSubPath (sheet.getX(), sheet.getY());
        p.lineTo (sheet.getRight() - 24.0f, sheet.getY());
        p.lineTo (sheet.getRight(), sheet.getY() + 24.0f);
        p.lineTo (sheet.getRight(), sheet.getBottom());
        p.lineTo (sheet.getX(), sheet.getBottom());
        p.closeSubPath();
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillPath (p, juce::AffineTransform::translation (3.0f, 4.0f));
        g.setGradientFill (juce::ColourGradient (Colour (0xff3b3e45), 0.0f, sheet.getY(), Colour (0xff24272c), 0.0f,
                                                 sheet.getBottom(), false));
        g.fillPath (p);
        g.setColour (Colour (0xff8766b8));
        g.strokePath (p, juce::PathStrokeType (1.5f));
        Path fold;
        fold.addTriangle (sheet.getRight() - 24.0f, sheet.getY(), sheet.getRight() - 24.0f, sheet.getY() + 24.0f,
                          sheet.getRight(), sheet.getY() + 24.0f);
        g.setColour (Colour (0xff55585f));
        g.fillPath (fold);
        Path trace;
        const float baseY = sheet.getCentreY() + 8.0f;
        trace.startNewSubPath (sheet.getX() + 8.0f, baseY);
        for (int i = 0; i < 60; ++i)
        {
            // Dividing by 59 makes the last of the 60 points land on t = 1, the trace's right end.
            const float t = (float)i / 59.0f;
            // A decaying sine with a little over nine cycles and about six points per cycle. The
            // factor falls from 34 to below 0.1 at the end. The deepest swing is about 21 below
            // the base line, at y 101 on a 144 pixel thumbnail, so the trace clears the caption
            // that starts at 104.
            const float v = std::exp (-t * 6.0f) * std::sin (t * 60.0f) * 34.0f;
            trace.lineTo (sheet.getX() + 8.0f + t * (sheet.getWidth() - 16.0f), baseY - v);
        }
        g.setColour (Colour (0xffb59cff));
        g.strokePath (trace, juce::PathStrokeType (1.8f));
        drawText (g, "USER IR", sheet.withTrimmedTop (sheet.getHeight() - 26.0f), 14.0f, colours::label, 5,
                  juce::Justification::centred, true, 0.1f);
    }

    void drawImpulseRoom (juce::Graphics& g, int width, int height)
    {
        // A scope screen; the channel editor draws the impulse curve around y 194.
        const auto area = whole (width, height);
        g.setGradientFill (juce::ColourGradient (Colour (0xff161a1f), area.getCentreX(), 194.0f, Colour (0xff07080a),
                                                 0.0f, 0.0f, true));
        g.fillRect (area);
        g.setColour (Colour (0x228766b8));
        // The grid area is 402 x 280 from (38, 54): ten columns of 40.2 and eight rows of 35. The
        // fourth row line below the top falls on 54 + 4 * 35 = 194, the height of the curve's
        // axis.
        for (float x = 38.0f; x <= 440.0f; x += 40.2f)
            g.fillRect (x, 54.0f, 1.0f, 280.0f);
        for (float y = 54.0f; y <= 334.0f; y += 35.0f)
            g.fillRect (38.0f, y, 402.0f, 1.0f);
        g.setColour (Colour (0x668766b8));
        // The two axes are drawn over the faint grid in a stronger tone of the same colour. The
        // curve's zero line is at y 194, so moving it here means moving the grid and the ticks
        // too.
        g.fillRect (38.0f, 194.0f, 402.0f, 1.0f);
        g.fillRect (38.0f, 54.0f, 1.0f, 280.0f);
        // Ticks every 8.04 pixels, a fifth of a grid column. Each is 7 tall from y 191, which
        // centres it on the 1 pixel axis line.
        for (float x = 38.0f; x <= 440.0f; x += 8.04f)
            g.fillRect (x, 191.0f, 1.0f, 7.0f);
        drawText (g, "IMPULSE RESPONSE", r (250.0f, 14.0f, 256.0f, 22.0f), 14.0f, colours::labelDim, 4,
                  juce::Justification::centredRight, true, 0.25f);
        drawText (g, "0 ms", r (24.0f, 336.0f, 40.0f, 14.0f), 10.0f, colours::labelDim, 2, juce::Justification::centred,
                  false);
        // Glass reflection and the screen's edge.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.05f), 0.0f, 0.0f,
                                                 juce::Colours::transparentWhite, 0.0f, (float)height * 0.5f, false));
        // The reflection covers the upper half and fades to nothing at its lower end. It goes over
        // grid and texts as glass would, and the black edge follows last to stay crisp.
        g.fillRect (area.withHeight ((float)height * 0.5f));
        g.setColour (juce::Colours::black);
        g.drawRect (area, 2.0f);
    }

    void drawDefaultDetails (juce::Graphics& g, int width, int height)
    {
        const auto area = whole (width, height);
        g.setGradientFill (juce::ColourGradient (Colour (0xff3d3630), area.getCentreX(), area.getHeight() * 0.45f,
                                                 Colour (0xff0b0b0c), area.getCentreX(), 0.0f, true));
        g.fillRect (area);
        g.setColour (Colour (0xff0d0d0e));
        // The floor takes the lowest 14 %, from about y 298 in a picture 346 high. The cabinet
        // ends at y 300, so it stands on the floor and does not float above it.
        g.fillRect (0.0f, area.getHeight() * 0.86f, area.getWidth(), area.getHeight() * 0.14f);
        // The 230 pixel width from x 48 centres the cabinet in the registered width of 326.
        drawCabinetFront (g, r (48.0f, 56.0f, 230.0f, 244.0f), false, 77);
    }
} // namespace

// Adds one entry per picture file: name, frame size, number of frames and the function that draws
// a given frame. The frame count must agree with what that function understands, for example six
// for those that use sixFrameState. The lambdas capture their loop values and texts by copy, so
// they do not depend on locals of this function.
void addChannelPictures (std::vector<PictureSpec>& pictures)
{
    // On/off switches: off, on, off pressed, on pressed.
    auto ledSwitch = [&pictures] (const juce::String& name, int w, int h, const juce::String& caption, float textHeight,
                                  float captionRight)
    {
        // The caption, text height and right strip are copied into the drawing function. The
        // reference to the list belongs to the outer lambda alone, which is used just within this
        // function.
        addPicture (pictures, name, w, h, 4,
                    [caption, textHeight, captionRight] (juce::Graphics& g, int frame, int fw, int fh)
                    {
                        const auto area = whole (fw, fh).reduced (1.0f);
                        // captionRight reserves a strip at the right for a second, blank button.
                        // For the equaliser switch the 59 pixel area is split into 46 for the
                        // caption and 13 for the strip; with 0 the switch takes the full width and
                        // the strip is skipped.
                        drawLedSwitch (g, area.withTrimmedRight (captionRight), caption, toggleFrameState (frame),
                                       toggleFrameOn (frame), colours::amber, textHeight);
                        if (captionRight > 0.0f)
                            drawButtonFace (g, area.withTrimmedLeft (area.getWidth() - captionRight), 4.0f,
                                            toggleFrameState (frame), false);
                    });
    };
    ledSwitch ("switch_onoff.png", 57, 28, "ON", 12.0f, 0.0f);
    // The expand button covers the right edge of the equaliser switch.
    ledSwitch ("eq_onoff_button.png", 61, 34, "EQ", 14.0f, 13.0f);
    ledSwitch ("exciter_onoff_button.png", 88, 34, "EXCITER", 12.0f, 0.0f);
    ledSwitch ("comp_onoff_button.png", 88, 34, "COMP", 13.0f, 0.0f);
    ledSwitch ("reverb_onoff_button.png", 88, 34, "REVERB", 12.0f, 0.0f);
    addPicture (pictures, "eq_expand_button.png", 42, 37, 4,
                [] (juce::Graphics& g, int frame, int w, int h)
                {
                    const auto area = whole (w, h).reduced (1.0f);
                    const bool on = toggleFrameOn (frame);
                    drawButtonFace (g, area, 5.0f, toggleFrameState (frame), on);
                    const float dy = toggleFrameState (frame) == 2 ? 1.0f : 0.0f;
                    const Colour ink = on ? colours::amber : colours::label;
                    // The two arrows get opposite directions, and both swap when the on state
                    // changes. They share the pressed offset with the text below.
                    fillIcon (g, arrowIcon (!on), r (area.getX() + 5.0f, area.getY() + 8.0f + dy, 10.0f, 12.0f), ink);
                    fillIcon (g, arrowIcon (on), r (area.getRight() - 15.0f, area.getY() + 8.0f + dy, 10.0f, 12.0f),
                              ink);
                    drawText (g, "PARAM", area.withTrimmedTop (21.0f).translated (0.0f, dy), 9.0f,
                              on ? colours::amber : colours::labelDim, 4, juce::Justification::centred, true, 0.05f);
                });
    // Two-position switches (pentode, link, front/back): position 0, position 1.
    addPicture (pictures, "toggle_switch.png", 31, 57, 2, drawToggleSwitch);
    // Three-position switches of the equaliser (mode, low and high type): A, B, C.
    addPicture (pictures, "eq_switch_positions.png", 58, 36, 3, drawThreeWaySwitch);

    // The position in this list is the mode number passed to drawEqPanel, so the order must remain
    // guitar, bass, parametric, expanded.
    const char* const eqNames[] = {"eq_background_guitar.png", "eq_background_bass.png", "eq_background_parametric.png",
                                   "eq_expanded.png"};
    for (int mode = 0; mode < 4; ++mode)
        addPicture (pictures, eqNames[mode], 491, 681, 1,
                    [mode] (juce::Graphics& g, int, int w, int h) { drawEqPanel (g, mode, w, h); });

    // Eight models, matching the four tube kinds times two circuits that drawModelPicture tells
    // apart. It ignores the frame size, as its window is fixed at 99 x 99.
    for (int model = 0; model < 8; ++model)
        addPicture (pictures, "power_amp_model_" + juce::String (model) + ".png", 140, 140, 1,
                    [model] (juce::Graphics& g, int, int, int) { drawModelPicture (g, model); });

    addPicture (pictures, "cab_header.png", 524, 108, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawHeaderStrip (g, w, h); });
    // Cart: normal, over, down, then the same while the cabinet is in the cart.
    addPicture (pictures, "cart_button.png", 86, 77, 6, drawCartButton);
    // Push buttons: normal, over, down.
    addPicture (pictures, "checkout_button.png", 86, 77, 3, drawCheckoutButton);
    addPicture (pictures, "view_cart_button.png", 86, 77, 3, drawViewCartButton);
    addPicture (pictures, "info_button.png", 45, 44, 3, drawInfoButton);
    addPicture (pictures, "info_back_button.png", 30, 30, 3, drawBackButton);
    addPicture (pictures, "favourite_button.png", 41, 40, 6, drawFavouriteButton);
    addPicture (pictures, "cab_details_background.png", 524, 405, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawDetailsBackground (g, w, h); });
    addPicture (pictures, "cab_details_default.png", 326, 346, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawDefaultDetails (g, w, h); });
    addPicture (pictures, "filter_separation.png", 175, 105, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawFilterSeparation (g, w, h); });
    addPicture (pictures, "search_clear.png", 19, 19, 1,
                [] (juce::Graphics& g, int, int w, int h)
                {
                    const auto disc = whole (w, h).reduced (0.5f);
                    g.setColour (Colour (0xff6d727a));
                    g.fillEllipse (disc);
                    fillIcon (g, crossIcon(), disc.reduced (4.5f), juce::Colours::white, false);
                });
    // The 16 pixel glass is placed at fixed coordinates in a wider clear picture, with 8 pixels
    // free at its left, 6 at its right and 4 above and below.
    addPicture (pictures, "search_magnifier.png", 30, 24, 1,
                [] (juce::Graphics& g, int, int, int)
                { fillIcon (g, magnifierIcon(), r (8.0f, 4.0f, 16.0f, 16.0f), Colour (0xff6d727a), false); });
    addPicture (pictures, "arrow_left.png", 15, 17, 1,
                [] (juce::Graphics& g, int, int w, int h)
                { fillIcon (g, arrowIcon (false), whole (w, h).reduced (2.0f, 2.0f), colours::label); });
    addPicture (pictures, "arrow_right.png", 15, 17, 1,
                [] (juce::Graphics& g, int, int w, int h)
                { fillIcon (g, arrowIcon (true), whole (w, h).reduced (2.0f, 2.0f), colours::label); });
    addPicture (pictures, "store_badge_computer.png", 260, 64, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawStoreBadge (g, w, h, false); });
    addPicture (pictures, "store_badge_online.png", 260, 64, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawStoreBadge (g, w, h, true); });
    addPicture (pictures, "store_help.png", 24, 24, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawStoreHelp (g, w, h); });
    addPicture (pictures, "cabinet_menu_online_icon.png", 32, 32, 1,
                [] (juce::Graphics& g, int, int w, int h)
                {
                    const auto disc = whole (w, h).reduced (1.0f);
                    g.setColour (colours::accent);
                    g.fillEllipse (disc);
                    fillIcon (g, globeIcon(), disc.reduced (4.0f), juce::Colours::white, false);
                });

    // Default cabinet pictures: front, back, thumbnail; the user impulse thumbnail.
    addPicture (pictures, "cab_default_front.png", 341, 360, 1,
                [] (juce::Graphics& g, int, int w, int h)
                { drawCabinetFront (g, whole (w, h).reduced (8.0f), false, 41); });
    // Same size and inset as the front picture, so the cabinet keeps its place when the view is
    // turned around.
    addPicture (pictures, "cab_default_back.png", 341, 360, 1,
                [] (juce::Graphics& g, int, int w, int h)
                { drawCabinetFront (g, whole (w, h).reduced (8.0f), true, 42); });
    addPicture (pictures, "cab_default_thumb.png", 136, 144, 1,
                [] (juce::Graphics& g, int, int w, int h)
                {
                    // The light must be painted before the cabinet, which then covers its centre
                    // and leaves the glow around the edges.
                    drawThumbFrame (g, w, h, 43);
                    drawCabinetFront (g, whole (w, h).reduced (10.0f, 12.0f), false, 43);
                });
    // Uses the same 136 x 144 frame as the default cabinet thumbnail.
    addPicture (pictures, "user_impulse_thumb.png", 136, 144, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawUserImpulseThumb (g, w, h); });
    addPicture (pictures, "impulse_room.png", 522, 408, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawImpulseRoom (g, w, h); });

    // Microphone pictures by picture type: 0 dynamic, 1 large condenser, 2 pencil, 3 ribbon.
    for (int type = 0; type < 4; ++type)
    {
        // The type goes straight to drawMicrophone as its kind, unlike in the arcade rows, where a
        // picture index is first translated by a table. The large and small pictures differ just
        // in size and inset, 116 and 54 pixels of drawing area.
        addPicture (pictures, "mic_large_" + juce::String (type) + ".png", 128, 128, 1,
                    [type] (juce::Graphics& g, int, int w, int h)
                    { drawMicrophone (g, whole (w, h).reduced (6.0f), type); });
        addPicture (pictures, "mic_small_" + juce::String (type) + ".png", 60, 60, 1,
                    [type] (juce::Graphics& g, int, int w, int h)
                    { drawMicrophone (g, whole (w, h).reduced (3.0f), type); });
    }
}
} // namespace editorpictures
