// The store page's three lists (categories, the selected category's
// cabinets, the cart), the cart row, the choice of a category and the
// cabinet area's two views: the category with its cabinet list, or one
// cabinet with its picture, description and price.
#include "ui/store/VendariaEditor.h"

#include "cabinets/FilterThread.h"
#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/ProcessFolders.h"
#include "core/VandrelProcess.h"
#include "network/DownloadThread.h"
#include "network/InternetInfosThread.h"
#include "network/StoreOrderings.h"
#include "network/StoreReplies.h"
#include "ui/editor/VandrelEditor.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelAnimButton.h"
#include "ui/toolkit/VandrelDrawableButton.h"

#include <cmath>

namespace
{
// The values are read as alpha, red, green, blue, so the leading ff keeps each colour opaque.
// kCategorySelected also fills the selected row of the cart.
constexpr juce::uint32 kCategorySelected = 0xff5d7196;
constexpr juce::uint32 kCabinetSelected = 0xff3f4969;
constexpr juce::uint32 kBoughtName = 0xff4ab2c5;
constexpr juce::uint32 kBoughtSize = 0xff2c94a7;
constexpr juce::uint32 kInCart = 0xff8260b4;
constexpr juce::uint32 kPlainSize = 0xff909090;

// Design positions of a cabinet row's pictures (times the scale).
constexpr int kTryX = 290, kTryY = 10;
// The try picture is drawn at this share of its own size before the interface scale applies: a
// strip 200 pixels wide covers 70 design units, or 35 pixels at scale 0.5.
constexpr float kTryFactor = 0.35f;
constexpr int kDetailsX = 255, kDetailsY = 15;
constexpr int kMarkX = 340, kAddMarkX = 330, kMarkY = 10;

// Painting and hit testing both take their rounding from here through the area helpers below, so a
// click lands on the pixels that were drawn.
int roundScaled (float v, float s)
{
    return scaleCoordinate (v, s);
}

// The mark a row shows for its record: 0 bought, 1 in the cart, 2 the add button.
int markOf (VendariaEditor& page, const StoreCabItem& item)
{
    // Bought is tested first, so a bought record that is also in the cart shows the bought mark.
    if (item.mbBought)
        return 0;
    return page.isInCart (item) ? 1 : 2;
}

juce::Image markPicture (int mark)
{
    // The order of the names must follow the numbers markOf returns. The clamp keeps a number
    // outside 0 to 2 from reading past the table.
    static const char* const kPictures[] = {"store_bought_mark.png", "store_in_cart_mark.png", "store_add_mark.png"};
    return getInterfacePicture (kPictures[juce::jlimit (0, 2, mark)]);
}

// The size comes from the picture of that mark and the add mark starts 10 design units further
// left, so the area depends on the record's state. At scale 0.5 the add mark starts at x 165, the
// other two at 170.
juce::Rectangle<int> markArea (int mark, float s)
{
    const auto picture = markPicture (mark);
    const int x = mark == 2 ? kAddMarkX : kMarkX;
    return {roundScaled ((float)x, s), roundScaled ((float)kMarkY, s), roundScaled ((float)picture.getWidth(), s),
            roundScaled ((float)picture.getHeight(), s)};
}

juce::Rectangle<int> tryArea (const juce::Image& strip, float s)
{
    // The strip stacks its frames from top to bottom, so one frame's height is the strip's height
    // divided by the frame count. A missing strip gives an area of no size, which contains no
    // click position.
    const float frameHeight = strip.isValid() ? (float)strip.getHeight() / (float)VandrelAnimButton::kNumFrames : 0.0f;
    const float w = (float)(strip.isValid() ? strip.getWidth() : 0) * kTryFactor;
    return {roundScaled ((float)kTryX, s), roundScaled ((float)kTryY, s), roundScaled (w, s),
            roundScaled (frameHeight * kTryFactor, s)};
}

juce::Rectangle<int> detailsArea (const juce::Image& icon, float s)
{
    return {roundScaled ((float)kDetailsX, s), roundScaled ((float)kDetailsY, s),
            roundScaled ((float)icon.getWidth(), s), roundScaled ((float)icon.getHeight(), s)};
}

// Stretches the whole picture into the area. A picture that could not be loaded, or an area
// rounded down to nothing, draws nothing.
void drawPicture (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<int> area)
{
    if (picture.isValid() && !area.isEmpty())
        g.drawImage (picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, picture.getWidth(),
                     picture.getHeight());
}

// A page without a preview worker counts as no progress, which leaves the try button at its first
// frame.
double progressOf (const DownloadThread* worker)
{
    return worker != nullptr ? worker->mdProgress.load() : 0.0;
}
} // namespace

//==============================================================================
// Choosing a category.

void VendariaEditor::selectCategory (int categoryIndex)
{
    // The list box reports -1 when no row is selected. The last category and its cabinets then
    // stay as they are.
    if (categoryIndex == -1)
        return;
    mCurrentCategory = storeRecordAt (maCategories, categoryIndex);
    mpProcessor->miStoreSelectedCategory = categoryIndex;

    maCabItems.clearQuick();
    juce::Array<StoreCabItem> working;
    const auto& storeItems = gInternetInfosThread.gaStoreCabItems;
    // Joins the category's ids with the store's records. The result follows the order of the ids,
    // an id without a record is dropped, and the break takes the first record of an id: ids 7, 3,
    // 9 with records 3 and 7 give 7, 3.
    for (int id : mCurrentCategory.maCabIds)
        for (const auto& item : storeItems)
            if (item.miId == id)
            {
                working.add (item);
                break;
            }

    auto& filter = mpProcessor->mFilterThread;
    // maCabItems was emptied above and is filled only in pass state 2. In any other state the list
    // stays empty until this method runs again, as handleAsyncEvent makes it do at
    // kEventBrowserListsRebuilt.
    if (filter.getPassState() == 2)
    {
        auto view = filter.lockResults();
        // Without a filtered list nothing is added, and the search label below reads "0 available
        // items".
        if (view.mpFilteredCabinets != nullptr)
            for (const auto& item : working)
                for (const auto& entry : *view.mpFilteredCabinets)
                    if (entry.storeId > 0 && entry.storeId == item.miId)
                    {
                        // A cabinet is kept when some filter entry carries its store id. Entries
                        // with a store id of 0 or less match nothing, and the break adds the
                        // cabinet once even if several entries share the id.
                        maCabItems.add (item);
                        break;
                    }
        if (mpSubVendariaEditor != nullptr && mpSubVendariaEditor->mpSearchLabel != nullptr)
            mpSubVendariaEditor->mpSearchLabel->setText (juce::String (maCabItems.size()) + " available items",
                                                         juce::dontSendNotification);
    }

    // The sort must come before the first record is taken: the row numbers passed to showCabinet
    // and to the list model are positions in this sorted array.
    sortCabinetList (maCabItems);
    mCurrentCabItem = storeRecordAt (maCabItems, 0);
}

//==============================================================================
// The cabinet area's views.

void VendariaEditor::showCabinet (int row, bool selectInList)
{
    // Row -1 asks for the category view; any other row shows the cabinet at that position in
    // maCabItems.
    if (row == -1)
    {
        // The event handler and the timer test this index for -1 to choose between repainting the
        // list and refreshing the download button, so it has to change together with the view.
        miCurrentCabIndex = -1;
        mpProcessor->miStoreShownCabinet = -1;
        mpPreviewTitle->setText (mCurrentCategory.msCatName, juce::dontSendNotification);
        mpPreviewDescription->setText (mCurrentCategory.msCatDescription, juce::dontSendNotification);
        mBackgroundImage = getInterfacePicture ("store_list_view.png");

        // The casts give the list one element type, since the members point to different component
        // classes.
        for (juce::Component* c : {(juce::Component*)mpPreviewTitle.get(), (juce::Component*)mpPreviewDescription.get(),
                                   (juce::Component*)mpAddPackButton.get(), (juce::Component*)mpCabListBox.get()})
            c->setVisible (true);
        for (juce::Component* c : {(juce::Component*)mpCabDescription.get(), (juce::Component*)mpCabPrice.get(),
                                   (juce::Component*)mpAddButton.get(), (juce::Component*)mpDownloadButton.get(),
                                   (juce::Component*)mpBackToListButton.get(), (juce::Component*)mpPreviousButton.get(),
                                   (juce::Component*)mpNextButton.get()})
            c->setVisible (false);

        // Row 0 is the default. When the current cabinet is to be found again, its id is searched
        // instead: with ids 12, 5, 9 and current id 9, row 2 is selected. An id that has left the
        // list gives -1, which clears the selection.
        int selected = 0;
        if (selectInList && mCurrentCabItem.miId > 0)
        {
            selected = -1;
            for (int i = 0; i < maCabItems.size(); ++i)
                if (maCabItems.getReference (i).miId == mCurrentCabItem.miId)
                {
                    selected = i;
                    break;
                }
        }
        // The list takes its new rows first: a selection made against the
        // rows it had before would miss every row past the old count.
        mpCabListBox->updateContent();
        // An empty list fails this test even for row 0, so the selection is cleared. Otherwise the
        // row is scrolled into view and replaces the previous selection.
        if (juce::isPositiveAndBelow (selected, maCabItems.size()))
            mpCabListBox->selectRow (selected, false, true);
        else
            mpCabListBox->deselectAllRows();
        repaintCabinetPanel();
        return;
    }

    miCurrentCabIndex = row;
    mpProcessor->miStoreShownCabinet = row;
    mCurrentCabItem = storeRecordAt (maCabItems, row);

    mpPreviewTitle->setText (mCurrentCabItem.msName, juce::dontSendNotification);
    mpCabDescription->setText (mCurrentCabItem.msDescription, juce::dontSendNotification);
    // The escaped bytes are the euro sign in UTF-8 and must go through fromUTF8, because a plain
    // juce::String constructor expects ASCII.
    mpCabPrice->setText (formatAmount (mCurrentCabItem.mfPrice) + juce::String::fromUTF8 ("\xe2\x82\xac"),
                         juce::dontSendNotification);
    mBackgroundImage = getInterfacePicture ("store_cabinet_view.png");

    // The two loops mirror the ones of the category view. The title is in neither, as both views
    // use it, and the add button is set apart because it depends on the record.
    for (juce::Component* c : {(juce::Component*)mpPreviewDescription.get(), (juce::Component*)mpAddPackButton.get(),
                               (juce::Component*)mpCabListBox.get()})
        c->setVisible (false);
    for (juce::Component* c : {(juce::Component*)mpCabDescription.get(), (juce::Component*)mpCabPrice.get(),
                               (juce::Component*)mpDownloadButton.get(), (juce::Component*)mpBackToListButton.get(),
                               (juce::Component*)mpPreviousButton.get(), (juce::Component*)mpNextButton.get()})
        c->setVisible (true);
    // A bought cabinet offers no add button. The category view hides the button whatever the
    // record, so it has to be decided again here at each cabinet shown.
    mpAddButton->setVisible (!mCurrentCabItem.mbBought);

    // The try button: full for the cabinet the preview plays, empty for any
    // other. A transfer under way keeps its own progress: writing over it
    // would show a running or failed try as finished.
    if (mpPreviewDownloadThread != nullptr && !mpPreviewDownloadThread->isThreadRunning())
        mpPreviewDownloadThread->mdProgress =
            mCurrentCabItem.msName == mpProcessor->mPreviewCabinet.CabName ? 1.0 : 0.0;
    // The frame is refreshed after the progress was set above, so that the button does not keep
    // the frame of the cabinet shown before.
    mpDownloadButton->updateFrame();

    mCabImage = loadCabinetPicture (mCurrentCabItem.msName);
    repaintCabinetPanel();
}

juce::Image VendariaEditor::loadCabinetPicture (const juce::String& cabinetName)
{
    // The name comes from the store: it names a file only when it passes the
    // package-name check. The file is then read with a size bound and decoded
    // by the checking PNG reader (a cut-off or oversized picture gives the
    // default instead of bringing the page down), and a link may not lead out
    // of the folder.
    const juce::String folderPath = gsCabinetFolder.get();
    // The order of the tests matters: juce::File expects an absolute path, so an empty or relative
    // folder setting must be ruled out before the File is built. A folder or name that fails leads
    // to the default picture at the end.
    if (folderPath.isNotEmpty() && juce::File::isAbsolutePath (folderPath) &&
        cabinetFileIn (juce::File (folderPath), cabinetName, "C") != juce::File())
    {
        auto picture = VandrelEditor::readCabinetFolderPicture (cabinetName, "C");
        if (picture.isValid())
            return picture;
    }
    return getInterfacePicture ("cab_default_front.png");
}

//==============================================================================
// Categories.

VendariaEditor::CategoryListBoxModel::CategoryListBoxModel (VendariaEditor& owner)
    : mOwner (owner), mFont (getEmbeddedFont (3, false))
{
}

VendariaEditor::CategoryListBoxModel::~CategoryListBoxModel() = default;

int VendariaEditor::CategoryListBoxModel::getNumRows()
{
    return mOwner.maCategories.size();
}

void VendariaEditor::CategoryListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                             bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (kCategorySelected));
    g.setColour (juce::Colours::white);
    // The text takes 70 percent of the row height, so a row 30 pixels high gets a 21 pixel font.
    // The height is set at each paint because the rows follow the interface size.
    mFont.setHeight (0.7f * (float)height);
    g.setFont (mFont);

    const auto category = storeRecordAt (mOwner.maCategories, row);
    g.drawText (category.msCatName, 4, 0, width - 4, height, juce::Justification::centredLeft, false);

    const float s = mOwner.mfGuiScale;
    const int counts[] = {category.miCabCount, category.miBoughtCount, category.miInCartCount};
    // One position for each entry of counts, in the same order. The columns lie 40 design units
    // apart, the width of their text boxes, so the boxes meet without overlapping; at scale 0.5
    // the first line is at 181.5.
    static constexpr float kColumnX[] = {363.0f, 403.0f, 443.0f};
    for (int i = 0; i < 3; ++i)
    {
        const float x = kColumnX[i] * s;
        g.drawLine (x, 0.0f, x, (float)height, 1.0f);
        g.drawText (juce::String (counts[i]), roundScaled (kColumnX[i], s), 0, roundScaled (40.0f, s), height,
                    juce::Justification::centred, false);
    }
}

void VendariaEditor::CategoryListBoxModel::selectedRowsChanged (int lastRowSelected)
{
    // selectCategory must run first, because showCabinet reads the category and the cabinets it
    // prepares. With -1 it changes nothing, and the list view comes back for the previous
    // category.
    mOwner.selectCategory (lastRowSelected);
    mOwner.showCabinet (-1, false);
}

//==============================================================================
// Cabinets of the selected category.

VendariaEditor::CabListBoxModel::CabListBoxModel (VendariaEditor& owner)
    : mOwner (owner), mNameFont (getEmbeddedFont (3, false)), mSizeFont (getEmbeddedFont (3, false))
{
}

VendariaEditor::CabListBoxModel::~CabListBoxModel() = default;

int VendariaEditor::CabListBoxModel::getNumRows()
{
    return mOwner.maCabItems.size();
}

// Works the areas out again from the row's own record. The areas kept while painting belong to
// whichever row was painted last, and its mark may have another place and size.
VendariaEditor::CabListBoxModel::RowAreas VendariaEditor::CabListBoxModel::areasOfRow (int row) const
{
    const float s = mOwner.mfGuiScale;
    RowAreas areas;
    areas.cart = markArea (markOf (mOwner, storeRecordAt (mOwner.maCabItems, row)), s);
    areas.tryArea = tryArea (getInterfacePicture ("store_try_button.png"), s);
    areas.details = detailsArea (getInterfacePicture ("search_magnifier.png"), s);
    return areas;
}

int VendariaEditor::CabListBoxModel::hitArea (int row, juce::Point<int> position) const
{
    // Until a row has been painted no click counts as a hit. The positions are relative to the
    // row, so the row number shifts nothing; where areas overlap, the cart mark wins over the try
    // button, and that over the details icon.
    if (!mbRowPainted)
        return 0;
    const auto areas = areasOfRow (row);
    if (areas.cart.contains (position))
        return 1;
    if (areas.tryArea.contains (position))
        return 2;
    if (areas.details.contains (position))
        return 3;
    return 0;
}

void VendariaEditor::CabListBoxModel::paintListBoxItem (int row, juce::Graphics& g, int width, int height,
                                                        bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (kCabinetSelected));
    const float s = mOwner.mfGuiScale;
    const auto item = storeRecordAt (mOwner.maCabItems, row);

    // The try button: its download's progress on the row of the cabinet tried.
    const auto strip = getInterfacePicture ("store_try_button.png");
    mTryArea = tryArea (strip, s);
    if (strip.isValid())
    {
        // Whole pixels are used here because this height also steps through the strip: frame 15
        // starts at 15 times this value from the top.
        const int frameHeight = strip.getHeight() / VandrelAnimButton::kNumFrames;
        int frame = 0;
        // Progress 0.5 gives frame 15 before the clamp, which keeps a progress outside the strip's
        // range on its first or last frame. Rows of other cabinets stay at frame 0.
        if (item.msName == mOwner.msTriedCabName)
            frame = juce::jlimit (0, VandrelAnimButton::kNumFrames - 1,
                                  roundHalfEven (30.0 * progressOf (mOwner.mpPreviewDownloadThread)));
        g.drawImage (strip, mTryArea.getX(), mTryArea.getY(), mTryArea.getWidth(), mTryArea.getHeight(), 0,
                     frame * frameHeight, strip.getWidth(), frameHeight);
    }

    const auto details = getInterfacePicture ("search_magnifier.png");
    mDetailsArea = detailsArea (details, s);
    drawPicture (g, details, mDetailsArea);

    mNameFont.setHeight (27.0f * s);
    mSizeFont.setHeight (20.0f * s);

    // The mark is determined once per paint, so the text colours, the picture and its area agree.
    const int mark = markOf (mOwner, item);
    const juce::Colour nameColour (mark == 0 ? kBoughtName : (mark == 1 ? kInCart : 0xffffffff));
    const juce::Colour sizeColour (mark == 0 ? kBoughtSize : (mark == 1 ? kInCart : kPlainSize));

    g.setColour (nameColour);
    g.setFont (mNameFont);
    // The name ends at about 65 percent of the row, clear of the buttons, and a longer one is cut
    // with an ellipsis. A row 400 pixels wide leaves it 256 pixels.
    g.drawText (item.msName, 4, 0, (int)(0.65f * (float)width - 4.0f), height, juce::Justification::topLeft, true);

    g.setColour (sizeColour);
    g.setFont (mSizeFont);
    const int textX = roundScaled (4.0f, s);
    // Stops 10 design units above the row's bottom edge, so the bottom-aligned texts keep a margin
    // there.
    const int textH = roundHalfEven ((double)((float)height - 10.0f * s));
    g.drawText (item.msCabSize, textX, 0, roundHalfEven ((double)((float)width - 4.0f * s)), textH,
                juce::Justification::bottomLeft, false);
    // Right-aligned in a box that ends before the details icon: at scale 1 in a row 400 wide it
    // runs from 4 to 244, and the icon starts at 255.
    if (!item.mbDiscountable)
        g.drawText ("No discount", textX, 0, roundHalfEven ((double)((float)width - 160.0f * s)), textH,
                    juce::Justification::bottomRight, false);

    mCartArea = markArea (mark, s);
    drawPicture (g, markPicture (mark), mCartArea);
    mbRowPainted = true;
}

void VendariaEditor::CabListBoxModel::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    // The hit area is found from the record now at this row, so it fits the present cart state
    // even if the row has not been repainted.
    switch (hitArea (row, event.getPosition()))
    {
        case 1:
            // This area reacts whichever mark it shows, so addToCart also receives records that
            // are bought or already in the cart.
            mOwner.addToCart (storeRecordAt (mOwner.maCabItems, row));
            break;
        case 2:
            // The tried cabinet becomes the current one, so showCabinet (-1, true) can select its
            // row again later.
            mOwner.mCurrentCabItem = storeRecordAt (mOwner.maCabItems, row);
            mOwner.downloadPreview (storeRecordAt (mOwner.maCabItems, row));
            break;
        case 3:
            mOwner.showCabinet (row, false);
            break;
        default:
            break;
    }
}

//==============================================================================
// The cart.

VendariaEditor::CartListBoxModel::CartListBoxModel (VendariaEditor& owner)
    : mOwner (owner), mFont (getEmbeddedFont (3, false))
{
}

VendariaEditor::CartListBoxModel::~CartListBoxModel() = default;

int VendariaEditor::CartListBoxModel::getNumRows()
{
    return mOwner.mpProcessor->mCart.size();
}

// Paints just the selection; the name and the remove button belong to the component that
// refreshComponentForRow supplies.
void VendariaEditor::CartListBoxModel::paintListBoxItem (int, juce::Graphics& g, int, int, bool selected)
{
    if (selected)
        g.fillAll (juce::Colour (kCategorySelected));
}

// The list box hands over the row's old component, and this method must return it or delete it.
// Rows past the end of the cart get none.
juce::Component* VendariaEditor::CartListBoxModel::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    const auto& cart = mOwner.mpProcessor->mCart;
    if (!juce::isPositiveAndBelow (row, cart.size()))
    {
        delete existing;
        return nullptr;
    }

    // The cast also gives null when there was no component yet, and deleting a null pointer does
    // nothing, so both cases share the branch below.
    auto* element = dynamic_cast<BasketElement*> (existing);
    if (element == nullptr)
    {
        delete existing;
        element = new BasketElement (*this);
    }

    const float s = mOwner.mfGuiScale;
    const int h = mOwner.mpCartListBox != nullptr ? mOwner.mpCartListBox->getRowHeight() : 0;
    // The list box may reuse a component for another row, so the row number, text, font and bounds
    // are set at each call and not just at creation.
    element->miRow = row;
    element->mLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    auto font = mFont;
    font.setHeight (0.7f * (float)h);
    element->mLabel.setFont (font);
    element->mLabel.setText (cart.getReference (row).msName, juce::dontSendNotification);
    element->mLabel.setBounds (0, 0, roundScaled (160.0f, s), h);
    // The button is a square of half the row height, centred vertically: with rows 40 pixels high
    // it starts at y 10 and is 20 pixels wide and high.
    element->mRemoveButton->setBounds (roundScaled (350.0f, s), roundHalfEven (0.25 * h), roundHalfEven (0.5 * h),
                                       roundHalfEven (0.5 * h));
    return element;
}

VendariaEditor::CartListBoxModel::BasketElement::BasketElement (CartListBoxModel& owner)
    : mLabel (juce::String(), juce::String()), mRemoveButton (std::make_unique<VandrelDrawableButton> (juce::String())),
      mOwner (owner)
{
    addAndMakeVisible (mLabel);
    addAndMakeVisible (*mRemoveButton);
    // Clicks on the row select it; only the remove button takes them itself.
    setInterceptsMouseClicks (false, true);
    mLabel.setInterceptsMouseClicks (false, false);
    mRemoveButton->setClickingTogglesState (false);
    mRemoveButton->setToggleState (false, juce::dontSendNotification);
    const auto picture = getInterfacePicture ("store_remove_button.png");
    // Both states use the same picture, so the button looks alike whatever its toggle state.
    mRemoveButton->setOffOnImages (picture, picture);
    mRemoveButton->addListener (this);
}

VendariaEditor::CartListBoxModel::BasketElement::~BasketElement()
{
    // The button still exists here, as members are destroyed after the destructor's body.
    mRemoveButton->removeListener (this);
}

void VendariaEditor::CartListBoxModel::BasketElement::buttonClicked (juce::Button* button)
{
    writeLog (gsLogText, 3, "buttonClicked %s", button != nullptr ? button->getName().toRawUTF8() : "");
    auto& page = mOwner.mOwner;
    const auto& cart = page.mpProcessor->mCart;
    // Kept as a local copy, because it is compared with the cart records below to find the one to
    // remove.
    const auto name = mLabel.getText();

    // The record this row shows; two records of the same name each keep
    // their own row. A row whose record has changed meanwhile falls back to
    // the first record of its name.
    int index = -1;
    // With a cart of A, B, A, the button in row 2 removes the second A. If row 2 no longer exists
    // or holds another name, the search below finds the A in row 0.
    if (juce::isPositiveAndBelow (miRow, cart.size()) && cart.getReference (miRow).msName == name)
        index = miRow;
    else
        for (int i = 0; i < cart.size(); ++i)
            if (cart.getReference (i).msName == name)
            {
                index = i;
                break;
            }
    // When no record has this name any more, the index is still -1 and the click removes nothing.
    if (index >= 0)
        page.removeFromCart (index); // may delete this row: nothing of it is touched after
}
