// The editors' pictures, drawn at build time and compiled into the plug-in.
// Editors load a picture by its file name and cut film strips themselves.
#pragma once

#include <juce_graphics/juce_graphics.h>

// The whole picture (every frame of a strip), decoded on first use and then
// served from the framework's image cache. An unknown name gives a null
// image and a log line.
juce::Image getInterfacePicture (const juce::String& fileName);
