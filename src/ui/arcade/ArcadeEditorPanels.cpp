// The Arcade page's browser panels: their opening and closing, their rows,
// the pointer over the cabinet and the microphone, and the output meter faces.
#include "ui/arcade/ArcadeEditor.h"

#include "core/ParameterTables.h"
#include "core/VandrelProcess.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelTextLabel.h"

namespace
{
constexpr int kFadeMs = 200;
constexpr int kSlideMs = 750;
// Distance between neighbouring rows at GUI scale 1; slideRows multiplies it by mfGuiScale. It has
// to match the spacing the rows are laid out with, or a slid row would stop between two places.
constexpr int kRowSpacing = 250;
constexpr int kCentreRow = 2;

// The hint labels' slots in the fade flags.
constexpr int kCabHint = 0;
constexpr int kMicHint = 2;

// A null on either side counts as outside, so callers can pass event components and members
// unchecked. The area itself is compared separately because isParentOf is false for the component
// itself, though it finds children at any depth.
bool isInside (const juce::Component* c, const juce::Component* area)
{
    return c != nullptr && area != nullptr && (c == area || area->isParentOf (c));
}

// A missing button is skipped, so mouseMove can set the look of the arrows without checking which
// ones exist.
void setButtonState (juce::Button* button, juce::Button::ButtonState state)
{
    if (button != nullptr)
        button->setState (state);
}

// Moves the five entries of a row array one place, as the rows slid: +1 puts
// the last row first, -1 the first row last.
template <typename T>
ArcadeEditor::RowComponents rowsOf (T* (&rows)[ArcadeEditor::kNumRows])
{
    // Copies the pointers as plain components, so that arrays of images, labels and buttons can go
    // through slideRows in one list. The copy is a snapshot: a later rotateRows on the source
    // array does not reorder it.
    ArcadeEditor::RowComponents out{};
    std::copy (std::begin (rows), std::end (rows), out.begin());
    return out;
}

// Restores the rule that index i is the i-th place from the top once the rows have slid. With +1,
// a b c d e becomes e a b c d; with -1 it becomes b c d e a. Only the pointers change places here;
// the components are moved by slideRows.
template <typename T>
void rotateRows (T* (&rows)[ArcadeEditor::kNumRows], int steps)
{
    if (steps > 0)
        std::rotate (std::begin (rows), std::end (rows) - 1, std::end (rows));
    else
        std::rotate (std::begin (rows), std::begin (rows) + 1, std::end (rows));
}
} // namespace

//==============================================================================
void ArcadeEditor::showBrowserPanel (int side, int state)
{
    // The states are 0 for the main controls, 1 rooms, 2 cabinets, 3 cabinet details and 4
    // microphones. What the old state showed fades out before the new state fades in. Asking for
    // the state already shown returns before any animation is touched, so mouseUp can ask for 0 on
    // any stray click.
    const int s = side & 1;
    if (state == miPanelState[s])
        return;

    // Brings running animations to their end before new ones start. A fade takes the component's
    // present bounds as its target, so a row caught in the middle of a slide would otherwise stay
    // between two places.
    auto finish = [this] (juce::Component* const* list, int count)
    {
        for (int i = 0; i < count; ++i)
            if (list[i] != nullptr)
                mAnimator.cancelAnimation (list[i], true);
    };
    finish (maRoomPanel[s], kNumRowPanelEntries);
    finish (maMicPanel[s], kNumRowPanelEntries);
    finish (maCabPanel[s], kNumCabPanelEntries);
    finish (maMainControls[s], kNumMainControls);

    auto fadeOutAll = [this] (juce::Component* const* list, int count)
    {
        for (int i = 0; i < count; ++i)
            if (list[i] != nullptr)
                mAnimator.fadeOut (list[i], kFadeMs);
    };
    // Side B never fades the "Link" button, the last of its controls.
    const int mainCount = s == 1 ? kNumMainControls - 1 : kNumMainControls;
    // This switch needs the old state, so miPanelState may be overwritten only after it. State 3
    // goes through the default branch, where fading out controls that are already hidden changes
    // nothing.
    switch (miPanelState[s])
    {
        case 1:
            fadeOutAll (maRoomPanel[s], kNumRowPanelEntries);
            break;
        case 2:
            fadeOutAll (maCabPanel[s], kNumCabPanelEntries);
            break;
        case 4:
            fadeOutAll (maMicPanel[s], kNumRowPanelEntries);
            break;
        default:
            fadeOutAll (maMainControls[s], mainCount);
            break;
    }

    miPanelState[s] = state;

    auto fade = [this] (juce::Component* c, bool in)
    {
        if (c == nullptr)
            return;
        if (in)
            mAnimator.fadeIn (c, kFadeMs);
        else
            mAnimator.fadeOut (c, kFadeMs);
    };
    // The three lists share one case and mask, while the details have their own. Going from one
    // list to another, say 1 to 4, asks for a fade-in of a case already fully visible, which the
    // animator leaves as it is.
    const bool rowPanel = state == 1 || state == 2 || state == 4;
    fade (mpFlyCaseEmpty[s], rowPanel);
    fade (mpFlyCaseMask[s], rowPanel);
    fade (mpFlyCaseInfos[s], state == 3);

    auto fadeInAll = [this] (juce::Component* const* list, int count)
    {
        for (int i = 0; i < count; ++i)
            if (list[i] != nullptr)
                mAnimator.fadeIn (list[i], kFadeMs);
    };
    if (state == 1)
        fadeInAll (maRoomPanel[s], kNumRowPanelEntries);
    else if (state == 2)
        fadeInAll (maCabPanel[s], kNumCabPanelEntries);
    else if (state == 4)
        fadeInAll (maMicPanel[s], kNumRowPanelEntries);
    else if (state == 0)
    {
        // A mono output keeps its pan knobs hidden.
        const bool mono = mpProcessor->getTotalNumOutputChannels() == 1;
        for (int i = 0; i < mainCount; ++i)
        {
            auto* c = maMainControls[s][i];
            if (c == nullptr || (mono && c == mpOutputPan[s]))
                continue;
            mAnimator.fadeIn (c, kFadeMs);
        }
    }
}

//==============================================================================
void ArcadeEditor::updateBrowserList (int side, int kind)
{
    // The kinds are numbered like the panel states, so callers use the same number here and in
    // showBrowserPanel. Kinds without a list, such as 0, change nothing.
    const int s = side & 1;
    switch (kind)
    {
        case 1:
        {
            const int id = mpReverbTypeBox[s] != nullptr ? mpReverbTypeBox[s]->getSelectedId() : 0;
            // Puts the selected room, index id - 1, in the centre row 2. Id 5 gives first = 2, so
            // row 2 shows room 4. Id 1 gives first = -2, which becomes kNumRooms - 2, and row 2
            // wraps round to room 0.
            int first = id - 3;
            if (first < 0)
                first += kNumRooms;
            const auto* pictures = s == 0 ? maRoomPicturesA : maRoomPicturesB;
            for (int i = 0; i < kNumRows; ++i)
            {
                const int room = (first + i) % kNumRooms;
                mpFlycaseRoomLabel[s][i]->setText (gReverbRoomNames[room], juce::dontSendNotification);
                mpFlycaseRoomImage[s][i]->setImage (pictures[room], juce::RectanglePlacement::centred);
                // Only the two neighbours of the centre row take clicks. This is set again for
                // every row, because a scroll may have carried a component into or out of places 1
                // and 3.
                setRowClickable ({mpFlycaseRoomImage[s][i], mpFlycaseRoomLabel[s][i]}, i == 1 || i == 3);
            }
            break;
        }
        case 2:
            updateCabinetRows (s);
            break;
        case 3:
        {
            const auto entry = mpProcessor->getCabSelected (s);
            mpInfoCabTitle[s]->setText (entry.name, juce::dontSendNotification);
            mpInfoCabStudio[s]->setText (entry.studio.isNotEmpty() ? "by " + entry.studio : juce::String(),
                                         juce::dontSendNotification);
            mpInfoDescription[s]->setText (entry.description, false);
            break;
        }
        case 4:
        {
            auto* box = mpMicBox[s];
            const int id = box != nullptr ? box->getSelectedId() : 0;
            // Centres the selection as for the rooms, but wraps over the microphone slots: id 1
            // starts at kCabNumMicSlots - 2, so that slot 0 lands in row 2.
            int first = id - 3;
            if (first < 0)
                first += kCabNumMicSlots;
            for (int i = 0; i < kNumRows; ++i)
            {
                const int slot = (first + i) % kCabNumMicSlots;
                // The box may be missing or hold fewer items than there are slots. Such a row gets
                // an empty name, while its picture still comes from the processor's slot.
                const auto name =
                    box != nullptr && slot < box->getNumItems() ? box->getItemText (slot) : juce::String();
                mpFlycaseMicLabel[s][i]->setText (name, juce::dontSendNotification);
                const int picture = juce::jlimit (0, 3, mpProcessor->getMicSlot (s, slot).imageIndex);
                mpFlycaseMicImage[s][i]->setImage (rowMicrophonePicture (picture), juce::RectanglePlacement::centred);
                setRowClickable ({mpFlycaseMicImage[s][i], mpFlycaseMicLabel[s][i]}, i == 1 || i == 3);
            }
            break;
        }
        default:
            break;
    }
}

// Removing the listener happens whatever the new setting is, so a part that has left places 1 and
// 3 stops reporting to the editor. The false in addMouseListener limits listening to the part
// itself, leaving out its children.
void ArcadeEditor::setRowClickable (std::initializer_list<juce::Component*> parts, bool clickable)
{
    for (auto* c : parts)
    {
        if (c == nullptr)
            continue;
        // Adding twice would deliver every event twice.
        c->removeMouseListener (this);
        if (clickable)
            c->addMouseListener (this, false);
        c->setMouseCursor (clickable ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }
}

juce::Image ArcadeEditor::rowMicrophonePicture (int index)
{
    static constexpr const char* kPictures[4] = {"arcade_row_mic_0.png", "arcade_row_mic_1.png", "arcade_row_mic_2.png",
                                                 "arcade_row_mic_3.png"};
    return getInterfacePicture (kPictures[juce::jlimit (0, 3, index)]);
}

//==============================================================================
void ArcadeEditor::slideRows (int steps, std::initializer_list<RowComponents> rowArrays)
{
    // The sign gives the direction: +1 slides the rows down, -1 up. At scale 1 the offset is 250
    // or -250 pixels. Each array must still be in its old order here, since the index decides
    // which row slides, which fades and which jumps to the other end.
    const int offset = juce::roundToInt ((float)steps * (float)kRowSpacing * mfGuiScale);
    for (const auto& rows : rowArrays)
    {
        if (steps > 0)
        {
            // Rows 0 to 3 move down one place. The one arriving at the bottom, row 3, fades to
            // nothing on the way, while the others end fully opaque. Start and end speeds of 0
            // make the slide ease in and out.
            for (int i = 0; i < kNumRows - 1; ++i)
                if (auto* c = rows[(size_t)i])
                    mAnimator.animateComponent (c, c->getBounds().translated (0, offset),
                                                i == kNumRows - 2 ? 0.0f : 1.0f, kSlideMs, false, 0.0, 0.0);
            if (auto* c = rows[kNumRows - 1])
            {
                c->setVisible (false);
                // The bottom row jumps to the top to be used again: with an offset of 250 it moves
                // up by 4 * 250 = 1000 pixels. It is hidden first so that the jump is not seen; a
                // later slide through the animator makes it visible again.
                c->setTopLeftPosition (c->getX(), c->getY() - (kNumRows - 1) * offset);
            }
        }
        else
        {
            // The mirror case: rows 1 to 4 move up, and row 1 fades out as it reaches the top.
            for (int i = 1; i < kNumRows; ++i)
                if (auto* c = rows[(size_t)i])
                    mAnimator.animateComponent (c, c->getBounds().translated (0, offset), i == 1 ? 0.0f : 1.0f,
                                                kSlideMs, false, 0.0, 0.0);
            if (auto* c = rows[0])
            {
                c->setVisible (false);
                // The offset is negative here, so subtracting four of them moves the top row down:
                // -4 * -250 = +1000 pixels, the bottom place.
                c->setTopLeftPosition (c->getX(), c->getY() - (kNumRows - 1) * offset);
            }
        }
    }
}

void ArcadeEditor::scrollRoomList (int side, int steps)
{
    const int s = side & 1;
    // Works only while the room panel is open and for a single step, as slideRows and rotateRows
    // handle one place at a time.
    if (miPanelState[s] != 1 || (steps != 1 && steps != -1))
        return;
    // A second scroll can arrive during the 750 ms slide. Finishing the first one puts the rows on
    // their places; otherwise the next targets would be measured from halfway and the rows would
    // drift out of step.
    for (auto* c : maRoomPanel[s])
        if (c != nullptr)
            mAnimator.cancelAnimation (c, true);
    // The slide has to come before the rotation, because slideRows picks the row that jumps by its
    // old index.
    slideRows (steps, {rowsOf (mpFlycaseRoomImage[s]), rowsOf (mpFlycaseRoomLabel[s])});
    rotateRows (mpFlycaseRoomImage[s], steps);
    rotateRows (mpFlycaseRoomLabel[s], steps);
    for (int i = 0; i < kNumRows; ++i)
    {
        // The panel list holds the images first, then the labels. It is rebuilt in the rotated
        // order so that it keeps the same layout as the row arrays.
        maRoomPanel[s][i] = mpFlycaseRoomImage[s][i];
        maRoomPanel[s][kNumRows + i] = mpFlycaseRoomLabel[s][i];
    }
    // Refills the rows from the reverb box, so the box must already hold the new choice. A sliding
    // row keeps its content if the id went down by one for +1: with id 6 row 1 shows room 4, and
    // with id 5 row 2 shows it.
    updateBrowserList (s, 1);
}

void ArcadeEditor::scrollMicrophoneList (int side, int steps)
{
    // The same steps as for the rooms, in the same order, with the names and the centre row taken
    // from the microphone box at the end.
    const int s = side & 1;
    if (miPanelState[s] != 4 || (steps != 1 && steps != -1))
        return;
    for (auto* c : maMicPanel[s])
        if (c != nullptr)
            mAnimator.cancelAnimation (c, true);
    slideRows (steps, {rowsOf (mpFlycaseMicImage[s]), rowsOf (mpFlycaseMicLabel[s])});
    rotateRows (mpFlycaseMicImage[s], steps);
    rotateRows (mpFlycaseMicLabel[s], steps);
    for (int i = 0; i < kNumRows; ++i)
    {
        maMicPanel[s][i] = mpFlycaseMicImage[s][i];
        maMicPanel[s][kNumRows + i] = mpFlycaseMicLabel[s][i];
    }
    updateBrowserList (s, 4);
}

void ArcadeEditor::scrollCabinetList (int side, int steps)
{
    const int s = side & 1;
    if (miPanelState[s] != 2 || (steps != 1 && steps != -1))
        return;
    {
        // The view lives only inside this block, so the filter results are released before the
        // rows start moving. Results and favourites are counted together; with neither there is
        // nothing to scroll and the rows stay put.
        auto view = mpProcessor->mFilterThread.lockResults();
        const int n = (view.mpFilteredItems != nullptr ? view.mpFilteredItems->size() : 0) +
                      (view.mpFilteredFavourites != nullptr ? view.mpFilteredFavourites->size() : 0);
        if (n == 0)
            return;
    }
    for (auto* c : maCabPanel[s])
        if (c != nullptr)
            mAnimator.cancelAnimation (c, true);
    // The six arrays slide in one call, so a cabinet's picture, three labels and two buttons
    // travel together. An array left out here or in the rotation below would end up beside the
    // wrong cabinet.
    slideRows (steps,
               {rowsOf (mpFlycaseCabImage[s]), rowsOf (mpFlycaseCabLabel[s]), rowsOf (mpFlycaseCabInstrumentLabel[s]),
                rowsOf (mpFlycaseCabTypeLabel[s]), rowsOf (mpFlycaseInfoButton[s]), rowsOf (mpFlycaseFavButton[s])});
    rotateRows (mpFlycaseCabImage[s], steps);
    rotateRows (mpFlycaseCabLabel[s], steps);
    rotateRows (mpFlycaseCabInstrumentLabel[s], steps);
    rotateRows (mpFlycaseCabTypeLabel[s], steps);
    rotateRows (mpFlycaseInfoButton[s], steps);
    rotateRows (mpFlycaseFavButton[s], steps);
    for (int i = 0; i < kNumRows; ++i)
    {
        // Six blocks of kNumRows entries, in the order of the arrays above. Unlike the other two
        // scroll methods, this one moves the rows without refilling them.
        maCabPanel[s][i] = mpFlycaseCabImage[s][i];
        maCabPanel[s][kNumRows + i] = mpFlycaseCabLabel[s][i];
        maCabPanel[s][2 * kNumRows + i] = mpFlycaseCabInstrumentLabel[s][i];
        maCabPanel[s][3 * kNumRows + i] = mpFlycaseCabTypeLabel[s][i];
        maCabPanel[s][4 * kNumRows + i] = mpFlycaseInfoButton[s][i];
        maCabPanel[s][5 * kNumRows + i] = mpFlycaseFavButton[s][i];
    }
}

//==============================================================================
int ArcadeEditor::clickableRowOf (int side, const juce::Component* c) const
{
    // Gives the place, 1 or 3, of the row a component now stands in, or -1 for anything else. As
    // the arrays are rotated with each scroll, the answer follows the present position. The info
    // and favourite buttons are left out, so clicking them does not also scroll the list.
    const int s = side & 1;
    if (c == nullptr)
        return -1;
    for (int row : {1, 3})
    {
        const juce::Component* parts[] = {mpFlycaseCabImage[s][row],           mpFlycaseCabLabel[s][row],
                                          mpFlycaseCabInstrumentLabel[s][row], mpFlycaseCabTypeLabel[s][row],
                                          mpFlycaseMicImage[s][row],           mpFlycaseMicLabel[s][row],
                                          mpFlycaseRoomImage[s][row],          mpFlycaseRoomLabel[s][row]};
        for (const auto* part : parts)
            if (part == c)
                return row;
    }
    return -1;
}

void ArcadeEditor::mouseUp (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    auto* o = e.originalComponent;
    if (c == nullptr)
        return;
    const int half = getWidth() / 2;
    auto* parent = c->getParentComponent();
    // Side A needs both the component and the pointer in the left half. Children of side B's
    // panels have positions relative to their panel, so their small x would look like side A; the
    // parent test corrects that.
    const int s = c->getX() < half && e.x < half && parent != mpFlyCaseEmpty[1] && parent != mpFlyCaseInfos[1] ? 0 : 1;

    if (c == o)
    {
        if (c == mpMicZoneButton[s])
        {
            // The rows are filled before the panel opens, so that it fades in with the current
            // choice in the centre.
            updateBrowserList (s, 4);
            showBrowserPanel (s, 4);
        }
        else if (c == mpCabZoneButton[s])
        {
            // The event is relative to the button, while mCabActiveRect is in the coordinates of
            // the button's parent, so the button's position is added. A click on the zone but
            // outside the cabinet goes back to the main controls.
            const juce::Rectangle<float> point ((float)(c->getX() + e.x), (float)(c->getY() + e.y), 1.0f, 1.0f);
            if (mCabActiveRect[s].contains (point))
            {
                updateBrowserList (s, 2);
                showBrowserPanel (s, 2);
            }
            else
                showBrowserPanel (s, 0);
        }
        else if (c == mpFlyCaseMask[s])
        {
        }
        else
        {
            // A click elsewhere closes the panel. The room button, anything inside the open case
            // and the arrows belonging to the open list are excepted: with the microphones open,
            // arrows 4 and 5 keep the panel while 2 and 3 close it.
            const int state = miPanelState[s];
            const bool keepsOpen = isInside (c, mpChangeRoomButton[s]) || isInside (c, mpFlyCaseEmpty[s]) ||
                                   (state == 4 && (c == mpArrows[s][4] || c == mpArrows[s][5])) ||
                                   (state == 2 && (c == mpArrows[s][2] || c == mpArrows[s][3]));
            if (!keepsOpen)
                showBrowserPanel (s, 0);
        }
    }

    // Rows 1 and 3 stand for the buttons above and below the panel.
    const int row = clickableRowOf (s, o);
    // triggerClick posts the click as a message, so the button's own handler does the scrolling
    // after this one has returned.
    if (row == 1 && mpFlyCaseUp[s] != nullptr)
        mpFlyCaseUp[s]->triggerClick();
    else if (row == 3 && mpFlyCaseDown[s] != nullptr)
        mpFlyCaseDown[s]->triggerClick();
}

void ArcadeEditor::fadeHint (int hint, bool in)
{
    // Hints 0 and 1 are the cabinet labels of sides A and B, 2 and 3 the microphone labels.
    auto* label = hint < 2 ? mpCabHintLabel[hint] : mpMicHintLabel[hint - 2];
    if (label == nullptr)
        return;
    if (in)
    {
        if (mbHintFadingIn[hint] || label->isVisible())
            return;
    }
    else if (mbHintFadingOut[hint] || !label->isVisible())
        return;
    // A fade in the opposite direction may still be running. It is ended first, then both flags
    // are set together so that at most one is true.
    mAnimator.cancelAnimation (label, true);
    mbHintFadingIn[hint] = in;
    mbHintFadingOut[hint] = !in;
    if (in)
        mAnimator.fadeIn (label, kFadeMs);
    else
        mAnimator.fadeOut (label, kFadeMs);
}

void ArcadeEditor::mouseMove (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    auto* o = e.originalComponent;
    if (c == nullptr)
        return;

    // Over a microphone arrow the cabinet arrows of that side let go.
    for (int s = 0; s < 2; ++s)
        if (c == mpArrows[s][4] || c == mpArrows[s][5])
        {
            // Returns before the loop below, which would otherwise set the microphone arrows back
            // to normal while the pointer is on one of them.
            setButtonState (mpArrows[s][2], juce::Button::buttonNormal);
            setButtonState (mpArrows[s][3], juce::Button::buttonNormal);
            return;
        }

    // Both sides are worked through on every move, so whatever the pointer has left goes back to
    // normal without a separate exit handler.
    for (int s = 0; s < 2; ++s)
    {
        // The microphone zone.
        const bool overMic = c == mpMicZoneButton[s];
        if (mpMicZoneButton[s] != nullptr)
            mpMicZoneButton[s]->setMouseCursor (overMic ? juce::MouseCursor::PointingHandCursor
                                                        : juce::MouseCursor::NormalCursor);
        setButtonState (mpArrows[s][4], overMic ? juce::Button::buttonOver : juce::Button::buttonNormal);
        setButtonState (mpArrows[s][5], overMic ? juce::Button::buttonOver : juce::Button::buttonNormal);
        fadeHint (kMicHint + s, overMic);

        // The cabinet zone, where only the cabinet's opaque area counts.
        bool overCab = false;
        if (c == mpCabZoneButton[s])
        {
            const juce::Point<float> p ((float)(c->getX() + e.x), (float)(c->getY() + e.y));
            // An enlarged area stays in force until the pointer enters the base area or the base
            // already covers it. Until then, a pointer in the extra part still counts as over the
            // cabinet.
            if (mbCabRectEnlarged[s] && (mCabBaseRect[s].contains (mCabActiveRect[s]) || mCabBaseRect[s].contains (p)))
            {
                mCabActiveRect[s] = mCabBaseRect[s];
                mbCabRectEnlarged[s] = false;
            }
            overCab = mCabActiveRect[s].contains (p);
        }
        else if (mbCabRectEnlarged[s])
        {
            // Once the pointer is on another component, the enlarged area is dropped at once.
            mCabActiveRect[s] = mCabBaseRect[s];
            mbCabRectEnlarged[s] = false;
        }
        if (mpCabZoneButton[s] != nullptr)
            mpCabZoneButton[s]->setMouseCursor (overCab ? juce::MouseCursor::PointingHandCursor
                                                        : juce::MouseCursor::NormalCursor);
        setButtonState (mpArrows[s][2], overCab ? juce::Button::buttonOver : juce::Button::buttonNormal);
        setButtonState (mpArrows[s][3], overCab ? juce::Button::buttonOver : juce::Button::buttonNormal);
        fadeHint (kCabHint + s, overCab);

        // The room button.
        const bool overRoom = isInside (c, mpChangeRoomButton[s]);
        if (mpChangeRoomButton[s] != nullptr)
            mpChangeRoomButton[s]->setMouseCursor (overRoom ? juce::MouseCursor::PointingHandCursor
                                                            : juce::MouseCursor::NormalCursor);
        setButtonState (mpArrows[s][0], overRoom ? juce::Button::buttonOver : juce::Button::buttonNormal);
        setButtonState (mpArrows[s][1], overRoom ? juce::Button::buttonOver : juce::Button::buttonNormal);

        // Hovering a neighbour row lights the up or down button that a click on that row would
        // trigger.
        const int row = clickableRowOf (s, o);
        setButtonState (mpFlyCaseUp[s], row == 1 ? juce::Button::buttonOver : juce::Button::buttonNormal);
        setButtonState (mpFlyCaseDown[s], row == 3 ? juce::Button::buttonOver : juce::Button::buttonNormal);
    }
}

void ArcadeEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // Only what the children passed up; the editor's own listeners see the
    // same event first and leave it.
    if (e.eventComponent != this)
        return;
    auto* c = e.originalComponent;
    if (c == nullptr || c == this)
        return;
    const int half = getWidth() / 2;
    // Here the event is relative to the editor, so e.x gives the side even for a row whose own x
    // is relative to its panel.
    const int s = c->getX() < half && e.x < half ? 0 : 1;

    int first = -1;
    if (isInside (c, mpFlyCaseEmpty[s]))
    {
        const int state = miPanelState[s];
        // Picks the first arrow of a pair: 0 for rooms, 2 for cabinets, 4 for microphones. The
        // details page counts as part of the cabinets.
        first = state == 1 ? 0 : (state == 2 || state == 3) ? 2 : state == 4 ? 4 : -1;
    }
    else if (c == mpCabZoneButton[s])
    {
        // No button position is added, unlike in mouseUp, because this event is already in editor
        // coordinates.
        if (mCabActiveRect[s].contains ((float)e.x, (float)e.y))
            first = 2;
    }
    else if (c == mpMicZoneButton[s])
        first = 4;
    else if (isInside (c, mpChangeRoomButton[s]))
        first = 0;
    if (first < 0)
        return;
    // A negative deltaY takes the second arrow of the pair: over the microphones that is 4 + 1 =
    // 5. Going through the arrow gives the wheel the same effect as a click.
    auto* arrow = mpArrows[s][first + (wheel.deltaY < 0.0f ? 1 : 0)];
    if (arrow != nullptr)
        arrow->triggerClick();
}

void ArcadeEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    for (int h = 0; h < 4; ++h)
    {
        auto* label = h < 2 ? mpCabHintLabel[h] : mpMicHintLabel[h - 2];
        // Any change message leads here, so each label is checked for itself: its flags are
        // cleared once the animator no longer moves it. A missing label is cleared too, so that
        // its flags cannot stay set.
        if ((mbHintFadingIn[h] || mbHintFadingOut[h]) && (label == nullptr || !mAnimator.isAnimating (label)))
            mbHintFadingIn[h] = mbHintFadingOut[h] = false;
    }
}

//==============================================================================
void ArcadeEditor::updateOutputMeterFaces()
{
    const auto normal = getInterfacePicture ("arcade_output_meter_face.png");
    const auto muted = getInterfacePicture ("arcade_output_meter_face_muted.png");
    // A missing mute button counts as not muted.
    const bool mutedA = mpMuteButton[0] != nullptr && mpMuteButton[0]->getToggleState();
    const bool mutedB = mpMuteButton[1] != nullptr && mpMuteButton[1]->getToggleState();
    bool face[2] = {mutedA, mutedB};
    // One output carries both sides: it is silent only when both are muted.
    if (mpProcessor->getTotalNumOutputChannels() == 1)
        face[0] = face[1] = mutedA && mutedB;
    for (int s = 0; s < 2; ++s)
        if (mpOutputVuMeterImage[s] != nullptr)
            mpOutputVuMeterImage[s]->setImage (face[s] ? muted : normal, juce::RectanglePlacement::stretchToFit);
}
