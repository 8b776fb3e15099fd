// The plug-in's appearance: the framework's version-3 look with its own
// buttons, toggles, combo boxes, labels, text editors, rotary knobs, value
// boxes, scroll bars, popup-menu items and tooltips, in the embedded typeface
// family, with purple text buttons. Each content editor makes its own and
// installs it as its own and as the process-wide default.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class VandrelLookAndFeel : public juce::LookAndFeel_V3
{
public:
    // The text buttons' purple with white text.
    static constexpr juce::uint32 kTextButtonColour = 0xff411385;
    static constexpr juce::uint32 kTextButtonTextColour = 0xffffffff;
    static constexpr juce::uint32 kTooltipBackground = 0xfff5f5f5;

    VandrelLookAndFeel();
    ~VandrelLookAndFeel() override;

    // The owning editor's GUI scale; only the tooltips read it.
    float mfScale = 1.0f;

    // What every content editor does with a new instance: its scale, the text
    // button colours, then it becomes the editor's look and feel and the
    // process-wide default. The editor keeps the pointer as a member declared
    // before its widgets (so that they go first) and clears its look and feel
    // in its destructor; the newest instance stays the default, and alive,
    // after its editor is gone.
    static std::shared_ptr<VandrelLookAndFeel> createForEditor (juce::Component& editor, float guiScale);
    // The instance installed last as the default, while it is.
    static std::shared_ptr<VandrelLookAndFeel> getCurrentDefault();
    // Makes look the process-wide default and keeps it alive for as long as it
    // is. The one it replaces lives on while anyone still holds it.
    static void installAsDefault (std::shared_ptr<VandrelLookAndFeel> look);
    // Puts the framework's own default back and lets go of ours: for the last
    // processor of the process, before the library goes.
    static void releaseDefault();
    // The text-button colours every owning editor sets.
    void setTextButtonColours();

    // Saturation by focus, then contrast by the press or the hover.
    static juce::Colour createBaseColour (juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver,
                                          bool isButtonDown);

    // Fonts of the look, for the widgets and their tests.
    static juce::Font getToggleButtonFont (int buttonHeight);
    juce::Font getTooltipFont() const;

    // Scroll bars.
    bool areScrollbarButtonsVisible() override;
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;

    // Buttons.
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;

    // Text editors.
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    // Popup menus.
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // Combo boxes.
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    // Labels.
    void drawLabel (juce::Graphics& g, juce::Label& label) override;

    // Sliders.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    // Tooltips.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

private:
    juce::TextLayout layoutTooltip (const juce::String& text, juce::Colour colour, float maxWidth, bool balanced) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelLookAndFeel)
};
