// The editors' pictures, drawn at build time and compiled into the plug-in.
// Editors load a picture by its file name and cut its film strip into frames.
#pragma once

#include <juce_graphics/juce_graphics.h>

// The whole picture (every frame of a strip), decoded on first use and then
// served from the framework's image cache. An unknown name gives a null
// image and a log line.
juce::Image getInterfacePicture (const juce::String& fileName);

namespace interfacepictures
{
// Frame index of a strip of frames stacked top to bottom, as a picture of its
// own; a null image when the strip is missing.
juce::Image frameOf (const juce::Image& strip, int frames, int index);
// The same of an interface picture by file name.
juce::Image frameOf (const char* fileName, int frames, int index);
// A copy with every alpha multiplied by the factor.
juce::Image withAlphaScaled (const juce::Image& image, float factor);
} // namespace interfacepictures
