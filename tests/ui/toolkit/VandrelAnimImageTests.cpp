#include "ui/toolkit/VandrelAnimImage.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/WidgetTestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
class AnimImageTest : public guitest::GuiTest
{
};

TEST_F (AnimImageTest, PlaysThirtyOneFramesAndStartsAgain)
{
    VandrelAnimImage wait ("Wait Icon");
    wait.setFilmStrip (widgettest::codedStrip (1, 31, 64, 64));
    EXPECT_EQ (wait.getFrameWidth(), 64);
    EXPECT_EQ (wait.getFrameHeight(), 64);
    std::vector<int> frames;
    for (int i = 0; i < 33; ++i)
    {
        frames.push_back (wait.getCurrentFrame());
        wait.nextFrame();
    }
    std::vector<int> expected;
    for (int i = 0; i < 33; ++i)
        expected.push_back (i % 31);
    EXPECT_EQ (frames, expected);

    // A strip whose height is no multiple of 31 still cuts whole frames.
    VandrelAnimImage odd ("odd");
    odd.setFilmStrip (widgettest::codedStrip (1, 31, 10, 10).getClippedImage ({0, 0, 10, 309}));
    EXPECT_EQ (odd.getFrameHeight(), 9);

    // Without a strip it neither draws nor moves past frame 0.
    VandrelAnimImage bare ("bare");
    bare.nextFrame();
    EXPECT_EQ (bare.getCurrentFrame(), 0);
    bare.setBounds (0, 0, 20, 20);
    EXPECT_TRUE (widgettest::isBlank (widgettest::render (bare)));
}

// The frame is stretched over the component, whatever its size (the store
// shows the wait strip at 0.7 of its size).
TEST_F (AnimImageTest, TimerAdvancesAndTheFrameFillsTheComponent)
{
    VandrelAnimImage wait ("Wait Icon");
    wait.setFilmStrip (widgettest::codedStrip (1, 31, 64, 64));
    for (const auto size : {32, 45, 64})
    {
        wait.setBounds (0, 0, size, size);
        const auto image = widgettest::render (wait);
        EXPECT_EQ (widgettest::codeAt (image, 1, 1), (widgettest::Code{1, wait.getCurrentFrame()})) << size;
        EXPECT_EQ (widgettest::codeAt (image, size - 2, size - 2), (widgettest::Code{1, wait.getCurrentFrame()}))
            << size;
    }
    wait.startTimer (5);
    EXPECT_TRUE (pumpUntil ([&] { return wait.getCurrentFrame() >= 3; }, 2000));
    wait.stopTimer();
    const int stopped = wait.getCurrentFrame();
    pumpMessages (30);
    EXPECT_EQ (wait.getCurrentFrame(), stopped);
}
} // namespace
