// A toggle (or, with toggling switched off, push) button drawn from up to six
// pictures, with an optional caption laid over it. Its value is 1 when it is
// toggled on, else 0.
#pragma once

#include "ui/toolkit/VandrelEditorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VandrelDrawableButton : public juce::DrawableButton, public VandrelEditorComponent
{
public:
    explicit VandrelDrawableButton (const juce::String& name);
    ~VandrelDrawableButton() override;

    double getValue() override { return getToggleState() ? 1.0 : 0.0; }
    void setValue (double value, juce::NotificationType notification) override;

    // The caption: a centred label in front of the button that lets clicks
    // through. Made once; a second call renames it and sets its text.
    void setCaption (const juce::String& labelName, const juce::String& captionText);
    // Sets the caption's text without notification; nothing without a caption.
    void setCaptionText (const juce::String& captionText);
    juce::Label* getCaptionLabel() const { return mpCaption.get(); }

    // Each setter gives all six pictures (an empty picture leaves its slot
    // empty, so the framework falls back to the off pictures).
    void setAllImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                       const juce::Image& normalOn, const juce::Image& overOn, const juce::Image& downOn);
    void setButtonImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down);
    void setToggleImages (const juce::Image& off, const juce::Image& on, const juce::Image& offPressed,
                          const juce::Image& onPressed);
    // A toggling button shows on whenever it is on; a push button shows on
    // while it is held down.
    void setOffOnImages (const juce::Image& off, const juce::Image& on);

private:
    std::unique_ptr<juce::Label> mpCaption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelDrawableButton)
};
