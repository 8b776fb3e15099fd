// One page of every picture widget in its main states, at each GUI scale,
// written as a snapshot for a person to look at.
#include "core/InterfaceResources.h"
#include "ui/support/GuiFixture.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PowerAmpSlider.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/VandrelAnimButton.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelImagesButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"
#include "ui/toolkit/VandrelRotaryVuMeter.h"
#include "ui/toolkit/VandrelTextLabel.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// Frame k of a vertical strip of n frames.
juce::Image frameOf (const juce::Image& strip, int k, int n)
{
    // Integer division drops leftover rows: a strip 162 high cut in 4 gives frames of 40, and
    // frame 2 starts at row 80. A null image has height 0, so this line is harmless before the
    // validity test, but n must not be 0. The clipped image shares the strip's pixels instead of
    // copying them.
    const int h = strip.getHeight() / n;
    return strip.isValid() ? strip.getClippedImage ({0, k * h, strip.getWidth(), h}) : juce::Image();
}

// The meter's well as an editor's page shows it: a dark recess with every
// LED's lens drawn unlit, so the lit LED pictures fall onto their lenses.
juce::Image meterWell (int width, int height, float scale, int spacing, const std::vector<juce::Image>& leds)
{
    // The picture is made at its final pixel size and cleared to transparent, so the corners
    // outside the rounded rectangle let the page show through.
    juce::Image well (juce::Image::ARGB, scaleCoordinate (width, scale), scaleCoordinate (height, scale), true);
    juce::Graphics g (well);
    g.setColour (juce::Colour (0xff0d0e10));
    g.fillRoundedRectangle (well.getBounds().toFloat(), 3.0f * scale);
    for (size_t i = 0; i < leds.size(); ++i)
    {
        const auto& led = leds[i];
        // The opacity applies to the drawImage call below. The 0.18 keeps a lens visible yet far
        // darker than the same picture drawn lit.
        g.setOpacity (0.18f);
        // The whole offset is scaled, not the spacing alone, so a rounding error does not grow
        // with i. With a spacing of 20, LED 9 starts at 180 before scaling.
        g.drawImage (led, 0, scaleCoordinate ((int)i * spacing, scale), scaleCoordinate (led.getWidth(), scale),
                     scaleCoordinate (led.getHeight(), scale), 0, 0, led.getWidth(), led.getHeight());
    }
    return well;
}

// Builds its widgets once in the constructor, in unscaled page coordinates that are converted on
// placement, and paints only the background, captions and dividers itself. The widgets are raw
// pointers held as child components, and the destructor deletes them.
class WidgetPage : public juce::Component, public ResizableEditor
{
public:
    explicit WidgetPage (float scale)
    {
        // Must come first: the page size and everything the build methods place or draw depend on
        // this scale.
        mfGuiScale = scale;
        setLookAndFeel (&mLookAndFeel);
        setSize (scaled (kWidth), scaled (kHeight));
        buildButtons();
        buildMeters();
        buildPictureWidgets();
    }

    ~WidgetPage() override
    {
        // The children go first, while the look-and-feel and the progress values they were given
        // still exist. Then the page lets go of the look-and-feel, because that member is
        // destroyed before the Component base, which would otherwise still refer to it.
        deleteAllChildren();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        // Both gradient points have x = 0, so the colour changes only from top to bottom, over the
        // full height at any scale.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff2a2c31), 0.0f, 0.0f, juce::Colour (0xff17181b), 0.0f,
                                                 (float)getHeight(), false));
        g.fillAll();
        auto font = getEmbeddedFont (4, false);
        font.setHeight (scaleFontHeight (20.0f, mfGuiScale));
        g.setFont (font);
        for (const auto& caption : mCaptions)
        {
            // Colour and font are set again for every caption, since headings and small captions
            // share one list and may follow each other in any order.
            g.setColour (caption.heading ? juce::Colour (0xffe6e8ec) : juce::Colour (0xff9097a3));
            if (!caption.heading)
            {
                auto small = getEmbeddedFont (2, false);
                small.setHeight (scaleFontHeight (14.0f, mfGuiScale));
                g.setFont (small);
            }
            else
                g.setFont (font);
            // Captions keep unscaled coordinates until here. A small caption has 260 units of
            // width and a heading 600; longer text is shortened with an ellipsis.
            g.drawText (caption.text, scaled (caption.x), scaled (caption.y), scaled (caption.heading ? 600 : 260),
                        scaled (22), juce::Justification::centredLeft);
        }
        g.setColour (juce::Colour (0x22ffffff));
        // The dividers lie 16 units above the METERS heading at 276 and the third heading at 576,
        // so moving a section means changing these numbers too. The jmax keeps a line one pixel
        // thick where its scaled height would round to 0.
        for (int y : {260, 560})
            g.fillRect (scaled (20), scaled (y), scaled (kWidth - 40), juce::jmax (1, scaled (1)));
    }

    // These three lists let the test reach the widgets and own nothing; the pointers die with the
    // page. Their order is the order of building, and the test relies on it: meters 0 to 2 are the
    // channel meters, 3 and 4 the Arcade ones, 5 and 6 gain reduction.
    std::vector<VandrelVUMeter*> mMeters;
    std::vector<VandrelRotaryVuMeter*> mNeedles;
    std::vector<VandrelAnimButton*> mAnimButtons;

private:
    // The page size at scale 1. The test's table holds the scaled results as plain numbers, so a
    // change here needs one there.
    static constexpr int kWidth = 1500;
    static constexpr int kHeight = 960;

    struct Caption
    {
        juce::String text;
        int x, y;
        bool heading;
    };

    template <typename T>
    T* add (T* component)
    {
        // Adding a raw pointer does not by itself pass ownership; the component lives until the
        // destructor's deleteAllChildren. Later additions lie in front of earlier ones.
        addAndMakeVisible (component);
        return component;
    }

    void caption (const juce::String& text, int x, int y, bool heading = false)
    {
        // Only stores the text; paint draws it, so captions lie behind the child widgets.
        mCaptions.push_back ({text, x, y, heading});
    }

    void buildButtons()
    {
        caption ("BUTTONS", 30, 16, true);

        // A three-position switch: one button per state.
        const auto positions = getInterfacePicture ("eq_switch_positions.png");
        caption ("images button, states A B C", 30, 50);
        for (int state = 0; state < 3; ++state)
        {
            auto* button = add (new VandrelImagesButton());
            for (int k = 0; k < 3; ++k)
            {
                const auto picture = frameOf (positions, k, 3);
                // Each button receives the pictures of all three values, and setValue then picks
                // the one to show. The same picture is passed three times, so the remaining
                // arguments make no visible difference.
                button->setStateImages (k, picture, picture, picture);
            }
            button->setValue (state, juce::dontSendNotification);
            setScaledBoundsFromButtonImage (button, 30 + state * 80, 80);
        }

        const auto solo = getInterfacePicture ("mixer_solo.png");
        caption ("toggle off / on", 290, 50);
        for (int on = 0; on < 2; ++on)
        {
            auto* button = add (new VandrelDrawableButton ("solo"));
            button->setToggleImages (frameOf (solo, 0, 4), frameOf (solo, 1, 4), frameOf (solo, 2, 4),
                                     frameOf (solo, 3, 4));
            button->setValue (on, juce::dontSendNotification);
            setScaledBoundsFromImage (button, 290 + on * 70, 80, 1.0f);
        }

        const auto save = getInterfacePicture ("save_button.png");
        caption ("push button, up / down", 450, 50);
        for (int down = 0; down < 2; ++down)
        {
            auto* button = add (new VandrelDrawableButton ("save"));
            // A click would not flip this button's value, so the second copy is put in the pressed
            // state directly instead of being given a value.
            button->setClickingTogglesState (false);
            button->setOffOnImages (frameOf (save, 0, 2), frameOf (save, 1, 2));
            if (down == 1)
                button->setState (juce::Button::buttonDown);
            setScaledBoundsFromImage (button, 450 + down * 125, 80, 1.0f);
        }

        const auto onOff = getInterfacePicture ("comp_onoff_button.png");
        caption ("on/off switches", 720, 50);
        for (int k = 0; k < 4; ++k)
        {
            auto* button = add (new VandrelDrawableButton ("comp"));
            button->setToggleImages (frameOf (onOff, 0, 4), frameOf (onOff, 1, 4), frameOf (onOff, 2, 4),
                                     frameOf (onOff, 3, 4));
            // The four buttons cover each pairing of value and press: k = 0 and 1 are values 0 and
            // 1 released, k = 2 and 3 are values 0 and 1 held down.
            button->setValue (k % 2, juce::dontSendNotification);
            if (k >= 2)
                button->setState (juce::Button::buttonDown);
            setScaledBoundsFromImage (button, 720 + k * 100, 80, 1.0f);
        }

        caption ("greyed out", 1140, 50);
        auto* covered = add (new VandrelDrawableButton ("comp"));
        covered->setToggleImages (frameOf (onOff, 0, 4), frameOf (onOff, 1, 4), frameOf (onOff, 2, 4),
                                  frameOf (onOff, 3, 4));
        covered->setValue (1, juce::dontSendNotification);
        setScaledBoundsFromImage (covered, 1140, 80, 1.0f);
        // Added after the button it dims, so it lies in front. Its bounds are copied from that
        // button, which must therefore be placed first.
        auto* cover = add (new VandrelHideComponent (juce::Colour (0xff1c1d20), 0.6f));
        cover->setBounds (covered->getBounds());

        caption ("film-strip button at 0, 0.5 and 1", 30, 140);
        const auto progress = getInterfacePicture ("download_progress.png");
        for (int k = 0; k < 3; ++k)
        {
            // The values are 0, 0.5 and 1. The button is given the address of the element, so the
            // values sit in a member that outlives the loop. The value is written before
            // updateFrame is called, and the test expects frame 15 for 0.5.
            mProgress[k] = 0.5 * k;
            auto* button = add (new VandrelAnimButton ("Download", &mProgress[k]));
            button->setFilmStrip (progress);
            button->setScale (mfGuiScale);
            button->updateFrame();
            // The frame size is asked for after the film strip has been set, and is passed on
            // unscaled.
            setScaledBounds (button, 30 + k * 120, 160, button->getFrameWidth(), button->getFrameHeight());
            mAnimButtons.push_back (button);
        }
    }

    void buildMeters()
    {
        caption ("METERS", 30, 276, true);

        caption ("channel meter: -40, -12, 0 dB", 30, 306);
        std::vector<juce::Image> channelLeds;
        for (int i = 0; i < 10; ++i)
            channelLeds.push_back (getVuLedImage (i));
        // Linear gains, in decibels 20 * log10 (level): 0.26 is about -11.7 dB, just above the -12
        // of the caption, where 0.25 would be -12.04, just below. Silence has no finite decibel
        // value, so 0 stands for the bottom of the scale.
        const float levels[] = {0.0f, 0.26f, 1.0f};
        for (int k = 0; k < 3; ++k)
        {
            auto* meter = add (new VandrelVUMeter (0, 10));
            meter->setLedSpacing (20);
            for (int i = 0; i < 10; ++i)
                meter->setLedImage (i, channelLeds[(size_t)i]);
            // The meters get no setScale call, so this placement is what gives them the page's
            // scale, which the test reads back. Ten LEDs 20 apart put the last one at 180, leaving
            // 33 units of the height for it.
            setScaledMeterBounds (meter, 40 + k * 60, 340, 28, 213);
            // Width, height, spacing and pictures must repeat those given to the meter; otherwise
            // the lit LEDs would miss the dim lenses drawn in the well. The well is already at
            // final size, hence the scale argument.
            meter->setBackgroundImage (meterWell (28, 213, mfGuiScale, 20, channelLeds));
            meter->setLevel (levels[k]);
            mMeters.push_back (meter);
        }

        caption ("Arcade meter: -14, 0 dB", 240, 306);
        std::vector<juce::Image> arcadeLeds;
        for (int i = 0; i < 6; ++i)
            arcadeLeds.push_back (getArcadeVuLedImage (i));
        for (int k = 0; k < 2; ++k)
        {
            auto* meter = add (new VandrelVUMeter (1, 6));
            meter->setLedSpacing (14);
            for (int i = 0; i < 6; ++i)
                meter->setLedImage (i, arcadeLeds[(size_t)i]);
            // Six LEDs 14 apart put the last one at 70, inside the height of 99.
            setScaledMeterBounds (meter, 250 + k * 50, 340, 17, 99);
            meter->setBackgroundImage (meterWell (17, 99, mfGuiScale, 14, arcadeLeds));
            // 0.2 is 20 * log10 (0.2), about -14 dB, and 1.0 is 0 dB.
            meter->setLevel (k == 0 ? 0.2f : 1.0f);
            mMeters.push_back (meter);
        }

        caption ("gain reduction: -6, -30 dB", 400, 306);
        // Ten entries of one picture, which share their pixels. The list gives this meter the same
        // form of input to meterWell as the others, whose LEDs differ by index.
        const std::vector<juce::Image> reductionLeds (10, getEditorVuLedImage());
        for (int k = 0; k < 2; ++k)
        {
            auto* meter = add (new VandrelVUMeter (2, 10));
            meter->setLedSpacing (20);
            for (int i = 0; i < 10; ++i)
                meter->setLedImage (i, reductionLeds[(size_t)i]);
            setScaledMeterBounds (meter, 410 + k * 60, 340, 29, 212);
            meter->setBackgroundImage (meterWell (29, 212, mfGuiScale, 20, reductionLeds));
            meter->setLevel (k == 0 ? 0.5f : 0.01f);
            mMeters.push_back (meter);
        }

        caption ("needle meter: rest, -6 dB, full", 600, 306);
        const auto needle = getInterfacePicture ("vu_needle.png");
        const float needleLevels[] = {0.0f, 0.5f, 1.0f};
        for (int k = 0; k < 3; ++k)
        {
            auto* meter = add (new VandrelRotaryVuMeter ("needle"));
            meter->setNeedleStrip (needle);
            meter->setClipLedImage (getArcadeVuLedImage (0));
            // Level 0 lies below the range's lower end of 0.1; the test expects it to leave the
            // needle at frame 0, and level 1.0, the upper end, to show frame 49.
            meter->setRange (0.1f, 1.0f);
            // The size comes from the needle strip's frames, so the strip has to be set before
            // this line.
            setScaledWidgetBounds (meter, 600 + k * 190, 340, meter->getFrameWidth(), meter->getFrameHeight());
            meter->setLevel (needleLevels[k]);
            mNeedles.push_back (meter);
        }
    }

    void buildPictureWidgets()
    {
        caption ("TEXT, ANIMATION AND ARCADE KNOBS", 30, 576, true);

        caption ("text label", 30, 606);
        auto* text = add (new VandrelTextLabel ("Cab Description"));
        // A JUCE text editor applies its font and text colour to text inserted afterwards, so both
        // are set before setText.
        text->setColour (juce::TextEditor::textColourId, juce::Colour (0xff909090));
        text->setFont (getEmbeddedFont (3, false));
        text->setText ("Closed-back cabinet with two twelve-inch speakers, recorded in a dry room. Tight low end, "
                       "forward upper mids and a smooth top; suits rhythm parts and crunch.\n\nThe back "
                       "microphone adds air and depth to the close front position.",
                       false);
        setScaledTextEditorBounds (text, 30, 636, 260, 110, 17.0f, 12);

        caption ("wait animation", 320, 606);
        const auto spinner = getInterfacePicture ("wait_spinner.png");
        for (int k = 0; k < 3; ++k)
        {
            auto* wait = add (new VandrelAnimImage ("Wait Icon"));
            wait->setFilmStrip (spinner);
            // The icons are moved on by hand, 0, 10 and 20 steps from the start, so the snapshot
            // shows three different moments side by side.
            for (int f = 0; f < 10 * k; ++f)
                wait->nextFrame();
            setScaledBounds (wait, 320 + k * 76, 640, 64, 64);
        }

        caption ("power amp: 0 and 30", 560, 606);
        const auto background = getInterfacePicture ("arcade_poweramp_background.png");
        const auto on = getInterfacePicture ("arcade_poweramp_on.png");
        const auto knob = getInterfacePicture ("arcade_poweramp_knob.png");
        const auto glow = getInterfacePicture ("arcade_poweramp_glow.png");
        for (int k = 0; k < 2; ++k)
        {
            auto* amp = add (new PowerAmpSlider ("Power Amp Slider"));
            amp->setBackgroundImage (background);
            amp->setOnImage (on);
            amp->setKnobStrip (knob);
            amp->setGlowStrip (glow);
            amp->setValue (k == 0 ? 0.0 : 30.0, juce::dontSendNotification);
            amp->setScale (mfGuiScale);
            // The amps start at x = 560 and 950; at 372 wide they leave a gap of 18 and end at
            // 1322, inside the page.
            setScaledBounds (amp, 560 + k * 390, 636, 372, 296);
        }

        caption ("strip slider", 30, 770);
        const auto face = getInterfacePicture ("arcade_strip_background.png");
        const auto scale = getInterfacePicture ("arcade_strip_scale.png");
        const auto stripKnob = getInterfacePicture ("arcade_strip_knob.png");
        for (int k = 0; k < 1; ++k)
        {
            auto* strip = add (new BackgroundSlider ("Distance Slider"));
            strip->setBackgroundImage (face);
            strip->setOverlayStrip (scale, 45, true);
            strip->setOverlayPosition();
            strip->setKnobStrip (stripKnob, 45);
            strip->setKnobPosition (20, 9);
            strip->setValue (30, juce::dontSendNotification);
            strip->setScale (mfGuiScale);
            setScaledBounds (strip, 30, 800, 352, 111);
        }
    }

    VandrelLookAndFeel mLookAndFeel;
    std::vector<Caption> mCaptions;
    // Read through the addresses handed to the film-strip buttons, so it must stay in place as
    // long as they live.
    double mProgress[3] = {};
};

class WidgetPageTest : public guitest::GuiTest
{
};

TEST_F (WidgetPageTest, EveryWidgetInItsMainStatesAtEachScale)
{
    // Expected sizes are written out, not computed, so a mistake in the scaling cannot hide in
    // both sides: 1500 x 960 at 0.75 is 1125 x 720. All three scales give whole numbers.
    const struct
    {
        float scale;
        const char* file;
        int width, height;
    } pages[] = {
        {0.5f, "toolkit-widgets-50.png", 750, 480},
        {0.75f, "toolkit-widgets-75.png", 1125, 720},
        {1.0f, "toolkit-widgets-100.png", 1500, 960},
    };
    for (const auto& p : pages)
    {
        SCOPED_TRACE (p.file);
        // A new page per scale, destroyed at the end of each pass; the widget pointers below are
        // valid only inside it.
        WidgetPage page (p.scale);
        EXPECT_EQ (page.getWidth(), p.width);
        EXPECT_EQ (page.getHeight(), p.height);
        pumpMessages (20);
        const auto image = snapshot (page, p.file);
        // ASSERT leaves the whole test, so the pixel checks below never read an invalid image, and
        // the remaining scales are skipped too.
        ASSERT_TRUE (image.isValid());

        // The widgets carry the page's scale, and the states shown are the
        // ones asked for: the full channel meter lights its top LED, the
        // silent one does not; the needles rest, sit mid-scale and pin.
        for (auto* meter : page.mMeters)
            EXPECT_EQ (meter->getScale(), p.scale);
        // LED 0 is at the top and 9 at the bottom. The meters fill upwards, so a dark LED 9 means
        // that the whole meter is dark.
        EXPECT_FALSE (page.mMeters[0]->isLedLit (9));
        // With the next line this pins the edge of the lit part: at 0.26, LED 4 is the highest one
        // lit.
        EXPECT_TRUE (page.mMeters[1]->isLedLit (4)); // -12 dB
        EXPECT_FALSE (page.mMeters[1]->isLedLit (3));
        EXPECT_TRUE (page.mMeters[2]->isLedLit (0));
        EXPECT_EQ (page.mNeedles[0]->getShownFrame(), 0);
        EXPECT_EQ (page.mNeedles[2]->getShownFrame(), 49);
        EXPECT_EQ (page.mAnimButtons[1]->getCurrentFrame(), 15);

        // A lit LED is drawn where its meter puts it: the full meter's top
        // LED shows light, the silent meter's stays dark there.
        auto brightness = [&] (juce::Component* c, juce::Point<int> local)
        {
            // Works only for direct children of the page, whose bounds are in page coordinates,
            // and relies on the snapshot having one pixel per page unit.
            const auto at = c->getBoundsInParent().getPosition() + local;
            return image.getPixelAt (at.x, at.y).getBrightness();
        };
        // The centre is relative to the meter. It serves for the silent meter too, because both
        // have the same size and spacing.
        const auto ledCentre = page.mMeters[2]->getLed (0)->getBounds().getCentre();
        // The margin matters because an unlit lens is not black: at opacity 0.18 over the well's
        // colour, even a lens of full brightness reaches about 0.23 on the 0 to 1 scale. A lit LED
        // has to beat that clearly, not by a rounding difference.
        EXPECT_GT (brightness (page.mMeters[2], ledCentre), brightness (page.mMeters[0], ledCentre) + 0.2f);
    }
}
} // namespace
