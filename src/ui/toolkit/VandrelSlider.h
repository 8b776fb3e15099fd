// The parameter slider: value texts from the step tables, decimals, units and
// the pan form; typed values parsed back; ALT-click back to the default; one
// interval per wheel step; a value box that shows only while it matters. It
// knows no processor: its editor gives it name, parameter number, range,
// default, table and unit, and listens to its changes.
#pragma once

#include "ui/toolkit/VandrelEditorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VandrelSliderLabel;

class VandrelSlider : public juce::Slider, public VandrelEditorComponent
{
public:
    VandrelSlider (const juce::String& name, int parameterNumber);

    double getValue() override { return juce::Slider::getValue(); }
    double getValue() const { return juce::Slider::getValue(); }
    void setValue (double value, juce::NotificationType notification = juce::sendNotificationAsync) override
    {
        juce::Slider::setValue (value, notification);
    }

    int getParameterNumber() const noexcept { return miParameterNumber; }

    // A table switches the texts to the parameter's step table; null switches back.
    void setDisplayTable (const double* table) noexcept { mpDisplayTable = table; }
    const double* getDisplayTable() const noexcept { return mpDisplayTable; }
    void setDefaultValue (double value) noexcept { mdDefaultValue = value; }
    double getDefaultValue() const noexcept { return mdDefaultValue; }

    // Hidden wins over everything; a pin starts a countdown of 15 ticks that
    // the owner counts down and releases.
    void setValueBoxHidden (bool hidden);
    void setValueBoxPinned (bool pinned);
    bool isValueBoxPinned() const noexcept { return mbValueBoxPinned; }
    int getValueBoxCountdown() const noexcept { return miValueBoxCountdown; }
    void setValueBoxCountdown (int ticks) noexcept { miValueBoxCountdown = ticks; }

    juce::String getTextFromValue (double value) override;
    double getValueFromText (const juce::String& text) override;

    // Owners call it from their timers and after changing the value.
    void updateValueBoxVisibility();
    // Runs the value editor in a modal loop and applies what it leaves behind.
    void showValueEditor();

    // The value box the look and feel made, or null.
    VandrelSliderLabel* getValueBox() const;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void mouseEnter (const juce::MouseEvent& e) override;

private:
    int miValueBoxCountdown = 0;
    const double* mpDisplayTable = nullptr;
    int miParameterNumber;
    bool mbValueBoxPinned = false;
    bool mbValueBoxHidden = false;
    double mdDefaultValue = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelSlider)
};

// The in-place value editor; it exists only while the value box runs it.
class VandrelSliderTextEditor : public juce::TextEditor
{
public:
    VandrelSliderTextEditor();

    // A mouse button anywhere ends the edit (its text is kept), and the
    // click reaches nothing else.
    bool canModalEventBeSentToComponent (const juce::Component* target) override;
    // No alert sound: the modal editor only comes to the front with the focus.
    void inputAttemptWhenModal() override;
};

// The slider's value box. A click on it opens the value editor; return,
// escape, focus loss and a click elsewhere all end the edit and apply its text.
class VandrelSliderLabel : public juce::Label
{
public:
    explicit VandrelSliderLabel (VandrelSlider* owner);
    ~VandrelSliderLabel() override;

    void mouseUp (const juce::MouseEvent& e) override;

    void setValueText (const juce::String& text);
    const juce::String& getValueText() const noexcept { return msEditText; }
    bool isEditingValue() const noexcept { return mbEditing; }
    VandrelSliderTextEditor* getValueEditor() const noexcept { return mpValueEditor.get(); }

    // Blocks in a modal loop until the value editor ends; false when the label
    // was deleted meanwhile (nothing of it may be touched then).
    bool runValueEditor();

protected:
    // The label listens to its value editor as to its own.
    void textEditorReturnKeyPressed (juce::TextEditor& textEditor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& textEditor) override;
    void textEditorFocusLost (juce::TextEditor& textEditor) override;

private:
    // True when the editor was the value editor, which now leaves its modal loop.
    bool endValueEditor (juce::TextEditor& textEditor);

    juce::String msEditText;
    juce::Component::SafePointer<VandrelSlider> mpOwner;
    bool mbEditing = false;
    std::unique_ptr<VandrelSliderTextEditor> mpValueEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelSliderLabel)
};
