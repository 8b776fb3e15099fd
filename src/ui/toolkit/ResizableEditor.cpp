/*
 * Converts nominal layout numbers into pixels and applies them to components. The setScaled
 * functions end up in setScaledBounds, which rounds each number with mfGuiScale; those for labels,
 * text editors and sliders then adjust fonts too. Nominal values are passed in on each call and
 * not remembered, so after mfGuiScale changes the layout calls must be repeated.
 */
#include "ui/toolkit/ResizableEditor.h"

#include "core/ParameterTables.h"

#include <algorithm>

namespace
{
constexpr float kMinFontHeight = 0.1f;
constexpr float kMaxFontHeight = 10000.0f;

// The value box a slider's look and feel made for it: its only label child.
juce::Label* findValueBox (juce::Slider& slider)
{
    for (auto* child : slider.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            return label;
    return nullptr;
}

// Font writes relayout and repaint, so a font whose height is already right
// is left alone.
bool withHeight (juce::Font& font, float height)
{
    if (font.getHeight() == height)
        return false;
    font.setHeight (height);
    return true;
}
} // namespace

float guiScaleOfIndex (int index)
{
    return index == 1 ? 0.75f : (index == 2 ? 1.0f : 0.5f);
}

GuiScaleChoice chooseDefaultGuiScale (juce::Rectangle<int> mainDisplayUserArea)
{
    // Either side alone forces the smaller size: 1659 x 1000 gives 0.5, 1660 x 950 gives 0.75.
    // Full size is never the default.
    if (mainDisplayUserArea.getWidth() < 1660 || mainDisplayUserArea.getHeight() < 950)
        return {0, 0.5f};
    return {1, 0.75f};
}

GuiScaleChoice guiScaleFromStoredValue (double storedScale)
{
    // Exact comparison works because 0.75 and 1.0 have exact binary forms; 0.7501 falls through to
    // 0.5.
    if (storedScale == 0.75)
        return {1, 0.75f};
    if (storedScale == 1.0)
        return {2, 1.0f};
    return {0, 0.5f};
}

int scaleCoordinate (int v, float scale)
{
    return scaleCoordinate ((float)v, scale);
}

int scaleCoordinate (float v, float scale)
{
    // The float product widens to double exactly, so the tie test sees the
    // single-precision value.
    const float product = v * scale;
    return roundHalfEven ((double)product);
}

float scaleFontHeight (float height, float scale)
{
    // Font limits its height to the same bounds, so the result can equal what getHeight reports
    // later. Unclamped, a height of 0.05 would never match in withHeight and would be written
    // again on every layout.
    return std::clamp (height * scale, kMinFontHeight, kMaxFontHeight);
}

void ResizableEditor::setScaledBounds (juce::Component* component, int x, int y, int w, int h) const
{
    if (component == nullptr)
        return;
    // Position and size are rounded on their own, not the far edge: x 3 and w 3 at scale 0.5 give
    // 2 and 2, ending at 4, while a neighbour at 6 starts at 3.
    component->setBounds (scaled (x), scaled (y), scaled (w), scaled (h));
}

void ResizableEditor::setScaledBoundsFromRect (juce::Component* component, juce::Rectangle<int> nominal) const
{
    setScaledBounds (component, nominal.getX(), nominal.getY(), nominal.getWidth(), nominal.getHeight());
}

void ResizableEditor::setScaledLabelBounds (juce::Label* label, int x, int y, int w, int h, float fontHeight) const
{
    if (label == nullptr)
        return;
    setScaledBounds (label, x, y, w, h);
    auto font = label->getFont();
    if (withHeight (font, scaleFontHeight (fontHeight, mfGuiScale)))
        label->setFont (font);
}

void ResizableEditor::setScaledTextEditorBounds (juce::TextEditor* editor, int x, int y, int w, int h, float fontHeight,
                                                 int scrollBarThickness) const
{
    if (editor == nullptr)
        return;
    setScaledBounds (editor, x, y, w, h);
    auto font = editor->getFont();
    if (withHeight (font, scaleFontHeight (fontHeight, mfGuiScale)))
    {
        // setFont only affects text entered later, so text already in the editor needs the second
        // call.
        editor->setFont (font);
        editor->applyFontToAllText (font);
    }
    if (scrollBarThickness > 0)
        editor->setScrollBarThickness (scaled (scrollBarThickness));
}

void ResizableEditor::setScaledSliderBounds (juce::Slider* slider, int x, int y, int w, int h, int textBoxWidth,
                                             int valueBoxY) const
{
    if (slider == nullptr)
        return;
    setScaledBounds (slider, x, y, w, h);
    // Has to come before the search below: a changed style makes the slider rebuild its value box
    // and lay it out again, which would lose the position and font set here.
    slider->setTextBoxStyle (juce::Slider::TextBoxBelow, false, scaled (textBoxWidth), scaled (20));

    if (auto* valueBox = findValueBox (*slider))
    {
        valueBox->setTopLeftPosition (valueBox->getX(), scaled (valueBoxY));
        auto font = valueBox->getFont();
        if (withHeight (font, scaleFontHeight (22.0f, mfGuiScale)))
            valueBox->setFont (font);
    }
}

juce::Point<int> ResizableEditor::currentDrawableSize (const juce::DrawableButton& button, float factor)
{
    const auto* drawable = button.getCurrentImage();
    if (drawable == nullptr)
        return {};
    const auto bounds = drawable->getDrawableBounds();
    return {scaleCoordinate (bounds.getWidth(), factor), scaleCoordinate (bounds.getHeight(), factor)};
}

void ResizableEditor::setScaledBoundsFromImage (juce::DrawableButton* button, int x, int y, float factor) const
{
    if (button == nullptr)
        return;
    // The size is rounded twice: a side of 35 with factor 0.5 gives 17.5, so 18, and then at scale
    // 0.75 gives 13.5, so 14. Rounding 13.125 once would give 13.
    const auto size = currentDrawableSize (*button, factor);
    setScaledBounds (button, x, y, size.x, size.y);
}

void ResizableEditor::setScaledBoundsFromImageSize (juce::Component* component, int x, int y, const juce::Image& image,
                                                    float factor) const
{
    if (component == nullptr)
        return;
    // An invalid image reports 0 x 0.
    setScaledBounds (component, x, y, scaleCoordinate (image.getWidth(), factor),
                     scaleCoordinate (image.getHeight(), factor));
}

void ResizableEditor::setScaledBoundsFromImageComponent (juce::ImageComponent* component, int x, int y) const
{
    if (component == nullptr)
        return;
    const auto& image = component->getImage();
    setScaledBounds (component, x, y, image.getWidth(), image.getHeight());
}
