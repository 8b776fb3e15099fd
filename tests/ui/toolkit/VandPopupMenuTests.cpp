// The popup menu and its windows under a real X server: building, showing
// (asynchronous and modal), keys, the mouse-up guard, focus loss, scrolling,
// layout, closing from outside, and a picture of an open cascade.
//
// Modal shows block in the menu's own loop: a timer of the fixture, which that
// loop keeps dispatching, drives the keys and, should they fail to end it,
// dismisses every menu after a few seconds.
#include "ui/toolkit/VandPopupMenu.h"

#include "ui/support/GuiFixture.h"
#include "ui/toolkit/PopupMenuWindow.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <functional>
#include <memory>
#include <vector>

namespace
{
using Menu = juce::VandPopupMenu;
using Window = juce::VandPopupMenu::Window;

// Rows of a fixed size, so that layouts can be computed by hand.
class FixedRowLook : public juce::LookAndFeel_V4
{
public:
    // In the one-column layout tested below a row of 96 gives a window 100 wide, and two columns
    // give 200.
    int miWidth = 96;
    int miHeight = 20;
    // The separator flag and the standard height are ignored, so the size depends on the text
    // alone. "tall" and "flat" ask for heights outside the limits a row keeps.
    void getIdealPopupMenuItemSize (const juce::String& text, bool, int, int& width, int& height) override
    {
        width = miWidth;
        height = text == "tall" ? 1000 : text == "flat" ? 0 : miHeight;
    }
};

// The platform's reader of the mouse buttons, which the framework keeps for its peers.
struct PeerAccess : juce::ComponentPeer
{
    using juce::ComponentPeer::getNativeRealtimeModifiers;
};

// The mouse buttons as the menu reads them. A new window's peer puts the
// platform's reader back, so install after the windows are open.
class FakeButtons
{
public:
    // The installed reader captures this, so it has to be replaced before the object is gone. The
    // buttons are cleared too, or a test that ends early would leave the left button pressed for
    // the next one.
    ~FakeButtons()
    {
        if (mbInstalled)
            PeerAccess::getNativeRealtimeModifiers = mSaved;
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    }
    void install()
    {
        // Only the first install saves the reader. A repeated one could save the fake itself, and
        // the destructor would then put back a lambda that points to a dead object.
        if (!mbInstalled)
            mSaved = PeerAccess::getNativeRealtimeModifiers;
        mbInstalled = true;
        // mbDown is read when the menu asks, so a later set takes effect without another install.
        PeerAccess::getNativeRealtimeModifiers = [this]
        { return juce::ModifierKeys (mbDown ? juce::ModifierKeys::leftButtonModifier : 0); };
    }
    // Changes both places a button state can be read from, the flag behind the fake reader and the
    // shared current modifiers, so that they agree. Before install only the shared modifiers show
    // the press.
    void set (bool down)
    {
        mbDown = down;
        juce::ModifierKeys::currentModifiers =
            down ? juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::leftButtonModifier)
                 : juce::ModifierKeys::currentModifiers.withoutMouseButtons();
    }

private:
    bool mbDown = false;
    bool mbInstalled = false;
    std::function<juce::ModifierKeys()> mSaved;
};

// Moves the X input focus away from every window of this process, as
// switching to another application does.
void focusElsewhere()
{
    // Xlib is loaded at run time, so the test needs neither its headers nor a link to it. The
    // pointer types below therefore spell out the signatures, with void* in place of Display*.
    void* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE (xlib, nullptr);
    using OpenDisplay = void* (*)(const char*);
    using SetInputFocus = int (*) (void*, unsigned long, int, unsigned long);
    using Sync = int (*) (void*, int);
    using CloseDisplay = int (*) (void*);
    auto open = reinterpret_cast<OpenDisplay> (dlsym (xlib, "XOpenDisplay"));
    auto focus = reinterpret_cast<SetInputFocus> (dlsym (xlib, "XSetInputFocus"));
    auto sync = reinterpret_cast<Sync> (dlsym (xlib, "XSync"));
    auto close = reinterpret_cast<CloseDisplay> (dlsym (xlib, "XCloseDisplay"));
    // A failed ASSERT leaves only this function. The calling test goes on and then fails where it
    // waits for the menu to close.
    ASSERT_TRUE (open != nullptr && focus != nullptr && sync != nullptr && close != nullptr);
    // A null name opens the display of the DISPLAY variable, over a connection separate from the
    // framework's.
    void* display = open (nullptr);
    ASSERT_NE (display, nullptr);
    // With PointerRoot the keyboard follows the pointer, which SetUp has parked away from the host
    // window.
    focus (display, 1 /* PointerRoot */, 1 /* RevertToPointerRoot */, 0 /* CurrentTime */);
    // Waits until the server has handled the request, so the focus has moved by the time the
    // function returns.
    sync (display, 0);
    close (display);
}

// A host window with the component that opens the menus and a second one that can take the focus.
class HostWindow : public juce::Component
{
public:
    HostWindow()
    {
        // JUCE components do not take the keyboard focus unless asked to, and grabKeyboardFocus on
        // them would not give it to them.
        mOpener.setWantsKeyboardFocus (true);
        mOther.setWantsKeyboardFocus (true);
        addAndMakeVisible (mOpener);
        addAndMakeVisible (mOther);
        mOpener.setBounds (20, 20, 200, 24);
        mOther.setBounds (20, 60, 200, 24);
        setBounds (100, 100, 400, 300);
        // Style 0 asks for no title bar, so the children's screen positions follow directly from
        // the window's bounds.
        addToDesktop (0);
        setVisible (true);
    }
    // The window leaves the desktop while the two children still exist; members are destroyed
    // after this body.
    ~HostWindow() override { removeFromDesktop(); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }

    juce::Component mOpener{"opener"};
    juce::Component mOther{"other"};
};

// Builds the rows Load (1), a separator, Save (2), More with entries 10 and 11, and an empty
// Folder. Folder cannot be reached by key while it is empty, so going up from the bottom first
// reaches More.
Menu exampleMenu()
{
    Menu more;
    more.addItem (10, "Inner A");
    more.addItem (11, "Inner B<end>ctrl B");
    Menu unopened; // a folder entry before its first opening: empty

    Menu menu;
    menu.addItem (1, "Load<end>ctrl L");
    menu.addSeparator();
    menu.addItem (2, "Save");
    menu.addSubMenu ("More", more);
    menu.addFolderSubMenu ("Folder", unopened, "/nowhere/at/all", nullptr, {}, false, {});
    // This separator is stored in the menu, which has six items, but the window shows five rows.
    menu.addSeparator();
    return menu;
}

class VandPopupMenuTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A fatal failure in the base SetUp ends only that call, so it is checked here before a
        // window is created.
        if (HasFatalFailure())
            return;
        // The pointer far from where the menus open, so that only the keys choose.
        juce::Desktop::setMousePosition ({1800, 1000});
        mpHost = std::make_unique<HostWindow>();
        pumpMessages (50);
        mpHost->mOpener.grabKeyboardFocus();
        // The menu gives the focus back to the component that had it at the show, so the opener
        // must really hold it before a test begins.
        ASSERT_TRUE (pumpUntil ([this] { return mpHost->mOpener.hasKeyboardFocus (false); }));
    }

    // The order matters. The driver goes first so its timer cannot fire any more, then the menus
    // close while the host they refer to still exists, and only then do the host and the base
    // fixture go.
    void TearDown() override
    {
        mpDriver.reset();
        Menu::dismissAllActiveMenus();
        pumpUntil ([] { return Window::activeWindows().isEmpty(); }, 2000);
        mpHost.reset();
        GuiTest::TearDown();
    }

    // Needs a live mpHost. The target area places the menu under the opener, and the target
    // component is the one whose deletion closes it. The height of 20 makes 100 entries 2000
    // pixels high in the scrolling test.
    Menu::Options openerOptions() const
    {
        Menu::Options options;
        options.mTargetArea = mpHost->mOpener.getScreenBounds();
        options.mpTargetComponent = &mpHost->mOpener;
        options.miStandardItemHeight = 20;
        return options;
    }

    // The innermost open window is the modal one, so with a sub-menu open this is the sub-menu. It
    // is null when no menu is open or when another component is modal.
    static Window* topWindow() { return dynamic_cast<Window*> (juce::Component::getCurrentlyModalComponent()); }
    static Window* rootWindow()
    {
        return Window::activeWindows().isEmpty() ? nullptr : Window::activeWindows().getFirst();
    }

    // Calls keyPressed directly, so the keys arrive wherever the X focus is. The window is looked
    // up for every key because right and left open and close sub-menus in between.
    static void press (int keyCode)
    {
        auto* window = topWindow();
        ASSERT_NE (window, nullptr) << "no menu window takes the key";
        window->keyPressed (juce::KeyPress (keyCode));
    }

    // Shows asynchronously; the result lands in mResults.
    int showAsync (Menu& menu, const Menu::Options& options)
    {
        // The final false selects the asynchronous way: the call returns 0 at once and the chosen
        // id comes through the callback. The callback captures the fixture, which is why TearDown
        // waits for the windows to close.
        return menu.showWithOptionalCallback (
            options, juce::ModalCallbackFunction::create ([this] (int result) { mResults.push_back (result); }), false);
    }

    // Runs actions on the message loop once a window is open, then, if the
    // menu is still open after timeoutMs, dismisses every menu.
    void drive (std::function<void()> actions, int timeoutMs = 4000)
    {
        // A modal show does not return to the test until it ends, so the keys have to come from a
        // timer started beforehand.
        struct Driver : juce::Timer
        {
            std::function<void()> mActions;
            juce::uint32 muDeadline = 0;
            bool mbDone = false;
            void timerCallback() override
            {
                if (!mbDone && topWindow() != nullptr)
                {
                    // The timer keeps ticking every 10 ms while the menu is open; this flag makes
                    // the actions run once.
                    mbDone = true;
                    mActions();
                }
                // Checked whether or not the actions have run, so keys that fail to end the menu
                // cannot hang the test. ADD_FAILURE records the failure without returning, and
                // stopping the timer keeps it to one report.
                if (juce::Time::getMillisecondCounter() > muDeadline)
                {
                    ADD_FAILURE() << "the modal menu did not end";
                    stopTimer();
                    Menu::dismissAllActiveMenus();
                }
            }
        };
        auto driver = std::make_unique<Driver>();
        driver->mActions = std::move (actions);
        driver->muDeadline = juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs;
        driver->startTimer (10);
        // Replacing mpDriver destroys an earlier driver, and the juce::Timer destructor stops its
        // timer.
        mpDriver = std::move (driver);
    }

    std::unique_ptr<HostWindow> mpHost;
    std::unique_ptr<juce::Timer> mpDriver;
    // Gets one id for each asynchronous show that has ended, 0 when nothing was chosen. Tests that
    // show several menus clear it before each show.
    std::vector<int> mResults;
};

//==============================================================================
TEST (VandPopupMenu, SeparatorsNeverLeadNorRepeat)
{
    // A separator with nothing before it is dropped when it is added, so the count stays 0. Of the
    // two after "a" one remains, which makes 2 items.
    Menu menu;
    menu.addSeparator();
    EXPECT_EQ (menu.getNumItems(), 0);
    menu.addItem (1, "a");
    menu.addSeparator();
    menu.addSeparator();
    EXPECT_EQ (menu.getNumItems(), 2);
    EXPECT_TRUE (menu.getItem (1).mbSeparator);
    // A separator has id 0, the value a show also gives when nothing is chosen.
    EXPECT_EQ (menu.getItem (1).miId, 0);
}

TEST (VandPopupMenu, CopiesAreDeepButShareTheFileLists)
{
    Menu inner;
    inner.addItem (5, "inner");
    Menu menu;
    // Created once here and deleted once at the end, because copies and folder sub-menus share
    // these lists rather than having their own.
    menu.createFileLists();
    juce::Image picture (juce::Image::ARGB, 4, 4, true);
    menu.addSubMenuWithImage ("sub", inner, picture, true);
    menu.addItemWithImage (7, "no icon", false, juce::Image());

    Menu copy (menu);
    // Adding to the copy's sub-menu tells a deep copy from a shared one: the original keeps 1
    // entry while the copy has 2.
    copy.getItem (0).mpSubMenu->addItem (6, "added to the copy");
    EXPECT_EQ (menu.getItem (0).mpSubMenu->getNumItems(), 1);
    EXPECT_EQ (copy.getItem (0).mpSubMenu->getNumItems(), 2);
    ASSERT_NE (copy.getItem (0).mpIcon, nullptr);
    EXPECT_NE (copy.getItem (0).mpIcon.get(), menu.getItem (0).mpIcon.get());
    // A null image was given for this entry, so it has no icon object at all.
    EXPECT_EQ (copy.getItem (1).mpIcon, nullptr);
    EXPECT_EQ (copy.getPathList(), menu.getPathList());

    Menu folderSub;
    menu.addFolderSubMenu ("folder", folderSub, "/f", nullptr, "/f/x", false, {"/f/x"});
    EXPECT_EQ (folderSub.getPathList(), menu.getPathList()); // the passed menu was given the lists
    EXPECT_EQ (menu.getItem (2).mpSubMenu->getNameList(), menu.getNameList());
    EXPECT_EQ (menu.getItem (2).miId, 0);

    // Going through a reference avoids the compiler warning about a plain self-assignment.
    const auto& same = copy;
    copy = same; // assigning a menu to itself leaves it alone
    EXPECT_EQ (copy.getNumItems(), 2);
    // The original has gained the folder entry since it was copied, so the count goes from 2 to 3.
    copy = menu;
    EXPECT_EQ (copy.getNumItems(), 3);
    // Comes last because copy and folderSub share the lists; they must not be read through either
    // one after this.
    menu.deleteFileLists();
}

TEST (VandPopupMenu, RightHandTextFollowsTheFirstEndMarker)
{
    struct Case
    {
        const char* text;
        const char* main;
        const char* right;
    };
    // The right part is trimmed on both sides, while the main part keeps its trailing blank. Later
    // markers stay in the right part as plain text.
    const Case cases[] = {
        {"Load<end>ctrl L", "Load", "ctrl L"},
        {"Load <end>  ctrl L  ", "Load ", "ctrl L"},
        {"Load<end>", "Load", ""},
        {"Load", "Load", ""},
        {"a<end>b<end>c", "a", "b<end>c"},
    };
    for (const auto& c : cases)
    {
        // New strings for each case, so an output left unset cannot pass with the value of the
        // case before.
        juce::String main, right;
        Menu::ItemComponent::splitText (c.text, main, right);
        EXPECT_EQ (main, c.main) << c.text;
        EXPECT_EQ (right, c.right) << c.text;
    }
}

TEST (VandPopupMenu, RowHeightsStayBetween2And600)
{
    FixedRowLook look;
    juce::Component window;
    window.setLookAndFeel (&look);
    struct Case
    {
        const char* text;
        int height;
    };
    // 1000 is cut to 600, 0 is raised to 2, and 20 passes unchanged.
    for (const auto& c : {Case{"tall", 600}, Case{"flat", 2}, Case{"plain", 20}})
    {
        Menu::Item item;
        item.msText = c.text;
        Menu::ItemComponent row (item, 20, window);
        EXPECT_EQ (row.getHeight(), c.height) << c.text;
        EXPECT_EQ (row.getWidth(), 96);
        window.removeChildComponent (&row);
    }
    window.setLookAndFeel (nullptr);
}

//==============================================================================
TEST_F (VandPopupMenuTest, KeysChooseTheEntryTheyReach)
{
    struct Case
    {
        const char* name;
        std::vector<int> keys;
        int result;
    };
    using K = juce::KeyPress;
    // With nothing chosen yet, down reaches Load and then Save. Up passes the empty Folder to
    // More, and a second up gives Save. Four downs go Load, Save, More and round to Load again.
    // Right opens More with its first entry already current, so return gives 10 at once; left goes
    // back to More, and one up from there is Save. Escape ends the whole cascade with 0, also from
    // the sub-menu.
    const std::vector<Case> cases = {
        {"first", {K::downKey, K::returnKey}, 1},
        {"over the separator", {K::downKey, K::downKey, K::returnKey}, 2},
        {"up skips the unopened folder", {K::upKey, K::upKey, K::returnKey}, 2},
        {"wraps past the unopened folder", {K::downKey, K::downKey, K::downKey, K::downKey, K::returnKey}, 1},
        {"into the sub-menu", {K::upKey, K::rightKey, K::returnKey}, 10},
        {"down in the sub-menu", {K::upKey, K::rightKey, K::downKey, K::returnKey}, 11},
        {"back out with left", {K::upKey, K::rightKey, K::leftKey, K::upKey, K::returnKey}, 2},
        {"escape", {K::downKey, K::escapeKey}, 0},
        {"escape in the sub-menu", {K::upKey, K::rightKey, K::escapeKey}, 0},
    };
    // The same menu is shown twice in each case, so a show must leave its entries as they were.
    auto menu = exampleMenu();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Asynchronous: the call returns at once and the callback gets the id.
        mResults.clear();
        EXPECT_EQ (showAsync (menu, openerOptions()), 0);
        ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
        // The window is open here, but no result may have come before a key is pressed.
        EXPECT_TRUE (mResults.empty());
        EXPECT_EQ (rootWindow()->getName(), "menu");
        EXPECT_EQ (rootWindow()->getNumRows(), 5); // the trailing separator is left out
        for (int key : c.keys)
            press (key);
        ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
        EXPECT_EQ (mResults, std::vector<int> ({c.result}));
        // The result can arrive before the windows are gone. Without this wait the next show could
        // find the old window and send its keys there.
        ASSERT_TRUE (pumpUntil ([] { return Window::activeWindows().isEmpty(); }));

        // Modal: the same keys, the id returned by the call itself.
        drive (
            [keys = c.keys]
            {
                for (int key : keys)
                    press (key);
            });
        // Blocks until the driver's keys end the menu, then returns the id itself; no callback is
        // given.
        EXPECT_EQ (menu.showWithOptionalCallback (openerOptions(), nullptr, true), c.result);
        // The timer is still running after the menu has ended. Left alone it would report a
        // failure at its deadline, in the middle of a later case.
        mpDriver.reset();
        ASSERT_TRUE (pumpUntil ([] { return Window::activeWindows().isEmpty(); }));
    }
}

TEST_F (VandPopupMenuTest, AnEmptyMenuShowsNothingAndGivesZero)
{
    // Records deletion and the finished call apart from each other, since an empty menu has to do
    // the first without the second.
    struct Recorder : juce::ModalComponentManager::Callback
    {
        Recorder (bool& deleted, int& calls) : mrDeleted (deleted), mrCalls (calls) {}
        ~Recorder() override { mrDeleted = true; }
        void modalStateFinished (int) override { ++mrCalls; }
        bool& mrDeleted;
        int& mrCalls;
    };
    bool deleted = false;
    int calls = 0;
    Menu empty;
    // The menu takes ownership of the callback even when it shows nothing, so deleted is already
    // true when the call returns.
    EXPECT_EQ (empty.showWithOptionalCallback (openerOptions(), new Recorder (deleted, calls), false), 0);
    EXPECT_TRUE (deleted);
    EXPECT_EQ (empty.showWithOptionalCallback (openerOptions(), nullptr, true), 0);
    // Gives a late callback the time to arrive before the count is checked.
    pumpMessages (50);
    EXPECT_EQ (calls, 0);
    EXPECT_TRUE (Window::activeWindows().isEmpty());
    // Returns false because nothing was open; with a cascade open the same call gives true in a
    // test below.
    EXPECT_FALSE (Menu::dismissAllActiveMenus());
}

TEST_F (VandPopupMenuTest, ClosingGivesTheKeyboardFocusBack)
{
    auto menu = exampleMenu();
    showAsync (menu, openerOptions());
    ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
    mpHost->mOther.grabKeyboardFocus(); // something moved the focus while the menu was open
    ASSERT_TRUE (mpHost->mOther.hasKeyboardFocus (false));
    // The focus is on mOther by now, but press hands the key straight to the menu window.
    press (juce::KeyPress::downKey);
    press (juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
    EXPECT_EQ (mResults[0], 1);
    // The focus returns to the component that had it at the show, not to mOther, which held it
    // last.
    EXPECT_TRUE (pumpUntil ([this] { return mpHost->mOpener.hasKeyboardFocus (false); }, 1000));
}

TEST_F (VandPopupMenuTest, SwitchingToAnotherApplicationClosesTheMenuWithoutRestoringFocus)
{
    // The menu can only notice a loss of focus if the window had it, so the test waits for the
    // peer as well as for the component.
    ASSERT_TRUE (pumpUntil ([this] { return mpHost->getPeer() != nullptr && mpHost->getPeer()->isFocused(); }));
    auto menu = exampleMenu();
    showAsync (menu, openerOptions());
    ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
    // No component holds the keyboard focus, but the host window does: the
    // application still has the focus, and the menu has seen its window focused.
    juce::Component::unfocusAllComponents();
    pumpMessages (150);
    ASSERT_TRUE (mResults.empty()) << "the menu closed while the application had the focus";

    focusElsewhere();
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }, 3000));
    EXPECT_EQ (mResults[0], 0);
    EXPECT_TRUE (Window::hiddenByFocusLoss());
    // Time for an unwanted return of the focus to happen, since the next check expects that it
    // does not.
    pumpMessages (100);
    EXPECT_FALSE (mpHost->mOpener.hasKeyboardFocus (false)); // the focus it had at the show is not given back
}

TEST_F (VandPopupMenuTest, AReleaseWithin250MsOfOpeningTriggersNothing)
{
    FakeButtons buttons;
    buttons.set (true); // the press that opens the menu
    auto menu = exampleMenu();
    // Taken before the show, so the time measured from here is never shorter than the time the
    // menu has been open.
    const auto opened = juce::Time::getMillisecondCounter();
    showAsync (menu, openerOptions());
    ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
    buttons.install();
    auto* root = rootWindow();
    auto* save = root->getRow (2);
    ASSERT_EQ (save->mItem.miId, 2);
    juce::Desktop::setMousePosition (save->getScreenBounds().getCentre());
    // Save has to be the current row before the button is let go, or the missing result would
    // prove nothing about the guard.
    ASSERT_TRUE (pumpUntil ([root, save] { return root->getCurrentRow() == save; }, 1000));

    // The 200 ms limit leaves room below the guard's 250, so on a slow machine the test fails with
    // its own message.
    ASSERT_LT (juce::Time::getMillisecondCounter() - opened, 200u) << "too slow to test the guard";
    buttons.set (false); // released at once: the guard holds
    pumpMessages (120);
    EXPECT_TRUE (mResults.empty());
    ASSERT_NE (topWindow(), nullptr);

    // Together with the 120 ms above, at least 320 ms have now passed since the menu opened, which
    // is beyond the guard.
    pumpMessages (200);
    buttons.set (true);
    // The press needs time to be seen before it is released, otherwise there would be no new
    // release to act on.
    pumpMessages (120);
    buttons.set (false); // a later release over the entry chooses it
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }, 1000));
    EXPECT_EQ (mResults[0], 2);
    juce::Desktop::setMousePosition ({1800, 1000});
}

TEST_F (VandPopupMenuTest, AMenuTallerThanTheScreenScrolls)
{
    Menu menu;
    for (int i = 1; i <= 100; ++i)
        menu.addItem (i, "Entry " + juce::String (i));
    auto options = openerOptions();
    // Without this limit the menu would spread its entries over several columns instead of
    // scrolling.
    options.miMaximumColumns = 1;
    showAsync (menu, options);
    ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
    auto* window = rootWindow();
    const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ (window->getNumColumns(), 1);
    EXPECT_TRUE (window->needsScrolling());
    EXPECT_EQ (window->getContentHeight(), 2000);
    EXPECT_LE (window->getHeight(), screen.getHeight());
    EXPECT_EQ (window->getScrollOffset(), 0);

    // The largest offset the window allows: the content height less the height of its area, plus
    // 2.
    const int most = window->getContentHeight() - window->getWindowArea().getHeight() + 2;
    juce::MouseWheelDetails wheel{};
    // A negative delta moves down, and one whole unit is 240 pixels: -1 gives 240 and 0.5 back
    // gives 120. A further 1 would lead to -120 and stops at 0; -100 would lead to 24000 and stops
    // at the largest offset.
    wheel.deltaY = -1.0f;
    const auto event =
        juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                          window, window, juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    window->mouseWheelMove (event, wheel);
    EXPECT_EQ (window->getScrollOffset(), 240);
    wheel.deltaY = 0.5f;
    window->mouseWheelMove (event, wheel);
    EXPECT_EQ (window->getScrollOffset(), 120);
    wheel.deltaY = 1.0f;
    window->mouseWheelMove (event, wheel);
    EXPECT_EQ (window->getScrollOffset(), 0);
    wheel.deltaY = -100.0f;
    window->mouseWheelMove (event, wheel);
    EXPECT_EQ (window->getScrollOffset(), most);
    // Index 99 is the last entry; at the largest offset it must start inside the window.
    EXPECT_LT (window->getRow (99)->getY(), window->getHeight());
    EXPECT_GT (window->getRow (99)->getY(), 0);

    // The pointer in the upper scroll zone scrolls back up by itself.
    juce::Desktop::setMousePosition (window->getScreenPosition() + juce::Point<int> (40, 8));
    // The window can be deleted while messages are pumped, and this pointer then turns null. The
    // wait also ends in that case, so the assertion after it can report it.
    const juce::Component::SafePointer<juce::VandPopupMenu::Window> open (window);
    EXPECT_TRUE (pumpUntil ([open] { return open == nullptr || open->getScrollOffset() == 0; }, 4000));
    ASSERT_NE (open, nullptr) << "the menu closed by itself";
    // The pointer leaves the scroll zone before the key is sent.
    juce::Desktop::setMousePosition ({1800, 1000});
    press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
    EXPECT_EQ (mResults[0], 0);
}

TEST_F (VandPopupMenuTest, ColumnsAreAddedUntilTheyFitAndWidenedToTheMinimumWidth)
{
    // Declared before the menus, which keep a plain pointer to it, so it outlives them.
    FixedRowLook look;
    struct Case
    {
        const char* name;
        int rows;
        int minimumWidth;
        int columns;
        int width;
    };
    // Ten rows of 20 pixels fit in one column. Sixty would need 1200 pixels, more than the screen
    // has, so they go into two columns. A minimum of 300 gives the two columns 150 each, and a
    // minimum of 250 widens the single one from 100.
    const Case cases[] = {
        {"one column", 10, 0, 1, 100},
        {"two columns fit the screen", 60, 0, 2, 200},
        {"minimum width shared out", 60, 300, 2, 300},
        {"narrower than the minimum", 10, 250, 1, 250},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Menu menu;
        menu.mpLookAndFeel = &look;
        for (int i = 1; i <= c.rows; ++i)
            menu.addItem (i, "row");
        auto options = openerOptions();
        options.miMinimumWidth = c.minimumWidth;
        mResults.clear();
        showAsync (menu, options);
        ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
        auto* window = rootWindow();
        EXPECT_EQ (window->getNumColumns(), c.columns);
        EXPECT_EQ (window->getWidth(), c.width);
        EXPECT_FALSE (window->needsScrolling());
        // Aligned under the opener.
        EXPECT_EQ (window->getX(), mpHost->mOpener.getScreenX());
        EXPECT_EQ (window->getY(), mpHost->mOpener.getScreenBounds().getBottom());
        press (juce::KeyPress::escapeKey);
        ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
        // Waits for the old window to go, because rootWindow in the next case takes the first
        // active one.
        ASSERT_TRUE (pumpUntil ([] { return Window::activeWindows().isEmpty(); }));
    }
}

TEST_F (VandPopupMenuTest, TheMenuClosesWhenItsOpenerGoesOrTheUserClicksElsewhere)
{
    auto menu = exampleMenu();
    struct Case
    {
        const char* name;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"opener deleted", [this] { mpHost.reset(); }},
        {"click elsewhere", [] { topWindow()->inputAttemptWhenModal(); }},
        {"click on the opener",
         [this]
         {
             // The pointer is over the opener when the outside click is reported, a case the menu
             // must also treat as closing with 0.
             juce::Desktop::setMousePosition (mpHost->mOpener.getScreenBounds().getCentre());
             topWindow()->inputAttemptWhenModal();
         }},
        {"dismiss all from a sub-menu",
         []
         {
             // Up reaches More and right opens it, so two windows are open when the dismissal
             // comes.
             press (juce::KeyPress::upKey);
             press (juce::KeyPress::rightKey);
             ASSERT_NE (rootWindow()->getSubWindow(), nullptr);
             EXPECT_TRUE (Menu::dismissAllActiveMenus());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A new host for each case, since the first one deletes it and the later ones need an
        // opener to attach to.
        mpHost = std::make_unique<HostWindow>();
        pumpMessages (30);
        mpHost->mOpener.grabKeyboardFocus();
        juce::Desktop::setMousePosition ({1800, 1000});
        mResults.clear();
        showAsync (menu, openerOptions());
        ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
        c.close();
        ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }, 2000));
        EXPECT_EQ (mResults[0], 0);
        ASSERT_TRUE (pumpUntil ([] { return Window::activeWindows().isEmpty(); }));
    }
    juce::Desktop::setMousePosition ({1800, 1000});
}

TEST_F (VandPopupMenuTest, PictureOfAnOpenCascadeAtEachScale)
{
    // Both menus hold a plain pointer to the look, so it is created first and kept for the whole
    // test.
    auto look = std::make_shared<VandrelLookAndFeel>();
    Menu more;
    more.mpLookAndFeel = look.get();
    more.addItem (10, "Cabinet 4x12 Vintage", true);
    more.addItem (11, "Cabinet 2x12 Open<end>ctrl 2");
    more.addItem (12, "Cabinet 1x10 Small");
    Menu menu;
    menu.mpLookAndFeel = look.get();
    menu.addItem (1, "Load preset<end>ctrl L");
    menu.addItem (2, "Save preset<end>ctrl S", true);
    menu.addSeparator();
    menu.addSubMenu ("Guitar", more);
    menu.addItem (3, "Select directory...");

    showAsync (menu, openerOptions());
    ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
    // The first up reaches "Select directory...", the second "Guitar", and right opens its
    // sub-menu with the first entry current.
    press (juce::KeyPress::upKey);
    press (juce::KeyPress::upKey);
    press (juce::KeyPress::rightKey);
    // Messages are pumped below and could close the cascade; these pointers would then turn null
    // instead of dangling.
    juce::Component::SafePointer<Window> root (rootWindow());
    juce::Component::SafePointer<Window> sub (root->getSubWindow());
    ASSERT_NE (sub, nullptr);
    pumpMessages (100);
    ASSERT_TRUE (root != nullptr && sub != nullptr) << "the cascade closed by itself";
    // The sub-menu may overlap the root by up to 8 pixels.
    EXPECT_GE (sub->getX(), root->getRight() - 8); // the cascade opens to the right

    for (float scale : {0.5f, 0.75f, 1.0f})
    {
        // The union of both windows in screen coordinates; its corner is the origin for the
        // drawing and for the pixel checks.
        const auto area = root->getBounds().getUnion (sub->getBounds());
        juce::Image picture (juce::Image::ARGB, juce::roundToInt (area.getWidth() * scale),
                             juce::roundToInt (area.getHeight() * scale), true);
        {
            // The inner block ends the Graphics before the picture is used, so that its drawing is
            // complete.
            juce::Graphics g (picture);
            for (Window* window : {root.getComponent(), sub.getComponent()})
            {
                const auto shot = window->createComponentSnapshot (window->getLocalBounds(), true, scale);
                g.drawImageAt (shot, juce::roundToInt ((window->getX() - area.getX()) * scale),
                               juce::roundToInt ((window->getY() - area.getY()) * scale));
            }
        }
        // snapshot takes a component, so the picture is shown through an image view that fills a
        // holder of the same size.
        juce::Component holder;
        holder.setSize (picture.getWidth(), picture.getHeight());
        juce::ImageComponent view;
        view.setImage (picture, juce::RectanglePlacement::doNotResize);
        view.setBounds (holder.getLocalBounds());
        holder.addAndMakeVisible (view);
        const auto written = snapshot (holder, "popup_menu_cascade_" + juce::String (scale, 2) + ".png");
        // The highlighted row is drawn in the look's highlight, the next one is not.
        const auto* highlighted = sub->getCurrentRow();
        ASSERT_NE (highlighted, nullptr);
        // Row 0 is the current one after right has opened the sub-menu, so row 1 is not
        // highlighted.
        const auto* plain = sub->getRow (1);
        auto pixelAt = [&] (const juce::Component* row)
        {
            // Takes a point 8 pixels in from the row's right end at half its height, moves it to
            // the corner of the union and scales it, the same steps as in the drawing above.
            const auto at =
                (juce::Point<int> (row->getScreenBounds().getRight() - 8, row->getScreenBounds().getCentreY()) -
                 area.getPosition())
                    .toFloat() *
                scale;
            return written.getPixelAt ((int)at.x, (int)at.y);
        };
        EXPECT_NE (pixelAt (highlighted).getARGB(), pixelAt (plain).getARGB());
    }
    press (juce::KeyPress::escapeKey);
    ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
}
} // namespace
