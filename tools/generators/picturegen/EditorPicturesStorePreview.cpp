// The store page's preview panel: a one-channel simulation strip over the
// upper part of the store page.
//
// The panel's widgets take the channel editor's pictures; it has none of its
// own. What sits behind them is part of the store page's picture: the page
// draws drawStorePreviewArea into it (in page units at GUI scale 1.0, scaled
// by the caller), leaving the middle column (x 630 to 1090) to the page.
//
// picture (the channel editor's)      size        frames  frame order                        used by
// switch_onoff.png                    57 x 28     4       off, on, off pressed, on pressed   "Power Amp OnOff",
//                                                                                            "Miking OnOff"
// toggle_switch.png                   31 x 57     2       position 1 (down), 2 (up)          "Power Amp Pentode
//                                                                                            Switch" (off 2, on 1),
//                                                                                            "FrontBack Switch"
//                                                                                            (off 1, on 2)
// power_amp_model_0.png .. _7.png     140 x 140   1       one per tube model, shown at 72 %  "pwAmpMenuComponent"
// mic_large_0.png .. _3.png           128 x 128   1       by picture type 0..3               "micMenuComponent"
// arrow_left.png, arrow_right.png     15 x 17     1                                          the four "Arrows"
// search_magnifier.png                30 x 24     1       shown in 19 x 19                   "clear Button"
// search_clear.png                    19 x 19     1       shown in 15 x 15                   "clear Button"
// filter_separation.png               175 x 105   1                                          "filter separation
//                                                                                            image"
// wait_spinner.png                    64 x 64     31      shown at 30 %                      "Wait Icon"
// room_0_studio_a.png                 524 x 405   1                                          microphone positioner
// cab_default_thumb.png, _front, _back                    a cabinet without its pictures     "mpCabMenuComponent",
//                                                                                            positioner
// the meter LEDs of getVuLedImage                                                           the four meters
#include "EditorPictureStyle.h"

namespace editorpictures
{
using juce::Colour;
using juce::Rectangle;

namespace
{
    Rectangle<float> r (float x, float y, float w, float h)
    {
        return {x, y, w, h};
    }

    void sectionTitle (juce::Graphics& g, const juce::String& text, Rectangle<float> area)
    {
        drawText (g, text, area, 13.0f, colours::label, 4, juce::Justification::centred, true, 0.16f);
    }

    void smallLabel (juce::Graphics& g, const juce::String& text, Rectangle<float> area)
    {
        drawText (g, text, area, 11.0f, colours::labelDim, 4, juce::Justification::centred, true, 0.1f);
    }

    // A 68 x 104 knob (rotary part in the upper 70) with its label above.
    void knobSocket (juce::Graphics& g, float x, float y, const juce::String& label)
    {
        drawKnobSocket (g, {x + 34.0f, y + 35.0f}, 30.0f);
        smallLabel (g, label, r (x - 12.0f, y - 14.0f, 92.0f, 13.0f));
    }

    // An 86 x 116 level knob (rotary part in the upper 84) with its label below.
    void levelKnobSocket (juce::Graphics& g, float x, float y)
    {
        drawKnobSocket (g, {x + 43.0f, y + 42.0f}, 38.0f, 13);
        smallLabel (g, "LEVEL", r (x - 10.0f, y + 102.0f, 106.0f, 13.0f));
    }

    // Two 28 x 204 meter wells at y 362 with the ten LED steps between them.
    void meterWells (juce::Graphics& g, float leftX, float rightX)
    {
        for (float x : {leftX, rightX})
            drawWell (g, r (x - 2.0f, 360.0f, 32.0f, 208.0f), 3.0f);
        for (int i = 0; i <= 10; ++i)
        {
            const float y = 362.0f + 204.0f * (float)i / 10.0f;
            g.setColour ((i == 0 ? colours::red : colours::labelDim).withAlpha (0.7f));
            g.fillRect (leftX + 32.0f, y, rightX - leftX - 36.0f, 1.0f);
        }
        smallLabel (g, "L", r (leftX, 569.0f, 28.0f, 11.0f));
        smallLabel (g, "R", r (rightX, 569.0f, 28.0f, 11.0f));
        smallLabel (g, "PEAK", r (leftX - 20.0f, 342.0f, rightX - leftX + 68.0f, 12.0f));
    }

    void leverWell (juce::Graphics& g, float x, float y, const juce::String& upper, const juce::String& lower)
    {
        drawWell (g, r (x - 2.0f, y - 2.0f, 35.0f, 61.0f), 4.0f);
        smallLabel (g, upper, r (x - 30.0f, y - 17.0f, 91.0f, 13.0f));
        smallLabel (g, lower, r (x - 30.0f, y + 61.0f, 91.0f, 13.0f));
    }
} // namespace

void drawStorePreviewArea (juce::Graphics& g)
{
    const Colour top (0xff33363d), bottom (0xff1f2125);

    // Input.
    drawPlate (g, r (100.0f, 84.0f, 145.0f, 612.0f), 6.0f, top, bottom, 210);
    sectionTitle (g, "INPUT", r (100.0f, 96.0f, 145.0f, 18.0f));
    drawText (g, "STORE", r (100.0f, 130.0f, 145.0f, 24.0f), 20.0f, colours::accentBright, 5,
              juce::Justification::centred, true, 0.2f);
    drawText (g, "PREVIEW", r (100.0f, 154.0f, 145.0f, 20.0f), 15.0f, colours::label, 4, juce::Justification::centred,
              true, 0.3f);
    g.setColour (colours::accentBright);
    g.fillRect (143.0f, 180.0f, 58.0f, 2.0f);
    smallLabel (g, "TRY A STORE CABINET", r (100.0f, 200.0f, 145.0f, 13.0f));
    smallLabel (g, "IN REAL TIME", r (100.0f, 215.0f, 145.0f, 13.0f));
    meterWells (g, 133.0f, 184.0f);
    levelKnobSocket (g, 128.0f, 580.0f);

    // Power amplifier.
    drawPlate (g, r (268.0f, 84.0f, 152.0f, 612.0f), 6.0f, top, bottom, 211);
    sectionTitle (g, "POWER AMP", r (268.0f, 90.0f, 152.0f, 16.0f));
    drawWell (g, r (313.0f, 107.0f, 61.0f, 32.0f), 5.0f);
    drawWell (g, r (291.0f, 141.0f, 107.0f, 107.0f), 8.0f, Colour (0xff0f1012));
    drawWell (g, r (288.0f, 242.0f, 114.0f, 26.0f), 3.0f);
    for (float x : {274.0f, 396.0f})
        drawWell (g, r (x, 182.0f, 19.0f, 21.0f), 3.0f);
    knobSocket (g, 310.0f, 308.0f, "VOLUME");
    knobSocket (g, 310.0f, 406.0f, "PRESENCE");
    knobSocket (g, 310.0f, 504.0f, "DEPTH");
    drawEngravedLine (g, 280.0f, 596.0f, 408.0f, 596.0f);
    leverWell (g, 330.0f, 616.0f, "TRIODE", "PENTODE");

    // Miking: the browser's filters, the previewed cabinet and its microphone.
    drawPlate (g, r (432.0f, 84.0f, 196.0f, 612.0f), 6.0f, top, bottom, 212);
    sectionTitle (g, "MIKING", r (432.0f, 90.0f, 196.0f, 16.0f));
    drawWell (g, r (500.0f, 107.0f, 61.0f, 32.0f), 5.0f);
    smallLabel (g, "BROWSER", r (432.0f, 156.0f, 196.0f, 13.0f));
    drawWell (g, r (448.0f, 173.0f, 166.0f, 26.0f), 3.0f);
    // The count and the column headers are black text: a light strip behind them.
    {
        const auto strip = r (446.0f, 206.0f, 170.0f, 51.0f);
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillRoundedRectangle (strip.translated (0.0f, 1.5f), 4.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffd9dce1), 0.0f, strip.getY(), Colour (0xffb9bdc4), 0.0f,
                                                 strip.getBottom(), false));
        g.fillRoundedRectangle (strip, 4.0f);
        g.setColour (juce::Colours::white.withAlpha (0.6f));
        g.fillRect (strip.getX() + 4.0f, strip.getY() + 0.5f, strip.getWidth() - 8.0f, 1.0f);
        g.setColour (Colour (0xff8d929a));
        g.fillRect (strip.getX() + 6.0f, 233.0f, strip.getWidth() - 12.0f, 1.0f);
    }
    drawWell (g, r (446.0f, 338.0f, 166.0f, 128.0f), 6.0f, Colour (0xff0f1012));
    drawWell (g, r (447.0f, 464.0f, 166.0f, 26.0f), 3.0f);
    smallLabel (g, "MICROPHONE", r (432.0f, 502.0f, 196.0f, 13.0f));
    drawWell (g, r (464.0f, 520.0f, 130.0f, 128.0f), 6.0f, Colour (0xff0f1012));
    for (float x : {446.0f, 596.0f})
        drawWell (g, r (x, 572.0f, 19.0f, 21.0f), 3.0f);
    drawWell (g, r (447.0f, 646.0f, 166.0f, 26.0f), 3.0f);

    // The positioner window and the miking knobs.
    drawPlate (g, r (1096.0f, 84.0f, 580.0f, 612.0f), 6.0f, top, bottom, 213);
    smallLabel (g, "DRAG THE MICROPHONE TO PLACE IT", r (1124.0f, 98.0f, 524.0f, 14.0f));
    drawWell (g, r (1118.0f, 117.0f, 536.0f, 417.0f), 8.0f, Colour (0xff050506));
    for (auto p : {juce::Point<float> (1108.0f, 108.0f), juce::Point<float> (1664.0f, 108.0f),
                   juce::Point<float> (1108.0f, 544.0f), juce::Point<float> (1664.0f, 544.0f)})
        drawScrew (g, p, 5.0f, p.x * 0.01f);
    drawEngravedLine (g, 1108.0f, 556.0f, 1664.0f, 556.0f);
    knobSocket (g, 1104.0f, 600.0f, "DISTANCE");
    knobSocket (g, 1202.0f, 600.0f, "CENTER");
    leverWell (g, 1325.0f, 612.0f, "BACK", "FRONT");
    knobSocket (g, 1404.0f, 600.0f, "PHASMIR");
    knobSocket (g, 1502.0f, 600.0f, "OVERLOAD");
    knobSocket (g, 1600.0f, 600.0f, "DRY / WET");

    // Output.
    drawPlate (g, r (1704.0f, 84.0f, 145.0f, 612.0f), 6.0f, top, bottom, 214);
    sectionTitle (g, "OUTPUT", r (1704.0f, 96.0f, 145.0f, 18.0f));
    meterWells (g, 1736.0f, 1787.0f);
    levelKnobSocket (g, 1734.0f, 580.0f);
}

void addStorePreviewPictures (std::vector<PictureSpec>&) {}
} // namespace editorpictures
