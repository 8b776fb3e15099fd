// The simulation interface: its background with every section the channel
// editor and the preset controls sit on, and the buttons of its own controls.
#include "EditorPictureStyle.h"

namespace editorpictures
{
using juce::Colour;
using juce::Point;
using juce::Rectangle;

namespace
{
    // Takes a position and a size, not two corners: r (95, 86, 157, 248) covers x 95 to 252 and y
    // 86 to 334. Read the layout numbers below that way.
    Rectangle<float> r (float x, float y, float w, float h)
    {
        return {x, y, w, h};
    }

    // The plate headings share this one style, so a change of height, colour or letter spacing
    // here restyles them together; the call sites pass only text and place.
    void sectionTitle (juce::Graphics& g, const juce::String& text, Rectangle<float> area)
    {
        drawText (g, text, area, 13.0f, colours::label, 4, juce::Justification::centred, true, 0.16f);
    }

    void smallLabel (juce::Graphics& g, const juce::String& text, Rectangle<float> area,
                     juce::Justification j = juce::Justification::centred)
    {
        drawText (g, text, area, 11.0f, colours::labelDim, 4, j, true, 0.1f);
    }

    // A knob of the channel editor: 68 x 104 with the rotary part in its upper 84
    // pixels; the label above the scale in a column, below it in a row.
    void knobSocket (juce::Graphics& g, float x, float y, const juce::String& label, bool labelAbove = false)
    {
        // The centre is the middle of the 68 x 84 rotary part, and the radius of 32 leaves 2
        // pixels at its left and right. A knob drawn at the same x and y turns around this point.
        drawKnobSocket (g, {x + 34.0f, y + 42.0f}, 32.0f);
        // The label is wider than the knob but shares its centre, since -12 + 92 / 2 = 34. It may
        // reach 12 pixels past the knob on both sides, so knobs in a row need about 92 pixels of
        // pitch to keep their labels apart.
        smallLabel (g, label, r (x - 12.0f, labelAbove ? y - 14.0f : y + 86.0f, 92.0f, labelAbove ? 13.0f : 14.0f));
    }

    // The large level knobs: 86 x 116, rotary part 86 x 96.
    void levelKnobSocket (juce::Graphics& g, float x, float y, const juce::String& label)
    {
        // The same scheme as the small socket at the larger size: (43, 48) is the middle of 86 x
        // 96. The 106 pixel label starts 10 pixels further left, which puts its middle at 43 as
        // well.
        drawKnobSocket (g, {x + 43.0f, y + 48.0f}, 41.0f, 13);
        smallLabel (g, label, r (x - 10.0f, y + 100.0f, 106.0f, 14.0f));
    }

    // The heights are fixed and only the columns' x positions are passed in, so the input and
    // output meters line up across the interface. Each x is the left edge of a 28 x 204 column
    // that starts at y 432; the well is drawn 2 pixels larger on all sides.
    void meterWells (juce::Graphics& g, float leftX, float rightX)
    {
        for (float x : {leftX, rightX})
            drawWell (g, r (x - 2.0f, 430.0f, 32.0f, 208.0f), 3.0f);
        // Ten LED steps between the two columns.
        for (int i = 0; i <= 10; ++i)
        {
            const float y = 432.0f + 204.0f * (float)i / 10.0f;
            g.setColour ((i == 0 ? colours::red : colours::labelDim).withAlpha (0.7f));
            // The line starts 2 pixels right of the left well and stops 2 pixels before the right
            // one. With columns at 132 and 183 it runs from 164 to 179, 15 pixels; columns 36
            // pixels apart or closer would leave it no width.
            g.fillRect (leftX + 32.0f, y, rightX - leftX - 36.0f, 1.0f);
        }
        smallLabel (g, "L", r (leftX, 639.0f, 28.0f, 12.0f));
        smallLabel (g, "R", r (rightX, 639.0f, 28.0f, 12.0f));
    }

    void rackEar (juce::Graphics& g, Rectangle<float> area, int seed)
    {
        drawPlate (g, area, 3.0f, Colour (0xff3a3e45), Colour (0xff262a2f), seed);
        // Both slots are measured from the ends of the ear, so they follow its height. An ear from
        // y 2 to 766 has them at 42 and 726.
        for (float y : {area.getY() + 40.0f, area.getBottom() - 40.0f})
        {
            // An oval rack slot with its screw.
            auto slot = Rectangle<float> (26.0f, 14.0f).withCentre ({area.getCentreX(), y});
            drawWell (g, slot, 7.0f, Colour (0xff08090a));
            // The last argument is derived from y, so the two screws of an ear get different
            // values, 4.2 and 72.6, without a table of them.
            drawScrew (g, slot.getCentre(), 6.0f, y * 0.1f);
        }
    }

    // Paints from back to front: the metal over the whole picture, the top bar, the ears, the
    // plates, then the wells and labels on the plates. Later calls cover earlier ones, so a plate
    // moved down this list would hide its own controls' wells. Only the metal, the top bar and its
    // two lines, the right ear and the mixer bay follow width and height. Everything else stands
    // at fixed positions laid out for 1990 x 1020.
    void drawBackground (juce::Graphics& g, int width, int height)
    {
        const auto all = Rectangle<float> ((float)width, (float)height);
        fillBrushedMetal (g, all, Colour (0xff26292e), Colour (0xff1a1c20), 101, 0.8f);

        // Top bar with the product name.
        fillBrushedMetal (g, r (0.0f, 0.0f, (float)width, 80.0f), Colour (0xff33363c), Colour (0xff202327), 102, 1.2f);
        // A dark line with a faint light one directly under it gives the lower edge of the top bar
        // a bevel. They take y 80 and 81, just below the bar's 80 rows.
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (0.0f, 80.0f, (float)width, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (0.0f, 81.0f, (float)width, 1.0f);
        drawText (g, "VANDREL ORBALUNE", r (100.0f, 12.0f, 600.0f, 40.0f), 34.0f, colours::label, 5,
                  juce::Justification::centredLeft, true, 0.14f);
        drawText (g, "LOUDSPEAKER CABINET SIMULATOR", r (102.0f, 50.0f, 600.0f, 18.0f), 13.0f, colours::labelDim, 2,
                  juce::Justification::centredLeft, true, 0.42f);
        g.setColour (colours::accentBright);
        g.fillRect (100.0f, 70.0f, 58.0f, 2.0f);
        drawText (g, "PELLAMAR", r (1200.0f, 22.0f, 500.0f, 36.0f), 18.0f, colours::labelDim, 4,
                  juce::Justification::centredRight, true, 0.5f);
        // The indicator pictures added further down are 182 x 75, so this 186 x 77 well shows 2
        // pixels beside and 1 pixel above and below a centred one. Change the two sizes together.
        drawWell (g, r (1723.0f, 1.0f, 186.0f, 77.0f), 6.0f);

        rackEar (g, r (2.0f, 2.0f, 84.0f, 764.0f), 103);
        rackEar (g, r ((float)width - 86.0f, 2.0f, 84.0f, 764.0f), 104);

        // Section plates.
        const Colour top (0xff33363d), bottom (0xff1f2125);
        // The plates share their two colours, and each passes a different number as its last
        // argument, 110 to 115 here and 116 for the mixer plate. Give a new plate an unused one to
        // keep that up.
        drawPlate (g, r (95.0f, 86.0f, 157.0f, 248.0f), 6.0f, top, bottom, 110);
        drawPlate (g, r (95.0f, 344.0f, 157.0f, 422.0f), 6.0f, top, bottom, 111);
        drawPlate (g, r (264.0f, 86.0f, 157.0f, 680.0f), 6.0f, top, bottom, 112);
        drawPlate (g, r (430.0f, 86.0f, 790.0f, 680.0f), 6.0f, top, bottom, 113);
        drawPlate (g, r (1224.0f, 82.0f, 497.0f, 686.0f), 6.0f, top, bottom, 114);
        drawPlate (g, r (1728.0f, 86.0f, 180.0f, 680.0f), 6.0f, top, bottom, 115);

        // Preset controls.
        sectionTitle (g, "PRESET", r (95.0f, 88.0f, 157.0f, 18.0f));
        // The wells for buttons are cut slightly larger than the button pictures. This one is 115
        // x 37 for the 109 x 33 compare button, 3 and 2 pixels of rim; the wells for the convert
        // button (128 x 30) and the save button (113 x 36) leave 2 pixels all round.
        drawWell (g, r (119.0f, 106.0f, 115.0f, 37.0f), 5.0f);
        smallLabel (g, "A / B", r (95.0f, 146.0f, 157.0f, 12.0f));
        drawEngravedLine (g, 108.0f, 168.0f, 240.0f, 168.0f);
        smallLabel (g, "CONVERT", r (95.0f, 180.0f, 157.0f, 14.0f));
        drawWell (g, r (111.0f, 197.0f, 128.0f, 30.0f), 5.0f);
        drawWell (g, r (102.0f, 238.0f, 140.0f, 24.0f), 3.0f);
        drawWell (g, r (117.0f, 286.0f, 113.0f, 36.0f), 5.0f);

        // Input level.
        sectionTitle (g, "INPUT", r (95.0f, 352.0f, 157.0f, 18.0f));
        smallLabel (g, "PEAK", r (95.0f, 412.0f, 157.0f, 12.0f));
        meterWells (g, 132.0f, 183.0f);
        levelKnobSocket (g, 129.0f, 649.0f, "LEVEL");

        // Power amplifier.
        sectionTitle (g, "POWER AMP", r (264.0f, 88.0f, 157.0f, 18.0f));
        drawWell (g, r (313.0f, 107.0f, 61.0f, 32.0f), 5.0f);
        drawWell (g, r (291.0f, 142.0f, 107.0f, 100.0f), 8.0f, Colour (0xff0f1012));
        drawWell (g, r (289.0f, 242.0f, 114.0f, 26.0f), 3.0f);
        // These two small wells meet the sides of the 107 wide window above exactly: 272 + 19 =
        // 291 is its left edge and 291 + 107 = 398 its right edge. Moving the window means moving
        // both.
        for (float x : {272.0f, 398.0f})
            drawWell (g, r (x, 182.0f, 19.0f, 21.0f), 3.0f);
        // Three knobs stacked 98 pixels apart. The rotary part of the first ends at 308 + 84 =
        // 392, where the 13 pixel label above the second begins (406 - 14), so a smaller pitch
        // would run labels into knobs.
        knobSocket (g, 310.0f, 308.0f, "VOLUME", true);
        knobSocket (g, 310.0f, 406.0f, "PRESENCE", true);
        knobSocket (g, 310.0f, 504.0f, "DEPTH", true);
        drawEngravedLine (g, 276.0f, 612.0f, 410.0f, 612.0f);
        for (float x : {301.0f, 375.0f})
            drawWell (g, r (x - 2.0f, 639.0f, 35.0f, 61.0f), 4.0f);
        smallLabel (g, "PENTODE", r (276.0f, 622.0f, 76.0f, 14.0f));
        smallLabel (g, "TRIODE", r (276.0f, 703.0f, 76.0f, 14.0f));
        smallLabel (g, "LINK", r (352.0f, 622.0f, 64.0f, 14.0f));
        smallLabel (g, "OFF", r (352.0f, 703.0f, 64.0f, 14.0f));
        smallLabel (g, "CLASS", r (276.0f, 730.0f, 76.0f, 14.0f));
        smallLabel (g, "CHANNELS", r (346.0f, 730.0f, 76.0f, 14.0f));

        // Miking: browser column, positioner window, knobs.
        sectionTitle (g, "MIKING", r (430.0f, 88.0f, 200.0f, 18.0f));
        drawWell (g, r (500.0f, 107.0f, 61.0f, 32.0f), 5.0f);
        smallLabel (g, "BROWSER", r (440.0f, 156.0f, 182.0f, 14.0f));
        drawWell (g, r (448.0f, 173.0f, 166.0f, 26.0f), 3.0f);
        smallLabel (g, "CABINET", r (440.0f, 362.0f, 182.0f, 14.0f));
        drawWell (g, r (460.0f, 378.0f, 146.0f, 128.0f), 6.0f, Colour (0xff0f1012));
        drawWell (g, r (448.0f, 506.0f, 166.0f, 24.0f), 3.0f);
        smallLabel (g, "MICROPHONE", r (440.0f, 554.0f, 182.0f, 14.0f));
        drawWell (g, r (460.0f, 570.0f, 146.0f, 128.0f), 6.0f, Colour (0xff0f1012));
        drawWell (g, r (448.0f, 698.0f, 166.0f, 24.0f), 3.0f);
        // Two rows of two: the first row belongs to the cabinet window, the second to the
        // microphone window. The wells overlap the sides of those windows by 5 and 6 pixels, so
        // they have to be drawn after them.
        for (float y : {436.0f, 622.0f})
            for (float x : {446.0f, 600.0f})
                drawWell (g, r (x, y, 19.0f, 21.0f), 3.0f);
        drawEngravedLine (g, 634.0f, 100.0f, 634.0f, 750.0f);

        drawText (g, "CABINET & MICROPHONE", r (660.0f, 110.0f, 524.0f, 30.0f), 20.0f, colours::label, 4,
                  juce::Justification::centred, true, 0.3f);
        smallLabel (g, "DRAG THE MICROPHONE TO PLACE IT", r (660.0f, 140.0f, 524.0f, 14.0f));
        drawWell (g, r (654.0f, 168.0f, 536.0f, 420.0f), 8.0f, Colour (0xff050506));
        // The four screws stand 8 pixels outside the corners of the window, which spans x 654 to
        // 1190 and y 168 to 588. They have to be moved with it by hand.
        for (auto p : {Point<float> (646.0f, 160.0f), Point<float> (1198.0f, 160.0f), Point<float> (646.0f, 596.0f),
                       Point<float> (1198.0f, 596.0f)})
            drawScrew (g, p, 5.0f, p.x * 0.01f);
        drawEngravedLine (g, 644.0f, 610.0f, 1206.0f, 610.0f);
        smallLabel (g, "POSITION", r (639.0f, 620.0f, 166.0f, 14.0f));
        smallLabel (g, "CHARACTER", r (939.0f, 620.0f, 264.0f, 14.0f));
        smallLabel (g, "SIDE", r (845.0f, 620.0f, 68.0f, 14.0f));
        // A row of sockets, so the labels go below the knobs. DISTANCE and CENTER are 98 pixels
        // apart, which leaves 6 pixels between their 92 pixel label areas.
        knobSocket (g, 639.0f, 670.0f, "DISTANCE");
        knobSocket (g, 737.0f, 670.0f, "CENTER");
        knobSocket (g, 939.0f, 670.0f, "PHASMIR");
        knobSocket (g, 1036.0f, 670.0f, "OVERLOAD");
        knobSocket (g, 1135.0f, 670.0f, "DRY / WET");
        drawWell (g, r (861.0f, 678.0f, 35.0f, 61.0f), 4.0f);
        smallLabel (g, "BACK", r (845.0f, 663.0f, 68.0f, 14.0f));
        smallLabel (g, "FRONT", r (845.0f, 742.0f, 68.0f, 14.0f));

        // System column: menu, size, store, output.
        sectionTitle (g, "SYSTEM", r (1728.0f, 100.0f, 180.0f, 18.0f));
        drawWell (g, r (1753.0f, 126.0f, 127.0f, 35.0f), 5.0f);
        drawWell (g, r (1753.0f, 174.0f, 125.0f, 33.0f), 5.0f);
        smallLabel (g, "GUI SIZE", r (1728.0f, 210.0f, 180.0f, 14.0f));
        drawEngravedLine (g, 1742.0f, 240.0f, 1894.0f, 240.0f);
        sectionTitle (g, "STORE", r (1728.0f, 258.0f, 180.0f, 18.0f));
        drawWell (g, r (1731.0f, 280.0f, 174.0f, 76.0f), 8.0f);
        drawEngravedLine (g, 1742.0f, 368.0f, 1894.0f, 368.0f);
        sectionTitle (g, "OUTPUT", r (1728.0f, 378.0f, 180.0f, 18.0f));
        smallLabel (g, "PEAK", r (1728.0f, 414.0f, 180.0f, 12.0f));
        // The same 51 pixel column spacing and the same knob height, 649, as on the input side
        // keep the two level sections alike. A change to one side should be made to the other.
        meterWells (g, 1774.0f, 1825.0f);
        levelKnobSocket (g, 1771.0f, 649.0f, "LEVEL");

        // The mixer bay below the channel editor.
        drawWell (g, r (4.0f, 772.0f, (float)width - 8.0f, (float)height - 776.0f), 6.0f, Colour (0xff121316));
        // The bound of 2 gives a single pass and one line, at y 771 + 120 = 891, which parts the
        // bay into two rows. Raising the bound adds a line every 120 pixels.
        for (int k = 1; k < 2; ++k)
            drawEngravedLine (g, 12.0f, 771.0f + 120.0f * (float)k, 1904.0f, 771.0f + 120.0f * (float)k);
        drawPlate (g, r (1912.0f, 780.0f, 70.0f, 232.0f), 4.0f, top, bottom, 116);
        {
            // Keeps the rotation to the caption alone. Without the saved state the two screws
            // below would be turned about the plate's centre as well.
            juce::Graphics::ScopedSaveState save (g);
            // A quarter turn anticlockwise about (1947, 896), the centre of the 70 x 232 plate.
            // The 220 x 28 text area has the same centre, so it ends up 28 wide and 220 high and
            // the word reads from bottom to top.
            g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, 1947.0f, 896.0f));
            drawText (g, "MIXER", r (1947.0f - 110.0f, 896.0f - 14.0f, 220.0f, 28.0f), 20.0f, colours::label, 4,
                      juce::Justification::centred, true, 0.6f);
        }
        drawScrew (g, {1947.0f, 796.0f}, 5.0f, 0.3f);
        drawScrew (g, {1947.0f, 996.0f}, 5.0f, 1.1f);
    }

    // state and on are independent: state 2 is the pressed look and moves the caption down by 1
    // pixel, while on brightens the caption in onColour. All four combinations are valid.
    void drawCaptionButton (juce::Graphics& g, Rectangle<float> area, const juce::String& caption, int state, bool on,
                            float textHeight, Colour onColour = colours::amber)
    {
        drawButtonFace (g, area, 5.0f, state, on, onColour);
        drawText (g, caption, area.translated (0.0f, state == 2 ? 1.0f : 0.0f), textHeight,
                  on ? onColour.brighter (0.3f) : colours::label, 4, juce::Justification::centred, true, 0.08f);
    }

    void drawOnlineIndicator (juce::Graphics& g, int width, int height, bool online)
    {
        // The rest of the layout is measured from this inset area. At 182 x 75 it is 176 x 69 at
        // (3, 3), with the lamp's centre at x 29 and the text starting at x 49.
        const auto area = Rectangle<float> ((float)width, (float)height).reduced (3.0f);
        drawPlate (g, area, 6.0f, Colour (0xff2f3238), Colour (0xff1b1d21), online ? 120 : 121, false);
        const Colour c = online ? colours::green : colours::red;
        drawLed (g, {area.getX() + 26.0f, area.getCentreY()}, 8.0f, c, online);
        auto text = area.withTrimmedLeft (46.0f);
        drawText (g, online ? "ONLINE" : "OFFLINE", text.withHeight (40.0f).withY (area.getY() + 8.0f), 24.0f,
                  online ? colours::label : colours::labelDim, 5, juce::Justification::centredLeft, true, 0.12f);
        // The order of the two calls matters: trimming 44 pixels first moves the top down, and the
        // height is set afterwards. Setting a height of 16 first and then trimming 44 would leave
        // an empty area.
        drawText (g, online ? "STORE CONNECTED" : "NO CONNECTION", text.withTrimmedTop (44.0f).withHeight (16.0f),
                  11.0f, online ? c.withAlpha (0.9f) : colours::labelDim.withAlpha (0.8f), 4,
                  juce::Justification::centredLeft, true, 0.16f);
    }

    void drawStoreButton (juce::Graphics& g, int width, int height, int state, bool on)
    {
        const auto area = Rectangle<float> ((float)width, (float)height).reduced (2.0f);
        drawButtonFace (g, area, 8.0f, state, on, colours::accentBright);
        if (on)
        {
            // A radial glow, strongest in the middle and fully transparent at the left and right
            // edges, since its radius is half the button's width. It lies on the button face and
            // under the icon and text, so it must be drawn between them.
            g.setGradientFill (juce::ColourGradient (colours::accentBright.withAlpha (0.45f), area.getCentreX(),
                                                     area.getCentreY(), colours::accent.withAlpha (0.0f),
                                                     area.getRight(), area.getCentreY(), true));
            g.fillRoundedRectangle (area.reduced (2.0f), 7.0f);
        }
        const float dy = state == 2 ? 1.0f : 0.0f;
        fillIcon (g, cartIcon(), r (area.getX() + 14.0f, area.getCentreY() - 19.0f + dy, 40.0f, 38.0f),
                  on ? juce::Colours::white : colours::label);
        // The area already carries the pressed offset. The second line of text inherits it from
        // here, while the title replaces y with an absolute value and therefore adds dy again
        // itself; neither is moved twice.
        auto text = area.withTrimmedLeft (62.0f).translated (0.0f, dy);
        drawText (g, "VENDARIA", text.withHeight (34.0f).withY (area.getY() + 10.0f + dy), 21.0f,
                  on ? juce::Colours::white : colours::label, 5, juce::Justification::centredLeft, true, 0.06f);
        drawText (g, on ? "STORE OPEN" : "CABINET STORE", text.withTrimmedTop (40.0f).withHeight (16.0f), 11.0f,
                  on ? colours::accentBright.brighter (0.5f) : colours::labelDim, 4, juce::Justification::centredLeft,
                  true, 0.2f);
    }
} // namespace

// Each entry gives a file name, the size of one frame, the number of frames and a callback that
// paints the frame with the given index. The callbacks derive their areas from the width and
// height they are handed, so a size is written only once per picture.
void addSimulationPictures (std::vector<PictureSpec>& pictures)
{
    addPicture (pictures, "simulation_background.png", 1990, 1020, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawBackground (g, w, h); });

    // Four toggle pictures: off, on, off pressed, on pressed.
    addPicture (pictures, "compare_button.png", 109, 33, 4,
                [] (juce::Graphics& g, int frame, int w, int h)
                {
                    const auto area = Rectangle<float> ((float)w, (float)h).reduced (1.0f);
                    drawLedSwitch (g, area, toggleFrameOn (frame) ? "COMPARE B" : "COMPARE A", toggleFrameState (frame),
                                   toggleFrameOn (frame), colours::amber, 12.0f);
                });
    // Off and on (the on picture shows while pressed).
    addPicture (pictures, "save_button.png", 109, 32, 2,
                [] (juce::Graphics& g, int frame, int w, int h)
                {
                    // The on argument stays false in both frames; frame 1 differs only through the
                    // pressed state 2.
                    drawCaptionButton (g, Rectangle<float> ((float)w, (float)h).reduced (1.0f), "SAVE AS...",
                                       frame == 1 ? 2 : 0, false, 13.0f);
                });
    // Normal and down.
    addPicture (pictures, "convert_button.png", 124, 26, 2,
                [] (juce::Graphics& g, int frame, int w, int h)
                {
                    const auto area = Rectangle<float> ((float)w, (float)h).reduced (1.0f);
                    // The face is lit in both frames, unlike that of the save button, so frame 1
                    // shows only the press: state 2 and everything on the face 1 pixel lower.
                    drawButtonFace (g, area, 5.0f, frame == 1 ? 2 : 0, true, colours::accentBright);
                    const float dy = frame == 1 ? 1.0f : 0.0f;
                    // Taking 16 pixels off the right moves the centred caption 8 pixels to the
                    // left and makes room for the arrow, which starts 20 pixels before the right
                    // edge.
                    drawText (g, "TO ARCADE", area.withTrimmedRight (16.0f).translated (0.0f, dy), 12.0f,
                              colours::label, 4, juce::Justification::centred, true, 0.1f);
                    fillIcon (g, arrowIcon (true),
                              r (area.getRight() - 20.0f, area.getCentreY() - 5.0f + dy, 9.0f, 10.0f),
                              colours::accentBright.brighter (0.4f));
                });
    addPicture (pictures, "online_indicator.png", 182, 75, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawOnlineIndicator (g, w, h, true); });
    addPicture (pictures, "offline_indicator.png", 182, 75, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawOnlineIndicator (g, w, h, false); });

    const char* const sizeNames[] = {"50%", "75%", "100%"};
    // The index is part of the file name, so the order of sizeNames decides which file shows which
    // size: gui_size_button_0.png is 50%. The callback holds its own copy of the name and does not
    // depend on i after the pass ends.
    for (int i = 0; i < 3; ++i)
        addPicture (pictures, "gui_size_button_" + juce::String (i) + ".png", 43, 29, 4,
                    [name = juce::String (sizeNames[i])] (juce::Graphics& g, int frame, int w, int h)
                    {
                        const auto area = Rectangle<float> ((float)w, (float)h).reduced (1.0f);
                        const bool on = toggleFrameOn (frame);
                        drawCaptionButton (g, area, name, toggleFrameState (frame), on, 12.0f);
                        if (on)
                        {
                            g.setColour (colours::amber);
                            g.fillRoundedRectangle (area.getX() + 8.0f, area.getBottom() - 5.0f,
                                                    area.getWidth() - 16.0f, 2.0f, 1.0f);
                        }
                    });

    addPicture (pictures, "menu_button.png", 123, 31, 2,
                [] (juce::Graphics& g, int frame, int w, int h)
                {
                    const auto area = Rectangle<float> ((float)w, (float)h).reduced (1.0f);
                    const int state = frame == 1 ? 2 : 0;
                    drawButtonFace (g, area, 5.0f, state, false);
                    const float dy = state == 2 ? 1.0f : 0.0f;
                    // Three bars 6 pixels apart, starting 7 pixels above the centre. With a height
                    // of 2.4 they span -7 to +7.4 and so look centred on the button.
                    for (int k = 0; k < 3; ++k)
                    {
                        g.setColour (colours::label);
                        g.fillRoundedRectangle (area.getX() + 16.0f, area.getCentreY() - 7.0f + (float)k * 6.0f + dy,
                                                18.0f, 2.4f, 1.2f);
                    }
                    drawText (g, "MENU", area.withTrimmedLeft (30.0f).translated (0.0f, dy), 14.0f, colours::label, 4,
                              juce::Justification::centred, true, 0.2f);
                });

    // The store button: off and on at 167 x 70, pressed off and on at 166 x 69.
    addPicture (pictures, "vendaria_button.png", 167, 70, 2,
                [] (juce::Graphics& g, int frame, int w, int h) { drawStoreButton (g, w, h, 0, frame == 1); });
    // One pixel smaller each way than the unpressed picture. drawStoreButton works from the size
    // it is given, so it serves both; the state is fixed per file and the frame selects only off
    // or on.
    addPicture (pictures, "vendaria_button_pressed.png", 166, 69, 2,
                [] (juce::Graphics& g, int frame, int w, int h) { drawStoreButton (g, w, h, 2, frame == 1); });
}
} // namespace editorpictures
