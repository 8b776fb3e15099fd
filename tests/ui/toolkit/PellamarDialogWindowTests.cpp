// The dialog frame: its fixed size, its banners and links, and where
// centreAndFit puts it.
#include "ui/toolkit/PellamarDialogWindow.h"

#include "network/ConnectThread.h"
#include "ui/toolkit/AboutWindow.h"
#include "ui/toolkit/CheckInternetWindow.h"
#include "ui/toolkit/ConvertArcadeWindow.h"
#include "ui/toolkit/DialogTestEditor.h"
#include "ui/toolkit/HotkeysWindow.h"
#include "ui/toolkit/PellamarLogWindow.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using dialogtest::DialogTest;

// Holds a factory rather than a finished window, because the size test needs a fresh window for
// each scale and must first have the editor that will hold it.
struct WindowCase
{
    // Also the label of the failure trace, so it has to be distinct for each entry.
    const char* snapshotName;
    std::function<std::unique_ptr<PellamarDialogWindow>()> make;
};

// Nothing is built here: each entry is a lambda that runs when a test calls make(), and
// std::function converts its result to the base class pointer. A window added to this list is
// covered at all three scales by the size test without further code.
std::vector<WindowCase> everyWindow()
{
    return {
        {"dialog_message.png",
         []
         {
             // This constructor already makes a button from "OK"; addButton then replaces it
             // instead of adding a second one.
             auto w = std::make_unique<PellamarMessageWindow> (
                 "Message", "Preset", "The preset could not be saved:\nthe folder is write-protected.", "OK",
                 juce::Justification::centred);
             w->addButton ("OK");
             return w;
         }},
        {"dialog_message_built.png",
         []
         {
             // The short constructor leaves the text empty and makes no button, so both have to be
             // supplied by the calls that follow.
             auto w = std::make_unique<PellamarMessageWindow> ("Message", "Store access");
             w->setMessageText ("The store could not be reached. Please try again later.");
             w->addButton ("Close");
             w->hideHelpLinks();
             return w;
         }},
        {"dialog_question.png",
         []
         {
             return std::make_unique<PellamarYesNoMessageWindow> ("Question", "Log out",
                                                                  "Do you want to log out of the store?", "No", "Yes");
         }},
        {"dialog_question_long_buttons.png",
         []
         {
             return std::make_unique<PellamarYesNoMessageWindowLongButtons> (
                 "Question", "Missing cabinet", "This preset uses a cabinet that is not installed.",
                 "Continue without it", "Open the store");
         }},
        {"dialog_log.png",
         []
         {
             // The tags and the entity are there so that the written picture shows whether the log
             // text is drawn literally.
             return std::make_unique<PellamarLogWindow> (
                 "Log Window", "Log file",
                 "VandrelProcess::VandrelProcess\nMainTreatment::savePreset \n<b>not markup</b> &amp;\n", "Close");
         }},
        {"dialog_connection.png", [] { return std::make_unique<CheckInternetWindow> (0); }},
        {"dialog_no_connection.png", [] { return std::make_unique<CheckInternetWindow> (1); }},
        {"dialog_about.png", [] { return std::make_unique<AboutWindow>(); }},
        {"dialog_hotkeys.png", [] { return std::make_unique<HotkeysWindow>(); }},
        {"dialog_arcade_conversion.png", [] { return std::make_unique<ConvertArcadeWindow>(); }},
    };
}

// Every window keeps 610 x 453 and its frame at each GUI scale, centred in
// the editor; at the middle scale it is also written out for a person to look at.
TEST_F (DialogTest, EveryDialogKeepsItsSizeAtEveryGuiScale)
{
    for (const float scale : {0.5f, 0.75f, 1.0f})
        for (const auto& c : everyWindow())
        {
            SCOPED_TRACE (juce::String (c.snapshotName) + " at " + juce::String (scale));
            // The editor has to be replaced before show(), since the window becomes a child of
            // whatever mpEditor holds at that moment.
            mpEditor = std::make_unique<dialogtest::TestEditor> (scale, mResults);
            auto& window = show (c.make());

            EXPECT_EQ (window.getWidth(), 610);
            EXPECT_EQ (window.getHeight(), 453);
            // The upper banner takes 95 rows and the main area 310, which leaves 453 - 95 - 310 =
            // 48 for the bottom banner.
            EXPECT_EQ (window.getMainComponent().getBounds(), juce::Rectangle<int> (0, 95, 610, 310));
            EXPECT_EQ (window.getParentComponent(), mpEditor.get());
            // One pixel of tolerance covers rounding: with a height of 453 the exact middle falls
            // on half a pixel.
            EXPECT_NEAR (window.getBounds().getCentreX(), mpEditor->getWidth() / 2, 1);
            EXPECT_NEAR (window.getBounds().getCentreY(), mpEditor->getHeight() / 2, 1);

            if (scale == 0.75f)
                snapshot (window, c.snapshotName);
            // The dialog is ended and its pending messages are run before the next round replaces
            // the editor, so no modal window outlives its parent.
            answerModal (0);
            pumpMessages (5);
        }
}

// Uses a window that keeps both its social links and its help row, because every part is expected
// to be visible.
TEST_F (DialogTest, TheFrameHasItsBannersLinksAndVersion)
{
    auto& window = show (std::make_unique<HotkeysWindow>());
    struct Part
    {
        const char* name;
        juce::Rectangle<int> bounds; // in its parent
        // The parent is checked by name as well, since the bounds mean nothing without knowing
        // which component they are relative to.
        const char* parent;
    };
    // The three bands stack without gaps: 0 to 95, 95 to 405 and 405 to 453. The social buttons
    // are 32 wide and 40 apart, so the last one ends at 570 + 32 = 602, inside the width of 610.
    const Part parts[] = {
        {"Upper banner", {0, 0, 610, 95}, "Hotkeys"},
        {"Main area", {0, 95, 610, 310}, "Hotkeys"},
        {"Bottom banner", {0, 405, 610, 48}, "Hotkeys"},
        {"Logo", {10, 10, 300, 80}, "Upper banner"},
        {"Social 1", {450, 30, 32, 32}, "Upper banner"},
        {"Social 2", {490, 30, 32, 32}, "Upper banner"},
        {"Social 3", {530, 30, 32, 32}, "Upper banner"},
        {"Social 4", {570, 30, 32, 32}, "Upper banner"},
        {"Create a support ticket", {410, 12, 180, 24}, "Bottom banner"},
        {"Search the Pellamar knowledge base", {130, 12, 260, 24}, "Bottom banner"},
        {"Need Help", {30, 12, 80, 20}, "Bottom banner"},
        {"mVersionLabel", {42, 31, 50, 15}, "Bottom banner"},
    };
    for (const auto& part : parts)
    {
        // The search goes below the direct children: "Logo" is found from the window although it
        // sits in the upper banner.
        auto* child = findChild (window, part.name);
        ASSERT_NE (child, nullptr) << part.name;
        EXPECT_EQ (child->getBounds(), part.bounds) << part.name;
        ASSERT_NE (child->getParentComponent(), nullptr) << part.name;
        EXPECT_EQ (child->getParentComponent()->getName(), part.parent) << part.name;
        // isVisible() reports the component's own flag only, so a hidden banner would show up in
        // the banner's own row, not in those of its children.
        EXPECT_TRUE (child->isVisible()) << part.name;
    }

    auto* version = findChild<juce::Label> (window, "mVersionLabel");
    // Compared literally, so a change of the displayed version has to be made here too.
    EXPECT_EQ (version->getText(), "v.4.4.4");
    EXPECT_EQ (findChild<juce::Label> (window, "Need Help")->getText(), "Need Help?");
    auto* support = findChild<juce::TextButton> (window, "Create a support ticket");
    EXPECT_EQ (support->findColour (juce::TextButton::buttonColourId), juce::Colour (0xff411385));
    EXPECT_EQ (support->findColour (juce::TextButton::textColourOffId), juce::Colours::white);
    EXPECT_FALSE (window.getWantsKeyboardFocus());

    // Dark banners around a white main area.
    const auto image = snapshot (window, "dialog_frame.png");
    // Both points avoid the banners' contents: (200, 5) lies above the logo, which starts at y =
    // 10, and (5, 450) lies left of the help label, which starts at x = 30.
    for (const auto at : {juce::Point<int> (200, 5), juce::Point<int> (5, 450)})
        EXPECT_LT (image.getPixelAt (at.x, at.y).getBrightness(), 0.35f) << at.toString();
    EXPECT_EQ (image.getPixelAt (5, 200), juce::Colours::white);
}

// Clicks every link in one and the same dialog, so a link that closed it would also break the
// cases after it.
TEST_F (DialogTest, FrameLinksOpenTheirPagesAndLeaveTheDialogModal)
{
    auto& window = show (std::make_unique<AboutWindow>());
    struct Case
    {
        const char* button;
        PellamarDialogWindow::Link link;
    };
    const Case cases[] = {
        {"Create a support ticket", PellamarDialogWindow::Link::support},
        {"Search the Pellamar knowledge base", PellamarDialogWindow::Link::knowledgeBase},
        {"Logo", PellamarDialogWindow::Link::home},
        {"Social 1", PellamarDialogWindow::Link::social1},
        {"Social 2", PellamarDialogWindow::Link::social2},
        {"Social 3", PellamarDialogWindow::Link::social3},
        {"Social 4", PellamarDialogWindow::Link::social4},
    };
    // Filled in click order and compared as a whole after the loop, so a link that opens nothing,
    // opens twice or opens another link's page is caught.
    juce::StringArray expected;
    for (const auto& c : cases)
    {
        auto* button = findChild<juce::Button> (window, c.button);
        ASSERT_NE (button, nullptr) << c.button;
        click (*button);
        // Lets anything the click has posted run before the modal state is checked.
        pumpMessages (20);
        expected.add (PellamarDialogWindow::getLinkTarget (c.link));
        EXPECT_EQ (topModal(), &window) << c.button;
    }
    EXPECT_EQ (mOpened, expected);
    // No link may count as an answer to the dialog.
    EXPECT_TRUE (mResults.empty());

    // The help pages carry their page names and queries; every target is a
    // different https page.
    EXPECT_TRUE (expected[0].endsWith ("/index.php?a=add")) << expected[0];
    // The indices follow the order of the cases above: 0 is the support link, 1 the knowledge
    // base. Reordering the cases means changing them here.
    EXPECT_TRUE (expected[1].endsWith ("/knowledgebase.php?category=29")) << expected[1];
    for (int i = 0; i < expected.size(); ++i)
    {
        EXPECT_TRUE (expected[i].startsWith ("https://")) << expected[i];
        // indexOf() gives the first match, so a target at 5 that repeats the one at 2 would yield
        // 2 and fail.
        EXPECT_EQ (expected.indexOf (expected[i]), i) << expected[i];
    }
}

// Both calls come after show(), so hiding has to work on a window that is already on display.
TEST_F (DialogTest, HidingTheLinksLeavesOnlyTheLogoInTheBanners)
{
    auto& window = show (std::make_unique<HotkeysWindow>());
    window.hideHelpLinks();
    window.hideSocialLinks();

    const juce::StringArray banners ("Upper banner", "Bottom banner");
    // The comparison works both ways: the logo must stay visible and every other direct child must
    // be hidden, the version label and "Need Help" included.
    for (const auto& banner : banners)
        for (auto* child : findChild (window, banner)->getChildren())
            EXPECT_EQ (child->isVisible(), child->getName() == "Logo") << child->getName();
    snapshot (window, "dialog_links_hidden.png");
}

// Needs no test editor: the test builds its own parents to place them freely against the display's
// edges.
class CentreAndFitTest : public guitest::GuiTest
{
};

// The parent stands for an editor at that place on the screen (a component
// without a parent is where its bounds say).
TEST_F (CentreAndFitTest, TheDialogStaysCentredUnlessItLeavesItsDisplay)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    // The cases are laid out relative to this area, so they do not depend on where the display
    // lies. The area must be at least 1005 x 727 for the centred cases to fit: the narrow parent's
    // dialog ends at 500 - 105 + 610 = 1005, the wide parent's at 100 + 174 + 453 = 727.
    const auto area = display->userArea;

    struct Case
    {
        const char* what;
        juce::Rectangle<int> parent;
        juce::Point<int> expected; // in the parent
    };
    // The wide parent gives (1000 - 610) / 2 = 195 and (800 - 453) / 2 = 173.5, expected as 174.
    // Overhanging the parent to the left or above is accepted, hence -105 and -76. Once the right
    // or lower display edge is crossed, both coordinates become 0, even the one that would have
    // fitted. Touching the edge exactly does not count as crossing.
    const Case cases[] = {
        {"wide parent", {area.getX() + 100, area.getY() + 100, 1000, 800}, {195, 174}},
        {"parent narrower than the dialog", {area.getX() + 500, area.getY() + 300, 400, 300}, {-105, -76}},
        {"beyond the left and upper edges only", {area.getX(), area.getY(), 400, 300}, {-105, -76}},
        {"beyond the right edge", {area.getRight() - 500, area.getY() + 100, 800, 600}, {0, 0}},
        {"beyond the lower edge", {area.getX() + 100, area.getBottom() - 400, 800, 600}, {0, 0}},
        {"right edge exactly at the display's", {area.getRight() - 610, area.getY() + 100, 610, 600}, {0, 74}},
        {"parent without width", {area.getX() + 100, area.getY() + 100, 0, 600}, {0, 0}},
    };
    for (const auto& c : cases)
    {
        juce::Component parent;
        parent.setBounds (c.parent);
        HotkeysWindow window;
        parent.addAndMakeVisible (window);
        // A position that no case expects. The cases expecting (0, 0) would otherwise pass even if
        // centreAndFit did nothing.
        window.setTopLeftPosition (7, 9);

        window.centreAndFit (0.5f, 0.5f);
        EXPECT_EQ (window.getPosition(), c.expected) << c.what;
        // Fitting moves the dialog but never shrinks it, even in a parent of 400 x 300.
        EXPECT_EQ (window.getWidth(), 610) << c.what;
        EXPECT_EQ (window.getHeight(), 453) << c.what;
    }

    // Without a parent the dialog is centred on the display.
    HotkeysWindow alone;
    alone.centreAndFit (0.5f, 0.5f);
    EXPECT_NEAR (alone.getBounds().getCentreX(), area.getCentreX(), 1);
    EXPECT_NEAR (alone.getBounds().getCentreY(), area.getCentreY(), 1);
}
} // namespace
