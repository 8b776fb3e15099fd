// What every parameter-bound widget offers its editor: its value as a plain
// number, read and written. The parameter a widget drives is its "NumParam"
// component property, whose meaning is the owning editor's.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The component property that holds a widget's parameter number.
inline constexpr const char* kNumParamProperty = "NumParam";

class VandrelEditorComponent
{
public:
    virtual double getValue() = 0;
    // Editors mirroring processor values pass juce::dontSendNotification.
    virtual void setValue (double value, juce::NotificationType notification) = 0;

protected:
    // Widgets are deleted as components, never through this interface.
    VandrelEditorComponent() = default;
    VandrelEditorComponent (const VandrelEditorComponent&) = default;
    VandrelEditorComponent& operator= (const VandrelEditorComponent&) = default;
    ~VandrelEditorComponent() = default;
};

// The "NumParam" of a component; fallback when it has none.
inline int getNumParam (const juce::Component& component, int fallback = -1)
{
    const auto* value = component.getProperties().getVarPointer (kNumParamProperty);
    return value != nullptr && !value->isVoid() ? (int)*value : fallback;
}

inline void setNumParam (juce::Component& component, int numParam)
{
    component.getProperties().set (kNumParamProperty, numParam);
}
