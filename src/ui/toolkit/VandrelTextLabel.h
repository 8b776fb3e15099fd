// A read-only, word-wrapped, scrolling text on a transparent background, for
// an editor's longer descriptions. Dragging never selects text.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VandrelTextLabel : public juce::TextEditor
{
public:
    explicit VandrelTextLabel (const juce::String& name);

    void mouseDrag (const juce::MouseEvent&) override {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelTextLabel)
};
