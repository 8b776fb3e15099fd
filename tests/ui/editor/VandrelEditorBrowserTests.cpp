// The channel editor's cabinet browser: the menu tree built from the filter
// thread's results, the ids and the wrap-around of the combined list, the
// file picked in the user impulse menu, "Select directory...", and the
// gesture pair on parameter 0 that every filter and search change sends.
#include "ChannelBrowserFixture.h"

#include "core/Logging.h"
#include "platform/HostProgram.h"
#include "ui/toolkit/PopupMenuWindow.h"
#include "ui/toolkit/VandrelDrawableButton.h"

#include <chrono>
#include <future>

namespace
{
using Window = juce::VandPopupMenu::Window;
using Event = guitest::RecordingHost::Event;

// A menu as text: entries by blanks, "*" ticked, "#id" plain entries,
// "{...}" sub-menus, "/" folder entries, "|" separators.
juce::String describe (const juce::VandPopupMenu& menu)
{
    juce::StringArray parts;
    for (int i = 0; i < menu.getNumItems(); ++i)
    {
        const auto& item = menu.getItem (i);
        if (item.mbSeparator)
        {
            parts.add ("|");
            continue;
        }
        auto text = item.msText + (item.mbTicked ? "*" : "");
        if (item.isFolderEntry())
            text << "/";
        else if (item.mpSubMenu != nullptr)
            text << "{" << describe (*item.mpSubMenu) << "}";
        else
            text << "#" << item.miId;
        parts.add (text);
    }
    return parts.joinIntoString (" ");
}

// Three cabinets beside the built-in ones (guitar 2x12 Morvenna, guitar 4x12
// Caldora) and three user impulse files, one in a sub-folder. With every
// filter on the ids are: Morvenna 1, Alder 2, Birch 3, Caldora 4, Cedar 5,
// a.wav 6, b.wav 7, sub/c.wav 8.
class CabinetBrowser : public browsertest::BrowserTest
{
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        if (HasFatalFailure())
            return;
        for (const char* name : {"a.wav", "b.wav", "sub/c.wav"})
            browsertest::writeWav (mUserFolder.getChildFile (name));
        ASSERT_TRUE (
            useCabinets ({browsertest::makeCabinet ("Alder", 0, "4x12"), browsertest::makeCabinet ("Birch", 0, "4x12"),
                          browsertest::makeCabinet ("Cedar", 1, "4x10")}));
        ASSERT_EQ (visibleItems().size(), 8);
    }

    void TearDown() override
    {
        platform::setHostProgramNameForTests ({});
        BrowserTest::TearDown();
    }

    juce::String userPath (const char* name) const { return mUserFolder.getChildFile (name).getFullPathName(); }

    void makeFavourite (const juce::String& name)
    {
        processor().mFilterThread.toggleFavourite (itemNamed (name));
        ASSERT_TRUE (update (true));
        // A pass that began before the toggle may be the one just seen.
        ASSERT_TRUE (pumpUntil (
            [this, name]
            {
                auto view = processor().mFilterThread.lockResults();
                for (const auto& item : *view.mpFilteredFavourites)
                    if (item.name == name)
                        return true;
                return false;
            }));
    }

    CabinetListItem firstVisibleFavourite()
    {
        auto view = processor().mFilterThread.lockResults();
        return view.mpFilteredFavourites->isEmpty() ? CabinetListItem() : view.mpFilteredFavourites->getFirst();
    }

    static Window* topWindow() { return dynamic_cast<Window*> (juce::Component::getCurrentlyModalComponent()); }
};

TEST_F (CabinetBrowser, TheMenuTreeFollowsTheFilters)
{
    struct Case
    {
        const char* name;
        bool guitar, bass, user;
        const char* search;
        const char* favourite; // made a favourite first, or null
        bool currentFromFavourites;
        const char* tree;
    };
    const Case cases[] = {
        {"one family with one group: its cabinets directly", true, false, false, "4x12", nullptr, false,
         "Alder#1 Birch*#2 Caldora#3"},
        {"guitar and bass, the guitar groups kept", true, true, false, "", nullptr, false,
         "Guitar*{2x12{Morvenna#1} 4x12*{Alder#2 Birch*#3 Caldora#4}} Bass{Cedar#5}"},
        {"user files on the computer alone: the folder menu itself", false, false, true, "", nullptr, false,
         "Select directory...#5000 | sub/ a#1 b#2"},
        {"guitar cabinets and user files", true, false, true, "", nullptr, false,
         "Guitar*{2x12{Morvenna#1} 4x12*{Alder#2 Birch*#3 Caldora#4}} User{Select directory...#5000 | sub/ a#1 b#2}"},
        {"favourites come last, after the items' ids", true, false, false, "", "Alder", false,
         "Guitar*{2x12{Morvenna#1} 4x12*{Alder#2 Birch*#3 Caldora#4}} Favorites{Alder#5}"},
        {"the tick goes to the favourite the current item came from", true, false, false, "", "Alder", true,
         "Guitar{2x12{Morvenna#1} 4x12{Alder#2 Birch#3 Caldora#4}} Favorites*{Alder*#5}"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        {
            const std::lock_guard<std::recursive_mutex> lock (gFavouritesLock);
            gFavouriteCabinets.clear();
        }
        processor().mFilterThread.setSearchText (c.search);
        ASSERT_TRUE (setFilters (c.guitar, c.bass, c.user));
        if (c.favourite != nullptr)
            makeFavourite (c.favourite);
        if (c.currentFromFavourites)
            processor().setCabSelected (firstVisibleFavourite(), 0);
        else
            select ("Birch");

        auto& e = open();
        e.refreshCabinetMenus();
        EXPECT_EQ (describe (e.mpCabComboBox->getMenu()), juce::String (c.tree));
        // The box shows the current item, selected under its id when it has one.
        EXPECT_EQ (e.mpCabComboBox->getText(), processor().getCabSelected (0).name);
    }
}

TEST_F (CabinetBrowser, AFileRightInTheRootFolderMenuSelectsItsOwnItem)
{
    // A sub-folder that sorts first puts its file before the root's files in
    // the browser's order, so a root file's place in the folder is not its id.
    browsertest::writeWav (mUserFolder.getChildFile ("0 first/z.wav"));
    ASSERT_TRUE (update (false));
    ASSERT_TRUE (setFilters (false, false, true));
    select ("Birch");
    auto& e = open();
    e.refreshCabinetMenus();
    EXPECT_EQ (describe (e.mpCabComboBox->getMenu()), "Select directory...#5000 | 0 first/ sub/ a#2 b#3");

    // What the menu hands back for its "a" entry.
    const auto& menu = e.mpCabComboBox->getMenu();
    int chosen = 0;
    for (int i = 0; i < menu.getNumItems(); ++i)
        if (menu.getItem (i).msText == "a")
            chosen = menu.getItem (i).miId;
    e.mpCabComboBox->menuItemChosen (chosen);
    EXPECT_EQ (processor().getCabSelected (0).path, userPath ("a.wav"));
}

TEST_F (CabinetBrowser, PositionsWrapAroundTheItemsAndTheFavourites)
{
    makeFavourite ("Alder");
    select ("Birch");
    auto& e = open();
    e.refreshCabinetMenus();
    ASSERT_EQ (e.miCabIndex, 2);

    struct Case
    {
        int position;
        int index;
        const char* name;
        bool favourite;
    };
    const Case cases[] = {
        {9, 0, "Morvenna", false}, // one past the last: the first
        {-1, 8, "Alder", true},    // before the first: the last, a favourite
        {3, 3, "Caldora", false},
        {5, 5, "a.wav", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.position);
        e.setNewCabInfos (c.position);
        const auto current = processor().getCabSelected (0);
        EXPECT_EQ (e.miCabIndex, c.index);
        EXPECT_EQ (current.name, juce::String (c.name));
        EXPECT_EQ (current.favourite, c.favourite);
        EXPECT_EQ (e.mpCabNameLabel->getText(), juce::String (c.name));
    }

    // The installed cabinet's index, and a user impulse's after the catalogue,
    // both through the host.
    e.setNewCabInfos (3);
    EXPECT_FLOAT_EQ (processor().getParameter (hostIndexOf (0, kDescMikingCabinet)), 0.0f);
    e.setNewCabInfos (6);
    int index = -1;
    ASSERT_TRUE (processor().findUserImpulseInChannel (0, userPath ("b.wav"), index));
    EXPECT_FLOAT_EQ (processor().getParameter (hostIndexOf (0, kDescMikingCabinet)), (float)index * 0.001f);
    EXPECT_TRUE (host().changesInsideGestures (hostIndexOf (0, kDescMikingCabinet)));
}

TEST_F (CabinetBrowser, AChoiceArrivingAfterTheListsChangedLoadsTheEntryChosen)
{
    // The filter thread may finish a pass after the menu was built and before
    // the menus are rebuilt: the ids of the open menu name what it showed.
    struct Case
    {
        const char* name;
        bool guitar;
        const char* search;
        const char* favourite; // made a favourite after the menu was built, or null
        std::function<void (SubMenuComboBox&)> choose;
        const char* current;
        int index; // the chosen item's place in the new lists, -1 when gone
    };
    const Case cases[] = {
        {"an item gone from the new lists", true, "Cedar", nullptr,
         [] (SubMenuComboBox& box) { box.menuItemChosen (4); }, "Caldora", -1},
        {"an item at another place", false, "", nullptr, [] (SubMenuComboBox& box) { box.menuItemChosen (8); }, "c.wav",
         3},
        {"a file picked in the folder menu", false, "", nullptr,
         [this] (SubMenuComboBox& box)
         {
             box.setTextList ({userPath ("b.wav")});
             box.setUseTextList (true);
             box.menuItemChosen (1);
         },
         "b.wav", 2},
        {"an item made a favourite meanwhile", true, "", "Caldora",
         [] (SubMenuComboBox& box) { box.menuItemChosen (4); }, "Caldora", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        {
            const std::lock_guard<std::recursive_mutex> lock (gFavouritesLock);
            gFavouriteCabinets.clear();
        }
        processor().mFilterThread.setSearchText ({});
        ASSERT_TRUE (setFilters (true, true, true));
        select ("Birch");
        auto& e = open();
        e.refreshCabinetMenus();
        e.miCabIndex = 2;

        processor().mFilterThread.setSearchText (c.search);
        ASSERT_TRUE (setFilters (c.guitar, true, true));
        if (c.favourite != nullptr)
            makeFavourite (c.favourite);
        c.choose (*e.mpCabComboBox);
        EXPECT_EQ (processor().getCabSelected (0).name, juce::String (c.current));
        EXPECT_EQ (e.miCabIndex, c.index < 0 ? 2 : c.index);
    }
}

// A log that, when the message thread logs a line with the given text, asks
// another thread for the browser lists and notes whether it got them.
class ListsProbingLogger : public juce::FileLogger
{
public:
    ListsProbingLogger (const juce::File& file, FilterThread& thread, const char* text)
        : juce::FileLogger (file, {}), mThread (thread), msText (text)
    {
    }

    void logMessage (const juce::String& line) override
    {
        if (mbProbed || !line.contains (msText) || !juce::MessageManager::existsAndIsCurrentThread())
            return;
        // Kept, not waited for here: the asking thread may only get the
        // lists once the message thread has let them go.
        mLocker = std::async (std::launch::async, [this] { auto view = mThread.lockResults(); });
        mbProbed = true;
        mbListsFree = mLocker.wait_for (std::chrono::milliseconds (1000)) == std::future_status::ready;
    }

    FilterThread& mThread;
    juce::String msText;
    std::future<void> mLocker;
    bool mbProbed = false, mbListsFree = false;
};

TEST_F (CabinetBrowser, TheFolderMenuWalksTheDiskWithoutHoldingTheBrowserLists)
{
    // A link back to the folder is logged while the folder menu walks the
    // disk: at that moment another thread must still get at the lists.
    mUserFolder.createSymbolicLink (mUserFolder.getChildFile ("loop"), true);
    select ("Birch");
    ListsProbingLogger log (mRoot.getChildFile ("probe.log"), processor().mFilterThread, "leads back up");
    auto* previous = gpFileLogger;
    setCurrentFileLogger (&log);
    open().refreshCabinetMenus();
    setCurrentFileLogger (previous);
    if (log.mLocker.valid())
        log.mLocker.wait();
    ASSERT_TRUE (log.mbProbed) << "the folder menu did not walk the folder";
    EXPECT_TRUE (log.mbListsFree) << "the browser lists stayed locked during the walk";
}

TEST_F (CabinetBrowser, AFilePickedInTheFolderMenuIsAppliedAsItsItem)
{
    select ("Birch");
    auto& e = open();
    e.refreshCabinetMenus();
    auto& box = *e.mpCabComboBox;

    struct Case
    {
        const char* name;
        juce::String path;
        int id;
        const char* current;
    };
    const auto outside = mRoot.getChildFile ("elsewhere.wav").getFullPathName();
    browsertest::writeWav (juce::File (outside));
    const Case cases[] = {
        {"a listed file", userPath ("sub/c.wav"), 8, "c.wav"},
        {"a file the browser does not list", outside, -1, "c.wav"},
        {"the first file", userPath ("a.wav"), 6, "a.wav"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        box.setTextList ({userPath ("a.wav"), c.path});
        box.setUseTextList (true);
        box.menuItemChosen (2);
        EXPECT_EQ (box.getListItemId(), c.id);
        EXPECT_EQ (processor().getCabSelected (0).name, juce::String (c.current));
    }
}

TEST_F (CabinetBrowser, SelectDirectoryKeepsTheItemAndOpensTheFolderChooser)
{
    ASSERT_TRUE (setFilters (false, false, true));
    select ("b.wav");
    auto& e = open();
    e.refreshCabinetMenus();
    auto& box = *e.mpCabComboBox;
    ASSERT_EQ (box.getMenu().getItem (0).miId, juce::VandPopupMenu::kCurrentEntryId);

    ASSERT_TRUE (focusWindow());
    box.showPopup();
    ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
    topWindow()->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    topWindow()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The chooser comes after the menu has gone.
    scheduleModalAnswer ([] (juce::Component&) { answerModal (0); }, 8000, 200);
    ASSERT_TRUE (pumpUntil ([this] { return modalWasAnswered(); }, 9000)) << "no folder chooser";
    pumpMessages (50);
    EXPECT_EQ (processor().getCabSelected (0).name, "b.wav");
    EXPECT_EQ (box.getText(), "b.wav");
}

TEST_F (CabinetBrowser, AnEditorDeletedWhileItsCabinetMenuIsOpenTakesTheMenuWithIt)
{
    for (const bool userFolderMenu : {false, true})
    {
        SCOPED_TRACE (userFolderMenu ? "the user impulse folder menu" : "the cabinet menu tree");
        ASSERT_TRUE (setFilters (!userFolderMenu, !userFolderMenu, true));
        select ("Birch");
        auto& e = open();
        e.refreshCabinetMenus();
        ASSERT_TRUE (focusWindow());
        e.mpCabComboBox->showPopup();
        ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
        juce::Component::SafePointer<Window> root (topWindow());
        // A sub-menu open too: the first row's.
        juce::Desktop::setMousePosition (root->getRow (userFolderMenu ? 2 : 0)->getScreenBounds().getCentre());
        pumpUntil ([root] { return root != nullptr && root->getSubWindow() != nullptr; }, 2000);

        mpWindow.reset();
        pumpMessages (50);
        EXPECT_EQ (root.getComponent(), nullptr);
        EXPECT_EQ (topWindow(), nullptr);
        EXPECT_EQ (processor().getCabSelected (0).name, "Birch");
    }
}

TEST_F (CabinetBrowser, FilterAndSearchChangesSendOneGesturePairOnParameterZeroInEveryHost)
{
    select ("Birch");
    struct Case
    {
        const char* name;
        std::function<void (VandrelEditor&)> act;
        std::function<bool (FilterThread&)> took;
    };
    const Case cases[] = {
        {"the Guitar filter", [] (VandrelEditor& e) { click (*e.getFilterButton (VandrelEditor::kBrowserGuitar)); },
         [] (FilterThread& t) { return !t.getTypeFilter (0); }},
        {"the Computer filter", [] (VandrelEditor& e) { click (*e.getFilterButton (VandrelEditor::kBrowserComputer)); },
         [] (FilterThread& t) { return !t.getLocationFilter (0); }},
        {"typing a search", [] (VandrelEditor& e) { e.getSearchField()->setText ("Bir", true); },
         [] (FilterThread& t) { return t.getSearchText() == "Bir"; }},
        {"clearing the search",
         [] (VandrelEditor& e) { click (*e.mpBrowserComponents[VandrelEditor::kBrowserClearButton]); },
         [] (FilterThread& t) { return t.getSearchText().isEmpty(); }},
    };
    for (const char* hostName : {"vsthost", "REAPER.exe"})
    {
        platform::setHostProgramNameForTests (hostName);
        processor().mFilterThread.setSearchText ("Cal");
        ASSERT_TRUE (setFilters (true, true, true));
        auto& e = open();
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (hostName) + ": " + c.name);
            host().clear();
            const int before = mPasses.miPasses;
            c.act (e);
            ASSERT_TRUE (waitForPass (before));
            EXPECT_TRUE (c.took (processor().mFilterThread));
            const auto events = host().events();
            ASSERT_EQ (events.size(), 2u);
            EXPECT_EQ (events[0].kind, Event::kGestureBegin);
            EXPECT_EQ (events[1].kind, Event::kGestureEnd);
            EXPECT_EQ (events[0].index, 0);
            EXPECT_EQ (events[1].index, 0);
        }
        // The search field's button: the clear cross only while there is text.
        auto* clear = e.mpBrowserComponents[VandrelEditor::kBrowserClearButton];
        e.getSearchField()->setText ("x", true);
        ASSERT_TRUE (pumpUntil ([&] { return clear->getWidth() == e.scaled (15); }));
        click (*clear);
        EXPECT_EQ (clear->getWidth(), e.scaled (19));
        EXPECT_TRUE (e.getSearchField()->getText().isEmpty());
    }
}

TEST_F (CabinetBrowser, TheItemCountFollowsTheSearch)
{
    select ("Birch");
    auto& e = open();
    auto* label = dynamic_cast<juce::Label*> (e.mpBrowserComponents[VandrelEditor::kBrowserSearchLabel]);
    ASSERT_NE (label, nullptr);
    e.refreshCabinetMenus();
    EXPECT_EQ (label->getText(), "8 available items");

    const int before = mPasses.miPasses;
    e.getSearchField()->setText ("bass", true);
    ASSERT_TRUE (waitForPass (before));
    e.refreshCabinetMenus();
    EXPECT_EQ (label->getText(), "1 available items");
    // The user menu keeps its "Select directory..." entry with no file to show.
    EXPECT_EQ (describe (e.mpCabComboBox->getMenu()), "Bass{Cedar#1} User{Select directory...#5000 |}");
}

TEST_F (CabinetBrowser, TheWheelOverTheThumbnailStepsThroughTheCabinets)
{
    select ("Birch");
    auto& e = open();
    e.refreshCabinetMenus();
    auto wheelOn = [&e] (juce::Component& target, float deltaY)
    {
        const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f, 0.0f,
                                      0.0f, 0.0f, 0.0f, &target, &target, juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                      juce::Time::getCurrentTime(), 0, false);
        juce::MouseWheelDetails wheel{};
        wheel.deltaY = deltaY;
        e.mouseWheelMove (event, wheel);
        pumpMessages (30);
    };
    struct Step
    {
        float deltaY;
        const char* name;
    };
    for (const auto& step : {Step{-1.0f, "Caldora"}, Step{-1.0f, "Cedar"}, Step{1.0f, "Caldora"}})
    {
        wheelOn (*e.mpCabThumbnail, step.deltaY);
        EXPECT_EQ (processor().getCabSelected (0).name, juce::String (step.name)) << step.deltaY;
    }
    // Not while the cabinet box is hidden, nor over other components.
    e.mpCabComboBox->setVisible (false);
    wheelOn (*e.mpCabThumbnail, -1.0f);
    e.mpCabComboBox->setVisible (true);
    wheelOn (*e.mpCabNameLabel, -1.0f);
    EXPECT_EQ (processor().getCabSelected (0).name, "Caldora");
}

TEST_F (CabinetBrowser, SnapshotOfTheOpenMenu)
{
    select ("Caldora");
    auto& e = open (0.75f);
    e.refreshCabinetMenus();
    // The browser is idle: no wait animation.
    e.mpBrowserComponents[VandrelEditor::kBrowserWaitIcon]->setVisible (false);
    auto& box = *e.mpCabComboBox;
    ASSERT_TRUE (box.isShowing());
    ASSERT_TRUE (focusWindow());
    box.showPopup();
    ASSERT_TRUE (pumpUntil ([] { return topWindow() != nullptr; }));
    juce::Component::SafePointer<Window> root (topWindow());
    // The guitar entry opens its groups.
    juce::Desktop::setMousePosition (root->getRow (0)->getScreenBounds().getCentre());
    pumpUntil ([root] { return root != nullptr && root->getSubWindow() != nullptr; }, 2000);
    pumpMessages (100);
    ASSERT_NE (root.getComponent(), nullptr) << "the menu closed";
    juce::Component::SafePointer<juce::Component> sub (root->getSubWindow());

    auto picture = snapshot (*mpWindow, "channel_browser_open_editor.png");
    {
        juce::Graphics g (picture);
        const auto origin = mpWindow->getScreenPosition();
        for (juce::Component* w : {(juce::Component*)root.getComponent(), sub.getComponent()})
        {
            if (w == nullptr)
                continue;
            const auto image = w->createComponentSnapshot (w->getLocalBounds(), true, 1.0f);
            g.drawImageAt (image, w->getScreenX() - origin.x, w->getScreenY() - origin.y);
        }
    }
    juce::PNGImageFormat png;
    auto file = snapshotFolder().getChildFile ("channel_browser_open.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    png.writeImageToStream (picture, out);
    juce::VandPopupMenu::dismissAllActiveMenus();
}
} // namespace
