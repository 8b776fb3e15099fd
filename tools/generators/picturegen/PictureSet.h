#pragma once
#include <functional>
#include <juce_graphics/juce_graphics.h>
#include <vector>
// One picture file: numFrames frames of frameWidth x frameHeight, stacked top to bottom
// (framesVertical) or left to right. draw paints one frame into a transparent image of
// that frame size.
struct PictureSpec
{
    juce::String fileName; // the name the editors load it by, e.g. "knob_gain.png"
    int frameWidth = 0;
    int frameHeight = 0;
    int numFrames = 1;
    bool framesVertical = true;
    std::function<void (juce::Graphics& g, int frame, int width, int height)> draw;
};
void addToolkitPictures (std::vector<PictureSpec>& pictures);      // ToolkitPictures.cpp
void addEditorPictures (std::vector<PictureSpec>& pictures);       // EditorPictures*.cpp
void addArcadeSliderPictures (std::vector<PictureSpec>& pictures); // ArcadeSliderPictures.cpp
// The embedded family for drawing labels in pictures: weight id 0..6 as in getEmbeddedFont, italic.
juce::Font pictureFont (int weightId, bool italic, float height);
