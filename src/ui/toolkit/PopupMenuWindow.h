// One open level of a juce::VandPopupMenu: a desktop window named "menu" in
// front of all others, showing the menu's rows in columns. It follows the
// mouse through a 50 ms timer and the desktop's mouse events (both run the
// same step), scrolls a menu taller than the screen, opens cascading
// sub-windows (filling folder entries first), takes the keys while it is the
// modal component, and ends the whole cascade with the chosen id.
#pragma once

#include "ui/toolkit/VandPopupMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace juce
{
// One row of an open window, made from a copy of one item.
class VandPopupMenu::ItemComponent : public Component
{
public:
    ItemComponent (const Item& item, int standardItemHeight, Component& window);

    // The text before the first "<end>", and the trimmed text after it.
    static void splitText (const String& text, String& mainText, String& rightText);

    void paint (Graphics& g) override;
    void setHighlighted (bool shouldBeHighlighted);
    bool isHighlighted() const { return mbHighlighted; }

    Item mItem;

private:
    bool mbHighlighted = false;
    JUCE_DECLARE_NON_COPYABLE (ItemComponent)
};

class VandPopupMenu::Window : public Component, private Timer
{
public:
    static constexpr int kTimerInterval = 50;
    static constexpr int kBorder = 2;
    static constexpr int kScrollZone = 24;
    static constexpr uint32 kSubMenuDelay = 100;
    static constexpr uint32 kMouseUpGuard = 250;
    static constexpr uint32 kFocusLossDelay = 10;
    static constexpr uint32 kRecheckDelay = 350;
    static constexpr int kDismissCommand = 0x6287345f;
    static constexpr int kDefaultMaximumColumns = 7;

    Window (const VandPopupMenu& menu, Window* parent, const Options& options, bool alignToRectangle,
            bool dismissOnMouseUp);
    ~Window() override;

    // Every open window of this class, in the order they opened.
    static Array<Window*>& activeWindows();
    // Set when a menu closed because the application lost the focus; cleared by every show.
    static bool& hiddenByFocusLoss();

    void paint (Graphics& g) override;
    void paintOverChildren (Graphics& g) override;
    void mouseMove (const MouseEvent&) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails& wheel) override;
    bool keyPressed (const KeyPress& key) override;
    void inputAttemptWhenModal() override;
    void handleCommandMessage (int commandId) override;

    bool showSubMenuFor (ItemComponent* row);
    // Ends the whole cascade with 0.
    void dismissMenu();

    // What the tests and the owner read.
    Window* getParentWindow() const { return mpParentWindow; }
    Window* getSubWindow() const { return mpSubWindow.get(); }
    ItemComponent* getCurrentRow() const { return mCurrentRow.getComponent(); }
    int getNumRows() const { return mRows.size(); }
    ItemComponent* getRow (int index) const { return mRows[index]; }
    Rectangle<int> getWindowArea() const { return mWindowArea; }
    int getScrollOffset() const { return miScrollOffset; }
    int getContentHeight() const { return miContentHeight; }
    int getNumColumns() const { return miNumColumns; }
    bool needsScrolling() const { return mbNeedsScroll; }
    bool canScroll() const { return miScrollOffset != 0 || mbNeedsScroll; }
    const StringArray& getFolderPaths() const { return mFolderPaths; }
    const StringArray& getFolderNames() const { return mFolderNames; }
    void scrollBy (int delta);

private:
    void timerCallback() override;
    void timerStep();

    Window* getRootWindow();
    bool isInCascadeOf (const Window* window);
    bool isOverAnyMenu();
    bool isSubWindowChainOver() const;
    void updateMouseOverStatus (Point<int> globalPosition);
    bool applicationHasFocus();

    void placeWindow (const Rectangle<int>& target, bool alignToRectangle);
    void layout (int maximumWidth, int maximumHeight, int& width, int& height);
    int bestSize (int maximumWidth);
    int positionRows();
    void resizeToBestArea();
    void makeEntryVisible (int itemId, int wantedY);

    void highlightStep (Point<int> global, Point<int> local, uint32 now);
    bool isMovingTowardsSubWindow (Point<int> global);
    bool scrollStep (Point<int> local, uint32 now);
    void scrollOneStep (int direction, uint32 now);
    void buttonStep (Point<int> local, uint32 now, bool overScrollArea, bool overAny);

    void hide (const Item* item, bool makeInvisible);
    void triggerCurrentRow();
    void ownerBookkeeping();
    // The root window's opener was deleted while the menu stayed open.
    bool isOpenerGone();
    void selectNextRow (int direction);
    void setCurrentRow (ItemComponent* row);
    static bool isEligibleForKeys (const ItemComponent& row);

    Window* mpParentWindow = nullptr;
    Options mOptions;
    OwnedArray<ItemComponent> mRows;
    SafePointer<ItemComponent> mCurrentRow;
    std::unique_ptr<Window> mpSubWindow;
    SafePointer<Component> mAttachedComponent;
    Rectangle<int> mWindowArea;
    Point<int> mLastMousePosition;
    bool mbMouseOver = false;
    bool mbMouseHasBeenOver = false;
    bool mbButtonDown = false;
    bool mbNeedsScroll = false;
    bool mbDismissOnMouseUp = false;
    bool mbHideOnExit = false;
    bool mbMouseMovesDisabled = false;
    bool mbOwnWindowHadFocus = false;
    int miNumColumns = 1;
    int miContentHeight = 0;
    int miScrollOffset = 0;
    Array<int> mColumnWidths;
    uint32 muCreationTime = 0;
    uint32 muLastFocusedTime = 0;
    uint32 muLastScrollTime = 0;
    uint32 muLastMouseMoveTime = 0;
    uint32 muEnteredCurrentRowTime = 0;
    double mdScrollAcceleration = 1.0;
    StringArray mFolderPaths;
    StringArray mFolderNames;
    VandPopupMenu* mpLastSubMenu = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Window)
};
} // namespace juce
