// A button with any number of states, each drawn by its own normal, over and
// down pictures. A click steps to the next state, or to the next one of a
// list of allowed states when the editor gave one; the state is the value
// the editor reads and mirrors.
#pragma once

#include "ui/toolkit/VandrelEditorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class VandrelImagesButton : public juce::ImageButton, public VandrelEditorComponent
{
public:
    VandrelImagesButton();

    // Drops every state's pictures and makes n states with empty pictures.
    void setNumStates (int numStates);
    int getNumStates() const { return miNumStates; }

    // An index below the number of picture sets replaces that set, a larger
    // one appends a set at the end (not at the index). A negative index is
    // logged and ignored.
    void setStateImages (int state, const juce::Image& normal, const juce::Image& over, const juce::Image& down);

    // The states clicks step through, in this order; empty for all of them.
    void setStateList (const juce::Array<int>& states);

    double getValue() override { return (double)miCurrentState; }
    // The value truncated is the new state (the first allowed one when it is
    // not allowed). With a notification the button also posts itself a
    // click, which then steps on as a user's click does.
    void setValue (double value, juce::NotificationType notification) override;

    // The picture shown now: down while pressed or toggled on, over under the
    // mouse, else normal; empty for a state without pictures.
    juce::Image getCurrentImage() const;

protected:
    void clicked() override;

private:
    struct StateImages
    {
        juce::Image normal, over, down;
    };

    void showStateImages();
    const StateImages* imagesOf (int state) const;

    std::vector<StateImages> mStateImages;
    juce::Array<int> mAllowedStates;
    int miCurrentState = 0;
    int miNumStates = 3;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelImagesButton)
};
