// The combo boxes on folder menus and the mixer's viewport: choices from the
// menu or from a folder sub-menu's files, wheel and key stepping, folder
// boxes that follow the current file, and the viewport's fixed wheel step.
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelViewport.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/PopupMenuWindow.h"
#include "ui/toolkit/UserImpulsePopupParam.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace juce
{
// String lists print as their entries in failures (found by argument lookup).
[[maybe_unused]] static void PrintTo (const StringArray& strings, std::ostream* out)
{
    *out << "{" << strings.joinIntoString (" | ") << "}";
}
} // namespace juce

namespace
{
using Window = juce::VandPopupMenu::Window;

// Builds the event of a plain first press: position and time equal those of the mouse-down, one
// click, no drag. The component is both the event's target and its originator, so passing another
// component gives an event that isn't the box's own.
juce::MouseEvent eventOn (juce::Component& component, juce::ModifierKeys mods = {})
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, mods, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, &component, &component, now, {5.0f, 5.0f}, now, 1, false);
}

juce::MouseWheelDetails notch (float deltaY)
{
    // The empty braces zero the other fields, so the wheel is neither reversed, smooth nor
    // inertial and has no horizontal part.
    juce::MouseWheelDetails wheel{};
    wheel.deltaY = deltaY;
    return wheel;
}

// A cabinet box: the file picked in a folder sub-menu maps to an item by its path.
class PathComboBox : public SubMenuComboBox
{
public:
    PathComboBox() : SubMenuComboBox ("cabinets") {}
    juce::StringPairArray mIdOfPath;
    // An unknown path gives an empty string from the pair array, which becomes -1 for "no item
    // shows this file". With "/p/z.vur" set to "4" that path gives 4, while "/p/x.vur" gives -1.
    int getListItemId() override
    {
        const auto id = mIdOfPath[getCurrentListText()];
        return id.isEmpty() ? -1 : id.getIntValue();
    }
};

// Notes the selected id at the moment of each call, so a test can check both how many changes were
// reported and what the box held then.
struct ChangeCounter : juce::ComboBox::Listener
{
    void comboBoxChanged (juce::ComboBox* box) override { ids.push_back (box->getSelectedId()); }
    std::vector<int> ids;
};

class ComboBoxTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before a window is opened.
        if (HasFatalFailure())
            return;
        // Parks the pointer away from the host, which covers 100 to 600 across and 100 to 400
        // down, so that it doesn't rest on a menu row and open or highlight something.
        juce::Desktop::setMousePosition ({1800, 1000});
        mHost.setBounds (100, 100, 500, 300);
        mHost.addToDesktop (0);
        mHost.setVisible (true);
        pumpMessages (50);
        mHost.setWantsKeyboardFocus (true);
        mHost.grabKeyboardFocus();
        // The result is not asserted: if the focus doesn't come, SetUp goes on once the wait has
        // run out.
        pumpUntil ([this] { return mHost.hasKeyboardFocus (true); });
        mRoot = mTemporary.getFile();
        // The temporary file only supplies an unused name; a folder is made under it. TearDown
        // removes it recursively because it holds files by then.
        ASSERT_TRUE (mRoot.createDirectory());
    }
    void TearDown() override
    {
        // The driver goes first, so that its timer can't press keys or report a timeout while the
        // loop is pumped for the closing menus.
        mpDriver.reset();
        juce::VandPopupMenu::dismissAllActiveMenus();
        pumpUntil ([] { return Window::activeWindows().isEmpty(); }, 2000);
        mHost.removeFromDesktop();
        mRoot.deleteRecursively();
        GuiTest::TearDown();
    }

    // Creates an empty file below the test's folder, with the folders leading to it, and returns
    // the full path in the form the boxes and menus are expected to report.
    juce::String make (const juce::String& relative)
    {
        const auto file = mRoot.getChildFile (relative);
        file.getParentDirectory().createDirectory();
        file.create();
        return file.getFullPathName();
    }

    // Hands the key straight to the modal menu window, so it works without system keyboard focus.
    // While a sub-menu is modal the key goes to the sub-menu, not to the root. The assertion
    // leaves this function only; the caller goes on.
    static void press (int keyCode)
    {
        auto* window = dynamic_cast<Window*> (juce::Component::getCurrentlyModalComponent());
        ASSERT_NE (window, nullptr) << "no menu window takes the key";
        window->keyPressed (juce::KeyPress (keyCode));
    }

    // Runs each stage's action once its condition holds, in order, on the
    // message loop (which a modal menu keeps running); dismisses every menu
    // after timeoutMs.
    struct Stage
    {
        std::function<bool()> ready;
        std::function<void()> action;
    };
    // Has to be called before the mouseDown that opens a menu, because that call stays in the
    // menu's loop until the menu ends. The caller resets mpDriver afterwards, since the deadline
    // stays armed even when all stages have run.
    void drive (std::vector<Stage> stages, int timeoutMs = 4000)
    {
        struct Driver : juce::Timer
        {
            std::vector<Stage> mStages;
            size_t mNext = 0;
            juce::uint32 muDeadline = 0;
            void timerCallback() override
            {
                // At most one stage runs per tick. The index is advanced before the action is
                // called, so a tick that arrives while the action itself runs a loop doesn't start
                // the same stage again.
                if (mNext < mStages.size() && mStages[mNext].ready())
                    mStages[mNext++].action();
                // Turns a menu that would block the test for good into a failure: dismissing the
                // menus lets the waiting mouseDown return.
                if (juce::Time::getMillisecondCounter() > muDeadline)
                {
                    ADD_FAILURE() << "the menu did not end";
                    stopTimer();
                    juce::VandPopupMenu::dismissAllActiveMenus();
                }
            }
        };
        auto driver = std::make_unique<Driver>();
        driver->mStages = std::move (stages);
        driver->muDeadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        driver->startTimer (10);
        // Replacing an earlier driver destroys it, which also stops its timer.
        mpDriver = std::move (driver);
    }

    static Window* topWindow() { return dynamic_cast<Window*> (juce::Component::getCurrentlyModalComponent()); }
    // The first active window is taken as the root of the open menu; null while no menu is open.
    static Window* rootWindow()
    {
        return Window::activeWindows().isEmpty() ? nullptr : Window::activeWindows().getFirst();
    }
    static void pressAll (const std::vector<int>& keys)
    {
        for (int key : keys)
            press (key);
    }
    // Rests the pointer on a row of the root window until its sub-window opens.
    static void hoverRow (int index)
    {
        juce::Desktop::setMousePosition (rootWindow()->getRow (index)->getScreenBounds().getCentre());
    }
    // An existing sub-window is not enough: it must also be the modal one, or the next key would
    // still go to the root.
    static bool subWindowOpen()
    {
        return rootWindow() != nullptr && rootWindow()->getSubWindow() != nullptr &&
               topWindow() == rootWindow()->getSubWindow();
    }

    juce::Component mHost;
    juce::TemporaryFile mTemporary;
    juce::File mRoot;
    // Declared last and so destroyed first, before the host and the folder its actions work on.
    std::unique_ptr<juce::Timer> mpDriver;
};

//==============================================================================
TEST_F (ComboBoxTest, SubMenuChoicesSelectAnItemOrAFileOfTheTextList)
{
    struct Case
    {
        const char* name;
        bool useTextList;
        int result;
        int selectedId;
        juce::String listText;
        int listIndex;
    };
    // With the text list in use, a result is a position counted from 1: 3 picks index 2,
    // "/p/z.vur", which maps to item 4. Without it, 3 is an item id. The current entry keeps its
    // id in both modes, while 0 and the position 4 past the three files change nothing.
    const Case cases[] = {
        {"an item of the root", false, 3, 3, "", -1},
        {"the third file of a folder", true, 3, 4, "/p/z.vur", 2},
        {"a file no item shows", true, 1, -1, "/p/x.vur", 0},
        {"the current entry", true, juce::VandPopupMenu::kCurrentEntryId, juce::VandPopupMenu::kCurrentEntryId, "", -1},
        {"past the text list", true, 4, 1, "", -1},
        {"dismissed", true, 0, 1, "", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PathComboBox box;
        ChangeCounter changes;
        box.addListener (&changes);
        box.addItemList ({"A", "B", "C", "Z"}, 1);
        box.addItem ("Select directory...", juce::VandPopupMenu::kCurrentEntryId);
        box.setCurrentEntry ({});
        box.mIdOfPath.set ("/p/z.vur", "4");
        // Starts at item 1 without a message, so a choice that does nothing leaves both the id and
        // the change count as they were.
        box.selectItemId (1, juce::dontSendNotification);
        box.setTextList ({"/p/x.vur", "/p/y.vur", "/p/z.vur"});
        box.setUseTextList (c.useTextList);

        box.menuItemChosen (c.result);
        // In the table -1 stands for no item, which the combo box itself reports as id 0. Going
        // from item 1 to none also counts as a change below.
        EXPECT_EQ (box.getSelectedId(), c.selectedId == -1 ? 0 : c.selectedId);
        EXPECT_EQ (box.getCurrentListText(), c.listText);
        EXPECT_EQ (box.getCurrentListIndex(), c.listIndex);
        EXPECT_EQ (box.getCurrentIndex(), box.indexOfItemId (c.selectedId));
        // Synchronous: the listener has heard of a change by now.
        EXPECT_EQ (changes.ids.size(), c.selectedId != 1 ? 1u : 0u);
        EXPECT_FALSE (box.isPopupShowing());
        // The counter is declared after the box and so destroyed before it; it must not stay
        // registered.
        box.removeListener (&changes);
    }
}

TEST_F (ComboBoxTest, SubMenuWheelWrapsItemsAndStopsAtTheEndsOfTheTextList)
{
    PathComboBox box;
    box.addItemList ({"A", "B", "C"}, 1);
    juce::Component parent;
    parent.addAndMakeVisible (box);

    // A new box is in text list mode with nothing to step through.
    box.mouseWheelMove (eventOn (box), notch (-1.0f));
    EXPECT_EQ (box.getSelectedId(), 0);
    EXPECT_EQ (box.getCurrentListIndex(), -1);

    struct Step
    {
        float delta;
        int id;
    };
    box.selectItemId (3, juce::dontSendNotification);
    // A negative delta goes to the next item, zero or a positive one to the previous, and both
    // wrap. From 3: down gives 1, zero wraps back to 3, then up gives 2, 1 and 3 again.
    for (const auto& step : {Step{-1.0f, 1}, Step{0.0f, 3}, Step{1.0f, 2}, Step{1.0f, 1}, Step{1.0f, 3}})
    {
        box.mouseWheelMove (eventOn (box), notch (step.delta));
        EXPECT_EQ (box.getSelectedId(), step.id) << step.delta;
        EXPECT_FALSE (box.isUsingTextList());
    }
    // Events of the box's label are not the box's own.
    box.mouseWheelMove (eventOn (parent), notch (-1.0f));
    EXPECT_EQ (box.getSelectedId(), 3);

    // Text list mode: a file choice whose item is missing.
    box.setTextList ({"/p/x.vur", "/p/y.vur"});
    box.setUseTextList (true);
    // Position 1 is "/p/x.vur", which has no entry in mIdOfPath. The box therefore has list index
    // 0 but no item, and the steps below start from there.
    box.menuItemChosen (1);
    ASSERT_EQ (box.getCurrentIndex(), -1);
    struct ListStep
    {
        float delta;
        int index;
    };
    // Unlike the items, the list doesn't wrap. From index 0, down gives 1 and stays at 1, then up
    // gives 0 and stays at 0.
    for (const auto& step : {ListStep{-1.0f, 1}, ListStep{-1.0f, 1}, ListStep{1.0f, 0}, ListStep{1.0f, 0}})
    {
        box.mouseWheelMove (eventOn (box), notch (step.delta));
        EXPECT_EQ (box.getCurrentListIndex(), step.index) << step.delta;
        EXPECT_EQ (box.getCurrentListText(), (juce::StringArray{"/p/x.vur", "/p/y.vur"})[step.index]);
    }
}

TEST_F (ComboBoxTest, AFileChosenInAFolderSubMenuReachesTheBoxAsItsPath)
{
    const auto direct = make ("a.vur");
    const auto first = make ("x/b1.vur");
    const auto second = make ("x/b2.vur");
    UserImpulsePopupParam impulses;
    juce::VandPopupMenu folderMenu;
    // The file lists are made and released by hand; they are kept until the last popup of the test
    // has closed.
    folderMenu.createFileLists();
    folderMenu.mpFileDescriptor = &impulses;

    PathComboBox box;
    box.setBounds (10, 10, 200, 24);
    mHost.addAndMakeVisible (box);
    box.addItemList ({"a", "b1", "b2"}, 1);
    box.addItem ("Select directory...", juce::VandPopupMenu::kCurrentEntryId);
    // Only the second file of folder x is mapped, to the item "b2", so id 3 can't come from its
    // neighbour.
    box.mIdOfPath.set (second, "3");
    box.setCurrentEntry ({});
    folderMenu.setOwner (&box);

    struct Case
    {
        const char* name;
        int hoveredRow; // -1: keys only
        std::vector<int> keys;
        int selectedId;
        bool usesTextList;
        juce::String listText;
    };
    using K = juce::KeyPress;
    // Up from no highlighted row reaches the last row, the root's own file; down reaches the
    // first, the current entry. The box is shared by the cases, so the last two still hold the
    // path of the first, although they leave text list mode.
    const Case cases[] = {
        {"second file of the folder", 2, {K::downKey, K::downKey, K::returnKey}, 3, true, second},
        {"the file of the root", -1, {K::upKey, K::returnKey}, 1, false, second},
        {"the current entry", -1, {K::downKey, K::returnKey}, juce::VandPopupMenu::kCurrentEntryId, false, second},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        folderMenu.buildFolderMenu (mRoot.getFullPathName(), {direct, first, second}, {}, "Select directory...");
        box.setMenu (folderMenu);
        // Item 2 is the result of no file case, so a choice that never reached the box would show.
        box.selectItemId (2, juce::dontSendNotification);
        box.showPopup();
        EXPECT_TRUE (box.isPopupShowing());
        ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
        if (c.hoveredRow >= 0)
        {
            hoverRow (c.hoveredRow);
            ASSERT_TRUE (pumpUntil (subWindowOpen, 2000));
        }
        pressAll (c.keys);
        // Takes the pointer off the menu before the next round, whose keys count from a menu with
        // no row highlighted.
        juce::Desktop::setMousePosition ({1800, 1000});
        ASSERT_TRUE (pumpUntil ([&box] { return !box.isPopupShowing(); }));
        EXPECT_EQ (box.getSelectedId(), c.selectedId);
        EXPECT_EQ (box.isUsingTextList(), c.usesTextList);
        EXPECT_EQ (box.getCurrentListText(), c.listText);
        if (c.usesTextList)
        {
            EXPECT_EQ (box.getTextList(), (juce::StringArray{first, second}));
        }
        // The box may be told before the windows are gone. Waiting here keeps the next round from
        // taking an old window for its own.
        ASSERT_TRUE (pumpUntil ([] { return Window::activeWindows().isEmpty(); }));
    }
    folderMenu.deleteFileLists();
}

TEST_F (ComboBoxTest, ABoxDeletedWhileItsMenuIsOpenIsNeverCalled)
{
    auto box = std::make_unique<PathComboBox>();
    box->setBounds (10, 10, 200, 24);
    mHost.addAndMakeVisible (*box);
    juce::VandPopupMenu menu;
    menu.addItem (1, "one");
    box->setMenu (menu);
    box->showPopup();
    ASSERT_TRUE (pumpUntil ([] { return !Window::activeWindows().isEmpty(); }));
    // Nothing dismisses the menu here: the windows have to close because their box is gone, and a
    // late callback would reach a freed object.
    box.reset();
    EXPECT_TRUE (pumpUntil ([] { return Window::activeWindows().isEmpty(); }, 2000));
}

//==============================================================================
// Opened as a click opens it (the framework marks the box open first).
TEST_F (ComboBoxTest, ABoxWithAnEmptyMenuOpensAgainOnceItHasItems)
{
    PathComboBox box;
    box.setBounds (10, 10, 200, 24);
    mHost.addAndMakeVisible (box);
    box.setMenu (juce::VandPopupMenu());
    click (box);
    pumpMessages (50);
    // If the box still counted as open after the empty menu, the second click would not open it.
    EXPECT_FALSE (box.isPopupActive());
    EXPECT_TRUE (Window::activeWindows().isEmpty());

    juce::VandPopupMenu menu;
    menu.addItem (1, "one");
    box.setMenu (menu);
    click (box);
    EXPECT_TRUE (pumpUntil ([] { return !Window::activeWindows().isEmpty(); }));
    box.hidePopupMenu();
    EXPECT_TRUE (pumpUntil ([] { return Window::activeWindows().isEmpty(); }, 2000));
}

TEST_F (ComboBoxTest, WheelStepsFindTheShownTextAndWrapPastDisabledLastItem)
{
    struct Case
    {
        const char* text;
        float delta;
        int step;
        int id; // 0: nothing selected
    };
    // Delta is disabled, so wrapping skips it: Alpha up gives Gamma, and Gamma down gives Alpha.
    // With step 2, Beta down lands on Delta and goes on to Alpha. A leading star is ignored in the
    // search, an unknown text selects nothing, and a zero delta steps down here, unlike in the
    // sub-menu box.
    const Case cases[] = {
        {"*Alpha", -1.0f, 1, 2}, {"Alpha", 1.0f, 1, 3},  {"Gamma", -1.0f, 1, 1}, {"Beta", -1.0f, 2, 1},
        {"Beta", 1.0f, 2, 3},    {"Omega", -1.0f, 1, 0}, {"Gamma", 0.0f, 1, 1},
    };
    for (const auto& c : cases)
    {
        VandrelComboBox box ("plain", false, nullptr);
        box.addItemList ({"Alpha", "Beta", "Gamma", "Delta"}, 1);
        box.setItemEnabled (4, false);
        box.setText (c.text, juce::dontSendNotification);
        box.miWheelStep = c.step;
        box.stepByWheel (c.delta);
        EXPECT_EQ (box.getSelectedId(), c.id) << c.text << " " << c.delta << " step " << c.step;
    }

    // With the last item enabled it is reached.
    VandrelComboBox box ("plain", false, nullptr);
    box.addItemList ({"Alpha", "Beta", "Gamma", "Delta"}, 1);
    box.setSelectedId (1, juce::dontSendNotification);
    box.mouseWheelMove (eventOn (box), notch (1.0f));
    EXPECT_EQ (box.getSelectedId(), 4);
}

TEST_F (ComboBoxTest, TypedKeysSelectByCaseSensitiveStartAndArrowsNudge)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool used;
        int id;
    };
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    // Each case starts at "Dog", item 3. A typed c goes to "Crate" and passes over "cab". A letter
    // without a match is still used up but keeps the selection, while shifted arrows and tab are
    // left to others.
    const Case cases[] = {
        {"shift + C", juce::KeyPress ('C', shift, 'C'), true, 2},
        {"c finds no lower-case start", juce::KeyPress ('c', juce::ModifierKeys(), 'c'), true, 2},
        {"a digit", juce::KeyPress ('4', juce::ModifierKeys(), '4'), true, 4},
        {"no match", juce::KeyPress ('Q', juce::ModifierKeys(), 'q'), true, 3},
        {"down", juce::KeyPress (juce::KeyPress::downKey), true, 4},
        {"up", juce::KeyPress (juce::KeyPress::upKey), true, 2},
        {"left", juce::KeyPress (juce::KeyPress::leftKey), true, 2},
        {"shift + down", juce::KeyPress (juce::KeyPress::downKey, shift, 0), false, 3},
        {"tab", juce::KeyPress (juce::KeyPress::tabKey), false, 3},
    };
    // A new box for each case, starting in the middle so that both up and down have a neighbour to
    // go to.
    for (const auto& c : cases)
    {
        VandrelComboBox box ("plain", false, nullptr);
        box.addItemList ({"cab", "Crate", "Dog", "4x12"}, 1);
        box.setSelectedId (3, juce::dontSendNotification);
        EXPECT_EQ (box.keyPressed (c.key), c.used) << c.name;
        EXPECT_EQ (box.getSelectedId(), c.id) << c.name;
    }
}

TEST_F (ComboBoxTest, FolderBoxesFollowTheCurrentFilesFolder)
{
    const auto inSub = make ("A/x.vdr");
    make ("A/y.preset");
    make ("A/z.txt");
    make ("top.vdr");
    PresetPopupParam presets;
    VandrelComboBox box ("presets", true, &presets);

    // A path to a file or to nothing is refused and leaves the folder empty; only an existing
    // folder is taken.
    box.setFolder (inSub);
    EXPECT_EQ (box.getFolder(), "");
    box.setFolder (mRoot.getChildFile ("missing").getFullPathName());
    EXPECT_EQ (box.getFolder(), "");
    box.setFolder (mRoot.getFullPathName());
    EXPECT_EQ (box.getFolder(), mRoot.getFullPathName());

    box.refreshFileList();
    // Only files directly in the folder become items, named without their extension. Folder A is
    // not listed.
    ASSERT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getItemText (0), "top");

    box.setCurrentFile (inSub);
    box.refreshFileList();
    // The current file's folder now wins over the one set before. Of the three files in A, z.txt
    // is left out, and the refresh itself selects nothing.
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "x");
    EXPECT_EQ (box.getItemText (1), "y");
    EXPECT_EQ (box.getSelectedId(), 0);

    box.setSelectedId (2, juce::dontSendNotification);
    EXPECT_EQ (box.getSelectedFile(), mRoot.getChildFile ("A/y.preset").getFullPathName());
    // Picking item 2 also makes its file the current one, so a later refresh stays in that folder.
    EXPECT_EQ (box.getCurrentFile(), mRoot.getChildFile ("A/y.preset").getFullPathName());
    box.setSelectedId (0, juce::dontSendNotification);
    EXPECT_EQ (box.getSelectedFile(), "");
}

TEST_F (ComboBoxTest, AFolderBoxPopupTurnsItsItemsIntoTheChosenFolder)
{
    make ("A/x.vdr");
    const auto second = make ("A/y.vdr");
    const auto top = make ("top.vdr");
    PresetPopupParam presets;
    VandrelComboBox box ("presets", true, &presets);
    box.setBounds (10, 10, 200, 24);
    mHost.addAndMakeVisible (box);
    box.setFolder (mRoot.getFullPathName());
    ChangeCounter changes;
    box.addListener (&changes);

    using K = juce::KeyPress;
    drive ({{[] { return topWindow() != nullptr; }, [] { pressAll ({K::upKey, K::returnKey}); }}}); // the root's file
    // Returns only after the menu has ended, so the choice can be checked at once without pumping.
    box.mouseDown (eventOn (box, juce::ModifierKeys::leftButtonModifier));
    mpDriver.reset();
    ASSERT_EQ (box.getNumItems(), 1);
    EXPECT_EQ (box.getSelectedId(), 1);
    EXPECT_EQ (box.getSelectedFile(), top);
    EXPECT_EQ (changes.ids, std::vector<int> ({1}));

    // The second file of folder A, whose sub-menu opens under the resting pointer.
    drive ({{[] { return topWindow() != nullptr; }, [] { hoverRow (0); }},
            {subWindowOpen, [] {
                 pressAll ({K::downKey, K::downKey, K::returnKey});
             }}});
    box.mouseDown (eventOn (box, juce::ModifierKeys::leftButtonModifier));
    mpDriver.reset();
    juce::Desktop::setMousePosition ({1800, 1000});
    // The choice came from folder A, so the box is refilled with x and y in place of top, and y is
    // item 2.
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (1), "y");
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (box.getSelectedFile(), second);

    // A right click or a disabled box opens nothing.
    box.mouseDown (eventOn (box, juce::ModifierKeys::rightButtonModifier));
    box.setEnabled (false);
    box.mouseDown (eventOn (box, juce::ModifierKeys::leftButtonModifier));
    EXPECT_TRUE (Window::activeWindows().isEmpty());
    box.setEnabled (true);

    // An empty folder gives an empty box and no popup.
    const auto empty = mRoot.getChildFile ("Empty");
    empty.createDirectory();
    box.setFolder (empty.getFullPathName());
    // Clears the current file, because the box would otherwise list the folder of y.vdr and not
    // the empty one.
    box.setCurrentFile ({});
    // No driver is started for this press: with nothing to show, the call has to return by itself.
    box.mouseDown (eventOn (box, juce::ModifierKeys::leftButtonModifier));
    EXPECT_EQ (box.getNumItems(), 0);
    EXPECT_TRUE (Window::activeWindows().isEmpty());
    box.removeListener (&changes);
}

//==============================================================================
TEST_F (ComboBoxTest, ViewportWheelMovesOneStepWhateverTheDelta)
{
    // Takes any key and says so, which means that a false from the viewport shows the key was not
    // passed on.
    struct KeyRecorder : juce::Component
    {
        bool keyPressed (const juce::KeyPress& key) override
        {
            keys.add (key.getKeyCode());
            return true;
        }
        juce::Array<int> keys;
    };
    VandrelViewport viewport ("mixer");
    KeyRecorder content;
    content.setSize (300, 4000);
    viewport.setViewedComponent (&content, false);
    viewport.setBounds (0, 0, 320, 300);
    const int step = 16;
    viewport.setSingleStepSizes (step, step);

    int expected = 0;
    // Only the sign counts. The position goes 16, 32, 48, 64 and back to 48, far from the end of
    // the 4000 high content, so no limit hides a wrong step.
    for (float delta : {-0.01f, -0.3f, -2.0f, -50.0f, 0.4f})
    {
        viewport.mouseWheelMove (eventOn (viewport), notch (delta));
        expected += delta < 0.0f ? step : -step;
        EXPECT_EQ (viewport.getViewPositionY(), expected) << delta;
    }
    viewport.mouseWheelMove (eventOn (viewport), notch (0.0f));
    EXPECT_EQ (viewport.getViewPositionY(), expected);

    EXPECT_TRUE (viewport.keyPressed (juce::KeyPress (juce::KeyPress::homeKey)));
    EXPECT_TRUE (viewport.keyPressed (juce::KeyPress (juce::KeyPress::pageDownKey)));
    EXPECT_FALSE (viewport.keyPressed (juce::KeyPress (juce::KeyPress::tabKey)));
    EXPECT_EQ (content.keys, juce::Array<int> ({juce::KeyPress::homeKey, juce::KeyPress::pageDownKey}));
    content.setVisible (false);
    // Hidden content gets no keys, not even one the viewport would otherwise pass on.
    EXPECT_FALSE (viewport.keyPressed (juce::KeyPress (juce::KeyPress::endKey)));
    // The content is not owned by the viewport and is destroyed before it, so it is detached
    // first.
    viewport.setViewedComponent (nullptr, false);
}
// A page rebuilt while a folder box's menu runs deletes the box: its menu and
// sub-menus close with it, and no key or click reaches its freed file lists.
class FolderBoxDeletion : public guitest::GuiTest
{
};

TEST_F (FolderBoxDeletion, DeletingTheBoxWhileItsSubMenuIsOpenClosesEveryWindow)
{
    auto root = juce::File::createTempFile ("folder-box");
    root.getChildFile ("sub").createDirectory();
    root.getChildFile ("sub/a.vdr").replaceWithText ("x");
    root.getChildFile ("sub/b.vdr").replaceWithText ("x");

    PresetPopupParam presets;
    // A raw pointer, since the box is deleted from inside its own mouseDown by the timer below.
    auto* box = new VandrelComboBox ("box", true, &presets);
    box->setBounds (100, 100, 200, 20);
    box->addToDesktop (0);
    box->setVisible (true);
    box->setFolder (root.getFullPathName());

    bool subMenuOpened = false, closedWithTheBox = false;
    // Runs within the menu's loop that mouseDown starts further down. The locals it captures by
    // reference are still alive then, because that call hasn't returned.
    juce::Timer::callAfterDelay (20,
                                 [&]
                                 {
                                     auto& windows = juce::VandPopupMenu::Window::activeWindows();
                                     if (windows.isEmpty())
                                         return;
                                     auto* rootWindow = windows[0];
                                     rootWindow->showSubMenuFor (rootWindow->getRow (0));
                                     // Becomes null when the window is deleted, so it can be asked
                                     // about afterwards without touching freed memory.
                                     juce::Component::SafePointer<juce::VandPopupMenu::Window> sub (
                                         rootWindow->getSubWindow());
                                     if (sub == nullptr)
                                     {
                                         juce::VandPopupMenu::dismissAllActiveMenus();
                                         return;
                                     }
                                     subMenuOpened = true;
                                     // Highlights a file first, so the box goes away while a row
                                     // of its file lists is the current one.
                                     sub->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
                                     delete box;
                                     // Makes the delete at the end of the test do nothing when the
                                     // box is already gone.
                                     box = nullptr;
                                     // The sub-window is deleted at once; the root ends its loop.
                                     closedWithTheBox = sub == nullptr;
                                     // Reached only by a sub-window that outlived the box:
                                     // choosing a file then would use the freed lists.
                                     if (sub != nullptr)
                                         sub->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
                                 });
    // Should the menu stay open, the test still ends.
    juce::Timer::callAfterDelay (5000, [] { juce::VandPopupMenu::dismissAllActiveMenus(); });
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent press (source, {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, box, box, now, {}, now, 1, false);
    // Blocks until the menu has ended and returns into a method of the deleted box, so that method
    // must not use its members after the loop.
    box->mouseDown (press); // the folder menu's loop
    EXPECT_TRUE (subMenuOpened);
    EXPECT_TRUE (closedWithTheBox);
    // Deletes the box if the timer's action gave up early; otherwise the pointer is null.
    delete box;
    root.deleteRecursively();
}

} // namespace
