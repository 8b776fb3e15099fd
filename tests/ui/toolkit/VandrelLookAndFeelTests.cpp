/*
 * Draws the look-and-feel's widgets into off-screen images and reads the pixels back, and calls
 * its font, size and colour functions directly. Most drawing tests have the same path: a local
 * lambda sets up a widget, paint() runs one draw call on a transparent image, and single pixels or
 * ranges of columns are then compared with numbers worked out by hand. Most tests build a look of
 * their own on the stack. The lifetime test goes through createForEditor instead, which also
 * changes the process-wide default look, so it has to end with releaseDefault.
 */
#include "ui/toolkit/VandrelLookAndFeel.h"

#include "core/InterfaceResources.h"
#include "ui/toolkit/VandrelSlider.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>

namespace
{
// The image starts fully transparent, so an alpha of 0 in a result means that nothing was drawn
// there. The software image type keeps the pixels in ordinary memory, where getPixelAt can read
// them without a native renderer.
juce::Image paint (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    {
        // The context lives in a block of its own so that it is destroyed, and its drawing
        // finished, before the image is returned and read.
        juce::Graphics g (image);
        draw (g);
    }
    return image;
}

// Compares each channel by itself, alpha included, and the limit is inclusive. The 8-bit channels
// are promoted to int before the subtraction, so a darker pixel gives a negative difference and
// not a wrapped one. The default of 40 leaves room for shading and soft edges; tests that check
// colour arithmetic pass 3.
bool isMostly (juce::Colour pixel, juce::Colour expected, int tolerance = 40)
{
    return std::abs (pixel.getRed() - expected.getRed()) <= tolerance &&
           std::abs (pixel.getGreen() - expected.getGreen()) <= tolerance &&
           std::abs (pixel.getBlue() - expected.getBlue()) <= tolerance &&
           std::abs (pixel.getAlpha() - expected.getAlpha()) <= tolerance;
}

// The columns of x0..x1 (excluded) in which some pixel is not transparent.
bool anyPaintedIn (const juce::Image& image, int x0, int x1, const std::function<bool (juce::Colour)>& counts)
{
    // The predicate decides what counts as painted, so the same search serves for a colour or for
    // plain opacity. The range is clamped to the image: an x1 beyond the right edge is allowed,
    // and an empty range gives false.
    for (int x = std::max (0, x0); x < std::min (x1, image.getWidth()); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (counts (image.getPixelAt (x, y)))
                return true;
    return false;
}

// Measures how tall drawn text is without knowing where it lies. Only pixels with an alpha above
// 60 count, which keeps the faint edge of a glyph from adding a row.
int rowsWithInk (const juce::Image& image)
{
    int rows = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 60)
            {
                ++rows;
                // One pixel is enough; going on along the row would count it again for each
                // further pixel.
                break;
            }
    return rows;
}

// Height is left out on purpose of the comparison: a font of 15 pixels still matches the embedded
// font it was made from, whatever height that one has. Tests check the height separately.
bool sameFace (const juce::Font& a, const juce::Font& b)
{
    return a.getTypefaceName() == b.getTypefaceName() && a.getTypefaceStyle() == b.getTypefaceStyle();
}

// A colour laid over c as the framework's contrasting does it, by hand (the
// framework's integer blend is within 3 of it).
juce::Colour overlay (juce::Colour c, bool withBlack, float alpha)
{
    // Moves a channel the given part of the way to 0 or 255. For example 0x41 is 65, and with
    // white at 0.2 it becomes 65 + 190 x 0.2 = 103. Alpha does not pass through here and stays as
    // it was.
    const auto mix = [&] (juce::uint8 channel)
    {
        const float target = withBlack ? 0.0f : 255.0f;
        return (juce::uint8)std::lround ((float)channel + (target - (float)channel) * alpha);
    };
    return juce::Colour (mix (c.getRed()), mix (c.getGreen()), mix (c.getBlue()), c.getAlpha());
}

//==============================================================================
TEST (VandrelLookAndFeel, EditorsInstallTheirOwnAndTheNewestStaysTheDefault)
{
    // The third component never gets a look of its own, so it shows which look is the default at
    // each point.
    juce::Component first, second, plain;
    auto a = VandrelLookAndFeel::createForEditor (first, 0.5f);
    EXPECT_EQ (&first.getLookAndFeel(), a.get());
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), a.get());
    EXPECT_EQ (a->mfScale, 0.5f);
    EXPECT_EQ (a->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff411385));
    EXPECT_EQ (a->findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_EQ (a->findColour (juce::TextButton::textColourOnId), juce::Colours::white);
    // Weak pointers watch the lifetime without extending it, so expired() tells whether anyone
    // else still holds the look.
    std::weak_ptr<VandrelLookAndFeel> weakA = a;

    auto b = VandrelLookAndFeel::createForEditor (second, 0.75f);
    EXPECT_EQ (VandrelLookAndFeel::getCurrentDefault(), b);
    EXPECT_EQ (&plain.getLookAndFeel(), b.get()) << "components without their own draw with the newest";
    EXPECT_EQ (&first.getLookAndFeel(), a.get()) << "the older editor keeps its own";

    // A component refers to its look without owning it, so it has to let go before the last shared
    // pointer does. The second editor has replaced this look as the default by now, which leaves
    // the test's pointer as the only owner.
    first.setLookAndFeel (nullptr);
    a.reset();
    EXPECT_TRUE (weakA.expired()) << "neither default nor in use: released";

    std::weak_ptr<VandrelLookAndFeel> weakB = b;
    // The same two steps as for the first look, but this one is still the default, and the
    // reference held there keeps it alive for components such as plain.
    second.setLookAndFeel (nullptr);
    b.reset();
    EXPECT_FALSE (weakB.expired()) << "the default outlives its editor";
    EXPECT_EQ (&plain.getLookAndFeel(), weakB.lock().get());

    // Gives up the last reference. The default is shared by the whole process, so without this
    // call it would also reach the tests that run later.
    VandrelLookAndFeel::releaseDefault();
    EXPECT_TRUE (weakB.expired());
    EXPECT_EQ (VandrelLookAndFeel::getCurrentDefault(), nullptr);
}

TEST (VandrelLookAndFeel, BaseColourTakesSaturationFromFocusAndContrastFromThePress)
{
    // The flags after the colour are focus, hover and press, in this order. Focus changes the
    // saturation only; hue and brightness have to come through unchanged.
    const juce::Colour purple (0xff411385);
    for (bool focus : {false, true})
    {
        const auto base = VandrelLookAndFeel::createBaseColour (purple, focus, false, false);
        // The purple has a saturation of (133 - 19) / 133 = 0.857. Without focus that becomes
        // 0.771; with focus 1.3 times it would be 1.114, so the cap at 1 takes effect.
        const float expectedSaturation = std::min (1.0f, purple.getSaturation() * (focus ? 1.3f : 0.9f));
        EXPECT_NEAR (base.getSaturation(), expectedSaturation, 0.01f) << focus;
        EXPECT_NEAR (base.getHue(), purple.getHue(), 0.01f);
        EXPECT_NEAR (base.getBrightness(), purple.getBrightness(), 0.01f);

        // Dark colours lighten, light ones darken; the press wins over the hover.
        const auto down = VandrelLookAndFeel::createBaseColour (purple, focus, true, true);
        // The expected colour is built on base and not on purple, because the contrast is applied
        // after the saturation. Hover and press are both set here, and the result must be the
        // press's 0.2 alone, not a sum with the hover's 0.1.
        EXPECT_TRUE (isMostly (down, overlay (base, false, 0.2f), 3)) << down.toDisplayString (true);
        const auto over = VandrelLookAndFeel::createBaseColour (purple, focus, true, false);
        EXPECT_TRUE (isMostly (over, overlay (base, false, 0.1f), 3)) << over.toDisplayString (true);
    }

    const juce::Colour cream (0xffe8e8b0);
    // A light colour, for the other branch of the contrast: the overlay is black here, where the
    // purple got white.
    const auto creamBase = VandrelLookAndFeel::createBaseColour (cream, false, false, false);
    EXPECT_TRUE (isMostly (VandrelLookAndFeel::createBaseColour (cream, false, true, false),
                           overlay (creamBase, true, 0.1f), 3));

    // A half-transparent source keeps its alpha, since only the saturation is scaled.
    EXPECT_EQ (
        VandrelLookAndFeel::createBaseColour (purple.withAlpha ((juce::uint8)0x80), true, false, false).getAlpha(),
        0x80);
}

//==============================================================================
TEST (VandrelLookAndFeelScrollBar, SlotIndentStartsAboveFifteenPixelsAndOnlyVerticalBarsGetSlotAndThumb)
{
    // Three pure colours, one for each layer, so that a single pixel tells whether background,
    // slot or thumb is on top at that place.
    VandrelLookAndFeel look;
    const juce::Colour background (0xffff0000), thumb (0xff0000ff), track (0xff00ff00);
    // The thumb starts at 20 and is 40 long, so it covers rows 20 to 60. Row 10 therefore shows
    // the slot without the thumb, and row 40 shows the thumb where it is wide enough and the slot
    // beside it.
    const auto drawBar = [&] (bool vertical, int width, int height)
    {
        juce::ScrollBar bar (vertical);
        bar.setColour (juce::ScrollBar::backgroundColourId, background);
        bar.setColour (juce::ScrollBar::thumbColourId, thumb);
        bar.setColour (juce::ScrollBar::trackColourId, track);
        return paint (width, height,
                      [&] (juce::Graphics& g)
                      { look.drawScrollbar (g, bar, 0, 0, width, height, vertical, 20, 40, false, false); });
    };

    // 15 wide: slot from column 0, thumb from column 1.
    const auto narrow = drawBar (true, 15, 100);
    EXPECT_TRUE (isMostly (narrow.getPixelAt (0, 10), track)) << narrow.getPixelAt (0, 10).toDisplayString (true);
    EXPECT_TRUE (isMostly (narrow.getPixelAt (1, 40), thumb)) << narrow.getPixelAt (1, 40).toDisplayString (true);

    // 16 wide: column 0 keeps the background, column 1 is slot, the thumb starts at 2.
    const auto wide = drawBar (true, 16, 100);
    EXPECT_TRUE (isMostly (wide.getPixelAt (0, 10), background)) << wide.getPixelAt (0, 10).toDisplayString (true);
    EXPECT_TRUE (isMostly (wide.getPixelAt (1, 40), track)) << wide.getPixelAt (1, 40).toDisplayString (true);
    EXPECT_TRUE (isMostly (wide.getPixelAt (3, 40), thumb)) << wide.getPixelAt (3, 40).toDisplayString (true);

    // A horizontal bar gets the same thumb position and size, yet each of its pixels must be
    // exactly the background. The assertion stops at the first wrong pixel instead of reporting up
    // to 1600 of them.
    const auto horizontal = drawBar (false, 100, 16);
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 16; ++y)
            ASSERT_EQ (horizontal.getPixelAt (x, y), background) << x << ", " << y;

    EXPECT_FALSE (look.areScrollbarButtonsVisible());
}

//==============================================================================
TEST (VandrelLookAndFeelButtons, DisabledPushButtonIsDrawnAtHalfAlpha)
{
    // The enabled button may itself be partly transparent, so the test compares two measured
    // values and does not expect a fixed alpha. From an enabled 255 the disabled one would have to
    // lie within 12 of 127.
    VandrelLookAndFeel look;
    juce::TextButton button ("button");
    button.setBounds (0, 0, 80, 30);
    const auto draw = [&]
    {
        return paint (80, 30,
                      [&] (juce::Graphics& g)
                      { look.drawButtonBackground (g, button, juce::Colour (0xff411385), false, false); });
    };
    const int enabledAlpha = draw().getPixelAt (40, 20).getAlpha();
    button.setEnabled (false);
    const int disabledAlpha = draw().getPixelAt (40, 20).getAlpha();
    // Keeps the comparison below meaningful: with nothing drawn both alphas would be 0, and 0 is
    // half of 0.
    EXPECT_GT (enabledAlpha, 100);
    EXPECT_NEAR (disabledAlpha, enabledAlpha / 2, 12) << enabledAlpha;
}

TEST (VandrelLookAndFeelButtons, ToggleOf20PixelsHasA15PixelMediumFontAndTextFromColumn21)
{
    // Text and tick box are drawn by one call. To find the text alone, the same ticked toggle is
    // drawn with and without it, and the first column that differs is where the text begins.
    VandrelLookAndFeel look;
    const auto font = VandrelLookAndFeel::getToggleButtonFont (20);
    EXPECT_FLOAT_EQ (font.getHeight(), 15.0f);
    EXPECT_TRUE (sameFace (font, getEmbeddedFont (2, false))) << font.getTypefaceName();

    const auto draw = [&] (const juce::String& text)
    {
        juce::ToggleButton toggle (text);
        toggle.setBounds (0, 0, 200, 20);
        toggle.setToggleState (true, juce::dontSendNotification);
        toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::black);
        return paint (200, 20, [&] (juce::Graphics& g) { look.drawToggleButton (g, toggle, false, false); });
    };
    const auto withText = draw ("Mmmm");
    const auto without = draw ({});

    // The -1 also serves as the loop condition, so the search ends at the first column with a
    // difference. If the two images were equal it would stay -1 and fail the lower limit below.
    int firstTextColumn = -1;
    for (int x = 0; x < 200 && firstTextColumn < 0; ++x)
        for (int y = 0; y < 20; ++y)
            if (withText.getPixelAt (x, y) != without.getPixelAt (x, y))
            {
                firstTextColumn = x;
                break;
            }
    // Text placed at column 21 need not have ink there, because a glyph can start with a little
    // empty space. Up to three columns are allowed for it.
    EXPECT_GE (firstTextColumn, 21);
    EXPECT_LE (firstTextColumn, 24);

    EXPECT_FALSE (anyPaintedIn (without, 0, 3, [] (juce::Colour c) { return c.getAlpha() > 0; }))
        << "the tick box starts at x = 4";
    EXPECT_TRUE (anyPaintedIn (without, 4, 21, [] (juce::Colour c) { return c.getAlpha() > 0; }));
}

//==============================================================================
TEST (VandrelLookAndFeelText, TextEditorOutlineIsDrawnEvenWhenDisabled)
{
    // The framework's own outline drawing does nothing for a disabled editor, so this pins down a
    // deliberate difference. The focused outline has a colour of its own, and as the editor has no
    // focus, green at the edge would mean that the wrong state was chosen.
    VandrelLookAndFeel look;
    juce::TextEditor editor;
    editor.setBounds (0, 0, 50, 20);
    editor.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xff202020));
    editor.setColour (juce::TextEditor::outlineColourId, juce::Colour (0xffff0000));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0xff00ff00));
    editor.setEnabled (false);
    const auto image = paint (50, 20,
                              [&] (juce::Graphics& g)
                              {
                                  // The fill covers the full area, edges included, so the outline
                                  // has to be drawn after it to remain visible.
                                  look.fillTextEditorBackground (g, 50, 20, editor);
                                  look.drawTextEditorOutline (g, 50, 20, editor);
                              });
    EXPECT_EQ (image.getPixelAt (0, 10), juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (49, 10), juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (25, 10), juce::Colour (0xff202020));
}

TEST (VandrelLookAndFeelText, CabinetLabelsKeepOneLineAndOtherLabelsWrap)
{
    // The label's name alone decides between one line and wrapping; text, size and font are the
    // same in both draws. The second name also contains "Cab Label", but not at its start, and
    // must still wrap.
    VandrelLookAndFeel look;
    const auto draw = [&] (const juce::String& name)
    {
        juce::Label label (name, "a long cabinet name that never fits on one line of this label");
        label.setBounds (0, 0, 100, 60);
        label.setFont (juce::Font (14.0f));
        label.setColour (juce::Label::textColourId, juce::Colours::black);
        // A visible outline would put ink into rows without text and spoil the row count.
        label.setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
        auto image = paint (100, 60, [&] (juce::Graphics& g) { look.drawLabel (g, label); });
        // Read after painting, because drawLabel sets this border on the label as a side effect. A
        // new label has a wider one at the left and right.
        EXPECT_EQ (label.getBorderSize(), juce::BorderSize<int> (1, 2, 1, 2));
        return image;
    };
    // One line of a 14 pixel font stays within 16 rows, while 30 rows of ink take more than one
    // line. The gap between the limits leaves room for differences in glyph shapes.
    EXPECT_LE (rowsWithInk (draw ("Cab Label instance: 3")), 16);
    EXPECT_GE (rowsWithInk (draw ("Flycase Cab Label 3")), 30);
}

TEST (VandrelLookAndFeelText, ComboBoxFontIsMediumAsHighAsTheBoxOr18ForBoxesOf20)
{
    // The font is as high as the box except at a height of 20, where it is 18. The cases 16 and 24
    // lie on either side of that exception.
    VandrelLookAndFeel look;
    struct Case
    {
        int boxHeight;
        float fontHeight;
    };
    for (const auto& c : {Case{20, 18.0f}, Case{24, 24.0f}, Case{16, 16.0f}})
    {
        juce::ComboBox box;
        box.setSize (200, c.boxHeight);
        const auto font = look.getComboBoxFont (box);
        EXPECT_FLOAT_EQ (font.getHeight(), c.fontHeight) << c.boxHeight;
        EXPECT_TRUE (sameFace (font, getEmbeddedFont (2, false)));

        juce::Label label;
        look.positionComboBoxText (box, label);
        // The label leaves a square for the button, less 3 columns: a box of 200 x 20 gives x = 2,
        // y = 1, a width of 183 and a height of 18.
        EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (2, 1, 200 - c.boxHeight + 3, c.boxHeight - 2));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.fontHeight);
    }

    juce::ComboBox box;
    // The function hands over a plain pointer that the caller owns, so it goes into a unique_ptr
    // at once.
    std::unique_ptr<juce::Label> textBox (look.createComboBoxTextBox (box));
    EXPECT_EQ (textBox->getMinimumHorizontalScale(), 0.9f);
    // The label has no parent here that could pass a look down to it, so the look must have been
    // set on it directly.
    EXPECT_EQ (&textBox->getLookAndFeel(), &look);
    textBox->setLookAndFeel (nullptr);
}

TEST (VandrelLookAndFeelText, ComboBoxArrowsShowOnlyWhileEnabled)
{
    // Each call of draw paints the box anew, so a change of the enabled state between two calls
    // shows in the next image. The button covers columns 80 to 100, which puts column 90 in its
    // middle, with one arrow above row 10 and one below.
    VandrelLookAndFeel look;
    juce::ComboBox box;
    box.setBounds (0, 0, 100, 20);
    box.setColour (juce::ComboBox::arrowColourId, juce::Colour (0xffff0000));
    box.setColour (juce::ComboBox::buttonColourId, juce::Colour (0xff000080));
    const auto draw = [&]
    { return paint (100, 20, [&] (juce::Graphics& g) { look.drawComboBox (g, 100, 20, false, 80, 0, 20, 20, box); }); };

    // Strict enough to reject the dark blue of the button around the arrows.
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 60 && c.getBlue() < 60; };
    EXPECT_TRUE (isRed (draw().getPixelAt (90, 7))) << "upper arrow";
    EXPECT_TRUE (isRed (draw().getPixelAt (90, 13))) << "lower arrow";
    box.setEnabled (false);
    EXPECT_FALSE (isRed (draw().getPixelAt (90, 7)));
}

//==============================================================================
TEST (VandrelLookAndFeelMenu, IdealItemSizes)
{
    // Expected widths are measured with the look's own font, so the test does not depend on the
    // exact glyph widths. What it fixes is the space added to the text: twice the item's height
    // plus 10, so 22 gives 54, 24 gives 58 and 13 gives 36.
    VandrelLookAndFeel look;
    const juce::String text ("Select directory...");
    const auto textWidth = [&] (float fontHeight)
    { return (int)std::ceil (look.getPopupMenuFont().withHeight (fontHeight).getStringWidthFloat (text)); };
    const float baseHeight = look.getPopupMenuFont().getHeight();
    ASSERT_FLOAT_EQ (baseHeight, 17.0f);

    struct Case
    {
        bool separator;
        int standard;
        int width, height;
    };
    // A separator takes half the standard height, rounded down (25 gives 12), or 10 if there is
    // none. For text the font shrinks only when it has to: a standard height of 24 allows 24 / 1.3
    // = 18.5, so 17 stays, while 13 allows only 10.
    const Case cases[] = {
        {true, 0, 50, 10},
        {true, 24, 50, 12},
        {true, 25, 50, 12},
        {false, 0, textWidth (17.0f) + 54, 22}, // 17 x 1.3 = 22.1
        {false, 24, textWidth (17.0f) + 58, 24},
        {false, 13, textWidth (10.0f) + 36, 13}, // the font shrinks to 13 / 1.3
    };
    for (const auto& c : cases)
    {
        // Starting values that no case expects, so an output that is never written fails the test.
        int width = -1, height = -1;
        look.getIdealPopupMenuItemSize (text, c.separator, c.standard, width, height);
        EXPECT_EQ (width, c.width) << c.separator << " " << c.standard;
        EXPECT_EQ (height, c.height) << c.separator << " " << c.standard;
    }
}

TEST (VandrelLookAndFeelMenu, TickedItemWithAnIconShowsBothAndItsTextAfterThem)
{
    // Two colours separate the parts: the icon is solid red, while tick and text take the blue
    // passed as the text colour. A blue pixel can therefore be either, and only its column tells
    // which.
    VandrelLookAndFeel look;
    juce::DrawableImage icon;
    juce::Image red (juce::Image::ARGB, 16, 16, true);
    red.clear (red.getBounds(), juce::Colours::red);
    icon.setImage (red);
    const juce::Colour blue (0xff0000ff);

    const auto draw = [&] (bool ticked, const juce::Drawable* withIcon, bool active)
    {
        return paint (200, 24,
                      [&] (juce::Graphics& g) {
                          look.drawPopupMenuItem (g, {0, 0, 200, 24}, false, active, false, ticked, false, "Item", {},
                                                  withIcon, &blue);
                      });
    };
    const auto isBlue = [] (juce::Colour c) { return c.getBlue() > 100 && c.getRed() < 60 && c.getAlpha() > 60; };
    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getBlue() < 60; };

    // Area (1, 1, 198, 22): slots of 27 columns, the tick's at 4, the icon's at 25.
    const auto both = draw (true, &icon, true);
    EXPECT_TRUE (anyPaintedIn (both, 4, 25, isBlue)) << "tick in the first slot";
    EXPECT_TRUE (anyPaintedIn (both, 25, 47, isRed)) << "icon in the second slot";
    EXPECT_FALSE (anyPaintedIn (both, 47, 55, isBlue)) << "the text starts after both slots";
    EXPECT_TRUE (anyPaintedIn (both, 55, 200, isBlue));

    // With neither tick nor icon a single slot is kept, so the text already begins between columns
    // 28 and 55. With both it began no earlier than 55.
    const auto plain = draw (false, nullptr, true);
    EXPECT_FALSE (anyPaintedIn (plain, 0, 28, isBlue)) << "no tick, no icon: only the slot is kept free";
    EXPECT_TRUE (anyPaintedIn (plain, 28, 55, isBlue));

    const auto inactive = draw (false, nullptr, false);
    // The limit is 0.3 x 255 + 2 = 78.5. The 2 allows for rounding when the opacity is applied to
    // soft glyph edges.
    EXPECT_FALSE (anyPaintedIn (inactive, 0, 200, [] (juce::Colour c) { return c.getAlpha() > 0.3f * 255 + 2; }))
        << "inactive items at 0.3 opacity";
}

TEST (VandrelLookAndFeelMenu, SeparatorIsADarkAndALightLineAcrossTheMiddle)
{
    // At a height of 10 the two lines lie in rows 4 and 5, one on each side of the middle. They
    // are told apart by brightness and alpha: black at 0x33, a fifth of 255, above white at 0x66,
    // two fifths.
    VandrelLookAndFeel look;
    const auto image = paint (
        100, 10,
        [&] (juce::Graphics& g) {
            look.drawPopupMenuItem (g, {0, 0, 100, 10}, true, true, false, false, false, {}, {}, nullptr, nullptr);
        });
    EXPECT_EQ (image.getPixelAt (50, 4).getAlpha(), 0x33);
    EXPECT_EQ (image.getPixelAt (50, 4).getBrightness(), 0.0f);
    EXPECT_EQ (image.getPixelAt (50, 5).getAlpha(), 0x66);
    EXPECT_EQ (image.getPixelAt (50, 5).getBrightness(), 1.0f);
    EXPECT_EQ (image.getPixelAt (50, 3).getAlpha(), 0);
    // Lines inset by 5 cover columns 5 to 94 of the 100, so one column outside each end is
    // checked.
    EXPECT_EQ (image.getPixelAt (2, 4).getAlpha(), 0) << "inset by 5";
    EXPECT_EQ (image.getPixelAt (96, 4).getAlpha(), 0);
}

//==============================================================================
TEST (VandrelLookAndFeelKnob, LargeKnobsFillTheirArcSmallOnesAreARingWithALine)
{
    // The angles run clockwise from the top, so the arc goes from 2.5 radians left of it to 2.5
    // right of it and leaves a gap at the bottom.
    VandrelLookAndFeel look;
    juce::Slider knob;
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (0xffff0000));
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0xff00ff00));
    const auto draw = [&] (int size, float position)
    {
        return paint (size, size,
                      [&] (juce::Graphics& g)
                      { look.drawRotarySlider (g, 0, 0, size, size, position, -2.5f, 2.5f, knob); });
    };

    // 40 x 40, radius 18: the band from radius 12.6 to 18 fills up to the value.
    const auto full = draw (40, 1.0f).getPixelAt (20, 4);
    EXPECT_TRUE (isMostly (full, juce::Colour (0xffff0000).withAlpha (0.7f), 12)) << full.toDisplayString (true);
    EXPECT_EQ (draw (40, 0.0f).getPixelAt (20, 4).getAlpha(), 0);

    // A disabled knob ignores the fill colour set above and uses a half-transparent grey. The knob
    // is shared by all the draws, so it is enabled again afterwards.
    knob.setEnabled (false);
    const auto grey = draw (40, 1.0f).getPixelAt (20, 4);
    EXPECT_TRUE (isMostly (grey, juce::Colour (0x80808080), 12)) << grey.toDisplayString (true);
    knob.setEnabled (true);

    // 20 x 20, radius 8: a whole ring, also across the arc's gap at the bottom.
    const auto small = draw (20, 0.0f);
    // Straight below the centre is outside the arc, so ink here shows that the ring is closed.
    // Column 3 is about 6.5 from the centre and within the ring; column 0 is 9.5 away, beyond the
    // radius of 8.
    EXPECT_GT (small.getPixelAt (10, 16).getAlpha(), 100);
    EXPECT_GT (small.getPixelAt (3, 10).getAlpha(), 100);
    EXPECT_EQ (small.getPixelAt (0, 10).getAlpha(), 0);
}

TEST (VandrelLookAndFeelKnob, ValueBoxIsTheSlidersOwnLabelInHeavyWithTheSlidersColours)
{
    // Both styles give the same box except for its background: a bar slider draws its bar behind
    // the text, so its box has to be transparent.
    VandrelLookAndFeel look;
    const juce::Colour text (0xff112233), background (0xff445566), outline (0xff778899);
    for (auto style : {juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::LinearBar})
    {
        VandrelSlider slider ("slider", 5);
        slider.setSliderStyle (style);
        slider.setColour (juce::Slider::textBoxTextColourId, text);
        slider.setColour (juce::Slider::textBoxBackgroundColourId, background);
        slider.setColour (juce::Slider::textBoxOutlineColourId, outline);
        std::unique_ptr<juce::Label> created (look.createSliderTextBox (slider));

        auto* box = dynamic_cast<VandrelSliderLabel*> (created.get());
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
        EXPECT_TRUE (sameFace (box->getFont(), getEmbeddedFont (3, false)));
        EXPECT_FLOAT_EQ (box->getFont().getHeight(), 14.0f);

        const bool bar = style == juce::Slider::LinearBar;
        EXPECT_EQ (box->findColour (juce::Label::textColourId), text);
        EXPECT_EQ (box->findColour (juce::Label::backgroundColourId),
                   bar ? juce::Colours::transparentBlack : background);
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId), outline);
        // The editor's colours are stored on the label too. The selection has the same white as
        // the background, with black text on it.
        EXPECT_EQ (box->findColour (juce::TextEditor::backgroundColourId), juce::Colours::white);
        EXPECT_EQ (box->findColour (juce::TextEditor::outlineColourId), outline);
        EXPECT_EQ (box->findColour (juce::TextEditor::highlightColourId), juce::Colours::white);
        EXPECT_EQ (box->findColour (juce::TextEditor::highlightedTextColourId), juce::Colours::black);
        EXPECT_EQ (box->findColour (juce::TextEditor::focusedOutlineColourId), juce::Colours::black);
    }
}

//==============================================================================
TEST (VandrelLookAndFeelTooltip, FontIs28TimesTheScaleOr16WhileADialogIsModal)
{
    // The size follows mfScale at each call: 28 x 0.75 = 21 and 28 x 0.5 = 14. A modal component
    // replaces this by a fixed 16, whatever the scale.
    VandrelLookAndFeel look;
    look.mfScale = 0.75f;
    EXPECT_FLOAT_EQ (look.getTooltipFont().getHeight(), 21.0f);
    look.mfScale = 0.5f;
    EXPECT_FLOAT_EQ (look.getTooltipFont().getHeight(), 14.0f);

    juce::Component dialog;
    // Makes the component modal and returns at once, without running a loop. It has to be ended
    // again below, which also shows that the font goes back to its scaled size as soon as no
    // dialog is modal.
    dialog.enterModalState (false);
    EXPECT_FLOAT_EQ (look.getTooltipFont().getHeight(), 16.0f);
    dialog.exitModalState (0);
    EXPECT_FLOAT_EQ (look.getTooltipFont().getHeight(), 14.0f);
}

TEST (VandrelLookAndFeelTooltip, TooltipOpensAwayFromTheNearerEdgesAndStaysInsideTheArea)
{
    VandrelLookAndFeel look;
    look.mfScale = 0.75f;
    const juce::Rectangle<int> area (0, 0, 1000, 800);
    const juce::String tip ("Drag to place the microphone");

    // The first call also supplies the tip's size, which depends on the font. The positions
    // expected below are worked out from it.
    const auto topLeft = look.getTooltipBounds (tip, {100, 100}, area);
    const int w = topLeft.getWidth(), h = topLeft.getHeight();
    // In the top left quarter the tip opens to the right and below, 24 and 6 pixels from the
    // mouse. To the left of the mouse it keeps 12 pixels, above it 6.
    EXPECT_EQ (topLeft.getPosition(), juce::Point<int> (124, 106));
    EXPECT_EQ (look.getTooltipBounds (tip, {900, 100}, area).getPosition(), juce::Point<int> (900 - (w + 12), 106));
    EXPECT_EQ (look.getTooltipBounds (tip, {100, 700}, area).getPosition(), juce::Point<int> (124, 700 - (h + 6)));

    // At 800 characters the tip is far too large to fit beside the mouse in a small area, so it
    // must be moved or cut to stay inside. One mouse position is outside that area altogether.
    const juce::String longTip = juce::String::repeatedString ("a long tooltip text ", 40);
    for (auto mouse : {juce::Point<int> (995, 5), juce::Point<int> (5, 795), juce::Point<int> (500, 400)})
    {
        const auto bounds = look.getTooltipBounds (longTip, mouse, {0, 0, 300, 200});
        EXPECT_TRUE (juce::Rectangle<int> (0, 0, 300, 200).contains (bounds)) << bounds.toString();
    }
    // The area is 1000 wide here, so the limit comes from the wrapping and not from the area. It
    // leaves 14 pixels for the margins around the lines.
    EXPECT_LE (look.getTooltipBounds (longTip, {5, 5}, area).getWidth(), 414) << "lines wrap at 400";
}

TEST (VandrelLookAndFeelTooltip, TooltipIsAWhitesmokeBoxWithAnOutline)
{
    VandrelLookAndFeel look;
    look.setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xffff0000));
    // The text is short and the box large, so (150, 30) is plain background and (0, 0) belongs to
    // the outline alone.
    const auto image = paint (200, 40, [&] (juce::Graphics& g) { look.drawTooltip (g, "Hi", 200, 40); });
    EXPECT_EQ (look.findColour (juce::TooltipWindow::backgroundColourId), juce::Colour (0xfff5f5f5));
    EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xffff0000));
    EXPECT_EQ (image.getPixelAt (150, 30), juce::Colour (0xfff5f5f5));
}
} // namespace
