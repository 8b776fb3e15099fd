#include "ui/toolkit/PowerAmpSlider.h"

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

// Layers of the coded pictures.
enum Layer
{
    kBackground = 0,
    kKnob = 1,
    kOn = 2,
    kGlow = 3,
    kTube = 4 // the tube of index t is layer 4 + t
};

class PowerAmpSliderTest : public guitest::GuiTest
{
protected:
    // The Arcade sizes: background 372 x 134 at (0, 162), on picture
    // 188 x 79 at (39, 174), knob 100 x 100 at (139, 163), glow and tubes
    // 246 x 183 at (63, 15). Here the on picture is a 20 x 20 square so the
    // knob shows beside it.
    static std::unique_ptr<PowerAmpSlider> makeSlider (float scale)
    {
        auto slider = std::make_unique<PowerAmpSlider> ("Power Amp Slider A");
        slider->setBackgroundImage (codedPicture (kBackground, 372, 134));
        slider->setOnImage (codedPicture (kOn, 20, 20));
        slider->setKnobStrip (codedStrip (kKnob, 31, 100, 100));
        slider->setGlowStrip (codedStrip (kGlow, 16, 246, 183));
        std::array<juce::Image, PowerAmpSlider::kNumTubes> tubes;
        for (int t = 0; t < PowerAmpSlider::kNumTubes; ++t)
            tubes[(size_t)t] = codedStrip (kTube + t, 15, 246, 183);
        slider->setTubeImages (tubes);
        slider->setScale (scale);
        slider->setBounds (0, 0, juce::roundToInt (372 * scale) + 2, juce::roundToInt (296 * scale) + 2);
        return slider;
    }
};

TEST_F (PowerAmpSliderTest, ValueChoosesKnobOnPictureAndGlow)
{
    const struct
    {
        double value;
        int knob;
        bool on;
        int glow;
    } cases[] = {
        {0, 0, false, 0},   {1, 1, true, 1}, // 16 / 31 = 0.516
        {30, 30, true, 15},                  // 15.48
        {29, 29, true, 15},                  // 14.97
        {15, 15, true, 8},                   // 7.74
        {3, 3, true, 2},                     // 1.55
    };
    for (float scale : widgettest::kScales)
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (scale) + " at " + juce::String (c.value));
            auto slider = makeSlider (scale);
            EXPECT_EQ (slider->getMinimum(), 0.0);
            EXPECT_EQ (slider->getMaximum(), 30.0);
            EXPECT_EQ (slider->getNumKnobFrames(), 31);
            slider->setValue (c.value, juce::dontSendNotification);
            const auto image = widgettest::render (*slider);
            auto at = [&] (int x, int y)
            { return codeAt (image, juce::roundToInt (x * scale), juce::roundToInt (y * scale)); };
            EXPECT_EQ (at (5, 290), (Code{kBackground, 0}));
            EXPECT_EQ (at (230, 250), (Code{kKnob, c.knob})) << "the knob outside the on picture";
            EXPECT_EQ (at (48, 183), (c.on ? Code{kOn, 0} : Code{kBackground, 0}));
            EXPECT_EQ (at (180, 100), (Code{kGlow, c.glow}));
        }
}

TEST_F (PowerAmpSliderTest, PicturesLandAtTheirScaledPlaces)
{
    const struct
    {
        float scale;
        int knobLeft, knobRight, glowTop; // first and last knob column at y 213, first glow row at x 180
    } cases[] = {
        {0.5f, 70, 119, 8},    // 139 x 0.5 = 69.5 -> 70, width 50; 15 x 0.5 = 7.5 -> 8
        {0.75f, 104, 178, 11}, // 104.25 -> 104, width 75; 11.25 -> 11
        {1.0f, 139, 238, 15},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        auto slider = makeSlider (c.scale);
        slider->setValue (30, juce::dontSendNotification);
        const auto image = widgettest::render (*slider);
        const int y = juce::roundToInt (213 * c.scale);
        EXPECT_EQ (codeAt (image, c.knobLeft, y).layer, kKnob);
        EXPECT_EQ (codeAt (image, c.knobRight, y).layer, kKnob);
        EXPECT_EQ (codeAt (image, c.knobRight + 1, y).layer, kBackground);
        const int x = juce::roundToInt (180 * c.scale);
        EXPECT_EQ (codeAt (image, x, c.glowTop).layer, kGlow);
        EXPECT_EQ (codeAt (image, x, c.glowTop - 1).layer, -1);
    }
}

// The tube picture shows under the glow, frame glow - 1; with none selected
// (the default) or glow 0 there is no tube layer.
TEST_F (PowerAmpSliderTest, SelectedTubeDrawsBelowATransparentGlow)
{
    auto slider = makeSlider (1.0f);
    // A glow with a transparent corner lets the tube show through there.
    juce::Image glow = codedStrip (kGlow, 16, 246, 183);
    for (int k = 0; k < 16; ++k)
        glow.clear ({0, k * 183, 20, 20});
    slider->setGlowStrip (glow);

    const struct
    {
        int tube;
        double value;
        Code corner;
    } cases[] = {
        {-1, 30, {}}, {2, 30, {kTube + 2, 14}}, {4, 1, {kTube + 4, 0}}, {2, 0, {}}, {7, 30, {}}, // 7 is no tube
    };
    for (const auto& c : cases)
    {
        slider->setSelectedTube (c.tube);
        slider->setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (codeAt (widgettest::render (*slider), 70, 20), c.corner) << c.tube << " at " << c.value;
    }
}

TEST_F (PowerAmpSliderTest, StaysBlankAtScaleZero)
{
    auto slider = makeSlider (1.0f);
    slider->setValue (20, juce::dontSendNotification);
    slider->setScale (0.0f);
    EXPECT_TRUE (widgettest::isBlank (widgettest::render (*slider)));
    PowerAmpSlider bare ("bare");
    bare.setScale (1.0f);
    bare.setBounds (0, 0, 50, 50);
    EXPECT_TRUE (widgettest::isBlank (widgettest::render (bare))) << "no pictures, nothing drawn";
}
} // namespace
