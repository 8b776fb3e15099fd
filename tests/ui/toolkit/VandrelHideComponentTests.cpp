#include "ui/toolkit/VandrelHideComponent.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/WidgetTestImages.h"

#include <gtest/gtest.h>

namespace
{
class HideComponentTest : public guitest::GuiTest
{
};

// The cover over a white control: its colour at its opacity, or at the
// colour's own alpha when the opacity is negative.
TEST_F (HideComponentTest, CoversWithItsColourAtItsOpacity)
{
    const struct
    {
        juce::uint32 colour;
        float opacity;
        juce::uint32 seen; // over white
    } cases[] = {
        {0xff808080, 0.5f, 0xffbfbfbf},                                   // half way from white to grey
        {0xff808080, -1.0f, 0xff808080}, {0x80000000, -1.0f, 0xff7f7f7f}, // the colour's own alpha
        {0x80000000, 1.0f, 0xff000000},  {0xff808080, 0.0f, 0xffffffff},
    };
    for (const auto& c : cases)
    {
        juce::Component control;
        control.setBounds (0, 0, 40, 20);
        VandrelHideComponent cover (juce::Colour (c.colour), c.opacity);
        control.addAndMakeVisible (cover);
        cover.setBounds (control.getLocalBounds());
        juce::Image image (juce::Image::ARGB, 40, 20, true);
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        control.paintEntireComponent (g, true);
        const auto pixel = image.getPixelAt (20, 10);
        EXPECT_NEAR (pixel.getRed(), juce::Colour (c.seen).getRed(), 1) << juce::String::toHexString ((int)c.colour);
        EXPECT_EQ (pixel.getAlpha(), 255);
    }
}
} // namespace
