// The drawing style every generated picture shares: dark brushed metal,
// soft bevels, crisp light labels, turned knobs and glowing LEDs. Every
// routine is deterministic, so the pictures are the same on every build.
#pragma once

#include "PictureSet.h"

namespace picturestyle
{
// The palette.
const juce::Colour kPanel{0xff24262a};       // panel metal
const juce::Colour kPanelLight{0xff34373d};  // raised metal
const juce::Colour kPanelDeep{0xff141518};   // recesses, wells
const juce::Colour kLabel{0xffe6e8ec};       // label text
const juce::Colour kLabelDim{0xff9097a3};    // secondary text, unlit scales
const juce::Colour kAccent{0xff411385};      // the product's purple
const juce::Colour kAccentLight{0xff8766b8}; // purple highlights and lit rings
const juce::Colour kAmber{0xffffb347};       // meter faces and warm lights

// LED colours, lit.
const juce::Colour kLedRed{0xffff3b30};
const juce::Colour kLedOrange{0xffff8a1f};
const juce::Colour kLedYellow{0xffffd60a};
const juce::Colour kLedGreen{0xff35e06b};

// Brushed dark metal over the area: a vertical light falloff and fine
// horizontal grain from a fixed seed.
void fillBrushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour base = kPanel, int seed = 1);

// A raised or sunken bevel along the area's edge (light above, shadow below).
void drawBevel (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, bool raised, float strength = 1.0f);

// A recessed well (screen, meter window) with an inner shadow.
void fillWell (juce::Graphics& g, juce::Rectangle<float> area, float cornerSize, juce::Colour colour = kPanelDeep);

// A cross-head screw.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle = 0.6f);

// A turned knob: drop shadow, knurled skirt, brushed cap and a pointer line
// at the angle (radians, 0 straight up, clockwise).
void drawKnob (juce::Graphics& g, juce::Rectangle<float> area, float angle, juce::Colour pointer = kLabel);

// The angle of frame n of numFrames for a knob that turns from -135 to +135
// degrees.
float knobAngle (int frame, int numFrames, float startDegrees = -135.0f, float endDegrees = 135.0f);

// Scale ticks around a knob, from start to end angle, with count ticks.
void drawKnobScale (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius, int count,
                    float startDegrees = -135.0f, float endDegrees = 135.0f, juce::Colour colour = kLabelDim);

// A rounded LED: unlit it is a dark lens; lit it glows into the area around
// the lens, which may be larger than the lens itself.
void drawLed (juce::Graphics& g, juce::Rectangle<float> lens, juce::Colour colour, bool lit,
              juce::Rectangle<float> glowArea = {});

// A button face in one of three states.
enum class ButtonState
{
    normal,
    over,
    down
};
void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> area, ButtonState state, float cornerSize = 4.0f,
                     juce::Colour face = kPanelLight);

// A label in the embedded family, light on dark with a faint shadow below.
void drawLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, int weightId, float height,
                juce::Colour colour = kLabel, juce::Justification justification = juce::Justification::centred,
                bool italic = false);

// A soft radial glow centred in the area.
void drawGlow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, float strength = 1.0f);
} // namespace picturestyle
