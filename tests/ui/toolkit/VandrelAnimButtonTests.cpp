/*
 * Checks how a film-strip button turns a number into a frame and paints it. The button keeps a
 * pointer to a plain or atomic double and reads it again on updateFrame or on a timer tick, so a
 * test changes the number and then looks at getCurrentFrame. Painting is checked by rendering the
 * button and decoding pixels, since the strip's pixels carry their layer and frame number.
 */
#include "ui/toolkit/VandrelAnimButton.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/WidgetTestImages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>

namespace
{
using widgettest::codeAt;
using widgettest::codedStrip;

class AnimButtonTest : public guitest::GuiTest
{
protected:
    // The download button's strip: 31 frames of 103 x 95.
    static std::unique_ptr<VandrelAnimButton> makeButton (const double* source)
    {
        auto button = std::make_unique<VandrelAnimButton> ("Download", source);
        button->setFilmStrip (codedStrip (1, 31, 103, 95));
        return button;
    }
};

TEST_F (AnimButtonTest, SourceValueChoosesAFrameWithinTheStrip)
{
    const struct
    {
        double value;
        // The value times the last index, 30, rounded and held within 0 to 30: 0.0499 gives 1.497
        // and so 1, while 1.2 gives 36 and so 30.
        int frame;
    } cases[] = {
        {0.5, 15},   {1.0, 30},   {1.2, 30},   {-0.1, 0},          {0.0, 0},       {0.25, 8}, // 7.5 ties to the even 8
        {0.75, 22}, // 22.5 ties to the even 22
        {0.0499, 1}, {1e300, 30}, {-1e300, 0}, {std::nan (""), 0}, {INFINITY, 30},
    };
    double value = 0.0;
    auto button = makeButton (&value);
    for (const auto& c : cases)
    {
        value = c.value;
        button->updateFrame();
        EXPECT_EQ (button->getCurrentFrame(), c.frame) << c.value;
    }
}

TEST_F (AnimButtonTest, WithoutAStripOrASourceTheFrameStaysAtZero)
{
    // On a full strip 1.0 would choose frame 30, so a 0 here comes from the missing strip.
    double value = 1.0;
    VandrelAnimButton bare ("bare", &value);
    bare.updateFrame();
    EXPECT_EQ (bare.getCurrentFrame(), 0);
    EXPECT_EQ (bare.getNumFrames(), 0);

    auto button = makeButton (nullptr);
    button->updateFrame();
    EXPECT_EQ (button->getCurrentFrame(), 0);

    // An owner that lets its number go first detaches the button.
    auto owned = std::make_unique<double> (1.0);
    button->setSource (owned.get());
    button->updateFrame();
    EXPECT_EQ (button->getCurrentFrame(), 30);
    // Detaching must come before the reset, or the next update would read freed memory. The frame
    // then drops from 30 to 0 instead of keeping its last value.
    button->setSource (static_cast<const double*> (nullptr));
    owned.reset();
    button->updateFrame();
    EXPECT_EQ (button->getCurrentFrame(), 0);
}

// A progress a worker writes is read as an atomic, through the timer.
TEST_F (AnimButtonTest, TimerFollowsAnAtomicSource)
{
    // Declared before the button so that it outlives the pointer the button holds.
    std::atomic<double> progress{0.0};
    VandrelAnimButton button ("Download", &progress);
    button.setFilmStrip (codedStrip (1, 31, 103, 95));
    button.startTimer (5);
    progress = 0.5;
    // No updateFrame call here: the frame moves only while messages are pumped and the timer can
    // fire.
    EXPECT_TRUE (pumpUntil ([&] { return button.getCurrentFrame() == 15; }, 2000));
    progress = 2.0;
    EXPECT_TRUE (pumpUntil ([&] { return button.getCurrentFrame() == 30; }, 2000));
    button.stopTimer();
    EXPECT_FALSE (button.isTimerRunning());
}

// The frame is drawn at the button's scale, sizes truncated; button states
// do not change the picture.
TEST_F (AnimButtonTest, PaintsTheCurrentFrameAtItsScale)
{
    const struct
    {
        float scale;
        int width, height;        // the drawn area: 103 x 95 times the scale, truncated
        // Rounded, unlike the drawn area: at 0.5 the 51.5 x 47.5 becomes 52 x 48 here but 51 x 47
        // there.
        juce::Rectangle<int> bar; // setScaledBarBounds (x 300, factor 1)
    } cases[] = {
        {0.5f, 51, 47, {150, 202, 52, 48}},
        {0.75f, 77, 71, {225, 303, 77, 71}},
        {1.0f, 103, 95, {300, 404, 103, 95}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        double value = 0.5;
        auto button = makeButton (&value);
        button->updateFrame();
        button->setScale (c.scale);
        // Larger than the frame even at scale 1, which leaves empty pixels to probe just past its
        // right and bottom edges.
        button->setBounds (0, 0, 110, 100);
        const auto image = widgettest::render (*button);
        EXPECT_EQ (codeAt (image, 0, 0), (widgettest::Code{1, 15}));
        EXPECT_EQ (codeAt (image, c.width - 2, c.height - 2), (widgettest::Code{1, 15}));
        EXPECT_EQ (codeAt (image, c.width, c.height / 2).layer, -1);
        EXPECT_EQ (codeAt (image, c.width / 2, c.height).layer, -1);

        button->setState (juce::Button::buttonDown);
        EXPECT_EQ (codeAt (widgettest::render (*button), 1, 1), (widgettest::Code{1, 15}));

        ResizableEditor layout;
        layout.mfGuiScale = c.scale;
        layout.setScaledBarBounds (button.get(), 300, 1.0f);
        EXPECT_EQ (button->getBounds(), c.bar);
    }
}
} // namespace
