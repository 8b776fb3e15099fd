/*
 * Checks the frame of the store page: its geometry at three scales, its named children, the texts
 * it derives, the welcome dialog, the painted rating and what remains when the page is deleted.
 * The tests get a page from the fixture's open(), look children up by component name and compare
 * them with tables of expected values. State the page reads while it is built, such as the sign-in
 * stage, the preset path and the welcome flags, is set before open(). A page reference ends with
 * close(), so loops close one page before opening the next. Posted work, such as a triggered
 * click, needs messages pumped.
 */
#include "ui/store/StorePageFixture.h"

#include "presets/MainTreatment.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/VandrelAnimButton.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"
#include "ui/toolkit/VandrelVUMeter.h"

namespace
{
using storetest::scaledRect;

class StorePageFrame : public storetest::StorePageTest
{
};

// The page's layout at each scale: its size, the preview panel's, and every
// child placed by design rectangle.
TEST_F (StorePageFrame, TakesThePagePictureSizeAndPlacesEveryChildAtEachScale)
{
    struct Scale
    {
        float scale;
        int width, height, previewHeight;
        int shortRows, cabinetRows, scrollBar;
    };
    // The page sizes are written out because they do not follow the rounding used for the
    // children: 950 at 0.75 is 712.5 and the page has 713, where rounding to even would give 712.
    // The row heights do follow it: 37 at 0.5 is 18.5 and gives 18, and at 0.75 it is 27.75 and
    // gives 28.
    const Scale scales[] = {
        {0.5f, 976, 475, 350, 18, 32, 12}, {0.75f, 1464, 713, 525, 28, 48, 18}, {1.0f, 1951, 950, 700, 37, 64, 24}};
    // Rectangles in full-scale pixels. scaledRect turns them into the expected bounds for the
    // scale under test, so one table serves the three pages.
    struct Placed
    {
        const char* name;
        int x, y, w, h;
    };
    const Placed placed[] = {{"Preset Combo Box", 104, 194, 136, 22},
                             {"Cart List Box", 1109, 741, 410, 185},
                             {"Category List Box", 105, 741, 507, 185},
                             {"Cab List Box", 654, 416, 413, 512},
                             {"Back To List", 657, 96, 66, 40},
                             {"Previous Cab", 660, 262, 41, 93},
                             {"Next Cab", 1031, 262, 41, 93},
                             {"Preview Title", 724, 100, 281, 53},
                             {"Preview Description", 663, 150, 407, 180},
                             {"Cab Description", 669, 560, 403, 280},
                             {"Cab Price", 995, 470, 76, 20},
                             {"Cart Discount", 1517, 743, 193, 51},
                             {"Cart Total", 1513, 827, 193, 100},
                             // Sized by their pictures.
                             {"Compare", 122, 108, 109, 33},
                             {"Save Button", 118, 246, 109, 32},
                             {"Online Component", 1689, 2, 182, 75},
                             {"Infos Button", 1715, 128, 123, 31},
                             {"Size Button0", 1716, 176, 43, 29},
                             {"Size Button1", 1755, 176, 43, 29},
                             {"Size Button2", 1794, 176, 43, 29},
                             {"Download", 806, 404, 103, 95},
                             {"Add", 661, 473, 119, 30},
                             {"Add Pack", 801, 350, 119, 30},
                             {"Empty Cart", 1742, 796, 111, 32},
                             {"Check Out", 1742, 870, 113, 67},
                             {"Discount Help Button", 1690, 712, 24, 24}};

    for (const auto& row : scales)
    {
        SCOPED_TRACE (row.scale);
        auto& page = open (row.scale);
        EXPECT_EQ (page.getWidth(), row.width);
        EXPECT_EQ (page.getHeight(), row.height);
        EXPECT_EQ (frame()->getWidth(), row.width);
        EXPECT_EQ (frame()->getHeight(), row.height);
        // 1900 pixels wide at every scale, wider than the smaller pages.
        EXPECT_EQ (page.getPreviewPanel()->getBounds(), juce::Rectangle<int> (0, 0, 1900, row.previewHeight));

        for (const auto& p : placed)
        {
            SCOPED_TRACE (p.name);
            auto* child = findChild (page, p.name);
            // A missing child ends the whole test, since the next check would read through a null
            // pointer. A wrong rectangle is recorded and the loop goes on.
            ASSERT_NE (child, nullptr);
            EXPECT_EQ (child->getBounds(), scaledRect (p.x, p.y, p.w, p.h, row.scale));
        }
        // The cart and category lists share the short rows, and the cabinet list, whose rows carry
        // pictures, has the tall ones.
        EXPECT_EQ (page.getCartListBox()->getRowHeight(), row.shortRows);
        EXPECT_EQ (page.getCategoryListBox()->getRowHeight(), row.shortRows);
        EXPECT_EQ (page.getCabListBox()->getRowHeight(), row.cabinetRows);
        for (auto* list : {page.getCartListBox(), page.getCategoryListBox(), page.getCabListBox()})
        {
            EXPECT_EQ (list->getViewport()->getScrollBarThickness(), row.scrollBar);
            EXPECT_FALSE (list->getViewport()->isHorizontalScrollBarShown());
        }
        // The update panel: half its picture at every scale, centred, hidden.
        auto* panel = page.getUpdatePanel();
        ASSERT_NE (panel, nullptr);
        // The panel keeps this size on the smallest page too, where its 434 pixels still fit into
        // a height of 475.
        EXPECT_EQ (panel->getWidth(), 554);
        EXPECT_EQ (panel->getHeight(), 434);
        // An odd page width such as 1951 has no whole-pixel centre for a panel 554 wide, so one
        // pixel of difference either way is accepted.
        EXPECT_LE (std::abs (panel->getBounds().getCentreX() - page.getWidth() / 2), 1);
        EXPECT_LE (std::abs (panel->getBounds().getCentreY() - page.getHeight() / 2), 1);
        EXPECT_FALSE (panel->isVisible());
        // The stars share one row and one size, so just their x position comes from a table.
        for (int i = 0; i < VendariaEditor::kNumRatingStars; ++i)
            EXPECT_EQ (page.getRatingStar (i)->getBounds(),
                       scaledRect (VendariaEditor::kStarX[i], VendariaEditor::kStarY, 28, 26, row.scale));
        close();
    }
}

// The rounding cases spelled out: halves go to the even neighbour.
TEST_F (StorePageFrame, RoundsHalvesToEvenAtHalfAndThreeQuarterScale)
{
    auto& small = open (0.5f);
    // The design size of 41 by 93 becomes 20.5 by 46.5 and is expected as 20 by 46, since both
    // halves go down to the even number. Rounding halves up would give 21 by 47.
    EXPECT_EQ (findChild (small, "Previous Cab")->getBounds(), juce::Rectangle<int> (330, 131, 20, 46));
    EXPECT_EQ (findChild (small, "Preset Combo Box")->getBounds(), juce::Rectangle<int> (52, 97, 68, 11));
    // Literal positions, not values worked out from kStarX, so an error in scaledRect, on which
    // the layout test rests, would show here.
    const int starX[] = {460, 474, 488, 502, 517};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (small.getRatingStar (i)->getBounds(), juce::Rectangle<int> (starX[i], 443, 14, 13));
    close();

    auto& medium = open (0.75f);
    // The rule goes both ways in one rectangle: y is 194 * 0.75 = 145.5 and goes up to 146, while
    // the height is 22 * 0.75 = 16.5 and goes down to 16.
    EXPECT_EQ (findChild (medium, "Preset Combo Box")->getBounds(), juce::Rectangle<int> (78, 146, 102, 16));
}

// A scale the page has no picture for keeps the picture and the sizes it had.
TEST_F (StorePageFrame, AnUnknownScaleKeepsThePagePicture)
{
    auto& page = open (0.75f);
    // No page picture exists for 0.6, so the page and the preview height stay those of 0.75. The
    // download button takes the new scale all the same, so page and button can differ in scale
    // after this call.
    page.setGuiScale (0.6f);
    EXPECT_EQ (page.getWidth(), 1464);
    EXPECT_EQ (page.getHeight(), 713);
    EXPECT_EQ (page.miPreviewHeight, 525);
    EXPECT_FLOAT_EQ (page.getDownloadButton()->getScale(), 0.6f);
}

TEST_F (StorePageFrame, BuildsEveryChildWithItsNameTextAndListeners)
{
    // Without an argument the page opens at full scale, which is why the third size button is the
    // pressed one below.
    auto& page = open();
    struct Tip
    {
        const char* name;
        const char* tooltip;
        // A new page starts in the list view, so the buttons that act on a single cabinet start
        // hidden, while those for the whole category and the cart are shown.
        bool visibleInListView;
    };
    const Tip tips[] = {{"Download", "Download and listen to this cabinet", false},
                        {"Add", "Add this cabinet to cart", false},
                        {"Add Pack", "Add all these cabinets to cart", true},
                        {"Empty Cart", "Empty the shopping cart list", true},
                        {"Check Out", "Check out this command", true},
                        {"Back To List", "Go back to the cabinet list", false},
                        {"Previous Cab", "See previous cabinet description", false},
                        {"Next Cab", "See next cabinet description", false}};
    for (const auto& t : tips)
    {
        SCOPED_TRACE (t.name);
        auto* button = findChild<juce::Button> (page, t.name);
        ASSERT_NE (button, nullptr);
        EXPECT_EQ (button->getTooltip(), t.tooltip);
        EXPECT_EQ (button->isVisible(), t.visibleInListView);
        EXPECT_EQ (button->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
    }
    for (int i = 0; i < 5; ++i)
    {
        auto* star = page.getRatingStar (i);
        EXPECT_EQ (star->getTooltip(), "Rate this cabinet " + juce::String (i + 1) + "/5");
        // A new page shows a list and no single cabinet, and its stars do not take clicks.
        EXPECT_FALSE (star->isEnabled());
        // juce::Image compares the shared pixel data and not the content, so the button has to use
        // the very picture the page keeps; an equal copy would fail.
        EXPECT_TRUE (star->getImage() == page.mStarImage);
    }
    // The store button shows pressed; the size buttons show the size in use.
    EXPECT_TRUE (findChild<juce::Button> (page, "Vendaria Button")->getToggleState());
    for (int i = 0; i < 3; ++i)
    {
        auto* size = page.getGuiSizeButton (i);
        EXPECT_EQ (size->getToggleState(), i == 2);
        // The property holds the button's own index, 0 to 2, in the order of the scales 0.5, 0.75
        // and 1.0.
        EXPECT_EQ ((int)size->getProperties()["GuiSizeButton"], i);
    }
    // The help button only shows its tooltip.
    auto* help = findChild<juce::Button> (page, "Discount Help Button");
    EXPECT_FALSE (help->getWantsKeyboardFocus());
    // Descriptions are read-only texts with word wrap.
    for (auto* name : {"Preview Description", "Cab Description"})
    {
        auto* text = findChild<juce::TextEditor> (page, name);
        ASSERT_NE (text, nullptr);
        EXPECT_TRUE (text->isReadOnly());
        EXPECT_FALSE (text->isCaretVisible());
        EXPECT_TRUE (text->isMultiLine());
        // The preview text belongs to the list view the page starts in, the cabinet text to the
        // other view, so just the first is visible.
        EXPECT_TRUE (text->isVisible() == (juce::String (name) == "Preview Description"));
    }
    // The preview panel shows its meters and hangs below the page's own children.
    EXPECT_TRUE (page.getPreviewPanel()->isVisible());
    EXPECT_EQ (page.getPreviewPanel()->mpParentEditor, &page);
    for (auto* meter : page.getPreviewPanel()->mpMeters)
        EXPECT_TRUE (meter->isVisible());
}

TEST_F (StorePageFrame, TheOnlineIndicatorFollowsTheFinishedSignIn)
{
    struct Case
    {
        int runStage, status;
        bool reachable;
        bool online;
    };
    // At run stage 2 the status decides and the reachable flag is ignored; at stage 1 it is the
    // other way round. The rows pair a status with the flag that points the opposite way, so
    // reading the wrong source changes the picture.
    const Case cases[] = {
        {2, ConnectThread::kStatusNoReply, true, false},   // the finished run decides
        {2, 1, true, false},                               // an error reply
        {2, 2, false, true},                               // refused: the store answered
        {2, ConnectThread::kStatusSignedIn, false, true},  //
        {1, ConnectThread::kStatusSignedIn, false, false}, // still running: the last reply decides
        {1, ConnectThread::kStatusNoReply, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.runStage) + " " + juce::String (c.status) + " " +
                      juce::String ((int)c.reachable));
        // Set before open(), because the indicator is checked right after the page is built, with
        // no message pumped in between.
        gConnectThread.miRunStage = c.runStage;
        gConnectThread.miStatus = c.status;
        gbServerReachable = c.reachable;
        auto& page = open();
        EXPECT_TRUE (page.getOnlineIndicator()->getImage() == (c.online ? page.mOnlineImage : page.mOfflineImage));
        close();
    }
}

TEST_F (StorePageFrame, ThePresetBoxShowsTheCurrentFileAndLongNamesAsTooltip)
{
    struct Case
    {
        const char* fileName;
        const char* tooltip;
    };
    // The limit lies between 15 and 16 characters, counted without the extension: the first name
    // has 15 and gets no tooltip, the second has 16 and gets its full name as one.
    const Case cases[] = {{"Fifteen chars 1.vdr", ""}, {"Sixteen chars 12.vdr", "Sixteen chars 12"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.fileName);
        const auto file = makeFile (juce::String ("presets/") + c.fileName);
        // The treatment holds the full path; the box shows the file name without its folder and
        // extension.
        processor().mpMainTreatment->msPresetFile = file.getFullPathName();
        auto& page = open();
        auto* box = findChild<VandrelComboBox> (page, "Preset Combo Box");
        ASSERT_NE (box, nullptr);
        EXPECT_EQ (box->getText(), file.getFileNameWithoutExtension());
        EXPECT_EQ (box->getTooltip(), c.tooltip);
        close();
    }
}

TEST_F (StorePageFrame, PresetNamesAreCutAtTheLastSeparatorAndDot)
{
    struct Case
    {
        const char* path;
        const char* shown;
    };
    // Both kinds of slash count as separators. The dot is looked for behind the last separator, so
    // the one in folder.v2 does not cut anything off noext. A dot in first place begins the name
    // and not an extension, so .hidden stays whole. An empty path gives an empty name.
    const Case cases[] = {{"C:\\Presets\\Clean.vdr", "Clean"},
                          {"/home/u/presets/Crunch 2.preset", "Crunch 2"},
                          {"folder.v2\\noext", "noext"},
                          {"folder\\.hidden", ".hidden"},
                          {"Lead.vdr", "Lead"},
                          {"plain", "plain"},
                          {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ (VendariaEditor::presetDisplayName (c.path), c.shown) << c.path;
}

TEST_F (StorePageFrame, PricesHaveTwoDecimalsWithHalvesRoundedUp)
{
    struct Case
    {
        double value;
        const char* text;
    };
    // 0.125 is exact in binary and so a true half: it has to give 0.13, where rounding to the even
    // digit would give 0.12. Negative halves move away from zero, so -0.125 gives -0.13. The float
    // 29.9f widens to about 29.8999996 and still reads 29.90. Large amounts get no thousands
    // separator.
    const Case cases[] = {{30.0, "30.00"},           {0.125, "0.13"}, {(double)29.9f, "29.90"}, {0.0, "0.00"},
                          {0.005, "0.01"},           {-2.5, "-2.50"}, {-0.125, "-0.13"},        {59.8, "59.80"},
                          {1234567.0, "1234567.00"}, {0.994, "0.99"}};
    for (const auto& c : cases)
        EXPECT_EQ (VendariaEditor::formatAmount (c.value), c.text) << c.value;
}

// The welcome comes with the first store page of the process while the
// setting is on, and never otherwise.
TEST_F (StorePageFrame, ShowsTheWelcomeOncePerProcessAndNeverWithTheSettingOff)
{
    struct Case
    {
        bool settingOn;
        bool shownBefore;
        bool shows;
    };
    const Case cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int)c.settingOn) + " " + juce::String ((int)c.shownBefore));
        // Both values are read when the page opens, so they are set first. The dialog needs the
        // setting on and the process-wide flag still clear.
        gbVendariaWelcomeShown = c.shownBefore;
        processor().mbShowWelcomeVendariaWindow = c.settingOn;
        auto& page = open();
        auto* welcome = dynamic_cast<PellamarMessageWindow*> (page.mpCurrentWindow.get());
        EXPECT_EQ (welcome != nullptr, c.shows);
        // The flag goes up when the dialog is shown and is left alone otherwise: with the setting
        // off and the flag clear, it stays clear.
        EXPECT_EQ (gbVendariaWelcomeShown, c.shownBefore || c.shows);
        if (welcome != nullptr)
        {
            EXPECT_EQ (welcome->getName(), "Welcome");
            EXPECT_EQ (topModal(), welcome);
            EXPECT_TRUE (welcome->isVisible());
            EXPECT_EQ (page.mpModalManager != nullptr ? page.mpModalManager->miWindowType : -1,
                       VendariaEditor::kWindowWelcome);
            auto* toggle = findChild<juce::ToggleButton> (*welcome, "Don't Show again");
            ASSERT_NE (toggle, nullptr);
            EXPECT_EQ (toggle->getPosition(), juce::Point<int> (50, 250));
            EXPECT_FALSE (page.isWelcomeDontShowAgainOn());
            // Changed without notification, so the page's answer on the next line has to come from
            // the toggle's state and not from a listener that was called.
            toggle->setToggleState (true, juce::dontSendNotification);
            EXPECT_TRUE (page.isWelcomeDontShowAgainOn());
            // "OK" with the toggle on turns the setting off for good.
            ASSERT_NE (welcome->getButton(), nullptr);
            welcome->getButton()->triggerClick();
            // triggerClick posts the click, so the setting changes later, from the message loop.
            // The wait gives up after two seconds.
            EXPECT_TRUE (pumpUntil ([this] { return !processor().mbShowWelcomeVendariaWindow; }, 2000));
            EXPECT_EQ (topModal(), nullptr);
        }
        close();

        // A second page of the same process shows none.
        auto& again = open();
        // After the first case two things hold the dialog back, the raised flag and the setting
        // that OK turned off. In the other two cases one of them was enough from the start.
        EXPECT_EQ (dynamic_cast<PellamarMessageWindow*> (again.mpCurrentWindow.get()), nullptr);
        close();
    }
}

TEST_F (StorePageFrame, TheWelcomeSaysWhatThePreviewCannotDo)
{
    const auto text = VendariaEditor::welcomeText();
    // fromTokens takes its break characters as a set of single characters, so splitting at the
    // double line end directly would also cut the list of limitations at its single ones. The
    // blank lines are first turned into one character that does not occur in the text.
    const auto paragraphs = juce::StringArray::fromTokens (text.replace ("\n\n", "\x01"), "\x01", "");
    ASSERT_EQ (paragraphs.size(), 3);
    EXPECT_TRUE (paragraphs[0].startsWith ("You can browse the whole Pellamar cabinet library"));
    EXPECT_EQ (paragraphs[1], "This mode has the following limitations:\n"
                              "- Low Cut, EQ, Exciter and Compressor effects are inactive.\n"
                              "- You can only test one cabinet and one microphone at a time.");
    EXPECT_EQ (paragraphs[2], "Have a nice visit !");
    EXPECT_STREQ (VendariaEditor::kWelcomeTitle, "Welcome to La Vendaria, the in-app Pellamar Store");
}

// The frame deletes the page while its welcome is modal (a host closing the
// window): the dialog's end reaches nothing, and the look the page installed
// stays usable as the process default.
TEST_F (StorePageFrame, DeletingThePageWhileADialogIsModalLeavesNothingBehind)
{
    // With the flag clear and the setting on, open() comes back with the welcome already modal and
    // held by the page.
    gbVendariaWelcomeShown = false;
    processor().mbShowWelcomeVendariaWindow = true;
    auto& page = open();
    ASSERT_NE (page.mpCurrentWindow, nullptr);
    ASSERT_EQ (topModal(), page.mpCurrentWindow.get());
    auto* pageLook = page.getPageLookAndFeel();
    // The page replaces JUCE's process-wide default look, so components made after the page has
    // gone still draw through the look it leaves behind.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), pageLook);

    close();
    EXPECT_EQ (topModal(), nullptr);
    // The default is still a live look: drawing with it works.
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    EXPECT_EQ (look.findColour (juce::TextButton::buttonColourId),
               juce::Colour (VandrelLookAndFeel::kTextButtonColour));
    // This button has no parent and no look of its own, so it falls back to the default look, and
    // painting it calls into that object.
    juce::TextButton button ("after the page");
    button.setSize (60, 20);
    juce::Image image (juce::Image::ARGB, 60, 20, true);
    juce::Graphics g (image);
    button.paintEntireComponent (g, false);
    // Gives messages left over from the dialog's end a chance to arrive while the page no longer
    // exists.
    pumpMessages (50);
}

// A size-button reset posted by a declined size change does nothing once the
// page is gone, and puts the buttons back while it lives.
TEST_F (StorePageFrame, APostedSizeButtonResetIsSafeAfterThePageHasGone)
{
    auto& page = open (0.75f);
    // The state a declined change leaves: the third button is pressed while the page is still at
    // 0.75, whose button is the second.
    page.getGuiSizeButton (2)->setToggleState (true, juce::dontSendNotification);
    page.postUpdateGuiSizeButtons();
    pumpMessages (30);
    EXPECT_TRUE (page.getGuiSizeButton (1)->getToggleState());
    EXPECT_FALSE (page.getGuiSizeButton (2)->getToggleState());

    close();
    // The page is closed before the test pumps again, so the posted reset can come up for delivery
    // when its page is already deleted.
    open (0.75f).postUpdateGuiSizeButtons();
    close();
    pumpMessages (30);
    SUCCEED();
}

// The rating is painted as one filled star per point, in the cabinet view
// only, and not at all for a rate outside 1 to 5.
TEST_F (StorePageFrame, PaintsOneFilledStarPerRatingPoint)
{
    setStoreCabinets ({storetest::cabItem (11, "Rated")});
    auto& page = open();
    page.maCategories = {storetest::category ("One", {11})};
    page.selectCategory (0);
    // Paints the page's own layer: calling paint() directly leaves the children out, so the star
    // buttons cannot cover the filled stars.
    auto paintWith = [&page] (int rate)
    {
        // Written after showCabinet, which chooses the current cabinet record and would replace
        // the rate.
        page.mCurrentCabItem.miRate = rate;
        juce::Image image (juce::Image::ARGB, page.getWidth(), page.getHeight(), true);
        juce::Graphics g (image);
        page.paint (g);
        return image;
    };
    auto differs = [] (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };
    struct Case
    {
        bool cabinetView;
        int rate;
        int filled;
    };
    // A rate of 6 is not cut down to five stars but gives none, as does -2. The last row has a
    // valid rate and still expects none, because the list view is shown.
    const Case cases[] = {{true, 3, 3}, {true, 1, 1}, {true, 5, 5}, {true, 6, 0}, {true, -2, 0}, {false, 4, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int)c.cabinetView) + " rate " + juce::String (c.rate));
        page.showCabinet (c.cabinetView ? 0 : -1, false);
        // Rate 0 gives the same page without filled stars, so the two pictures differ by the
        // rating alone and no star colour has to be known here.
        const auto unrated = paintWith (0);
        const auto rated = paintWith (c.rate);
        // With rate 3 the areas of stars 0, 1 and 2 have to differ and those of 3 and 4 have to be
        // equal, which also catches a star painted outside its place.
        for (int k = 0; k < VendariaEditor::kNumRatingStars; ++k)
            EXPECT_EQ (
                differs (unrated, rated, scaledRect (VendariaEditor::kStarX[k], VendariaEditor::kStarY, 28, 26, 1.0f)),
                k < c.filled)
                << "star " << k + 1;
    }
}

// The page a host sees, with a cabinet shown, at each scale: for people.
TEST_F (StorePageFrame, SnapshotsWithACabinetShown)
{
    // Cabinets to buy are listed before bought ones, so Brit Stack 412 is row 0 and the one shown.
    setStoreCabinets ({storetest::cabItem (11, "Brit Stack 412", false, 29.9f),
                       storetest::cabItem (12, "Blue Wave 212", true, 24.9f)});
    gInternetInfosThread.gaStoreCategories = {storetest::category ("British", {11, 12}, 1)};
    for (float scale : {0.5f, 0.75f, 1.0f})
    {
        auto& page = open (scale);
        page.maCategories = gInternetInfosThread.gaStoreCategories;
        page.getCategoryListBox()->updateContent();
        page.selectCategory (0);
        page.showCabinet (0, false);
        page.mCurrentCabItem.miRate = 4;
        // Children draw over their parent, so the star buttons are hidden to leave the four
        // painted stars in view.
        for (int i = 0; i < 5; ++i)
            page.getRatingStar (i)->setVisible (false);
        pumpMessages (30);
        const auto image = snapshot (*frame(), "store_page_" + juce::String (scale, 2) + ".png");
        EXPECT_EQ (image.getWidth(), page.getWidth());
        if (scale == 1.0f)
        {
            processor().mCart.add (gInternetInfosThread.gaStoreCabItems[0]);
            // The cart was changed directly in the processor, so its list box has to be told to
            // read the rows again.
            page.getCartListBox()->updateContent();
            page.showCabinet (-1, true);
            pumpMessages (30);
            snapshot (*frame(), "store_page_list_1.00.png");
            processor().mCart.clear();
        }
        close();
    }
}
} // namespace
