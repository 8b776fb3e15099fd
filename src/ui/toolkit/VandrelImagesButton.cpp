/*
 * Cycles a button through numbered states, each with its own normal, hover and pressed picture.
 * Clicks and setValue change the current state, and showStateImages then passes that state's
 * pictures to the framework. A list of allowed states, when not empty, decides both which values
 * are accepted and the order in which clicks move on.
 */
#include "ui/toolkit/VandrelImagesButton.h"

#include "core/Logging.h"

#include <cmath>
#include <limits>

VandrelImagesButton::VandrelImagesButton() : juce::ImageButton (juce::String())
{
    setNumStates (3);
}

void VandrelImagesButton::setNumStates (int numStates)
{
    miNumStates = juce::jmax (0, numStates);
    // Discards all pictures set so far, so the number of states has to be set before
    // setStateImages is called.
    mStateImages.assign ((size_t)miNumStates, StateImages{});
    showStateImages();
}

void VandrelImagesButton::setStateImages (int state, const juce::Image& normal, const juce::Image& over,
                                          const juce::Image& down)
{
    if (state < 0)
    {
        writeLogAlways (gsLogText, "Images button \"%s\": no state %d", getName().toRawUTF8(), state);
        return;
    }
    if ((size_t)state < mStateImages.size())
        mStateImages[(size_t)state] = {normal, over, down};
    else
        mStateImages.push_back ({normal, over, down});
    if (state == miCurrentState)
        showStateImages();
}

void VandrelImagesButton::setStateList (const juce::Array<int>& states)
{
    // The current state is not checked against the new list here; the list takes effect at the
    // next setValue or click.
    mAllowedStates = states;
}

void VandrelImagesButton::setValue (double value, juce::NotificationType notification)
{
    // A NaN or a value beyond int is no state; it becomes state 0, which the
    // allowed list may then replace.
    int state = 0;
    // The range is tested before the cast because converting a double that does not fit into an
    // int is undefined. The cast truncates: 2.9 becomes state 2.
    if (std::isfinite (value) && std::abs (value) < (double)std::numeric_limits<int>::max())
        state = (int)value;
    if (!mAllowedStates.isEmpty() && !mAllowedStates.contains (state))
        state = mAllowedStates.getFirst();
    miCurrentState = state;
    if (notification == juce::dontSendNotification)
        showStateImages();
    else
        triggerClick();
}

void VandrelImagesButton::clicked()
{
    if (!mAllowedStates.isEmpty())
    {
        // With the list 0, 2, 5 a click goes from 2 to 5 and from 5 back to 0; a state missing
        // from the list goes to 0, the first entry.
        const int at = mAllowedStates.indexOf (miCurrentState);
        miCurrentState = at < 0 || at == mAllowedStates.size() - 1 ? mAllowedStates.getFirst() : mAllowedStates[at + 1];
    }
    else
    {
        ++miCurrentState;
        if (miCurrentState >= miNumStates || miCurrentState < 0)
            miCurrentState = 0;
    }
    showStateImages();
}

juce::Image VandrelImagesButton::getCurrentImage() const
{
    const auto* images = imagesOf (miCurrentState);
    if (images == nullptr)
        return {};
    // Pressed or toggled on wins over hover. The stored picture is returned as it is, even when
    // empty.
    if (isDown() || getToggleState())
        return images->down;
    if (isOver())
        return images->over;
    return images->normal;
}

const VandrelImagesButton::StateImages* VandrelImagesButton::imagesOf (int state) const
{
    return state >= 0 && (size_t)state < mStateImages.size() ? &mStateImages[(size_t)state] : nullptr;
}

void VandrelImagesButton::showStateImages()
{
    // A state without a slot shows three empty pictures, which clears whatever the previous state
    // displayed.
    static const StateImages kNone;
    const auto* images = imagesOf (miCurrentState);
    if (images == nullptr)
        images = &kNone;
    const auto clear = juce::Colours::transparentBlack;
    // The pictures are stretched to the button's size without keeping their proportions, and the
    // transparent overlay colour leaves them untinted.
    setImages (false, true, false, images->normal, 1.0f, clear, images->over, 1.0f, clear, images->down, 1.0f, clear,
               0.0f);
}
