/*
 * Checks how a level becomes a needle frame, how the needle moves from one update to the next, and
 * what is painted and repainted. Each setLevel call is one update, so the tests move time on
 * simply by calling it again. The pictures are coded: a pixel read back from a rendered meter
 * tells which picture and which frame it came from.
 */
#include "ui/toolkit/VandrelRotaryVuMeter.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/WidgetTestImages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
class RotaryVuMeterTest : public guitest::GuiTest
{
protected:
    // The Arcade output meter: 50 frames of 173 x 127, clip LED 17 x 29.
    static std::unique_ptr<VandrelRotaryVuMeter> makeMeter (float minimum = 0.0f, float maximum = 1.0f)
    {
        // The strip carries code 1 and the clip LED code 2, so the two cannot be confused in a
        // rendered image.
        auto meter = std::make_unique<VandrelRotaryVuMeter> ("Output Vu Meter A");
        meter->setNeedleStrip (widgettest::codedStrip (1, 50, 173, 127));
        meter->setClipLedImage (widgettest::codedPicture (2, 17, 29));
        meter->setRange (minimum, maximum);
        return meter;
    }
};

TEST_F (RotaryVuMeterTest, LevelAimsAtAFrameOfTheRange)
{
    // The level's place in the range times the last frame, 49, is rounded to the nearest frame:
    // 0.51 gives 24.99 and so 25. Levels outside the range stop at its ends, infinity included,
    // and a NaN gives frame 0.
    const struct
    {
        float minimum, maximum, level;
        int frame;
    } cases[] = {
        {0.0f, 1.0f, 0.5f, 24}, // 24.5 ties to the even 24
        {0.0f, 1.0f, 0.0f, 0},   {0.0f, 1.0f, -3.0f, 0},          {0.0f, 1.0f, 1.0f, 49},
        {0.0f, 1.0f, 40.0f, 49}, {0.0f, 1.0f, 0.51f, 25},         {0.1f, 1.0f, 0.1f, 0},
        {0.1f, 1.0f, 1.0f, 49},  {0.1f, 1.0f, std::nanf (""), 0}, {0.0f, 1.0f, INFINITY, 49},
    };
    for (const auto& c : cases)
    {
        auto meter = makeMeter (c.minimum, c.maximum);
        EXPECT_EQ (meter->targetFrame (c.level), c.frame) << c.minimum << ".." << c.maximum << " at " << c.level;
        // From rest the needle reaches a target in one update.
        meter->setLevel (c.level);
        EXPECT_EQ (meter->getShownFrame(), c.frame);
    }
}

TEST_F (RotaryVuMeterTest, NeedleRisesAtOnceAndFallsTwoFramesAnUpdate)
{
    // Each step starts from the frame the last one left. With 0.5 the target is 24, but from 44
    // the needle only gets to 42. With 0.85 the target of 42 is above the 40 shown, so it is
    // reached at once.
    auto meter = makeMeter();
    const struct
    {
        float level;
        int shown;
    } steps[] = {
        {1.0f, 49}, {0.0f, 47}, {0.0f, 45},  {0.0f, 43}, {0.9f, 44}, // 44.1: rises at once
        {0.5f, 42}, {0.5f, 40}, {0.85f, 42},                         // 41.65
        {0.0f, 40},
    };
    for (const auto& s : steps)
    {
        meter->setLevel (s.level);
        EXPECT_EQ (meter->getShownFrame(), s.shown) << s.level;
    }
    // All the way down and no further.
    for (int i = 0; i < 30; ++i)
        meter->setLevel (0.0f);
    // From frame 40 the fall takes 20 updates, and the remaining ten must leave the needle at 0.
    EXPECT_EQ (meter->getShownFrame(), 0);
    EXPECT_FALSE (meter->getClipLed().isVisible()) << "nothing sets the clip flag";

    // Before its range is set the needle falls one frame an update.
    VandrelRotaryVuMeter bare ("bare");
    bare.setNeedleStrip (widgettest::codedStrip (1, 50, 173, 127));
    bare.setLevel (2.0f);
    EXPECT_EQ (bare.getShownFrame(), 49);
    bare.setLevel (-1.0f);
    EXPECT_EQ (bare.getShownFrame(), 48);
}

// The shown frame fills the whole meter; the clip LED sits at (134, 55)
// times the scale with its picture's size times the scale.
TEST_F (RotaryVuMeterTest, PaintsTheShownFrameAndPlacesTheClipLedAtEveryScale)
{
    // Position and size are scaled and rounded separately, with halves going to the even number.
    // At 0.5 the LED's 27.5 becomes 28 and its 8.5 becomes 8; the meter's 86.5 becomes 86 and its
    // 63.5 becomes 64.
    const struct
    {
        float scale;
        juce::Rectangle<int> meter, clip;
    } cases[] = {
        {0.5f, {440, 520, 86, 64}, {67, 28, 8, 14}},
        {0.75f, {660, 780, 130, 95}, {100, 41, 13, 22}},
        {1.0f, {880, 1040, 173, 127}, {134, 55, 17, 29}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        auto meter = makeMeter();
        ResizableEditor layout;
        layout.mfGuiScale = c.scale;
        layout.setScaledWidgetBounds (meter.get(), 880, 1040, 173, 127);
        EXPECT_EQ (meter->getBounds(), c.meter);
        EXPECT_EQ (meter->getClipLed().getBounds(), c.clip);
        EXPECT_EQ (meter->getClipLed().getName(), "clip LED Image comp");

        meter->setLevel (0.3f); // 14.7
        const auto image = widgettest::render (*meter);
        // The target 14.7 rounds to frame 15. Reading near two opposite corners shows that the
        // frame is stretched over the whole meter at each scale.
        EXPECT_EQ (widgettest::codeAt (image, 1, 1), (widgettest::Code{1, 15}));
        EXPECT_EQ (widgettest::codeAt (image, c.meter.getWidth() - 2, c.meter.getHeight() - 2),
                   (widgettest::Code{1, 15}));
    }
}

TEST_F (RotaryVuMeterTest, RepaintsOnlyWhenTheNeedleMoves)
{
    auto meter = makeMeter();
    // Scale, bounds and visibility are set before the recorder is attached, so that repaints
    // caused by them are not counted.
    meter->setScale (1.0f);
    meter->setBounds (0, 0, 173, 127);
    meter->setVisible (true);
    auto& recorder = widgettest::recordRepaints (*meter);
    meter->setLevel (0.5f);
    EXPECT_EQ (recorder.areas.size(), 1u);
    recorder.areas.clear();
    meter->setLevel (0.5f);
    meter->setLevel (0.495f); // 24.26: frame 24 still
    EXPECT_TRUE (recorder.areas.empty());
    // The needle falls only from 24 to 22 here, which still counts as one movement and one
    // repaint.
    meter->setLevel (0.0f);
    EXPECT_EQ (recorder.areas.size(), 1u);
}

TEST_F (RotaryVuMeterTest, WithoutAStripNothingIsDrawnOrIndexed)
{
    VandrelRotaryVuMeter meter ("empty");
    // Full level over a valid range would aim at the last frame, but without a strip there are no
    // frames and the index must stay 0.
    meter.setRange (0.1f, 1.0f);
    meter.setLevel (1.0f);
    EXPECT_EQ (meter.getShownFrame(), 0);
    meter.setBounds (0, 0, 50, 50);
    EXPECT_TRUE (widgettest::isBlank (widgettest::render (meter)));
}
} // namespace
