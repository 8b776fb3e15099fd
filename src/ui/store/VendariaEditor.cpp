// The store page's children, their layout at each GUI scale, its painting,
// the store welcome, and the page's construction and destruction.
#include "ui/store/VendariaEditor.h"

#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadThread.h"
#include "network/InternetInfosThread.h"
#include "presets/MainTreatment.h"
#include "ui/editor/PageCommon.h"
#include "ui/editor/UpdateDialogComponent.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/VandrelAnimButton.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <cmath>

// Builds the store page once, lays it out at one of three GUI scales and paints the pictures that
// lie beneath its children. The constructor takes over what the processor remembers of the last
// visit, has buildComponents create the children, and only then listens for events and shows them.
// Children must exist before setGuiScale, which picks the page picture, sizes the page by it and
// so reaches resized, where design coordinates are multiplied by the scale. The destructor cuts
// off timer, events and keys before it deletes anything. This flag outlives the page, so the
// constructor opens the welcome at most once per process.
bool gbVendariaWelcomeShown = false;

const char* const VendariaEditor::kWelcomeTitle = "Welcome to La Vendaria, the in-app Pellamar Store";

namespace
{
// Colours are written alpha first: 0xffffffff is opaque white, while 0x00ffffff has alpha 0 and
// lets the page picture show through.
constexpr juce::uint32 kWhite = 0xffffffff;
constexpr juce::uint32 kClear = 0x00ffffff;
constexpr juce::uint32 kDescriptionText = 0xff909090;
constexpr juce::uint32 kScrollThumb = 0xff262626;
constexpr juce::uint32 kScrollTrack = 0xff808080;
// The text doubles as the toggle's caption, so changeWidthToFitText measures exactly these words.
constexpr const char* kDontShowAgainName = "Don't Show again";

using interfacepictures::frameOf;

// Every scroll bar inside a component (a text editor's own viewport included).
void colourScrollBars (juce::Component& component)
{
    // Recursion is needed because a text editor keeps its bars inside its own viewport, one level
    // below its direct children. Only bars that exist at the time of the call are coloured, so it
    // runs once the component is set up.
    for (auto* child : component.getChildren())
    {
        if (auto* bar = dynamic_cast<juce::ScrollBar*> (child))
        {
            bar->setColour (juce::ScrollBar::thumbColourId, juce::Colour (kScrollThumb));
            bar->setColour (juce::ScrollBar::trackColourId, juce::Colour (kScrollTrack));
        }
        colourScrollBars (*child);
    }
}

std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::Font& font,
                                        juce::Justification justification)
{
    // The second argument is the label's text, empty here; the name only identifies the component.
    // Callers attach the label to the page and fill it later.
    auto label = std::make_unique<juce::Label> (name, juce::String());
    label->setFont (font);
    label->setColour (juce::Label::textColourId, juce::Colour (kWhite));
    label->setColour (juce::Label::backgroundColourId, juce::Colour (kClear));
    label->setJustificationType (justification);
    return label;
}

std::unique_ptr<juce::TextEditor> makeDescription (const juce::String& name, const juce::Font& font)
{
    auto editor = std::make_unique<juce::TextEditor> (name);
    // Font and text colour apply to text inserted afterwards, so both are set while the editor is
    // still empty.
    editor->setFont (font);
    editor->setColour (juce::TextEditor::textColourId, juce::Colour (kDescriptionText));
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colour (kClear));
    // A read-only editor still lets the user select text. A clear highlight and a highlighted text
    // colour equal to the normal one keep such a selection invisible.
    editor->setColour (juce::TextEditor::highlightColourId, juce::Colour (kClear));
    editor->setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (kDescriptionText));
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colour (kClear));
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (kClear));
    editor->setReadOnly (true);
    editor->setCaretVisible (false);
    editor->setMouseCursor (juce::MouseCursor::NormalCursor);
    // The second argument turns word wrap on, so long descriptions grow downwards and need the
    // vertical bar only.
    editor->setMultiLine (true, true);
    editor->setScrollbarsShown (true);
    colourScrollBars (*editor);
    return editor;
}

std::unique_ptr<juce::ListBox> makeListBox (const juce::String& name, juce::ListBoxModel* model)
{
    // The list keeps a plain pointer to the model and does not own it, so the model has to be
    // created first and destroyed last; deleteChildren keeps to that order.
    auto list = std::make_unique<juce::ListBox> (name, model);
    list->setColour (juce::ListBox::backgroundColourId, juce::Colour (kClear));
    list->setColour (juce::ListBox::outlineColourId, juce::Colour (kClear));
    list->setColour (juce::ListBox::textColourId, juce::Colour (kWhite));
    if (auto* viewport = list->getViewport())
    {
        // Vertical bar shown, horizontal bar not, and no scrolling along an axis whose bar is
        // missing, so the rows cannot slide sideways.
        viewport->setScrollBarsShown (true, false, false, false);
        auto& bar = viewport->getVerticalScrollBar();
        // Without auto-hide the bar stays even when all rows fit, so the width left for a row does
        // not change with the number of rows.
        bar.setAutoHide (false);
        bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (kScrollThumb));
        bar.setColour (juce::ScrollBar::trackColourId, juce::Colour (kScrollTrack));
    }
    return list;
}

// A button with no picture of its own: a click area over the view picture.
std::unique_ptr<VandrelDrawableButton> makeClickArea (const juce::String& name, const juce::String& tooltip)
{
    // No image is set, so the button has no size to offer and resized has to give its width and
    // height in full.
    auto button = std::make_unique<VandrelDrawableButton> (name);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setTooltip (tooltip);
    return button;
}

std::unique_ptr<VandrelDrawableButton> makePushButton (const juce::String& name, const juce::Image& strip,
                                                       const juce::String& tooltip)
{
    auto button = std::make_unique<VandrelDrawableButton> (name);
    // The button reports a click without latching, so it is an action and not a switch; the toggle
    // state set below stays off.
    button->setClickingTogglesState (false);
    // The strip holds two frames: frame 0 becomes the off picture and frame 1 the on picture.
    button->setOffOnImages (frameOf (strip, 2, 0), frameOf (strip, 2, 1));
    button->setToggleState (false, juce::dontSendNotification);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->setTooltip (tooltip);
    return button;
}

// The store welcome: a message with its "Don't Show again" toggle.
class StoreWelcomeWindow : public PellamarMessageWindow
{
public:
    StoreWelcomeWindow()
        : PellamarMessageWindow ("Welcome", VendariaEditor::kWelcomeTitle, VendariaEditor::welcomeText(), "OK",
                                 juce::Justification::centredLeft)
    {
        // Unlike the page's push buttons this one latches, since its state is the answer that
        // isWelcomeDontShowAgainOn reads.
        mDontShowAgain.setClickingTogglesState (true);
        mDontShowAgain.setToggleState (false, juce::dontSendNotification);
        // The width of 140 is only provisional: the next call replaces it with the width of the
        // caption and keeps the height of 24. These are plain pixels, independent of the page's
        // GUI scale.
        mDontShowAgain.setBounds (50, 250, 140, 24);
        mDontShowAgain.changeWidthToFitText();
        getMainComponent().addAndMakeVisible (mDontShowAgain);
    }

    // The toggle is a member of this class and is destroyed before the base class that provides
    // its parent, so it is taken out while both are still whole.
    ~StoreWelcomeWindow() override { getMainComponent().removeChildComponent (&mDontShowAgain); }

    juce::ToggleButton mDontShowAgain{kDontShowAgainName};
};

int listRowHeight (int designHeight, int rows, float scale)
{
    // The height times the scale in single precision, then divided.
    const float product = (float)designHeight * scale;
    // For the cart list at half scale, 185 * 0.5 is 92.5, divided by 5 rows gives 18.5, and
    // rounding half to even takes that to 18. At full scale the result is 37. The lower limit of 1
    // keeps a very small scale from producing rows without height.
    return std::max (1, roundHalfEven ((double)(product / (float)rows)));
}
} // namespace

//==============================================================================
VendariaEditor::VendariaEditor (VandrelProcess& p) : juce::AudioProcessorEditor (p), mpProcessor (&p)
{
    writeLog (gsLogText, 1, "VendariaEditor constructor");

    // A borrowed pointer: the processor owns the thread, and it may be null, which the try button
    // built later has to allow for.
    mpPreviewDownloadThread = p.mpPreviewDownloadThread.get();
    // The tried cabinet and the shown cabinet's index are kept by the processor because a page is
    // destroyed each time it closes. A negative index means that no single cabinet is shown, and
    // paint stops early on it.
    msTriedCabName = p.mPreviewCabinet.CabName;
    miCurrentCabIndex = p.miStoreShownCabinet;
    mpPresetManager = p.mpMainTreatment.get();
    if (mpPresetManager != nullptr)
        msPresetFolder = mpPresetManager->getPresetFolder();

    // The tooltip window is given the look and feel explicitly, so the destructor has to take it
    // away again before the object dies.
    mpLookAndFeel = VandrelLookAndFeel::createForEditor (*this, p.mfGuiSizeRatio);
    mTooltipWindow->setLookAndFeel (mpLookAndFeel.get());

    // Registered on itself, the page gets key presses that travel up from a focused child as well
    // as its own.
    addKeyListener (this);

    // Both star pictures are loaded before buildComponents, which hands mStarImage to the rating
    // star components.
    mRatingStarImage = getInterfacePicture ("store_star_filled.png");
    mStarImage = getInterfacePicture ("store_star.png");

    mbRatingSent = false;
    buildComponents();

    // Registered after buildComponents, so a processor event finds the children in place.
    p.mEventHandler.addListener (this);

    // These children were added hidden. The try button, the single Add button and the back,
    // previous and next click areas are not in the list and stay hidden until other code shows
    // them. refreshStoreView follows, so whatever it decides about visibility stands.
    for (juce::Component* c : {(juce::Component*)mpEmptyCartButton.get(), (juce::Component*)mpCheckOutButton.get(),
                               (juce::Component*)mpDiscountHelpButton.get(), (juce::Component*)mpCartListBox.get(),
                               (juce::Component*)mpCategoryListBox.get(), (juce::Component*)mpPreviewTitle.get(),
                               (juce::Component*)mpPreviewDescription.get(), (juce::Component*)mpCartDiscount.get(),
                               (juce::Component*)mpCartTotal.get(), (juce::Component*)mpAddPackButton.get(),
                               (juce::Component*)mpCabListBox.get(), (juce::Component*)mpCabDescription.get(),
                               (juce::Component*)mpCabPrice.get()})
        c->setVisible (true);

    refreshStoreView();
    mbUpdateCheckPending = false;

    if (gConnectThread.miRunStage.load() == 2)
    {
        // The status is read once, so both comparisons judge the same value even if the thread
        // changes it meanwhile. Statuses 0 and 1 give the offline picture, others the online one,
        // replacing the first choice buildComponents made from gbServerReachable.
        const int status = gConnectThread.miStatus.load();
        mpOnlineIndicator->setImage (status == 0 || status == 1 ? mOfflineImage : mOnlineImage);
    }

    mpSubVendariaEditor->updateOnlineCabinetText();
    mpSubVendariaEditor->showSelectedCabinet();
    // The preview was added hidden and is shown only after its cabinet text and selection have
    // been brought up to date.
    mpSubVendariaEditor->setVisible (true);
    startUpUpdateCheck();
    repaint();

    // Store information that arrived before this page began to listen will not be announced to it
    // again, so the page handles it here as if it had just come.
    if (gInternetInfosThread.mbStoreInfoLoaded)
        onStoreInfoLoaded();

    // The flag is set only when the window is really opened. A page built while the processor's
    // setting is off therefore does not use up the one showing of this process.
    if (!gbVendariaWelcomeShown && p.mbShowWelcomeVendariaWindow)
    {
        showWelcome();
        gbVendariaWelcomeShown = true;
    }
}

VendariaEditor::~VendariaEditor()
{
    writeLog (gsLogText, 1, "~VendariaEditor()");
    // Timer, processor events and key presses are stopped first, so that no callback reaches a
    // page whose children are already gone.
    stopTimer();
    mpProcessor->mEventHandler.removeListener (this);
    removeKeyListener (this);

    // The try button follows the worker's progress: it stops before it goes.
    if (mpDownloadButton != nullptr)
        mpDownloadButton->stopTimer();

    deleteChildren();

    // A dialog that ends after the page has gone calls nothing.
    if (mpModalManager != nullptr)
    {
        // The manager is marked and let go, not deleted, because it may live until its dialog
        // ends. The flag and the null pointer are what it then finds.
        mpModalManager->mbCancelled = true;
        mpModalManager->mpEditor = nullptr;
        mpModalManager = nullptr;
    }
    // Deleting a window that is still modal ends its modal state, so it goes only after the
    // manager has been detached from the page.
    mpCurrentWindow.reset();
    // The indicator and the current window are not part of deleteChildren and are released here.
    mpOnlineIndicator.reset();

    // Taken away only if the tooltip window still uses this page's object; a look and feel set by
    // someone else in the meantime stays.
    if (&mTooltipWindow->getLookAndFeel() == mpLookAndFeel.get())
        mTooltipWindow->setLookAndFeel (nullptr);
    // JUCE requires that no component still uses a look and feel when it is destroyed, and the
    // member goes right after this body.
    setLookAndFeel (nullptr);
}

void VendariaEditor::deleteChildren()
{
    // The preview holds a plain pointer back to this page and goes first. Its null pointer also
    // makes resized return at once from here on.
    mpSubVendariaEditor.reset();
    mpDownloadButton.reset();
    mpAddButton.reset();
    mpAddPackButton.reset();
    mpEmptyCartButton.reset();
    mpCheckOutButton.reset();
    mpDiscountHelpButton.reset();
    // A list box goes before its model: it may ask the model while it goes.
    mpCartListBox.reset();
    mpCartListBoxModel.reset();
    mpCategoryListBox.reset();
    mpCategoryListBoxModel.reset();
    mpCabListBox.reset();
    mpCabListBoxModel.reset();
    mpBackToListButton.reset();
    mpNextButton.reset();
    mpPreviousButton.reset();
    mpPreviewTitle.reset();
    mpPreviewDescription.reset();
    mpCabDescription.reset();
    mpCabPrice.reset();
    mpCartDiscount.reset();
    mpCartTotal.reset();
    mpMenuButton.reset();
    mpVendariaButton.reset();
    mpPresetComboBox.reset();
    mpSaveButton.reset();
    mpCompareButton.reset();
    for (auto& button : mpGuiSizeButtons)
        button.reset();
    // A second, plain pointer to the object mpUpdatePanel owns; cleared first so that it never
    // points to a deleted dialog.
    mpUpdateDialog = nullptr;
    mpUpdatePanel.reset();
    for (auto& star : mpRatingStars)
        star.reset();
}

//==============================================================================
void VendariaEditor::buildComponents()
{
    // The page and its children are painted into a cached image. A change of state appears only
    // after repaint marks the area it affects.
    setBufferedToImage (true);
    // With the second argument true the page's mouse handlers also receive the events of nested
    // children, so they have to look at the event's component to know where it came from.
    addMouseListener (this, true);

    // Created and added first, so the preview lies beneath all children added later, some of which
    // are placed on top of it.
    mpSubVendariaEditor = std::make_unique<SubVendariaEditor> (*mpProcessor);
    addChildComponent (*mpSubVendariaEditor);
    // A back pointer without ownership; it is valid as long as the page is, and the page deletes
    // the preview itself.
    mpSubVendariaEditor->mpParentEditor = this;

    mpCompareButton = std::make_unique<VandrelDrawableButton> ("Compare");
    mpCompareButton->setToggleImages (frameOf ("compare_button.png", 4, 0), frameOf ("compare_button.png", 4, 1),
                                      frameOf ("compare_button.png", 4, 2), frameOf ("compare_button.png", 4, 3));
    addAndMakeVisible (*mpCompareButton);
    mpCompareButton->addListener (this);
    // The page keeps its own copy of the preset manager's compare state; without a manager it
    // starts as false.
    mbCompareSlot = mpPresetManager != nullptr && mpPresetManager->mbCompareA;
    // The page already listens to this button, so the state is set silently; a notification would
    // count as a click.
    mpCompareButton->setToggleState (mbCompareSlot, juce::dontSendNotification);

    mpSaveButton = std::make_unique<VandrelDrawableButton> ("Save Button");
    mpSaveButton->setClickingTogglesState (false);
    mpSaveButton->setOffOnImages (frameOf ("save_button.png", 2, 0), frameOf ("save_button.png", 2, 1));
    mpSaveButton->setToggleState (false, juce::dontSendNotification);
    addAndMakeVisible (*mpSaveButton);
    mpSaveButton->addListener (this);

    mpPresetComboBox = std::make_unique<VandrelComboBox> ("Preset Combo Box", true, &mPresetPopupParam);
    mpPresetComboBox->setTextWhenNoChoicesAvailable ("(no choices)");
    mpPresetComboBox->setEditableText (false);
    mpPresetComboBox->setJustificationType (juce::Justification::centredLeft);
    mpPresetComboBox->addListener (this);
    // Folder first, then the current file, then the list refresh, so the list is read with both
    // known. The shown text is set last and has the final word.
    mpPresetComboBox->setFolder (msPresetFolder);
    const auto presetFile = mpPresetManager != nullptr ? mpPresetManager->getPresetFile() : juce::String();
    mpPresetComboBox->setCurrentFile (presetFile);
    mpPresetComboBox->refreshFileList();
    {
        const auto name = presetDisplayName (presetFile);
        // Silent, because showing the current preset's name must not be taken for choosing a
        // preset.
        mpPresetComboBox->setText (name, juce::dontSendNotification);
        // A name of 16 characters or more gets itself as a tooltip, since the narrow box may cut
        // it; up to 15 characters the tooltip is empty.
        mpPresetComboBox->setTooltip (name.length() > 15 ? name : juce::String());
    }
    addAndMakeVisible (*mpPresetComboBox);

    mOnlineImage = getInterfacePicture ("online_indicator.png");
    mOfflineImage = getInterfacePicture ("offline_indicator.png");
    mpOnlineIndicator = std::make_unique<juce::ImageComponent> ("Online Component");
    mpOnlineIndicator->setImagePlacement (juce::RectanglePlacement::stretchToFit);
    mpOnlineIndicator->setImage (gbServerReachable.load() ? mOnlineImage : mOfflineImage);
    addAndMakeVisible (*mpOnlineIndicator);

    mUpdatePanelPicture = getInterfacePicture ("update_dialog_background.png");
    const auto heavyFont = getEmbeddedFont (3, false);

    for (int i = 0; i < 3; ++i)
    {
        auto& button = mpGuiSizeButtons[i];
        button = std::make_unique<VandrelDrawableButton> ("Size Button" + juce::String (i));
        const auto strip = getInterfacePicture ("gui_size_button_" + juce::String (i) + ".png");
        button->setToggleImages (frameOf (strip, 4, 0), frameOf (strip, 4, 1), frameOf (strip, 4, 2),
                                 frameOf (strip, 4, 3));
        // The state is set before the button joins the radio group, so the three start values do
        // not affect each other. Once in group 1, turning one on turns the others off.
        button->setToggleState (i == mpProcessor->miGuiSize, juce::dontSendNotification);
        // The index travels with the button as a property, so code that holds only a component can
        // tell which size it stands for.
        button->getProperties().set ("GuiSizeButton", i);
        button->setRadioGroupId (1, juce::dontSendNotification);
        addAndMakeVisible (*button);
        button->addListener (this);
    }

    mpMenuButton = std::make_unique<VandrelDrawableButton> ("Infos Button");
    mpMenuButton->setClickingTogglesState (false);
    mpMenuButton->setOffOnImages (frameOf ("menu_button.png", 2, 0), frameOf ("menu_button.png", 2, 1));
    mpMenuButton->setToggleState (false, juce::dontSendNotification);
    addAndMakeVisible (*mpMenuButton);
    mpMenuButton->addListener (this);

    mpVendariaButton = std::make_unique<VandrelDrawableButton> ("Vendaria Button");
    mpVendariaButton->setToggleImages (frameOf ("vendaria_button.png", 2, 0), frameOf ("vendaria_button.png", 2, 1),
                                       frameOf ("vendaria_button_pressed.png", 2, 0),
                                       frameOf ("vendaria_button_pressed.png", 2, 1));
    // Starts on, because the store is the page being shown.
    mpVendariaButton->setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (*mpVendariaButton);
    mpVendariaButton->addListener (this);

    mDownloadAnimImage = getInterfacePicture ("store_try_button.png");
    // The button keeps a pointer to the thread's progress value, or null when there is no thread.
    // Its timer must stop while that value still exists, which the destructor sees to.
    mpDownloadButton = std::make_unique<VandrelAnimButton> (
        "Download", mpPreviewDownloadThread != nullptr ? &mpPreviewDownloadThread->mdProgress : nullptr);
    // The strip is set before the first layout, because resized asks the button for its frame
    // width and height.
    mpDownloadButton->setFilmStrip (mDownloadAnimImage);
    mpDownloadButton->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    mpDownloadButton->setTooltip ("Download and listen to this cabinet");
    addChildComponent (*mpDownloadButton);
    mpDownloadButton->addListener (this);

    const auto addPicture = getInterfacePicture ("store_add_button.png");
    mpAddButton = makePushButton ("Add", addPicture, "Add this cabinet to cart");
    addChildComponent (*mpAddButton);
    mpAddButton->addListener (this);

    mpAddPackButton = makePushButton ("Add Pack", addPicture, "Add all these cabinets to cart");
    addChildComponent (*mpAddPackButton);
    mpAddPackButton->addListener (this);

    mpEmptyCartButton = makePushButton ("Empty Cart", getInterfacePicture ("store_empty_cart_button.png"),
                                        "Empty the shopping cart list");
    addChildComponent (*mpEmptyCartButton);
    mpEmptyCartButton->addListener (this);

    mpDiscountHelpButton = std::make_unique<VandrelDrawableButton> ("Discount Help Button");
    {
        const auto help = getInterfacePicture ("store_help.png");
        // One picture serves both states, so the button never changes its look. No listener is
        // added either: it exists for its tooltip.
        mpDiscountHelpButton->setOffOnImages (help, help);
    }
    mpDiscountHelpButton->setWantsKeyboardFocus (false);
    // The tooltip takes the text as it is now; a later change of msDiscountsHelp has to be set
    // again.
    mpDiscountHelpButton->setTooltip (msDiscountsHelp);
    addChildComponent (*mpDiscountHelpButton);

    mpCheckOutButton =
        makePushButton ("Check Out", getInterfacePicture ("store_checkout_button.png"), "Check out this command");
    addChildComponent (*mpCheckOutButton);
    mpCheckOutButton->addListener (this);

    mpBackToListButton = makeClickArea ("Back To List", "Go back to the cabinet list");
    addChildComponent (*mpBackToListButton);
    mpBackToListButton->addListener (this);
    mpPreviousButton = makeClickArea ("Previous Cab", "See previous cabinet description");
    addChildComponent (*mpPreviousButton);
    mpPreviousButton->addListener (this);
    mpNextButton = makeClickArea ("Next Cab", "See next cabinet description");
    addChildComponent (*mpNextButton);
    mpNextButton->addListener (this);

    mpPreviewTitle = makeLabel ("Preview Title", heavyFont, juce::Justification::centred);
    addChildComponent (*mpPreviewTitle);
    mpPreviewDescription = makeDescription ("Preview Description", heavyFont);
    addChildComponent (*mpPreviewDescription);
    mpCabDescription = makeDescription ("Cab Description", heavyFont);
    addChildComponent (*mpCabDescription);

    auto priceFont = getEmbeddedFont (6, false);
    priceFont.setBold (true);
    priceFont.setHeight (18.0f);
    mpCabPrice = makeLabel ("Cab Price", priceFont, juce::Justification::centred);
    // A scale of 1 forbids squeezing the characters to fit, so prices keep their shape. The two
    // cart labels follow the same rule.
    mpCabPrice->setMinimumHorizontalScale (1.0f);
    addChildComponent (*mpCabPrice);

    mpCartDiscount = makeLabel ("Cart Discount", heavyFont, juce::Justification::centredRight);
    mpCartDiscount->setMinimumHorizontalScale (1.0f);
    addChildComponent (*mpCartDiscount);

    mpCartTotal = makeLabel ("Cart Total", priceFont, juce::Justification::centredRight);
    mpCartTotal->setMinimumHorizontalScale (1.0f);
    addChildComponent (*mpCartTotal);
    // Called once both cart labels exist, so the page opens with its amounts filled in.
    updateCartTotal();

    // Each model is created just before its list, which receives a plain pointer to it.
    mpCartListBoxModel = std::make_unique<CartListBoxModel> (*this);
    mpCartListBox = makeListBox ("Cart List Box", mpCartListBoxModel.get());
    addChildComponent (*mpCartListBox);
    mpCategoryListBoxModel = std::make_unique<CategoryListBoxModel> (*this);
    mpCategoryListBox = makeListBox ("Category List Box", mpCategoryListBoxModel.get());
    addChildComponent (*mpCategoryListBox);
    mpCabListBoxModel = std::make_unique<CabListBoxModel> (*this);
    mpCabListBox = makeListBox ("Cab List Box", mpCabListBoxModel.get());
    addChildComponent (*mpCabListBox);

    {
        auto panel = std::make_unique<UpdateDialogComponent> (mpProcessor);
        // The typed pointer is taken before ownership moves into mpUpdatePanel; resized uses it to
        // reach the dialog's own scale.
        mpUpdateDialog = panel.get();
        mpUpdatePanel = std::move (panel);
        addChildComponent (*mpUpdatePanel);
    }

    mpSubVendariaEditor->setMetersVisible (true);
    // This leads to the first full layout. The children that resized uses without a null check,
    // such as the indicator and the try button, must have been created above this line.
    setGuiScale (mpProcessor->mfGuiSizeRatio);

    for (int i = 0; i < kNumRatingStars; ++i)
    {
        auto& star = mpRatingStars[i];
        star = std::make_unique<juce::ImageComponent> (juce::String());
        star->setImage (mStarImage, juce::RectanglePlacement::stretchToFit);
        star->setEnabled (false);
        addAndMakeVisible (*star);
        // An image component does nothing with clicks itself; the page hears of them as its mouse
        // listener and handles the rating.
        star->addMouseListener (this, false);
        star->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        star->setTooltip ("Rate this cabinet " + juce::String (i + 1) + "/" + juce::String (kNumRatingStars));
        // The layout run by setGuiScale came before the stars existed, so each is placed here.
        // Later layouts place them in resized with the same values.
        setScaledBounds (star.get(), kStarX[i], kStarY, kStarWidth, kStarHeight);
    }

    // Started last, so the first timer callback finds the page complete.
    startTimer (kTimerIntervalMs);
}

VandrelDrawableButton* VendariaEditor::getGuiSizeButton (int index) const noexcept
{
    // Indexes 0 to 2 give the button, -1 or 3 give null, and so does a valid index once the button
    // has been deleted. The page remains the owner.
    return juce::isPositiveAndBelow (index, 3) ? mpGuiSizeButtons[index].get() : nullptr;
}

juce::ImageComponent* VendariaEditor::getRatingStar (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, kNumRatingStars) ? mpRatingStars[index].get() : nullptr;
}

//==============================================================================
void VendariaEditor::setGuiScale (float scale)
{
    mfGuiScale = scale;
    struct Row
    {
        float scale;
        const char* picture;
        int previewHeight;
    };
    static constexpr Row kRows[] = {
        {0.5f, "store_page_50.png", 350}, {0.75f, "store_page_75.png", 525}, {1.0f, "store_page_100.png", 700}};
    // Exact comparison works because 0.5, 0.75 and 1.0 have exact float values. With any other
    // scale the picture and preview height from before stay, although mfGuiScale has already
    // changed.
    for (const auto& row : kRows)
        if (row.scale == scale)
        {
            mPageImage = getInterfacePicture (row.picture);
            miPreviewHeight = row.previewHeight;
        }
    // The page is as large as the picture made for this scale, in its own pixels, so the size is
    // not multiplied by the scale. Without a picture it is 0 by 0.
    miPageWidth = mPageImage.isValid() ? mPageImage.getWidth() : 0;
    miPageHeight = mPageImage.isValid() ? mPageImage.getHeight() : 0;
    miPreviewWidth = kPreviewWidth;

    // setSize lays the children out only when the size changes.
    const bool sameSize = getWidth() == miPageWidth && getHeight() == miPageHeight;
    setSize (miPageWidth, miPageHeight);
    if (sameSize)
        resized();
    // When this page sits inside another editor, that frame takes the same size. If the page is
    // itself the active editor, it has just been sized above.
    if (auto* frame = mpProcessor->getActiveEditor())
        if (frame != this)
            frame->setSize (miPageWidth, miPageHeight);

    if (mpDownloadButton != nullptr)
        mpDownloadButton->setScale (scale);
}

void VendariaEditor::updateGuiSizeButtons()
{
    // Brings the buttons back in line with the processor's size. It is silent, so the correction
    // does not count as a click that asks for a new size.
    for (int i = 0; i < 3; ++i)
        if (mpGuiSizeButtons[i] != nullptr)
            mpGuiSizeButtons[i]->setToggleState (i == mpProcessor->miGuiSize, juce::dontSendNotification);
}

void VendariaEditor::postUpdateGuiSizeButtons()
{
    // The call runs later from the message loop, when the click being handled has finished. The
    // page may be deleted by then, in which case the safe pointer is null and nothing happens.
    juce::Component::SafePointer<VendariaEditor> page (this);
    juce::MessageManager::callAsync (
        [page]
        {
            if (page != nullptr)
                page->updateGuiSizeButtons();
        });
}

void VendariaEditor::repaintCabinetPanel()
{
    // Only the cabinet panel is marked, so the rest of the page's cached image is kept.
    repaint (scaled (kCabinetPanelX), scaled (kCabinetPanelY), scaled (kCabinetPanelWidth),
             scaled (kCabinetPanelHeight));
}

//==============================================================================
void VendariaEditor::resized()
{
    // Called by setSize from the base constructor's time on: the children
    // may not exist yet.
    if (mpSubVendariaEditor == nullptr || mpCabListBox == nullptr)
        return;
    // The preview is the first child to be built and the cabinet list the last one used below
    // without its own check, so testing these two covers those in between.
    const float s = mfGuiScale;

    // The scale is handed over before the preview lays itself out. The explicit resized call is
    // needed because setBounds triggers one only when the size changes.
    mpSubVendariaEditor->mfGuiScale = s;
    mpSubVendariaEditor->resized();
    mpSubVendariaEditor->setBounds (0, 0, miPreviewWidth, miPreviewHeight);

    // Positions are those of the full-size page. The image variants take width and height from the
    // child's picture, so only x and y are given.
    setScaledBoundsFromImage (mpCompareButton.get(), 122, 108, 1.0f);
    setScaledBounds (mpPresetComboBox.get(), 104, 194, 136, 22);
    setScaledBoundsFromImage (mpSaveButton.get(), 118, 246, 1.0f);
    setScaledBoundsFromImageSize (mpOnlineIndicator.get(), 1689, 2, mpOnlineIndicator->getImage(), 1.0f);
    setScaledBoundsFromImage (mpMenuButton.get(), 1715, 128, 1.0f);
    static constexpr int kSizeButtonX[3] = {1716, 1755, 1794};
    for (int i = 0; i < 3; ++i)
        setScaledBoundsFromImage (mpGuiSizeButtons[i].get(), kSizeButtonX[i], 176, 1.0f);
    setScaledBoundsFromImage (mpVendariaButton.get(), 1695, 231, 1.0f);
    setScaledBounds (mpDownloadButton.get(), 806, 404, mpDownloadButton->getFrameWidth(),
                     mpDownloadButton->getFrameHeight());
    setScaledBoundsFromImage (mpAddButton.get(), 661, 473, 1.0f);
    setScaledBoundsFromImage (mpAddPackButton.get(), 801, 350, 1.0f);
    setScaledBoundsFromImage (mpEmptyCartButton.get(), 1742, 796, 1.0f);
    setScaledBoundsFromImage (mpCheckOutButton.get(), 1742, 870, 1.0f);
    setScaledBoundsFromImage (mpDiscountHelpButton.get(), 1690, 712, 1.0f);

    // 24 units at full size, so 12 pixels at half scale.
    const int scrollBar = scaled (24);
    struct ListRow
    {
        juce::ListBox* list;
        int x, y, w, h, rows;
    };
    // The last number is how many rows the design height should hold: 185 for 5 rows is 37 each,
    // 512 for 8 rows is 64 each.
    const ListRow lists[] = {{mpCartListBox.get(), 1109, 741, 410, 185, 5},
                             {mpCategoryListBox.get(), 105, 741, 507, 185, 5},
                             {mpCabListBox.get(), 654, 416, 413, 512, 8}};
    for (const auto& row : lists)
    {
        setScaledBounds (row.list, row.x, row.y, row.w, row.h);
        row.list->setRowHeight (listRowHeight (row.h, row.rows, s));
        if (auto* viewport = row.list->getViewport())
        {
            // One step of the bar moves by exactly one row, so it must follow setRowHeight. The
            // horizontal step is 0 because these lists do not scroll sideways.
            viewport->setSingleStepSizes (0, row.list->getRowHeight());
            viewport->setScrollBarThickness (scrollBar);
        }
    }

    // The three click areas cover parts of the view picture, so their sizes are written out;
    // previous and next share height and size on opposite sides.
    setScaledBounds (mpBackToListButton.get(), 657, 96, 66, 40);
    setScaledBounds (mpPreviousButton.get(), 660, 262, 41, 93);
    setScaledBounds (mpNextButton.get(), 1031, 262, 41, 93);
    setScaledLabelBounds (mpPreviewTitle.get(), 724, 100, 281, 53, 45.0f);
    setScaledTextEditorBounds (mpPreviewDescription.get(), 663, 150, 407, 180, 27.0f, 24);
    setScaledTextEditorBounds (mpCabDescription.get(), 669, 560, 403, 280, 27.0f, 24);
    setScaledLabelBounds (mpCabPrice.get(), 995, 470, 76, 20, 27.0f);
    setScaledLabelBounds (mpCartDiscount.get(), 1517, 743, 193, 51, 27.0f);
    setScaledLabelBounds (mpCartTotal.get(), 1513, 827, 193, 100, 27.0f);

    for (int i = 0; i < kNumRatingStars; ++i)
        setScaledBounds (mpRatingStars[i].get(), kStarX[i], kStarY, kStarWidth, kStarHeight);

    if (mpUpdatePanel != nullptr)
    {
        // Half the panel picture at every scale, centred on the page.
        const int w = mUpdatePanelPicture.getWidth() / 2, h = mUpdatePanelPicture.getHeight() / 2;
        // The dialog's scale is fixed at one half, matching the halved picture, and is set before
        // setSize because a size change makes the panel lay itself out.
        if (mpUpdateDialog != nullptr)
            mpUpdateDialog->mfGuiScale = 0.5f;
        mpUpdatePanel->setSize (w, h);
        // Centring uses the panel's own size, so it comes after setSize.
        mpUpdatePanel->setCentreRelative (0.5f, 0.5f);
    }
}

//==============================================================================
void VendariaEditor::paint (juce::Graphics& g)
{
    // Source and target have the same size, since setGuiScale took the page's width and height
    // from this picture; it is drawn unscaled.
    if (mPageImage.isValid())
        g.drawImage (mPageImage, 0, 0, miPageWidth, miPageHeight, 0, 0, mPageImage.getWidth(), mPageImage.getHeight());
    else
        g.fillAll (juce::Colour (0xff15161a));

    // This picture exists in one size only and is shrunk by the scale, unlike the page picture,
    // which has a file for each scale.
    if (mBackgroundImage.isValid())
        g.drawImage (mBackgroundImage, scaled (kViewPictureX), scaled (kViewPictureY),
                     scaled (mBackgroundImage.getWidth()), scaled (mBackgroundImage.getHeight()), 0, 0,
                     mBackgroundImage.getWidth(), mBackgroundImage.getHeight());

    // Without a shown cabinet only the two backgrounds are drawn; the cabinet, the band and the
    // stars belong to the detail view.
    if (miCurrentCabIndex < 0)
        return;

    if (mCabImage.isValid())
    {
        // Centred on the view picture; the halving is not rounded before scaling.
        const float centredX = 658.0f + (float)(mBackgroundImage.getWidth() - mCabImage.getWidth()) / 2.0f;
        // With a view picture 413 wide and a cabinet 300 wide, centredX is 658 + 56.5 = 714.5,
        // which half scale turns into 357.25. Rounding before scaling could shift the picture by a
        // pixel.
        g.drawImage (mCabImage, scaleCoordinate (centredX, mfGuiScale), scaled (140), scaled (mCabImage.getWidth()),
                     scaled (mCabImage.getHeight()), 0, 0, mCabImage.getWidth(), mCabImage.getHeight());
    }

    const auto band = getInterfacePicture ("store_band.png");
    // Drawn after the cabinet picture, so it covers it where the two overlap.
    if (band.isValid())
        g.drawImage (band, scaled (671), scaled (521), scaled (band.getWidth()), scaled (band.getHeight()), 0, 0,
                     band.getWidth(), band.getHeight());

    const int rate = mCurrentCabItem.miRate;
    // A rate of 3 draws the first three stars, and 0 or less draws none. A rate above the number
    // of stars also draws none, which keeps k inside kStarX. Being part of paint, these lie
    // beneath the star components.
    if (rate <= kNumRatingStars && mRatingStarImage.isValid())
        for (int k = 0; k < rate; ++k)
            g.drawImage (mRatingStarImage, scaled (kStarX[k]), scaled (kStarY), scaled (mRatingStarImage.getWidth()),
                         scaled (mRatingStarImage.getHeight()), 0, 0, mRatingStarImage.getWidth(),
                         mRatingStarImage.getHeight());
}

//==============================================================================
juce::String VendariaEditor::welcomeText()
{
    return "You can browse the whole Pellamar cabinet library, try the cabinets in real time and purchase the ones "
           "you prefer directly from the plugin.\n"
           "\n"
           "This mode has the following limitations:\n"
           "- Low Cut, EQ, Exciter and Compressor effects are inactive.\n"
           "- You can only test one cabinet and one microphone at a time.\n"
           "\n"
           "Have a nice visit !";
}

void VendariaEditor::showWelcome()
{
    auto window = std::make_unique<StoreWelcomeWindow>();

    // Ownership passes to showDialog; the open window is later found in mpCurrentWindow, where
    // isWelcomeDontShowAgainOn looks for it.
    showDialog (std::move (window), kWindowWelcome);
}

bool VendariaEditor::isWelcomeDontShowAgainOn() const
{
    // The cast gives null both when no window is open and when the open one is another dialog; the
    // answer is false in either case.
    auto* welcome = dynamic_cast<const StoreWelcomeWindow*> (mpCurrentWindow.get());
    return welcome != nullptr && welcome->mDontShowAgain.getToggleState();
}

//==============================================================================
juce::String VendariaEditor::formatAmount (double value)
{
    // Cents of the absolute value, halves up, then the sign in front.
    const double cents = std::floor (std::abs (value) * 100.0 + 0.5);
    // For 7.05 the cents are 705: dividing by 100 and cutting off the fraction gives 7, and 705
    // less 700 leaves 5 for the second part.
    const auto whole = (juce::int64) (cents / 100.0);
    const auto rest = (int)(cents - (double)whole * 100.0);
    // The padding turns a rest of 5 into "05", so 7.05 does not come out as "7.5".
    juce::String text = juce::String (whole) + "." + juce::String (rest).paddedLeft ('0', 2);
    // The minus depends on the rounded cents: -3.5 gives "-3.50", but -0.004 rounds to 0 cents and
    // gives "0.00" without a sign.
    return value < 0.0 && cents > 0.0 ? "-" + text : text;
}

juce::String VendariaEditor::presetDisplayName (const juce::String& path)
{
    // Either kind of slash separates folders, whatever the platform, and the later one counts.
    // Each search gives -1 when nothing is found.
    const int slash = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    const int dot = path.lastIndexOfChar ('.');
    // The dot must lie beyond the first character of the file name. "a/Big.v1.xml" gives "Big.v1",
    // since only the last dot counts, and "Big.xml" without a folder works too because slash + 1
    // is then 0.
    if (slash + 1 < dot)
        return path.substring (slash + 1, dot);
    // Reached when the name has no extension, as in "my.presets/Big", where the only dot is at 2
    // and the slash at 10, giving "Big". A name that begins with its only dot is kept whole.
    if (slash >= 0)
        return path.substring (slash + 1);
    // Neither a slash nor a usable dot: the text is returned unchanged, and an empty path stays
    // empty.
    return path;
}
