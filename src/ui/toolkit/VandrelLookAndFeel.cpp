/*
 * Paints JUCE widgets and manages which instance serves as the process-wide default look.
 * createForEditor attaches a new instance to an editor and installs it through a shared holder,
 * which keeps the default alive because JUCE itself stores only a bare pointer. The paint methods
 * run when JUCE calls them, deriving colours from the widget or from this look and sizes from the
 * widget's bounds. Buttons and combo boxes share one colour helper, and tooltips are measured and
 * painted through one layout helper. Methods that measure and methods that paint use matching
 * numbers, so change them in pairs.
 */
#include "ui/toolkit/VandrelLookAndFeel.h"

#include "core/InterfaceResources.h"
#include "ui/toolkit/VandrelSlider.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kMediumFontId = 2;
constexpr int kHeavyFontId = 3;
constexpr float kTooltipMaxWidth = 400.0f;
// High enough that the layout is limited by its width alone.
constexpr float kTooltipMaxHeight = 10000000.0f;
// Half-transparent grey that replaces the slider's own colours on a disabled knob.
const juce::Colour kDisabledKnobColour (0x80808080);

// Keeps heights computed from component sizes usable: a component of height 0 gets a font of 0.1,
// not 0.
float clampedFontHeight (float height)
{
    return std::clamp (height, 0.1f, 10000.0f);
}

// The default instance, kept alive while it is the default.
std::shared_ptr<VandrelLookAndFeel>& defaultHolder()
{
    // Built on the first call, so it does not depend on the order in which globals are
    // initialised. It holds its instance until another is installed or releaseDefault empties it.
    static std::shared_ptr<VandrelLookAndFeel> holder;
    return holder;
}
} // namespace

//==============================================================================
VandrelLookAndFeel::VandrelLookAndFeel()
{
    setTextButtonColours();
}

VandrelLookAndFeel::~VandrelLookAndFeel() = default;

// The constructor already calls this, so a second call changes nothing unless one of the three
// colours was altered in between.
void VandrelLookAndFeel::setTextButtonColours()
{
    setColour (juce::TextButton::buttonColourId, juce::Colour (kTextButtonColour));
    setColour (juce::TextButton::textColourOffId, juce::Colour (kTextButtonTextColour));
    setColour (juce::TextButton::textColourOnId, juce::Colour (kTextButtonTextColour));
}

// The editor is given a bare pointer, while the holder and the caller each own a share. The
// returned pointer must therefore be kept while the editor uses the look, because the next install
// drops the holder's share.
std::shared_ptr<VandrelLookAndFeel> VandrelLookAndFeel::createForEditor (juce::Component& editor, float guiScale)
{
    auto look = std::make_shared<VandrelLookAndFeel>();
    look->mfScale = guiScale;
    look->setTextButtonColours();
    editor.setLookAndFeel (look.get());
    installAsDefault (look);
    return look;
}

std::shared_ptr<VandrelLookAndFeel> VandrelLookAndFeel::getCurrentDefault()
{
    const auto& holder = defaultHolder();
    // The holder alone proves nothing, since other code may have set a different default since.
    // Only when both agree is the instance handed out; otherwise the caller gets null.
    if (holder != nullptr && &juce::LookAndFeel::getDefaultLookAndFeel() == holder.get())
        return holder;
    return nullptr;
}

void VandrelLookAndFeel::installAsDefault (std::shared_ptr<VandrelLookAndFeel> look)
{
    // The new default is set before the holder lets go of the old instance, so the framework's
    // pointer never refers to a destroyed object. The bare pointer also has to be read before look
    // is moved from. A null look restores the framework's default and empties the holder.
    juce::LookAndFeel::setDefaultLookAndFeel (look.get());
    defaultHolder() = std::move (look);
}

void VandrelLookAndFeel::releaseDefault()
{
    auto& holder = defaultHolder();
    if (holder == nullptr)
        return;
    // A default that someone else installed is left in place; only our own is taken down. This
    // comes before the reset, which may destroy the instance.
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == holder.get())
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    holder.reset();
}

// Shared by drawButtonBackground and drawComboBox. A saturation of 0.5 becomes 0.65 with focus and
// 0.45 without.
juce::Colour VandrelLookAndFeel::createBaseColour (juce::Colour colour, bool hasKeyboardFocus, bool isMouseOver,
                                                   bool isButtonDown)
{
    // withMultipliedSaturation caps at 1 and keeps hue, brightness and alpha.
    const auto base = colour.withMultipliedSaturation (hasKeyboardFocus ? 1.3f : 0.9f);
    // The press is tested first, so a button both pressed and hovered gets the stronger contrast.
    // contrasting lays black over light colours and white over dark ones, so either kind visibly
    // changes.
    if (isButtonDown)
        return base.contrasting (0.2f);
    if (isMouseOver)
        return base.contrasting (0.1f);
    return base;
}

// Three quarters of the button height: a button 24 high gets an 18 font. drawToggleButton derives
// its tick size from this too.
juce::Font VandrelLookAndFeel::getToggleButtonFont (int buttonHeight)
{
    return getEmbeddedFont (kMediumFontId, false).withHeight (clampedFontHeight (0.75f * (float)buttonHeight));
}

// Measuring and painting a tooltip both call this, and it reads the scale and the modal count
// afresh each time. Text fits its window only while neither changes between the two calls.
juce::Font VandrelLookAndFeel::getTooltipFont() const
{
    // While a dialog is modal its tooltips keep one size at every GUI scale.
    const float height = juce::Component::getNumCurrentlyModalComponents() > 0 ? 16.0f : 28.0f * mfScale;
    // The outline typeface, or the Medium weight itself should it not read.
    const auto typeface = ::getTooltipTypeface();
    const auto font = typeface != nullptr ? juce::Font (typeface) : getEmbeddedFont (kMediumFontId, false);
    // At a scale of 0.5 the 28 becomes 14; the 16 used under a dialog is not scaled.
    return font.withHeight (clampedFontHeight (height));
}

//==============================================================================
bool VandrelLookAndFeel::areScrollbarButtonsVisible()
{
    // Without buttons the thumb can travel the whole length of the bar.
    return false;
}

// Paints from back to front: background, slot, slot shading, thumb, thumb shading, outline. The
// two unnamed mouse flags are ignored, so hovering or dragging does not alter the colours.
void VandrelLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    g.fillAll (bar.findColour (juce::ScrollBar::backgroundColourId));

    // Horizontal bars show their background only.
    if (!isScrollbarVertical)
        return;

    const float fx = (float)x, fy = (float)y, fw = (float)width, fh = (float)height;
    // A bar 16 wide indents the slot by 1 and the thumb by 2; one 10 wide uses 0 and 1, saving
    // room for the thumb.
    const float slotIndent = std::min (width, height) > 15 ? 1.0f : 0.0f;
    const float thumbIndent = slotIndent + 1.0f;

    juce::Path slotPath, thumbPath;
    // The slot is indented at the sides but stretched lengthwise. With an indent of 1 it covers
    // the bar's exact height, and with 0 it passes each end by one pixel.
    slotPath.addRectangle (fx + slotIndent, fy + slotIndent - 1.0f, fw - 2.0f * slotIndent,
                           fh - 2.0f * slotIndent + 2.0f);
    // A thumb size of 0 leaves the path empty, so the later fills and the stroke draw nothing.
    // With start 20, size 40 and indent 2 the thumb runs from 22 to 60.
    if (thumbSize > 0)
        thumbPath.addRectangle (fx + thumbIndent, (float)thumbStartPosition + thumbIndent, fw - 2.0f * thumbIndent,
                                (float)thumbSize - 2.0f * thumbIndent + 2.0f);

    const auto thumbColour = bar.findColour (juce::ScrollBar::thumbColourId);
    juce::Colour trackColour1, trackColour2;
    // A track colour set on the bar itself gives a flat slot, as both gradient ends are equal.
    // Otherwise the slot is the thumb colour darkened by about 27 percent at the left and 10
    // percent further right.
    if (bar.isColourSpecified (juce::ScrollBar::trackColourId))
    {
        trackColour1 = trackColour2 = bar.findColour (juce::ScrollBar::trackColourId);
    }
    else
    {
        trackColour1 = thumbColour.overlaidWith (juce::Colour (0x44000000));
        trackColour2 = thumbColour.overlaidWith (juce::Colour (0x19000000));
    }

    g.setGradientFill (juce::ColourGradient (trackColour1, fx, 0.0f, trackColour2, fx + 0.7f * fw, 0.0f, false));
    g.fillPath (slotPath);

    // The shading starts at 60 percent of the width and reaches full strength at the right edge.
    const float shadeX1 = fx + 0.6f * fw, shadeX2 = fx + fw;
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, shadeX1, 0.0f, juce::Colour (0x19000000),
                                             shadeX2, 0.0f, false));
    g.fillPath (slotPath);

    g.setColour (thumbColour);
    g.fillPath (thumbPath);

    {
        // The clip limits the shading to the right half of the thumb. It must end with this block,
        // or the outline below would lose its left half.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (x + width / 2, y, width, height);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x10000000), shadeX1, 0.0f,
                                                 juce::Colours::transparentBlack, shadeX2, 0.0f, false));
        g.fillPath (thumbPath);
    }

    g.setColour (juce::Colour (0x4c000000));
    g.strokePath (thumbPath, juce::PathStrokeType (0.4f));
}

//==============================================================================
void VandrelLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour, bool shouldDrawButtonAsHighlighted,
                                               bool shouldDrawButtonAsDown)
{
    const bool enabled = button.isEnabled();
    const bool focused = button.hasKeyboardFocus (true);
    // Disabled wins over every other state. Hover, press and focus share the thick outline and
    // differ only through the base colour.
    const float thickness =
        !enabled ? 0.4f : ((shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown || focused) ? 1.8f : 0.7f);
    const float half = thickness * 0.5f;

    // Half the outline's thickness is kept free at each side so that the stroke is not cut off by
    // the component's edge. Connected sides keep only 0.1 so that neighbours meet. A hovered,
    // unconnected button 100 wide gets a shape 98.2 wide.
    const float left = button.isConnectedOnLeft() ? 0.1f : half;
    const float right = button.isConnectedOnRight() ? 0.1f : half;
    const float top = button.isConnectedOnTop() ? 0.1f : half;
    const float bottom = button.isConnectedOnBottom() ? 0.1f : half;

    const auto base =
        createBaseColour (backgroundColour, focused, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown)
            .withMultipliedAlpha (enabled ? 1.0f : 0.5f);

    // Sides joined to a neighbour are drawn flat, without the rounding of 10 at their corners.
    drawGlassLozenge (g, left, top, (float)button.getWidth() - left - right, (float)button.getHeight() - top - bottom,
                      base, thickness, 10.0f, button.isConnectedOnLeft(), button.isConnectedOnRight(),
                      button.isConnectedOnTop(), button.isConnectedOnBottom());
}

void VandrelLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const int width = button.getWidth(), height = button.getHeight();

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (button.findColour (juce::TextEditor::focusedOutlineColourId));
        g.drawRect (0, 0, width, height);
    }

    const auto font = getToggleButtonFont (height);
    // For a button 24 high the font is 18 and the tick box 19.8, placed 2.1 from the top.
    const float tickSize = 1.1f * font.getHeight();

    drawTickBox (g, button, 4.0f, ((float)height - tickSize) * 0.5f, tickSize, tickSize, button.getToggleState(),
                 button.isEnabled(), shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (juce::ToggleButton::textColourId));
    // Has to follow setColour, which would replace the opacity.
    if (!button.isEnabled())
        g.setOpacity (0.5f);

    g.setFont (font);
    // The box spans 4 to 23.8 in that example and the text starts at 24, just clear of it.
    const int textX = (int)tickSize + 5;
    // Long text may wrap to ten lines; the final 0 asks for the framework's default limit on
    // horizontal squeezing.
    g.drawFittedText (button.getButtonText(), textX, 0, width - textX - 2, height, juce::Justification::centredLeft, 10,
                      0.0f);
}

//==============================================================================
void VandrelLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
}

void VandrelLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A read-only or disabled editor keeps the ordinary outline even when it has the focus.
    const bool focused = editor.isEnabled() && !editor.isReadOnly() && editor.hasKeyboardFocus (true);
    g.setColour (
        editor.findColour (focused ? juce::TextEditor::focusedOutlineColourId : juce::TextEditor::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float)width, (float)height), 1.0f);
    g.setOpacity (1.0f);
}

//==============================================================================
void VandrelLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                            bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                            const juce::String& text, const juce::String& shortcutKeyText,
                                            const juce::Drawable* icon, const juce::Colour* textColour)
{
    if (isSeparator)
    {
        auto line = area.reduced (5, 0);
        // Centres a dark line over a light one: in a separator 10 high, 4 rows are skipped and the
        // lines take the next two. The max keeps heights below 2 from giving a negative amount.
        line.removeFromTop (std::max (0, line.getHeight() / 2 - 1));
        g.setColour (juce::Colour (0x33000000));
        g.fillRect (line.removeFromTop (1));
        g.setColour (juce::Colour (0x66ffffff));
        g.fillRect (line.removeFromTop (1));
        return;
    }

    // An item's own colour beats the menu's, but the highlighted text colour below beats both.
    const auto textColourToUse = textColour != nullptr ? *textColour : findColour (juce::PopupMenu::textColourId);
    const auto r = area.reduced (1);

    if (isHighlighted)
    {
        g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect (r);
        g.setColour (findColour (juce::PopupMenu::highlightedTextColourId));
    }
    else
    {
        g.setColour (textColourToUse);
    }

    // Applied after the colour is chosen. The tick, the arrow, the text and the shortcut all use
    // this state, so a later setColour would undo the dimming.
    if (!isActive)
        g.setOpacity (0.3f);

    auto font = getPopupMenuFont();
    // The same 1.3 ratio as in getIdealPopupMenuItemSize: an item 20 high allows a font of about
    // 15.4.
    const float maxFontHeight = (float)area.getHeight() / 1.3f;
    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);
    g.setFont (font);

    // The tick's column is a quarter wider than the row is high, but no wider than the row. A row
    // 18 high gives a slot of 22 and an icon area of 16 by 12.
    const int slotWidth = std::min (r.getWidth(), r.getHeight() * 5 / 4);
    const juce::Rectangle<float> iconArea ((float)(r.getX() + 3), (float)(r.getY() + 3),
                                           (float)std::max (0, slotWidth - 6), (float)std::max (0, r.getHeight() - 6));

    if (isTicked)
    {
        // The tick is scaled to fit with its proportions kept, so its nominal size here does not
        // matter.
        const auto tick = getTickShape (1.0f);
        g.fillPath (tick, tick.getTransformToScaleToFit (iconArea, true));
    }

    // Shifted right by one icon width, so an item can show a tick and an icon side by side.
    if (icon != nullptr)
        icon->drawWithin (g, iconArea.translated (iconArea.getWidth(), 0.0f),
                          juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);

    auto textArea = r.withTrimmedLeft (slotWidth);

    if (hasSubMenu)
    {
        // Sized from the menu font before any height cap. An ascent of 15 gives an arrow 9 high
        // and 5.4 wide in a column of 9, which is cut from the text's area.
        const float arrow = 0.6f * getPopupMenuFont().getAscent();
        const auto arrowColumns = textArea.removeFromRight ((int)arrow);
        const float arrowX = (float)arrowColumns.getX();
        const float centreY = (float)r.getY() + (float)r.getHeight() * 0.5f;

        juce::Path triangle;
        triangle.addTriangle (arrowX, centreY - arrow * 0.5f, arrowX, centreY + arrow * 0.5f, arrowX + 0.6f * arrow,
                              centreY);
        g.fillPath (triangle);
        textArea.removeFromRight (3);
    }
    else if (icon != nullptr)
    {
        textArea = textArea.withTrimmedLeft (slotWidth);
    }
    else
    {
        textArea.removeFromRight (3);
    }

    g.drawFittedText (text, textArea, juce::Justification::centredLeft, 1);

    if (shortcutKeyText.isNotEmpty())
    {
        // Starts from the capped font, so the shortcut stays at three quarters of the item's text.
        // It shares the text's area and is aligned to its right edge.
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, textArea, juce::Justification::centredRight, true);
    }
}

// A standard height of 0 or less means none was given, and the height then follows the font.
void VandrelLookAndFeel::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }

    auto font = getPopupMenuFont();
    if (standardMenuItemHeight > 0 && font.getHeight() > (float)standardMenuItemHeight / 1.3f)
        font.setHeight ((float)standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    // Two item heights plus 10 leave room around the text for the slots. Text 80.3 wide in an item
    // 22 high asks for 81 + 44 + 10 = 135.
    idealWidth = (int)std::ceil (font.getStringWidthFloat (text)) + idealHeight * 2 + 10;
}

//==============================================================================
void VandrelLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX,
                                       int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    const bool enabled = box.isEnabled();
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    // The outline reacts only to the box's own focus, while the button colour below also counts
    // focus inside its children, such as the text label. The casts give the two enum types one
    // common type.
    const bool ownFocus = enabled && box.hasKeyboardFocus (false);
    g.setColour (box.findColour (ownFocus ? (int)juce::TextEditor::focusedOutlineColourId
                                          : (int)juce::ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height);

    const float thickness = enabled ? (isButtonDown ? 1.2f : 0.5f) : 0.3f;
    const auto base = createBaseColour (box.findColour (juce::ComboBox::buttonColourId), box.hasKeyboardFocus (true),
                                        false, isButtonDown)
                          .withMultipliedAlpha (enabled ? 1.0f : 0.5f);

    const float bx = (float)buttonX, by = (float)buttonY, bw = (float)buttonW, bh = (float)buttonH;
    // Inset by the full thickness and flat on all four sides, so the corners stay square.
    drawGlassLozenge (g, bx + thickness, by + thickness, bw - 2.0f * thickness, bh - 2.0f * thickness, base, thickness,
                      -1.0f, true, true, true, true);

    if (enabled)
    {
        // Two triangles, one pointing up and one down. In a 20 by 20 button they span 5 to 9 and
        // 11 to 15 vertically, and 6 to 14 across. A disabled box shows none.
        juce::Path arrows;
        arrows.addTriangle (bx + 0.5f * bw, by + 0.25f * bh, bx + 0.7f * bw, by + 0.45f * bh, bx + 0.3f * bw,
                            by + 0.45f * bh);
        arrows.addTriangle (bx + 0.5f * bw, by + 0.75f * bh, bx + 0.7f * bw, by + 0.55f * bh, bx + 0.3f * bw,
                            by + 0.55f * bh);
        g.setColour (box.findColour (juce::ComboBox::arrowColourId));
        g.fillPath (arrows);
    }
}

juce::Font VandrelLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    const int height = box.getHeight();
    // Only a height of exactly 20 is reduced, to 18; a box 24 high gets a 24 font.
    return getEmbeddedFont (kMediumFontId, false).withHeight (clampedFontHeight (height == 20 ? 18.0f : (float)height));
}

// The combo box takes ownership of the returned label.
juce::Label* VandrelLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    auto* label = new juce::Label (juce::String(), juce::String());
    // Set on the label itself, so drawLabel here paints it whatever look its parents use. This
    // look must outlive that use.
    label->setLookAndFeel (this);
    // drawLabel reads this back as the limit for squeezing text before cutting it.
    label->setMinimumHorizontalScale (0.9f);
    return label;
}

void VandrelLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The combo box gives its button whatever lies right of the label. A 120 by 20 box puts the
    // label at 2 to 105 and leaves 15 columns for the button.
    label.setBounds (2, 1, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}

//==============================================================================
void VandrelLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // During editing the label's text editor shows the text, so drawing it here as well would
    // double it.
    if (label.isBeingEdited())
    {
        if (label.isEnabled())
        {
            g.setColour (label.findColour (juce::Label::outlineColourId));
            g.drawRect (label.getLocalBounds());
        }
        return;
    }

    const float alpha = label.isEnabled() ? 1.0f : 0.5f;
    // Only the first paint changes it; later ones find it set.
    label.setBorderSize (juce::BorderSize<int> (1, 2, 1, 2));

    const auto font = label.getFont();
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);

    // Uses the border set just above, so that call must come first: a 100 by 20 label leaves 96 by
    // 18 for text.
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());

    // The mixer's cabinet labels keep one line and cut what does not fit.
    if (label.getName().startsWith ("Cab Label"))
    {
        g.drawText (label.getText(), textArea, label.getJustificationType(), false);
    }
    else
    {
        // As many whole lines as the height holds, but at least one: 40 high with a 14 font gives
        // 2.
        const int lines = std::max (1, (int)((float)label.getHeight() / font.getHeight()));
        g.drawFittedText (label.getText(), textArea, label.getJustificationType(), lines,
                          label.getMinimumHorizontalScale());
    }

    g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    g.drawRect (label.getLocalBounds());
}

//==============================================================================
void VandrelLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                           juce::Slider& slider)
{
    // Halves are whole numbers, and 2 pixels are kept free for the outline: a 60 by 60 knob has
    // radius 28.
    const float radius = (float)std::min (width / 2, height / 2) - 2.0f;
    const float centreX = (float)x + (float)width * 0.5f;
    const float centreY = (float)y + (float)height * 0.5f;
    const float rx = centreX - radius, ry = centreY - radius, rw = radius * 2.0f;
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const bool enabled = slider.isEnabled();
    const bool hot = enabled && slider.isMouseOverOrDragging();
    // Pointer shapes are built around the origin pointing straight up, then turned and moved. The
    // rotation has to come first, or they would swing around the component's corner.
    const auto toCentre = juce::AffineTransform::rotation (angle).translated (centreX, centreY);

    const auto fillColour =
        enabled ? slider.findColour (juce::Slider::rotarySliderFillColourId).withAlpha (hot ? 1.0f : 0.7f)
                : kDisabledKnobColour;

    // True once the smaller side reaches 30 (15 - 2 = 13); at 29 the radius is 12 and the simple
    // knob below is drawn.
    if (radius > 12.0f)
    {
        juce::Path filled;
        // Fills from the start angle to the current one; the 0.7 leaves the inner part open, so it
        // shows as a band.
        filled.addPieSegment (rx, ry, rw, rw, rotaryStartAngle, angle, 0.7f);
        g.setColour (fillColour);
        g.fillPath (filled);

        juce::Path pointer;
        pointer.addLineSegment (juce::Line<float> (0.0f, 0.0f, 0.0f, -radius), (float)height * 0.027f);
        // The cast selects the overload that takes alpha as 0 to 255. 0xb3 is about 0.7, so the
        // pointer does not brighten on hover as the band does.
        g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderFillColourId).withAlpha ((juce::uint8)0xb3)
                             : kDisabledKnobColour);
        g.fillPath (pointer, toCentre);

        juce::Path outline;
        outline.addPieSegment (rx, ry, rw, rw, rotaryStartAngle, rotaryEndAngle, 0.7f);
        outline.closeSubPath();
        g.setColour (enabled ? slider.findColour (juce::Slider::rotarySliderOutlineColourId) : kDisabledKnobColour);
        g.strokePath (outline, juce::PathStrokeType (!enabled ? 0.3f : (hot ? 2.0f : 1.2f)));
    }
    else
    {
        juce::Path ring;
        // A knob 24 wide has radius 10: the ring is 16 across with a stroke of 2, and the pointer
        // is 4 thick. No band is drawn, so the pointer alone shows the value.
        ring.addEllipse (-0.4f * rw, -0.4f * rw, 0.8f * rw, 0.8f * rw);
        juce::Path knob;
        juce::PathStrokeType (rw * 0.1f).createStrokedPath (knob, ring);
        // Added after the ring, because createStrokedPath replaces what the path held.
        knob.addLineSegment (juce::Line<float> (0.0f, 0.0f, 0.0f, -radius), rw * 0.2f);
        g.setColour (fillColour);
        g.fillPath (knob, toCentre);
    }
}

juce::Label* VandrelLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // The cast gives null for a slider of another class, and that null is passed to the label.
    auto* box = new VandrelSliderLabel (dynamic_cast<VandrelSlider*> (&slider));
    box->setJustificationType (juce::Justification::centred);
    box->setFont (getEmbeddedFont (kHeavyFontId, false).withHeight (14.0f));

    const auto style = slider.getSliderStyle();
    const bool linearBar = style == juce::Slider::LinearBar || style == juce::Slider::LinearBarVertical;
    const auto background = slider.findColour (juce::Slider::textBoxBackgroundColourId);
    const auto outline = slider.findColour (juce::Slider::textBoxOutlineColourId);

    box->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    // A linear bar has its text box lying over the bar, so an opaque background would hide the
    // value's fill.
    box->setColour (juce::Label::backgroundColourId, linearBar ? juce::Colours::transparentBlack : background);
    box->setColour (juce::Label::outlineColourId, outline);
    box->setColour (juce::TextEditor::backgroundColourId, background.withAlpha (linearBar ? 0.7f : 1.0f));
    box->setColour (juce::TextEditor::outlineColourId, outline);
    box->setColour (juce::TextEditor::highlightColourId, juce::Colours::white);
    box->setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::black);
    box->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::black);
    box->setColour (juce::TextEditor::backgroundColourId, juce::Colours::white);
    return box;
}

//==============================================================================
juce::TextLayout VandrelLookAndFeel::layoutTooltip (const juce::String& text, juce::Colour colour, float maxWidth,
                                                    bool balanced) const
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::left);
    s.setWordWrap (juce::AttributedString::byWord);
    s.append (text, getTooltipFont(), colour);

    juce::TextLayout layout;
    if (balanced)
        layout.createLayoutWithBalancedLineLengths (s, maxWidth);
    else
        layout.createLayout (s, maxWidth, kTooltipMaxHeight);
    return layout;
}

juce::Rectangle<int> VandrelLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                           juce::Rectangle<int> parentArea)
{
    // The colour has no effect on the size, so any would do here.
    const auto layout = layoutTooltip (tipText, juce::Colours::black, kTooltipMaxWidth, true);
    const int w = (int)(layout.getWidth() + 14.0f);
    const int h = (int)(layout.getHeight() + 6.0f);
    // The tip opens towards the middle of the area, away from the nearer edge. With the centre at
    // 500 and a tip 134 wide, a pointer at 800 puts it at 654 and one at 100 puts it at 124.
    // constrainedWithin then pulls in what still sticks out.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6;
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void VandrelLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // Set again at each paint, so a different background colour given to this look earlier does
    // not last.
    setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (kTooltipBackground));
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId));

    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, (float)width, (float)height), 1.0f);

    // Laid out anew for the actual window width. The 14 and 6 pixels added in getTooltipBounds
    // provide the margins around the text drawn at 5, 2.
    layoutTooltip (text, findColour (juce::TooltipWindow::textColourId), (float)width, false)
        .draw (g, juce::Rectangle<float> (5.0f, 2.0f, (float)width - 5.0f, (float)height));
}
