#include "ui/toolkit/BackgroundSlider.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/WidgetTestImages.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using widgettest::Code;
using widgettest::codeAt;
using widgettest::codedPicture;
using widgettest::codedStrip;

enum Layer
{
    kBackground = 0,
    kOverlay = 1,
    kKnob = 2
};

class BackgroundSliderTest : public guitest::GuiTest
{
protected:
    // A 352 x 111 face, an overlay of 166 x 62 frames at (146, 17) and a
    // knob of 93 x 93 frames at (20, 9).
    static std::unique_ptr<BackgroundSlider> makeSlider (int knobFrames, int overlayFrames, bool reversed,
                                                         float scale = 1.0f)
    {
        auto slider = std::make_unique<BackgroundSlider> ("Distance Slider A");
        slider->setBackgroundImage (codedPicture (kBackground, 352, 111));
        slider->setKnobStrip (codedStrip (kKnob, knobFrames, 93, 93), knobFrames);
        if (overlayFrames > 0)
        {
            slider->setOverlayStrip (codedStrip (kOverlay, overlayFrames, 166, 62), overlayFrames, reversed);
            slider->setOverlayPosition();
        }
        slider->setKnobPosition (20, 9);
        slider->setScale (scale);
        slider->setBounds (0, 0, 360, 120);
        return slider;
    }
};

// The overlay frame is round (v / n x frames), counted from the end when
// reversed, and always within the strip: at the top of the range the
// formula reaches one past the last frame (-1 reversed).
TEST_F (BackgroundSliderTest, ValueChoosesOverlayAndKnobFramesWithinTheirStrips)
{
    const struct
    {
        int knobFrames, overlayFrames;
        bool reversed;
        double value;
        int overlay, knob;
    } cases[] = {
        {11, 5, true, 0, 4, 0},      {11, 5, true, 5, 2, 5}, // round (5 / 11 x 5) = 2, reversed 5 - 2 - 1
        {11, 5, true, 10, 0, 10},                            // round (10 / 11 x 5) = 5: kept at 4, reversed 0
        {11, 5, false, 10, 4, 10},   {11, 5, false, 0, 0, 0},
        {45, 45, true, 44, 0, 44}, // 44 / 45 x 45 = 44, reversed 0
        {45, 45, false, 22, 22, 22}, {41, 41, false, 40, 40, 40},
        {36, 36, true, 35, 0, 35},   {37, 0, false, 36, -1, 36}, // no overlay
        {11, 5, false, 50, 4, 10},                               // beyond the range: the slider limits it
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.knobFrames) + "/" + juce::String (c.overlayFrames) +
                      (c.reversed ? " reversed" : "") + " at " + juce::String (c.value));
        auto slider = makeSlider (c.knobFrames, c.overlayFrames, c.reversed);
        EXPECT_EQ (slider->getNumSteps(), c.knobFrames - 1);
        slider->setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (slider->overlayFrame(), c.overlay);
        EXPECT_EQ (slider->knobFrame(), c.knob);
        const auto image = widgettest::render (*slider);
        EXPECT_EQ (codeAt (image, 200, 40), (c.overlay < 0 ? Code{kBackground, 0} : Code{kOverlay, c.overlay}));
        EXPECT_EQ (codeAt (image, 60, 50), (Code{kKnob, c.knob}));
        EXPECT_EQ (codeAt (image, 340, 100), (Code{kBackground, 0}));
    }
}

TEST_F (BackgroundSliderTest, PicturesLandAtTheirScaledPlaces)
{
    const struct
    {
        float scale;
        juce::Rectangle<int> background, overlay, knob;
    } cases[] = {
        // (146, 17, 166, 62) and (20, 9, 93, 93) times the scale, ties to even
        {0.5f, {0, 0, 176, 56}, {73, 8, 83, 31}, {10, 4, 46, 46}},
        {0.75f, {0, 0, 264, 83}, {110, 13, 124, 46}, {15, 7, 70, 70}},
        {1.0f, {0, 0, 352, 111}, {146, 17, 166, 62}, {20, 9, 93, 93}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        auto slider = makeSlider (45, 45, false, c.scale);
        slider->setValue (7, juce::dontSendNotification);
        const auto image = widgettest::render (*slider);
        auto expectLayer = [&] (juce::Rectangle<int> r, int layer)
        {
            EXPECT_EQ (codeAt (image, r.getX(), r.getY()).layer, layer) << r.toString();
            EXPECT_EQ (codeAt (image, r.getRight() - 1, r.getBottom() - 1).layer, layer) << r.toString();
        };
        expectLayer (c.overlay, kOverlay);
        expectLayer (c.knob, kKnob);
        EXPECT_EQ (codeAt (image, c.background.getRight() - 1, c.background.getBottom() - 1).layer, kBackground);
        EXPECT_EQ (codeAt (image, c.background.getRight(), 2).layer, -1);
        EXPECT_EQ (codeAt (image, 2, c.background.getBottom()).layer, -1);
    }
}

TEST_F (BackgroundSliderTest, BadStripsAndScaleZeroDrawNothingWrong)
{
    auto slider = makeSlider (45, 45, false);
    slider->setValue (10, juce::dontSendNotification);
    slider->setScale (0.0f);
    EXPECT_TRUE (widgettest::isBlank (widgettest::render (*slider)));

    // A strip of no frames is refused; the earlier one stays.
    BackgroundSlider bad ("bad");
    bad.setKnobStrip (codedStrip (kKnob, 10, 20, 20), 10);
    bad.setKnobStrip (codedStrip (kKnob, 10, 20, 20), 0);
    bad.setOverlayStrip (codedStrip (kOverlay, 4, 20, 20), -3, false);
    EXPECT_EQ (bad.getNumSteps(), 9);
    EXPECT_EQ (bad.overlayFrame(), -1);
    bad.setValue (9, juce::dontSendNotification);
    EXPECT_EQ (bad.knobFrame(), 9);
    // The rotary drag style without a text box.
    EXPECT_EQ (bad.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (bad.getTextBoxPosition(), juce::Slider::NoTextBox);
}
} // namespace
