/*
 * Checks what the page is built from and where it stands: its children by name, kind, count and
 * order, the binding of controls to descriptors, their first values, and their bounds at the three
 * scales. Children are found by their exact names, so the odd spellings and trailing spaces in the
 * tables belong to the lookup. Descriptor numbers are shared by the sides, whereas host indices
 * add 70 for side B. Positions are kept in design units and pass through scaledRect, the same
 * rounding the page has to reproduce.
 */
#include "ArcadeEditorFixture.h"

#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/PowerAmpSlider.h"
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelRotaryVuMeter.h"
#include "ui/toolkit/VandrelTextLabel.h"
#include "ui/toolkit/VandrelVUMeter.h"

namespace
{
using arcadetest::ArcadeEditorTest;
using arcadetest::scaledRect;

// The kinds the creation table can ask for. A new one needs a case in isKind as well, or it
// matches nothing.
enum Kind
{
    kImage,
    kLabel,
    kPlain,
    kDrawable,
    kCombo,
    kSubMenuCombo,
    kStrip,
    kPowerAmp,
    kLedMeter,
    kNeedleMeter,
    kTextLabel,
    kAnimation,
    kToggle,
    kTextEditor
};

// Tells whether a component is of a kind by its run-time type. A null component is of no kind,
// since the casts give null for it.
bool isKind (juce::Component* c, Kind kind)
{
    switch (kind)
    {
        case kImage:
            return dynamic_cast<juce::ImageComponent*> (c) != nullptr;
        case kLabel:
            return dynamic_cast<juce::Label*> (c) != nullptr;
        case kPlain:
            // Every component would pass a cast to juce::Component, so the exact type is compared.
            // The null check comes first because typeid on a dereferenced null pointer throws.
            return c != nullptr && typeid (*c) == typeid (juce::Component);
        case kDrawable:
            return dynamic_cast<VandrelDrawableButton*> (c) != nullptr;
        case kCombo:
            return dynamic_cast<VandrelComboBox*> (c) != nullptr;
        case kSubMenuCombo:
            return dynamic_cast<SubMenuComboBox*> (c) != nullptr;
        case kStrip:
            return dynamic_cast<BackgroundSlider*> (c) != nullptr;
        case kPowerAmp:
            return dynamic_cast<PowerAmpSlider*> (c) != nullptr;
        case kLedMeter:
            return dynamic_cast<VandrelVUMeter*> (c) != nullptr;
        case kNeedleMeter:
            return dynamic_cast<VandrelRotaryVuMeter*> (c) != nullptr;
        case kTextLabel:
            return dynamic_cast<VandrelTextLabel*> (c) != nullptr;
        case kAnimation:
            return dynamic_cast<VandrelAnimImage*> (c) != nullptr;
        case kToggle:
            return dynamic_cast<juce::ToggleButton*> (c) != nullptr;
        case kTextEditor:
            // A VandrelTextLabel is turned away here so that it counts under its own kind alone.
            return dynamic_cast<juce::TextEditor*> (c) != nullptr && dynamic_cast<VandrelTextLabel*> (c) == nullptr;
    }
    // Reached for a value outside the enumeration. The switch has no default, which lets a
    // compiler warn about a kind without a case.
    return false;
}

TEST_F (ArcadeEditorTest, EveryChildExistsByNameWithItsKindItsCountAndItsVisibilityAtCreation)
{
    auto& page = open (0.75f);
    struct Entry
    {
        const char* name;
        Kind kind;
        // How many components below the page carry the name: 2 where both sides use the same one,
        // as with "Destroy" or the rows in the panels.
        int count;
        bool visible;
    };
    // The names are compared exactly, trailing space included: "Harmonics SliderB " and
    // "CompressionMakeup Slider" are side B's, and tidying them here would find nothing.
    const Entry entries[] = {
        {"Fly case Image Component", kImage, 1, true},
        {"Compare", kDrawable, 1, false},
        {"Infos Button", kDrawable, 1, true},
        {"Vendaria Button", kDrawable, 1, true},
        {"Studio Vendaria Help", kDrawable, 1, false},
        {"Preset block image", kImage, 1, true},
        {"Preset block label", kLabel, 1, true},
        {"Preset Combo Box", kCombo, 1, true},
        {"Convert", kDrawable, 1, true},
        {"Save Button", kDrawable, 1, true},
        {"Change Room Button A", kDrawable, 1, true},
        {"Reverb type label B", kLabel, 1, true},
        {"Reverb type ComboBox A", kCombo, 1, true},
        {"Fly case empty Image Component A", kImage, 1, false},
        {"Fly case infos Image Component B", kImage, 1, false},
        {"Info cab title label A", kLabel, 1, true},
        {"Info cab studio labelB", kLabel, 1, true},
        {"Info description label A", kTextLabel, 1, true},
        {"Info back button B", kDrawable, 1, true},
        {"Fly case masque Image Component A", kImage, 1, false},
        {"Fly case up button B", kDrawable, 1, false},
        {"Fly case down button A", kDrawable, 1, false},
        {"Close Rack Button B", kDrawable, 1, false},
        {"cab zone button A", kPlain, 1, true},
        {"Cab Box B", kSubMenuCombo, 1, true},
        {"Wait label A", kLabel, 1, false},
        {"Wait label B", kLabel, 1, false},
        {"mic cab label image component A", kImage, 1, true},
        {"mic and stand menu Component B", kImage, 1, true},
        {"mic zone button A", kPlain, 1, true},
        {"Mic Box B", kCombo, 1, true},
        {"Arrows A 0", kDrawable, 1, true},
        {"Arrows B 5", kDrawable, 1, true},
        {"Input Vu Meter Image A", kImage, 1, true},
        {"Input boost volume B", kStrip, 1, true},
        {"Input Led Meter A", kLedMeter, 1, true},
        {"Link", kDrawable, 1, true},
        {"Output level Image B", kImage, 1, true},
        {"Output vu meter Image A", kImage, 1, true},
        {"Power Amp Slider A", kPowerAmp, 1, true},
        {"Distance Slider B", kStrip, 1, true},
        {"Tone Slider A", kStrip, 1, true},
        {"Contour Slider B", kStrip, 1, true},
        {"Harmonics Slider A", kStrip, 1, true},
        {"Harmonics SliderB ", kStrip, 1, true},
        {"Compression Slider", kStrip, 2, true},
        {"Compression Makeup Slider", kStrip, 1, true},
        {"CompressionMakeup Slider", kStrip, 1, true},
        {"Screw Image B", kImage, 1, true},
        {"Destroy", kDrawable, 2, true},
        {"Output Vu Meter A", kNeedleMeter, 1, true},
        {"output volume B", kStrip, 1, true},
        {"Mute A", kDrawable, 1, true},
        {"output pan B", kStrip, 1, true},
        {"Add Remove cart Button", kDrawable, 2, false},
        {"Vendaria check out Button", kDrawable, 1, false},
        {"View cart Button", kDrawable, 1, false},
        {"Search Image", kImage, 1, true},
        {"Search Field", kTextEditor, 1, true},
        {"Search Label", kLabel, 1, true},
        {"filter type Label", kLabel, 1, true},
        {"filter location Label", kLabel, 1, true},
        {"filter separation image", kImage, 1, true},
        {"clear Button", kDrawable, 1, true},
        {"Guitar", kToggle, 1, true},
        {"Online", kToggle, 1, true},
        // The rows, once per side, inside the side's panel.
        {"Flycase Mic Image 0", kImage, 2, false},
        {"Flycase Room Label 4", kLabel, 2, false},
        {"Flycase Cab Image 2", kImage, 2, false},
        {"Flycase Cab Instrument Label 1", kLabel, 2, false},
        {"Flycase Cab Type Label 3", kLabel, 2, false},
        {"Flycase Info Button 2", kDrawable, 2, false},
        {"Flycase Add Remove Fav Button 4", kDrawable, 2, false},
    };
    for (const auto& e : entries)
    {
        const auto found = allNamed (e.name);
        // This also catches a missing child: the list is then empty, the count fails and the loop
        // below has nothing to check.
        EXPECT_EQ ((int)found.size(), e.count) << e.name;
        for (auto* c : found)
        {
            EXPECT_TRUE (isKind (c, e.kind)) << e.name;
            EXPECT_EQ (c->isVisible(), e.visible) << e.name;
        }
    }
    // The two cabinet pictures of a side take turns (the hand-over of a loaded
    // cabinet hides the old one): the one showing the cabinet is visible.
    for (int s = 0; s < 2; ++s)
        for (int k = 0; k < 2; ++k)
        {
            const auto name = juce::String ("cabMenuComponent ") + juce::String (k) + (s == 0 ? " A" : " B");
            const auto found = allNamed (name);
            // An ASSERT, because found[0] is read next and does not exist in an empty list.
            ASSERT_EQ ((int)found.size(), 1) << name;
            EXPECT_TRUE (isKind (found[0], kImage)) << name;
            EXPECT_EQ (found[0], page.mpCabMenuComponent[s][k]) << name;
            // Visibility is checked for the picture now in turn and left open for the other, which
            // may or may not have been hidden yet.
            if (k == page.miCabPictureShown[s])
            {
                EXPECT_TRUE (found[0]->isVisible()) << name;
            }
        }
    // The rows belong to their side's panel.
    for (int s = 0; s < 2; ++s)
    {
        auto* panel =
            findChild (page, s == 0 ? "Fly case empty Image Component A" : "Fly case empty Image Component B");
        ASSERT_NE (panel, nullptr);
        EXPECT_NE (findChild (*panel, "Flycase Cab Label 0"), nullptr);
        // Five rows of each sort: two parts for a microphone, two for a room and six for a
        // cabinet, so 5 x (2 + 2 + 6) = 50.
        EXPECT_EQ (panel->getChildren().size(), 50);
    }
    EXPECT_EQ (findChild<juce::Label> (page, "Preset block label")->getText(), "PRESET");
    EXPECT_EQ (findChild<juce::Label> (page, "filter type Label")->getText(), "Type");
    EXPECT_EQ (findChild<VandrelDrawableButton> (page, "Vendaria Button")->getTooltip(), "Open 'La Vendaria' store");
    // The filter toggles' own colours: button, text and the colour id 0x1000206.
    for (const char* name : {"Guitar", "Bass", "Computer", "Online"})
    {
        auto* toggle = findChild<juce::ToggleButton> (page, name);
        ASSERT_NE (toggle, nullptr) << name;
        for (const auto& [id, colour] : {std::pair<int, juce::Colour>{0x1000100, juce::Colour (0xffd3d3d3)},
                                         std::pair<int, juce::Colour>{0x1006501, juce::Colours::white},
                                         std::pair<int, juce::Colour>{0x1000206, juce::Colours::white}})
        {
            // findColour falls back to the look and feel, so it could return the right colour
            // without the toggle having one. This line proves that the colour was set on the
            // toggle itself.
            EXPECT_TRUE (toggle->isColourSpecified (id)) << name << " " << id;
            EXPECT_EQ (toggle->findColour (id), colour) << name << " " << id;
        }
    }
}

// The page's children in the order they were made, which is also the order
// they are drawn in: each lies over the ones before it.
TEST_F (ArcadeEditorTest, ThePagesChildrenStandInTheirCreationOrder)
{
    // The order is compared as a whole, so a child inserted anywhere on the page has to be entered
    // at the same place in the list below.
    auto& page = open (0.5f);
    // The first four children have no name. They are listed as empty strings because the join
    // would otherwise come out shorter and not match.
    juce::StringArray expected{"",
                               "",
                               "",
                               "",
                               "Fly case Image Component",
                               "Compare",
                               "Infos Button",
                               "Vendaria Button",
                               "Studio Vendaria Help",
                               "Preset block image",
                               "Preset block label",
                               "Preset Combo Box",
                               "Convert",
                               "Save Button"};
    // The nesting of the loops is part of the expectation: with the side outside, all of side A's
    // children come before side B's.
    for (const char* side : {"A", "B"})
        for (const char* name : {"Change Room Button ", "Reverb type label ", "Reverb type ComboBox "})
            expected.add (juce::String (name) + side);
    for (const char* side : {"A", "B"})
        for (const char* name :
             {"Fly case empty Image Component ", "Fly case infos Image Component ", "Fly case masque Image Component ",
              "Fly case up button ", "Fly case down button ", "Close Rack Button "})
            expected.add (juce::String (name) + side);
    for (const char* side : {"A", "B"})
        for (const char* name :
             {"cabMenuComponent 0 ", "cabMenuComponent 1 ", "cab zone button ", "Cab Box ", "Wait label "})
            expected.add (juce::String (name) + side);
    // Here the name is the outer loop, so the sides alternate: both cabinet labels, then both
    // menus, both zones and both boxes. Swapping the loops would describe another drawing order.
    for (const char* name :
         {"mic cab label image component ", "mic and stand menu Component ", "mic zone button ", "Mic Box "})
        for (const char* side : {"A", "B"})
            expected.add (juce::String (name) + side);
    // Six arrows to a side, numbered 0 to 5, with side A's complete before side B's first.
    for (const char* side : {"A", "B"})
        for (int i = 0; i < 6; ++i)
            expected.add (juce::String ("Arrows ") + side + " " + juce::String (i));
    expected.addArray (juce::StringArray{"", "", "", ""}); // the hint labels
    for (const char* side : {"A", "B"})
        for (const char* name : {"Input Vu Meter Image ", "Input boost volume ", "Input Led Meter "})
            expected.add (juce::String (name) + side);
    expected.add ("Link");
    for (const char* side : {"A", "B"})
        for (const char* name : {"Output level Image ", "Output vu meter Image "})
            expected.add (juce::String (name) + side);
    for (const char* side : {"A", "B"})
        for (const char* name : {"Power Amp Slider ", "Distance Slider ", "Tone Slider ", "Contour Slider "})
            expected.add (juce::String (name) + side);
    // Written out one by one because the names follow no common pattern of name and side, and two
    // of them appear twice.
    expected.addArray (juce::StringArray{"Harmonics Slider A", "Harmonics SliderB ", "Compression Slider",
                                         "Compression Slider", "Compression Makeup Slider", "CompressionMakeup Slider",
                                         "Screw Image A", "Screw Image B", "Destroy", "Destroy"});
    for (const char* side : {"A", "B"})
        for (const char* name : {"Output Vu Meter ", "output volume ", "Mute ", "output pan "})
            expected.add (juce::String (name) + side);
    expected.addArray (juce::StringArray{
        "Add Remove cart Button", "Add Remove cart Button", "Vendaria check out Button", "View cart Button",
        "Search Image", "Search Field", "Search Label", "filter type Label", "filter location Label",
        "filter separation image", "clear Button", "Wait Icon", "Guitar", "Bass", "Computer", "Online"});

    juce::StringArray actual;
    // Direct children only. Joined into one text, a difference in order, in number or in spelling
    // shows up in a single comparison.
    for (auto* child : page.getChildren())
        actual.add (child->getName());
    EXPECT_EQ (actual.joinIntoString ("|"), expected.joinIntoString ("|"));

    // Each panel: the microphone rows, then the room rows, then the cabinet rows.
    juce::StringArray rows;
    // Each row's picture and label are made together, so they alternate within a sort, while the
    // sorts follow one another in blocks: ten children for the microphones, ten for the rooms and
    // thirty for the cabinets.
    for (int i = 0; i < 5; ++i)
        rows.addArray (
            juce::StringArray{"Flycase Mic Image " + juce::String (i), "Flycase Mic Label " + juce::String (i)});
    for (int i = 0; i < 5; ++i)
        rows.addArray (
            juce::StringArray{"Flycase Room Image " + juce::String (i), "Flycase Room Label " + juce::String (i)});
    for (int i = 0; i < 5; ++i)
        for (const char* name : {"Flycase Cab Image ", "Flycase Cab Label ", "Flycase Cab Instrument Label ",
                                 "Flycase Cab Type Label ", "Flycase Info Button ", "Flycase Add Remove Fav Button "})
            rows.add (name + juce::String (i));
    for (const char* panelName : {"Fly case empty Image Component A", "Fly case empty Image Component B"})
    {
        // Both panels are held against the same list, as the row names carry a number but no side.
        juce::StringArray inPanel;
        for (auto* child : findChild (page, panelName)->getChildren())
            inPanel.add (child->getName());
        EXPECT_EQ (inPanel.joinIntoString ("|"), rows.joinIntoString ("|")) << panelName;
    }
}

TEST_F (ArcadeEditorTest, TheParameterWidgetTableBindsEachSidesControlsToTheirDescriptors)
{
    auto& page = open (0.5f);
    struct Row
    {
        // One number serves both sides; getParamWidget takes the side separately, so no offset of
        // 70 is added here.
        int descriptor;
        const char* a;
        const char* b;
    };
    const Row rows[] = {
        {0, "Input boost volume A", "Input boost volume B"},
        {11, "Mic Box A", "Mic Box B"},
        {34, "Compression Makeup Slider", "CompressionMakeup Slider"},
        {36, "Reverb type ComboBox A", "Reverb type ComboBox B"},
        {60, "Power Amp Slider A", "Power Amp Slider B"},
        {61, "Distance Slider A", "Distance Slider B"},
        {62, "Tone Slider A", "Tone Slider B"},
        {63, "Contour Slider A", "Contour Slider B"},
        {64, "Harmonics Slider A", "Harmonics SliderB "},
        {65, "Destroy", "Destroy"},
        {66, "Compression Slider", "Compression Slider"},
        {67, "output volume A", "output volume B"},
        {69, "Mute A", "Mute B"},
        {72, "output pan A", "output pan B"},
    };
    // Counts the bound widgets over all descriptors, so that a binding missing from the table is
    // noticed too. The 14 rows for two sides come to 28.
    int bound = 0;
    for (const auto& row : rows)
        for (int s = 0; s < 2; ++s)
        {
            auto* widget = page.getParamWidget (s, row.descriptor);
            ASSERT_NE (widget, nullptr) << row.descriptor;
            EXPECT_EQ (widget->getName(), s == 0 ? row.a : row.b) << row.descriptor;
            // The bound controls are the page's own children, not parts of a side's panel.
            EXPECT_EQ (widget->getParentComponent(), &page);
        }
    for (int s = 0; s < 2; ++s)
        for (int d = 0; d < kNumDescriptors; ++d)
            bound += page.getParamWidget (s, d) != nullptr ? 1 : 0;
    // Nothing else is bound.
    EXPECT_EQ (bound, 2 * (int)std::size (rows));
    // The two sides' widgets of a shared name are different components.
    EXPECT_NE (page.getParamWidget (0, 65), page.getParamWidget (1, 65));
}

TEST_F (ArcadeEditorTest, TheControlsStartAtTheProcessorsValues)
{
    struct Case
    {
        // The index the processor uses, which is the descriptor for side A and the descriptor + 70
        // for side B: 130 sets descriptor 60 of side B.
        int hostIndex;
        float value;
        int side, descriptor;
        double shown;
    };
    // The order matters, since setting a compression moves its side's make-up: 136 has to come
    // before 104, or the 18 expected there would be overwritten. The value 18/63 is chosen so that
    // 63 x 18/63 gives exactly that 18.
    const Case cases[] = {
        {60, 0.5f, 0, 60, 15.0},            // power amp: 30 x
        {130, 1.0f, 1, 60, 30.0},           //
        {61, 1.0f, 0, 61, 44.0},            // distance: 44 x
        {133, 0.5f, 1, 63, 20.0},           // contour: 40 x
        {136, 1.0f, 1, 66, 35.0},           // compression: 35 x (it moves the make-up: first)
        {34, 1.0f, 0, 34, 36.0},            // make-up: 63 x, at most 36
        {104, 18.0f / 63.0f, 1, 34, 18.0},  //
        {67, 0.4f, 0, 67, 38.0},            // level: 95 x
        {142, 63.0f / 126.0f, 1, 72, 63.0}, // pan: 126 x
    };
    // All values are set before the page is opened, so what the controls show comes from their
    // creation and not from a later change.
    for (const auto& c : cases)
        processor().setParameter (c.hostIndex, c.value);
    processor().setParameter (0, 0.5f);
    processor().setParameter (36, 1.0f); // "Custom" shows "Cathedral"
    auto& page = open (0.5f);
    for (const auto& c : cases)
    {
        // The side and descriptor are looked up on the page while the value went in by host index,
        // so the case also proves that the two numberings meet at the same control.
        auto* slider = dynamic_cast<juce::Slider*> (page.getParamWidget (c.side, c.descriptor));
        ASSERT_NE (slider, nullptr) << c.hostIndex;
        EXPECT_NEAR (slider->getValue(), c.shown, 1e-4) << c.hostIndex;
    }
    // Both input knobs show the one global input level.
    for (int s = 0; s < 2; ++s)
        EXPECT_NEAR (dynamic_cast<juce::Slider*> (page.getParamWidget (s, 0))->getValue(), 12.0, 1e-4);
    auto* reverb = findChild<juce::ComboBox> (page, "Reverb type ComboBox A");
    // Room ids start at 1 and the pictures at 0, so the top value 1.0 selects id 8 and shows
    // picture 7.
    EXPECT_EQ (reverb->getSelectedId(), 8);
    EXPECT_EQ (findChild<juce::Label> (page, "Reverb type label A")->getText(), "Cathedral");
    EXPECT_TRUE (page.mRoomPictureA == page.maRoomPicturesA[7]);
}

TEST_F (ArcadeEditorTest, ARoomValueBelowTheRangeShowsTheFirstRoom)
{
    // Written straight into the array, past setParameter. Index 106 is 36 + 70, side B's room, and
    // it has to be held at the first id before it is used to pick a picture.
    processor().mfVandrelParam[106] = -0.5f; // as a careless state could leave it
    auto& page = open (0.5f);
    EXPECT_EQ (findChild<juce::ComboBox> (page, "Reverb type ComboBox B")->getSelectedId(), 1);
    EXPECT_EQ (findChild<juce::Label> (page, "Reverb type label B")->getText(), "Studio A");
    // Id 1 goes with picture 0. A negative value taken over as it stands would have pointed before
    // the start of the pictures.
    EXPECT_TRUE (page.mRoomPictureB == page.maRoomPicturesB[0]);
}

TEST_F (ArcadeEditorTest, TheCartButtonsShowOnlyWhileTheCartHoldsACabinet)
{
    for (bool holds : {false, true})
    {
        // The processor lives through both rounds, so the cart is emptied each time. An item with
        // default values is enough, as just the cart's holding something counts.
        processor().mCart.clear();
        if (holds)
            processor().mCart.add (StoreCabItem{});
        // The cart is filled before the page opens, so the buttons have to get their visibility
        // from the cart's state at creation.
        auto& page = open (0.5f);
        EXPECT_EQ (findChild (page, "View cart Button")->isVisible(), holds);
        EXPECT_EQ (findChild (page, "Vendaria check out Button")->isVisible(), holds);
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeEditorTest, EveryChildIsPlacedAtItsScaledDesignPositionAtEachScale)
{
    struct Place
    {
        const char* name;
        // Design units, which are pixels at scale 1.0 on the 2199 x 1260 picture. Positions may be
        // negative where a control reaches over the top edge.
        int x, y, w, h;
    };
    // The sides are not exact mirrors, so each has its own numbers: the input meter's picture is
    // 355 x 114 on side A but 355 x 112 on side B. Work out neither side from the other when a row
    // changes.
    const Place places[] = {
        {"Preset block image", 0, 111, 279, 225},
        {"Preset Combo Box", 103, 150, 118, 20},
        {"Convert", 98, 193, 125, 50},
        {"Save Button", 98, 249, 125, 50},
        {"Fly case Image Component", 0, 0, 2199, 1260},
        {"Fly case empty Image Component A", 744, 314, 356, 881},
        {"Fly case masque Image Component B", 1100, 314, 356, 881},
        {"Fly case up button A", 894, 313, 42, 27},
        {"Fly case down button B", 1254, 1173, 42, 27},
        {"Close Rack Button A", 945, 14, 106, 59},
        {"Close Rack Button B", 1145, 14, 106, 59},
        {"Power Amp Slider A", 727, -6, 372, 364},
        {"Power Amp Slider B", 1094, -6, 372, 364},
        {"Input Vu Meter Image A", 742, 316, 355, 114},
        {"Input Vu Meter Image B", 1101, 316, 355, 112},
        {"Input boost volume A", 803, 356, 67, 67},
        {"Input boost volume B", 1330, 356, 67, 67},
        {"Link", 1000, 328, 48, 103},
        {"Harmonics Slider A", 745, 659, 352, 111},
        {"Harmonics SliderB ", 1101, 659, 352, 111},
        {"Tone Slider B", 1101, 431, 352, 111},
        {"Contour Slider A", 745, 545, 352, 111},
        {"Compression Makeup Slider", 988, 792, 90, 90},
        {"CompressionMakeup Slider", 1344, 792, 90, 90},
        {"Distance Slider A", 745, 887, 352, 111},
        {"Output level Image B", 1101, 1000, 353, 194},
        {"Output vu meter Image A", 880, 1040, 171, 123},
        {"Output Vu Meter B", 1236, 1040, 173, 127},
        {"Mute A", 747, 1030, 48, 103},
        {"output pan B", 1154, 1020, 84, 84},
        {"output volume A", 798, 1114, 84, 84},
        {"Screw Image A", 753, 320, 336, 870},
        {"Change Room Button B", 1757, 0, 177, 52},
        {"Arrows A 0", 320, -3, 49, 42},
        {"Arrows B 1", 1942, -3, 49, 42},
        {"Arrows A 3", 613, 716, 49, 42},
        {"Arrows B 4", 1680, 832, 49, 42},
        {"mic zone button B", 1733, 778, 104, 150},
        {"cab zone button A", 274, 475, 351, 466},
        {"Cab Box B", 2020, 1180, 118, 20},
        {"Mic Box A", 89, 1216, 118, 20},
        {"mic cab label image component B", 1930, 1177, 68, 82},
        {"Search Image", 0, 295, 279, 225},
        {"Search Field", 61, 330, 168, 22},
        {"clear Button", 210, 334, 15, 15},
        {"filter separation image", 51, 389, 175, 105},
        {"Wait label A", 194, 520, 500, 30},
        {"Wait label B", 1581, 520, 500, 30},
        {"Infos Button", 0, 2, 123, 31},
        {"Vendaria Button", 10, 38, 240, 70},
    };
    // The scale is given to a new page each time, so this tests the placing at creation and not a
    // resize of an open page.
    for (float s : {0.5f, 0.75f, 1.0f})
    {
        SCOPED_TRACE (s);
        auto& page = open (s);
        for (const auto& place : places)
        {
            // Names here belong to one component each. A shared name such as "Destroy" would not
            // tell which of the two was found.
            auto* c = findChild (page, place.name);
            ASSERT_NE (c, nullptr) << place.name;
            // Rounding ties matter for this check: the power amp's y of -6 is -4.5 at 0.75 and
            // becomes the even -4, where rounding away from zero would give -5.
            EXPECT_EQ (c->getBounds(), scaledRect (place.x, place.y, place.w, place.h, s)) << place.name;
        }
        // The cart buttons at 0.7 of their pictures.
        auto* viewCart = findChild (page, "View cart Button");
        // The 60 x 54 is the size already reduced by 0.7, so only the page's scale is applied
        // here: at 0.5 the button stands at 218, 588 and measures 30 x 27.
        EXPECT_EQ (viewCart->getBounds(),
                   juce::Rectangle<int> (arcadetest::scaled (436, s), arcadetest::scaled (1176, s),
                                         arcadetest::scaled (60, s), arcadetest::scaled (54, s)));
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeEditorTest, TheLedMetersStandWhereEachScalePutsThem)
{
    struct Case
    {
        float scale;
        int ax, ay, bx, by;
    };
    // The meters have a design position for each scale, unlike the other children. Side A's x is
    // 947 at 0.5, which gives pixel 474, but 945 at 0.75, which gives 709. One common number would
    // miss some of these pixels.
    const Case cases[] = {{0.5f, 947, 331, 1235, 331}, {0.75f, 945, 332, 1234, 332}, {1.0f, 946, 331, 1235, 331}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        auto& page = open (c.scale);
        EXPECT_EQ (findChild (page, "Input Led Meter A")->getBounds(), scaledRect (c.ax, c.ay, 29, 120, c.scale));
        EXPECT_EQ (findChild (page, "Input Led Meter B")->getBounds(), scaledRect (c.bx, c.by, 29, 120, c.scale));
        // No position exists for a scale outside the three. The page leaves its meters where they
        // are in that case, so the empty result must not turn into a default rectangle.
        EXPECT_FALSE (ArcadeEditor::ledMeterPosition (0, 0.6f).has_value());
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeEditorTest, SnapshotsOfThePageAtEachScale)
{
    for (float s : {0.5f, 0.75f, 1.0f})
    {
        auto& page = open (s);
        pumpMessages (300); // the room pictures' cross-fade
        // The picture's name carries the scale with two decimals, such as arcade_page_0.50.png, so
        // the three sizes do not overwrite one another.
        const auto image = snapshot (page, "arcade_page_" + juce::String (s, 2) + ".png");
        // The snapshot has to have the page's own width, neither cut off nor enlarged.
        EXPECT_EQ (image.getWidth(), page.getWidth());
        // The rooms, the case and the controls are all drawn: no plain black page.
        const auto centre = image.getPixelAt (image.getWidth() / 4, image.getHeight() / 2);
        // The pixel lies a quarter across and half way down, at 275, 315 for the 1100 x 630 page.
        // The threshold is low because it has to tell a dark room from plain black and nothing
        // more.
        EXPECT_GT (centre.getBrightness(), 0.02f);
        mpEditor.reset();
        pumpMessages (10);
    }
}
} // namespace
