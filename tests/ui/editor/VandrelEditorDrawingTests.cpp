// The channel editor's layout at each GUI scale, its section covers and
// equaliser modes, the user impulse view, and a snapshot at each scale.
#include "ChannelEditorFixture.h"

#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelImagesButton.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <gtest/gtest.h>

#include <limits>

using channeleditortest::ChannelEditorTest;

namespace
{
// Puts each of the four numbers through scaleCoordinate separately, so a width is scaled from the
// design width and is not the difference of two scaled edges.
juce::Rectangle<int> scaledRect (int x, int y, int w, int h, float s)
{
    return {scaleCoordinate (x, s), scaleCoordinate (y, s), scaleCoordinate (w, s), scaleCoordinate (h, s)};
}
} // namespace

// Opens the editor once per scale and compares bounds for exact equality. Plain controls are found
// by component name, covers and pictures through the editor's members.
TEST_F (ChannelEditorTest, ControlsSitAtTheirDesignPlacesAtEachScale)
{
    struct Case
    {
        // The component name given to findChild. A renamed component fails the lookup before its
        // bounds are compared.
        const char* name;
        int x, y, w, h;
    };
    // Places at scale 1.0. Odd numbers such as 129 have no whole half, so at 0.5 the expected
    // pixel is whatever scaleCoordinate returns, and the editor has to arrive at that same
    // integer.
    const Case cases[] = {
        {"input volume", 129, 649, 86, 116},
        {"output volume", 1771, 649, 86, 116},
        {"Power Amp Models", 291, 244, 110, 22},
        {"Power Amp volume", 310, 308, 68, 104},
        {"Power Amp Depth", 310, 504, 68, 104},
        {"Cab Box", 450, 506, 162, 22},
        {"Mic Box", 450, 698, 162, 22},
        {"mpCabMenuComponent", 462, 380, 142, 124},
        {"micMenuComponent", 462, 572, 142, 124},
        {"Search Field", 450, 175, 162, 22},
        {"Distance Slider", 639, 670, 68, 104},
        {"DryWet Slider", 1135, 670, 68, 104},
        {"EQ Gain 3", 1240, 472, 68, 104},
        {"EQ Freq 5", 1539, 668, 68, 104},
        {"EQ Q 4", 1390, 570, 68, 104},
        {"Comp MakeUp", 1449, 570, 68, 104},
        {"Reverb type ComboBox", 1580, 180, 133, 22},
        {"Reverb Low Pass", 1613, 570, 68, 104},
        {"Exciter High", 1344, 276, 68, 104},
        {"Wait label", 660, 450, 524, 50},
        {"Preview Title", 886, 172, 330, 53},
        {"Cab details cab image", 890, 236, 326, 346},
        {"Search Label", 476, 210, 162, 22},
        {"filter type Label", 468, 235, 168, 22},
        {"filter location Label", 548, 235, 168, 22},
        {"Cab Name Label", 680, 181, 400, 40},
        {"Cab Type and Size Label", 680, 204, 130, 40},
        {"Vendaria check out Button", 1036, 221, 40, 40},
        {"View cart Button", 1082, 221, 40, 40},
        {"Add Remove cart Button", 1127, 221, 40, 40},
        {"info back Button", 658, 176, 30, 30},
        {"Studio Name", 886, 210, 330, 53},
        {"Cab Description", 666, 252, 192, 320},
    };
    // The covers are the sections' extents.
    struct CoverCase
    {
        // A pointer to member, so the table can be built before an editor is open and then applied
        // to the editor of the current scale.
        VandrelHideComponent* VandrelEditor::*cover;
        int x, y, w, h;
    };
    // The expanded equaliser cover starts at the same x as the compact one but runs to 1227 + 491
    // = 1718. That is also the right edge of the reverb cover (1573 + 145), so it spans the
    // exciter, compressor and reverb columns as well.
    const CoverCase covers[] = {
        {&VandrelEditor::mpPowerAmpCover, 267, 84, 151, 682},      {&VandrelEditor::mpPresenceCover, 295, 391, 96, 96},
        {&VandrelEditor::mpMikingCover, 628, 644, 588, 110},       {&VandrelEditor::mpEqCover, 1227, 84, 94, 680},
        {&VandrelEditor::mpEqExpandedCover, 1227, 84, 491, 681},   {&VandrelEditor::mpExciterCover, 1332, 84, 95, 680},
        {&VandrelEditor::mpCompCover, 1438, 84, 125, 680},         {&VandrelEditor::mpReverbCover, 1573, 84, 145, 680},
        {&VandrelEditor::mpReverbCustomCover, 1599, 363, 96, 294},
    };
    // These three scales are exact in binary floating point, which lets getScale() be compared
    // with EXPECT_EQ further down.
    for (const float s : {0.5f, 0.75f, 1.0f})
    {
        auto& editor = open (s);
        for (const auto& c : cases)
        {
            auto* component = findChild (editor, c.name);
            // ASSERT and not EXPECT: the next line dereferences the pointer.
            ASSERT_NE (component, nullptr) << c.name;
            EXPECT_EQ (component->getBounds(), scaledRect (c.x, c.y, c.w, c.h, s)) << c.name << " at " << s;
        }
        // This table has no names, so a failure is identified by the cover's x and the scale.
        for (const auto& c : covers)
            EXPECT_EQ ((editor.*c.cover)->getBounds(), scaledRect (c.x, c.y, c.w, c.h, s)) << c.x << " at " << s;
        // Pictures take their own size: the model picture 140 x 140, the on/off switches 57 x 28.
        EXPECT_EQ (editor.mpPowerAmpModelImage->getBounds(), scaledRect (295, 144, 140, 140, s));
        EXPECT_EQ (editor.mpMikingOnOff->getBounds(), scaledRect (502, 109, 57, 28, s));
        // The positioner fills x 660 to 1184 and y 174 to 582. The wait label has the same left
        // edge and width and lies inside that area.
        EXPECT_EQ (editor.mpMicPositioner->getBounds(), scaledRect (660, 174, 524, 408, s));
        EXPECT_EQ (editor.mpMicPositioner->getScale(), s);
        EXPECT_EQ (editor.mpMeters[VandrelEditor::kMeterInputRight]->getBounds(), scaledRect (183, 432, 28, 204, s));
        EXPECT_EQ (editor.mpGainReductionMeter->getBounds(), scaledRect (1521, 181, 28, 210, s));
        // A compact band cover shares the left edge and width of the compact equaliser cover, 1227
        // and 94.
        EXPECT_EQ (editor.mpBandCovers[3]->getBounds(), scaledRect (1227, 456, 94, 94, s));
        // The scaled x that the lowest band's frequency knob takes in the parametric mode. It is
        // the column of "EQ Freq 5", and the mode test below meets the same 1539 at scale 1.0.
        EXPECT_EQ (editor.miFreq0XParametric, scaleCoordinate (1539, s));
        // Every knob's value box lies inside the knob.
        for (auto* knob : findAll<VandrelSlider> (editor))
        {
            // A knob may have no value box, and such a knob is skipped. The box's bounds are
            // relative to its parent, so they compare directly with the knob's local bounds.
            if (auto* box = knob->getValueBox())
            {
                EXPECT_TRUE (knob->getLocalBounds().contains (box->getBounds())) << knob->getName() << " at " << s;
            }
        }
    }
}

// Sets the mode parameter before opening the editor, so this checks the state built at opening.
// The reaction to a click on the mode switch is tested with the parameter changes.
TEST_F (ChannelEditorTest, TheEqualiserModeSetsBackgroundExpandAndTheLowestBand)
{
    struct Case
    {
        float mode;
        int background; // 0 guitar, 1 bass, 2 parametric
        // gain0Visible also fixes the frequency knob of band 0, which is expected to have the
        // opposite visibility.
        bool expandEnabled, gain0Visible;
        int freq0X;
    };
    // The 0.99 row guards the upper edge: a value just under 1.0 still belongs to mode 1, with
    // expanding disabled and the frequency knob at 1240.
    const Case cases[] = {{0.0f, 0, false, false, 1240},
                          {0.5f, 1, false, false, 1240},
                          {1.0f, 2, true, true, 1539},
                          {0.99f, 1, false, false, 1240}};
    for (const auto& c : cases)
    {
        setValue (kDescEqMode, c.mode);
        auto& editor = open (1.0f);
        // The expected background number doubles as the index into mEqBackgrounds.
        EXPECT_EQ (editor.mpEqBackground->getImage(), editor.mEqBackgrounds[c.background]) << c.mode;
        EXPECT_EQ (editor.mpEqExpand->isEnabled(), c.expandEnabled) << c.mode;
        EXPECT_EQ (editor.mpEqGain[0]->isVisible(), c.gain0Visible) << c.mode;
        EXPECT_EQ (editor.mpEqFreq[0]->getX(), c.freq0X) << c.mode;
        // The parametric mode's compact view shows gain 0 in the lowest band's place.
        EXPECT_EQ (editor.mpEqFreq[0]->isVisible(), !c.gain0Visible) << c.mode;
        // 0.99 shares background 1 with 0.5 and would write its snapshot over channel_eq_bass.png.
        if (c.mode != 0.99f)
        {
            // In the order of the background numbers, because c.background indexes it.
            static const char* const kNames[] = {"guitar", "bass", "parametric"};
            snapshot (holder(), juce::String ("channel_eq_") + kNames[c.background] + ".png");
        }
    }
}

// Follows one editor through three states: compact, expanded, and expanded with the equaliser
// switched off. The parameters are set first so that the editor opens compact with known covers.
TEST_F (ChannelEditorTest, TheExpandedEqualiserHidesTheOtherSections)
{
    // The expand button is enabled in the parametric mode, so that mode is needed before the
    // toggle below.
    setValue (kDescEqMode, 1.0f);
    setValue (kDescEqOnOff, 1.0f);
    for (int d : {kDescExciterOnOff, kDescCompOnOff, kDescReverbOnOff})
        setValue (d, 0.0f); // their covers show while compact
    // One band off and its neighbour on, so that a band cover which ignores its own switch shows
    // up in either view.
    setValue (kDescEqBandOn0 + 2, 0.0f);
    setValue (kDescEqBandOn0 + 3, 1.0f);
    auto& editor = open();
    EXPECT_TRUE (editor.mpExciterCover->isVisible());
    EXPECT_TRUE (editor.mpBandCovers[2]->isVisible());
    EXPECT_FALSE (editor.mpBandCovers[3]->isVisible());
    EXPECT_FALSE (editor.mpEqQ[0]->isVisible());

    // The synchronous notification runs the button's handler before this call returns, so
    // visibility can be checked without pumping messages.
    editor.mpEqExpand->setToggleState (true, juce::sendNotificationSync);
    snapshot (holder(), "channel_eq_expanded.png");
    // The explicit Component* list is needed because the members have different pointer types.
    // Both equaliser covers belong here too: the compact one has no place in this view, and the
    // expanded one stays away while the equaliser is on.
    for (auto* hidden : std::initializer_list<juce::Component*>{
             editor.mpExciterOnOff, editor.mpExciterLow, editor.mpExciterHigh, editor.mpExciterCover,
             editor.mpCompOnOff, editor.mpCompRatio, editor.mpCompMakeUp, editor.mpCompCover,
             editor.mpGainReductionMeter, editor.mpReverbOnOff, editor.mpReverbRoomBox, editor.mpReverbLowPass,
             editor.mpReverbCover, editor.mpReverbCustomCover, editor.mpBandCovers[2], editor.mpEqCover,
             editor.mpEqExpandedCover})
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();
    // Band 2 is off, so its cover has to move from the compact set to the expanded set.
    for (auto* shown : std::initializer_list<juce::Component*>{
             editor.mpEqExpandedImage, editor.mpEqQ[3], editor.mpEqFreq[5], editor.mpBandOnOff[0],
             editor.mpEqLowTypeSwitch, editor.mpEqHighTypeSwitch, editor.mpBandExpandedCovers[2]})
        EXPECT_TRUE (shown->isVisible()) << shown->getName();
    // Band 3 is on and stays uncovered in the expanded view too.
    EXPECT_FALSE (editor.mpBandExpandedCovers[3]->isVisible());

    // Switched off while expanded: the expanded cover lies over it all.
    editor.mpEqOnOff->setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (editor.mpEqExpandedCover->isVisible());
    // The section cover replaces the single band covers; the two are not stacked.
    EXPECT_FALSE (editor.mpBandExpandedCovers[2]->isVisible());
}

// Looks covers up by the descriptor of the section's switch. Descriptors 4 and 36, the model and
// the room, belong to sections but are not their switches, so they give null, as do -1 and 72.
TEST_F (ChannelEditorTest, SectionCoversByDescriptor)
{
    auto& editor = open();
    const std::pair<int, juce::Component*> covers[] = {{3, editor.mpPowerAmpCover},
                                                       {9, editor.mpMikingCover},
                                                       {18, editor.mpEqCover},
                                                       {26, editor.mpExciterCover},
                                                       {29, editor.mpCompCover},
                                                       {35, editor.mpReverbCover},
                                                       {4, nullptr},
                                                       {36, nullptr},
                                                       {-1, nullptr},
                                                       {72, nullptr}};
    // The descriptor is printed on failure because the two pointers alone would not tell which row
    // broke.
    for (const auto& [d, cover] : covers)
        EXPECT_EQ (editor.getSectionCover (d), cover) << d;
}

// Uses TEST without the fixture because these conversions are static and need neither an editor
// nor a processor.
TEST (ChannelEditorValues, BoxIdsModesRoomsAndFileKinds)
{
    struct IdCase
    {
        float value;
        // model and room are combo box ids counting from 1; mode and roomIndex count from 0.
        int model, room, mode, roomIndex;
    };
    // The ids follow from cutting off the fraction. 0.124 x 8 = 0.992 gives model 1, while 0.125 x
    // 8 = 1 gives model 2. For 1.0 the sum would be 9 models or 10 rooms, so the result is held at
    // 8 and 9. The room index rounds instead: 0.875 x 9 = 7.875 gives 8, and 0.5 x 9 = 4.5 gives
    // 4.
    const IdCase ids[] = {{0.0f, 1, 1, 0, 0},
                          {0.124f, 1, 2, 0, 1},
                          {0.125f, 2, 2, 0, 1},
                          {0.875f, 8, 8, 1, 8},
                          {1.0f, 8, 9, 2, 9},
                          {0.5f, 5, 5, 1, 4},
                          {-0.5f, 1, 1, 0, 0},
                          {7.0f, 8, 9, 2, 9},
                          // Beyond what an int holds, and no number at all.
                          {1e10f, 8, 9, 2, 9},
                          {-1e10f, 1, 1, 0, 0},
                          {std::numeric_limits<float>::infinity(), 8, 9, 2, 9},
                          {std::numeric_limits<float>::quiet_NaN(), 1, 1, 0, 0}};
    // Converting a float outside the range of int is undefined in C++, so the huge, infinite and
    // NaN rows need their limits applied before the conversion. NaN ends at the lowest value, like
    // a negative number.
    for (const auto& c : ids)
    {
        EXPECT_EQ (VandrelEditor::modelIdOf (c.value), c.model) << c.value;
        EXPECT_EQ (VandrelEditor::roomIdOf (c.value), c.room) << c.value;
        EXPECT_EQ (VandrelEditor::eqModeOf (c.value), c.mode) << c.value;
        EXPECT_EQ (VandrelEditor::roomIndexOf (c.value), c.roomIndex) << c.value;
    }
    // The extension counts in either case, and only in the last path component. A folder ending in
    // .vur does not make its files match, whether the separator is a slash or a backslash.
    const std::pair<const char*, bool> paths[] = {{"/impulses/room.vur", true},
                                                  {"/impulses/ROOM.VUR", true},
                                                  {"/impulses/room.wav", false},
                                                  {"/impulses.vur/room", false},
                                                  {"C:\\imp.vur\\room", false},
                                                  {"room", false},
                                                  {"", false}};
    for (const auto& [path, vur] : paths)
        EXPECT_EQ (VandrelEditor::isVurPath (path), vur) << path;
}

// Samples three knobs from different sections, since they are expected to share one style.
TEST_F (ChannelEditorTest, KnobsCarryTheEditorStyle)
{
    auto& editor = open();
    for (auto* knob : {editor.mpPowerAmpVolume, editor.mpEqQ[2], editor.mpInputVolume})
    {
        // Colours are alpha first: this is white at about half opacity, and the text box below is
        // black at 0x66 / 0xff = 40 percent.
        EXPECT_EQ (knob->findColour (juce::Slider::rotarySliderFillColourId), juce::Colour (0x7fffffff));
        EXPECT_EQ (knob->findColour (juce::Slider::textBoxBackgroundColourId), juce::Colour (0x66000000));
        EXPECT_EQ (knob->findColour (juce::Slider::thumbColourId), juce::Colours::white);
    }
}

//==============================================================================
TEST_F (ChannelEditorTest, Snapshots)
{
    // Comes before the browser is filled from the built-in cabinets further down.
    useBuiltInCatalogue();
    setValue (kDescPowerAmpOnOff, 1.0f);
    // 0.625 x 8 = 5, which is model id 6.
    setValue (kDescPowerAmpModel, 0.625f);
    setValue (kDescEqOnOff, 1.0f);
    setValue (kDescEqMode, 1.0f);
    setValue (kDescEqBandOn0 + 1, 1.0f);
    setValue (kDescEqBandOn0 + 2, 1.0f);
    setValue (kDescCompOnOff, 1.0f);
    setValue (kDescReverbOnOff, 1.0f);
    // Room id 9, the custom room. It is the one that leaves the reverb's delay, feedback and low
    // pass uncovered, so the picture shows those knobs.
    setValue (kDescReverbRoom, 8.0f / 9.0f);
    setValue (kDescMikingDistance, 0.35f);
    setValue (kDescMikingCenter, 0.6f);
    // Without cabinets in the browser the pictures would lack their content, so the test stops
    // here on failure.
    ASSERT_TRUE (processortest::showBuiltInCabinetsInBrowser (processor()));
    processor().findCabSelectedToLoad (0);
    for (const float s : {0.5f, 0.75f, 1.0f})
    {
        auto& editor = open (s);
        // The menus and cabinet pictures are refreshed for each opened editor, and the messages
        // pumped afterwards let pending updates finish before the snapshot.
        editor.refreshCabinetMenus();
        editor.updateCabinetImages();
        pumpMessages (50);
        // Two decimals give the names 0.50, 0.75 and 1.00, one file per scale.
        const auto image = snapshot (holder(), "channel_editor_" + juce::String (s, 2) + ".png");
        EXPECT_EQ (image.getWidth(), scaleCoordinate (1990, s));
        EXPECT_EQ (image.getHeight(), channeleditortest::channelEditorHeight (s));
    }
}

// Selects an impulse file instead of a cabinet and checks the drawn curve by one pixel, then the
// warning tip and the label's place.
TEST_F (ChannelEditorTest, AUserImpulseShowsItsCurveAndAWarningWhenOutsideTheFolder)
{
    struct Case
    {
        const char* path;
        bool missing;
        bool warning;
        // ARGB. Files ending in .vur draw in one colour and .wav files in another.
        juce::uint32 colour; // 0: no curve
    };
    // A subfolder of the impulse folder still counts as inside. The warning depends on the path
    // alone, except that a missing file suppresses it.
    const Case cases[] = {
        {"/data/impulses/room.vur", false, false, 0xff8766b8},
        {"/data/impulses/deeper/hall.wav", false, false, 0xffd3d3d3},
        {"/elsewhere/room.wav", false, true, 0xffd3d3d3},
        {"/elsewhere/box.vur", false, true, 0xff8766b8},
        {"/elsewhere/gone.wav", true, false, 0}, // a missing impulse draws neither
    };
    processor().setUserImpulseFolder ("/data/impulses");
    // 200 zeros draw a straight line at a height that can be computed. Declared outside the loop
    // so that the array outlives the snapshots that read it.
    const int flat[200] = {};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.path);
        // Describes a valid entry that is an impulse and not a cabinet; the path decides both the
        // curve's colour and the warning.
        CabinetListItem item;
        item.valid = true;
        item.isCabinet = false;
        item.instrumentType = 2;
        item.location = 0;
        item.name = juce::File (c.path).getFileName();
        item.path = c.path;
        processor().setCabSelected (item, 0);
        // Set after the selection and before opening, so the editor is built with both in place.
        processor().mbImpulseUnavailable[0] = c.missing;
        auto& editor = open (1.0f);
        // Replaces the curve after opening; the snapshot below then paints the flat one.
        editor.mpImpulseDisplay = flat;
        const auto image = holder().createComponentSnapshot (holder().getLocalBounds(), true, 1.0f);

        // The flat curve lies on y = 2 x (408 / 2 - 20) = 368, two pixels thick.
        const auto pixel = image.getPixelAt (900, 367);
        // The sampled point (900, 367) lies in the positioner's x range of 660 to 1184 and on the
        // upper of the line's two pixels.
        if (c.colour != 0)
        {
            EXPECT_EQ (pixel.getARGB(), c.colour);
        }
        else
        {
            // The missing file is a .wav, so its curve would have been this grey. What the
            // background looks like there is left open.
            EXPECT_NE (pixel.getARGB(), 0xffd3d3d3u);
        }
        // The browser components are held by a base pointer, and the tooltip text needs the
        // concrete type.
        auto* tip = dynamic_cast<ToolTipComponent*> (editor.mpBrowserComponents[VandrelEditor::kBrowserWarningTip]);
        ASSERT_NE (tip, nullptr);
        EXPECT_EQ (tip->isVisible(), c.warning);
        if (c.warning)
        {
            EXPECT_EQ (tip->getTooltip(), juce::String (c.path));
            // The tip covers y 460 to 532 and ends above the name label, which starts at 542.
            EXPECT_EQ (tip->getBounds(), juce::Rectangle<int> (668, 460, 500, 72));
        }
        // A user impulse keeps its miking cover; the labels take their impulse places.
        EXPECT_TRUE (editor.mpMikingCover->isVisible());
        EXPECT_EQ (editor.mpCabNameLabel->getBounds(), juce::Rectangle<int> (670, 542, 504, 40));
        // Cleared again so that the next selection does not start with this row's flag.
        processor().mbImpulseUnavailable[0] = false;
    }
}
