// How editors show dialogs: results reach the editor with the window's type,
// and the end of a window nobody waits for any more reaches nobody.
#include "ui/toolkit/EditorModalComponentManager.h"

#include "ui/toolkit/DialogTestEditor.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"

#include <gtest/gtest.h>

namespace
{
using dialogtest::DialogTest;
using dialogtest::Result;

std::unique_ptr<PellamarYesNoMessageWindow> question()
{
    return std::make_unique<PellamarYesNoMessageWindow> ("Question", "T", "M", "No", "Yes");
}

TEST_F (DialogTest, ADialogIsShownAsAModalChildOfItsEditorAndItsResultComesWithItsType)
{
    auto& window = show (question(), 1);
    EXPECT_EQ (mpEditor->mpCurrentWindow.get(), &window);
    EXPECT_EQ (window.getParentComponent(), mpEditor.get());
    EXPECT_TRUE (window.isVisible());
    EXPECT_NE (mpEditor->mpModalManager, nullptr);

    EXPECT_EQ (answerByClick (*window.getSecondButton()), 1);
    EXPECT_EQ (mResults, (std::vector<Result>{{1, 1}}));
    // The framework deleted the callback: the editor no longer points at it.
    EXPECT_EQ (mpEditor->mpModalManager, nullptr);
    // The window stays, hidden by nobody here, as the editor's current one.
    EXPECT_EQ (mpEditor->mpCurrentWindow.get(), &window);
}

// A window replaced while still open ends from the framework's queue; that end
// must not arrive as an answer of the new window.
TEST_F (DialogTest, AWindowReplacedWhileOpenTellsItsEditorNothing)
{
    show (question(), 1);
    auto& second = show (question(), 2);
    pumpMessages (50);
    EXPECT_TRUE (mResults.empty());
    EXPECT_EQ (topModal(), &second);

    EXPECT_EQ (answerByClick (*second.getFirstButton()), 0);
    EXPECT_EQ (mResults, (std::vector<Result>{{2, 0}}));
}

TEST_F (DialogTest, AnEditorDeletedWithItsDialogOpenIsNotCalledBack)
{
    show (question(), 1);
    mpEditor.reset();
    pumpMessages (50);
    EXPECT_TRUE (mResults.empty());
    EXPECT_EQ (topModal(), nullptr);
}

TEST (EditorModalComponentManager, ACancelledCallbackPassesNothingOn)
{
    std::vector<Result> results;
    struct Owner : EditorDialogOwner
    {
        explicit Owner (std::vector<Result>& r) : mResults (r) {}
        void modalResult (int type, int result) override { mResults.push_back ({type, result}); }
        std::vector<Result>& mResults;
    } owner (results);

    EditorModalComponentManager passed (&owner, 12);
    passed.modalStateFinished (-1);
    EditorModalComponentManager cancelled (&owner, 13);
    cancelled.mbCancelled = true;
    cancelled.modalStateFinished (1);
    EXPECT_EQ (results, (std::vector<Result>{{12, -1}}));
}
} // namespace
