/*
 * Drives the Arcade editor page through its knobs, boxes, buttons and size menu, and checks what
 * reaches the host, the processor and the screen. A typical test sets processor state, opens the
 * page at half size, acts on one widget and reads the result back through the host's parameter
 * values and its recorded events. State goes in before the page opens, so that the page starts
 * from it, and the event record is cleared just before the action that counts. Results that arrive
 * through the message loop need pumping before they can be read. Tests that open several pages
 * destroy the editor and pump between passes, after which references into the old page are dead.
 */
#include "ArcadeEditorFixture.h"

#include "core/ProcessWideObjects.h"
#include "presets/MainTreatment.h"
#include "support/ProcessorFixture.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"

namespace
{
using arcadetest::ArcadeEditorTest;
using guitest::RecordingHost;

// Adds lookups to the shared editor fixture: a knob by side and descriptor, and a search of the
// recorded host events. The second matters because a parameter's final value alone cannot show
// whether anything was written.
class ArcadeControlsTest : public ArcadeEditorTest
{
protected:
    // Side 0 is A and side 1 is B. The check is a non-fatal EXPECT because googletest's fatal
    // assertions only compile in functions returning void; its message gives the side and
    // descriptor that were asked for.
    juce::Slider& slider (ArcadeEditor& page, int side, int descriptor)
    {
        auto* s = dynamic_cast<juce::Slider*> (page.getParamWidget (side, descriptor));
        EXPECT_NE (s, nullptr) << side << " " << descriptor;
        return *s;
    }

    // True if any recorded change of this parameter carried the value, not just the last one.
    // Events from earlier actions match too, so call host().clear() before the action under test.
    // The 1e-5 tolerance absorbs float rounding of quotients such as 7 / 30.
    bool hostSawChange (int index, float value)
    {
        for (const auto& e : host().eventsOf (index))
            if (e.kind == RecordingHost::Event::kChange && std::abs (e.value - value) < 1e-5f)
                return true;
        return false;
    }

    // Fills a microphone box as the cabinet's slots do.
    static void fillMicBox (juce::ComboBox& box)
    {
        // Cleared silently, so that filling the box does not look like a user's choice. Clearing
        // also drops the selection, so the next setSelectedId counts as a change whatever was
        // selected before.
        box.clear (juce::dontSendNotification);
        for (int id = 1; id <= 8; ++id)
            box.addItem ("Mic " + juce::String (id), id);
    }
};

TEST_F (ArcadeControlsTest, EachKnobWritesItsHostParameterWithTheMappedValueInsideAGesture)
{
    // Unlinked, so that side B has its own controls and moving side A's pan or level is not
    // mirrored onto B.
    processor().setPairLinked (0, false);
    auto& page = open (0.5f);
    struct Case
    {
        int side, descriptor;
        double knob;
        int hostIndex;
        float expected;
    };
    // Side B's host index is the descriptor plus 70, so 60 becomes 130; the input level is the
    // exception, with both sides on index 0. The expected value is the knob position over the
    // knob's range: distance 11 of 44 gives 0.25, compression 7 of 35 gives 0.2.
    const Case cases[] = {
        {0, 0, 3.0, 0, 3.0f / 24.0f},        // both input knobs drive the global input level
        {1, 0, 7.0, 0, 7.0f / 24.0f},        //
        {0, 60, 7.0, 60, 7.0f / 30.0f},      // power amp
        {1, 60, 29.0, 130, 29.0f / 30.0f},   //
        {1, 61, 11.0, 131, 0.25f},           // distance
        {0, 62, 13.0, 62, 13.0f / 44.0f},    // tone
        {1, 63, 9.0, 133, 9.0f / 40.0f},     // contour
        {1, 64, 41.0, 134, 41.0f / 44.0f},   // harmonics
        {0, 66, 7.0, 66, 0.2f},              // compression
        {0, 34, 33.0, 34, 33.0f / 63.0f},    // the make-up knob is in dB of the 63 dB range
        {1, 34, 18.0, 104, 18.0f / 63.0f},   //
        {1, 67, 90.0, 137, 90.0f / 95.0f},   // level
        {0, 72, 100.0, 72, 100.0f / 126.0f}, // pan
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.side) + " " + juce::String (c.descriptor));
        // Both input rows share index 0, so without this the events of the first row would still
        // be there to satisfy the second.
        host().clear();
        // The synchronous notification runs the page's listener before setValue returns, so no
        // pumping is needed. A JUCE slider sends nothing when the value does not change, so a
        // row's position has to differ from where the knob already stands.
        slider (page, c.side, c.descriptor).setValue (c.knob, juce::sendNotificationSync);
        EXPECT_NEAR (hostValue (c.hostIndex), c.expected, 1e-5f);
        EXPECT_TRUE (hostSawChange (c.hostIndex, c.expected));
        EXPECT_TRUE (host().changesInsideGestures (c.hostIndex));
    }
}

// Each switch is clicked twice, which checks both directions and leaves it as it was found for the
// next row.
TEST_F (ArcadeControlsTest, TheSwitchesWriteOneWhenOnAndZeroWhenOff)
{
    auto& page = open (0.5f);
    struct Case
    {
        juce::Component* button;
        int hostIndex;
    };
    const Case cases[] = {{findChild (page, "Mute A"), 69},
                          {findChild (page, "Mute B"), 139},
                          {page.getParamWidget (0, 65), 65},
                          {page.getParamWidget (1, 65), 135}};
    for (const auto& c : cases)
    {
        ASSERT_NE (c.button, nullptr);
        auto& button = *dynamic_cast<juce::Button*> (c.button);
        // The expectations are built from the state found here, so a switch may start on or off:
        // one found on must write 0 first and then 1.
        const bool before = button.getToggleState();
        click (button);
        EXPECT_EQ (button.getToggleState(), !before) << c.hostIndex;
        EXPECT_EQ (hostValue (c.hostIndex), before ? 0.0f : 1.0f) << c.hostIndex;
        EXPECT_TRUE (host().changesInsideGestures (c.hostIndex));
        click (button);
        EXPECT_EQ (hostValue (c.hostIndex), before ? 1.0f : 0.0f) << c.hostIndex;
    }
}

TEST_F (ArcadeControlsTest, AReverbRoomChosenInTheBoxWritesItsValueNamesItAndFadesToItsPicture)
{
    auto& page = open (0.5f);
    auto* box = findChild<juce::ComboBox> (page, "Reverb type ComboBox A");
    ASSERT_NE (box, nullptr);
    // Ids start at 1 while values and pictures count from 0, so id 7 is written as 6 / 9 and uses
    // picture 6.
    box->setSelectedId (7, juce::sendNotificationSync);
    EXPECT_NEAR (hostValue (36), 6.0f / 9.0f, 1e-6f);
    EXPECT_EQ (findChild<juce::Label> (page, "Reverb type label A")->getText(), "Crypt");
    // The page's current picture changes at once, whereas the component on screen is only checked
    // after pumping, when the fade has had time to reach full opacity.
    EXPECT_TRUE (page.mRoomPictureA == page.maRoomPicturesA[6]);
    pumpMessages (300);
    auto* front = dynamic_cast<juce::ImageComponent*> (page.mpFrontRoomPicture[0]);
    ASSERT_NE (front, nullptr);
    EXPECT_TRUE (front->getImage() == page.maRoomPicturesA[6]);
    EXPECT_FLOAT_EQ (front->getAlpha(), 1.0f);
    // No selection changes nothing.
    box->setSelectedId (0, juce::sendNotificationSync);
    EXPECT_NEAR (hostValue (36), 6.0f / 9.0f, 1e-6f);
}

// The pan is mirrored around the middle of its 126 steps, so 30 on side A becomes 126 - 30 = 96 on
// side B. The level is copied as it is, 50 / 95. In the unlinked pass side B must keep its own 10
// and 0.1.
TEST_F (ArcadeControlsTest, SideAsPanAndLevelAreMirroredOntoSideBOnlyWhileLinked)
{
    for (bool linked : {false, true})
    {
        SCOPED_TRACE (linked ? "linked" : "unlinked");
        processor().setPairLinked (0, linked);
        // Starting values are set before the page opens. Side A's differ from the 30 and 50 set
        // below, so both moves notify, and side B's differ from the mirrored results, so a missing
        // or unwanted copy shows.
        processor().setParameter (72, 0.0f);
        processor().setParameter (67, 0.2f);
        processor().setParameter (142, 10.0f / 126.0f);
        processor().setParameter (137, 0.1f);
        auto& page = open (0.5f);
        slider (page, 0, 72).setValue (30.0, juce::sendNotificationSync);
        slider (page, 0, 67).setValue (50.0, juce::sendNotificationSync);
        // Side B's knob is read as well as its parameter, since the two could disagree if only the
        // host were told.
        EXPECT_NEAR (slider (page, 1, 72).getValue(), linked ? 96.0 : 10.0, 1e-9);
        EXPECT_NEAR (hostValue (142), linked ? 96.0f / 126.0f : 10.0f / 126.0f, 1e-6f);
        EXPECT_NEAR (hostValue (137), linked ? 50.0f / 95.0f : 0.1f, 1e-6f);
        if (linked)
        {
            EXPECT_TRUE (host().changesInsideGestures (142));
        }
        // Destroys the page, then lets pending messages run out before the next pass opens
        // another. The page reference is dangling from here on.
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeControlsTest, LinkingCopiesChannelAOntoBMirrorsThePanAndShowsSideAOnly)
{
    processor().setPairLinked (0, false);
    // The tones differ, so the copy is visible: 0.9 on side B must become side A's 0.3. The pans
    // are chosen so that mirroring, 126 - 20 = 106, cannot be mistaken for a plain copy or for B's
    // old 50.
    processor().setParameter (62, 0.3f);
    processor().setParameter (132, 0.9f);
    processor().setParameter (72, 20.0f / 126.0f);
    processor().setParameter (142, 50.0f / 126.0f);
    auto& page = open (0.5f);
    auto* link = findChild<juce::Button> (page, "Link");
    ASSERT_NE (link, nullptr);

    click (*link);
    EXPECT_TRUE (processor().isPairLinked (0));
    EXPECT_NEAR (hostValue (132), 0.3f, 1e-6f);
    EXPECT_NEAR (hostValue (142), 106.0f / 126.0f, 1e-6f);
    // The linked page is half of 1100 wide, and the frame around it has to shrink along with it.
    EXPECT_EQ (page.getWidth(), 550);
    EXPECT_EQ (frame()->getWidth(), 550);

    // Unlinking gives the full width back and leaves side B's pan as it is.
    click (*link);
    EXPECT_FALSE (processor().isPairLinked (0));
    EXPECT_NEAR (hostValue (142), 106.0f / 126.0f, 1e-6f);
    EXPECT_EQ (page.getWidth(), 1100);
    EXPECT_EQ (frame()->getWidth(), 1100);
}

TEST_F (ArcadeControlsTest, LinkedMuteASwitchesBAtOnceAndATimerTickInBetweenUndoesNothing)
{
    // Linked with both mutes off, so the first click mutes and the second unmutes.
    processor().setPairLinked (0, true);
    processor().setParameter (69, 0.0f);
    processor().setParameter (139, 0.0f);
    auto& page = open (0.5f);
    auto* muteA = findChild<juce::Button> (page, "Mute A");
    auto* muteB = findChild<juce::Button> (page, "Mute B");
    ASSERT_NE (muteA, nullptr);
    ASSERT_NE (muteB, nullptr);
    for (bool on : {true, false})
    {
        SCOPED_TRACE (on ? "mute" : "unmute");
        click (*muteA);
        // Checked before any pumping: side B's button has to follow within the click itself.
        EXPECT_EQ (muteB->getToggleState(), on);
        // The tick shows both sides the host's values before anything queued runs.
        page.timerCallback();
        // Gives queued work time to run after the tick. If side B's parameter were still at its
        // old value when the tick read it, B's button would fall back and differ from A's.
        pumpMessages (120);
        EXPECT_EQ (muteA->getToggleState(), on);
        EXPECT_EQ (muteB->getToggleState(), on);
        EXPECT_EQ (hostValue (69), on ? 1.0f : 0.0f);
        EXPECT_EQ (hostValue (139), on ? 1.0f : 0.0f);
    }
}

// Every change is followed by its undo, and the page must then report the preset as unmodified
// again. That only holds if the current settings are compared with the saved ones; a flag set on
// the first edit would fail.
TEST_F (ArcadeControlsTest, ThePresetCountsAsModifiedOnlyWhileTheSettingsOrACabinetDifferFromIt)
{
    useBuiltInCatalogue();
    processor().setPairLinked (0, false);
    CabinetListItem cabinet;
    cabinet.valid = true;
    cabinet.isCabinet = true;
    cabinet.name = "Caldora";
    CabinetListItem impulse;
    impulse.valid = true;
    impulse.isCabinet = false;
    impulse.name = "room.wav";
    impulse.path = mRoot.getChildFile ("impulses/room.wav").getFullPathName();
    // Both channels get the cabinet before the preset is saved, so the saved state includes it and
    // the undo steps can return to exactly that.
    for (int c = 0; c < 2; ++c)
        processor().setCabSelected (cabinet, c);
    auto& page = open (0.5f);
    auto* presets = processor().mpMainTreatment.get();
    ASSERT_NE (presets, nullptr);
    const auto file = mRoot.getChildFile ("presets/Probe.vdr");
    file.getParentDirectory().createDirectory();
    // Saving makes the current settings the reference that isPresetModified compares with.
    ASSERT_TRUE (presets->saveFile (file));
    EXPECT_FALSE (page.isPresetModified()) << "right after saving";

    struct Case
    {
        const char* what;
        std::function<void()> change, undo;
    };
    // A knob of side B, with the pair unlinked, shows that the comparison covers the second
    // channel too.
    auto& tone = slider (page, 1, kDescArcadeTone);
    const double toneBefore = tone.getValue();
    const Case cases[] = {
        {"a knob of side B one step", [&] { tone.setValue (toneBefore + 1.0, juce::sendNotificationSync); },
         [&] { tone.setValue (toneBefore, juce::sendNotificationSync); }},
        {"a user impulse in place of the cabinet", [&] { processor().setCabSelected (impulse, 1); },
         [&] { processor().setCabSelected (cabinet, 1); }},
        {"another cabinet",
         [&]
         {
             auto other = cabinet;
             // Only the name differs from the saved cabinet, and that is enough to count as
             // another one.
             other.name = "Other";
             processor().setCabSelected (other, 0);
         },
         [&] { processor().setCabSelected (cabinet, 0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.change();
        EXPECT_TRUE (page.isPresetModified());
        c.undo();
        EXPECT_FALSE (page.isPresetModified());
    }
}

// Arrow 1 steps forward and arrow 0 back through rooms 1 to 8, wrapping at both ends: 8 goes to 1
// and 1 goes to 8. While linked, side B ends on side A's new room.
TEST_F (ArcadeControlsTest, TheRoomArrowsWrapAndWhileLinkedSideBFollowsBoth)
{
    struct Case
    {
        bool linked;
        int arrow, from, to;
    };
    const Case cases[] = {{false, 1, 8, 1}, {false, 0, 1, 8}, {true, 1, 3, 4}, {true, 0, 3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.arrow) + (c.linked ? " linked" : ""));
        processor().setPairLinked (0, c.linked);
        auto& page = open (0.5f);
        auto* a = findChild<juce::ComboBox> (page, "Reverb type ComboBox A");
        auto* b = findChild<juce::ComboBox> (page, "Reverb type ComboBox B");
        a->setSelectedId (c.from, juce::sendNotificationSync);
        // Room 5 is no row's target, so side B showing it afterwards means it stayed put, and
        // showing c.to means it followed. It is set after side A's box, so B stands at 5 when the
        // arrow is clicked whatever A's choice did to it.
        b->setSelectedId (5, juce::sendNotificationSync);
        click (*findChild<juce::Button> (page, "Arrows A " + juce::String (c.arrow)));
        pumpMessages (30);
        EXPECT_EQ (a->getSelectedId(), c.to);
        EXPECT_NEAR (hostValue (36), (float)(c.to - 1) / 9.0f, 1e-6f);
        EXPECT_EQ (b->getSelectedId(), c.linked ? c.to : 5);
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeControlsTest, AMicrophoneChoiceWritesItsSlotUnlessItIsTheCurrentOne)
{
    struct Case
    {
        float current;
        int chosen;
        bool writes;
        float expected;
    };
    // A slot's value is (id - 1) / 8, so microphone 1 is 0, 3 is 0.25 and 8 is 0.875. The last row
    // chooses the microphone the parameter already holds, which must not be written again.
    const Case cases[] = {{0.875f, 1, true, 0.0f}, {0.0f, 3, true, 0.25f}, {0.25f, 3, false, 0.25f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.chosen);
        processor().setParameter (81, c.current);
        auto& page = open (0.5f);
        auto* box = findChild<juce::ComboBox> (page, "Mic Box B");
        ASSERT_NE (box, nullptr);
        // The box needs its items before an id can be selected. Filling it also leaves it without
        // a selection, so choosing 3 does notify the page in the last row; it is the page that has
        // to compare with the parameter and skip the write.
        fillMicBox (*box);
        host().clear();
        box->setSelectedId (c.chosen, juce::sendNotificationSync);
        EXPECT_NEAR (hostValue (81), c.expected, 1e-6f);
        // The value alone cannot tell a skipped write from a repeated one, as both leave 0.25; the
        // recorded events can.
        EXPECT_EQ (hostSawChange (81, c.expected), c.writes);
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeControlsTest, TheSizeWarningIsAskedOnlyWhenThePageWouldNotFitTheDisplay)
{
    struct Case
    {
        int index;
        bool linked;
        juce::Rectangle<int> area;
        bool warns;
    };
    // Indices 0, 1 and 2 stand for half, three quarter and full size, and the page is measured
    // with a 1.1 margin. Linking halves the width but not the height, which is why the full size
    // still warns in the third row. The last row fits because 2199 x 1.1 is about 2419, below
    // 2560, and 1386 is below 1440.
    const Case cases[] = {
        {1, false, {0, 0, 1600, 1200}, true}, // 2199 x 0.75 x 1.1 is wider
        {1, true, {0, 0, 1600, 1200}, false}, // half as wide, 1040 high
        {2, true, {0, 0, 1600, 1200}, true},  // 1386 high
        {0, false, {0, 0, 100, 100}, false},  // the small size is never checked
        {2, false, {0, 0, 2560, 1440}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (ArcadeEditor::guiSizeNeedsWarning (c.index, c.linked, c.area), c.warns)
            << c.index << " " << c.linked;
}

TEST_F (ArcadeControlsTest, ChangingTheSizeFromTheMenuAsksWhenNeededAndAppliesTheAnswer)
{
    // Fixes the display area, so the outcome does not depend on the machine's monitor. Unlinked at
    // medium size the page needs about 1814 pixels with the margin, more than 1600, so the
    // question is asked.
    ArcadeEditor::setMonitorAreaOverride (juce::Rectangle<int> (0, 0, 1600, 1200));
    processor().setPairLinked (0, false);
    auto& page = open (0.5f);

    // The refusal comes first because it leaves the page small, so the second pass starts from the
    // same size and is asked again.
    for (int answer : {0, 1})
    {
        SCOPED_TRACE (answer);
        page.handleMenuChoice (ArcadeEditor::kMenuSizeMedium);
        auto* warning = dynamic_cast<PellamarYesNoMessageWindowLongButtons*> (topModal());
        // The window may only open once the message loop runs, so it is looked up again on each
        // turn, for up to two seconds.
        ASSERT_TRUE (pumpUntil (
            [&]
            {
                warning = dynamic_cast<PellamarYesNoMessageWindowLongButtons*> (topModal());
                return warning != nullptr;
            },
            2000));
        EXPECT_EQ (warning->getName(), "Size change warning");
        // Cleared while the window is open, so that only events caused by the answer are counted.
        host().clear();
        answerModal (answer);
        pumpMessages (30);
        EXPECT_EQ (processor().miGuiSize, answer == 1 ? 1 : 0);
        // 2199 x 0.75 is 1649.25, shown as 1649, and 2199 x 0.5 is 1099.5, shown as 1100.
        EXPECT_EQ (page.getWidth(), answer == 1 ? 1649 : 1100);
        const auto events = host().eventsOf (0);
        if (answer == 1)
        {
            // An accepted size change opens and closes a gesture on parameter 0 with no change in
            // between, so the host sees two events and the input level keeps its value.
            ASSERT_EQ (events.size(), 2u);
            EXPECT_EQ (events[0].kind, RecordingHost::Event::kGestureBegin);
            EXPECT_EQ (events[1].kind, RecordingHost::Event::kGestureEnd);
            EXPECT_EQ (processor().mfGuiSizeRatio, 0.75f);
        }
        else
        {
            EXPECT_TRUE (events.empty());
        }
    }

    // "S" needs no warning.
    page.handleMenuChoice (ArcadeEditor::kMenuSizeSmall);
    EXPECT_EQ (page.getWidth(), 1100);
    EXPECT_EQ (frame()->getWidth(), 1100);
}

TEST_F (ArcadeControlsTest, TheCartButtonAddsAStoreCabinetOnceAndNeverABoughtOne)
{
    StoreCabItem forSale, bought;
    forSale.miId = 12;
    forSale.msName = "Ember 412";
    bought.miId = 13;
    bought.msName = "Slate 212";
    bought.mbBought = true;
    gInternetInfosThread.gaStoreCabItems = {forSale, bought};

    struct Case
    {
        int storeId;
        int alreadyInCart; // a record already held, 0 for none
        int cartAfter;
        bool toggleAfter;
    };
    // The rows are a cabinet for sale, the same one already in the cart, a bought one and an id
    // the store list does not hold. The second must leave one record, not two, yet still switch
    // the button on; the last two must leave the cart empty and the button off.
    const Case cases[] = {{12, 0, 1, true}, {12, 12, 1, true}, {13, 0, 0, false}, {99, 0, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.storeId);
        processor().mCart.clear();
        if (c.alreadyInCart != 0)
            processor().mCart.add (forSale);
        CabinetListItem entry;
        entry.valid = true;
        entry.isCabinet = true;
        entry.location = 1;
        entry.storeId = c.storeId;
        entry.name = "store cabinet";
        processor().setCabSelected (entry, 0);
        auto& page = open (0.5f);
        auto* cart = findChild<juce::Button> (page, "Add Remove cart Button");
        ASSERT_NE (cart, nullptr);
        // The button is shown and switched off by hand, so every row clicks from the same state,
        // including the one whose cabinet is already in the cart.
        cart->setVisible (true);
        cart->setToggleState (false, juce::dontSendNotification);
        click (*cart);
        EXPECT_EQ (processor().mCart.size(), c.cartAfter);
        EXPECT_EQ (cart->getToggleState(), c.toggleAfter);
        EXPECT_EQ (cart->getTooltip(), c.toggleAfter ? "Remove from cart" : "Add to cart");
        EXPECT_EQ (findChild (page, "View cart Button")->isVisible(), c.cartAfter > 0);
        // Where the first click put the button on, a second one takes the cabinet out again and
        // hides the check-out button with it.
        if (c.toggleAfter)
        {
            click (*cart);
            EXPECT_EQ (processor().mCart.size(), 0);
            EXPECT_FALSE (findChild (page, "Vendaria check out Button")->isVisible());
        }
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeControlsTest, CheckOutOpensTheBasketWithTheAccountAndEveryCartId)
{
    // These strings are shared by the whole process, so they are kept here and put back at the end
    // for the tests that follow.
    const auto savedLogin = gsRequestLogin.get();
    const auto savedPwdR = gsRequestPwdR.get();
    const auto savedRoot = gsStoreRootUrl.get();
    StoreCabItem first, second;
    first.miId = 12;
    second.miId = 57;
    processor().mCart = {first, second};
    auto& page = open (0.5f);
    // After the processor's own sign-in has reported.
    gsRequestLogin.set ("player@example.com");
    gsRequestPwdR.set ("a1b2c3");
    gsStoreRootUrl.set ("https://127.0.0.1:8443/");
    // The login is URL-escaped, so its @ appears as %40, and the cart's ids are numbered in cart
    // order from id_0.
    EXPECT_EQ (page.basketAddress(), "https://127.0.0.1:8443/index.php?controller=pmFillBasket"
                                     "&email=player%40example.com&pwdR=a1b2c3&add=0&id_0=12&id_1=57");
    auto* checkOut = findChild<juce::Button> (page, "Vendaria check out Button");
    ASSERT_TRUE (checkOut->isVisible());
    click (*checkOut);
    // The address is recorded in mOpened, so the test can compare it with what the page builds.
    // Checking out leaves the cart as it was.
    ASSERT_EQ (mOpened.size(), 1);
    EXPECT_EQ (mOpened[0], page.basketAddress());
    EXPECT_EQ (processor().mCart.size(), 2);

    processor().mCart.clear();
    // With an empty cart the address carries no add part at all.
    EXPECT_FALSE (page.basketAddress().contains ("add="));

    gsRequestLogin.set (savedLogin);
    gsRequestPwdR.set (savedPwdR);
    gsStoreRootUrl.set (savedRoot);
}

TEST_F (ArcadeControlsTest, TheOnlineFilterShowsTheFiltersRealStateAfterAFailedConnectionCheck)
{
    struct Case
    {
        bool onlineBefore, reachable, toggleAfter, filterAfter;
    };
    // Switching on needs a reachable connection, and a failed check must put the button back to
    // off. Switching off goes through without one, so the last row succeeds although the
    // connection is reported as unreachable.
    const Case cases[] = {{false, false, false, false}, {false, true, true, true}, {true, false, false, false}};
    auto& filter = processor().mFilterThread;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int)c.onlineBefore) + " " + juce::String ((int)c.reachable));
        filter.setLocationFilter (1, c.onlineBefore);
        // The filter takes up a new setting with a delay, so the test waits for it; otherwise the
        // page could open on the old state.
        ASSERT_TRUE (pumpUntil ([&] { return filter.getLocationFilter (1) == c.onlineBefore; }, 3000));
        int checks = 0;
        ArcadeEditor::setConnectionCheckOverride (
            [&]
            {
                ++checks;
                return c.reachable;
            });
        auto& page = open (0.5f);
        auto* online = findChild<juce::Button> (page, "Online");
        ASSERT_NE (online, nullptr);
        EXPECT_EQ (online->getToggleState(), c.onlineBefore);
        click (*online);
        EXPECT_EQ (online->getToggleState(), c.toggleAfter);
        // Putting the button back after a failed check must not cost it its click toggling, or the
        // next click would do nothing visible.
        EXPECT_TRUE (online->getClickingTogglesState());
        // One check when switching on, none when switching off.
        EXPECT_EQ (checks, c.onlineBefore ? 0 : 1);
        EXPECT_TRUE (pumpUntil ([&] { return filter.getLocationFilter (1) == c.filterAfter; }, 3000));
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeControlsTest, TheMikingCabinetValueOfACatalogueIndexStaysWithinTheParametersRange)
{
    struct Case
    {
        int index;
        float value;
    };
    // The value is the index over 1000, held at 1.0 from index 1000 upwards, so 5 gives 0.005 and
    // 1500 gives the same as 1000.
    for (const auto& c : {Case{0, 0.0f}, Case{5, 0.005f}, Case{999, 0.999f}, Case{1000, 1.0f}, Case{1500, 1.0f}})
        EXPECT_NEAR (ArcadeEditor::mikingCabinetValue (c.index), c.value, 1e-6f) << c.index;
}

TEST_F (ArcadeControlsTest, ConvertLeavesArcadeModeAndTheSimulationConvertsBackThroughThePages)
{
    auto& arcade = open (0.5f);
    // 33 of the knob's 44 steps is 0.75, the value to look for on the simulation page.
    slider (arcade, 0, kDescArcadeDistance).setValue (33.0, juce::sendNotificationSync);
    const float distance = hostValue (61);
    click (*findChild<juce::Button> (arcade, "Convert"));
    EXPECT_FALSE (processor().isArcadeMode());
    // The frame swaps its content through the message loop. The arcade reference must not be used
    // after the conversion, which is why the way back asks page() again.
    ASSERT_TRUE (pumpUntil (
        [this] { return frame() != nullptr && dynamic_cast<SimulationInterface*> (frame()->getContent()) != nullptr; },
        3000));
    // The simulation took the Arcade distance as its microphone distance.
    EXPECT_NEAR (hostValue (hostIndexOf (0, kDescMikingDistance)), distance, 1e-6f);

    processor().mbConvertArcadeAlerts = true;
    auto* simulation = dynamic_cast<SimulationInterface*> (frame()->getContent());
    click (*simulation->getConvertButton());
    EXPECT_TRUE (processor().isArcadeMode());
    ASSERT_TRUE (pumpUntil ([this] { return page() != nullptr; }, 3000));
    pumpMessages (30);
    // The page shows the distance the simulation handed back.
    EXPECT_NEAR (slider (*page(), 0, kDescArcadeDistance).getValue(), hostValue (61) * 44.0, 0.5);
}

TEST_F (ArcadeControlsTest, MovingTheArcadeControlsChangesTheRenderedSoundAsMapped)
{
    useBuiltInCatalogue();
    // JUCE's prepareToPlay does not store the rate and block size itself, so they are set first
    // for code that asks the processor for them.
    processor().setRateAndBufferSizeDetails (48000.0, 512);
    processor().prepareToPlay (48000.0, 512);
    auto& page = open (0.5f);

    const auto signal = processortest::bandLimitedSignal (8 * 512);
    // Renders eight blocks and sums the energy of both channels over the last four only, samples
    // 2048 to 4095, so that start-up and settling after a knob change do not count. The samples
    // are returned too, for comparing two renders directly.
    auto render2 = [&]
    {
        const auto out = render ({signal, signal}, 512);
        double energy = 0.0;
        for (size_t i = 4 * 512; i < out[0].size(); ++i)
            energy += (double)out[0][i] * out[0][i] + (double)out[1][i] * out[1][i];
        return std::make_pair (energy, out);
    };
    const auto before = render2();
    // Without sound to begin with, the comparisons below would prove nothing.
    ASSERT_GT (before.first, 0.0);

    // More power amp drive changes the sound.
    host().clear();
    slider (page, 0, kDescArcadePowerAmp).setValue (30.0, juce::sendNotificationSync);
    slider (page, 1, kDescArcadePowerAmp).setValue (30.0, juce::sendNotificationSync);
    EXPECT_TRUE (host().changesInsideGestures (60));
    EXPECT_TRUE (host().changesInsideGestures (130));
    const auto driven = render2();
    // Sums sample differences instead of comparing energies, since drive can reshape the wave
    // while its energy stays close. Channel 0 is enough here.
    double difference = 0.0;
    for (size_t i = 4 * 512; i < signal.size(); ++i)
        difference += std::abs (driven.second[0][i] - before.second[0][i]);
    EXPECT_GT (difference, 1e-3);

    // Both levels down to nothing: silence.
    slider (page, 0, kDescArcadeLevel).setValue (0.0, juce::sendNotificationSync);
    slider (page, 1, kDescArcadeLevel).setValue (0.0, juce::sendNotificationSync);
    EXPECT_TRUE (hostSawChange (67, 0.0f));
    EXPECT_TRUE (host().changesInsideGestures (137));
    // This render is thrown away: it gives the levels time to come down, so that the next one is
    // measured at rest. The limit of 1e-4 in energy is 40 dB below the driven sound.
    render2();
    EXPECT_LT (render2().first, driven.first * 1e-4);
}
TEST_F (ArcadeControlsTest, TheStoreButtonOpensTheStoreOnlyAfterAnAnsweredConnectionCheck)
{
    struct Case
    {
        bool reachable;
        bool storeRequested;
    };
    for (const auto& c : {Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE (c.reachable);
        ArcadeEditor::setConnectionCheckOverride ([&] { return c.reachable; });
        auto& page = open (0.5f);
        // Signed in with the store lists loaded: no sign-in and no waiting.
        gbSignedIn = true;
        gInternetInfosThread.giStoreInfoState = 2;
        gInternetInfosThread.mbStoreInfoLoaded = true;
        processor().mbStorePageRequested = false;
        auto* store = findChild<juce::Button> (page, "Vendaria Button");
        ASSERT_NE (store, nullptr);
        // The button is put on by hand and its handler called directly, which stands for the state
        // after a click. A failed check then has to switch it off again.
        store->setToggleState (true, juce::dontSendNotification);
        page.buttonClicked (store);
        EXPECT_EQ (processor().mbStorePageRequested.load(), c.storeRequested);
        if (!c.reachable)
        {
            EXPECT_FALSE (store->getToggleState());
        }
        // The frame goes before the page change would come.
        mpEditor.reset();
        // Withdraws the request before pumping, so that no later message can act on it without a
        // page.
        processor().mbStorePageRequested = false;
        pumpMessages (150);
    }
}

TEST_F (ArcadeControlsTest, SavingIsRefusedWithAMessageWhileAChannelPlaysAStoreCabinet)
{
    CabinetListItem entry;
    entry.valid = true;
    entry.isCabinet = true;
    entry.location = 1;
    entry.storeId = 12;
    entry.name = "store cabinet";
    // Only channel 1 holds the store cabinet; one channel is enough to refuse the save.
    processor().setCabSelected (entry, 1);
    auto& page = open (0.5f);
    click (*findChild<juce::Button> (page, "Save Button"));
    PellamarMessageWindow* refusal = nullptr;
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            refusal = dynamic_cast<PellamarMessageWindow*> (topModal());
            return refusal != nullptr;
        },
        2000));
    EXPECT_EQ (refusal->getName(), "Save Preset");
    // The page itself holds the open message as its current window, so it is the same object as
    // the topmost modal one.
    EXPECT_EQ (page.mpCurrentWindow.get(), refusal);
    // Closes the message, and the pump lets the closing finish before the fixture takes the page
    // down.
    answerModal (0);
    pumpMessages (20);
}
} // namespace
