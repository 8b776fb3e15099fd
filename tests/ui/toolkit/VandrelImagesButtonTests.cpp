#include "ui/toolkit/VandrelImagesButton.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/WidgetTestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using widgettest::codedPicture;

class ImagesButtonTest : public guitest::GuiTest
{
protected:
    // A button with n states, state k drawn by pictures of layer k: normal
    // 20 x 10, over 22 x 11, down 24 x 12, so a picture is known by its size.
    static std::unique_ptr<VandrelImagesButton> makeButton (int numStates)
    {
        auto button = std::make_unique<VandrelImagesButton>();
        button->setNumStates (numStates);
        for (int k = 0; k < numStates; ++k)
            button->setStateImages (k, normalOf (k), codedPicture (k, 22, 11), codedPicture (k, 24, 12));
        return button;
    }
    static juce::Image normalOf (int k) { return codedPicture (k, 20, 10); }

    // The layer of the normal picture the framework button shows now.
    static int shownState (VandrelImagesButton& button)
    {
        const auto image = button.getNormalImage();
        return image.isValid() ? widgettest::codeAt (image, 0, 0).layer : -1;
    }
};

TEST_F (ImagesButtonTest, ClicksAndValuesStepThroughTheAllowedStates)
{
    enum Action
    {
        kClick,
        kSetValue
    };
    struct Case
    {
        const char* what;
        juce::Array<int> allowed;
        int numStates;
        double start; // set without notification
        Action action;
        double value;
        int expected;
    };
    const std::vector<Case> cases = {
        {"last allowed wraps to the first", {0, 2, 3}, 4, 3, kClick, 0, 0},
        {"a state not in the list steps to the first", {0, 2, 3}, 4, 1, kClick, 0, 0},
        {"the list's order, not the numbers", {0, 2, 3}, 4, 0, kClick, 0, 2},
        {"the list's order, middle", {0, 2, 3}, 4, 2, kClick, 0, 3},
        {"unordered list", {3, 1}, 4, 3, kClick, 0, 1},
        {"a value not allowed gives the first", {0, 2, 3}, 4, 0, kSetValue, 1, 0},
        {"an allowed value is kept", {0, 2, 3}, 4, 0, kSetValue, 2, 2},
        {"no list: increments", {}, 3, 0, kClick, 0, 1},
        {"no list: wraps at the count", {}, 3, 2, kClick, 0, 0},
        {"a value is truncated", {}, 3, 0, kSetValue, 2.9, 2},
        {"a NaN value is state 0", {}, 3, 2, kSetValue, std::nan (""), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto button = makeButton (c.numStates);
        // The start state is set before the list, which would refuse it.
        button->setValue (c.start, juce::dontSendNotification);
        button->setStateList (c.allowed);
        if (c.action == kClick)
            button->triggerClick();
        else
            button->setValue (c.value, juce::dontSendNotification);
        pumpMessages (10);
        EXPECT_EQ ((int)button->getValue(), c.expected);
        EXPECT_EQ (shownState (*button), c.expected) << "the shown pictures are the state's";
    }
}

TEST_F (ImagesButtonTest, ThreeStatesCycleUnderRealClicksAndListenersSeeTheNewState)
{
    auto button = makeButton (3);
    button->setBounds (5, 5, 20, 10);
    widgettest::ClickWindow window (*button);
    std::vector<int> seen;
    button->onClick = [&] { seen.push_back ((int)button->getValue()); };
    for (int i = 0; i < 4; ++i)
        window.click (*button);
    EXPECT_EQ (seen, (std::vector<int>{1, 2, 0, 1}));
}

TEST_F (ImagesButtonTest, ANotifiedValuePostsAClickThatStepsOn)
{
    auto button = makeButton (3);
    int clicks = 0;
    button->onClick = [&] { ++clicks; };
    button->setValue (1, juce::sendNotificationAsync);
    EXPECT_EQ (shownState (*button), 0) << "pictures wait for the click";
    ASSERT_TRUE (pumpUntil ([&] { return clicks == 1; }));
    EXPECT_EQ ((int)button->getValue(), 2);
    EXPECT_EQ (shownState (*button), 2);
}

TEST_F (ImagesButtonTest, PicturesAreReplacedOrAppendedByIndex)
{
    auto button = makeButton (3);
    // Index 5 on three sets appends a fourth, which state 3 shows.
    button->setStateImages (5, normalOf (7), normalOf (7), normalOf (7));
    button->setValue (3, juce::dontSendNotification);
    EXPECT_EQ (shownState (*button), 7);
    // State 5 has no pictures: empty, no crash.
    button->setValue (5, juce::dontSendNotification);
    EXPECT_FALSE (button->getNormalImage().isValid());
    EXPECT_FALSE (button->getCurrentImage().isValid());
    // Replacing the shown state's pictures shows them at once; another's not.
    button->setValue (1, juce::dontSendNotification);
    button->setStateImages (1, normalOf (9), normalOf (9), normalOf (9));
    EXPECT_EQ (shownState (*button), 9);
    button->setStateImages (2, normalOf (8), normalOf (8), normalOf (8));
    EXPECT_EQ (shownState (*button), 9);
    // A negative index changes nothing.
    button->setStateImages (-1, normalOf (6), normalOf (6), normalOf (6));
    EXPECT_EQ (shownState (*button), 9);
    // setNumStates drops every set.
    button->setNumStates (2);
    EXPECT_FALSE (button->getNormalImage().isValid());
}

// The layout sizes the button from the picture it shows now: the down
// picture while toggled on, else the normal one.
TEST_F (ImagesButtonTest, LayoutTakesTheShownPictureAtEveryScale)
{
    struct Case
    {
        float scale;
        bool on;
        juce::Rectangle<int> bounds;
    };
    const Case cases[] = {
        {0.5f, false, {16, 4, 10, 5}}, {0.75f, false, {25, 5, 15, 8}}, {1.0f, false, {33, 7, 20, 10}},
        {0.5f, true, {16, 4, 12, 6}},  {0.75f, true, {25, 5, 18, 9}},  {1.0f, true, {33, 7, 24, 12}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + (c.on ? " on" : " off"));
        auto button = makeButton (3);
        button->setToggleState (c.on, juce::dontSendNotification);
        ResizableEditor layout;
        layout.mfGuiScale = c.scale;
        layout.setScaledBoundsFromButtonImage (button.get(), 33, 7);
        EXPECT_EQ (button->getBounds(), c.bounds);
    }
}
} // namespace
