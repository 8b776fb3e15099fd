#include "ui/toolkit/VandrelDrawableButton.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/WidgetTestImages.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using widgettest::codedPicture;

class DrawableButtonTest : public guitest::GuiTest
{
protected:
    // Picture number k: a 30 x 20 picture of layer k.
    static juce::Image picture (int k) { return codedPicture (k, 30, 20); }

    // The number of the picture a drawable shows; -1 for none or an empty one.
    static int pictureOf (const juce::Drawable* drawable)
    {
        const auto* image = dynamic_cast<const juce::DrawableImage*> (drawable);
        if (image == nullptr || !image->getImage().isValid())
            return -1;
        return widgettest::codeAt (image->getImage(), 0, 0).layer;
    }

    // What the button draws normally, under the mouse and pressed, with the
    // toggle state off and then on: six picture numbers.
    static std::vector<int> shownPictures (VandrelDrawableButton& button)
    {
        std::vector<int> shown;
        for (bool on : {false, true})
        {
            button.setToggleState (on, juce::dontSendNotification);
            shown.push_back (pictureOf (button.getNormalImage()));
            shown.push_back (pictureOf (button.getOverImage()));
            shown.push_back (pictureOf (button.getDownImage()));
        }
        button.setToggleState (false, juce::dontSendNotification);
        return shown;
    }
};

TEST_F (DrawableButtonTest, EachSetterFillsTheSixSlotsAsTheButtonKindNeeds)
{
    struct Case
    {
        const char* what;
        bool toggling;
        std::function<void (VandrelDrawableButton&)> set;
        // off: normal, over, down; on: normal, over, down
        std::vector<int> shown;
    };
    const std::vector<Case> cases = {
        {"all six",
         true,
         [] (auto& b)
         { b.setAllImages (picture (1), picture (2), picture (3), picture (4), picture (5), picture (6)); },
         {1, 2, 3, 4, 5, 6}},
        // The on slots are empty: the framework falls back to the off
        // pictures (pressed while on, to the over picture).
        {"button pictures",
         true,
         [] (auto& b) { b.setButtonImages (picture (1), picture (2), picture (3)); },
         {1, 2, 3, 1, 2, 2}},
        {"toggle pictures",
         true,
         [] (auto& b) { b.setToggleImages (picture (1), picture (2), picture (3), picture (4)); },
         {1, 1, 3, 2, 2, 4}},
        {"off/on, toggling", true, [] (auto& b) { b.setOffOnImages (picture (1), picture (2)); }, {1, 1, 1, 2, 2, 2}},
        // A push button shows off normally and under the mouse, on while pressed.
        {"off/on, push", false, [] (auto& b) { b.setOffOnImages (picture (1), picture (2)); }, {1, 1, 2, 1, 1, 1}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VandrelDrawableButton button ("button");
        button.setClickingTogglesState (c.toggling);
        // Earlier pictures are all replaced.
        button.setAllImages (picture (9), picture (9), picture (9), picture (9), picture (9), picture (9));
        c.set (button);
        EXPECT_EQ (shownPictures (button), c.shown);
        EXPECT_EQ (pictureOf (button.getCurrentImage()), c.shown[0]) << "the shown drawable is chosen again";
    }
}

TEST_F (DrawableButtonTest, ValueIsTheToggleStateAndAClickTogglesIt)
{
    VandrelDrawableButton button ("button");
    button.setOffOnImages (picture (1), picture (2));
    button.setBounds (5, 5, 30, 20);
    widgettest::ClickWindow window (button);
    const struct
    {
        double value;
        double read;
    } cases[] = {{1.0, 1.0}, {0.0, 0.0}, {-0.5, 1.0}, {2.0, 1.0}, {0.0, 0.0}};
    for (const auto& c : cases)
    {
        button.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (button.getValue(), c.read) << c.value;
    }
    int changes = 0;
    button.onClick = [&] { ++changes; };
    window.click (button);
    EXPECT_EQ (button.getValue(), 1.0);
    EXPECT_EQ (pictureOf (button.getNormalImage()), 2);
    window.click (button);
    EXPECT_EQ (button.getValue(), 0.0);
    EXPECT_EQ (changes, 2);
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (button.getEdgeIndent(), 0);
}

TEST_F (DrawableButtonTest, CaptionLiesOverTheButtonAndLetsClicksThrough)
{
    VandrelDrawableButton plain ("plain");
    plain.setCaptionText ("ignored without a caption");
    EXPECT_EQ (plain.getCaptionLabel(), nullptr);

    struct Case
    {
        float scale;
        juce::Rectangle<int> button;
        float fontHeight;
    };
    // Picture 30 x 20 at nominal (101, 700).
    const Case cases[] = {
        {0.5f, {50, 350, 15, 10}, 18.0f}, {0.75f, {76, 525, 22, 15}, 27.0f}, {1.0f, {101, 700, 30, 20}, 36.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        VandrelDrawableButton button ("caption button");
        button.setClickingTogglesState (false);
        button.setButtonImages (picture (1), picture (2), picture (3));
        button.setCaption ("caption", "LOAD");
        button.setCaptionText ("SAVE");
        auto* caption = button.getCaptionLabel();
        ASSERT_NE (caption, nullptr);
        EXPECT_EQ (caption->getName(), "caption");
        EXPECT_EQ (caption->getText(), "SAVE");
        EXPECT_TRUE (caption->isVisible());
        EXPECT_EQ (caption->getJustificationType(), juce::Justification (juce::Justification::centred));
        EXPECT_EQ (caption->getParentComponent(), &button);

        ResizableEditor layout;
        layout.mfGuiScale = c.scale;
        layout.setScaledCaptionButtonBounds (&button, 101);
        EXPECT_EQ (button.getBounds(), c.button);
        EXPECT_EQ (caption->getBounds(), c.button.withZeroOrigin());
        EXPECT_FLOAT_EQ (caption->getFont().getHeight(), c.fontHeight);

        // A click on the caption reaches the button, and the caption stays
        // in front of the drawable the press brings in.
        int clicks = 0;
        button.onClick = [&] { ++clicks; };
        widgettest::ClickWindow window (button);
        window.click (*caption);
        EXPECT_EQ (clicks, 1);
        EXPECT_EQ (button.getChildComponent (button.getNumChildComponents() - 1), caption);
    }
}
} // namespace
