#pragma once

// Drawing helpers of the editors' pictures: one dark studio-hardware look
// (brushed dark metal, engraved lines, light labels, amber LEDs, a purple
// accent matching the text buttons).

#include "PictureSet.h"
#include "PictureStyle.h"

namespace editorpictures
{
// The palette: the shared one, with the few shades only the editors use.
namespace colours
{
    const juce::Colour well{0xff131417};
    const juce::Colour label = picturestyle::kLabel;
    const juce::Colour labelDim = picturestyle::kLabelDim;
    const juce::Colour engraveDark{0xff0b0c0e};
    const juce::Colour engraveLight{0x30ffffff};
    const juce::Colour accent = picturestyle::kAccent;
    const juce::Colour accentBright{0xff9a6bff}; // lit purple: selection, links, store
    const juce::Colour amber = picturestyle::kAmber;
    const juce::Colour red = picturestyle::kLedRed;
    const juce::Colour yellow = picturestyle::kLedYellow;
    const juce::Colour green = picturestyle::kLedGreen;
} // namespace colours

// A deterministic value in 0..1 for texture grain.
float grain (int i, int j, int seed);

// Brushed metal: a vertical gradient with fine horizontal streaks.
void fillBrushedMetal (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, juce::Colour bottom, int seed,
                       float streakStrength = 1.0f);

// A raised plate: brushed face, light upper edge, dark lower edge, soft drop shadow.
void drawPlate (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour top, juce::Colour bottom,
                int seed, bool shadow = true);

// A sunken well: dark face with an inner shadow at the top and a light lip below.
void drawWell (juce::Graphics& g, juce::Rectangle<float> area, float corner, juce::Colour face = colours::well);

// An engraved line: a dark groove with a light edge under it.
void drawEngravedLine (juce::Graphics& g, float x1, float y1, float x2, float y2);

// A countersunk cross-head screw.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

// Text in the embedded family. weight is the getEmbeddedFont id.
void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
               juce::Colour colour, int weight = 3, juce::Justification justification = juce::Justification::centred,
               bool engraved = true, float tracking = 0.0f);

// The ring of scale ticks around a rotary control (the look and feel's arc runs
// from 1.2 pi to 2.8 pi, clockwise from twelve o'clock).
void drawKnobSocket (juce::Graphics& g, juce::Point<float> centre, float radius, int numTicks = 11);

// A round LED, lit or dark, with its glow when lit.
void drawLed (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour, bool lit);

// Button faces. state: 0 normal, 1 mouse over, 2 pressed.
void drawButtonFace (juce::Graphics& g, juce::Rectangle<float> area, float corner, int state, bool on,
                     juce::Colour onColour = colours::amber);

// The usual plate of a push switch with an LED and a caption.
void drawLedSwitch (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption, int state, bool on,
                    juce::Colour ledColour = colours::amber, float textHeight = 13.0f);

// Frame indices of the four-picture toggle sets: off, on, off pressed, on pressed.
inline bool toggleFrameOn (int frame)
{
    return frame == 1 || frame == 3;
}
inline int toggleFrameState (int frame)
{
    return frame >= 2 ? 2 : 0;
}

// Frame indices of the six-picture sets: normal, over, down, then the same switched on.
inline bool sixFrameOn (int frame)
{
    return frame >= 3;
}
inline int sixFrameState (int frame)
{
    return frame % 3;
}

// Icons as paths in a unit square (0..1), to be fitted into their place.
juce::Path cartIcon();
juce::Path magnifierIcon();
juce::Path crossIcon();
juce::Path starIcon();
juce::Path arrowIcon (bool pointingRight);
juce::Path globeIcon();

void fillIcon (juce::Graphics& g, const juce::Path& unitPath, juce::Rectangle<float> area, juce::Colour colour,
               bool withShadow = true);

// Pictures of the equipment shown in the editors.
void drawTube (juce::Graphics& g, juce::Rectangle<float> area, int tubeKind, float glow);
void drawMicrophone (juce::Graphics& g, juce::Rectangle<float> area, int micKind);
void drawCabinetFront (juce::Graphics& g, juce::Rectangle<float> area, bool back, int seed);

// The parts of the editors' picture list, one per editor.
void addDialogPictures (std::vector<PictureSpec>& pictures);
void addSimulationPictures (std::vector<PictureSpec>& pictures);
void addChannelPictures (std::vector<PictureSpec>& pictures);
void addPositionerPictures (std::vector<PictureSpec>& pictures);
void addMixerPictures (std::vector<PictureSpec>& pictures);
void addUpdatePictures (std::vector<PictureSpec>& pictures);
void addStorePictures (std::vector<PictureSpec>& pictures);
void addStorePreviewPictures (std::vector<PictureSpec>& pictures);
void addAccountPictures (std::vector<PictureSpec>& pictures);
void addArcadePictures (std::vector<PictureSpec>& pictures);
void addArcadeBrowserPictures (std::vector<PictureSpec>& pictures);

// Appends one picture.
void addPicture (std::vector<PictureSpec>& pictures, const juce::String& fileName, int width, int height, int numFrames,
                 std::function<void (juce::Graphics&, int, int, int)> draw);
} // namespace editorpictures
