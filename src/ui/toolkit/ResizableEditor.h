// The GUI scales and the layout base of every editor: children are placed at
// nominal coordinates (the full editor is 1990 x 1020) times the editor's
// scale, so a change of GUI size is one new number and a new layout.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The three GUI sizes: index 0, 1, 2 with the scales 0.5, 0.75 and 1.0.
constexpr int kNumGuiSizes = 3;

struct GuiScaleChoice
{
    int index = 1;
    float scale = 0.75f;
};

// The scale of a size index; an index outside 0..2 gives the smallest.
float guiScaleOfIndex (int index);

// The size a new processor starts with before its configuration is read:
// 0.75, or 0.5 when the main display's usable area is narrower than 1660 or
// lower than 950 logical pixels.
GuiScaleChoice chooseDefaultGuiScale (juce::Rectangle<int> mainDisplayUserArea);

// A scale read back from the configuration: anything but exactly 0.75 or 1.0
// is the smallest size.
GuiScaleChoice guiScaleFromStoredValue (double storedScale);

// round (v x scale) with the product in single precision and a tie going to
// the even integer: 1990 x 0.75 = 1492.5 gives 1492, 795 x 0.5 = 397.5 gives 398.
int scaleCoordinate (int v, float scale);
int scaleCoordinate (float v, float scale);

// A nominal font height at a scale, kept within the framework's 0.1..10000.
float scaleFontHeight (float height, float scale);

class ResizableEditor
{
public:
    float mfGuiScale = 1.0f;

    int scaled (int v) const { return scaleCoordinate (v, mfGuiScale); }

    // Every function below does nothing for a null component.
    void setScaledBounds (juce::Component* component, int x, int y, int w, int h) const;
    void setScaledBoundsFromRect (juce::Component* component, juce::Rectangle<int> nominal) const;
    void setScaledLabelBounds (juce::Label* label, int x, int y, int w, int h, float fontHeight) const;
    // The font goes to the editor's current font and to all text already in
    // it; a thickness above 0 also scales the scroll bars.
    void setScaledTextEditorBounds (juce::TextEditor* editor, int x, int y, int w, int h, float fontHeight,
                                    int scrollBarThickness) const;
    // The value box goes below the slider, editable, 20 nominal pixels high with
    // a 22-point font whatever the caller's layout, then moves to valueBoxY.
    void setScaledSliderBounds (juce::Slider* slider, int x, int y, int w, int h, int textBoxWidth,
                                int valueBoxY) const;
    // Sized from the drawable the button shows now, rounded with the factor, then scaled.
    void setScaledBoundsFromImage (juce::DrawableButton* button, int x, int y, float factor) const;
    void setScaledBoundsFromImageSize (juce::Component* component, int x, int y, const juce::Image& image,
                                       float factor) const;
    void setScaledBoundsFromImageComponent (juce::ImageComponent* component, int x, int y) const;

    // The layouts of the picture widgets. Each widget type offers what its
    // layout reads: getCurrentImage () -> juce::Image for the state buttons,
    // getCaptionLabel () -> juce::Label* for a drawable button with a caption,
    // getFrameWidth () and getFrameHeight () for a film-strip button, and
    // setScale (float) for the widgets that draw at a scale of their own.
    template <typename ImagesButton>
    void setScaledBoundsFromButtonImage (ImagesButton* button, int x, int y) const
    {
        if (button == nullptr)
            return;
        const juce::Image image = button->getCurrentImage();
        setScaledBounds (button, x, y, image.getWidth(), image.getHeight());
    }

    template <typename CaptionButton>
    void setScaledCaptionButtonBounds (CaptionButton* button, int x) const
    {
        if (button == nullptr)
            return;
        setScaledBoundsFromImage (button, x, 700, 1.0f);
        const auto size = currentDrawableSize (*button, 1.0f);
        setScaledLabelBounds (button->getCaptionLabel(), 0, 0, size.x, size.y, 36.0f);
    }

    template <typename AnimButton>
    void setScaledBarBounds (AnimButton* button, int x, float factor) const
    {
        if (button == nullptr)
            return;
        setScaledBounds (button, x, 404, scaleCoordinate (button->getFrameWidth(), factor),
                         scaleCoordinate (button->getFrameHeight(), factor));
    }

    template <typename Meter>
    void setScaledMeterBounds (Meter* meter, int x, int y, int w, int h) const
    {
        if (meter == nullptr)
            return;
        meter->setScale (mfGuiScale);
        setScaledBounds (meter, x, y, w, h);
    }

    template <typename ScaledWidget>
    void setScaledWidgetBounds (ScaledWidget* widget, int x, int y, int w, int h) const
    {
        if (widget == nullptr)
            return;
        widget->setScale (mfGuiScale);
        setScaledBounds (widget, x, y, w, h);
    }

    // The nominal size of the drawable a button shows now, each side rounded
    // with the factor; 0 x 0 without one.
    static juce::Point<int> currentDrawableSize (const juce::DrawableButton& button, float factor);
};
