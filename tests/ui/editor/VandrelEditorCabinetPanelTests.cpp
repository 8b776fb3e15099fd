// The channel editor's cabinet panel: what it shows for a built-in, an
// installed and a user cabinet, where its pictures may come from, the
// "Online" filter's states, the cart and the check-out address, and the
// store preview's address.
#include "ChannelBrowserFixture.h"

#include "core/ProcessWideObjects.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "platform/UrlOpener.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelTextLabel.h"

namespace
{
// A single pixel is enough to tell which file a picture came from: the thumbnail is written in one
// colour, the details picture in the other.
const juce::Colour kThumbColour (0xffc03020);
const juce::Colour kDetailsColour (0xff20a040);

// Reduces a picture to one pixel so that two pictures can be compared with EXPECT_EQ. An image
// that was never loaded gives the default, fully transparent colour, which matches neither of the
// two colours above.
juce::Colour centreOf (const juce::Image& image)
{
    return image.isValid() ? image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2) : juce::Colour();
}

// Reads the global at each call instead of keeping the folder in a constant, so the answer follows
// the path in force while the test runs.
juce::File cabinetFolder()
{
    return juce::File (gsCabinetFolder.get());
}

// The built-in cabinets, one installed cabinet with its thumbnail and details
// pictures in the cabinet folder, and one user impulse file.
class CabinetPanel : public browsertest::BrowserTest
{
protected:
    // The base fixture comes first because the impulse file goes into its mUserFolder. The
    // pictures are on disk before useCabinets makes the cabinet known.
    void SetUp() override
    {
        BrowserTest::SetUp();
        // A failed ASSERT in the base set-up only leaves that function. Without this check the
        // lines below would go on with a half-built fixture.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE (cabinetFolder().createDirectory());
        // A cabinet's pictures are found by its name plus one letter, without an extension: T for
        // the thumbnail and C for the details picture.
        writePicture (cabinetFolder().getChildFile ("Juniper 4x12T"), kThumbColour);
        writePicture (cabinetFolder().getChildFile ("Juniper 4x12C"), kDetailsColour);
        browsertest::writeWav (mUserFolder.getChildFile ("room.wav"));
        auto juniper = browsertest::makeCabinet ("Juniper 4x12", 1, "4x12");
        juniper.CabDsc = "A bass cabinet of juniper wood.";
        juniper.Studio = "Studio North";
        ASSERT_TRUE (useCabinets ({juniper}));
        // These three are process-wide and are changed by single tests, so their values are kept
        // here and put back in TearDown.
        mSavedRoot = gsStoreRootUrl.get();
        mSavedSignedIn = gbSignedIn.load();
        mSavedStoreState = gInternetInfosThread.giStoreInfoState.load();
    }

    void TearDown() override
    {
        // The check-out test installs a lambda that refers to a local array. An empty opener takes
        // its place so that no later call reaches an array that is gone.
        platform::setUrlOpener ({});
        gsStoreRootUrl.set (mSavedRoot);
        gbSignedIn = mSavedSignedIn;
        gInternetInfosThread.giStoreInfoState = mSavedStoreState;
        gInternetInfosThread.gaStoreCabItems.clear();
        BrowserTest::TearDown();
    }

    static void writePicture (const juce::File& file, juce::Colour colour)
    {
        const auto png = browsertest::pngOf (colour);
        file.replaceWithData (png.getData(), png.getSize());
    }

    // A store cabinet as the browser lists it.
    static CabinetListItem onlineItem (int storeId)
    {
        // The name is the same for every id, so two items from here differ by storeId alone. The
        // location of 1 is also the one the "Online" filter test asks the filter thread about.
        CabinetListItem item;
        item.valid = true;
        item.name = "Sorrel 2x12";
        item.isCabinet = true;
        item.instrumentType = 0;
        item.sizeLabel = "2x12";
        item.location = 1;
        item.storeId = storeId;
        return item;
    }

    // Gives the row in the browser's visible list, which is what setNewCabInfos takes. With
    // duplicate names the first row wins, and a name that is absent or filtered out gives -1.
    int positionOf (const juce::String& name)
    {
        const auto items = visibleItems();
        for (int i = 0; i < items.size(); ++i)
            if (items.getReference (i).name == name)
                return i;
        return -1;
    }

    juce::String mSavedRoot;
    bool mSavedSignedIn = false;
    int mSavedStoreState = 0;
};

// One editor shows the three cabinets in turn, so a control left over from the previous one is
// noticed: after the Juniper cabinet, room.wav has to take the information button and the
// microphone controls away again.
TEST_F (CabinetPanel, ThePanelShowsTheCabinetsTextsAndPictures)
{
    // The expected pictures of a built-in cabinet come from the cabinet object itself, as the
    // cabinet folder holds none for it.
    const auto caldora = VandrelProcess::makeBuiltInCabinet ("Caldora");
    struct Case
    {
        const char* name;
        const char* type;
        bool info;    // the information button is offered
        bool miking;  // the microphone controls are shown
        bool covered; // the miking cover is shown
        juce::Colour thumb;
        juce::Colour details;
        const char* description;
        const char* studio;
    };
    // The type text is a word, a blank and the size. A user impulse has no size, so "User " keeps
    // its trailing blank. The empty details colour of room.wav is never compared, because that
    // check is skipped where info is false.
    const Case cases[] = {
        {"Caldora", "Guitar 4x12", true, true, false, centreOf (caldora.CabImageThumb), centreOf (caldora.CabPicture),
         "", ""},
        {"Juniper 4x12", "Bass 4x12", true, true, false, kThumbColour, kDetailsColour,
         "A bass cabinet of juniper wood.", "by Studio North"},
        {"room.wav",
         "User ",
         false,
         false,
         true,
         centreOf (getInterfacePicture ("user_impulse_thumb.png")),
         {},
         "",
         ""},
    };
    // Starts on a cabinet that is not in the table, so even the first case has to change the
    // panel.
    select ("Morvenna");
    auto& e = open();
    e.refreshCabinetMenus();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        e.setNewCabInfos (positionOf (c.name));
        EXPECT_EQ (e.mpCabNameLabel->getText(), juce::String (c.name));
        EXPECT_EQ (e.mpCabTypeLabel->getText(), juce::String (c.type));
        EXPECT_EQ (e.mpCabComboBox->getText(), juce::String (c.name));
        EXPECT_TRUE (e.mpCabComboBox->isVisible());
        EXPECT_TRUE (e.mpFavouriteButton->isVisible());
        EXPECT_EQ (e.mpFavouriteButton->getTooltip(), "Add to favorites");
        EXPECT_EQ (e.mpInfoButton->isVisible(), c.info);
        EXPECT_EQ (e.mpMicPositioner->isVisible(), c.miking);
        EXPECT_EQ (e.mpMicComboBox->isVisible(), c.miking);
        EXPECT_EQ (e.mpMikingCover->isVisible(), c.covered);
        EXPECT_EQ (centreOf (e.mpCabThumbnail->getImage()), c.thumb);
        // None of the three cabinets comes from the store, so there is nothing to put in the cart.
        EXPECT_FALSE (e.mpCartButton->isVisible());
        if (c.info)
        {
            EXPECT_EQ (centreOf (e.mpDetailsPicture->getImage()), c.details);
            EXPECT_EQ (e.mpPreviewTitle->getText(), juce::String (c.name));
            EXPECT_EQ (e.mpStudioName->getText(), juce::String (c.studio));
            // An empty description in the table means "not checked": the built-in cabinet may have
            // a text of its own. The studio name above is compared even when it is empty.
            if (juce::String (c.description).isNotEmpty())
            {
                EXPECT_EQ (e.mpCabDescription->getText(), juce::String (c.description));
            }
            EXPECT_EQ (e.mpMicPositioner->getCabinet().CabName, juce::String (c.name));
        }
    }
    // A name of 13 characters goes into the tooltips, one of 12 does not.
    e.setNewCabInfos (positionOf ("Juniper 4x12"));
    // "Juniper 4x12" is 7 letters, a blank and 4 more characters, so 12. The X added below makes
    // the thirteenth, and the whole name becomes the tooltip.
    EXPECT_TRUE (e.mpCabThumbnail->getTooltip().isEmpty());
    e.setCabinetTooltips ("Juniper 4x12X");
    EXPECT_EQ (e.mpCabComboBox->getTooltip(), "Juniper 4x12X");
}

// Each name is tried twice: the reader must return an invalid image for a refused picture, and the
// function built for display must then return the default picture instead.
TEST_F (CabinetPanel, CabinetPicturesComeOnlyFromInsideTheCabinetFolder)
{
    const auto folder = cabinetFolder();
    // The pictures outside the folder are real and readable. A refusal therefore comes from where
    // they lie, not from a missing or damaged file.
    const auto outside = folder.getParentDirectory().getChildFile ("Outside");
    outside.createDirectory();
    writePicture (outside.getChildFile ("StolenT"), kThumbColour);
    writePicture (folder.getParentDirectory().getChildFile ("EscapeT"), kThumbColour);
    // These two lie inside the folder and have the right names, yet give no picture: one is a
    // directory, the other is text.
    folder.getChildFile ("FolderT").createDirectory();
    folder.getChildFile ("BrokenT").replaceWithText ("not a picture");
    // JUCE calls this on the target and passes the place of the new link, so LinkT leads to
    // Outside/StolenT.
    outside.getChildFile ("StolenT").createSymbolicLink (folder.getChildFile ("LinkT"), true);
    // A link to a link that leaves, a link through a linked sub-folder, and a
    // link to a picture right inside the folder.
    folder.getChildFile ("LinkT").createSymbolicLink (folder.getChildFile ("ChainT"), true);
    outside.createSymbolicLink (folder.getChildFile ("Sub"), true);
    // The path Sub/StolenT reads as if it were inside the folder, but Sub is itself a link to
    // Outside. Comparing the path text alone would let it through.
    folder.getChildFile ("Sub").getChildFile ("StolenT").createSymbolicLink (folder.getChildFile ("ViaSubT"), true);
    // Links are not refused as such: this one ends at a picture within the folder and must be
    // read.
    folder.getChildFile ("Juniper 4x12T").createSymbolicLink (folder.getChildFile ("AliasT"), true);

    struct Case
    {
        const char* name;
        bool read;
    };
    // The letter T is added to each name, so "../Escape" asks for the EscapeT written beside the
    // folder, and the empty name asks for a file called just "T". A leading "~" matters because
    // JUCE takes such a path as absolute on platforms other than Windows.
    const Case cases[] = {
        {"Juniper 4x12", true},
        {"../Escape", false},
        {"../Outside/Stolen", false},
        {"..\\Escape", false},
        {"Link", false},
        {"Folder", false},
        {"Broken", false},
        {"", false},
        {"~", false},
        {"Missing cabinet", false},
        {"Chain", false},
        {"ViaSub", false},
        {"Alias", true},
    };
    const auto fallback = getInterfacePicture ("cab_default_thumb.png");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto picture = VandrelEditor::readCabinetFolderPicture (c.name, "T");
        EXPECT_EQ (picture.isValid(), c.read);
        const auto shown = VandrelEditor::cabinetPictureOrDefault (c.name, "T", "cab_default_thumb.png");
        EXPECT_EQ (centreOf (shown), c.read ? kThumbColour : centreOf (fallback));
    }
}

TEST_F (CabinetPanel, TheOnlineFilterFollowsTheStoreState)
{
    struct Case
    {
        bool signedIn;
        int storeState;
        bool enabled;
        const char* tooltip;
    };
    // The first and last cases share store state 2 and differ in the sign-in alone, so being
    // signed out is enough to disable the button. The middle case is signed in and still has to
    // wait.
    const Case cases[] = {
        {false, 2, false, "Online cabinets unavailable"},
        {true, 1, false, "Online cabinets not yet available. Please wait"},
        {true, 2, true, ""},
    };
    auto& e = open();
    auto* online = e.getFilterButton (VandrelEditor::kBrowserOnline);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.tooltip);
        gbSignedIn = c.signedIn;
        gInternetInfosThread.giStoreInfoState = c.storeState;
        e.updateOnlineCabinetText();
        EXPECT_EQ (online->isEnabled(), c.enabled);
        EXPECT_EQ (online->getTooltip(), juce::String (c.tooltip));
        // A disabled button is shown as off whatever the filter holds. Once enabled it shows the
        // filter's own setting for location 1.
        EXPECT_EQ (online->getToggleState(), c.enabled && processor().mFilterThread.getLocationFilter (1));
    }
}

TEST_F (CabinetPanel, TheCheckOutAddressCarriesTheCartAndNoAccountValues)
{
    struct Case
    {
        const char* name;
        juce::String root;
        juce::Array<int> ids;
        juce::String address;
    };
    // The root gets a slash if it lacks one. A filled cart adds "add=0" once and then one "id_0"
    // for each cabinet, so {17, 5} keeps 17 in front. An empty address means that the root was
    // refused, even though the cart holds something.
    const Case cases[] = {
        {"an empty cart", "https://store.example/", {}, "https://store.example/index.php?controller=pmFillBasket"},
        {"two cabinets in cart order, a root without its slash",
         "https://store.example/shop",
         {17, 5},
         "https://store.example/shop/index.php?controller=pmFillBasket&add=0&id_0=17&id_0=5"},
        {"a root with a query of its own", "https://store.example/?x=1", {5}, ""},
        {"a root the browser may not be given", "http://store.example/", {5}, ""},
        {"a root with a blank", "https://store.example/a b/", {5}, ""},
        {"no root", "", {5}, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (VandrelEditor::makeCheckOutUrl (c.root, c.ids), c.address);
    }

    // Through the buttons: only while a store cabinet is shown, opened by
    // the address layer, with neither the login nor the password in it.
    juce::StringArray opened;
    // The address is recorded and no browser is started.
    platform::setUrlOpener ([&opened] (const juce::String& url) { opened.add (url); });
    gsStoreRootUrl.set ("https://store.example/");
    // Both values are easy to recognise, so that either of them would be noticed in the opened
    // address.
    gsRequestLogin.set ("someone@example.com");
    gsRequestPwdR.set ("c2VjcmV0");
    StoreCabItem offered;
    offered.miId = 17;
    offered.msName = "Sorrel 2x12";
    gInternetInfosThread.gaStoreCabItems.add (offered);

    select ("Caldora");
    auto& e = open();
    processor().mCart.add (offered);
    // The cart was filled directly and not through the cart button, so the panel must be refreshed
    // before its check-out button can be expected to show.
    e.updateCabInfo();
    ASSERT_TRUE (e.mpCheckOutButton->isVisible()) << "the cart is not empty";
    e.buttonClicked (e.mpCheckOutButton);
    EXPECT_TRUE (opened.isEmpty()) << "a computer cabinet is shown";

    // Only the selection changes here, with no updateCabInfo call in between. The same button that
    // did nothing a moment ago now opens the address.
    processor().setCabSelected (onlineItem (17), 0);
    e.buttonClicked (e.mpCheckOutButton);
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], "https://store.example/index.php?controller=pmFillBasket&add=0&id_0=17");
    EXPECT_FALSE (opened[0].contains ("someone"));
    EXPECT_FALSE (opened[0].contains ("c2VjcmV0"));
    // TearDown does not touch the login, the password or the cart, so the test empties them
    // itself.
    gsRequestLogin.set ({});
    gsRequestPwdR.set ({});
    processor().mCart.clear();
}

TEST_F (CabinetPanel, TheCartButtonAddsAndRemovesTheShownCabinet)
{
    StoreCabItem offered;
    offered.miId = 17;
    // The cart takes a StoreCabItem from this list, found through the storeId of the shown
    // cabinet. That is why the item is listed before the button is used.
    gInternetInfosThread.gaStoreCabItems.add (offered);
    processor().setCabSelected (onlineItem (17), 0);
    auto& e = open();
    e.updateCabInfo();
    ASSERT_TRUE (e.mpCartButton->isVisible());
    EXPECT_FALSE (e.mpViewCartButton->isVisible());

    // The synchronous notification runs the button's handler before the call returns, so the cart
    // can be checked on the next line.
    e.mpCartButton->setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (processor().mCart.size(), 1);
    EXPECT_EQ (processor().mCart[0].miId, 17);
    EXPECT_TRUE (e.mpViewCartButton->isVisible());
    EXPECT_TRUE (e.mpCheckOutButton->isVisible());
    EXPECT_EQ (e.mpCartButton->getTooltip(), "Remove from cart");

    e.mpCartButton->setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (processor().mCart.isEmpty());
    EXPECT_FALSE (e.mpViewCartButton->isVisible()) << "the last removal hides both at once";
    EXPECT_FALSE (e.mpCheckOutButton->isVisible());

    // A cabinet the store does not list adds nothing.
    processor().setCabSelected (onlineItem (99), 0);
    e.mpCartButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (processor().mCart.isEmpty());
}

TEST_F (CabinetPanel, ViewCartOpensTheStoreThroughThePagesStoreButton)
{
    auto& e = open();
    // The editor is never handed this button. It has to find it among the window's children, where
    // it is added without being made visible.
    juce::ToggleButton storeButton ("Vendaria Button");
    storeButton.setClickingTogglesState (true);
    int clicks = 0;
    storeButton.onClick = [&clicks] { ++clicks; };
    mpWindow->addChildComponent (storeButton);

    e.buttonClicked (e.mpViewCartButton);
    // The click is waited for while messages run, because it need not have arrived when
    // buttonClicked returns.
    ASSERT_TRUE (pumpUntil ([&clicks] { return clicks == 1; }));
    EXPECT_TRUE (storeButton.getToggleState());
    // Already on: the store page is coming, nothing more.
    e.buttonClicked (e.mpViewCartButton);
    // Messages get time to run first. Checked at once, the count would still be 1 even with a
    // second click on its way.
    pumpMessages (50);
    EXPECT_EQ (clicks, 1);
    // The window does not own the button, which lives on this function's stack, so it is taken out
    // before it goes away.
    mpWindow->removeChildComponent (&storeButton);
}

TEST_F (CabinetPanel, AStoreCabinetIsFetchedFromThePreviewServerUnderItsEscapedName)
{
    struct Case
    {
        const char* server;
        const char* name;
        const char* address;
    };
    // The name becomes a single path segment: in "../../etc/passwd" each slash turns into %2f, so
    // the dots can no longer climb out of the server's folder. A "?" or "#" is escaped too and
    // cannot start a query or a fragment. A missing server or name gives an empty address.
    const Case cases[] = {
        {"https://preview.example/cabs", "Sorrel 2x12", "https://preview.example/cabs/Sorrel%202x12.pmcab"},
        {"https://preview.example/", "../../etc/passwd", "https://preview.example/..%2f..%2fetc%2fpasswd.pmcab"},
        {"https://preview.example/", "a?b#c&d", "https://preview.example/a%3fb%23c%26d.pmcab"},
        {"", "Sorrel 2x12", ""},
        {"https://preview.example/", "", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The digits of an escape may be written in either case, %2F or %2f, so both sides are
        // compared in lower case.
        EXPECT_EQ (VandrelEditor::makePreviewUrl (c.server, c.name).toString (false).toLowerCase(),
                   juce::String (c.address).toLowerCase());
    }

    // Choosing a store cabinet waits for the server, unless its preview is
    // the channel's cabinet already.
    auto& download = *processor().mpPreviewDownloadThread;
    struct Choice
    {
        bool installed;
        const char* wait;
    };
    for (const auto& choice : {Choice{false, "Connecting to server..."}, Choice{true, "Loading cabinet..."}})
    {
        SCOPED_TRACE (choice.wait);
        select ("Caldora");
        auto& e = open();
        // The thread is stopped before its progress is set by hand, so that it cannot write over
        // the value meanwhile.
        download.stop (2000);
        download.mdProgress = choice.installed ? 1.0 : 0.0;
        // The preview counts as present when the progress is 1.0 and the channel's cabinet bears
        // the chosen name. The two are set together for each choice.
        processor().mChannelCabinet[0].CabName = choice.installed ? "Sorrel 2x12" : "";
        e.loadCabinet (onlineItem (17));
        EXPECT_TRUE (e.mpWaitLabel->isVisible());
        EXPECT_EQ (e.mpWaitLabel->getText(), juce::String (choice.wait));
        // This flag stays false even while "Loading cabinet..." is shown, although the channel's
        // selection is already the store cabinet.
        EXPECT_FALSE (e.mbLoadingCabinet);
        EXPECT_EQ (processor().getCabSelected (0).name, "Sorrel 2x12");
    }
}

// Follows one favourite from the button to the channel's selection, the filter thread's list and
// the global list, and then back out again.
TEST_F (CabinetPanel, TheFavouriteButtonTogglesTheShownCabinet)
{
    select ("Caldora");
    auto& e = open();
    e.refreshCabinetMenus();
    e.mpFavouriteButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (e.mpFavouriteButton->getTooltip(), "Remove from favorites");
    EXPECT_TRUE (processor().getCabSelected (0).favourite);
    // The list of favourites is the filter thread's result, so it has to be brought up to date
    // before it is read.
    ASSERT_TRUE (update (true));
    {
        // The view keeps the results locked as long as it lives. The inner block ends it before
        // the button is switched off again.
        auto view = processor().mFilterThread.lockResults();
        ASSERT_EQ (view.mpFilteredFavourites->size(), 1);
        EXPECT_EQ (view.mpFilteredFavourites->getFirst().name, "Caldora");
    }
    e.mpFavouriteButton->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (processor().getCabSelected (0).favourite);
    // The global list is shared between threads and is read under its lock.
    const std::lock_guard<std::recursive_mutex> lock (gFavouritesLock);
    EXPECT_TRUE (gFavouriteCabinets.isEmpty());
}

TEST_F (CabinetPanel, SnapshotOfTheInformationPanel)
{
    select ("Caldora");
    auto& e = open (0.75f);
    e.refreshCabinetMenus();
    // Calling the timer by hand brings the display up to date without waiting for a real tick.
    e.timerCallback();
    e.mpInfoButton->setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (e.mpDetailsBackground->isVisible());
    EXPECT_FALSE (e.mpInfoButton->isVisible());
    // Lets pending messages run, so that the picture is taken of a settled window.
    pumpMessages (50);
    snapshot (*mpWindow, "channel_cabinet_info.png");
    e.buttonClicked (e.mpInfoBackButton);
    EXPECT_FALSE (e.mpDetailsBackground->isVisible());
    EXPECT_TRUE (e.mpInfoButton->isVisible());
}
} // namespace
