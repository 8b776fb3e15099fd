/*
 * Gives each vertical wheel movement a fixed size, keeping its direction, and offers it to the
 * viewport's own scrolling first and then to the parent.
 */
#include "ui/toolkit/VandrelViewport.h"

VandrelViewport::VandrelViewport (const juce::String& name) : juce::Viewport (name) {}

void VandrelViewport::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    auto notch = wheel;
    notch.deltaY = wheel.deltaY > 0.0f ? kWheelNotch : (wheel.deltaY < 0.0f ? -kWheelNotch : 0.0f);
    if (useMouseWheelMoveIfNeeded (e, notch))
        return;
    if (auto* parent = getParentComponent())
        parent->mouseWheelMove (e.getEventRelativeTo (parent), notch);
}

// The framework's key handling is left out: other keys, the arrows among them, are declined here
// and pass on to the parents.
bool VandrelViewport::keyPressed (const juce::KeyPress& key)
{
    const int code = key.getKeyCode();
    const bool pageKey = code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey ||
                         code == juce::KeyPress::endKey || code == juce::KeyPress::homeKey;
    if (!pageKey)
        return false;
    auto* viewed = getViewedComponent();
    return viewed != nullptr && viewed->isVisible() && viewed->keyPressed (key);
}
