#include "ui/toolkit/VandrelTextLabel.h"

#include <functional>

VandrelTextLabel::VandrelTextLabel (const juce::String& name) : juce::TextEditor (name, 0)
{
    setReadOnly (true);
    setCaretVisible (false);
    setMultiLine (true, true);
    setScrollbarsShown (true);
    setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00ffffff));
    setColour (juce::TextEditor::shadowColourId, juce::Colour (0x00ffffff));
    // The scroll bars belong to the editor's own viewport and take their
    // colours from themselves, not from this editor.
    std::function<void (juce::Component&)> colourBars = [&colourBars] (juce::Component& c)
    {
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (&c))
        {
            bar->setColour (juce::ScrollBar::backgroundColourId, juce::Colour (0xff262626));
            bar->setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff808080));
        }
        for (auto* child : c.getChildren())
            colourBars (*child);
    };
    colourBars (*this);
}
