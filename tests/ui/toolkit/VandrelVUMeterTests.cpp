#include "ui/toolkit/VandrelVUMeter.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/WidgetTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class VUMeterTest : public guitest::GuiTest
{
protected:
    // A meter with a 28 x 33 picture for every LED.
    static std::unique_ptr<VandrelVUMeter> makeMeter (int type, int numLeds, int spacing = 20)
    {
        auto meter = std::make_unique<VandrelVUMeter> (type, numLeds);
        for (int i = 0; i < numLeds; ++i)
            meter->setLedImage (i, widgettest::codedPicture (i, 28, 33));
        meter->setLedSpacing (spacing);
        return meter;
    }

    static std::vector<int> litLeds (const VandrelVUMeter& meter)
    {
        std::vector<int> lit;
        for (int i = 0; i < meter.getNumLeds(); ++i)
            if (meter.isLedLit (i))
                lit.push_back (i);
        return lit;
    }
};

TEST_F (VUMeterTest, LedThresholdsByScaleType)
{
    const struct
    {
        int type, numLeds;
        std::vector<int> thresholds; // LEDs -1 to numLeds
    } cases[] = {
        {0, 10, {0, 0, -3, -6, -9, -12, -15, -18, -24, -30, -36, 0}},
        {1, 6, {0, 0, -6, -12, -18, -24, -36, 0}},
        {2, 10, {0, -2, -4, -6, -8, -10, -12, -15, -18, -24, -30, 0}},
        // Columns longer than the table repeat its last threshold.
        {1, 8, {0, 0, -6, -12, -18, -24, -36, -36, -36, 0}},
        {0, 12, {0, 0, -3, -6, -9, -12, -15, -18, -24, -30, -36, -36, -36, 0}},
    };
    for (const auto& c : cases)
    {
        VandrelVUMeter meter (c.type, c.numLeds);
        for (int led = -1; led <= c.numLeds; ++led)
            EXPECT_EQ (meter.getLedThreshold (led), c.thresholds[(size_t)(led + 1)])
                << "type " << c.type << " LED " << led;
    }
}

// The level display rises at once and falls 3 dB a step down to -18, then 6,
// even past the new level, which raises it again.
TEST_F (VUMeterTest, LevelRisesAtOnceAndFallsInSteps)
{
    struct Step
    {
        float level;
        int shown;
        std::vector<int> lit;
    };
    const std::vector<Step> steps = {
        {0.0f, -40, {}},
        {0.5f, -7, {3, 4, 5, 6, 7, 8, 9}}, // -6.02 rounds down to -7
        {0.001f, -10, {4, 5, 6, 7, 8, 9}},
        {0.001f, -13, {5, 6, 7, 8, 9}},
        {0.001f, -16, {6, 7, 8, 9}},
        {0.001f, -19, {7, 8, 9}},
        {0.001f, -25, {8, 9}},
        {0.001f, -31, {9}},
        {0.001f, -37, {}},
        {0.001f, -43, {}},
        {0.001f, -40, {}}, // back up to the floor
        {0.001f, -40, {}},
        {1.0f, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {0.708f, -3, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, // -3.0 falls 3
        {0.708f, -3, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, // equal: nothing changes
        {7.0f, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {std::nanf (""), -3, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, // NaN is silence
        {-1.0f, -6, {2, 3, 4, 5, 6, 7, 8, 9}},
    };
    auto meter = makeMeter (0, 10);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        meter->setLevel (steps[i].level);
        EXPECT_EQ (meter->getShownLevel(), steps[i].shown) << "step " << i;
        EXPECT_EQ (litLeds (*meter), steps[i].lit) << "step " << i;
    }
}

TEST_F (VUMeterTest, ShortLevelScaleLightsBySixDecibels)
{
    auto meter = makeMeter (1, 6, 14);
    meter->setLevel (0.2f); // -13.98 rounds down to -14
    EXPECT_EQ (litLeds (*meter), (std::vector<int>{3, 4, 5}));
    meter->setLevel (1.0f);
    EXPECT_EQ (litLeds (*meter), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

// Gain reduction jumps down at once and recovers by 2 dB (3 dB below -12);
// LEDs light from the uppermost downwards.
TEST_F (VUMeterTest, GainReductionJumpsAndRecovers)
{
    struct Step
    {
        float gain;
        int shown;
        std::vector<int> lit;
    };
    const std::vector<Step> steps = {
        {1.0f, 0, {}},
        {0.5f, -6, {0, 1, 2}}, // -6.02 truncates to -6
        {1.0f, -4, {0, 1}},
        {1.0f, -2, {0}},
        {1.0f, 0, {}},
        {0.01f, -30, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}, // below 0.031
        {1.0f, -27, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {1.0f, -24, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {1.0f, -21, {0, 1, 2, 3, 4, 5, 6, 7}},
        {1.0f, -18, {0, 1, 2, 3, 4, 5, 6, 7}},
        {1.0f, -15, {0, 1, 2, 3, 4, 5, 6}},
        {1.0f, -12, {0, 1, 2, 3, 4, 5}},
        {1.0f, -10, {0, 1, 2, 3, 4}},
        {0.126f, -17, {0, 1, 2, 3, 4, 5, 6}}, // -17.99 truncates to -17
        {0.5f, -14, {0, 1, 2, 3, 4, 5}},      // recovering, whatever the new value above
        {0.5f, -11, {0, 1, 2, 3, 4}},
        {0.5f, -9, {0, 1, 2, 3}},
        {0.5f, -7, {0, 1, 2}},
        {0.5f, -5, {0, 1}},    // recovers past the new value...
        {0.5f, -6, {0, 1, 2}}, // ...which the next update takes
    };
    auto meter = makeMeter (2, 10);
    for (size_t i = 0; i < steps.size(); ++i)
    {
        meter->setLevel (steps[i].gain);
        EXPECT_EQ (meter->getShownGainReduction(), steps[i].shown) << "step " << i;
        EXPECT_EQ (litLeds (*meter), steps[i].lit) << "step " << i;
    }
    // An odd reduction recovers past 0 and comes back at the next update.
    auto odd = makeMeter (2, 10);
    odd->setLevel (0.89f); // -1.01 truncates to -1
    EXPECT_EQ (odd->getShownGainReduction(), -1);
    odd->setLevel (1.0f);
    EXPECT_EQ (odd->getShownGainReduction(), 1);
    odd->setLevel (1.0f);
    EXPECT_EQ (odd->getShownGainReduction(), 0);
    odd->setLevel (std::nanf (""));
    EXPECT_EQ (odd->getShownGainReduction(), 0);
}

// The two displays are also reachable by themselves, whatever the type.
TEST_F (VUMeterTest, DisplaysCanBeDrivenDirectly)
{
    auto meter = makeMeter (0, 10);
    meter->setGainReductionLevel (0.5f);
    EXPECT_EQ (meter->getShownGainReduction(), -6);
    EXPECT_EQ (meter->getShownLevel(), -40);
    auto reduction = makeMeter (2, 10);
    reduction->setPeakLevel (0.5f);
    EXPECT_EQ (reduction->getShownLevel(), -7);
    EXPECT_EQ (reduction->getShownGainReduction(), 0);
}

TEST_F (VUMeterTest, LedsAreNamedChildrenPlacedAtTheMetersScale)
{
    const struct
    {
        float scale;
        juce::Rectangle<int> led0, led3, meter;
    } cases[] = {
        // LED i at (0, round (i x 20 x s)), 28 x 33 times s; meter (1101, 331, 28, 213)
        {0.5f, {0, 0, 14, 16}, {0, 30, 14, 16}, {550, 166, 14, 106}},
        {0.75f, {0, 0, 21, 25}, {0, 45, 21, 25}, {826, 248, 21, 160}},
        {1.0f, {0, 0, 28, 33}, {0, 60, 28, 33}, {1101, 331, 28, 213}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        auto meter = makeMeter (0, 10);
        ResizableEditor layout;
        layout.mfGuiScale = c.scale;
        layout.setScaledMeterBounds (meter.get(), 1101, 331, 28, 213);
        EXPECT_EQ (meter->getScale(), c.scale);
        EXPECT_EQ (meter->getBounds(), c.meter);
        auto* led0 = findChild<juce::ImageComponent> (*meter, "LED 0");
        auto* led3 = findChild<juce::ImageComponent> (*meter, "LED 3");
        ASSERT_NE (led0, nullptr);
        ASSERT_NE (led3, nullptr);
        EXPECT_EQ (led0->getBounds(), c.led0);
        EXPECT_EQ (led3->getBounds(), c.led3);
        EXPECT_FALSE (led0->isVisible()) << "dark at rest";

        // A lit LED's picture fills its place.
        meter->setLevel (1.0f);
        const auto image = widgettest::render (*meter);
        EXPECT_EQ (widgettest::codeAt (image, c.led3.getCentreX(), c.led3.getCentreY()).layer, 3);
    }
}

// An update repaints only the LEDs that turn on or off, inside the meter,
// and nothing when the shown level stays.
TEST_F (VUMeterTest, RepaintsOnlyTheLedsThatChange)
{
    auto meter = makeMeter (0, 10);
    ResizableEditor layout;
    layout.mfGuiScale = 0.75f;
    layout.setScaledMeterBounds (meter.get(), 100, 100, 28, 213);
    meter->setVisible (true);
    auto& recorder = widgettest::recordRepaints (*meter);

    meter->setLevel (0.5f); // LEDs 3 to 9 light
    std::vector<juce::Rectangle<int>> expected;
    for (int i = 3; i < 10; ++i)
        expected.push_back (meter->getLed (i)->getBounds());
    EXPECT_EQ (recorder.areas, expected);

    recorder.areas.clear();
    meter->setLevel (0.5f);
    meter->setLevel (0.45f); // still -7
    EXPECT_TRUE (recorder.areas.empty());

    meter->setLevel (0.0f); // falls to -10: LED 3 goes dark
    EXPECT_EQ (recorder.areas, (std::vector<juce::Rectangle<int>>{meter->getLed (3)->getBounds()}));
}

TEST_F (VUMeterTest, LedOutOfRangeAndBackgroundAreHarmless)
{
    VandrelVUMeter meter (0, 10);
    meter.setLedImage (-1, widgettest::codedPicture (1, 28, 33));
    meter.setLedImage (10, widgettest::codedPicture (1, 28, 33));
    EXPECT_EQ (meter.getNumChildComponents(), 0);
    meter.setLevel (1.0f); // LEDs without pictures
    EXPECT_FALSE (meter.isLedLit (0));

    // A second picture for an LED replaces the first one's component.
    meter.setLedImage (2, widgettest::codedPicture (1, 28, 33));
    meter.setLedImage (2, widgettest::codedPicture (2, 28, 33));
    EXPECT_EQ (meter.getNumChildComponents(), 1);

    // The background is drawn unscaled at (0, 0).
    meter.setBackgroundImage (widgettest::codedPicture (5, 40, 30));
    meter.setScale (0.5f);
    meter.setBounds (0, 0, 60, 60);
    const auto image = widgettest::render (meter);
    EXPECT_EQ (widgettest::codeAt (image, 39, 29).layer, 5);
    EXPECT_EQ (widgettest::codeAt (image, 41, 31).layer, -1);
}
} // namespace
