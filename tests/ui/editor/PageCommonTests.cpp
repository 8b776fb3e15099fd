// What the three pages share: a window taken away unanswered tells the page
// nothing, the log key, the menu's common items, and callbacks of menus,
// folder and save choosers that never reach a page gone meanwhile.
#include "ui/editor/PageCommon.h"

#include "core/VandrelProcess.h"
#include "platform/SaveFileDialog.h"
#include "presets/MainTreatment.h"
#include "ui/toolkit/DialogTestEditor.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace
{
using dialogtest::DialogTest;

// "No" comes before "Yes" in the constructor call, so getSecondButton() in the test below is the
// "Yes" click. The result is a new window handed over by ownership; show() takes it.
std::unique_ptr<PellamarYesNoMessageWindow> question()
{
    return std::make_unique<PellamarYesNoMessageWindow> ("Question", "T", "M", "No", "Yes");
}

TEST_F (DialogTest, AWindowTakenAwayUnansweredTellsThePageNothing)
{
    EXPECT_EQ (pagecommon::cancelUnansweredWindow (*mpEditor), -1);
    EXPECT_FALSE (pagecommon::isDialogModal (*mpEditor));
    EXPECT_FALSE (pagecommon::isDialogVisible (*mpEditor));
    int forgets = 0;
    pagecommon::hideCurrentWindow (*mpEditor, [&] { ++forgets; });
    EXPECT_EQ (forgets, 0) << "no window, nothing to forget";

    // Cancelled, the window stays modal but its end reaches nobody.
    auto& first = show (question(), 16);
    EXPECT_TRUE (pagecommon::isDialogModal (*mpEditor));
    EXPECT_TRUE (pagecommon::isDialogVisible (*mpEditor));
    // The cancel gives back the code the window was shown with, 16, and clears mpModalManager. The
    // second cancel therefore finds nobody waiting and returns -1.
    EXPECT_EQ (pagecommon::cancelUnansweredWindow (*mpEditor), 16);
    EXPECT_EQ (mpEditor->mpModalManager, nullptr);
    EXPECT_EQ (pagecommon::cancelUnansweredWindow (*mpEditor), -1);
    // The window itself outlives the cancel: the click still lands on its button, but no result
    // arrives, which std::nullopt stands for.
    EXPECT_EQ (answerByClick (*first.getSecondButton()), std::nullopt);

    // Hidden: the answer is forgotten before the hide ends the modal state.
    show (question(), 3);
    // The callback has to run while the window is still up. It detaches the receiver, so the end
    // of the modal state that follows has nobody to report to; in the opposite order code 3 would
    // get an answer the user did not give.
    pagecommon::hideCurrentWindow (*mpEditor,
                                   [&]
                                   {
                                       ++forgets;
                                       EXPECT_TRUE (pagecommon::isDialogVisible (*mpEditor));
                                       pagecommon::cancelUnansweredWindow (*mpEditor);
                                   });
    // The end of a modal state is reported through the message loop, so an empty mResults would
    // prove nothing without this wait.
    pumpMessages (50);
    EXPECT_EQ (forgets, 1);
    EXPECT_FALSE (pagecommon::isDialogVisible (*mpEditor));
    EXPECT_EQ (mpEditor->mpModalManager, nullptr);
    EXPECT_TRUE (mResults.empty());
}

TEST (PageCommon, OnlyCtrlShiftAltLIsTheLogWindowKey)
{
    const auto all =
        juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier;
    struct Case
    {
        juce::KeyPress key;
        bool expected;
    };
    // Each refused row departs from the full combination: Alt left out, Shift left out, another
    // letter, no modifier at all. The case of the letter makes no difference.
    const Case cases[] = {
        {juce::KeyPress ('l', all, 'l'), true},
        {juce::KeyPress ('L', all, 'L'), true},
        {juce::KeyPress ('l', all, 0), true}, // no character: the description matches
        {juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'l'), false},
        {juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 'l'), false},
        {juce::KeyPress ('k', all, 'k'), false},
        {juce::KeyPress ('l', {}, 'l'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (pagecommon::isLogWindowKey (c.key), c.expected) << c.key.getTextDescription();
}

TEST (PageCommon, TheCommonMenuItemsCarryThePagesOwnIds)
{
    juce::PopupMenu menu;
    // An item put in first shows that addMainMenuItems() appends to the menu and does not clear
    // it.
    menu.addItem (99, "before");
    // The ids are matched by position: the sixth goes to "Log out", the eighth to the impulse
    // directory. The simulation page's menu has 10 in the sixth place, so its "Log out" reports
    // 10.
    pagecommon::addMainMenuItems (menu, {1, 2, 3, 4, 5, 6, 7, 8});
    std::vector<std::pair<int, juce::String>> items;
    // Separators have no id of their own to compare, so they become -1 and their place in the
    // order is checked along with the items.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.emplace_back (it.getItem().isSeparator ? -1 : it.getItem().itemID, it.getItem().text);
    const std::vector<std::pair<int, juce::String>> expected = {{99, "before"},
                                                                {1, "About"},
                                                                {2, "Hotkeys"},
                                                                {3, "User Manual"},
                                                                {-1, ""},
                                                                {4, "Check for updates"},
                                                                {5, "Go to my Pellamar account..."},
                                                                {6, "Log out"},
                                                                {-1, ""},
                                                                {7, "Select preset directory..."},
                                                                {8, "Select user impulse directory..."}};
    EXPECT_EQ (items, expected);
}

TEST_F (DialogTest, AMenuChoiceReachesOnlyAPageStillThere)
{
    juce::PopupMenu menu;
    menu.addItem (1, "One");
    std::vector<int> chosen;
    pagecommon::showMenuAsync (menu, *mpEditor, [&] (int id) { chosen.push_back (id); });
    pumpMessages (20);
    EXPECT_TRUE (chosen.empty()) << "chosen before the menu closed";
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    EXPECT_TRUE (pumpUntil ([&] { return !chosen.empty(); }, 2000));
    // The parentheses mean one element of value 0; braces would make two elements, 1 and 0. The
    // comparison also shows that the callback ran just once.
    EXPECT_EQ (chosen, std::vector<int> (1, 0)) << "a dismissed menu chooses 0";

    chosen.clear();
    auto gone = std::make_unique<juce::Component>();
    pagecommon::showMenuAsync (menu, *gone, [&] (int id) { chosen.push_back (id); });
    pumpMessages (20);
    // The page goes while its menu is open. chosen belongs to the test and outlives it, so a
    // callback that ran regardless would show up in it.
    gone.reset();
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (100);
    EXPECT_TRUE (chosen.empty());
}

// Puts choosers in place that keep the answer callback instead of calling it, so a test can delete
// the page between the question and the answer.
class PageChooserTest : public DialogTest
{
protected:
    void TearDown() override
    {
        // The held choosers capture this fixture, and what the setters store outlasts a single
        // test, so they must be emptied before the fixture is destroyed.
        platform::setAsyncFolderChooser ({});
        platform::setAsyncSaveFileChooser ({});
        DialogTest::TearDown();
    }

    // Choosers that answer only when the test says so.
    void holdFolderChooser()
    {
        platform::setAsyncFolderChooser ([this] (const platform::FolderRequest&, platform::FileChoice done)
                                         { mPendingChoice = std::move (done); });
    }
    void holdSaveChooser()
    {
        platform::setAsyncSaveFileChooser ([this] (const platform::SaveFileRequest&, platform::FileChoice done)
                                           { mPendingChoice = std::move (done); });
    }
    void answer (const juce::File& file)
    {
        ASSERT_TRUE (mPendingChoice) << "nothing was asked";
        // The member is emptied before the call, so a callback that opens another chooser can
        // store its new question, and a second answer() without a question fails the assertion
        // above.
        auto done = std::exchange (mPendingChoice, {});
        done (file);
    }

    platform::FileChoice mPendingChoice;
};

TEST_F (PageChooserTest, AChosenPresetFolderReachesThePageOnlyWhenNewAndThePageStillThere)
{
    auto& treatment = *processor().mpMainTreatment;
    const auto config = VandrelProcess::getConfigFile();
    const auto chosen = mRoot.getChildFile ("Chosen Presets");
    chosen.createDirectory();
    holdFolderChooser();

    struct Case
    {
        const char* name;
        juce::File answer; // a null file cancels
        bool pageGone;
        bool configSaved;
        juce::String folderAfter;
        juce::StringArray shown;
    };
    const juce::String before = "/before";
    // The rows depend on their order because pageFolder carries over. Choosing the folder makes it
    // the page's and reports it once; choosing it again saves the configuration but reports
    // nothing; the last row leaves the folder of the row before.
    const Case cases[] = {
        {"cancelled", juce::File(), false, false, before, {}},
        {"a new folder", chosen, false, true, chosen.getFullPathName(), {chosen.getFullPathName()}},
        {"the same folder again", chosen, false, true, chosen.getFullPathName(), {}},
        {"the page went first", mRoot.getChildFile ("Other"), true, false, chosen.getFullPathName(), {}},
    };
    juce::String pageFolder = before;
    juce::StringArray shown;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Without the file from the row before, its existence below tells whether this very choice
        // saved the configuration.
        config.deleteFile();
        shown.clear();
        auto page = std::make_unique<juce::Component>();
        pagecommon::choosePresetFolder (*page, treatment, processor(), pageFolder,
                                        [&] (const juce::String& folder) { shown.add (folder); });
        if (c.pageGone)
            page.reset();
        answer (c.answer);
        EXPECT_EQ (config.existsAsFile(), c.configSaved);
        EXPECT_EQ (pageFolder, c.folderAfter);
        EXPECT_EQ (shown, c.shown);
    }
}

TEST_F (PageChooserTest, ASavedPresetReachesOnlyAPageStillThere)
{
    auto& treatment = *processor().mpMainTreatment;
    const auto target = mRoot.getChildFile ("Saved").getChildFile ("Lead.vdr");
    target.getParentDirectory().createDirectory();
    holdSaveChooser();
    // How often onSaved ran for one save, the page gone before the answer or not.
    auto savedCalls = [&] (const juce::File& chosen, bool pageGoesFirst)
    {
        int saved = 0;
        auto page = std::make_unique<juce::Component>();
        pagecommon::savePresetAs (*page, treatment, [&] { ++saved; });
        if (pageGoesFirst)
            page.reset();
        answer (chosen);
        return saved;
    };
    EXPECT_EQ (savedCalls (juce::File(), false), 0) << "cancelled";
    EXPECT_EQ (savedCalls (target, false), 1);
    EXPECT_EQ (savedCalls (target, true), 0) << "saved after the page went";
    EXPECT_TRUE (target.existsAsFile());
}
} // namespace
