// The embedded interface pictures: every toolkit picture at its size and
// frame count, strips whose frames really move, every embedded picture
// decodable, and an unknown name refused.
#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "ui/support/PictureChecks.h"
#include "ui/toolkit/InterfacePictures.h"

#include <gtest/gtest.h>

namespace
{
struct PictureCase
{
    const char* name;
    int frameWidth, frameHeight, numFrames;
};

// The toolkit's pictures; strips stack their frames vertically.
const PictureCase kToolkitPictures[] = {
    {"led_arcade_red.png", 17, 29, 1},      {"led_arcade_yellow.png", 17, 29, 1},  {"led_arcade_green.png", 17, 29, 1},
    {"led_channel_red.png", 28, 33, 1},     {"led_channel_orange.png", 28, 33, 1}, {"led_channel_green.png", 28, 33, 1},
    {"led_editor_green.png", 29, 32, 1},    {"vu_needle.png", 173, 127, 50},       {"wait_spinner.png", 64, 64, 31},
    {"download_progress.png", 103, 95, 31},
};

using picturecheck::frameOf;

using picturecheck::differingPixels;

TEST (InterfacePictures, ToolkitPicturesHaveTheirSizeAndFrames)
{
    for (const auto& c : kToolkitPictures)
    {
        SCOPED_TRACE (c.name);
        const auto strip = getInterfacePicture (c.name);
        ASSERT_TRUE (strip.isValid());
        EXPECT_EQ (strip.getWidth(), c.frameWidth);
        EXPECT_EQ (strip.getHeight(), c.frameHeight * c.numFrames);
        EXPECT_EQ (strip.getFormat(), juce::Image::ARGB);
        // Served from the cache: the second call shares the first's pixels.
        EXPECT_EQ (getInterfacePicture (c.name), strip);
    }
}

TEST (InterfacePictures, FilmStripFramesMove)
{
    // Every frame differs from the one before it, and the last from the
    // first: a strip never stands still or repeats a frame.
    for (const auto& c : kToolkitPictures)
    {
        if (c.numFrames == 1)
            continue;
        SCOPED_TRACE (c.name);
        const auto strip = getInterfacePicture (c.name);
        ASSERT_EQ (strip.getHeight(), c.frameHeight * c.numFrames);
        for (int frame = 1; frame < c.numFrames; ++frame)
            EXPECT_GT (
                differingPixels (frameOf (strip, c.frameHeight, frame - 1), frameOf (strip, c.frameHeight, frame)), 3)
                << "frame " << frame;
        EXPECT_GT (differingPixels (frameOf (strip, c.frameHeight, 0), frameOf (strip, c.frameHeight, c.numFrames - 1)),
                   20);
    }
}

TEST (InterfacePictures, NeedleRestsAtTheLeftAndEndsAtTheRight)
{
    // Where the first frame is darker than the last lies the needle at rest,
    // where the last is darker the needle at full scale.
    const auto strip = getInterfacePicture ("vu_needle.png");
    ASSERT_TRUE (strip.isValid());
    const auto rest = frameOf (strip, 127, 0), full = frameOf (strip, 127, 49);
    double restX = 0, fullX = 0;
    int restCount = 0, fullCount = 0;
    for (int y = 0; y < 127; ++y)
        for (int x = 0; x < 173; ++x)
        {
            const float d = full.getPixelAt (x, y).getBrightness() - rest.getPixelAt (x, y).getBrightness();
            if (d > 0.3f)
                restX += x, ++restCount;
            else if (d < -0.3f)
                fullX += x, ++fullCount;
        }
    ASSERT_GT (restCount, 20);
    ASSERT_GT (fullCount, 20);
    EXPECT_LT (restX / restCount, 173 / 2.0 - 20);
    EXPECT_GT (fullX / fullCount, 173 / 2.0 + 20);
}

TEST (InterfacePictures, EveryEmbeddedPictureDecodes)
{
    const auto names = getEmbeddedPictureNames();
    for (const auto& c : kToolkitPictures)
        EXPECT_TRUE (names.contains (c.name)) << c.name;
    for (const auto& name : names)
    {
        SCOPED_TRACE (name);
        EXPECT_TRUE (name.endsWith (".png"));
        const auto image = getInterfacePicture (name);
        ASSERT_TRUE (image.isValid());
        EXPECT_GT (image.getWidth(), 0);
        EXPECT_GT (image.getHeight(), 0);
    }
}

TEST (InterfacePictures, UnknownNameGivesNullImageAndLogLine)
{
    for (const juce::String name :
         {"no_such_picture.png", "", "led_editor_green", "LED_EDITOR_GREEN.PNG", "../led_editor_green.png"})
    {
        SCOPED_TRACE (name);
        const int before = getLogTextCopy().length();
        EXPECT_FALSE (getInterfacePicture (name).isValid());
        EXPECT_TRUE (getLogTextCopy().substring (before).contains ("\"" + name + "\""));
    }
}

TEST (InterfacePictureFrames, AFrameIsItsBandOfTheStripAndAMissingStripGivesNone)
{
    // Four bands of two rows, each its own colour.
    const juce::Colour colours[] = {juce::Colours::red, juce::Colours::green, juce::Colours::blue,
                                    juce::Colours::white};
    juce::Image strip (juce::Image::ARGB, 3, 8, true);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 3; ++x)
            strip.setPixelAt (x, y, colours[y / 2]);
    for (int i = 0; i < 4; ++i)
    {
        const auto frame = interfacepictures::frameOf (strip, 4, i);
        ASSERT_EQ (frame.getBounds(), juce::Rectangle<int> (0, 0, 3, 2)) << i;
        EXPECT_EQ (frame.getPixelAt (0, 0), colours[i]) << i;
        EXPECT_EQ (frame.getPixelAt (2, 1), colours[i]) << i;
    }
    // A copy: drawing into the strip later leaves the frame as it was.
    const auto kept = interfacepictures::frameOf (strip, 4, 1);
    strip.clear (strip.getBounds());
    EXPECT_EQ (kept.getPixelAt (1, 1), colours[1]);

    EXPECT_FALSE (interfacepictures::frameOf (juce::Image(), 4, 0).isValid());
    EXPECT_FALSE (interfacepictures::frameOf (strip, 0, 0).isValid());
    EXPECT_FALSE (interfacepictures::frameOf ("no_such_picture.png", 2, 0).isValid());

    juce::Image opaque (juce::Image::RGB, 2, 2, false);
    opaque.clear (opaque.getBounds(), juce::Colours::red);
    const auto faded = interfacepictures::withAlphaScaled (opaque, 0.5f);
    EXPECT_EQ (faded.getFormat(), juce::Image::ARGB);
    EXPECT_NEAR (faded.getPixelAt (1, 1).getAlpha(), 128, 1);
    EXPECT_EQ (opaque.getPixelAt (1, 1).getAlpha(), 255) << "the original stays opaque";
    EXPECT_FALSE (interfacepictures::withAlphaScaled (juce::Image(), 0.5f).isValid());
}
} // namespace
