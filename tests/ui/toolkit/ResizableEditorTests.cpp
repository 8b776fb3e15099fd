/*
 * Checks how nominal layout coordinates turn into pixel bounds at the GUI scales 0.5, 0.75 and 1.
 * The first tests pin down the free functions that choose a scale and round coordinates and font
 * heights. The later ones set mfGuiScale on an editor, call its setScaled layouts on plain JUCE
 * components and read back bounds and fonts. Many expected bounds are built with scaleCoordinate,
 * so those tests rely on the rounding test having pinned that function. Nothing is put on the
 * desktop; the components live on the stack and are only measured.
 */
#include "ui/toolkit/ResizableEditor.h"

#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <limits>
#include <memory>

namespace
{
// These factors are exact in binary, so scaled values can be compared with EXPECT_EQ.
constexpr float kScales[] = {0.5f, 0.75f, 1.0f};

// Writes the scale field directly, so a layout can be tested without going through the default or
// stored choice.
ResizableEditor editorAt (float scale)
{
    ResizableEditor editor;
    editor.mfGuiScale = scale;
    return editor;
}

// Width and height must be positive, as juce::Image requires; the 0 x 0 case below passes a null
// image instead.
juce::Image solidImage (int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), juce::Colours::red);
    return image;
}

// A text editor keeps its scroll bars in a viewport child.
int scrollBarThicknessOf (juce::TextEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
            return viewport->getScrollBarThickness();
    // -1 is no real thickness, so a missing viewport fails the later comparison with the scaled
    // 18.
    return -1;
}

// The caller owns the drawable. DrawableButton::setImages makes its own copies, so the original
// need only live until that call returns.
std::unique_ptr<juce::DrawableImage> drawableOf (int width, int height)
{
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (solidImage (width, height));
    return drawable;
}

//==============================================================================
TEST (GuiScale, DefaultScaleFollowsTheMainDisplaysUsableArea)
{
    struct Case
    {
        int width, height;
        int index;
        float scale;
    };
    // Both limits are inclusive and both must be met: 1660 x 950 just gets 0.75, while one pixel
    // less in width or in height gives 0.5.
    const Case cases[] = {
        {1920, 1040, 1, 0.75f}, {1600, 1200, 0, 0.5f}, // too narrow
        {1920, 940, 0, 0.5f},                          // too low
        {1660, 950, 1, 0.75f},  {1659, 950, 0, 0.5f},
        {1660, 949, 0, 0.5f},   {3840, 2160, 1, 0.75f}, // never the full size by default
        {0, 0, 0, 0.5f},                                // no usable area at all
    };
    for (const auto& c : cases)
    {
        const auto choice = chooseDefaultGuiScale ({0, 0, c.width, c.height});
        EXPECT_EQ (choice.index, c.index) << c.width << " x " << c.height;
        EXPECT_EQ (choice.scale, c.scale) << c.width << " x " << c.height;
        // Index and scale describe one choice, so looking up the index has to give the same
        // factor.
        EXPECT_EQ (guiScaleOfIndex (choice.index), choice.scale);
    }
}

TEST (GuiScale, StoredScaleOtherThanTheThreeIsTheSmallest)
{
    struct Case
    {
        double stored;
        int index;
        float scale;
    };
    // The match is exact, not nearest: 0.7500001 is not taken for 0.75 and 2.0 is not cut down to
    // 1.0. NaN compares unequal to everything and so ends at index 0 as well.
    const Case cases[] = {
        {0.5, 0, 0.5f},  {0.75, 1, 0.75f},     {1.0, 2, 1.0f},
        {0.6, 0, 0.5f},  {0.7500001, 0, 0.5f}, {2.0, 0, 0.5f},
        {-1.0, 0, 0.5f}, {0.0, 0, 0.5f},       {std::numeric_limits<double>::quiet_NaN(), 0, 0.5f},
    };
    for (const auto& c : cases)
    {
        const auto choice = guiScaleFromStoredValue (c.stored);
        EXPECT_EQ (choice.index, c.index) << c.stored;
        EXPECT_EQ (choice.scale, c.scale) << c.stored;
    }
    // One step outside the range 0 to 2 on either side also gives the smallest scale.
    EXPECT_EQ (guiScaleOfIndex (-1), 0.5f);
    EXPECT_EQ (guiScaleOfIndex (3), 0.5f);
}

TEST (GuiScale, ScaledCoordinatesRoundTheSinglePrecisionProductHalfToEven)
{
    struct Case
    {
        int v;
        float scale;
        int expected;
    };
    // Ties show the rule: 0.5 goes to 0, 1.5 to 2 and 2.5 to 2, with -1.5 and -2.5 both at -2.
    // Adding 0.5 and truncating would give 1 for the first and 3 for the third.
    const Case cases[] = {
        {1990, 0.75f, 1492}, // 1492.5 to the even 1492
        {795, 0.5f, 398},    // 397.5 to the even 398
        {1990, 0.5f, 995},
        {1020, 0.75f, 765},
        {35, 0.75f, 26},
        {10, 0.75f, 8},
        {68, 0.75f, 51},
        {104, 0.75f, 78},
        {1, 0.5f, 0},
        {3, 0.5f, 2},
        {5, 0.5f, 2},
        {-3, 0.5f, -2},
        {-5, 0.5f, -2},
        {0, 0.75f, 0},
        {7, 1.0f, 7},
        // Factors that binary cannot hold: the float product decides.
        {45, 0.7f, 32}, // 31.5 in single precision, 31.4999... in double
        {55, 1.1f, 60}, // 60.5 in single precision, 60.5000...01 in double
    };
    for (const auto& c : cases)
        EXPECT_EQ (scaleCoordinate (c.v, c.scale), c.expected) << c.v << " x " << c.scale;
}

TEST (GuiScale, FontHeightsAreScaledAndKeptWithinTheFrameworksRange)
{
    // Font heights keep their fraction, unlike coordinates: 22 x 0.75 stays 16.5. Zero and
    // negative heights are raised to 0.1 and 50000 is cut to 10000.
    EXPECT_EQ (scaleFontHeight (22.0f, 0.5f), 11.0f);
    EXPECT_EQ (scaleFontHeight (22.0f, 0.75f), 16.5f);
    EXPECT_EQ (scaleFontHeight (0.0f, 0.75f), 0.1f);
    EXPECT_EQ (scaleFontHeight (-5.0f, 1.0f), 0.1f);
    EXPECT_EQ (scaleFontHeight (50000.0f, 1.0f), 10000.0f);
}

//==============================================================================
TEST (ResizableEditor, PlacesComponentsAtScaledNominalCoordinates)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        {0.5f, {18, 5, 34, 52}},  // 17.5 to 18, 5, 34, 52
        {0.75f, {26, 8, 51, 78}}, // 26.25, 7.5 to 8, 51, 78
        {1.0f, {35, 10, 68, 104}},
    };
    for (const auto& c : cases)
    {
        // x, y, width and height are rounded one by one, so a right edge is the sum of two rounded
        // numbers: 18 + 34 = 52 at scale 0.5.
        const auto editor = editorAt (c.scale);
        // Two fresh components, so neither overload can pass on bounds the other has set.
        juce::Component byNumbers, byRect;
        editor.setScaledBounds (&byNumbers, 35, 10, 68, 104);
        editor.setScaledBoundsFromRect (&byRect, {35, 10, 68, 104});
        EXPECT_EQ (byNumbers.getBounds(), c.expected) << c.scale;
        EXPECT_EQ (byRect.getBounds(), c.expected) << c.scale;
    }
}

TEST (ResizableEditor, LabelFontFollowsTheScaleAndNeverDropsBelowItsMinimum)
{
    struct Case
    {
        float scale;
        float fontHeight;
        float expected;
    };
    // The last case has a nominal height of 0, which must end at the lower limit of 0.1 and not at
    // a font of no height.
    const Case cases[] = {{0.5f, 36.0f, 18.0f}, {0.75f, 36.0f, 27.0f}, {1.0f, 36.0f, 36.0f}, {0.75f, 0.0f, 0.1f}};
    for (const auto& c : cases)
    {
        juce::Label label;
        editorAt (c.scale).setScaledLabelBounds (&label, 10, 20, 100, 40, c.fontHeight);
        // The four arguments differ, so a swapped position or size would show.
        EXPECT_EQ (label.getBounds(),
                   juce::Rectangle<int> (scaleCoordinate (10, c.scale), scaleCoordinate (20, c.scale),
                                         scaleCoordinate (100, c.scale), scaleCoordinate (40, c.scale)));
        EXPECT_FLOAT_EQ (label.getFont().getHeight(), c.expected) << c.scale << " " << c.fontHeight;
    }
}

TEST (ResizableEditor, TextEditorTakesTheScaledFontForItsTextAndScrollBars)
{
    for (float scale : kScales)
    {
        juce::TextEditor editor;
        editor.setMultiLine (true);
        // The text goes in before the layout call because juce::TextEditor::setFont reaches only
        // text inserted later. Text already present shows whether the layout changes its font too.
        editor.setText ("first line\nsecond line");
        // Taken before the layout call, as the value that a thickness argument of 0 has to leave
        // in place.
        const int defaultThickness = scrollBarThicknessOf (editor);

        editorAt (scale).setScaledTextEditorBounds (&editor, 0, 0, 400, 200, 40.0f, 0);
        EXPECT_EQ (editor.getBounds(),
                   juce::Rectangle<int> (0, 0, scaleCoordinate (400, scale), scaleCoordinate (200, scale)));
        // The text height checked next may fall 10 percent short of two full lines. At scale 0.5
        // that limit is 36 pixels, which one line in a 20 pixel font does not reach.
        EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 40.0f * scale);
        // The text that was already there is laid out in the new font: two lines of it.
        EXPECT_GE ((float)editor.getTextHeight(), 2.0f * 40.0f * scale * 0.9f) << scale;
        EXPECT_EQ (scrollBarThicknessOf (editor), defaultThickness) << "a thickness of 0 leaves the bars alone";

        editorAt (scale).setScaledTextEditorBounds (&editor, 0, 0, 400, 200, 40.0f, 18);
        EXPECT_EQ (scrollBarThicknessOf (editor), scaleCoordinate (18, scale));
    }
}

TEST (ResizableEditor, SliderValueBoxIsTwentyNominalPixelsHighWithA22PointFont)
{
    for (float scale : kScales)
    {
        juce::Slider slider;
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        // Starting with no box and with read-only set means that the position, size and
        // editability checked below can only come from the layout call.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);

        // 80 is the nominal width of the value box and 118 its nominal y; the height is no
        // argument but a fixed 20. At 0.75 the box is 60 x 15 at y 88, since 88.5 goes to the even
        // 88.
        editorAt (scale).setScaledSliderBounds (&slider, 100, 50, 120, 140, 80, 118);
        EXPECT_EQ (slider.getBounds(),
                   juce::Rectangle<int> (scaleCoordinate (100, scale), scaleCoordinate (50, scale),
                                         scaleCoordinate (120, scale), scaleCoordinate (140, scale)));
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());
        EXPECT_EQ (slider.getTextBoxWidth(), scaleCoordinate (80, scale));
        EXPECT_EQ (slider.getTextBoxHeight(), scaleCoordinate (20, scale));

        // juce::Slider keeps its value box as a child label without a public accessor, so it is
        // found by type among the children.
        juce::Label* valueBox = nullptr;
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                valueBox = label;
        ASSERT_NE (valueBox, nullptr);
        EXPECT_EQ (valueBox->getY(), scaleCoordinate (118, scale));
        EXPECT_EQ (valueBox->getHeight(), scaleCoordinate (20, scale));
        EXPECT_EQ (valueBox->getWidth(), scaleCoordinate (80, scale));
        // The layout moves the box only vertically. Its x is the centred one the slider has worked
        // out, (120 - 80) / 2 = 20 at full scale.
        EXPECT_EQ (valueBox->getX(), (slider.getWidth() - valueBox->getWidth()) / 2) << "x stays the layout's";
        EXPECT_FLOAT_EQ (valueBox->getFont().getHeight(), 22.0f * scale);
    }
}

TEST (ResizableEditor, EdgeOfTheSliderTableAtHalfAndFullScale)
{
    juce::Slider small, full;
    editorAt (0.5f).setScaledSliderBounds (&small, 0, 0, 100, 100, 60, 80);
    editorAt (1.0f).setScaledSliderBounds (&full, 0, 0, 100, 100, 60, 80);
    // Plain numbers here, so the fixed box height is also checked without scaleCoordinate.
    EXPECT_EQ (small.getTextBoxHeight(), 10);
    EXPECT_EQ (full.getTextBoxHeight(), 20);
}

//==============================================================================
TEST (ResizableEditor, ImageSizesAreRoundedWithTheFactorBeforeTheyAreScaled)
{
    struct Case
    {
        float scale;
        int imageWidth, imageHeight;
        float factor;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        // 99 x 0.5 = 49.5 gives 50, then 50 x 0.75 = 37.5 gives 38 (one rounding would give 37).
        {0.75f, 99, 41, 0.5f, {8, 15, 38, 15}}, // 41 x 0.5 = 20.5 gives 20, then 15
        {0.5f, 99, 41, 1.0f, {5, 10, 50, 20}},  // 49.5 to 50, 20.5 to 20
        {1.0f, 99, 41, 2.0f, {10, 20, 198, 82}},
        {0.75f, 0, 0, 1.0f, {8, 15, 0, 0}}, // no image at all
    };
    for (const auto& c : cases)
    {
        const auto editor = editorAt (c.scale);
        // A null juce::Image reports width and height 0, which stands for the case without a
        // picture.
        const auto image = c.imageWidth > 0 ? solidImage (c.imageWidth, c.imageHeight) : juce::Image();

        juce::Component fromImage;
        editor.setScaledBoundsFromImageSize (&fromImage, 10, 20, image, c.factor);
        EXPECT_EQ (fromImage.getBounds(), c.expected) << c.scale << " factor " << c.factor;

        // The button takes its size from a drawable instead of an image, but the order of the two
        // roundings must be the same, so both share one expected rectangle.
        juce::DrawableButton button ("button", juce::DrawableButton::ImageFitted);
        std::unique_ptr<juce::DrawableImage> drawable;
        if (c.imageWidth > 0)
            drawable = drawableOf (c.imageWidth, c.imageHeight);
        button.setImages (drawable.get());
        editor.setScaledBoundsFromImage (&button, 10, 20, c.factor);
        EXPECT_EQ (button.getBounds(), c.expected) << "drawable button at " << c.scale << " factor " << c.factor;
    }
}

TEST (ResizableEditor, DrawableButtonIsSizedFromThePictureOfItsPresentState)
{
    juce::DrawableButton button ("button", juce::DrawableButton::ImageFitted);
    const auto normal = drawableOf (40, 20);
    const auto down = drawableOf (80, 60);
    // The second argument, the picture for the mouse-over state, is left null; only normal and
    // down are needed here.
    button.setImages (normal.get(), nullptr, down.get());
    const auto editor = editorAt (0.5f);

    editor.setScaledBoundsFromImage (&button, 0, 0, 1.0f);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 20, 10));

    // A change of state does not move the button by itself, so the layout runs again. It now reads
    // the 80 x 60 picture, which gives 40 x 30 at scale 0.5.
    button.setState (juce::Button::buttonDown);
    editor.setScaledBoundsFromImage (&button, 0, 0, 1.0f);
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 40, 30));
}

TEST (ResizableEditor, ImageComponentIsSizedFromItsImage)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> expected;
    };
    // At 0.5 the ties go to even numbers: 1.5 to 2, 3.5 to 4 and 49.5 to 50. At 0.75 the values
    // 2.25, 5.25 and 74.25 simply go down.
    const Case cases[] = {{0.5f, {2, 4, 50, 20}}, {0.75f, {2, 5, 74, 30}}, {1.0f, {3, 7, 99, 40}}};
    for (const auto& c : cases)
    {
        juce::ImageComponent component;
        component.setImage (solidImage (99, 40));
        editorAt (c.scale).setScaledBoundsFromImageComponent (&component, 3, 7);
        EXPECT_EQ (component.getBounds(), c.expected) << c.scale;
    }
}

//==============================================================================
// Stand-ins with the members the picture widgets' layouts read.
struct ScaledWidget : juce::Component
{
    // Starts at 0, which is none of the tested scales, so a layout that did not pass the scale on
    // would be noticed.
    float scale = 0.0f;
    void setScale (float s) { scale = s; }
};

// Both frame sides are odd, so a factor of 0.5 gives 49.5 and 20.5 and makes the rounding before
// the GUI scale visible.
struct FilmStripButton : juce::Component
{
    int getFrameWidth() const { return 99; }
    int getFrameHeight() const { return 41; }
};

struct StateButton : juce::Component
{
    juce::Image current = solidImage (60, 30);
    juce::Image getCurrentImage() const { return current; }
};

struct CaptionButton : juce::DrawableButton
{
    CaptionButton() : juce::DrawableButton ("caption button", juce::DrawableButton::ImageFitted)
    {
        // The label is a child of the button, so its bounds count from the button's own corner and
        // not from the editor's.
        addAndMakeVisible (caption);
    }
    juce::Label* getCaptionLabel() { return &caption; }
    juce::Label caption;
};

TEST (ResizableEditor, PictureWidgetLayoutsAtTheThreeScales)
{
    for (float scale : kScales)
    {
        const auto editor = editorAt (scale);
        const auto at = [scale] (int x, int y, int w, int h)
        {
            return juce::Rectangle<int> (scaleCoordinate (x, scale), scaleCoordinate (y, scale),
                                         scaleCoordinate (w, scale), scaleCoordinate (h, scale));
        };

        ScaledWidget meter, positioner;
        editor.setScaledMeterBounds (&meter, 10, 20, 30, 300);
        editor.setScaledWidgetBounds (&positioner, 5, 6, 700, 500);
        EXPECT_EQ (meter.scale, scale);
        EXPECT_EQ (meter.getBounds(), at (10, 20, 30, 300));
        EXPECT_EQ (positioner.scale, scale);
        EXPECT_EQ (positioner.getBounds(), at (5, 6, 700, 500));

        FilmStripButton bar;
        // The bar's y is not passed but fixed at nominal 404. At 0.75 the frame goes from 99 to 50
        // and then from 37.5 to 38.
        editor.setScaledBarBounds (&bar, 200, 0.5f);
        EXPECT_EQ (bar.getBounds(), at (200, 404, 50, 20)) << "frames 99 x 41 rounded with the factor first";

        StateButton state;
        editor.setScaledBoundsFromButtonImage (&state, 11, 13);
        EXPECT_EQ (state.getBounds(), at (11, 13, 60, 30));

        CaptionButton captioned;
        const auto picture = drawableOf (120, 48);
        captioned.setImages (picture.get());
        // Only x is passed: the row is fixed at nominal y 700 and the caption font at nominal 36.
        // The caption has to cover the whole button.
        editor.setScaledCaptionButtonBounds (&captioned, 300);
        EXPECT_EQ (captioned.getBounds(), at (300, 700, 120, 48));
        EXPECT_EQ (captioned.caption.getBounds(), at (0, 0, 120, 48));
        EXPECT_FLOAT_EQ (captioned.caption.getFont().getHeight(), 36.0f * scale);
    }
}

TEST (ResizableEditor, EveryLayoutIgnoresAMissingComponent)
{
    // There is no result to compare in the null calls; they pass by returning without touching the
    // pointer.
    const auto editor = editorAt (0.75f);
    editor.setScaledBounds (nullptr, 1, 2, 3, 4);
    editor.setScaledBoundsFromRect (nullptr, {1, 2, 3, 4});
    editor.setScaledLabelBounds (nullptr, 1, 2, 3, 4, 12.0f);
    editor.setScaledTextEditorBounds (nullptr, 1, 2, 3, 4, 12.0f, 10);
    editor.setScaledSliderBounds (nullptr, 1, 2, 3, 4, 5, 6);
    editor.setScaledBoundsFromImage (nullptr, 1, 2, 1.0f);
    editor.setScaledBoundsFromImageSize (nullptr, 1, 2, solidImage (4, 4), 1.0f);
    editor.setScaledBoundsFromImageComponent (nullptr, 1, 2);
    // nullptr gives the compiler no type to deduce, so the templates are told the widget type.
    editor.setScaledMeterBounds<ScaledWidget> (nullptr, 1, 2, 3, 4);
    editor.setScaledWidgetBounds<ScaledWidget> (nullptr, 1, 2, 3, 4);
    editor.setScaledBarBounds<FilmStripButton> (nullptr, 1, 1.0f);
    editor.setScaledBoundsFromButtonImage<StateButton> (nullptr, 1, 2);
    editor.setScaledCaptionButtonBounds<CaptionButton> (nullptr, 1);

    // A button without any picture is 0 x 0 and its caption covers nothing.
    CaptionButton bare;
    editor.setScaledCaptionButtonBounds (&bare, 100);
    // The button still moves to its place, 100 x 0.75 = 75 and 700 x 0.75 = 525; only its size is
    // zero.
    EXPECT_EQ (bare.getBounds(), juce::Rectangle<int> (75, 525, 0, 0));
    EXPECT_EQ (bare.caption.getBounds(), juce::Rectangle<int>());
}
} // namespace
