/*
 * Drives the mixer's channel lines, two to a pair, with simulated clicks, keys, slider moves and
 * refreshes, and compares them with the processor and the recorded host events. Values stored
 * straight into the processor must reach the controls at a refresh without telling the host, while
 * a user's change must go out through the host. Most tests build the mixer in a viewport of its
 * own and call refresh by hand; opening again destroys the previous mixer, so references taken
 * from it end there. The last fixture opens the full editor instead, where the page's timer does
 * the refreshing.
 */
#include "ui/support/GuiFixture.h"

#include "platform/HostProgram.h"
#include "ui/editor/MainInterface.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/editor/VandrelEditor.h"
#include "ui/editor/VandrelMixerEditor.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelViewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// The mixer as the simulation page holds it: viewed in a vertical viewport
// inside a window on the desktop, with the editors' look and feel.
class MixerFrame : public juce::Component
{
public:
    // The look and feel is installed before the mixer joins, so the mixer finds it through its
    // parents. A viewportHeight of 0 makes the window as tall as the mixer, which leaves nothing
    // to scroll.
    MixerFrame (VandrelProcess& processor, float scale, int viewportHeight)
    {
        mpLook = VandrelLookAndFeel::createForEditor (*this, scale);
        mpMixer = new VandrelMixerEditor (processor, nullptr);
        mViewport.setScrollBarsShown (true, false);
        // The true hands the mixer to the viewport, which deletes it; mpMixer is only a way to
        // reach it.
        mViewport.setViewedComponent (mpMixer, true);
        addAndMakeVisible (mViewport);
        // The extra 40 pixels leave room for the vertical scroll bar beside the mixer.
        const int width = mpMixer->getWidth() + 40;
        setBounds (0, 0, width, viewportHeight > 0 ? viewportHeight : mpMixer->getHeight());
        mViewport.setBounds (getLocalBounds());
        // The mixer keeps its own size inside the viewport, so placing the viewport would not by
        // itself lay the mixer out again.
        mpMixer->resized();
        setVisible (true);
        addToDesktop (0);
    }
    ~MixerFrame() override
    {
        // Deletes the mixer while the look and feel still exists. The window then lets go of it
        // too, as JUCE expects no component to be using a look and feel when it is destroyed.
        mViewport.setViewedComponent (nullptr, true);
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1c1f)); }

    VandrelMixerEditor& mixer() { return *mpMixer; }
    juce::Viewport& viewport() { return mViewport; }

private:
    std::shared_ptr<VandrelLookAndFeel> mpLook;
    juce::Viewport mViewport;
    // Not owned, and dangling once the viewport has let its component go in the destructor.
    VandrelMixerEditor* mpMixer = nullptr;
};

// Holds one mixer at a time in mpFrame. Controls are reached by kind and line, parameters by
// channel and descriptor, and hostIndexOf joins the latter two into the index the host knows.
class MixerEditorTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The mixer belongs to the full simulation.
        if (!HasFatalFailure())
            processor().setParameter (kDescArcadeMode, 0.0f);
    }

    void TearDown() override
    {
        // The mixer refers to the fixture's processor, so it goes before the base class takes its
        // own things down.
        mpFrame.reset();
        GuiTest::TearDown();
    }

    // Replaces any mixer already open. The channel count and the GUI scale go into the processor
    // first, because the new mixer builds its lines from them.
    VandrelMixerEditor& open (int channels, float scale = 1.0f, int viewportHeight = 0)
    {
        mpFrame.reset();
        processor().setNumChannels (channels, false);
        processor().mfGuiSizeRatio = scale;
        mpFrame = std::make_unique<MixerFrame> (processor(), scale, viewportHeight);
        return mpFrame->mixer();
    }

    VandrelMixerEditor& mixer() { return mpFrame->mixer(); }

    template <typename T = juce::Component>
    T* control (int kind, int line)
    {
        // Gives null both for a line that does not exist and for a control of another type than
        // the one asked for.
        return dynamic_cast<T*> (mixer().getLineControl (kind, line));
    }

    // A value of a channel parameter straight into the processor, as a preset does.
    void store (int channel, int descriptor, float value)
    {
        processor().applyParameterValue (hostIndexOf (channel, descriptor), value);
    }
    float valueOf (int channel, int descriptor) { return processor().getParameter (hostIndexOf (channel, descriptor)); }

    // Marks every channel with its own volume and power-amplifier drive, so
    // that a channel's settings can be followed when pairs move.
    void markChannels (int count)
    {
        for (int c = 0; c < count; ++c)
        {
            // Channel 2, for example, gets volume 0.03 and drive 0.06. The values differ from
            // channel to channel and stay well inside 0..1 even for twenty channels.
            store (c, kDescChannelVolume, 0.01f * (float)(c + 1));
            store (c, kDescPowerAmpOnOff + 1, 0.02f * (float)(c + 1));
        }
    }
    float markOf (int channel) { return valueOf (channel, kDescChannelVolume); }

    // The channel's browser item, with an impulse to play.
    void show (int channel, const CabinetListItem& it)
    {
        processor().setCabSelected (it, channel);
        // The flag blanks the line's labels when set, so it is cleared for an item that should be
        // seen by name.
        processor().mbImpulseUnavailable[channel] = false;
    }

    static CabinetListItem item (const juce::String& name, bool isCabinet = true, bool valid = true)
    {
        CabinetListItem it;
        it.valid = valid;
        it.name = name;
        it.isCabinet = isCabinet;
        // Location 0 sets the item apart from a store cabinet, which the tests mark with 1.
        it.location = 0;
        return it;
    }

    std::unique_ptr<MixerFrame> mpFrame;
};

//==============================================================================
// Where every component of a line sits, in nominal pixels of an A line (x) and
// of the line's pair row (y); B lines sit 825 to the right.
struct Placement
{
    int kind; // a line control kind, or one of the ids below
    int x, y;
};
// These ids lie well above the line control kinds, so a single table can hold both sorts of
// component.
constexpr int kSelectArea = 100, kCabLabel = 101, kMicLabel = 102;
// Rows with a bare 0 to 5 are the stage switches. The pan knob is missing because its B position
// depends on the scale; the layout test works it out separately.
const Placement kLinePlacements[] = {
    {kSelectArea, 119, 34},
    {VandrelMixerEditor::kKindOnOff, 132, 47},
    {VandrelMixerEditor::kKindSolo, 608, 38},
    {VandrelMixerEditor::kKindMute, 608, 70},
    {VandrelMixerEditor::kKindVolume, 774, 25},
    {kCabLabel, 214, 46},
    {kMicLabel, 214, 71},
    {0, 393, 38},
    {1, 498, 38},
    {2, 393, 70},
    {3, 445, 70},
    {4, 498, 70},
    {5, 550, 70},
    {VandrelMixerEditor::kKindPanCover, 670, 36},
};

struct LayoutCase
{
    int channels;
    float scale;
};
class MixerLayout : public MixerEditorTest, public ::testing::WithParamInterface<LayoutCase>
{
};

// Walks up to the largest possible number of lines, not just the open ones, so that lines which
// should not exist are checked as well.
TEST_P (MixerLayout, LinesFollowTheChannelCountAtTheirNominalPlaces)
{
    const auto param = GetParam();
    const float s = param.scale;
    auto& m = open (param.channels, s);
    ASSERT_EQ (m.getLineCount(), param.channels);
    EXPECT_EQ (m.getPairCount(), param.channels / 2);

    for (int i = 0; i < VandrelMixerEditor::kMaxLines; ++i)
    {
        const bool exists = i < param.channels;
        ASSERT_EQ (m.getSelectArea (i) != nullptr, exists) << "line " << i;
        if (!exists)
        {
            // Beyond the last channel every kind must give null, as callers use that answer to
            // tell whether a line is there.
            for (int kind = 0; kind < VandrelMixerEditor::kNumControlKinds; ++kind)
                EXPECT_EQ (m.getLineControl (kind, i), nullptr) << "line " << i << " kind " << kind;
            continue;
        }
        const int d = (i / 2) * 120;
        const int shift = (i & 1) != 0 ? 825 : 0;
        for (const auto& place : kLinePlacements)
        {
            juce::Component* c = place.kind == kSelectArea ? m.getSelectArea (i)
                                 : place.kind == kCabLabel ? m.getCabinetLabel (i)
                                 : place.kind == kMicLabel ? m.getMicrophoneLabel (i)
                                                           : m.getLineControl (place.kind, i);
            ASSERT_NE (c, nullptr) << "line " << i << " kind " << place.kind;
            // The offsets are added in nominal pixels and the sum is scaled once. Scaling the
            // parts separately could round twice: 825 at 0.5 is already a half pixel.
            EXPECT_EQ (c->getPosition(),
                       juce::Point<int> (scaleCoordinate (place.x + shift, s), scaleCoordinate (place.y + d, s)))
                << c->getName() << " at scale " << s;
        }
        EXPECT_EQ (m.getSelectArea (i)->getWidth(), scaleCoordinate (732, s));
        EXPECT_EQ (m.getCabinetLabel (i)->getHeight(), scaleCoordinate (20, s));

        // The B pan knob sits at 1502 at 0.5, so that it does not round onto 750.
        const int panX = (i & 1) == 0 ? 676 : (s == 0.5f ? 1502 : 1501);
        EXPECT_EQ (m.getLineControl (VandrelMixerEditor::kKindPan, i)->getPosition(),
                   juce::Point<int> (scaleCoordinate (panX, s), scaleCoordinate (25 + d, s)));

        // Delete, insert and link buttons belong to the pair, so they are looked at once, on its A
        // line, and are named after the pair number.
        if ((i & 1) == 0)
        {
            const int p = i / 2;
            EXPECT_EQ (m.getDeleteButton (p)->getPosition(),
                       juce::Point<int> (scaleCoordinate (1701, s), scaleCoordinate (d + 41, s)));
            EXPECT_EQ (m.getInsertButton (p)->getPosition(),
                       juce::Point<int> (scaleCoordinate (1701, s), scaleCoordinate (d + 68, s)));
            EXPECT_EQ (m.getLinkButton (p)->getPosition(),
                       juce::Point<int> (scaleCoordinate (869, s), scaleCoordinate (d + 53, s)));
            EXPECT_EQ (m.getInsertButton (p)->getName(), "Add line: " + juce::String (p));
            EXPECT_EQ (m.getDeleteButton (p)->getName(), "Remove line: " + juce::String (p));
            EXPECT_EQ (m.getLinkButton (p)->getName(), "Link line: " + juce::String (p));
        }
    }

    // The viewed area: the page's width less 35, the mixer area less 6 with
    // one or two pairs, plus 120 per pair beyond 246 nominal pixels with more.
    const int mixerArea = s == 0.5f ? 125 : (s == 0.75f ? 188 : 250);
    const int pairs = param.channels / 2;
    // Ten pairs at full scale need 120 * 10 - 246 = 954 beyond the area, which gives 1204 in all.
    const int height =
        pairs <= 2 ? mixerArea - scaleCoordinate (6, s) : mixerArea + scaleCoordinate (120 * pairs - 246, s);
    // The 35 comes off after scaling and does not shrink with the GUI: at 0.5 the width is 995 -
    // 35 = 960.
    EXPECT_EQ (m.getBounds().getWidth(), scaleCoordinate (1990, s) - 35);
    EXPECT_EQ (m.getHeight(), height);
}

// Every even channel count at every GUI scale.
std::vector<LayoutCase> everyLayout()
{
    std::vector<LayoutCase> cases;
    // Ten channel counts times three scales make thirty layouts.
    for (int channels = 2; channels <= 20; channels += 2)
        for (const float scale : {0.5f, 0.75f, 1.0f})
            cases.push_back ({channels, scale});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (ChannelsAndScales, MixerLayout, ::testing::ValuesIn (everyLayout()),
                          [] (const ::testing::TestParamInfo<LayoutCase>& testCase)
                          {
                              // Test names may hold only letters, digits and underscores, so the
                              // scale goes in as a whole percentage, as in 6ch_75.
                              return juce::String (testCase.param.channels).toStdString() + "ch_" +
                                     juce::String (juce::roundToInt (testCase.param.scale * 100)).toStdString();
                          });

// Uses literal pixels, so a mistake shared by the layout and the formulas of the parameterised
// test would still show. The knob's 1126 is 1501 * 0.75 = 1125.75 rounded up.
TEST_F (MixerEditorTest, TheEdgeCasesOfTheLayoutHoldTheirExactPixels)
{
    // Line 1's pan knob: 751 at 0.5 (not the even 750), 1126 at 0.75.
    EXPECT_EQ (open (2, 0.5f).getLineControl (VandrelMixerEditor::kKindPan, 1)->getX(), 751);
    EXPECT_EQ (open (2, 0.75f).getLineControl (VandrelMixerEditor::kKindPan, 1)->getX(), 1126);
    // Three pairs at 1.0: 114 taller than the 250 of the mixer area; two pairs: 6 shorter.
    EXPECT_EQ (open (6, 1.0f).getHeight(), 364);
    EXPECT_EQ (open (4, 1.0f).getHeight(), 244);
}

TEST_F (MixerEditorTest, EveryLineControlCarriesItsGlobalIndexAndName)
{
    auto& m = open (20);
    struct Expect
    {
        int kind;
        const char* name;
        int descriptor;
    };
    // Kinds 6 and 12 reach the volume and kinds 7 and 13 the pan, so both numbers must answer with
    // the same name and descriptor.
    const Expect table[] = {
        {0, "OnOff Stage button: 0 instance: ", 3},
        {1, "OnOff Stage button: 1 instance: ", 9},
        {2, "OnOff Stage button: 2 instance: ", 35},
        {3, "OnOff Stage button: 3 instance: ", 18},
        {4, "OnOff Stage button: 4 instance: ", 26},
        {5, "OnOff Stage button: 5 instance: ", 29},
        {6, "Volume instance: ", 71},
        {7, "Pan instance: ", 72},
        {9, "OnOff instance: ", 68},
        {10, "Mute instance: ", 69},
        {11, "Solo instance: ", 70},
        {12, "Volume instance: ", 71},
        {13, "Pan instance: ", 72},
    };
    // Both lines of the first pair, a B line in the middle and the very last line.
    for (const int line : {0, 1, 7, 19})
        for (const auto& e : table)
        {
            auto* c = m.getLineControl (e.kind, line);
            ASSERT_NE (c, nullptr);
            EXPECT_EQ (c->getName(), e.name + juce::String (line));
            EXPECT_EQ (getNumParam (*c), 70 * line + e.descriptor) << c->getName();
            if (e.kind < VandrelMixerEditor::kNumStages)
            {
                EXPECT_EQ (VandrelMixerEditor::lineParameterIndex (e.kind, line), 70 * line + e.descriptor);
            }
        }
    // Kind 9 is not a stage, so nothing is added to the channel's base of 70 * 4.
    EXPECT_EQ (VandrelMixerEditor::lineParameterIndex (9, 4), 280);
    EXPECT_EQ (m.getLineControl (VandrelMixerEditor::kKindVolume, 3), m.getLineControl (12, 3));

    // Partner indexes: the other channel of the pair, either way.
    EXPECT_EQ (VandrelMixerEditor::partnerIndex (4 * 70 + 69), 5 * 70 + 69);
    EXPECT_EQ (VandrelMixerEditor::partnerIndex (5 * 70 + 71), 4 * 70 + 71);
    // The lowest and the highest channel descriptor: 3 goes up to 73 on channel 1, and 142, which
    // is descriptor 72 of channel 1, comes back to 72.
    EXPECT_EQ (VandrelMixerEditor::partnerIndex (3), 73);
    EXPECT_EQ (VandrelMixerEditor::partnerIndex (72 + 70), 72);

    // The pan knobs' defaults point the pair apart; the volume's is 90.
    EXPECT_EQ (control<VandrelSlider> (7, 4)->getDefaultValue(), -63.0);
    EXPECT_EQ (control<VandrelSlider> (7, 5)->getDefaultValue(), 63.0);
    EXPECT_EQ (control<VandrelSlider> (6, 5)->getDefaultValue(), 90.0);
}

// Everything is stored before the mixer is built and no refresh follows, so the values can only
// have been read during construction.
TEST_F (MixerEditorTest, ControlsStartFromTheProcessorsValues)
{
    processor().setNumChannels (4, false);
    store (3, kDescChannelMute, 1.0f);
    store (3, kDescReverbOnOff, 1.0f);
    store (2, kDescReverbOnOff, 0.0f);
    store (3, kDescChannelVolume, 64.0f / 127.0f);
    store (2, kDescChannelPan, 1.0f);
    processor().setPairLinked (1, true);
    // Opens with the channel count already in force, so the values stored above stay as they are.
    auto& m = open (4);
    EXPECT_TRUE (control<VandrelDrawableButton> (VandrelMixerEditor::kKindMute, 3)->getToggleState());
    EXPECT_FALSE (control<VandrelDrawableButton> (VandrelMixerEditor::kKindMute, 2)->getToggleState());
    EXPECT_TRUE (control<VandrelDrawableButton> (2, 3)->getToggleState());
    EXPECT_FALSE (control<VandrelDrawableButton> (2, 2)->getToggleState());
    // The volume knob runs from 0 to 127, so 64/127 is 64; the pan runs from -63 to 63, so a full
    // 1.0 is 63.
    EXPECT_DOUBLE_EQ (control<VandrelSlider> (VandrelMixerEditor::kKindVolume, 3)->getValue(), 64.0);
    EXPECT_DOUBLE_EQ (control<VandrelSlider> (VandrelMixerEditor::kKindPan, 2)->getValue(), 63.0);
    EXPECT_TRUE (m.getLinkButton (1)->getToggleState());
    EXPECT_FALSE (m.getLinkButton (0)->getToggleState());
}

// The processor always has two outputs (one a host offers is refused), so
// every pan knob shows and no cover does.
TEST_F (MixerEditorTest, AStereoOutputShowsEveryPanKnob)
{
    // The premise of the test: the knobs show and the covers hide because there is a second output
    // to pan to.
    ASSERT_EQ (processor().getTotalNumOutputChannels(), 2);
    auto& m = open (6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE (m.getLineControl (VandrelMixerEditor::kKindPan, i)->isVisible()) << i;
        EXPECT_FALSE (m.getLineControl (VandrelMixerEditor::kKindPanCover, i)->isVisible()) << i;
    }
}

//==============================================================================
TEST_F (MixerEditorTest, LabelsNameTheCabinetAndTheMicrophone)
{
    processor().setNumChannels (4, false);
    for (int c = 0; c < 4; ++c)
        for (int slot = 0; slot < 8; ++slot)
            processor().mMicSlots[c][slot].shortName = "Mic " + juce::String (c) + "." + juce::String (slot);

    struct Case
    {
        CabinetListItem item;
        float microphone;
        bool impulseFailed;
        const char* cabinetText;
        const char* microphoneText;
    };
    // The microphone value picks one of eight slots by value times eight, cut to a whole number:
    // 0.3 gives 2.4 and so slot 2. The @ stands for the line. Names of up to ten characters stay
    // whole, and an item that is no cabinet, is not ready or has failed names no microphone.
    const Case cases[] = {
        {item ("Short"), 0.0f, false, "Short", "Mic @.0"},
        {item ("ExactlyTen"), 0.3f, false, "ExactlyTen", "Mic @.2"},
        {item ("Eleven Char"), 1.0f, false, "Eleven Cha", "Mic @.7"}, // 8 is limited to slot 7
        {item ("user.wav", false), 0.5f, false, "user.wav", ""},
        {item ("Waiting", true, false), 0.5f, false, "WAITING...", ""},
        {item ("Failed"), 0.5f, true, "", ""},
    };
    // Line 0 is selected (its long names scroll); lines 1 to 3 show the cases.
    for (const auto& k : cases)
    {
        for (int line = 1; line < 4; ++line)
        {
            processor().setCabSelected (k.item, line);
            store (line, kDescMikingMicrophone, k.microphone);
            processor().mbImpulseUnavailable[line] = k.impulseFailed;
        }
        // A new mixer for each case, so the labels are seen both as built and as refreshed.
        auto& m = open (4);
        for (const bool afterRefresh : {false, true})
        {
            if (afterRefresh)
                m.refresh();
            for (int line = 1; line < 4; ++line)
            {
                const juce::String expectedMic = juce::String (k.microphoneText).replace ("@", juce::String (line));
                // Before the first refresh the labels know no waiting state.
                if (!afterRefresh && !k.item.valid)
                    continue;
                EXPECT_EQ (m.getCabinetLabel (line)->getText(), k.cabinetText)
                    << k.item.name << " line " << line << (afterRefresh ? " after refresh" : "");
                EXPECT_EQ (m.getMicrophoneLabel (line)->getText(), expectedMic) << k.item.name << " line " << line;
            }
        }
        if (k.item.name == "Eleven Char")
        {
            // What the label cuts off is still readable in the tooltip.
            EXPECT_EQ (mixer().getCabinetLabel (2)->getTooltip(), "Eleven Char");
        }
        for (int line = 1; line < 4; ++line)
            processor().mbImpulseUnavailable[line] = false;
    }
}

// The slot has a name from the start, so the empty label comes from the channel's loaded cabinet
// not matching the item. Slot names belong to the cabinet that is loaded, not to the one just
// chosen.
TEST_F (MixerEditorTest, AnOnlineCabinetNamesNoMicrophoneUntilTheChannelHasLoadedIt)
{
    auto online = item ("Store Cab");
    online.location = 1;
    show (1, online);
    processor().mMicSlots[1][0].shortName = "Ribbon";
    store (1, kDescMikingMicrophone, 0.0f);
    auto& m = open (2);
    m.refresh();
    EXPECT_EQ (m.getMicrophoneLabel (1)->getText(), "");
    // Stands for the moment the load completes: the names now match and the slot's microphone may
    // be shown.
    processor().mChannelCabinet[1].CabName = "Store Cab";
    m.refresh();
    EXPECT_EQ (m.getMicrophoneLabel (1)->getText(), "Ribbon");
}

// Twelve characters pass through a window of ten with five blanks between the end and the next
// start, a round of seventeen steps. The name's tail stands alone until the window has room for
// the full gap; only then does the beginning follow it.
TEST_F (MixerEditorTest, ALongNameScrollsInTheSelectedLineOneCharacterEveryNineRefreshes)
{
    show (0, item ("ABCDEFGHIJKL"));
    show (1, item ("ABCDEFGHIJKL"));
    auto& m = open (2);
    const char* const windows[] = {
        "ABCDEFGHIJ", "BCDEFGHIJK", "CDEFGHIJKL", "DEFGHIJKL",  "EFGHIJKL",   "FGHIJKL",    "GHIJKL",
        "HIJKL     ", "IJKL     A", "JKL     AB", "KL     ABC", "L     ABCD", "     ABCDE", "    ABCDEF",
        "   ABCDEFG", "  ABCDEFGH", " ABCDEFGHI", "ABCDEFGHIJ", "BCDEFGHIJK", "CDEFGHIJKL",
    };
    auto* label = m.getCabinetLabel (0);
    m.refresh(); // the first window comes at once
    EXPECT_TRUE (m.isMarqueeActive (0));
    // The table runs three windows past the full round, so the wrap back to the first letter is
    // checked too. In each window eight refreshes change nothing and the ninth moves on.
    for (size_t w = 0; w < std::size (windows); ++w)
    {
        EXPECT_EQ (label->getText(), windows[w]) << "window " << w;
        for (int r = 0; r < 8; ++r)
        {
            m.refresh();
            ASSERT_EQ (label->getText(), windows[w]) << "window " << w << " moved after " << r + 1 << " refreshes";
        }
        m.refresh();
    }
    // The other line keeps the first ten characters; the name is the tooltip.
    EXPECT_EQ (m.getCabinetLabel (1)->getText(), "ABCDEFGHIJ");
    EXPECT_FALSE (m.isMarqueeActive (1));
    EXPECT_EQ (label->getTooltip(), "ABCDEFGHIJKL");

    // Another selection: the old line stops scrolling at once, the new one
    // starts from the first character at its next step.
    m.selectInstance (m.getSelectArea (1));
    m.refresh();
    EXPECT_EQ (label->getText(), "ABCDEFGHIJ");
    EXPECT_FALSE (m.isMarqueeActive (0));
    // Selecting does not restart the step count, so the new line's first step may be up to nine
    // refreshes away.
    for (int r = 0; r < 9 && !m.isMarqueeActive (1); ++r)
        m.refresh();
    ASSERT_TRUE (m.isMarqueeActive (1));
    EXPECT_EQ (m.getCabinetLabel (1)->getText(), "ABCDEFGHIJ");
    // Nine refreshes make exactly one step, from A to B as the first letter.
    for (int r = 0; r < 9; ++r)
        m.refresh();
    EXPECT_EQ (m.getCabinetLabel (1)->getText(), "BCDEFGHIJK");
}

//==============================================================================
TEST_F (MixerEditorTest, RefreshFollowsOutsideChangesAndPinsTheValueBox)
{
    auto& m = open (4);
    // Settles the mixer first, so whatever the next refresh changes comes from the stores below.
    m.refresh();
    store (3, kDescChannelSolo, 1.0f);
    store (2, kDescExciterOnOff, 1.0f);
    store (2, kDescChannelOnOff, 0.4f); // below one half is off
    processor().setPairLinked (1, true);
    // Goes through setParameter and not through store, since a change arriving this way is what
    // pins the value box.
    processor().setParameter (hostIndexOf (3, kDescChannelVolume), 30.0f / 127.0f); // host automation
    m.refresh();
    EXPECT_TRUE (control<VandrelDrawableButton> (VandrelMixerEditor::kKindSolo, 3)->getToggleState());
    EXPECT_TRUE (control<VandrelDrawableButton> (4, 2)->getToggleState());
    EXPECT_FALSE (control<VandrelDrawableButton> (VandrelMixerEditor::kKindOnOff, 2)->getToggleState());
    EXPECT_TRUE (m.getLinkButton (1)->getToggleState());
    auto* volume = control<VandrelSlider> (VandrelMixerEditor::kKindVolume, 3);
    EXPECT_DOUBLE_EQ (volume->getValue(), 30.0);
    ASSERT_NE (volume->getValueBox(), nullptr);
    EXPECT_TRUE (volume->getValueBox()->isVisible());
    EXPECT_TRUE (host().events().empty()) << "a refresh tells the host nothing";

    // The value box stays for the refreshes of its pin, then goes.
    for (int r = 2; r < VandrelMixerEditor::kValueBoxTicks; ++r)
    {
        m.refresh();
        ASSERT_TRUE (volume->getValueBox()->isVisible()) << "refresh " << r;
    }
    m.refresh();
    EXPECT_FALSE (volume->getValueBox()->isVisible());
    EXPECT_FALSE (volume->isValueBoxPinned());
}

// Changes the processor's channel count behind the mixer's back in both directions. Growing leaves
// the selection alone, while shrinking below it moves it to the last line left, in the mixer and
// the processor alike.
TEST_F (MixerEditorTest, RefreshRepairsTheLineCountAndKeepsTheSelectionOnALine)
{
    auto& m = open (6);
    m.selectInstance (m.getSelectArea (5));
    processor().setNumChannels (10, false);
    m.refresh();
    EXPECT_EQ (m.getLineCount(), 10);
    EXPECT_NE (m.getSelectArea (9), nullptr);
    EXPECT_EQ (m.getSelectedLine(), 5);

    m.selectInstance (m.getSelectArea (9));
    processor().setNumChannels (4, false);
    m.refresh();
    EXPECT_EQ (m.getLineCount(), 4);
    EXPECT_EQ (m.getSelectArea (4), nullptr);
    EXPECT_EQ (m.getSelectedLine(), 3);
    EXPECT_EQ (processor().miSelectedChannel.load(), 3);

    // The page's answer to a new count selects line 0.
    processor().setNumChannels (8, false);
    // Unlike a refresh, which keeps the selection when it can, this call always starts again from
    // the first line.
    m.setLineCount (8);
    EXPECT_EQ (m.getLineCount(), 8);
    EXPECT_EQ (m.getSelectedLine(), 0);
    EXPECT_EQ (processor().miSelectedChannel.load(), 0);
}

//==============================================================================
// The host may drop channels while no editor is open; the mixer built
// afterwards and the processor then agree on a channel that exists.
TEST_F (MixerEditorTest, ANewMixerBringsASelectionPastTheLastChannelBackIntoBoth)
{
    processor().setNumChannels (10, false);
    processor().miSelectedChannel = 9;
    // Leaves four channels, so the remembered selection of 9 has to come back to 3.
    auto& m = open (4);
    EXPECT_EQ (m.getSelectedLine(), 3);
    EXPECT_EQ (processor().miSelectedChannel.load(), 3);
}

TEST_F (MixerEditorTest, AClickOnALineSelectsTheChannelTheChannelEditorShows)
{
    auto& m = open (6);
    struct Case
    {
        juce::Component* target;
        int line;
    };
    // A component names its line either directly or through its parameter index; the stage switch
    // is the case that has only the index to go by.
    const Case cases[] = {
        {m.getSelectArea (3), 3},
        {m.getCabinetLabel (4), 4},
        {m.getMicrophoneLabel (1), 1},
        {m.getLineControl (2, 5), 5}, // a stage switch by its "NumParam"
    };
    for (const auto& k : cases)
    {
        // A point near the corner meets the bare select area: the on/off switch on top of it
        // begins 13 pixels further in.
        click (*k.target, {2, 2});
        EXPECT_EQ (m.getSelectedLine(), k.line) << k.target->getName();
        EXPECT_EQ (processor().miSelectedChannel.load(), k.line) << k.target->getName();
    }
    // A component with neither property changes nothing.
    juce::Component stranger;
    m.selectInstance (&stranger);
    EXPECT_EQ (m.getSelectedLine(), 5);
}

// The window is 240 high, exactly two rows of 120. The order of the cases matters, as each starts
// from the view the one before left.
TEST_F (MixerEditorTest, SelectionKeepsTheSelectedPairInView)
{
    auto& m = open (20, 1.0f, 240);
    auto& viewport = mpFrame->viewport();
    struct Case
    {
        int line;
        int viewY;
    };
    // Two pair rows fit; the view moves only when the pair leaves them.
    const Case cases[] = {{2, 0}, {8, 360}, {7, 360}, {6, 360}, {5, 240}, {19, 960}, {0, 0}};
    for (const auto& k : cases)
    {
        m.selectInstance (m.getSelectArea (k.line));
        EXPECT_EQ (viewport.getViewPositionY(), k.viewY) << "line " << k.line;
    }
}

// Left and right stay inside a pair and up and down jump by two lines. At an edge the selection
// stays but the key still counts as used, so it does not travel on to another component.
TEST_F (MixerEditorTest, ArrowKeysMoveTheSelectionWithinThePairsAndShiftLetsThemPass)
{
    auto& m = open (6);
    struct Case
    {
        int from;
        int key;
        juce::ModifierKeys mods;
        int to;
        bool consumed;
    };
    const juce::ModifierKeys none, shift (juce::ModifierKeys::shiftModifier), ctrl (juce::ModifierKeys::ctrlModifier),
        alt (juce::ModifierKeys::altModifier);
    // With shift, ctrl or alt held the arrows are not consumed, which leaves those combinations to
    // whoever is next in line.
    const Case cases[] = {
        {0, juce::KeyPress::rightKey, none, 1, true},   {3, juce::KeyPress::rightKey, none, 3, true},
        {3, juce::KeyPress::leftKey, none, 2, true},    {2, juce::KeyPress::leftKey, none, 2, true},
        {0, juce::KeyPress::downKey, none, 2, true},    {5, juce::KeyPress::downKey, none, 5, true},
        {5, juce::KeyPress::upKey, none, 3, true},      {1, juce::KeyPress::upKey, none, 1, true},
        {0, juce::KeyPress::rightKey, shift, 0, false}, {0, juce::KeyPress::downKey, ctrl, 0, false},
        {2, juce::KeyPress::upKey, alt, 2, false},      {0, 'a', none, 0, false},
    };
    for (const auto& k : cases)
    {
        m.selectInstance (m.getSelectArea (k.from));
        ASSERT_EQ (m.getSelectedLine(), k.from);
        EXPECT_EQ (m.keyPressed (juce::KeyPress (k.key, k.mods, 0), &m), k.consumed) << k.from << " key " << k.key;
        EXPECT_EQ (m.getSelectedLine(), k.to) << k.from << " key " << k.key;
        EXPECT_EQ (processor().miSelectedChannel.load(), k.to);
    }
    // Only presses are taken; the key state is passed on.
    EXPECT_FALSE (m.keyStateChanged (true, &m));
}

TEST_F (MixerEditorTest, ShiftCCopiesTheSelectedChannelAndShiftVPastesIt)
{
    auto& m = open (4);
    markChannels (4);
    // Adds a setting the mixer has no knob for, to show that the copy takes the channel as a
    // whole.
    store (1, kDescReverbRoom, 0.5f);
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);

    m.selectInstance (m.getSelectArea (1));
    // One key comes as a capital and the other as a small letter; both forms have to work, since
    // shift may deliver either.
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('C', shift, 'C'), &m));
    m.selectInstance (m.getSelectArea (3));
    EXPECT_TRUE (m.keyPressed (juce::KeyPress ('v', shift, 'v'), &m));
    // Starts past the global parameters, which belong to no channel and take no part in a paste.
    for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
        EXPECT_EQ (valueOf (3, d), valueOf (1, d)) << "descriptor " << d;
    EXPECT_TRUE (host().events().empty()) << "a paste is stored without the host";

    // The refresh shows the pasted values.
    m.refresh();
    EXPECT_DOUBLE_EQ (control<VandrelSlider> (VandrelMixerEditor::kKindVolume, 3)->getValue(),
                      control<VandrelSlider> (VandrelMixerEditor::kKindVolume, 1)->getValue());

    // Without shift the letters are not the mixer's.
    EXPECT_FALSE (m.keyPressed (juce::KeyPress ('c', {}, 'c'), &m));
}

//==============================================================================
TEST_F (MixerEditorTest, LineControlsChangeTheirParameterThroughTheHostWithGestures)
{
    // Without this premise the begin and end events expected below would not be sent at all.
    ASSERT_FALSE (VandrelMixerEditor::hostSkipsGestures()) << "the test program is no reaper";
    auto& m = open (6);
    m.refresh();
    struct Case
    {
        int kind;
        int line;
        bool shift;
        int partnerLine; // -1: no partner change
    };
    // Shift makes the partner follow, from an A line to its B line and the other way round;
    // without it the partner is left alone.
    const Case cases[] = {
        {VandrelMixerEditor::kKindMute, 4, false, -1},
        {VandrelMixerEditor::kKindMute, 4, true, 5}, // the mute of line 4 sets line 5's too
        {VandrelMixerEditor::kKindSolo, 1, true, 0},
        {3, 2, false, -1}, // equaliser switch
        {0, 3, true, 2},   // power amplifier switch
    };
    for (const auto& k : cases)
    {
        host().clear();
        auto* button = control<VandrelDrawableButton> (k.kind, k.line);
        // Read before the click, so it is the opposite of the state the button is about to leave.
        const float value = button->getToggleState() ? 0.0f : 1.0f;
        click (*button, button->getLocalBounds().getCentre(),
               k.shift ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys());
        const int g = getNumParam (*button);
        EXPECT_EQ (processor().getParameter (g), value) << button->getName();
        EXPECT_TRUE (host().changesInsideGestures (g));
        const auto events = host().eventsOf (g);
        // The host must see begin, change and end in this order to treat the click as one user
        // action when it records automation.
        ASSERT_EQ (events.size(), 3u) << button->getName();
        EXPECT_EQ (events[0].kind, guitest::RecordingHost::Event::kGestureBegin);
        EXPECT_EQ (events[1].kind, guitest::RecordingHost::Event::kChange);
        EXPECT_EQ (events[2].kind, guitest::RecordingHost::Event::kGestureEnd);
        EXPECT_EQ (m.getSelectedLine(), k.line);
        if (k.partnerLine >= 0)
        {
            // The partner is the same descriptor on the other line of the pair. It takes the
            // clicked control's new value and is not toggled from its own.
            const int partner = hostIndexOf (k.partnerLine, descriptorOfHostIndex (g));
            EXPECT_EQ (processor().getParameter (partner), value);
            EXPECT_TRUE (host().changesInsideGestures (partner));
            EXPECT_EQ (host().eventsOf (partner).size(), 3u);
        }
        else
            EXPECT_EQ (host().events().size(), 3u);
    }
}

TEST_F (MixerEditorTest, AReaperHostGetsTheValueWithoutGestures)
{
    open (2);
    struct Case
    {
        const char* hostName;
        bool gestures;
    };
    // The match ignores case and accepts a longer program name, but a shortened one is an ordinary
    // host.
    const Case cases[] = {{"reaper", false}, {"REAPER64.exe", false}, {"Bitwig Studio", true}, {"Reap", true}};
    auto* mute = control<VandrelDrawableButton> (VandrelMixerEditor::kKindMute, 1);
    const int g = getNumParam (*mute);
    for (const auto& k : cases)
    {
        platform::setHostProgramNameForTests (k.hostName);
        host().clear();
        click (*mute);
        const auto events = host().eventsOf (g);
        ASSERT_EQ (events.size(), k.gestures ? 3u : 1u) << k.hostName;
        // With gestures the change sits between begin and end at position 1; without them it is
        // the single event at position 0.
        EXPECT_EQ (events[k.gestures ? 1 : 0].kind, guitest::RecordingHost::Event::kChange) << k.hostName;
        EXPECT_EQ (events[k.gestures ? 1 : 0].value, mute->getToggleState() ? 1.0f : 0.0f);
    }
    // Drops the override, which would otherwise decide how later tests in the same program see
    // their host.
    platform::setHostProgramNameForTests ({});
}

TEST_F (MixerEditorTest, ShiftMovingAVolumeMovesThePartnersToo)
{
    auto& m = open (6);
    auto* volume5 = control<VandrelSlider> (VandrelMixerEditor::kKindVolume, 5);
    // A value set from code has no mouse event to carry shift, so it goes into JUCE's shared
    // modifier state and is put back right after, before another control reads it.
    const auto saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // Has to notify synchronously: a later callback would find shift already released.
    volume5->setValue (100.0, juce::sendNotificationSync);
    juce::ModifierKeys::currentModifiers = saved;

    const float expected = 100.0f / 127.0f;
    EXPECT_FLOAT_EQ (valueOf (5, kDescChannelVolume), expected);
    EXPECT_FLOAT_EQ (valueOf (4, kDescChannelVolume), expected);
    EXPECT_TRUE (host().changesInsideGestures (hostIndexOf (4, kDescChannelVolume)));
    EXPECT_TRUE (volume5->isValueBoxPinned());
    EXPECT_EQ (m.getSelectedLine(), 5);

    // The pan form: -63..63 onto 0..1, without the partner when shift is up.
    host().clear();
    // The middle of the range, (0 + 63) / 126, is exactly one half.
    control<VandrelSlider> (VandrelMixerEditor::kKindPan, 2)->setValue (0.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (valueOf (2, kDescChannelPan), 0.5f);
    EXPECT_TRUE (host().eventsOf (hostIndexOf (3, kDescChannelPan)).empty());
    // The partner's parameter changed but not its knob; the refresh is what moves the knob to 100.
    m.refresh();
    EXPECT_DOUBLE_EQ (control<VandrelSlider> (VandrelMixerEditor::kKindVolume, 4)->getValue(), 100.0);
}

//==============================================================================
TEST_F (MixerEditorTest, InsertingAfterPairZeroMovesTheLaterPairsDownAndStartsTheNewOneFromDefaults)
{
    auto& m = open (6);
    // The marks let the checks below tell a moved channel from one that was rebuilt.
    markChannels (6);
    processor().setPairLinked (2, true);
    click (*m.getInsertButton (0));
    ASSERT_EQ (processor().miNumChannels, 8);
    EXPECT_EQ (m.getLineCount(), 8);
    EXPECT_EQ (m.getPairCount(), 4);
    EXPECT_NE (m.getSelectArea (7), nullptr);

    // Old 0, new, old 1, old 2.
    const int from[] = {0, 1, -1, -1, 2, 3, 4, 5};
    for (int c = 0; c < 8; ++c)
    {
        if (from[c] < 0)
            continue;
        // Old channel 2, marked 0.03 and 0.06, is expected in channel 4, so both values have to
        // arrive there together.
        EXPECT_FLOAT_EQ (markOf (c), 0.01f * (float)(from[c] + 1)) << "channel " << c;
        EXPECT_FLOAT_EQ (valueOf (c, kDescPowerAmpOnOff + 1), 0.02f * (float)(from[c] + 1)) << "channel " << c;
    }
    for (const int c : {2, 3})
        for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
        {
            // Two mono lines make a stereo pair, so a new pair is panned fully left and right and
            // not to the descriptor's default.
            const float expected =
                d == kDescChannelPan ? (c == 2 ? 0.0f : 1.0f) : gParameterDescriptors[d].normalisedDefault;
            EXPECT_FLOAT_EQ (valueOf (c, d), expected) << "channel " << c << " descriptor " << d;
        }
    // Link flags stay with their pair numbers.
    EXPECT_TRUE (processor().isPairLinked (2));
    EXPECT_FALSE (processor().isPairLinked (1));
    m.refresh();
    EXPECT_DOUBLE_EQ (control<VandrelSlider> (VandrelMixerEditor::kKindPan, 2)->getValue(), -63.0);
    EXPECT_DOUBLE_EQ (control<VandrelSlider> (VandrelMixerEditor::kKindPan, 3)->getValue(), 63.0);
}

TEST_F (MixerEditorTest, UnderThePowerAmpLinkTheNewPairTakesThePreviousPairsAmplifier)
{
    auto& m = open (4);
    markChannels (4);
    // Set after the marks, so the two channels of pair 0 still have different amplifier values to
    // hand on.
    processor().setPowerAmpLink (true, false);
    m.buttonClicked (m.getInsertButton (0));
    ASSERT_EQ (processor().miNumChannels, 6);
    EXPECT_FLOAT_EQ (valueOf (2, kDescPowerAmpOnOff + 1), valueOf (0, kDescPowerAmpOnOff + 1));
    EXPECT_FLOAT_EQ (valueOf (3, kDescPowerAmpOnOff + 1), valueOf (1, kDescPowerAmpOnOff + 1));
    // Just the amplifier is shared; the volume starts from its default. Old channel 2 has moved to
    // 4 and kept its 0.03.
    EXPECT_FLOAT_EQ (markOf (2), gParameterDescriptors[kDescChannelVolume].normalisedDefault);
    EXPECT_FLOAT_EQ (markOf (4), 0.03f);
}

TEST_F (MixerEditorTest, DeletingPairOneOfThreeKeepsTheOthersAndMovesASelectionOutOfTheLastPair)
{
    auto& m = open (6);
    markChannels (6);
    // Channel 5 survives the deletion as channel 3, so the selection ends on the same settings at
    // their new number.
    m.selectInstance (m.getSelectArea (5));
    click (*m.getDeleteButton (1));
    ASSERT_EQ (processor().miNumChannels, 4);
    EXPECT_EQ (m.getLineCount(), 4);
    EXPECT_EQ (m.getSelectArea (4), nullptr);
    EXPECT_EQ (m.getDeleteButton (2), nullptr);
    const int from[] = {0, 1, 4, 5};
    for (int c = 0; c < 4; ++c)
        EXPECT_FLOAT_EQ (markOf (c), 0.01f * (float)(from[c] + 1)) << "channel " << c;
    EXPECT_EQ (m.getSelectedLine(), 3);
    EXPECT_EQ (processor().miSelectedChannel.load(), 3);
}

// Tries both limits through the buttons and through the calls the page can use, which report a
// refusal by returning false.
TEST_F (MixerEditorTest, PairsStayBetweenOneAndTen)
{
    auto& m = open (2);
    m.buttonClicked (m.getDeleteButton (0));
    EXPECT_EQ (processor().miNumChannels, 2);
    EXPECT_FALSE (m.removeLinePair());

    open (20);
    // Asks the fixture for the mixer again, because the reference taken above belongs to the frame
    // that has just been replaced.
    mixer().buttonClicked (mixer().getInsertButton (3));
    EXPECT_EQ (processor().miNumChannels, 20);
    EXPECT_FALSE (mixer().addLinePair());
    // One step below the limit and back shows that a refusal does not block later additions.
    EXPECT_TRUE (mixer().removeLinePair());
    EXPECT_EQ (processor().miNumChannels, 18);
    EXPECT_TRUE (mixer().addLinePair());
    EXPECT_EQ (processor().miNumChannels, 20);
    EXPECT_EQ (mixer().getLineCount(), 20);
}

// Every way a pair goes leaves exactly the components of a mixer built with
// the lines that remain: nothing of the removed lines stays behind, to be
// drawn or clicked for a channel that is gone.
TEST_F (MixerEditorTest, ARemovedPairTakesEveryComponentOfItsLinesWithIt)
{
    // The names carry line or pair numbers, so a leftover shows up in the list. Sorting takes out
    // the order in which the children were added.
    auto childNames = [] (const juce::Component& c)
    {
        juce::StringArray names;
        for (auto* child : c.getChildren())
            names.add (child->getName());
        names.sort (false);
        return names.joinIntoString (", ").toStdString();
    };
    // The yardstick is a mixer that never had more than four lines.
    const auto fourLines = childNames (open (4));

    struct Case
    {
        const char* how;
        // The steps call mixer() when they run, not when the table is made, so they act on the
        // frame opened for their own case.
        std::function<void()> removePair;
    };
    // The first case is the hardest one: the button that is clicked belongs to the pair being
    // removed and goes away as a result of its own click.
    const Case cases[] = {
        {"the last pair's own delete button", [this] { click (*mixer().getDeleteButton (2)); }},
        {"the first pair's delete button", [this] { click (*mixer().getDeleteButton (0)); }},
        {"removeLinePair", [this] { mixer().removeLinePair(); }},
        {"a refresh after the processor dropped a pair",
         [this]
         {
             processor().setNumChannels (4, false);
             mixer().refresh();
         }},
        {"the page's new count",
         [this]
         {
             processor().setNumChannels (4, false);
             mixer().setLineCount (4);
         }},
    };
    for (const auto& k : cases)
    {
        open (6);
        k.removePair();
        ASSERT_EQ (mixer().getLineCount(), 4) << k.how;
        EXPECT_EQ (childNames (mixer()), fourLines) << k.how;
        // Lets anything the removal has posted run while this mixer still exists, before the next
        // case replaces it.
        pumpMessages (5);
    }
}

// The host may change the channel count a moment before the user clicks a
// pair button, ahead of the refresh: the pair operation works on the
// processor's channels and keeps every one of them.
TEST_F (MixerEditorTest, APairButtonActsOnTheProcessorsChannelsWhenTheLinesLagBehind)
{
    struct Case
    {
        int channelsBehind; // set in the processor after the mixer was built with 6 lines
        bool insert;
        int pair;
        std::vector<int> from; // per channel after the click: the old channel it holds, -1 a new one
    };
    // With twelve channels behind six lines, inserting after pair 0 must give fourteen and keep
    // all twelve; working from the six lines would lose half of them. The last two cases must
    // change nothing, yet the lines still have to catch up with the processor.
    const Case cases[] = {
        {12, true, 0, {0, 1, -1, -1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {8, false, 1, {0, 1, 4, 5, 6, 7}},
        {2, false, 0, {0, 1}},       // the only pair stays
        {4, false, 2, {0, 1, 2, 3}}, // a pair the processor no longer has
    };
    for (const auto& k : cases)
    {
        auto& m = open (6);
        processor().setNumChannels (k.channelsBehind, false);
        // Marks the channels after the count has changed, so those the mixer has not seen yet can
        // be followed as well.
        markChannels (k.channelsBehind);
        click (k.insert ? *m.getInsertButton (k.pair) : *m.getDeleteButton (k.pair));
        ASSERT_EQ (processor().miNumChannels, (int)k.from.size()) << k.channelsBehind << " channels";
        EXPECT_EQ (mixer().getLineCount(), (int)k.from.size());
        for (size_t c = 0; c < k.from.size(); ++c)
            if (k.from[c] >= 0)
            {
                EXPECT_FLOAT_EQ (markOf ((int)c), 0.01f * (float)(k.from[c] + 1))
                    << "channel " << c << " of " << k.channelsBehind;
            }
        pumpMessages (5);
    }
}

TEST_F (MixerEditorTest, TheLinkButtonLinksThePairAndAlignsItsChannels)
{
    auto& m = open (4);
    markChannels (4);
    store (3, kDescReverbRoom, 0.25f);
    // The selection decides the direction of the copy: with channel 3 selected, channel 2 is the
    // one that gets overwritten.
    m.selectInstance (m.getSelectArea (3));
    click (*m.getLinkButton (1));
    EXPECT_TRUE (processor().isPairLinked (1));
    EXPECT_FALSE (processor().isPairLinked (0));
    // The selected channel's settings go to its partner, level and pan apart.
    EXPECT_FLOAT_EQ (valueOf (2, kDescReverbRoom), 0.25f);
    EXPECT_FLOAT_EQ (valueOf (2, kDescPowerAmpOnOff + 1), valueOf (3, kDescPowerAmpOnOff + 1));
    // The level keeps channel 2's own mark, as the balance inside a pair is not part of what
    // linking aligns.
    EXPECT_FLOAT_EQ (markOf (2), 0.03f);
    click (*m.getLinkButton (1));
    EXPECT_FALSE (processor().isPairLinked (1));
}

//==============================================================================
// The whole path: a pair added in the mixer, then the new channel's volume
// turned in the mixer, changes the sound the processor renders.
TEST_F (MixerEditorTest, AnAddedPairsControlsActOnTheRenderedSound)
{
    useBuiltInCatalogue();
    auto& m = open (2);
    click (*m.getInsertButton (0));
    ASSERT_EQ (processor().miNumChannels, 4);
    // Comes after the insertion, so the new pair's stages, which start from their defaults, are
    // switched off along with the old ones.
    switchStagesOff (4);
    // Prepares the processor with its final channel count, before the first render.
    processor().prepareToPlay (48000.0, 512);
    m.refresh();

    const auto signal = processortest::bandLimitedSignal (8 * 512);
    auto renderOnce = [&]
    {
        const auto out = render ({signal, signal}, 512);
        double energy = 0.0;
        // Skips the first four of the eight blocks, where fades and filters are still settling,
        // and sums the squares of the rest.
        for (size_t i = 4 * 512; i < out[0].size(); ++i)
            energy += (double)out[0][i] * out[0][i];
        return energy;
    };
    const double before = renderOnce();
    ASSERT_GT (before, 0.0);

    // The new A channel (2) turned fully down through its knob.
    auto* volume = control<VandrelSlider> (VandrelMixerEditor::kKindVolume, 2);
    volume->setValue (0.0, juce::sendNotificationSync);
    EXPECT_EQ (processor().getParameter (hostIndexOf (2, kDescChannelVolume)), 0.0f);
    EXPECT_TRUE (host().changesInsideGestures (hostIndexOf (2, kDescChannelVolume)));
    const double after = renderOnce();
    // Channels 0 and 2 both feed the left output, so losing one has to take away at least a
    // quarter of the energy. Without channel 2 in the sum the two renders would be about equal.
    EXPECT_LT (after, before * 0.75) << "channel 2's volume did not reach the sound";

    // Its mute button likewise: the whole left side without channel 0 is silent.
    click (*control<VandrelDrawableButton> (VandrelMixerEditor::kKindMute, 0));
    // This render is thrown away: it carries the fade into the mute, and the next one is measured.
    renderOnce();
    EXPECT_LT (renderOnce(), after * 0.01);
}

//==============================================================================
TEST_F (MixerEditorTest, Snapshots)
{
    // The smallest and the largest mixer at the three scales, with neighbouring lines set
    // differently so that mixed-up lines stand out in the pictures.
    for (const int channels : {2, 20})
        for (const float scale : {0.5f, 0.75f, 1.0f})
        {
            processor().setNumChannels (channels, false);
            for (int c = 0; c < channels; ++c)
            {
                show (c, item (c % 3 == 0 ? "Caldora" : "Morvenna Deluxe 4x12"));
                processor().mMicSlots[c][0].shortName = "Dyn 57";
                processor().mMicSlots[c][1].shortName = "Ribbon 121";
                // A value of 0.125 is one eighth and picks slot 1, so the lines alternate between
                // the two microphone names.
                store (c, kDescMikingMicrophone, c % 2 == 0 ? 0.0f : 0.125f);
                store (c, kDescChannelOnOff, c == 9 ? 0.0f : 1.0f);
                store (c, kDescChannelMute, c % 5 == 3 ? 1.0f : 0.0f);
                store (c, kDescChannelSolo, c == 6 ? 1.0f : 0.0f);
                store (c, kDescReverbOnOff, c % 2 == 0 ? 1.0f : 0.0f);
                // The remainder keeps the knob within 0 to 127: channel 12 gets 124 and channel
                // 13, at 131, starts again from 3.
                store (c, kDescChannelVolume, (float)((40 + 7 * c) % 128) / 127.0f);
            }
            processor().setPairLinked (1, true);
            auto& m = open (channels, scale);
            // Both choices fall on a line with the long cabinet name, so the picture has a
            // scrolling label in it.
            m.selectInstance (m.getSelectArea (channels == 2 ? 1 : 2));
            m.refresh();
            const auto name = "mixer_" + juce::String (channels) + "ch_" + juce::String (scale, 2) + ".png";
            const auto image = snapshot (*mpFrame, name);
            EXPECT_EQ (image.getWidth(), mpFrame->getWidth());
        }
}
} // namespace

namespace
{
// The mixer on the simulation page the host opens: the page's timer refreshes
// it and the channel editor follows the line the user selects.
class MixerOnThePageTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        if (!HasFatalFailure())
            processor().setParameter (kDescArcadeMode, 0.0f);
    }

    void TearDown() override
    {
        // Deletes the editor first and then runs the message loop, so that what it posted is dealt
        // with while the processor still exists.
        mpEditor.reset();
        pumpMessages (20);
        GuiTest::TearDown();
    }

    // May return null when the page does not come up in time; the failure is recorded here, and
    // the caller has to check before using the pointer.
    SimulationInterface* open (int channels)
    {
        processor().setNumChannels (channels, false);
        processor().mfGuiSizeRatio = 0.75f;
        processor().miGuiSize = 1;
        // The caller owns the editor that JUCE hands out, so it goes straight into the unique
        // pointer.
        mpEditor.reset (processor().createEditorIfNeeded());
        mpEditor->addToDesktop (0);
        mpEditor->setVisible (true);
        // The frame puts its page in place through the message loop, so the page is polled for and
        // not expected at once.
        EXPECT_TRUE (pumpUntil ([this] { return page() != nullptr; }, 3000)) << "no simulation page";
        pumpMessages (60);
        return page();
    }

    SimulationInterface* page() const
    {
        // Looks the page up afresh each time and gives null while the frame has no content or
        // shows another page.
        auto* frame = dynamic_cast<MainInterface*> (mpEditor.get());
        return frame != nullptr ? dynamic_cast<SimulationInterface*> (frame->getContent()) : nullptr;
    }

    std::unique_ptr<juce::AudioProcessorEditor> mpEditor;
};

TEST_F (MixerOnThePageTest, SelectingALineMovesTheChannelEditorToItsChannel)
{
    auto* p = open (4);
    ASSERT_NE (p, nullptr);
    auto* m = p->getMixerEditor();
    auto* channelEditor = p->getChannelEditor();
    ASSERT_NE (m, nullptr);
    ASSERT_NE (channelEditor, nullptr);
    EXPECT_EQ (m->getWidth(), p->getEditorWidth() - 35);

    for (const int line : {1, 2, 0})
    {
        auto* area = m->getSelectArea (line);
        // The page shows just part of the mixer, so a line outside the view is scrolled to before
        // it is clicked, as a user would do.
        if (!p->getMixerViewport()->getViewArea().contains (area->getBounds().getTopLeft()))
            p->getMixerViewport()->setViewPosition (0, area->getY());
        click (*area, {2, 2});
        EXPECT_EQ (processor().miSelectedChannel.load(), line);
        // The click sets the processor's selected channel at once; the channel editor follows on a
        // timer, hence the wait.
        EXPECT_TRUE (pumpUntil ([&] { return channelEditor->miChannel == line; }, 2000))
            << "the channel editor stayed on " << channelEditor->miChannel << " for line " << line;
    }

    // The page's timer keeps the lines on the processor's channels.
    processor().setNumChannels (8, false);
    // No refresh is called here, so the new lines can only come from the page's own timer.
    EXPECT_TRUE (pumpUntil ([&] { return m->getLineCount() == 8; }, 2000));
}
} // namespace
