/*
 * Shows the levels of a pop-up menu as desktop windows and turns mouse and key input into one
 * result for the whole cascade. The constructor builds the rows, picks columns and a screen
 * position, then starts a timer. Timer ticks and mouse events run timerStep, which moves the
 * highlight, scrolls, opens sub-windows and acts on a button release. Each window owns its
 * sub-window and holds a plain pointer to its parent. A choice or dismissal goes to the root's
 * hide, which destroys the levels below it, so a sub-window must not touch its own members after
 * such a call.
 */
#include "ui/toolkit/PopupMenuWindow.h"

#include "ui/toolkit/SubMenuComboBox.h"

#include <cmath>

namespace juce
{
namespace
{
    constexpr char kRightTextMarker[] = "<end>";

    // Asks both the event-driven state and the live one. A button that either still reports as
    // down counts as down, so buttonStep sees a release once both agree.
    bool anyButtonDown()
    {
        return ModifierKeys::currentModifiers.isAnyMouseButtonDown() ||
               ComponentPeer::getCurrentModifiersRealtime().isAnyMouseButtonDown();
    }

    Rectangle<int> usableAreaAt (Point<int> point)
    {
        if (const auto* display = Desktop::getInstance().getDisplays().getDisplayForPoint (point))
            return display->userArea;
        return Desktop::getInstance().getDisplays().getTotalBounds (true);
    }

    // Unlike usableAreaAt this includes space the system reserves, such as a task bar.
    // makeEntryVisible uses it as the limit when it shifts the window.
    Rectangle<int> fullAreaAt (Point<int> point)
    {
        if (const auto* display = Desktop::getInstance().getDisplays().getDisplayForPoint (point))
            return display->totalArea;
        return Desktop::getInstance().getDisplays().getTotalBounds (false);
    }
} // namespace

//==============================================================================
VandPopupMenu::ItemComponent::ItemComponent (const Item& item, int standardItemHeight, Component& window) : mItem (item)
{
    // These are starting values for the look and feel to overwrite. The window's look and feel is
    // asked because the row has no parent yet from which to inherit one.
    int width = 80, height = 16;
    window.getLookAndFeel().getIdealPopupMenuItemSize (mItem.msText, mItem.mbSeparator, standardItemHeight, width,
                                                       height);
    // The width set here is the row's wish, which bestSize reads to size the column. positionRows
    // later replaces it with the column's width but keeps the height.
    setSize (width, jlimit (2, 600, height));
    // This makes the row a child without passing ownership. The window's mRows array deletes it.
    window.addAndMakeVisible (this);
}

void VandPopupMenu::ItemComponent::splitText (const String& text, String& mainText, String& rightText)
{
    const int marker = text.indexOf (kRightTextMarker);
    if (marker < 0)
    {
        mainText = text;
        rightText = {};
        return;
    }
    mainText = text.substring (0, marker);
    // Steps over the five marker characters. In "Save<end> F2" the marker is at 4, so the right
    // text is taken from 9 and trims to "F2".
    rightText = text.substring (marker + (int)std::strlen (kRightTextMarker)).trim();
}

void VandPopupMenu::ItemComponent::paint (Graphics& g)
{
    String mainText, rightText;
    splitText (mItem.msText, mainText, rightText);
    getLookAndFeel().drawPopupMenuItem (g, getLocalBounds(), mItem.mbSeparator, true, mbHighlighted, mItem.mbTicked,
                                        mItem.mpSubMenu != nullptr, mainText, rightText, mItem.mpIcon.get(), nullptr);
}

void VandPopupMenu::ItemComponent::setHighlighted (bool shouldBeHighlighted)
{
    if (mbHighlighted == shouldBeHighlighted)
        return;
    mbHighlighted = shouldBeHighlighted;
    repaint();
}

//==============================================================================
Array<VandPopupMenu::Window*>& VandPopupMenu::Window::activeWindows()
{
    // The list holds plain pointers and owns nothing. The constructor adds a window and the
    // destructor removes it, so an entry is valid as long as it is listed.
    static Array<Window*> windows;
    return windows;
}

bool& VandPopupMenu::Window::hiddenByFocusLoss()
{
    static bool hidden = false;
    return hidden;
}

VandPopupMenu::Window::Window (const VandPopupMenu& menu, Window* parent, const Options& options, bool alignToRectangle,
                               bool dismissOnMouseUp)
    : Component ("menu"), mpParentWindow (parent), mOptions (options), mAttachedComponent (options.mpTargetComponent),
      mbDismissOnMouseUp (dismissOnMouseUp)
{
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    setAlwaysOnTop (true);
    // Set before the rows are made, because they measure themselves with this look and feel, and
    // before the background colour is read to decide opacity.
    setLookAndFeel (menu.mpLookAndFeel);
    setOpaque (getLookAndFeel().findColour (PopupMenu::backgroundColourId).isOpaque());

    // The creation time starts the guard against the opening click's release, and the focus time
    // starts the grace period in buttonStep.
    const auto now = Time::getMillisecondCounter();
    muCreationTime = muLastFocusedTime = muLastScrollTime = now;

    const int numItems = menu.mItems.size();
    for (int i = 0; i < numItems; ++i)
    {
        const auto& item = *menu.mItems.getUnchecked (i);
        // A separator in last place would divide nothing, so no row is made for it. Just one is
        // dropped: two at the end leave one showing.
        if (i == numItems - 1 && item.mbSeparator)
            break;
        mRows.add (new ItemComponent (item, mOptions.miStandardItemHeight, *this));
    }

    placeWindow (mOptions.mTargetArea, alignToRectangle);
    // The position is set first because positionRows subtracts the gap between the window's real
    // top and mWindowArea. With both equal the first row lands at y 2, and makeEntryVisible can
    // rely on the row positions.
    setTopLeftPosition (mWindowArea.getPosition());
    positionRows();

    if (mOptions.miVisibleItemId != 0)
    {
        // The wanted row should lie level with the target. With the target at y 600 and the window
        // at 450 it goes to 150. A value outside the window becomes -1, which asks only that the
        // row be in view.
        const int wantedY = mOptions.mTargetArea.getY() - mWindowArea.getY();
        makeEntryVisible (mOptions.miVisibleItemId,
                          isPositiveAndBelow (wantedY, mWindowArea.getHeight()) ? wantedY : -1);
    }

    resizeToBestArea();
    addToDesktop (ComponentPeer::windowIsTemporary | ComponentPeer::windowIgnoresKeyPresses |
                  getLookAndFeel().getMenuWindowFlags());
    activeWindows().add (this);
    Desktop::getInstance().addGlobalMouseListener (this);
    startTimer (kTimerInterval);
}

VandPopupMenu::Window::~Window()
{
    activeWindows().removeFirstMatchingValue (this);
    Desktop::getInstance().removeGlobalMouseListener (this);
    stopTimer();
    // The sub-window goes while this window is still whole, since it holds a plain pointer to it.
    // The rows follow, because the sub-window was built from a menu held by one of them.
    mpSubWindow.reset();
    mRows.clear();
    setLookAndFeel (nullptr);
}

//==============================================================================
void VandPopupMenu::Window::paint (Graphics& g)
{
    // An opaque window must cover all its pixels itself, so it is filled before the look and feel
    // draws its background.
    if (isOpaque())
        g.fillAll (Colours::white);
    getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight());
}

void VandPopupMenu::Window::paintOverChildren (Graphics& g)
{
    if (!canScroll())
        return;
    auto& look = getLookAndFeel();
    if (miScrollOffset > 0)
        look.drawPopupMenuUpDownArrow (g, getWidth(), kScrollZone, true);
    // The arrow shows while content remains below. With 1500 pixels of content and a window area
    // 1004 high, it disappears once the offset reaches 496.
    if (miScrollOffset < miContentHeight - mWindowArea.getHeight())
    {
        Graphics::ScopedSaveState state (g);
        g.setOrigin (0, getHeight() - kScrollZone);
        look.drawPopupMenuUpDownArrow (g, getWidth(), kScrollZone, false);
    }
}

//==============================================================================
// Placement and layout.
void VandPopupMenu::Window::placeWindow (const Rectangle<int>& target, bool alignToRectangle)
{
    // The screen is the one under the target's centre. The margin of 24 keeps the first layout
    // smaller than the usable area in both directions.
    const auto screen = usableAreaAt (target.getCentre());
    const int maximumHeight = screen.getHeight() - 24;
    int width = 0, height = 0;
    layout (screen.getWidth() - 24, maximumHeight, width, height);

    int x = 0, y = 0;
    if (alignToRectangle)
    {
        x = target.getX();
        const int spaceUnder = screen.getBottom() - target.getBottom();
        const int spaceOver = target.getY() - screen.getY();
        // Goes below the target if 30 pixels would be left over, or if there is at least as much
        // room below as above. With 380 pixels below, 600 above and a height of 500, it opens
        // above.
        y = (height < spaceUnder - 30 || spaceUnder >= spaceOver) ? target.getBottom() : target.getY() - height;
    }
    else
    {
        // A root window opens towards the wider half of the screen. From the third level on, a
        // cascade keeps its direction while there is room, so that levels do not fold back over
        // each other. If there is no room, this first value stands.
        bool towardsRight = target.getCentreX() < screen.getCentreX();
        if (mpParentWindow != nullptr && mpParentWindow->mpParentWindow != nullptr)
        {
            const bool parentGoingRight =
                mpParentWindow->getBounds().getCentreX() > mpParentWindow->mpParentWindow->getBounds().getCentreX();
            if (parentGoingRight && target.getRight() + width < screen.getRight() - 4)
                towardsRight = true;
            else if (!parentGoingRight && target.getX() > width + 4)
                towardsRight = false;
        }
        else if (mpParentWindow != nullptr)
        {
            towardsRight = target.getRight() + width < screen.getRight() - 32;
        }

        // When neither side can hold the width, the rows are laid out again for the larger side.
        // The first try may cover up to a third of the target. If that gives several columns, they
        // are laid out once more without that overlap.
        const int biggestSpace = jmax (screen.getRight() - target.getRight(), target.getX() - screen.getX()) - 32;
        if (biggestSpace < width)
        {
            layout (biggestSpace + target.getWidth() / 3, maximumHeight, width, height);
            if (miNumColumns > 1)
                layout (biggestSpace - 4, maximumHeight, width, height);
            towardsRight = (screen.getRight() - target.getRight()) >= (target.getX() - screen.getX());
        }

        x = towardsRight ? jmin (screen.getRight() - width - 4, target.getRight())
                         : jmax (screen.getX() + 4, target.getX() - width);
        y = target.getY();
        // In the lower half of the screen the menu's bottom lines up with the target's bottom, so
        // that it grows upwards.
        if (target.getCentreY() > screen.getCentreY())
            y = jmax (screen.getY(), target.getBottom() - height);
    }

    // The outer jmax wins, so a menu too large for the screen keeps its left and top edges in
    // view.
    x = jmax (screen.getX() + 1, jmin (screen.getRight() - (width + 6), x));
    y = jmax (screen.getY() + 1, jmin (screen.getBottom() - (height + 6), y));
    mWindowArea = {x, y, width, height};

    // True when a sub-window covers part of its parent by more than a 4 pixel rim. timerStep then
    // closes it as soon as the mouse leaves, because it hides parent rows.
    mbHideOnExit = mpParentWindow != nullptr && mpParentWindow->mWindowArea.intersects (Rectangle<int> (
                                                    x + 4, y + 4, jmax (0, width - 8), jmax (0, height - 8)));
}

// Tries one column and adds more while the content is too tall and at most half the width is used.
// With 100 rows of 20 pixels, 150 wide, and limits of 1900 by 1000, one column is 2000 high and
// two are exactly 1000, which is not below the limit, so three are used with 680. Width and height
// are returned through the references.
void VandPopupMenu::Window::layout (int maximumWidth, int maximumHeight, int& width, int& height)
{
    const int maximumColumns = mOptions.miMaximumColumns > 0 ? mOptions.miMaximumColumns : kDefaultMaximumColumns;
    miNumColumns = 1;
    miContentHeight = 0;
    for (;;)
    {
        const int total = bestSize (maximumWidth);
        if (total > maximumWidth)
        {
            // The last column made the menu too wide, so it is taken back. bestSize must run again
            // because it overwrote the column widths and content height.
            miNumColumns = jmax (1, miNumColumns - 1);
            bestSize (maximumWidth);
            break;
        }
        if (total > maximumWidth / 2 || miContentHeight < maximumHeight)
            break;
        if (miNumColumns >= maximumColumns)
            break;
        ++miNumColumns;
    }

    const int usedHeight = jmin (miContentHeight, maximumHeight);
    mbNeedsScroll = miContentHeight > usedHeight;
    // The width is the sum of the columns as placed, not the total from bestSize. A minimum of 200
    // over three columns gives 66 each, so 198. The 4 added to the height leaves a border of 2 at
    // top and bottom.
    width = positionRows();
    height = usedHeight + 4;
}

// Measures the rows for the current column count, filling mColumnWidths and miContentHeight, and
// returns the total width, which may exceed the limit.
int VandPopupMenu::Window::bestSize (int maximumWidth)
{
    miContentHeight = 0;
    mColumnWidths.clearQuick();
    int total = 0, next = 0;
    const int numRows = mRows.size();
    // Rounds up, so 10 rows in 3 columns split into 4, 4 and 2. The jmin below lets a last column
    // be short or empty.
    const int perColumn = (numRows + miNumColumns - 1) / miNumColumns;
    for (int column = 0; column < miNumColumns; ++column)
    {
        const int count = jmin (numRows - next, perColumn);
        int columnWidth = mOptions.miStandardItemHeight, columnHeight = 0;
        for (int i = 0; i < count; ++i)
        {
            const auto* row = mRows.getUnchecked (next + i);
            columnWidth = jmax (columnWidth, row->getWidth());
            columnHeight += row->getHeight();
        }
        // Up to three columns may each be as wide as the whole limit. With four the cap is half of
        // it, with five a third.
        columnWidth = jmin (maximumWidth / jmax (1, miNumColumns - 2), columnWidth + 4);
        mColumnWidths.add (columnWidth);
        total += columnWidth;
        miContentHeight = jmax (miContentHeight, columnHeight);
        next += count;
    }

    if (total < mOptions.miMinimumWidth)
    {
        total = mOptions.miMinimumWidth;
        for (auto& columnWidth : mColumnWidths)
            columnWidth = mOptions.miMinimumWidth / miNumColumns;
    }
    return total;
}

// Must split the rows just as bestSize does, because it uses the widths stored there. Returns the
// x after the last column.
int VandPopupMenu::Window::positionRows()
{
    int x = 0, next = 0;
    const int numRows = mRows.size();
    const int perColumn = (numRows + miNumColumns - 1) / miNumColumns;
    for (int column = 0; column < mColumnWidths.size(); ++column)
    {
        const int count = jmin (numRows - next, perColumn);
        const int columnWidth = mColumnWidths.getUnchecked (column);
        // The second term undoes the shift that resizeToBestArea gives the window. With an offset
        // of -30 the window's top sits 30 lower, so the sum is 0 and the first row stays at y 2.
        int y = kBorder - (miScrollOffset + (getY() - mWindowArea.getY()));
        for (int i = 0; i < count; ++i)
        {
            auto* row = mRows.getUnchecked (next + i);
            row->setBounds (x, y, columnWidth, row->getHeight());
            y += row->getHeight();
        }
        next += count;
        x += columnWidth;
    }
    return x;
}

// Trims the real window to the part of mWindowArea that has content, and leaves mWindowArea alone.
// An offset of -30 drops the top by 30. With 500 pixels of content, an offset of 350 and a height
// of 200, the height becomes 150.
void VandPopupMenu::Window::resizeToBestArea()
{
    auto area = mWindowArea;
    if (miScrollOffset < 0)
        area = area.withTop (jmin (area.getBottom(), area.getY() - miScrollOffset));
    else if (miScrollOffset > 0 && area.getHeight() > miContentHeight - miScrollOffset)
        area.setHeight (jmax (0, miContentHeight - miScrollOffset));
    setBounds (area);
    positionRows();
}

// Brings the row with this id into view, first by moving the window and then by scrolling for what
// is left. A negative wantedY means no preferred place. Windows of 96 pixels or less are left as
// they are.
void VandPopupMenu::Window::makeEntryVisible (int itemId, int wantedY)
{
    if (mWindowArea.getHeight() <= 96)
        return;
    for (int i = mRows.size(); --i >= 0;)
    {
        auto* row = mRows.getUnchecked (i);
        if (row->mItem.miId != itemId)
            continue;
        if (wantedY > 0 || row->getY() < 0 || row->getBottom() > mWindowArea.getHeight())
        {
            // Without a preferred place the row is kept 24 pixels from the top and bottom, clear
            // of the scroll zones.
            if (wantedY < 0)
                wantedY = jlimit (24, jmax (24, mWindowArea.getHeight() - (24 + row->getHeight())), row->getY());
            const auto display = fullAreaAt (mWindowArea.getPosition());
            const int delta = wantedY - row->getY();
            mWindowArea.setSize (jmin (mWindowArea.getWidth(), display.getWidth()),
                                 jmin (mWindowArea.getHeight(), display.getHeight()));
            const int newY =
                jlimit (display.getY(), jmax (display.getY(), display.getBottom() - mWindowArea.getHeight()),
                        mWindowArea.getY() + delta);
            // The scroll offset takes up what the window could not move. For a row at 202 wanted
            // at 40, delta is -162. A window at 100 can rise only 100 to the display's top, so the
            // offset grows by 62 and the row still ends at screen y 140.
            miScrollOffset -= delta - (newY - mWindowArea.getY());
            mWindowArea.setY (newY);
            positionRows();
        }
        return;
    }
}

void VandPopupMenu::Window::scrollBy (int delta)
{
    if (canScroll())
    {
        miScrollOffset += delta;
        // Each direction is limited at its own end, so a negative offset left by makeEntryVisible
        // is not disturbed by scrolling down. Scrolling up from it goes straight to 0.
        if (delta < 0)
            miScrollOffset = jmax (0, miScrollOffset);
        else if (delta > 0)
            miScrollOffset = jmin (miScrollOffset, miContentHeight - mWindowArea.getHeight() + 2);
        positionRows();
    }
    else
    {
        miScrollOffset = 0;
    }
    resizeToBestArea();
    repaint();
}

//==============================================================================
// Sub-windows.
bool VandPopupMenu::Window::showSubMenuFor (ItemComponent* row)
{
    // The old sub-window is closed first, so after a false return none is open.
    mpSubWindow.reset();
    if (row == nullptr)
        return false;

    auto& item = row->mItem;
    // Kept for ownerBookkeeping, which the new sub-window runs to find the menu it was made from.
    mpLastSubMenu = item.mpSubMenu.get();
    // The folder is read before the count is checked, so that a folder without entries opens no
    // window.
    if (item.isFolderEntry() && item.mpSubMenu != nullptr)
        VandPopupMenu::fillFolderEntry (item, mFolderPaths, mFolderNames);
    if (item.mpSubMenu == nullptr || item.mpSubMenu->getNumItems() == 0)
        return false;

    Options options;
    options.mTargetArea = row->getScreenBounds();
    // With no target of its own, the sub-window relies on the root's in isOpenerGone.
    options.mpTargetComponent = nullptr;
    options.miMinimumWidth = 0;
    options.miVisibleItemId = mOptions.miVisibleItemId;
    options.miMaximumColumns = mOptions.miMaximumColumns;
    options.miStandardItemHeight = mOptions.miStandardItemHeight;
    mpSubWindow = std::make_unique<Window> (*item.mpSubMenu, this, options, false, mbDismissOnMouseUp);
    mpSubWindow->setVisible (true);
    // The newest level becomes the modal one, so it is the one that receives the keys.
    mpSubWindow->enterModalState (false);
    mpSubWindow->toFront (false);
    return true;
}

VandPopupMenu::Window* VandPopupMenu::Window::getRootWindow()
{
    auto* window = this;
    while (window->mpParentWindow != nullptr)
        window = window->mpParentWindow;
    return window;
}

bool VandPopupMenu::Window::isInCascadeOf (const Window* window)
{
    for (const Window* w = getRootWindow(); w != nullptr; w = w->mpSubWindow.get())
        if (w == window)
            return true;
    return false;
}

// Reads the stored flags and does not look at the mouse. A flag is as fresh as that window's last
// step or updateMouseOverStatus call.
bool VandPopupMenu::Window::isOverAnyMenu()
{
    auto* root = getRootWindow();
    if (!root->isVisible())
        return false;
    for (const Window* w = root; w != nullptr; w = w->mpSubWindow.get())
        if (w->mbMouseOver)
            return true;
    return false;
}

// Looks only at levels below this one. While the mouse is there, highlightStep leaves this
// window's row highlighted.
bool VandPopupMenu::Window::isSubWindowChainOver() const
{
    return mpSubWindow != nullptr && mpSubWindow->isVisible() &&
           (mpSubWindow->mbMouseOver || mpSubWindow->isSubWindowChainOver());
}

void VandPopupMenu::Window::updateMouseOverStatus (Point<int> globalPosition)
{
    mbMouseOver = reallyContains (getLocalPoint (nullptr, globalPosition), true);
    if (mbMouseOver)
        mbMouseHasBeenOver = true;
    if (mpSubWindow != nullptr)
        mpSubWindow->updateMouseOverStatus (globalPosition);
}

bool VandPopupMenu::Window::applicationHasFocus()
{
    if (!Process::isForegroundProcess())
        return false;
    if (Component::getCurrentlyFocusedComponent() != nullptr)
        return true;
    for (int i = ComponentPeer::getNumPeers(); --i >= 0;)
    {
        if (ComponentPeer::getPeer (i)->isFocused())
        {
            mbOwnWindowHadFocus = true;
            return true;
        }
    }
    // In the foreground with nothing focused, the answer is yes until the loop above has once
    // found a focused window. After that, nothing focused means the focus is lost.
    return !mbOwnWindowHadFocus;
}

//==============================================================================
// The step every timer tick and every desktop mouse event runs.
void VandPopupMenu::Window::timerCallback()
{
    timerStep();
}

void VandPopupMenu::Window::mouseMove (const MouseEvent&)
{
    timerStep();
}

void VandPopupMenu::Window::mouseDown (const MouseEvent&)
{
    timerStep();
}

void VandPopupMenu::Window::mouseDrag (const MouseEvent&)
{
    timerStep();
}

void VandPopupMenu::Window::mouseUp (const MouseEvent&)
{
    timerStep();
}

void VandPopupMenu::Window::timerStep()
{
    if (!isVisible())
        return;
    if (isOpenerGone())
    {
        dismissMenu();
        return;
    }
    // If a menu from another cascade is modal, this one stays idle. Modal components of other
    // kinds do not stop it.
    if (auto* modal = dynamic_cast<Window*> (Component::getCurrentlyModalComponent()))
        if (!isInCascadeOf (modal))
            return;

    // Restarts the countdown, so a step run by a mouse event puts the next tick a full interval
    // later.
    startTimer (kTimerInterval);
    const auto global = Desktop::getMousePosition();
    const auto local = getLocalPoint (nullptr, global);
    const auto now = Time::getMillisecondCounter();

    // A row must stay current for over 100 ms before its sub-menu opens, so sweeping across rows
    // does not open one after another.
    if (now > muEnteredCurrentRowTime + kSubMenuDelay && reallyContains (local, true) && mCurrentRow != nullptr &&
        !mbMouseMovesDisabled && !(mpSubWindow != nullptr && mpSubWindow->isVisible()))
        showSubMenuFor (mCurrentRow.getComponent());

    highlightStep (global, local, now);
    const bool overScrollArea = scrollStep (local, now);

    bool overAny = isOverAnyMenu();
    if (mpSubWindow != nullptr && mbHideOnExit && mbMouseHasBeenOver && !overAny)
    {
        // The sub-windows' flags may be old, so they are refreshed before this window is closed
        // for having lost the mouse.
        mpSubWindow->updateMouseOverStatus (global);
        overAny = isOverAnyMenu();
    }
    if (mbHideOnExit && mbMouseHasBeenOver && !overAny)
    {
        hide (nullptr, true);
        return;
    }
    buttonStep (local, now, overScrollArea, overAny);
}

void VandPopupMenu::Window::highlightStep (Point<int> global, Point<int> local, uint32 now)
{
    // A still mouse is normally skipped, but it is checked again once 350 ms have passed since the
    // last counted move.
    if (global == mLastMousePosition && now <= muLastMouseMoveTime + kRecheckDelay)
        return;

    mbMouseOver = reallyContains (local, true);
    if (mbMouseOver)
        mbMouseHasBeenOver = true;

    // Small jitter does not count as a move. A shift of (2, 2) is 2.8, cut to 2, and is ignored,
    // while (3, 0) counts and gives the highlight back to the mouse after key use.
    if ((int)mLastMousePosition.getDistanceFrom (global) > 2)
    {
        muLastMouseMoveTime = now;
        if (mbMouseMovesDisabled && mbMouseOver)
            mbMouseMovesDisabled = false;
    }
    if (mbMouseMovesDisabled || isSubWindowChainOver())
        return;

    bool towardsSubWindow = false;
    if (mbMouseOver && mpSubWindow != nullptr && global != mLastMousePosition)
        towardsSubWindow = isMovingTowardsSubWindow (global);
    // Stored after the direction test, which needs the previous position and shifts it by 2.
    mLastMousePosition = global;
    if (towardsSubWindow)
        return;

    auto* under = getComponentAt (local);
    if (under == this)
        under = nullptr;
    auto* row = dynamic_cast<ItemComponent*> (under);
    if (row == nullptr && under != nullptr)
        row = under->findParentComponentOfClass<ItemComponent>();

    // When the mouse is outside while a sub-window is visible, the row stays highlighted as the
    // one the sub-window belongs to.
    if (row != mCurrentRow.getComponent() && (mbMouseOver || mpSubWindow == nullptr || !mpSubWindow->isVisible()))
    {
        if (mbMouseOver && under != nullptr && mpSubWindow != nullptr)
            mpSubWindow->hide (nullptr, true);
        setCurrentRow (mbMouseOver ? row : nullptr);
    }
}

// Tests whether the mouse is inside the triangle from its previous position to the sub-window's
// near edge, so it can cross other rows on the way. From (100, 50) with a sub-window at x 200, y
// 40 to 240, the tip is (98, 50): a move to (110, 60) is inside, one to (101, 70) is not.
bool VandPopupMenu::Window::isMovingTowardsSubWindow (Point<int> global)
{
    const auto sub = mpSubWindow->getScreenBounds();
    const bool subIsRight = sub.getX() > getScreenX();
    mLastMousePosition += Point<int> (subIsRight ? -2 : 2, 0);
    const float nearX = (float)(subIsRight ? sub.getX() : sub.getRight());
    Path triangle;
    triangle.addTriangle (mLastMousePosition.toFloat(), {nearX, (float)sub.getY()}, {nearX, (float)sub.getBottom()});
    return triangle.contains (global.toFloat());
}

bool VandPopupMenu::Window::scrollStep (Point<int> local, uint32 now)
{
    // With a button held, the mouse may be above or below the window and still scroll, as long as
    // it stays within its width.
    if (canScroll() && (mbMouseOver || (anyButtonDown() && local.x >= 0 && local.x < getWidth())))
    {
        if (miScrollOffset > 0 && local.y < kScrollZone)
        {
            scrollOneStep (-1, now);
            return true;
        }
        if (miScrollOffset < miContentHeight - mWindowArea.getHeight() && local.y > getHeight() - kScrollZone)
        {
            scrollOneStep (1, now);
            return true;
        }
    }
    mdScrollAcceleration = 1.0;
    return false;
}

void VandPopupMenu::Window::scrollOneStep (int direction, uint32 now)
{
    // Limits the speed when mouse events arrive faster than the timer. Each step grows by 4
    // percent up to 4 times, so rows of 20 pixels scroll by 20 at first and by 80 at most.
    if (now > muLastScrollTime + 20)
    {
        mdScrollAcceleration = jmin (4.0, mdScrollAcceleration * 1.04);
        int amount = 0;
        for (const auto* row : mRows)
        {
            amount = (int)(mdScrollAcceleration * row->getHeight());
            if (amount != 0)
                break;
        }
        scrollBy (amount * direction);
        muLastScrollTime = now;
    }
    // The rows moved under a mouse that may be still. An impossible last position makes the next
    // highlightStep look again.
    mLastMousePosition = {-1, -1};
}

void VandPopupMenu::Window::buttonStep (Point<int> local, uint32 now, bool overScrollArea, bool overAny)
{
    const bool wasDown = mbButtonDown;
    // A press counts only once the mouse has been over this window.
    mbButtonDown = mbMouseHasBeenOver && anyButtonDown();

    if (!applicationHasFocus())
    {
        if (now > muLastFocusedTime + kFocusLossDelay)
        {
            hiddenByFocusLoss() = true;
            dismissMenu();
        }
        return;
    }
    // Within 250 ms of opening a release is ignored, so the click that opened the menu does not
    // also choose a row. A release over a scroll zone chooses nothing either.
    if (wasDown && now > muCreationTime + kMouseUpGuard && !mbButtonDown && !overScrollArea)
    {
        mbMouseOver = reallyContains (local, true);
        if (mbMouseOver)
        {
            // Must come before the trigger, which can destroy this window. For the same reason the
            // step returns without setting the focus time.
            ownerBookkeeping();
            triggerCurrentRow();
        }
        else if ((mbMouseHasBeenOver || !mbDismissOnMouseUp) && !overAny)
        {
            dismissMenu();
        }
        return;
    }
    muLastFocusedTime = now;
}

//==============================================================================
// Ending the menu.
void VandPopupMenu::Window::hide (const Item* item, bool makeInvisible)
{
    if (!isVisible())
        return;
    // Guards the setVisible call in case ending the modal state destroys this window. The result 0
    // stands for no choice.
    SafePointer<Component> alive (this);
    mpSubWindow.reset();
    mCurrentRow = nullptr;
    exitModalState (item != nullptr ? item->miId : 0);
    if (makeInvisible && alive != nullptr)
        setVisible (false);
}

void VandPopupMenu::Window::dismissMenu()
{
    getRootWindow()->hide (nullptr, false);
}

bool VandPopupMenu::Window::isOpenerGone()
{
    // Sub-windows have no target of their own: the root's stands for them.
    auto* root = getRootWindow();
    // Compares pointers without following the raw one. A deleted opener leaves the safe pointer
    // null and the option non-null, so they differ. A menu opened without a target has null on
    // both sides and counts as present.
    return root->mAttachedComponent.getComponent() != root->mOptions.mpTargetComponent;
}

void VandPopupMenu::Window::triggerCurrentRow()
{
    auto* row = mCurrentRow.getComponent();
    if (row == nullptr || !row->mItem.canBeTriggered())
        return;
    const Item chosen (row->mItem); // hiding the root deletes this window's rows
    getRootWindow()->hide (&chosen, false);
}

void VandPopupMenu::Window::ownerBookkeeping()
{
    // An opener deleted while its menu stayed open: nothing of its lists or
    // boxes is touched.
    if (isOpenerGone())
        return;
    if (mpParentWindow != nullptr)
    {
        auto* shown = mpParentWindow->mpLastSubMenu;
        if (shown == nullptr)
            return;
        // The lists are copied only if the parent read a folder with entries, so choosing from an
        // ordinary sub-menu does not overwrite them.
        if (!mpParentWindow->mFolderPaths.isEmpty() && shown->mpPathList != nullptr && shown->mpNameList != nullptr)
        {
            *shown->mpPathList = mpParentWindow->mFolderPaths;
            *shown->mpNameList = mpParentWindow->mFolderNames;
        }
        if (auto* owner = shown->mpOwner)
        {
            owner->setUseTextList (shown->mpPathList != nullptr);
            if (shown->mpPathList != nullptr)
                owner->setTextList (*shown->mpPathList);
        }
        return;
    }
    // A choice in the root window comes from the box's own items, so the text list is switched
    // off.
    if (auto* box = dynamic_cast<SubMenuComboBox*> (mAttachedComponent.getComponent()))
        box->setUseTextList (false);
}

//==============================================================================
// Keys and the wheel.
void VandPopupMenu::Window::mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel)
{
    // A wheel delta of 0.25 gives -60, which scrolls up by 60 pixels.
    scrollBy (roundToInt (-10.0f * 24.0f * wheel.deltaY));
    mLastMousePosition = {-1, -1};
}

bool VandPopupMenu::Window::keyPressed (const KeyPress& key)
{
    if (isOpenerGone())
    {
        dismissMenu();
        return true;
    }
    const int code = key.getKeyCode();
    if (code == KeyPress::downKey)
    {
        selectNextRow (1);
        return true;
    }
    if (code == KeyPress::upKey)
    {
        selectNextRow (-1);
        return true;
    }
    if (code == KeyPress::leftKey)
    {
        if (mpParentWindow != nullptr)
        {
            SafePointer<Window> parent (mpParentWindow);
            // Remembered so the parent's highlight can be put back after this level closes. Mouse
            // moves are then disabled so that a resting mouse does not take the highlight away.
            SafePointer<ItemComponent> parentRow (mpParentWindow->mCurrentRow);
            hide (nullptr, true);
            if (parent != nullptr)
            {
                parent->setCurrentRow (parentRow.getComponent());
                parent->mbMouseMovesDisabled = true;
            }
        }
        else if (auto* attached = mAttachedComponent.getComponent())
        {
            attached->keyPressed (key);
        }
        return true;
    }
    if (code == KeyPress::rightKey)
    {
        mbMouseMovesDisabled = true;
        if (showSubMenuFor (mCurrentRow.getComponent()))
        {
            if (mpSubWindow != nullptr && mpSubWindow->isVisible())
                mpSubWindow->selectNextRow (1);
        }
        else if (auto* attached = mAttachedComponent.getComponent())
        {
            attached->keyPressed (key);
        }
        return true;
    }
    if (code == KeyPress::returnKey)
    {
        ownerBookkeeping();
        triggerCurrentRow();
        return true;
    }
    if (code == KeyPress::escapeKey)
    {
        dismissMenu();
        return true;
    }
    return false;
}

bool VandPopupMenu::Window::isEligibleForKeys (const ItemComponent& row)
{
    const auto& item = row.mItem;
    return item.canBeTriggered() || (item.mpSubMenu != nullptr && item.mpSubMenu->getNumItems() > 0);
}

void VandPopupMenu::Window::selectNextRow (int direction)
{
    // The parents are included so that a resting mouse does not move their highlights while the
    // keys are in use.
    for (auto* w = this; w != nullptr; w = w->mpParentWindow)
        w->mbMouseMovesDisabled = true;

    const int numRows = mRows.size();
    if (numRows == 0)
        return;

    auto* current = mCurrentRow.getComponent();
    bool passed = current == nullptr;
    int index = direction > 0 ? 0 : numRows - 1;
    ItemComponent* examined = nullptr;
    ItemComponent* chosen = nullptr;
    // Walks from one end until it passes the current row, then takes the next eligible one. With
    // row 1 of four current and all eligible, it passes 0 and 1 and picks 2. The one extra step
    // lets row 3 wrap round to row 0.
    for (int step = 0; step <= numRows; ++step)
    {
        examined = mRows.getUnchecked (index);
        if (passed && examined != current && isEligibleForKeys (*examined))
        {
            chosen = examined;
            break;
        }
        if (examined == current)
            passed = true;
        index = (index + (direction > 0 ? 1 : -1) + numRows) % numRows;
    }
    setCurrentRow (chosen != nullptr ? chosen : examined);
}

void VandPopupMenu::Window::setCurrentRow (ItemComponent* row)
{
    if (auto* previous = mCurrentRow.getComponent())
        previous->setHighlighted (false);
    mCurrentRow = row;
    if (row != nullptr)
        row->setHighlighted (true);
    // Restarts the delay that timerStep waits before opening this row's sub-menu.
    muEnteredCurrentRowTime = Time::getApproximateMillisecondCounter();
}

//==============================================================================
void VandPopupMenu::Window::inputAttemptWhenModal()
{
    // timerStep can end the menu and destroy this window, so the pointer is checked before any
    // member is used.
    SafePointer<Component> alive (this);
    timerStep();
    if (alive == nullptr || isOverAnyMenu())
        return;
    auto* attached = mAttachedComponent.getComponent();
    if (attached != nullptr &&
        attached->reallyContains (attached->getLocalPoint (nullptr, Desktop::getMousePosition()), true))
        postCommandMessage (kDismissCommand); // the click on the opener must not open it again
    else
        dismissMenu();
}

void VandPopupMenu::Window::handleCommandMessage (int commandId)
{
    Component::handleCommandMessage (commandId);
    // Arrives through the message queue after the click on the opener, so the menu was still open
    // while that click was handled.
    if (commandId == kDismissCommand)
        dismissMenu();
}
} // namespace juce
