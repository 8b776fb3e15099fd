// The Arcade rotary controls' pictures: the power-amp knob's panel, knob,
// "on" lamp and tube glow, and a strip slider's face, lit scale and knob.
// Frame counts and sizes are the ones the controls cut their strips by.
#include "PictureSet.h"
#include "PictureStyle.h"

#include <cmath>

namespace
{
using namespace picturestyle;

juce::Rectangle<float> whole (int w, int h)
{
    return {(float)w, (float)h};
}

// The power-amp panel (372 x 134), drawn below the tube: a brushed plate with
// a recessed well for the knob, its scale and the label.
void drawPowerAmpPanel (juce::Graphics& g, int, int w, int h)
{
    const auto area = whole (w, h);
    fillBrushedMetal (g, area.reduced (1.0f), kPanel, 20);
    drawBevel (g, area.reduced (1.0f), 6.0f, true);
    // The knob (100 x 100 at (139, 1) in the panel) and its scale.
    const juce::Point<float> knob (189.0f, 51.0f);
    drawKnobScale (g, knob, 52.0f, 58.0f, 31);
    drawLabel (g, "POWER AMP", {16.0f, 12.0f, 110.0f, 16.0f}, 4, 13.0f, kLabel, juce::Justification::centredLeft);
    drawLabel (g, "DRIVE", {16.0f, 30.0f, 110.0f, 12.0f}, 1, 10.0f, kLabelDim, juce::Justification::centredLeft);
    drawLabel (g, "0", {120.0f, 96.0f, 20.0f, 12.0f}, 2, 10.0f, kLabelDim);
    drawLabel (g, "30", {238.0f, 96.0f, 20.0f, 12.0f}, 2, 10.0f, kLabelDim);
    drawScrew (g, {12.0f, (float)h - 12.0f}, 4.5f, 0.4f);
    drawScrew (g, {(float)w - 12.0f, (float)h - 12.0f}, 4.5f, 1.1f);
    drawScrew (g, {(float)w - 12.0f, 12.0f}, 4.5f, 0.8f);
    // Unlit "on" lamp beside the label; the on picture lights it.
    drawLed (g, {52.0f, 58.0f, 12.0f, 12.0f}, kLedRed, false);
    drawLabel (g, "ON", {68.0f, 56.0f, 30.0f, 16.0f}, 2, 10.0f, kLabelDim, juce::Justification::centredLeft);
}

// The "on" picture (188 x 79 at (39, 174) of the knob, 12 pixels into the
// panel): the lit lamp, transparent elsewhere so the knob shows through.
void drawPowerAmpOn (juce::Graphics& g, int, int, int)
{
    const auto lens = juce::Rectangle<float> (52.0f - 39.0f, 58.0f - 12.0f, 12.0f, 12.0f);
    drawLed (g, lens, kLedRed, true, lens.expanded (8.0f));
    drawLabel (g, "ON", {68.0f - 39.0f, 56.0f - 12.0f, 30.0f, 16.0f}, 2, 10.0f, kLabel,
               juce::Justification::centredLeft);
}

void drawPowerAmpKnob (juce::Graphics& g, int frame, int w, int h)
{
    drawKnob (g, whole (w, h).reduced (4.0f), knobAngle (frame, 31), kAmber);
}

// The tube above the panel (246 x 183 at (63, 15) of the knob): a glass
// envelope with its plates and a filament whose glow grows with the frame
// (frame 0 cold). The panel starts 147 pixels down and the knob just below
// it, so the socket ends above that and only a faint warm light falls
// onto the panel's edge.
void drawTubeGlow (juce::Graphics& g, int frame, int w, int)
{
    constexpr float kPanelTop = 147.0f;
    const float heat = (float)frame / 15.0f;
    const juce::Colour warm (0xffff7a1a);
    const auto glass = juce::Rectangle<float> ((float)w * 0.5f - 30.0f, 6.0f, 60.0f, 118.0f);
    const auto socket =
        juce::Rectangle<float> (glass.getX() - 10.0f, glass.getBottom() - 4.0f, glass.getWidth() + 20.0f, 17.0f);

    if (heat > 0.0f)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (0, 0, w, (int)kPanelTop + 6);
        drawGlow (g, glass.expanded (44.0f, 14.0f), warm.withAlpha (0.5f), heat);
    }

    // Socket.
    g.setColour (juce::Colours::black.withAlpha (0.45f));
    g.fillRoundedRectangle (socket.translated (0.0f, 2.0f), 4.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff3a3d44), socket.getX(), socket.getY(),
                                             juce::Colour (0xff101114), socket.getX(), socket.getBottom(), false));
    g.fillRoundedRectangle (socket, 4.0f);
    drawBevel (g, socket, 4.0f, true);

    // Envelope: rounded top, smoky glass.
    juce::Path envelope;
    envelope.addRoundedRectangle (glass.getX(), glass.getY(), glass.getWidth(), glass.getHeight(), 26.0f, 26.0f, true,
                                  true, false, false);
    g.setColour (juce::Colour (0x40c8d2e0));
    g.fillPath (envelope);

    // Plates and the filament's light between them.
    const auto plates = glass.reduced (12.0f, 30.0f).withTrimmedBottom (6.0f);
    g.setColour (juce::Colour (0xff2c2e33));
    g.fillRect (plates.withWidth (11.0f));
    g.fillRect (plates.withTrimmedLeft (plates.getWidth() - 11.0f));
    const auto filament = plates.reduced (13.0f, 4.0f);
    g.setColour (juce::Colour (0xff3b2a20).interpolatedWith (juce::Colour (0xffffd08a), heat));
    g.fillRoundedRectangle (filament, 3.0f);
    if (heat > 0.0f)
        drawGlow (g, filament.expanded (14.0f, 10.0f), warm, heat);
    // Getter flash at the crown and the glass's highlight.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xcc5c6068), glass.getCentreX(), glass.getY(),
                                             juce::Colour (0x005c6068), glass.getCentreX(), glass.getY() + 26.0f,
                                             false));
    g.fillPath (envelope);
    g.setColour (juce::Colours::white.withAlpha (0.35f));
    g.fillRoundedRectangle (glass.getX() + 7.0f, glass.getY() + 20.0f, 5.0f, glass.getHeight() * 0.55f, 2.5f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.strokePath (envelope, juce::PathStrokeType (1.2f));
}

// A strip slider's face (352 x 111): label, a recess for the lit scale at
// (146, 17) and the knob's seat.
void drawStripFace (juce::Graphics& g, int, int w, int h)
{
    const auto area = whole (w, h);
    fillBrushedMetal (g, area.reduced (1.0f), kPanel, 23);
    drawBevel (g, area.reduced (1.0f), 6.0f, true);
    drawLabel (g, "DISTANCE", {112.0f, 86.0f, 200.0f, 16.0f}, 4, 12.0f, kLabel);
    fillWell (g, {144.0f, 15.0f, 170.0f, 66.0f}, 5.0f);
    drawLabel (g, "NEAR", {144.0f, 2.0f, 60.0f, 12.0f}, 1, 9.0f, kLabelDim, juce::Justification::centredLeft);
    drawLabel (g, "FAR", {254.0f, 2.0f, 60.0f, 12.0f}, 1, 9.0f, kLabelDim, juce::Justification::centredRight);
    drawScrew (g, {12.0f, 12.0f}, 4.0f, 0.3f);
    drawScrew (g, {12.0f, (float)h - 12.0f}, 4.0f, 1.0f);
    drawScrew (g, {(float)w - 12.0f, 12.0f}, 4.0f, 0.7f);
    drawScrew (g, {(float)w - 12.0f, (float)h - 12.0f}, 4.0f, 1.3f);
}

// The lit scale (166 x 62, 45 frames): a row of bars, frame k lighting the
// bars from the left up to k; the slider shows it in reverse, so the far
// end lights first as the value falls.
void drawStripScale (juce::Graphics& g, int frame, int w, int h)
{
    constexpr int kBars = 22;
    const float gap = 2.0f;
    const float barWidth = ((float)w - 8.0f - gap * (kBars - 1)) / (float)kBars;
    const float lit = (float)(44 - frame) / 44.0f * (float)kBars;
    for (int i = 0; i < kBars; ++i)
    {
        const float x = 4.0f + (float)i * (barWidth + gap);
        const float height = 14.0f + ((float)h - 24.0f) * (float)i / (float)(kBars - 1);
        const auto bar = juce::Rectangle<float> (x, (float)h - 6.0f - height, barWidth, height);
        const bool on = (float)i < lit;
        const auto colour = i > kBars - 5 ? kLedOrange : kAccentLight.brighter (0.4f);
        g.setColour (on ? colour : kPanelLight.darker (0.2f));
        g.fillRoundedRectangle (bar, 1.5f);
        if (on)
        {
            g.setColour (colour.withAlpha (0.25f));
            g.fillRoundedRectangle (bar.expanded (1.5f), 2.0f);
        }
    }
}

void drawStripKnob (juce::Graphics& g, int frame, int w, int h)
{
    drawKnob (g, whole (w, h).reduced (3.0f), knobAngle (frame, 45), kAccentLight.brighter (0.5f));
}
} // namespace

void addArcadeSliderPictures (std::vector<PictureSpec>& pictures)
{
    pictures.push_back ({"arcade_poweramp_background.png", 372, 134, 1, true, drawPowerAmpPanel});
    pictures.push_back ({"arcade_poweramp_on.png", 188, 79, 1, true, drawPowerAmpOn});
    pictures.push_back ({"arcade_poweramp_knob.png", 100, 100, 31, true, drawPowerAmpKnob});
    pictures.push_back ({"arcade_poweramp_glow.png", 246, 183, 16, true, drawTubeGlow});
    pictures.push_back ({"arcade_strip_background.png", 352, 111, 1, true, drawStripFace});
    pictures.push_back ({"arcade_strip_scale.png", 166, 62, 45, true, drawStripScale});
    pictures.push_back ({"arcade_strip_knob.png", 93, 93, 45, true, drawStripKnob});
}
