// The editors' embedded pictures: each at the size and frame count its
// widget cuts it by, state frames that look different, panels without holes,
// clear parts where other controls or text show through, and knob sockets
// where the layout places the knobs.
#include "ui/support/PictureChecks.h"
#include "ui/toolkit/InterfacePictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
struct PictureCase
{
    std::string name;
    int frameWidth, frameHeight, numFrames;
};

std::vector<PictureCase> editorPictures()
{
    std::vector<PictureCase> cases = {
        // Dialog frame and its windows.
        {"dialog_upper_banner.png", 610, 95, 1},
        {"dialog_bottom_banner.png", 610, 48, 1},
        {"dialog_main_background.png", 1000, 1000, 1},
        {"dialog_logo.png", 300, 80, 1},
        {"update_dialog_background.png", 1108, 868, 1},
        {"update_button.png", 112, 26, 2},
        // Simulation interface.
        {"simulation_background.png", 1990, 1020, 1},
        {"compare_button.png", 109, 33, 4},
        {"save_button.png", 109, 32, 2},
        {"convert_button.png", 124, 26, 2},
        {"online_indicator.png", 182, 75, 1},
        {"offline_indicator.png", 182, 75, 1},
        {"menu_button.png", 123, 31, 2},
        {"vendaria_button.png", 167, 70, 2},
        {"vendaria_button_pressed.png", 166, 69, 2},
        // Channel editor.
        {"switch_onoff.png", 57, 28, 4},
        {"eq_onoff_button.png", 61, 34, 4},
        {"eq_expand_button.png", 42, 37, 4},
        {"exciter_onoff_button.png", 88, 34, 4},
        {"comp_onoff_button.png", 88, 34, 4},
        {"reverb_onoff_button.png", 88, 34, 4},
        {"toggle_switch.png", 31, 57, 2},
        {"eq_switch_positions.png", 58, 36, 3},
        {"eq_background_guitar.png", 491, 681, 1},
        {"eq_background_bass.png", 491, 681, 1},
        {"eq_background_parametric.png", 491, 681, 1},
        {"eq_expanded.png", 491, 681, 1},
        {"cab_header.png", 524, 108, 1},
        {"cart_button.png", 86, 77, 6},
        {"checkout_button.png", 86, 77, 3},
        {"view_cart_button.png", 86, 77, 3},
        {"info_button.png", 45, 44, 3},
        {"info_back_button.png", 30, 30, 3},
        {"favourite_button.png", 41, 40, 6},
        {"cab_details_background.png", 524, 405, 1},
        {"cab_details_default.png", 326, 346, 1},
        {"filter_separation.png", 175, 105, 1},
        {"search_clear.png", 19, 19, 1},
        {"search_magnifier.png", 30, 24, 1},
        {"wait_spinner.png", 64, 64, 31},
        {"arrow_left.png", 15, 17, 1},
        {"arrow_right.png", 15, 17, 1},
        {"store_badge_computer.png", 260, 64, 1},
        {"store_badge_online.png", 260, 64, 1},
        {"store_help.png", 24, 24, 1},
        {"cabinet_menu_online_icon.png", 32, 32, 1},
        {"cab_default_front.png", 341, 360, 1},
        {"cab_default_back.png", 341, 360, 1},
        {"cab_default_thumb.png", 136, 144, 1},
        {"user_impulse_thumb.png", 136, 144, 1},
        {"impulse_room.png", 522, 408, 1},
        // Microphone positioner.
        {"positioner_overlay.png", 524, 405, 1},
        {"mic_stand.png", 129, 109, 1},
        // Mixer: the pair row at each GUI scale.
        {"mixer_pair_background_50.png", 816, 57, 1},
        {"mixer_pair_background_75.png", 1224, 84, 1},
        {"mixer_pair_background_100.png", 1632, 112, 1},
        {"mixer_selection.png", 760, 104, 1},
        {"mixer_line_number.png", 26, 52, 1},
        {"mixer_onoff.png", 46, 46, 4},
        {"mixer_mute.png", 54, 28, 4},
        {"mixer_solo.png", 54, 28, 4},
        {"mixer_insert.png", 40, 24, 2},
        {"mixer_delete.png", 40, 24, 2},
        {"mixer_link.png", 56, 30, 2},
    };
    // Families of pictures, one per social button, size button, tube model,
    // microphone type, room, positioner microphone and mixer stage.
    for (int i = 1; i <= 4; ++i)
        cases.push_back ({"dialog_social_" + std::to_string (i) + ".png", 32, 32, 1});
    for (int i = 0; i < 3; ++i)
        cases.push_back ({"gui_size_button_" + std::to_string (i) + ".png", 43, 29, 4});
    for (int i = 0; i < 8; ++i)
        cases.push_back ({"power_amp_model_" + std::to_string (i) + ".png", 140, 140, 1});
    for (int i = 0; i < 4; ++i)
    {
        cases.push_back ({"mic_large_" + std::to_string (i) + ".png", 128, 128, 1});
        cases.push_back ({"mic_small_" + std::to_string (i) + ".png", 60, 60, 1});
    }
    const char* const rooms[] = {"studio_a", "studio_b", "basement",  "loft",  "hall_a",
                                 "hall_b",   "crypt",    "cathedral", "custom"};
    for (int i = 0; i < 9; ++i)
        cases.push_back ({"room_" + std::to_string (i) + "_" + rooms[i] + ".png", 524, 405, 1});
    for (int i = 0; i < 6; ++i)
    {
        const int size = i % 2 == 0 ? 60 : 128;
        cases.push_back ({"positioner_mic_" + std::to_string (i) + ".png", size, size, 1});
    }
    for (int i = 0; i < 6; ++i)
        cases.push_back ({"mixer_stage_" + std::to_string (i) + ".png", 48, 28, 4});
    return cases;
}

juce::Image picture (const std::string& name)
{
    return getInterfacePicture (juce::String (name));
}

using picturecheck::frameOf;

using picturecheck::differingPixels;

float luma (juce::Colour c)
{
    return 0.299f * c.getRed() + 0.587f * c.getGreen() + 0.114f * c.getBlue();
}

int maxAlphaIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int alpha = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            alpha = std::max (alpha, (int)image.getPixelAt (x, y).getAlpha());
    return alpha;
}

TEST (EditorPictures, EveryPictureHasItsSizeAndFrameCount)
{
    for (const auto& c : editorPictures())
    {
        SCOPED_TRACE (c.name);
        const auto strip = picture (c.name);
        ASSERT_TRUE (strip.isValid());
        EXPECT_EQ (strip.getWidth(), c.frameWidth);
        EXPECT_EQ (strip.getHeight(), c.frameHeight * c.numFrames);
    }
}

// A button whose over or pressed picture equals its normal one gives no
// feedback; a switch whose positions look alike hides its state.
TEST (EditorPictures, EveryFrameOfAStripLooksDifferent)
{
    for (const auto& c : editorPictures())
    {
        if (c.numFrames < 2)
            continue;
        SCOPED_TRACE (c.name);
        const auto strip = picture (c.name);
        ASSERT_TRUE (strip.isValid());
        const int enough = std::max (8, c.frameWidth * c.frameHeight / 100);
        for (int a = 0; a < c.numFrames; ++a)
            for (int b = a + 1; b < c.numFrames; ++b)
                EXPECT_GE (differingPixels (frameOf (strip, c.frameHeight, a), frameOf (strip, c.frameHeight, b)),
                           enough)
                    << "frames " << a << " and " << b;
    }
}

// Panels are the backmost layer of their editor: a transparent pixel would
// show whatever was drawn there before.
TEST (EditorPictures, PanelsHaveNoTransparentPixels)
{
    std::vector<std::string> panels = {"simulation_background.png",
                                       "eq_background_guitar.png",
                                       "eq_background_bass.png",
                                       "eq_background_parametric.png",
                                       "eq_expanded.png",
                                       "cab_details_background.png",
                                       "update_dialog_background.png",
                                       "dialog_upper_banner.png",
                                       "dialog_bottom_banner.png",
                                       "dialog_main_background.png",
                                       "impulse_room.png",
                                       "mixer_pair_background_50.png",
                                       "mixer_pair_background_75.png",
                                       "mixer_pair_background_100.png"};
    for (const auto& c : editorPictures())
        if (c.name.rfind ("room_", 0) == 0)
            panels.push_back (c.name);
    for (const auto& name : panels)
    {
        SCOPED_TRACE (name);
        const auto image = picture (name);
        ASSERT_TRUE (image.isValid());
        int holes = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                holes += image.getPixelAt (x, y).getAlpha() < 255 ? 1 : 0;
        EXPECT_EQ (holes, 0);
    }
}

TEST (EditorPictures, DialogMainAreaIsPlainWhite)
{
    const auto image = picture ("dialog_main_background.png");
    ASSERT_TRUE (image.isValid());
    for (int y = 0; y < image.getHeight(); y += 7)
        for (int x = 0; x < image.getWidth(); x += 7)
            ASSERT_EQ (image.getPixelAt (x, y).getARGB(), 0xffffffffu) << x << ", " << y;
}

// Where another control or text lies on a picture, the picture stays clear.
TEST (EditorPictures, OverlaysLeaveRoomForWhatShowsThrough)
{
    struct ClearArea
    {
        const char* name;
        juce::Rectangle<int> area;
        int maxAlpha;
    };
    const ClearArea cases[] = {
        // The two digits the mixer writes left-justified under the frame (boxes at
        // (5, 3) and (5, 28), 20 x 20).
        {"mixer_line_number.png", {6, 5, 14, 16}, 40},
        {"mixer_line_number.png", {6, 30, 14, 16}, 40},
        // The selected line's controls inside the selection frame.
        {"mixer_selection.png", {30, 20, 700, 64}, 0},
        // The room behind the header's lower part and the overlay's middle.
        {"cab_header.png", {0, 100, 524, 8}, 40},
        {"positioner_overlay.png", {200, 150, 124, 100}, 60},
        // The model box and the browser column next to the tube picture.
        {"power_amp_model_0.png", {100, 0, 40, 140}, 0},
        {"power_amp_model_7.png", {0, 100, 140, 40}, 0},
        // The filter buttons between the separation lines.
        {"filter_separation.png", {0, 30, 68, 70}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto image = picture (c.name);
        ASSERT_TRUE (image.isValid());
        EXPECT_LE (maxAlphaIn (image, c.area), c.maxAlpha);
    }
}

// The positioner stretches row 63 of the stand over the height of the
// cabinet's offset: that row must be the pole alone, like its neighbours, or
// the stretch shows a smear.
TEST (EditorPictures, StandStretchesWithoutASeam)
{
    const auto stand = picture ("mic_stand.png");
    ASSERT_TRUE (stand.isValid());
    const auto row = [&stand] (int y) { return stand.getClippedImage ({0, y, stand.getWidth(), 1}); };
    EXPECT_GT (maxAlphaIn (stand, {0, 63, stand.getWidth(), 1}), 200);
    for (int y : {61, 62, 64, 65})
        EXPECT_EQ (differingPixels (row (63), row (y)), 0) << "row " << y;
}

// The knobs are drawn by the look and feel over the background: each must
// find a dark socket under its centre and the bright middle tick of its scale
// straight above it.
TEST (EditorPictures, KnobsLandOnTheirSockets)
{
    struct Knob
    {
        const char* picture;
        int originX, originY; // the picture's place in the editor
        int x, y;             // the knob's bounds' corner in the editor
        int radius;           // 32 for the 68 x 104 knobs, 41 for the level knobs
        int centreDy;         // 42 or 48: the rotary part's centre below the corner
    };
    std::vector<Knob> knobs = {
        {"simulation_background.png", 0, 0, 129, 649, 41, 48}, {"simulation_background.png", 0, 0, 1771, 649, 41, 48},
        {"simulation_background.png", 0, 0, 310, 308, 32, 42}, {"simulation_background.png", 0, 0, 310, 406, 32, 42},
        {"simulation_background.png", 0, 0, 310, 504, 32, 42},
    };
    for (int x : {639, 737, 939, 1036, 1135})
        knobs.push_back ({"simulation_background.png", 0, 0, x, 670, 32, 42});
    for (const char* eq : {"eq_background_guitar.png", "eq_background_bass.png", "eq_background_parametric.png"})
    {
        for (int i = 0; i < 6; ++i)
            knobs.push_back ({eq, 1227, 84, 1240, 178 + 98 * i, 32, 42});
        for (int y : {178, 276})
            knobs.push_back ({eq, 1227, 84, 1344, y, 32, 42});
        for (int y : {178, 276, 374, 472, 570})
            knobs.push_back ({eq, 1227, 84, 1449, y, 32, 42});
        for (int y : {276, 374, 472, 570})
            knobs.push_back ({eq, 1227, 84, 1613, y, 32, 42});
    }
    for (int i = 0; i < 6; ++i)
    {
        knobs.push_back ({"eq_expanded.png", 1227, 84, 1240, 178 + 98 * i, 32, 42});
        knobs.push_back ({"eq_expanded.png", 1227, 84, 1539, 178 + 98 * i, 32, 42});
    }
    for (int i = 1; i <= 4; ++i)
        knobs.push_back ({"eq_expanded.png", 1227, 84, 1390, 276 + 98 * (i - 1), 32, 42});
    // The mixer's pan and volume knobs of both lines, on the pair row drawn at (123, 7).
    for (int x : {676, 774, 1501, 1599})
        knobs.push_back ({"mixer_pair_background_100.png", 123, 7, x, 25, 32, 42});

    for (const auto& k : knobs)
    {
        SCOPED_TRACE (std::string (k.picture) + " knob at " + std::to_string (k.x) + ", " + std::to_string (k.y));
        const auto image = picture (k.picture);
        ASSERT_TRUE (image.isValid());
        const int cx = k.x + 34 + (k.radius == 41 ? 9 : 0) - k.originX;
        const int cy = k.y + k.centreDy - k.originY;
        EXPECT_LT (luma (image.getPixelAt (cx, cy)), 45.0f);
        EXPECT_GT (luma (image.getPixelAt (cx, cy - k.radius - 7)), 120.0f);
    }
}
} // namespace
