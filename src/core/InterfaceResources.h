// The resources every editor shares, compiled into the plug-in at build time:
// the level meters' LED pictures, the embedded font family in its weights,
// and the outline typefaces of the tooltips and the mixer (the family's
// Medium weight). Nothing is read from disk; everything is made on first use
// and then served from a cache.
//
// Font ids: 0 Light, 1 Book, 2 Medium, 3 Heavy, 4 Bold, 5 Black Bold,
// 6 Bold Condensed; italic 0 to 4 the same weights, 5 and 6 as 4. Any other id
// is served the Light face (upright or italic) and cached under that id.
//
// Meant for the message thread (editor construction); the caches are locked,
// so a call from elsewhere is safe, only slower.
#pragma once

#include <juce_graphics/juce_graphics.h>

// The pictures a meter is given one per LED (LED 0 is the uppermost).
// Arcade meter (6 LEDs, 17 x 29): 0 red, 1 and 2 yellow, 3 and above green.
juce::Image getArcadeVuLedImage (int index);
// The editor's gain-reduction meter (29 x 32): one green picture for every LED.
juce::Image getEditorVuLedImage();
// Channel meter (10 LEDs, 28 x 33): 0 red, 1 to 4 orange, 5 and above green.
// A negative index is served as LED 0, for both meters.
juce::Image getVuLedImage (int index);

// A copy of the cached font of that id at the framework's default height 14;
// callers set height and style on their copy.
juce::Font getEmbeddedFont (int id, bool italic);

// Outline typefaces read from their serialised, zlib-compressed form, built
// once: the tooltips' (printable ASCII and Latin-1) and the mixer's
// (printable ASCII). Null only when the embedded stream does not read (logged).
juce::Typeface::Ptr getTooltipTypeface();
juce::Typeface::Ptr getMixerTypeface();

// The font family's licence text, and the name of the file it came from,
// which the build keeps beside the pictures.
juce::String getEmbeddedFontLicence();
juce::String getEmbeddedFontLicenceFileName();

// An embedded picture by its file name ("led_editor_green.png"), decoded on
// first use and kept in the framework's image cache, keyed by the address of
// its data. A null image when no picture has that name or it does not decode.
juce::Image getEmbeddedPicture (const juce::String& fileName);
bool isEmbeddedPicture (const juce::String& fileName);
// The names of every embedded picture, sorted.
juce::StringArray getEmbeddedPictureNames();
