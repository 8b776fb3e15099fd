// The Arcade browser panels: which components a panel change fades in and
// out, the room and microphone rows, the row slides, the pointer and the
// wheel, the hints and the output meter faces.
#include "ArcadeBrowserFixture.h"

#include "core/ParameterTables.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PowerAmpSlider.h"

#include <functional>

namespace
{
using arcadetest::ArcadeBrowserTest;
using Pick = std::function<juce::Component*(ArcadeEditor&)>;

// Each case walks one side through a series of panel states, lets every fade finish, then checks
// which components ended up visible. The states are 0 closed, 1 rooms, 2 cabinet list, 3 cabinet
// info and 4 microphones.
TEST_F (ArcadeBrowserTest, APanelChangeFadesInItsPanelAndOutTheRestAndOnlySideAFadesTheLink)
{
    struct Expect
    {
        const char* what;
        // A function rather than a pointer, because each case opens a new page and the component
        // can only be looked up once that page exists.
        Pick pick;
        bool visible;
    };
    struct Case
    {
        const char* name;
        int side;
        // Applied in order, so {2, 3, 2} opens the cabinet list, goes to the info and comes back.
        // Only the end result is checked against the expects.
        std::vector<int> states;
        std::vector<Expect> expects;
    };
    auto background = [] (int s) { return Pick ([s] (ArcadeEditor& p) { return p.mpFlyCaseEmpty[s]; }); };
    auto mask = [] (int s) { return Pick ([s] (ArcadeEditor& p) { return p.mpFlyCaseMask[s]; }); };
    auto info = [] (int s) { return Pick ([s] (ArcadeEditor& p) { return p.mpFlyCaseInfos[s]; }); };
    // Row 2, the middle of the five, stands for the whole set of rows in this and the next two
    // pickers.
    auto cabRow = [] (int s) { return Pick ([s] (ArcadeEditor& p) { return p.mpFlycaseCabLabel[s][2]; }); };
    auto roomRow = [] (int s) { return Pick ([s] (ArcadeEditor& p) { return p.mpFlycaseRoomLabel[s][2]; }); };
    auto micRow = [] (int s) { return Pick ([s] (ArcadeEditor& p) { return p.mpFlycaseMicImage[s][2]; }); };
    auto amp = [] (int s) { return Pick ([s] (ArcadeEditor& p) { return p.mpPowerAmpSlider[s]; }); };
    auto close = [] (int s) { return Pick ([s] (ArcadeEditor& p) { return p.mpCloseRackButton[s]; }); };
    // The link button has no side index: one button serves both sides. The table expects it hidden
    // while side A has a panel open and visible while only side B has.
    const Pick link = [] (ArcadeEditor& p) { return p.mpLinkButton; };

    const Case cases[] = {
        {"cabinet list A",
         0,
         {2},
         {{"background", background (0), true},
          {"mask", mask (0), true},
          {"info", info (0), false},
          {"rows", cabRow (0), true},
          {"close", close (0), true},
          {"controls", amp (0), false},
          {"link", link, false},
          {"other side", amp (1), true}}},
        {"cabinet list B", 1, {2}, {{"rows", cabRow (1), true}, {"controls", amp (1), false}, {"link", link, true}}},
        {"rooms A", 0, {1}, {{"rows", roomRow (0), true}, {"cabinet rows", cabRow (0), false}}},
        {"microphones B", 1, {4}, {{"rows", micRow (1), true}, {"mask", mask (1), true}}},
        {"info A",
         0,
         {2, 3},
         {{"info", info (0), true},
          {"background", background (0), false},
          {"mask", mask (0), false},
          {"rows", cabRow (0), false},
          {"controls", amp (0), false}}},
        {"closed again A",
         0,
         {2, 0},
         {{"background", background (0), false},
          {"rows", cabRow (0), false},
          {"controls", amp (0), true},
          {"link", link, true}}},
        {"back to the list from info B", 1, {2, 3, 2}, {{"rows", cabRow (1), true}, {"info", info (1), false}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& page = open (0.5f);
        for (int state : c.states)
        {
            page.showBrowserPanel (c.side, state);
            // The state changes at once, before the fades have run. Settling afterwards makes the
            // next state start from finished fades instead of half-way ones.
            EXPECT_EQ (page.getPanelState (c.side), state);
            settleAnimations (page);
        }
        for (const auto& e : c.expects)
        {
            auto* component = e.pick (page);
            ASSERT_NE (component, nullptr) << e.what;
            EXPECT_EQ (component->isVisible(), e.visible) << e.what;
            // Alpha is checked only for visible components: a fade-in that stopped part way would
            // still count as visible. A hidden component may keep whatever alpha it has.
            if (e.visible)
            {
                EXPECT_EQ (component->getAlpha(), 1.0f) << e.what;
            }
        }
        // The page goes away with its editor, so the reference must not be used past this point.
        // The next case opens a fresh one, and no panel state carries over.
        mpEditor.reset();
        pumpMessages (10);
    }
}

// Covers both forms of "already there": an open panel asked for again, and a closed side told to
// close.
TEST_F (ArcadeBrowserTest, ShowingThePanelThatIsOpenStartsNoFade)
{
    auto& page = open (0.5f);
    page.showBrowserPanel (0, 2);
    // The opening fade has to end first, since isAnimating() without an argument reports any
    // running animation and would otherwise still see that one.
    settleAnimations (page);
    page.showBrowserPanel (0, 2);
    EXPECT_FALSE (page.mAnimator.isAnimating());
    page.showBrowserPanel (1, 0);
    EXPECT_FALSE (page.mAnimator.isAnimating());
}

// The middle row shows room id - 1 and the first row starts two before it, modulo 8. For id 1 that
// is (1 - 3 + 8) % 8 = 6, giving 6, 7, 0, 1, 2; for id 5 it is 10 % 8 = 2.
TEST_F (ArcadeBrowserTest, TheRoomRowsCentreTheChosenRoomAndWrapAroundTheEight)
{
    struct Case
    {
        int id;
        int rooms[5];
    };
    // Id 0 is a combo box with nothing selected. The same sum gives 5, so it is expected to show
    // the same rows as id 8 and never a negative index.
    for (const auto& c :
         {Case{1, {6, 7, 0, 1, 2}}, Case{5, {2, 3, 4, 5, 6}}, Case{8, {5, 6, 7, 0, 1}}, Case{0, {5, 6, 7, 0, 1}}})
    {
        SCOPED_TRACE (c.id);
        auto& page = open (0.5f);
        // No notification is sent, so the box does not trigger a refresh and the rows change
        // through the explicit updateBrowserList call alone.
        page.mpReverbTypeBox[1]->setSelectedId (c.id, juce::dontSendNotification);
        page.updateBrowserList (1, 1);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ (page.mpFlycaseRoomLabel[1][i]->getText(), juce::String (gReverbRoomNames[c.rooms[i]])) << i;
            // Comparing two juce::Image objects tests whether they share the same pixel data, not
            // whether the pixels look alike. The row must therefore hold the very picture from the
            // side B array, not a copy of it.
            EXPECT_TRUE (page.mpFlycaseRoomImage[1][i]->getImage() == page.maRoomPicturesB[c.rooms[i]]) << i;
            // Only rows 1 and 3 take clicks.
            EXPECT_EQ (page.mpFlycaseRoomLabel[1][i]->getMouseCursor() == juce::MouseCursor::PointingHandCursor,
                       i == 1 || i == 3)
                << i;
        }
        mpEditor.reset();
        pumpMessages (10);
    }
}

// Text and picture come from different sources: the text from the combo box entries, the picture
// from the processor's microphone slots. A row past the end of the box has an empty name but still
// a picture.
TEST_F (ArcadeBrowserTest, TheMicrophoneRowsShowTheBoxEntriesAndTheSlotPictures)
{
    auto& page = open (0.5f);
    auto* box = page.mpMicBox[0];
    // The box is refilled with three known entries so that the expected names do not depend on
    // what the page put there.
    box->clear (juce::dontSendNotification);
    for (int id = 1; id <= 3; ++id)
        box->addItem ("Mic " + juce::String (id), id);
    box->setSelectedId (2, juce::dontSendNotification);
    page.updateBrowserList (0, 4);
    // first = id - 3 + 8 = 7: slots 7, 0, 1, 2, 3; the box has entries 0..2 only.
    const char* names[5] = {"", "Mic 1", "Mic 2", "Mic 3", ""};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (page.mpFlycaseMicLabel[0][i]->getText(), juce::String (names[i])) << i;
        const int slot = (7 + i) % 8;
        // The image index is limited to 0..3 before the lookup, so an out-of-range value in a slot
        // selects the nearest end picture: -1 gives 0 and 9 gives 3.
        const int picture = juce::jlimit (0, 3, processor().getMicSlot (0, slot).imageIndex);
        EXPECT_TRUE (page.mpFlycaseMicImage[0][i]->getImage() == ArcadeEditor::rowMicrophonePicture (picture)) << i;
        // Two null images also compare equal, so the comparison above would pass with no picture
        // at all. This check rules that out.
        EXPECT_TRUE (page.mpFlycaseMicImage[0][i]->getImage().isValid()) << i;
    }
}

// The label array is reordered as soon as a step starts, while the components move over time. The
// test keeps its own pointers in before[], so it can follow one component through its changing
// index.
TEST_F (ArcadeBrowserTest, RowsSlideOneRowPerStepAndARowHiddenAtOneEndComesBackWhenItSlidesIn)
{
    for (float scale : {0.5f, 1.0f})
    {
        SCOPED_TRACE (scale);
        auto& page = open (scale);
        page.showBrowserPanel (0, 1);
        settleAnimations (page);
        // One row step is 250 pixels at full scale: 125 at 0.5 and 250 at 1.0.
        const int offset = juce::roundToInt (250.0f * scale);
        juce::Component* before[5];
        int y[5];
        for (int i = 0; i < 5; ++i)
        {
            before[i] = page.mpFlycaseRoomLabel[0][i];
            y[i] = before[i]->getY();
        }

        page.scrollRoomList (0, 1);
        // The last row went above the first at once, hidden; the others slide down.
        EXPECT_FALSE (before[4]->isVisible());
        // Checked before settling, because the jump of four steps is immediate and not animated.
        // At scale 0.5 it is 4 * 125 = 500 pixels up.
        EXPECT_EQ (before[4]->getY(), y[4] - 4 * offset);
        EXPECT_EQ (page.mpFlycaseRoomLabel[0][0], before[4]);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (page.mpFlycaseRoomLabel[0][i + 1], before[i]) << i;
        settleAnimations (page);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (before[i]->getY(), y[i] + offset) << i;
        // before[3] is now the last row and has slid to the end of the list, so it fades out.
        // before[2], one place higher, stays fully opaque.
        EXPECT_EQ (before[3]->getAlpha(), 0.0f);
        EXPECT_EQ (before[2]->getAlpha(), 1.0f);

        // The second step brings the hidden row into the panel, visible.
        page.scrollRoomList (0, 1);
        settleAnimations (page);
        EXPECT_TRUE (before[4]->isVisible());
        // The wrapped row did not move during the first step; only this second one shifts it by
        // one offset, which leaves it three steps above where it began.
        EXPECT_EQ (before[4]->getY(), y[4] - 4 * offset + offset);
        EXPECT_EQ (before[4]->getAlpha(), 1.0f);

        // Back up: the first row goes below the last.
        auto* first = page.mpFlycaseRoomLabel[0][0];
        // Read after the slide has settled, since a position taken in mid-animation would make the
        // four-step jump below come out wrong.
        const int firstY = first->getY();
        page.scrollRoomList (0, -1);
        EXPECT_FALSE (first->isVisible());
        EXPECT_EQ (first->getY(), firstY + 4 * offset);
        EXPECT_EQ (page.mpFlycaseRoomLabel[0][4], first);
        settleAnimations (page);

        // A panel that is not open does not slide.
        auto* top = page.mpFlycaseMicLabel[0][0];
        // Side A still has the room panel open, so a microphone step must leave the microphone
        // array in its old order.
        page.scrollMicrophoneList (0, 1);
        EXPECT_EQ (page.mpFlycaseMicLabel[0][0], top);
        mpEditor.reset();
        pumpMessages (10);
    }
}

// One page is used throughout, and each stage relies on the panel state left by the one before:
// open the cabinets, click a row, close, open the microphones, close.
TEST_F (ArcadeBrowserTest, ClicksOpenAndCloseThePanelsOfTheirSide)
{
    auto& page = open (0.5f);
    // The counters are shared pointers captured by value, so the handlers left on the buttons stay
    // valid even if they outlive this function's locals.
    auto upClicks = std::make_shared<int> (0), downClicks = std::make_shared<int> (0);
    page.mpFlyCaseUp[0]->onClick = [upClicks] { ++*upClicks; };
    page.mpFlyCaseDown[0]->onClick = [downClicks] { ++*downClicks; };

    // The cabinet zone opens the list only over the cabinet itself.
    auto* zone = page.mpCabZoneButton[0];
    const auto zoneBounds = zone->getBounds().toFloat();
    // The active area is set by hand to the top half of the zone. The click at y = 20 then falls
    // on the cabinet, and the later one 30 pixels above the bottom edge falls beside it.
    page.mCabActiveRect[0] = zoneBounds.withTrimmedBottom (zoneBounds.getHeight() * 0.5f);
    page.mbCabRectEnlarged[0] = false;
    setLists (arcadetest::numberedEntries (5));
    page.miListPosition[0] = 2;
    guitest::GuiTest::click (*zone, {zone->getWidth() - 10, 20});
    pumpMessages (20);
    EXPECT_EQ (page.getPanelState (0), 2);
    EXPECT_EQ (page.getPanelState (1), 0);
    settleAnimations (page);

    // A row-3 picture stands for the down button and keeps the panel open.
    auto* row3 = page.mpFlycaseCabImage[0][3];
    // isVisible() reads only the component's own flag, while isShowing() also needs its parents to
    // be on screen. A row that is not there is reported as a failure, and the remaining stages
    // still run.
    if (row3->isVisible() && row3->isShowing())
    {
        guitest::GuiTest::click (*row3, row3->getLocalBounds().getCentre());
        pumpMessages (50);
        EXPECT_EQ (page.getPanelState (0), 2);
        EXPECT_EQ (*downClicks, 1);
        EXPECT_EQ (*upClicks, 0);
    }
    else
    {
        ADD_FAILURE() << "row 3 is not on screen";
    }

    // Beside the cabinet: the panel closes. (The load above took the new picture's area.)
    page.mCabActiveRect[0] = zoneBounds.withTrimmedBottom (zoneBounds.getHeight() * 0.5f);
    page.mbCabRectEnlarged[0] = false;
    guitest::GuiTest::click (*zone, {zone->getWidth() - 10, zone->getHeight() - 30});
    pumpMessages (20);
    EXPECT_EQ (page.getPanelState (0), 0);
    settleAnimations (page);

    // The microphone zone opens the microphones; a click on side B's room picture leaves side A alone.
    guitest::GuiTest::click (*page.mpMicZoneButton[0], page.mpMicZoneButton[0]->getLocalBounds().getCentre());
    pumpMessages (20);
    EXPECT_EQ (page.getPanelState (0), 4);
    settleAnimations (page);
    // The event is built by hand and passed straight to the page, so the component named in it,
    // here side B's picture, is what tells the page which side was clicked.
    page.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f}, {}, 0.0f, 0.0f,
                                    0.0f, 0.0f, 0.0f, page.mpRoomPictureComponent[1][0],
                                    page.mpRoomPictureComponent[1][0], juce::Time::getCurrentTime(), {10.0f, 10.0f},
                                    juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (page.getPanelState (0), 4);
    // The same on side A's picture closes it.
    page.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {10.0f, 10.0f}, {}, 0.0f, 0.0f,
                                    0.0f, 0.0f, 0.0f, page.mpRoomPictureComponent[0][0],
                                    page.mpRoomPictureComponent[0][0], juce::Time::getCurrentTime(), {10.0f, 10.0f},
                                    juce::Time::getCurrentTime(), 1, false));
    EXPECT_EQ (page.getPanelState (0), 0);
}

// Negative deltaY is down and positive is up. Arrow 0 is the room pair's up arrow and 5 the
// microphone pair's down arrow. An open panel decides the pair; with none open, the zone or button
// under the pointer does.
TEST_F (ArcadeBrowserTest, TheWheelStepsThePairOfArrowsOfWhatIsUnderThePointer)
{
    struct Case
    {
        const char* name;
        int panelState;
        std::function<juce::Component*(ArcadeEditor&)> over;
        float deltaY;
        int arrowClicked; // -1 none
    };
    const Case cases[] = {
        {"down over the open microphone panel", 4, [] (ArcadeEditor& p) { return p.mpFlyCaseEmpty[0]; }, -1.0f, 5},
        {"up over the open room panel", 1, [] (ArcadeEditor& p) { return p.mpFlyCaseEmpty[0]; }, 1.0f, 0},
        {"down over the microphone zone", 0, [] (ArcadeEditor& p) { return p.mpMicZoneButton[0]; }, -1.0f, 5},
        {"up over the room button", 0, [] (ArcadeEditor& p) { return p.mpChangeRoomButton[0]; }, 1.0f, 0},
        {"over the background", 0, [] (ArcadeEditor& p) { return p.mpRoomPictureComponent[0][0]; }, -1.0f, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& page = open (0.5f);
        auto clicked = std::make_shared<int> (-1);
        // Every arrow gets a recording handler in place of its own, so a step on the wrong pair
        // shows up as a wrong index instead of going unnoticed. The start value -1 remains if none
        // is clicked.
        for (int i = 0; i < ArcadeEditor::kNumArrows; ++i)
            page.mpArrows[0][i]->onClick = [clicked, i] { *clicked = i; };
        if (c.panelState != 0)
        {
            page.showBrowserPanel (0, c.panelState);
            settleAnimations (page);
        }
        auto* target = c.over (page);
        ASSERT_NE (target, nullptr);
        // The event is addressed to the page, so the centre of the target has to be converted from
        // the target's own coordinates to the page's.
        const auto at = page.getLocalPoint (target, target->getLocalBounds().getCentre()).toFloat();
        juce::MouseWheelDetails details{};
        details.deltaY = c.deltaY;
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &page, target, juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(),
                                  0, false);
        page.mouseWheelMove (e, details);
        // The result is read only after messages have been pumped, which gives a click that was
        // posted rather than called directly time to arrive.
        pumpMessages (50);
        EXPECT_EQ (*clicked, c.arrowClicked);
        mpEditor.reset();
        pumpMessages (10);
    }
}

// Index 3 of the two flag arrays belongs to side B's microphone hint. The fade-in flag marks a
// running fade, so further moves over the zone leave it alone.
TEST_F (ArcadeBrowserTest, AHintFadingInIsNotRestartedByFurtherMovesAndItsFlagsClearWhenItStops)
{
    auto& page = open (0.5f);
    // Off the desktop no real pointer reaches the page: only the moves below count.
    mpEditor->removeFromDesktop();
    pumpMessages (30);
    auto* zone = page.mpMicZoneButton[1];
    auto move = [&]
    {
        const juce::MouseEvent e (juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, zone, zone, juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                  juce::Time::getCurrentTime(), 0, false);
        page.mouseMove (e);
    };
    move();
    auto* hint = page.mpMicHintLabel[1];
    EXPECT_TRUE (page.mbHintFadingIn[3]);
    EXPECT_TRUE (hint->isVisible());
    // The pointer is over the zone and not over the arrow, so this highlight is set by the page
    // itself.
    EXPECT_EQ (page.mpArrows[1][4]->getState(), juce::Button::buttonOver);
    // Long enough for the fade to have left 0, so that the second move has a measurable alpha to
    // preserve.
    pumpMessages (60);
    const float alpha = hint->getAlpha();
    EXPECT_GT (alpha, 0.0f);
    move();
    // A restart would have set the alpha back to 0.
    EXPECT_GE (hint->getAlpha(), alpha);
    settleAnimations (page);
    EXPECT_FALSE (page.mbHintFadingIn[3]);
    EXPECT_FALSE (page.mbHintFadingOut[3]);
    EXPECT_EQ (hint->getAlpha(), 1.0f);

    // Elsewhere: it fades out, and the arrows let go.
    const juce::MouseEvent away (juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, page.mpRoomPictureComponent[1][0], page.mpRoomPictureComponent[1][0],
                                 juce::Time::getCurrentTime(), {5.0f, 5.0f}, juce::Time::getCurrentTime(), 0, false);
    page.mouseMove (away);
    EXPECT_TRUE (page.mbHintFadingOut[3]);
    // The hint counts as invisible as soon as the fade-out begins, while its flag is still set;
    // the two must not be taken as the same thing.
    EXPECT_FALSE (hint->isVisible());
    EXPECT_EQ (page.mpArrows[1][4]->getState(), juce::Button::buttonNormal);
}

// All four mute combinations run on one page, so going from {true, false} to {false, true} also
// checks that side A's face returns to normal.
TEST_F (ArcadeBrowserTest, TheOutputMeterFacesFollowTheMuteButtons)
{
    auto& page = open (0.5f);
    // As image comparison goes by shared pixel data, the checks below need the page and this call
    // to receive the same picture object for a given name.
    const auto normal = getInterfacePicture ("arcade_output_meter_face.png");
    const auto muted = getInterfacePicture ("arcade_output_meter_face_muted.png");
    struct Case
    {
        bool muteA, muteB;
    };
    for (const auto& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}})
    {
        SCOPED_TRACE (juce::String ((int)c.muteA) + " " + juce::String ((int)c.muteB));
        page.mpMuteButton[0]->setToggleState (c.muteA, juce::dontSendNotification);
        page.mpMuteButton[1]->setToggleState (c.muteB, juce::dontSendNotification);
        // The toggles are set without notification, so the faces change only through this call.
        page.updateOutputMeterFaces();
        // Two outputs: each side shows its own.
        EXPECT_TRUE (page.mpOutputVuMeterImage[0]->getImage() == (c.muteA ? muted : normal));
        EXPECT_TRUE (page.mpOutputVuMeterImage[1]->getImage() == (c.muteB ? muted : normal));
    }
}

// Side A shows the cabinet list and side B the rooms, so one picture per scale covers both kinds
// of row.
TEST_F (ArcadeBrowserTest, SnapshotsOfTheOpenPanelsAtEachScale)
{
    for (float scale : {0.5f, 0.75f, 1.0f})
    {
        auto& page = open (scale);
        setLists (arcadetest::numberedEntries (6));
        processor().setCabSelected (arcadetest::listEntry ("Cab 2", 0, "4x12", 0, 0), 0);
        // The selection and the list position are set before updateBrowserList, which fills the
        // rows, and the panel is shown after that.
        page.miListPosition[0] = 2;
        page.updateBrowserList (0, 2);
        page.showBrowserPanel (0, 2);
        page.updateBrowserList (1, 1);
        page.showBrowserPanel (1, 1);
        settleAnimations (page);
        // Taken after the fades have settled, so the panels are fully opaque. The scale is written
        // with two decimals, for example arcade_panels_0.50.png, which keeps the three files
        // apart.
        const auto image = snapshot (page, "arcade_panels_" + juce::String (scale, 2) + ".png");
        EXPECT_TRUE (image.isValid());
        mpEditor.reset();
        pumpMessages (10);
    }
}
} // namespace
