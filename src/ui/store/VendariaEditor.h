// Page 2 of the editor frame: the store. The category list, the cabinet list
// of the selected category or one cabinet with its picture, description,
// price and rating, the cart with its discount and total, the preset
// controls, the GUI-size buttons, the online indicator, and the preview panel
// (SubVendariaEditor) laid over the upper part of the page.
//
// Where the code lives:
//   VendariaEditor.cpp          construction, children, layout, painting, GUI scale, welcome
//   VendariaEditorLists.cpp     the three list models, the cart row, category choice, cabinet view
//   VendariaEditorCart.cpp      cart, promotions, totals, check-out
//   VendariaEditorActions.cpp   buttons, menu, GUI-size change, try, page refresh
//   VendariaEditorRating.cpp    the rating stars' mouse handling and the vote
//   VendariaEditorEvents.cpp    timer, processor events and commands, keys, dialogs
//
// Message thread only. The page never outlives its processor; it owns its
// children, its list models and its look and feel (which stays the process
// default, alive, while no newer page replaces it).
#pragma once

#include "core/EventHandlers.h"
#include "network/StoreRecords.h"
#include "ui/toolkit/EditorModalComponentManager.h"
#include "ui/toolkit/PopupParam.h"
#include "ui/toolkit/ResizableEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class VandrelProcess;
class MainTreatment;
class DownloadThread;
class SubVendariaEditor;
class UpdateDialogComponent;
class VandrelLookAndFeel;
class VandrelAnimButton;
class VandrelDrawableButton;
class VandrelComboBox;
class PellamarDialogWindow;

// A store welcome was shown in this process (the first store page while the
// processor's welcome setting is on shows it).
extern bool gbVendariaWelcomeShown;

class VendariaEditor : public juce::AudioProcessorEditor,
                       public juce::KeyListener,
                       public juce::Button::Listener,
                       public juce::ComboBox::Listener,
                       public ResizableEditor,
                       public juce::Timer,
                       public AsyncEventHandler::Listener,
                       public EditorDialogOwner
{
public:
    // The page picture's size at scale 1.0, and the other scales' pictures.
    static constexpr int kPageWidth = 1951;
    static constexpr int kPageHeight = 950;
    static constexpr int kPreviewWidth = 1900; // pixels at every scale
    static constexpr int kPreviewHeight = 700; // design units
    static constexpr int kTimerIntervalMs = 50;
    static constexpr int kNumRatingStars = 5;
    // The rating stars' design x, at y kStarY, each kStarWidth x kStarHeight.
    static constexpr int kStarX[kNumRatingStars] = {920, 948, 977, 1005, 1034};
    static constexpr int kStarY = 886;
    static constexpr int kStarWidth = 28;
    static constexpr int kStarHeight = 26;
    // The cabinet area the page repaints on a view change (design units).
    static constexpr int kCabinetPanelX = 636, kCabinetPanelY = 76, kCabinetPanelWidth = 452, kCabinetPanelHeight = 876;
    // Where the list and cabinet view pictures go (design units).
    static constexpr int kViewPictureX = 654, kViewPictureY = 98;

    // The types the page's dialogs are shown with; modalResult acts on them.
    enum WindowType
    {
        kWindowPlain = 0, // messages, about, hotkeys, log
        kWindowLogOut = 1,
        kWindowCheckOut = 2,
        kWindowNoConnection = 6,
        kWindowConnectionError = 7,
        kWindowMissingCabinets = 9,
        kWindowWelcome = 11,
        kWindowCabinetNotice = 12,
        kWindowStoreWait = 13
    };

    static const char* const kWelcomeTitle;
    // The welcome's three paragraphs, blank lines between them.
    static juce::String welcomeText();

    explicit VendariaEditor (VandrelProcess& processor);
    ~VendariaEditor() override;

    //==============================================================================
    // Frame (VendariaEditor.cpp).
    void buildComponents();
    void paint (juce::Graphics& g) override;
    void resized() override;
    // The page picture and preview height of the scale (0.5, 0.75, 1.0; any
    // other keeps them), the page's and the frame's size, the try button's scale.
    void setGuiScale (float scale);
    // The size buttons' toggles from the processor's size index.
    void updateGuiSizeButtons();
    // Posts updateGuiSizeButtons to the message queue; the call does nothing
    // when the page has gone by then.
    void postUpdateGuiSizeButtons();
    void repaintCabinetPanel();
    void showWelcome();
    // The welcome is the dialog shown and its "Don't Show again" is ticked.
    bool isWelcomeDontShowAgainOn() const;

    // A price as the page writes it: two decimals, a point, no grouping,
    // halves rounded up on the absolute value, a minus sign before a negative
    // value (29.9 -> "29.90", 0.125 -> "0.13"); the callers add the currency.
    static juce::String formatAmount (double value);
    // The name the preset box shows for a path: from after the last "\" or
    // "/" up to the last ".", as the page's box and combo handler take it.
    static juce::String presetDisplayName (const juce::String& path);

    //==============================================================================
    // Lists and cabinet view (VendariaEditorLists.cpp).

    // Category c becomes the selected one and its cabinet list is rebuilt from
    // the store cabinets the browser lets through; -1 does nothing.
    void selectCategory (int categoryIndex);
    // -1: the list view (selecting again the cabinet shown last when
    // selectInList); a row: that cabinet of the list in the cabinet view.
    void showCabinet (int row, bool selectInList);
    // The picture of a cabinet by its store name: the installed "C" picture
    // when the name is a safe file name inside the cabinet folder and decodes
    // as PNG, else the default cabinet picture.
    static juce::Image loadCabinetPicture (const juce::String& cabinetName);

    class CategoryListBoxModel : public juce::ListBoxModel
    {
    public:
        explicit CategoryListBoxModel (VendariaEditor& owner);
        ~CategoryListBoxModel() override;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void selectedRowsChanged (int lastRowSelected) override;

        VendariaEditor& mOwner;
        juce::Font mFont;
    };

    class CabListBoxModel : public juce::ListBoxModel
    {
    public:
        explicit CabListBoxModel (VendariaEditor& owner);
        ~CabListBoxModel() override;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        void listBoxItemClicked (int row, const juce::MouseEvent& event) override;

        // The click areas of a row, in row coordinates, where that row draws
        // its mark, try button and details icon at the page's scale.
        struct RowAreas
        {
            juce::Rectangle<int> cart, tryArea, details;
        };
        RowAreas areasOfRow (int row) const;
        // Which area a point of a row hits: 1 cart, 2 try, 3 details, 0 none.
        // Nothing is hit before the list has drawn a row.
        int hitArea (int row, juce::Point<int> position) const;

        VendariaEditor& mOwner;
        // The areas of the row painted last.
        juce::Rectangle<int> mCartArea, mTryArea, mDetailsArea;
        juce::Font mNameFont, mSizeFont;
        bool mbRowPainted = false;
    };

    class CartListBoxModel : public juce::ListBoxModel
    {
    public:
        explicit CartListBoxModel (VendariaEditor& owner);
        ~CartListBoxModel() override;
        int getNumRows() override;
        void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
        juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;

        // One cart row: the cabinet's name and its remove button.
        class BasketElement : public juce::Component, public juce::Button::Listener
        {
        public:
            explicit BasketElement (CartListBoxModel& owner);
            ~BasketElement() override;
            void buttonClicked (juce::Button* button) override;

            juce::Label mLabel;
            std::unique_ptr<VandrelDrawableButton> mRemoveButton;
            CartListBoxModel& mOwner;
            // The cart index the row shows; its button removes that record.
            int miRow = -1;
        };

        VendariaEditor& mOwner;
        juce::Font mFont;
    };

    // ---- cart, actions, rating, commands and events
    //==============================================================================
    // Cart, promotions and check-out (VendariaEditorCart.cpp).
    bool isInCart (StoreCabItem item);
    void addToCart (StoreCabItem item);
    void addPackToCart();
    void removeFromCart (int cartIndex);
    void emptyCart();
    void updateCartTotal();
    void onStoreInfoLoaded();
    void checkOut();

    // What a cart costs: every cabinet at its own price rounded to the cent
    // (as the page shows it), with the promotion that gives the lowest total
    // among those that apply (array order breaks ties). A promotion counts and
    // discounts only the discountable cabinets; a percentage is taken off in
    // whole cents, halves up; a free-cabinet offer gives the cheapest of them;
    // an offer of an unknown kind never applies. total is in whole cents;
    // promotion is the index in promotions, -1 for none.
    struct CartPrice
    {
        double total = 0.0;
        int promotion = -1;
    };
    static CartPrice priceCart (const juce::Array<StoreCabItem>& cart, const juce::Array<StorePromotion>& promotions);
    // "59.80 €".
    static juce::String formatCartTotal (double total);
    // The discount button's tooltip: a header line, then one line per promotion.
    static juce::String discountsHelpText (const juce::Array<StorePromotion>& promotions);
    // The store's basket page for the cart: the https store root (a "/" added
    // when it has none), "index.php?controller=pmFillBasket", then email,
    // pwdR, add=0 and id_0, id_1... escaped. Empty when the root is not an
    // https address.
    static juce::String basketAddress (const juce::String& storeRoot, const juce::String& login,
                                       const juce::String& encryptedPassword, const juce::Array<StoreCabItem>& cart);
    // A query name or value: letters, digits and - . _ ~ stay, every other
    // byte of the UTF-8 form becomes %XX (upper-case hex).
    static juce::String escapeQueryText (const juce::String& text);
    // "&name=value" for each pair, escaped; an empty value gives the bare name.
    static juce::String queryParameters (const juce::StringPairArray& parameters);

    // Adds change to the in-cart count of every category that lists the id
    // (once per category), never below 0.
    void countInCategories (int cabinetId, int change);
    // Every category's in-cart count from the cart itself.
    void recountCategoriesInCart();
    // The cart's records brought up to the store's: price and flags of the
    // records the store lists, owned cabinets and repeated ids dropped.
    void syncCartWithStore();
    void refreshCartLists (bool repaintCart);

    //==============================================================================
    // Actions (VendariaEditorActions.cpp).
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    void refreshStoreView();
    void downloadPreview (StoreCabItem item);
    void changeGuiSize (int index);
    void showMenu();
    void leaveStore();
    void showFollowingCabinet();
    void showPrecedingCabinet();

    // Why the user asked for a connection check: -1 none, 0 an update check.
    int miConnectionCheckReason = -1;

    // The size warning, shown as a dialog of its own type and answered
    // without a blocking loop.
    static constexpr int kWindowSizeWarning = 16;
    // The menu's item ids.
    enum MenuItem
    {
        kMenuAbout = 1,
        kMenuHotkeys = 2,
        kMenuUserManual = 3,
        kMenuCheckForUpdates = 4,
        kMenuMyAccount = 5,
        kMenuLogOut = 6,
        kMenuPresetFolder = 7,
        kMenuUserImpulseFolder = 8,
        kMenuSaveLogs = 9
    };
    static juce::PopupMenu buildMenu();
    void handleMenuChoice (int itemId);
    // Whether a size (1 or 2) needs the warning on a usable area that size.
    static bool guiSizeNeedsWarning (int index, juce::Rectangle<int> usableArea);
    void applyGuiSize (int index);
    void answerGuiSizeWarning (int result);
    // The usable area of the display under the page (tests set one).
    juce::Rectangle<int> usableMonitorArea() const;
    static void setMonitorAreaOverride (std::optional<juce::Rectangle<int>> area);
    // The preview package of a cabinet on the preview server: the name
    // escaped for a path, ".pmcab", one "/" between server and name.
    static juce::String previewDownloadAddress (const juce::String& server, const juce::String& cabinetName);
    // Letters, digits and , $ _ - . * ! ' ( ) stay; every other byte %XX.
    static juce::String escapePathText (const juce::String& text);
    // The try of that cabinet has its cabinet loaded in the preview; is still
    // under way.
    bool isTryFinished (const juce::String& cabinetName) const;
    bool isTryRunning (const juce::String& cabinetName) const;
    // The preview worker's fetch of one package (tests replace it: address,
    // cabinet name); the built-in one queues it on the processor's worker and
    // starts it.
    using PreviewFetch = std::function<void (const juce::String& address, const juce::String& cabinetName)>;
    static void setPreviewFetch (PreviewFetch fetch);
    void presetChosen();
    int miPendingGuiSize = -1;

    //==============================================================================
    // Rating (VendariaEditorRating.cpp).
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    // The star a component is (1 to 5), 0 for any other.
    int starNumberOf (const juce::Component* component) const;
    // The star row in page coordinates, from star 1's top left to star 5's
    // bottom right.
    juce::Rectangle<int> starRowArea() const;
    void showStars (int count);
    void sendVote (int vote);
    // A vote reply: "-1" an error; an XML root with "rated" and "rate"
    // children a result; anything else nothing.
    struct VoteReply
    {
        enum Kind
        {
            kIgnored,
            kError,
            kResult
        };
        Kind kind = kIgnored;
        bool rated = false;
        int rate = 0;
    };
    static VoteReply parseVoteReply (const juce::String& reply);
    // The vote request's address: the API address, "&opt=vote", then login,
    // pwdR, val and id.
    static juce::String voteAddress (const juce::String& apiAddress, const juce::String& login,
                                     const juce::String& encryptedPassword, int vote, int cabinetId);
    // A synchronous GET on the message thread, its whole reply as text
    // (empty on any failure), within the time-out. Tests replace it.
    using StoreRequest = std::function<juce::String (const juce::String& address, int timeoutMs)>;
    static void setStoreRequest (StoreRequest request);
    static constexpr int kVoteTimeOutMs = 4000;
    // A press starts a click: its release, which reaches the page once or
    // twice (the star's listener and the page's), is acted on once
    // (mbRatingSent: the release of this click has been taken).
    void mouseDown (const juce::MouseEvent& event) override;

    //==============================================================================
    // Commands, events, keys and dialogs (VendariaEditorEvents.cpp).
    void timerCallback() override;
    void eventReceived (const juce::Message& message) override;
    void handleAsyncEvent (int type, int argument);
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    // False when a dialog of the page is modal: the code stays pending.
    bool showCommandWindow (int code);
    void modalResult (int windowType, int result) override;
    void showConnectionState();
    bool checkConnection();
    void showUpdateOrMissingCabinets();
    void showCheckOutWindow();
    void showDownloadMissingCabWindow();
    // The update check every new page starts (from the end of its construction).
    void startUpUpdateCheck();
    // Shows a dialog the way every page does (showEditorDialog), with its type.
    void showDialog (std::unique_ptr<PellamarDialogWindow> window, int windowType);

    // A dialog of the page is the framework's current modal component; is on show.
    bool isDialogModal() const;
    bool isDialogVisible() const;
    // The dialog shown is taken away unanswered: its callback is cancelled (a
    // notice in it comes again later, a size warning counts as "No");
    // hideCurrentWindow also hides it.
    void forgetUnansweredWindow();
    void hideCurrentWindow();
    void showNextCabinetNotice();
    void showConnectionWindow (int status);
    void setOnlineImage (bool online);
    // The synchronous sign-in test of the try and the check-out: a
    // ConnectThread status (0 no reply, 1 error reply, 2 refused, 3 signed
    // in). Tests replace it; an empty function restores the built-in one.
    using ConnectionTest = std::function<int()>;
    static void setConnectionTest (ConnectionTest test);
    // The update offer and the missing-cabinet window come once per process;
    // tests start again from none shown.
    static void resetOncePerProcessOffers();

    // A cabinet notice window of this page is open.
    bool mbNoticeWindowShown = false;
    // ---- end of the actions block

    //==============================================================================
    // Children, for the panel, the models and the tests (null until built).
    SubVendariaEditor* getPreviewPanel() const noexcept { return mpSubVendariaEditor.get(); }
    juce::ListBox* getCategoryListBox() const noexcept { return mpCategoryListBox.get(); }
    juce::ListBox* getCabListBox() const noexcept { return mpCabListBox.get(); }
    juce::ListBox* getCartListBox() const noexcept { return mpCartListBox.get(); }
    CategoryListBoxModel* getCategoryListBoxModel() const noexcept { return mpCategoryListBoxModel.get(); }
    CabListBoxModel* getCabListBoxModel() const noexcept { return mpCabListBoxModel.get(); }
    CartListBoxModel* getCartListBoxModel() const noexcept { return mpCartListBoxModel.get(); }
    VandrelAnimButton* getDownloadButton() const noexcept { return mpDownloadButton.get(); }
    VandrelDrawableButton* getGuiSizeButton (int index) const noexcept;
    juce::ImageComponent* getRatingStar (int index) const noexcept;
    juce::ImageComponent* getOnlineIndicator() const noexcept { return mpOnlineIndicator.get(); }
    UpdateDialogComponent* getUpdateDialog() const noexcept { return mpUpdateDialog; }
    juce::Component* getUpdatePanel() const noexcept { return mpUpdatePanel.get(); }
    VandrelLookAndFeel* getPageLookAndFeel() const noexcept { return mpLookAndFeel.get(); }

    //==============================================================================
    // The page's state (the Parts' members, in their order).
    bool mbConnectionCheckPending = false;
    VandrelProcess* mpProcessor;
    juce::Image mPageImage;
    juce::Image mStarImage;
    // The view picture painted behind the cabinet area.
    juce::Image mBackgroundImage;
    int miCurrentCabIndex = -1;
    int miPreviewWidth = 0, miPreviewHeight = 0;
    int miPageWidth = 0, miPageHeight = 0;
    DownloadThread* mpPreviewDownloadThread = nullptr; // the processor's, not owned
    juce::Array<StorePromotion> maPromotions;
    juce::Array<StoreCabItem> maCabItems;
    juce::Array<StoreCategory> maCategories;
    juce::String msDiscountsHelp;
    StoreCategory mCurrentCategory;
    StoreCabItem mCurrentCabItem;
    juce::String msTriedCabName;
    juce::Image mRatingStarImage;
    juce::Image mCabImage;
    juce::Image mDownloadAnimImage;
    juce::Image mUpdatePanelPicture;
    juce::Image mOfflineImage, mOnlineImage;
    juce::String msPresetFolder;
    PresetPopupParam mPresetPopupParam;
    MainTreatment* mpPresetManager = nullptr;
    bool mbCompareSlot = false;
    bool mbUpdateCheckPending = false;
    bool mbRatingSent = false;

private:
    // Declared before every child, so that the children go first.
    std::shared_ptr<VandrelLookAndFeel> mpLookAndFeel;
    juce::SharedResourcePointer<juce::TooltipWindow> mTooltipWindow;

public:
    std::unique_ptr<SubVendariaEditor> mpSubVendariaEditor;
    std::unique_ptr<juce::ImageComponent> mpRatingStars[kNumRatingStars];
    std::unique_ptr<VandrelAnimButton> mpDownloadButton;
    std::unique_ptr<VandrelDrawableButton> mpAddButton;
    std::unique_ptr<juce::Label> mpPreviewTitle;
    std::unique_ptr<juce::TextEditor> mpPreviewDescription;
    std::unique_ptr<juce::Label> mpCartTotal;
    std::unique_ptr<juce::Label> mpCartDiscount;
    std::unique_ptr<juce::Label> mpCabPrice;
    std::unique_ptr<juce::TextEditor> mpCabDescription;
    std::unique_ptr<VandrelDrawableButton> mpAddPackButton, mpEmptyCartButton, mpCheckOutButton, mpDiscountHelpButton,
        mpBackToListButton, mpNextButton, mpPreviousButton;
    std::unique_ptr<juce::ListBox> mpCartListBox;
    std::unique_ptr<CartListBoxModel> mpCartListBoxModel;
    std::unique_ptr<juce::ListBox> mpCategoryListBox;
    std::unique_ptr<CategoryListBoxModel> mpCategoryListBoxModel;
    std::unique_ptr<juce::ListBox> mpCabListBox;
    std::unique_ptr<CabListBoxModel> mpCabListBoxModel;
    std::unique_ptr<VandrelDrawableButton> mpGuiSizeButtons[3];
    // The plug-in update panel (owned through mpUpdatePanel).
    UpdateDialogComponent* mpUpdateDialog = nullptr;
    std::unique_ptr<juce::Component> mpUpdatePanel;
    std::unique_ptr<VandrelDrawableButton> mpMenuButton;
    std::unique_ptr<VandrelDrawableButton> mpVendariaButton;
    std::unique_ptr<juce::ImageComponent> mpOnlineIndicator;
    std::unique_ptr<VandrelDrawableButton> mpCompareButton;
    std::unique_ptr<VandrelComboBox> mpPresetComboBox;
    std::unique_ptr<VandrelDrawableButton> mpSaveButton;

private:
    void deleteChildren();

    JUCE_DECLARE_WEAK_REFERENCEABLE (VendariaEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VendariaEditor)
};
