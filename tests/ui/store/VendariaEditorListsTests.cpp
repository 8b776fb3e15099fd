/*
 * Checks what the page lists and how its two views follow the choice of a category or a cabinet,
 * first with hand-made records and at the end against a local store server. selectCategory() fills
 * the page's cabinet array with the records the browser's filter lets through, and showCabinet()
 * switches between the list view, row -1, and a single cabinet. The row tests paint into images
 * and ask the list models directly for areas, hits and components. The cart, the filter and the
 * preview cabinet belong to the processor and are prepared there.
 */
#include "ui/store/StorePageFixture.h"

#include "core/ProcessFolders.h"
#include "network/DownloadThread.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelAnimButton.h"
#include "ui/toolkit/VandrelDrawableButton.h"

namespace
{
using storetest::cabItem;
using storetest::category;

// juce::String's constructor from a plain char pointer expects ASCII, so these UTF-8 bytes have to
// go through fromUTF8.
const juce::String kEuro = juce::String::fromUTF8 ("\xe2\x82\xac");

class StorePageLists : public storetest::StorePageTest
{
protected:
    // The page with one category over the given store cabinets.
    VendariaEditor& openWith (const juce::Array<StoreCabItem>& items, const StoreCategory& record, float scale = 1.0f)
    {
        // The store records come first, since a category holds ids alone and choosing it looks the
        // cabinets up by those ids.
        setStoreCabinets (items);
        auto& page = open (scale);
        page.maCategories = {record};
        // A ListBox keeps its own row count and has to be told when the data behind its model
        // changes. No category is chosen here; the tests do that themselves.
        page.getCategoryListBox()->updateContent();
        return page;
    }

    static juce::StringArray namesOf (const juce::Array<StoreCabItem>& items)
    {
        juce::StringArray names;
        for (const auto& item : items)
            names.add (item.msName);
        return names;
    }

    juce::String searchLabelText (VendariaEditor& page) const
    {
        return page.getPreviewPanel()->mpSearchLabel->getText();
    }

    // One cabinet row painted at the page's scale, as the list paints it.
    juce::Image paintCabRow (VendariaEditor& page, int row, bool selected = false)
    {
        // Uses the list's current row size, so the row is laid out for the page's scale. The
        // painting also has an effect the click tests need: hitArea finds nothing in a row that
        // has not been painted.
        auto* list = page.getCabListBox();
        const int w = list->getVisibleRowWidth(), h = list->getRowHeight();
        // Starts out transparent, so pixels the row leaves alone read as alpha 0.
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        page.getCabListBoxModel()->paintListBoxItem (row, g, w, h, selected);
        return image;
    }
};

//==============================================================================
// Choosing a category.

// Ids without a record are skipped, cabinets the browser filters out are left
// out, and the count goes into the preview panel's label.
TEST_F (StorePageLists, ACategoryListsItsCabinetsThatTheBrowserLetsThrough)
{
    // Two of the four ids in play drop out for different reasons: 9 is in the category but has no
    // record, and 21 has a record but is not in the category.
    auto& page = openWith ({cabItem (5, "Vintage"), cabItem (14, "Oxford"), cabItem (21, "Other")},
                           category ("Classics", {5, 9, 14}));
    struct Case
    {
        const char* search;
        juce::StringArray listed;
        const char* label;
    };
    // The search ignores case, since vintage finds Vintage. The label keeps the plural for one
    // item as well.
    const Case cases[] = {{"", {"Oxford", "Vintage"}, "2 available items"},
                          {"vintage", {"Vintage"}, "1 available items"},
                          {"nothing like it", {}, "0 available items"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.search);
        setSearchText (c.search);
        // The list is made at the moment of choosing, so the same category is chosen again after
        // the search text has changed.
        page.selectCategory (0);
        EXPECT_EQ (namesOf (page.maCabItems), c.listed);
        EXPECT_EQ (searchLabelText (page), c.label);
        // The first listed cabinet becomes the current one. With an empty list the current cabinet
        // is an empty record, whose id is 0.
        EXPECT_EQ (page.mCurrentCabItem.miId, page.maCabItems.isEmpty() ? 0 : page.maCabItems[0].miId);
        EXPECT_EQ (page.mCurrentCategory.msCatName, "Classics");
        EXPECT_EQ (processor().miStoreSelectedCategory, 0);
    }
}

// Before the browser's first pass (or while one runs) nothing is listed and
// the label keeps its text; the next choice after the pass fills the list.
TEST_F (StorePageLists, NothingIsListedWhileTheBrowserHasNotFinishedAPass)
{
    auto& page = openWith ({cabItem (5, "Vintage")}, category ("Classics", {5}));
    // A text of the test's own, so that an untouched label can be told from one rewritten with a
    // count of 0.
    page.getPreviewPanel()->mpSearchLabel->setText ("before", juce::dontSendNotification);
    for (int state : {0, 1})
    {
        SCOPED_TRACE (state);
        processor().mFilterThread.miPassState = state;
        page.selectCategory (0);
        EXPECT_TRUE (page.maCabItems.isEmpty());
        EXPECT_EQ (page.mCurrentCabItem.miId, 0);
        EXPECT_EQ (searchLabelText (page), "before");
    }
    refilter (true);
    page.selectCategory (0);
    EXPECT_EQ (namesOf (page.maCabItems), juce::StringArray ("Vintage"));
}

TEST_F (StorePageLists, TheListShowsCabinetsToBuyFirstThenByNameIgnoringCase)
{
    struct Case
    {
        juce::Array<StoreCabItem> items;
        juce::StringArray listed;
    };
    // A third argument of true marks a cabinet as bought. In the first case alpha and beta lead
    // because they are still to buy, and the bought Alpha goes last, although by name alone it
    // would stand next to alpha.
    const Case cases[] = {
        {{cabItem (1, "beta"), cabItem (2, "Alpha", true), cabItem (3, "alpha")}, {"alpha", "beta", "Alpha"}},
        {{cabItem (1, "Zed", true), cabItem (2, "Amp", true)}, {"Amp", "Zed"}},
        {{cabItem (1, "Zed", true), cabItem (2, "Amp", true), cabItem (3, "Mid")}, {"Mid", "Amp", "Zed"}},
        // Names equal but for case keep the category's id order.
        {{cabItem (1, "Twin"), cabItem (2, "TWIN")}, {"Twin", "TWIN"}},
        {{cabItem (2, "TWIN"), cabItem (1, "Twin")}, {"TWIN", "Twin"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.listed.joinIntoString (","));
        // The ids keep the order in which the records are written, and the last two cases rest on
        // that: ids 1, 2 give Twin, TWIN and ids 2, 1 give TWIN, Twin. Equal names therefore keep
        // the category's order and are not sorted by id or by case.
        juce::Array<int> ids;
        for (const auto& item : c.items)
            ids.add (item.miId);
        auto& page = openWith (c.items, category ("All", ids));
        page.selectCategory (0);
        EXPECT_EQ (namesOf (page.maCabItems), c.listed);
        close();
    }
}

TEST_F (StorePageLists, ChoosingACategoryRowShowsItsListView)
{
    setStoreCabinets ({cabItem (1, "One"), cabItem (2, "Two")});
    auto& page = open();
    page.maCategories = {category ("First", {1}), category ("Second", {2})};
    page.getCategoryListBox()->updateContent();
    // Leaves the list view first, so the -1 expected below shows that choosing a row brought the
    // page back to it.
    page.showCabinet (0, false);
    // Goes through the list box and its model, the path of a user's choice, where the other tests
    // call selectCategory directly.
    page.getCategoryListBox()->selectRow (1);
    EXPECT_EQ (page.miCurrentCabIndex, -1);
    EXPECT_EQ (findChild<juce::Label> (page, "Preview Title")->getText(), "Second");
    EXPECT_EQ (namesOf (page.maCabItems), juce::StringArray ("Two"));
    EXPECT_EQ (page.getCabListBox()->getSelectedRow(), 0);
    // -1 changes nothing.
    page.selectCategory (-1);
    EXPECT_EQ (page.mCurrentCategory.msCatName, "Second");
    // An index past the categories gives the empty category.
    page.selectCategory (7);
    // juce::Array returns a default-made element for an index outside its range, so the category
    // read for 7 has no name and no cabinets.
    EXPECT_TRUE (page.mCurrentCategory.msCatName.isEmpty());
    EXPECT_TRUE (page.maCabItems.isEmpty());
}

//==============================================================================
// The two views.

TEST_F (StorePageLists, TheViewsShowTheirOwnChildren)
{
    // The cabinet to buy is sorted first, so row 0 is ToBuy and row 1 is Owned, the reverse of the
    // order given here.
    auto& page = openWith ({cabItem (1, "Owned", true), cabItem (2, "ToBuy")}, category ("Mixed", {1, 2}, 1));
    page.selectCategory (0);
    const char* const listOnly[] = {"Preview Description", "Add Pack", "Cab List Box"};
    const char* const cabinetOnly[] = {"Cab Description", "Cab Price",    "Download",
                                       "Back To List",    "Previous Cab", "Next Cab"};
    struct Case
    {
        int row;
        bool addShown;
        const char* title;
    };
    // The list view comes first and again last, so going back has to hide what the cabinet view
    // had shown. The Add button appears for ToBuy and stays hidden for Owned, which is already
    // bought.
    const Case cases[] = {{-1, false, "Mixed"}, {0, true, "ToBuy"}, {1, false, "Owned"}, {-1, false, "Mixed"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.row);
        page.showCabinet (c.row, false);
        const bool list = c.row < 0;
        EXPECT_EQ (page.miCurrentCabIndex, c.row);
        // The processor keeps the shown row as well, in step with the page's own index and with
        // the same -1 for the list view.
        EXPECT_EQ (processor().miStoreShownCabinet, c.row);
        for (auto* name : listOnly)
            EXPECT_EQ (findChild (page, name)->isVisible(), list) << name;
        for (auto* name : cabinetOnly)
            EXPECT_EQ (findChild (page, name)->isVisible(), !list) << name;
        EXPECT_EQ (findChild (page, "Add")->isVisible(), c.addShown);
        EXPECT_TRUE (findChild (page, "Preview Title")->isVisible());
        EXPECT_EQ (findChild<juce::Label> (page, "Preview Title")->getText(), c.title);
        // Image equality means the same shared pixel data, so this holds if getInterfacePicture
        // hands out one kept picture per name; a newly loaded copy would not compare equal.
        EXPECT_TRUE (page.mBackgroundImage ==
                     getInterfacePicture (list ? "store_list_view.png" : "store_cabinet_view.png"));
    }
}

TEST_F (StorePageLists, ACabinetShowsItsDescriptionAndPrice)
{
    struct Case
    {
        float price;
        const char* shown;
    };
    // The records hold float prices: 29.9f lies slightly below 29.9 and still has to read 29.90,
    // and the exact half 0.125 goes up to 0.13.
    const Case cases[] = {{30.0f, "30.00"}, {0.125f, "0.13"}, {29.9f, "29.90"}, {0.0f, "0.00"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.shown);
        auto& page = openWith ({cabItem (3, "Priced", false, c.price)}, category ("One", {3}));
        page.selectCategory (0);
        page.showCabinet (0, false);
        EXPECT_EQ (findChild<juce::Label> (page, "Cab Price")->getText(), c.shown + kEuro);
        EXPECT_EQ (findChild<juce::TextEditor> (page, "Cab Description")->getText(), page.maCabItems[0].msDescription);
        close();
    }
}

// A row past the list shows the empty cabinet: price 0, the default picture.
TEST_F (StorePageLists, ARowPastTheListShowsAnEmptyCabinet)
{
    auto& page = openWith ({cabItem (3, "Only")}, category ("One", {3}));
    page.selectCategory (0);
    // The list has one row, so index 5 lies well past its end, and the page fills its fields from
    // an empty record with id 0.
    page.showCabinet (5, false);
    EXPECT_EQ (page.mCurrentCabItem.miId, 0);
    EXPECT_EQ (findChild<juce::Label> (page, "Cab Price")->getText(), "0.00" + kEuro);
    // 341 by 360 is the size of the default picture. The picture test further down uses the same
    // width as its sign that no file was used.
    EXPECT_EQ (page.mCabImage.getWidth(), 341);
    EXPECT_EQ (page.mCabImage.getHeight(), 360);
}

TEST_F (StorePageLists, BackToTheListSelectsTheCabinetShownLast)
{
    // The names are in sorted order already, so rows 0, 1 and 2 are A, B and C.
    auto& page = openWith ({cabItem (1, "A"), cabItem (2, "B"), cabItem (3, "C")}, category ("Three", {1, 2, 3}));
    page.selectCategory (0);
    page.getCabListBox()->updateContent();
    page.showCabinet (2, false);
    page.showCabinet (-1, true);
    // The row is found through the id of the current cabinet and not through a remembered row
    // number, which is why replacing that id with 99 below leaves no row selected.
    EXPECT_EQ (page.getCabListBox()->getSelectedRow(), 2);
    // Without the flag the first row is selected.
    page.showCabinet (2, false);
    page.showCabinet (-1, false);
    EXPECT_EQ (page.getCabListBox()->getSelectedRow(), 0);
    // A cabinet that is no longer in the list: no row.
    page.showCabinet (1, false);
    page.mCurrentCabItem.miId = 99;
    page.showCabinet (-1, true);
    EXPECT_EQ (page.getCabListBox()->getSelectedRow(), -1);
}

// The list takes its new rows before the selection is made: a row past the
// rows of the category shown before is selected all the same.
TEST_F (StorePageLists, TheListViewSelectsRowsPastThePreviousCategorysRows)
{
    setStoreCabinets ({cabItem (1, "A"), cabItem (2, "B"), cabItem (3, "C"), cabItem (4, "D")});
    auto& page = open();
    page.maCategories = {category ("Small", {1}), category ("Large", {1, 2, 3, 4})};
    page.getCategoryListBox()->updateContent();
    page.selectCategory (0);
    page.showCabinet (-1, false);
    // Makes sure the model stands at one row before the larger category is chosen; otherwise the
    // selection of row 3 further down would prove nothing.
    ASSERT_EQ (page.getCabListBoxModel()->getNumRows(), 1);
    page.selectCategory (1);
    page.showCabinet (3, false);
    // JUCE's ListBox ignores a selection beyond the row count it last took from its model. With
    // that count still at 1, row 3 would be dropped, so the page has to update the list before it
    // selects.
    page.showCabinet (-1, true);
    EXPECT_EQ (page.getCabListBox()->getSelectedRow(), 3);

    // From an empty category, the first row of the next one.
    page.maCategories.set (0, category ("Empty", {}));
    page.selectCategory (0);
    page.showCabinet (-1, false);
    // There is no row to select, and this also leaves the list box with a count of 0 for the step
    // that follows.
    EXPECT_EQ (page.getCabListBox()->getSelectedRow(), -1);
    page.selectCategory (1);
    page.showCabinet (-1, false);
    EXPECT_EQ (page.getCabListBox()->getSelectedRow(), 0);
}

// The try button is full for the cabinet the preview plays and empty for the
// others, without touching a transfer under way.
TEST_F (StorePageLists, TheTryButtonShowsWhetherTheCabinetIsTheOnePreviewed)
{
    auto& page = openWith ({cabItem (1, "Loaded"), cabItem (2, "Other")}, category ("Two", {1, 2}));
    page.selectCategory (0);
    // The previewed cabinet is recognised by its name, so the name is all that has to be set.
    processor().mPreviewCabinet.CabName = "Loaded";
    auto* worker = page.mpPreviewDownloadThread;
    ASSERT_NE (worker, nullptr);
    // The page leaves the progress alone while a transfer runs, so an idle worker is a
    // precondition for the values expected below.
    ASSERT_FALSE (worker->isThreadRunning());

    page.showCabinet (0, false);
    // The button's picture follows the worker's progress: 1.0 goes with frame 30 and 0.0 with
    // frame 0.
    EXPECT_EQ (worker->mdProgress.load(), 1.0);
    EXPECT_EQ (page.getDownloadButton()->getCurrentFrame(), 30);
    page.showCabinet (1, false);
    EXPECT_EQ (worker->mdProgress.load(), 0.0);
    EXPECT_EQ (page.getDownloadButton()->getCurrentFrame(), 0);
    // Names are compared exactly.
    processor().mPreviewCabinet.CabName = "other";
    page.showCabinet (1, false);
    // The names other and Other differ in case alone, and the button stays empty.
    EXPECT_EQ (worker->mdProgress.load(), 0.0);
}

//==============================================================================
// Cabinet pictures: only a safe name inside the cabinet folder, only PNG.

TEST_F (StorePageLists, ACabinetPictureComesFromTheCabinetFolderOrIsTheDefault)
{
    // The files carry a C behind the cabinet's name: a request for Good reads GoodC from this
    // folder.
    const juce::File folder (gsCabinetFolder.get());
    ASSERT_TRUE (folder.isDirectory() || folder.createDirectory());
    auto writePng = [] (const juce::File& file, int w, int h)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), juce::Colours::orange);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        file.replaceWithData (out.getData(), out.getDataSize());
    };
    // The widths tell the pictures apart: 200 for those inside the folder, 120 for the one outside
    // it and 341 for the default, so a failed check shows which picture was read.
    writePng (folder.getChildFile ("GoodC"), 200, 150);
    folder.getChildFile ("JpegC").replaceWithText ("\xff\xd8\xff\xe0 not a png");
    // A folder where the picture file would be: the name exists, but there is no picture data to
    // read.
    folder.getChildFile ("FolderC").createDirectory();
    writePng (folder.getParentDirectory().getChildFile ("OutsideC"), 120, 90);
    // A picture cut off half way, as a broken download leaves it.
    {
        juce::MemoryOutputStream whole;
        juce::Image image (juce::Image::ARGB, 64, 64, false);
        image.clear (image.getBounds(), juce::Colours::orange);
        juce::PNGImageFormat().writeImageToStream (image, whole);
        // Half the bytes still begin like a real PNG, so a look at the start of the file would
        // accept it; it fails when the picture is decoded.
        folder.getChildFile ("BrokenC").replaceWithData (whole.getData(), whole.getDataSize() / 2);
    }
    // A name the store may not give a file.
    writePng (folder.getChildFile ("Odd:C"), 200, 150);
    // A link inside the folder to a picture outside it.
    folder.getParentDirectory().getChildFile ("OutsideC").createSymbolicLink (folder.getChildFile ("LinkC"), true);

    struct Case
    {
        const char* name;
        int width;
    };
    // ../Outside leads to a picture that exists, so a width of 341 shows that the name was refused
    // and not merely that nothing was found. An empty name, a name with a folder in it and a link
    // to the outside picture end with the default as well.
    const Case cases[] = {{"Good", 200},        {"Missing", 341}, {"Jpeg", 341}, {"Folder", 341},
                          {"../Outside", 341},  {"..", 341},      {"", 341},     {"sub/Good", 341},
                          {"..\\Outside", 341}, {"Broken", 341},  {"Link", 341}, {"Odd:", 341}};
    for (const auto& c : cases)
        EXPECT_EQ (VendariaEditor::loadCabinetPicture (c.name).getWidth(), c.width) << c.name;
}

//==============================================================================
// Rows of the cabinet list.

// Each row's click areas lie where the row draws its mark, try button and
// details icon, at every scale.
TEST_F (StorePageLists, RowClickAreasAreWhereTheRowDrawsItsPictures)
{
    struct Case
    {
        float scale;
        juce::Rectangle<int> tryArea, details, bought, inCart, add;
    };
    // The half-scale areas are not plain halves. The details icon goes from x 255 to 127.5 and
    // then 128 and from y 15 to 7.5 and then 8, and the try button's height goes from 33 to 16.5
    // and then 17.
    const Case cases[] = {
        {1.0f, {290, 10, 36, 33}, {255, 15, 30, 24}, {340, 10, 22, 28}, {340, 10, 24, 28}, {330, 10, 54, 30}},
        {0.5f, {145, 5, 18, 17}, {128, 8, 15, 12}, {170, 5, 11, 14}, {170, 5, 12, 14}, {165, 5, 27, 15}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.scale);
        auto& page = openWith ({cabItem (1, "Bought", true), cabItem (2, "Carted"), cabItem (3, "Free")},
                               category ("Three", {1, 2, 3}), c.scale);
        page.selectCategory (0); // Carted, Free, Bought
        // Gives one row of each kind in list order: in the cart, still to add, and bought. The
        // array of marks below follows the same order.
        processor().mCart.add (page.maCabItems[0]);
        auto* model = page.getCabListBoxModel();
        // Nothing is hit before a row was drawn.
        EXPECT_EQ (model->hitArea (0, c.tryArea.getCentre()), 0);
        for (int row = 0; row < 3; ++row)
            paintCabRow (page, row);

        const juce::Rectangle<int> marks[] = {c.inCart, c.add, c.bought};
        for (int row = 0; row < 3; ++row)
        {
            SCOPED_TRACE (row);
            const auto areas = model->areasOfRow (row);
            EXPECT_EQ (areas.tryArea, c.tryArea);
            EXPECT_EQ (areas.details, c.details);
            EXPECT_EQ (areas.cart, marks[row]);
            // hitArea answers 1 for the mark, 2 for the try button, 3 for the details icon and 0
            // for the rest of the row.
            EXPECT_EQ (model->hitArea (row, marks[row].getTopLeft()), 1);
            // The bottom right of a juce::Rectangle lies one past its last pixel, so the point is
            // moved in by one to test the last pixel that still belongs to the mark.
            EXPECT_EQ (model->hitArea (row, marks[row].getBottomRight() - juce::Point<int> (1, 1)), 1);
            EXPECT_EQ (model->hitArea (row, c.tryArea.getCentre()), 2);
            EXPECT_EQ (model->hitArea (row, c.details.getCentre()), 3);
            // Left of the drawn try button, above the drawn details icon.
            EXPECT_EQ (model->hitArea (row, c.tryArea.getTopLeft() - juce::Point<int> (2, 0)), 0);
            EXPECT_EQ (model->hitArea (row, c.details.getTopLeft() - juce::Point<int> (0, 2)), 0);
        }
        // The add button's left edge is clickable where it is drawn.
        EXPECT_EQ (model->hitArea (1, c.add.getTopLeft() + juce::Point<int> (2, 2)), 1);
        // The cart belongs to the processor, so without this Carted would still be in it when the
        // next scale adds it again.
        processor().mCart.clear();
        close();
    }
}

TEST_F (StorePageLists, ClickingARowsDetailsShowsThatCabinet)
{
    auto& page = openWith ({cabItem (1, "A"), cabItem (2, "B")}, category ("Two", {1, 2}));
    page.selectCategory (0);
    page.getCabListBox()->updateContent();
    // A row's areas take clicks once it has been painted, so without this step the click below
    // would hit nothing.
    paintCabRow (page, 1);
    auto* rowComponent = page.getCabListBox();
    const auto details = page.getCabListBoxModel()->areasOfRow (1).details;
    // The event is built by hand with its position in the row's own coordinates, the ones
    // areasOfRow uses. The list box serves as the event's component, because the model is called
    // directly and no row component takes part.
    const auto event =
        juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), details.getCentre().toFloat(), {}, 1.0f,
                          0.0f, 0.0f, 0.0f, 0.0f, rowComponent, rowComponent, juce::Time::getCurrentTime(),
                          details.getCentre().toFloat(), juce::Time::getCurrentTime(), 1, false);
    page.getCabListBoxModel()->listBoxItemClicked (1, event);
    // The centre of the details icon answers 3 in hitArea, and the click turns that into showing
    // the cabinet of the clicked row, here row 1.
    EXPECT_EQ (page.miCurrentCabIndex, 1);
    EXPECT_EQ (page.mCurrentCabItem.msName, "B");
}

TEST_F (StorePageLists, RowsShowTheirStateAndTheTriedCabinetsProgress)
{
    auto& page = openWith ({cabItem (1, "Tried"), cabItem (2, "Idle", false, 10.0f, false)}, category ("Two", {1, 2}));
    page.selectCategory (0); // Idle, Tried
    // There is one worker and so one progress value; this name says which row shows it. Idle has
    // to stay at frame 0 although the progress is full.
    page.msTriedCabName = "Tried";
    page.mpPreviewDownloadThread->mdProgress = 1.0;
    // Read once and used for both rows, since the try button has the same place in each row.
    const auto tryArea = page.getCabListBoxModel()->areasOfRow (0).tryArea;

    // The play sign in the middle of the try button: white at frame 0,
    // purple once the transfer is complete.
    const auto idle = paintCabRow (page, 0).getPixelAt (tryArea.getCentreX() + 2, tryArea.getCentreY());
    const auto tried = paintCabRow (page, 1).getPixelAt (tryArea.getCentreX() + 2, tryArea.getCentreY());
    // Limits are used instead of exact colours, so smoothing in the picture does not matter:
    // bright and nearly colourless counts as white, and clearly coloured with more blue than green
    // counts as purple.
    EXPECT_GT (idle.getBrightness(), 0.8f);
    EXPECT_LT (idle.getSaturation(), 0.2f);
    EXPECT_GT (tried.getSaturation(), 0.3f);
    EXPECT_GT (tried.getBlue(), tried.getGreen());

    // A selected row is filled; the others stay transparent there.
    EXPECT_EQ (paintCabRow (page, 0, true).getPixelAt (1, 1), juce::Colour (0xff3f4969));
    EXPECT_EQ (paintCabRow (page, 0, false).getPixelAt (1, 1).getAlpha(), 0);
}

TEST_F (StorePageLists, CategoryRowsShowTheirCounts)
{
    auto& page = open();
    auto record = category ("Counted", {1, 2, 3}, 2);
    record.miInCartCount = 1;
    page.maCategories = {record};
    // The design width of the category list and the height of its rows at full scale.
    const int w = 507, h = 37;
    juce::Image selected (juce::Image::ARGB, w, h, true), plain (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (selected);
        page.getCategoryListBoxModel()->paintListBoxItem (0, g, w, h, true);
        juce::Graphics g2 (plain);
        page.getCategoryListBoxModel()->paintListBoxItem (0, g2, w, h, false);
    }
    EXPECT_EQ (selected.getPixelAt (2, 2), juce::Colour (0xff5d7196));
    // The three white column lines, between the name and the counts.
    for (int x : {363, 403, 443})
    {
        EXPECT_GT (plain.getPixelAt (x, h / 2).getAlpha(), 60) << x;
        EXPECT_GT (plain.getPixelAt (x, h / 2).getBrightness(), 0.9f) << x;
        // Eight pixels to the left of a line nothing is painted at half height, so what was found
        // is a thin line and not a filled column or a count.
        EXPECT_EQ (plain.getPixelAt (x - 8, h / 2).getAlpha(), 0) << x;
    }
    // A row past the list paints nothing but its selection.
    juce::Image empty (juce::Image::ARGB, w, h, true);
    {
        juce::Graphics g (empty);
        // Row 4 of a list with a single category, as a list box may ask for when its rows do not
        // fill its height.
        page.getCategoryListBoxModel()->paintListBoxItem (4, g, w, h, false);
    }
    int lit = 0;
    // Stops at 360, short of the first column line at 363, so the check covers the part of the row
    // where a name would stand.
    for (int x = 0; x < 360; ++x)
        lit += empty.getPixelAt (x, h / 2).getAlpha() > 0 ? 1 : 0;
    EXPECT_EQ (lit, 0);
}

//==============================================================================
// The cart's rows.

TEST_F (StorePageLists, CartRowsHoldTheNameAndARemoveButton)
{
    // Filled before a page exists: the page reads the cart from the processor, so both scales show
    // the same two rows.
    processor().mCart.add (cabItem (1, "First"));
    processor().mCart.add (cabItem (2, "Second"));
    for (float scale : {0.5f, 1.0f})
    {
        SCOPED_TRACE (scale);
        auto& page = open (scale);
        auto* model = page.getCartListBoxModel();
        EXPECT_EQ (model->getNumRows(), 2);
        const int h = page.getCartListBox()->getRowHeight();
        // A null last argument asks the model for a new component. The caller becomes its owner,
        // hence the unique_ptr.
        std::unique_ptr<juce::Component> row (model->refreshComponentForRow (1, false, nullptr));
        auto* element = dynamic_cast<VendariaEditor::CartListBoxModel::BasketElement*> (row.get());
        ASSERT_NE (element, nullptr);
        EXPECT_EQ (element->mLabel.getText(), "Second");
        EXPECT_EQ (element->mLabel.getBounds(), juce::Rectangle<int> (0, 0, storetest::scaled (160, scale), h));
        // The button's y and size follow the row height. At 0.5 the row is 18 high, so y is 4.5,
        // which nearbyint takes to the even 4, and the side is 9. At full scale a height of 37
        // gives 9.25 and 18.5, hence 9 and 18.
        EXPECT_EQ (element->mRemoveButton->getBounds(),
                   juce::Rectangle<int> (storetest::scaled (350, scale), (int)std::nearbyint (0.25 * h),
                                         (int)std::nearbyint (0.5 * h), (int)std::nearbyint (0.5 * h)));
        // Clicks go through the row to its list, except on the remove button.
        bool self = true, children = false;
        element->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_TRUE (children);
        element->mLabel.getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        // The same component is reused for another row.
        EXPECT_EQ (model->refreshComponentForRow (0, false, row.get()), row.get());
        EXPECT_EQ (element->mLabel.getText(), "First");
        // A row past the cart takes its component away.
        EXPECT_EQ (model->refreshComponentForRow (2, false, row.release()), nullptr);
        close();
    }
}

TEST_F (StorePageLists, AnEmptyCartHasNoRowComponents)
{
    auto& page = open();
    EXPECT_EQ (page.getCartListBoxModel()->getNumRows(), 0);
    page.getCartListBox()->updateContent();
    // A ListBox also asks its model for components of visible rows past the last one, so the model
    // has to return null for them instead of reading the cart.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ (page.getCartListBox()->getComponentForRowNumber (row), nullptr);
}

// The remove button takes away the record its own row shows, also when
// another record has the same name.
TEST_F (StorePageLists, TheRemoveButtonTakesAwayItsOwnRowsRecord)
{
    // The two Twin records differ by id alone. A search by name would find id 1 first, while the
    // button pressed below stands in the row of id 2.
    processor().mCart.add (cabItem (1, "Twin"));
    processor().mCart.add (cabItem (2, "Twin"));
    processor().mCart.add (cabItem (3, "Solo"));
    auto& page = open();
    page.getCartListBox()->updateContent();
    pumpMessages (20);
    // Taken from the live list box and not made by calling the model, so the button belongs to a
    // row that is really on the page.
    auto* element = dynamic_cast<VendariaEditor::CartListBoxModel::BasketElement*> (
        page.getCartListBox()->getComponentForRowNumber (1));
    ASSERT_NE (element, nullptr);
    element->mRemoveButton->triggerClick();
    // The click is posted and runs here. It changes the list's rows, so the element pointer is not
    // used after this.
    pumpMessages (20);
    ASSERT_EQ (processor().mCart.size(), 2);
    EXPECT_EQ (processor().mCart[0].miId, 1);
    EXPECT_EQ (processor().mCart[1].miId, 3);
    EXPECT_EQ (page.getCartListBoxModel()->getNumRows(), 2);
    // The row past the cart has lost its component.
    EXPECT_EQ (page.getCartListBox()->getComponentForRowNumber (2), nullptr);
}
} // namespace

//==============================================================================
// From the local store server to the page.

#include "CabinetPackageWriter.h"
#include "support/StoreServerFixture.h"

namespace
{
// Builds the content of a cabinet's information file as the local server hands it out: an XML root
// with a few attributes, a description and a small PNG picture, all compressed. The description
// contains the cabinet's name, so the page test can tell whose file it has received.
juce::MemoryBlock informationFile (const juce::String& name)
{
    juce::Image image (juce::Image::ARGB, 4, 3, true);
    image.clear (image.getBounds(), juce::Colours::teal);
    juce::MemoryOutputStream png;
    juce::PNGImageFormat().writeImageToStream (image, png);
    const auto* bytes = static_cast<const uint8_t*> (png.getData());

    auto root = CabinetPackageWriter::makeRoot();
    root->setAttribute ("Version", 2);
    root->setAttribute ("InfDate", "2022-02-02");
    root->setAttribute ("Instrument", 0);
    root->createNewChildElement ("CabDsc")->addTextElement ("The store's " + name);
    CabinetPackageWriter::addPicture (*root, "Image_c", {bytes, bytes + png.getDataSize()});
    return CabinetPackageWriter::compressDocument (*root);
}

class StorePageFromServer : public storetest::StorePageTest
{
protected:
    void TearDown() override
    {
        // The server ends first. The login values are process-wide, so they are emptied here or
        // they would stay set for later tests. This override takes the place of the base class's
        // TearDown, which therefore has to be called by hand.
        mpServer.reset();
        gsRequestLogin.set ({});
        gsRequestPassword.set ({});
        gsRequestPwdR.set ({});
        StorePageTest::TearDown();
    }

    // Held by the fixture and not by the test body, so TearDown ends it at a known point, also
    // when a failed ASSERT leaves the body early.
    std::unique_ptr<storetest::LocalStoreServer> mpServer;
};

TEST_F (StorePageFromServer, AfterSignInThePageListsTheServersCategoriesAndCabinets)
{
    mpServer = std::make_unique<storetest::LocalStoreServer>();
    auto& server = *mpServer;
    ASSERT_TRUE (server.isRunning());
    server.setAccount ("ada@example.com", "pass word");
    // Three products with a tax rate of 20. Hidden is the one with 2x10 in its name, which the
    // search for x12 set below leaves out.
    server.writeDataFile ("catalogue/products.xml",
                          juce::String ("<response><taxRate value='20'/><products>"
                                        "<product name='Zephyr 1x12' id='21' onSale='1' cabSize='1x12'"
                                        " cabPrice='19' infDate='2022-02-02' isDiscountable='1'/>"
                                        "<product name='Atlas 4x12' id='22' onSale='1' cabSize='4x12'"
                                        " cabPrice='29' infDate='2022-02-02'/>"
                                        "<product name='Hidden 2x10' id='23' onSale='1' cabSize='2x10'"
                                        " cabPrice='9' infDate='2022-02-02'/>"
                                        "</products></response>"));
    // The smaller category is written first, so the order expected on the page, All with three
    // cabinets before Small with one, cannot come from the file.
    server.writeDataFile ("catalogue/categories.xml",
                          juce::String ("<c><category catID='1' catName='Small' catDescription='One only'>"
                                        "<cabsNotBought a='21'/></category>"
                                        "<category catID='2' catName='All' catDescription='Every cabinet'>"
                                        "<cabsNotBought a='21' b='22' c='23'/></category></c>"));
    for (auto* name : {"Zephyr 1x12", "Atlas 4x12", "Hidden 2x10"})
        server.writeDataFile (juce::String ("cabinet-info/") + name + ".infocab", informationFile (name));

    auto& page = open();
    // The sign-in the processor started at its creation ends first.
    ASSERT_TRUE (pumpUntil ([] { return gConnectThread.miRunStage == 2 && !gConnectThread.isThreadRunning(); }, 15000));
    // Set before the sign-in, so the filter is already in place when the page makes its first list
    // from the server's records.
    processor().mFilterThread.setSearchText ("x12");
    gsRequestLogin.set ("ada@example.com");
    gsRequestPassword.set ("pass word");
    gConnectThread.setCredentials ("ada@example.com", "pass word");
    gConnectThread.startSignIn();

    // The categories in the store's order (most cabinets first), the first
    // one chosen, its cabinets that the browser's search lets through.
    ASSERT_TRUE (pumpUntil (
        [&page] {
            return page.maCategories.size() == 2 && page.maCabItems.size() == 2 &&
                   !gInternetInfosThread.isThreadRunning();
        },
        30000))
        << page.maCategories.size() << " categories, " << page.maCabItems.size() << " cabinets";
    EXPECT_EQ (page.maCategories[0].msCatName, "All");
    EXPECT_EQ (page.maCategories[1].msCatName, "Small");
    EXPECT_EQ (page.getCategoryListBox()->getSelectedRow(), 0);
    juce::StringArray listed;
    for (const auto& item : page.maCabItems)
        listed.add (item.msName);
    // All holds three cabinets. The search drops Hidden 2x10, and the order by name puts Atlas
    // before Zephyr, the reverse of the product file.
    EXPECT_EQ (listed, juce::StringArray ({"Atlas 4x12", "Zephyr 1x12"}));
    EXPECT_EQ (page.getPreviewPanel()->mpSearchLabel->getText(), "2 available items");
    EXPECT_EQ (findChild<juce::Label> (page, "Preview Title")->getText(), "All");

    // One of them in the cabinet view, with the server's price and tax.
    page.showCabinet (1, false);
    // Row 1 is Zephyr 1x12, whose price of 19 plus 20 percent tax is 22.80.
    EXPECT_EQ (findChild<juce::Label> (page, "Cab Price")->getText(), "22.80" + kEuro);
    EXPECT_EQ (findChild<juce::TextEditor> (page, "Cab Description")->getText(), "The store's Zephyr 1x12");
    pumpMessages (30);
    snapshot (*frame(), "store_page_from_server.png");
}
} // namespace
