/*
 * Drives the store page's cart through fixed tables of cases: what a cart costs, which promotion
 * is named, which basket address is built, and how the cart list, category counts and labels
 * follow each change. The price and address tests call static functions of VendariaEditor and need
 * no page. The fixture tests load store data first, then open a page, change the cart through it
 * and read the result back. The cart belongs to the processor while the category counts belong to
 * the page, so both are checked after a change. Posted events take effect only when messages are
 * pumped.
 */
#include "ui/store/VendariaEditorActionsFixture.h"

#include "core/Logging.h"
#include "support/StoreServerFixture.h"
#include "ui/toolkit/CheckInternetWindow.h"
#include "ui/toolkit/PellamarDialogWindow.h"

#include <gtest/gtest.h>

using namespace storeactionstest;

namespace
{
// The bytes are marked as UTF-8 because a juce::String made from a plain char pointer expects
// ASCII.
const juce::String euro (juce::CharPointer_UTF8 ("\xe2\x82\xac"));

// Ids and names follow the position: cart.size() is read before the add, so the first price gets
// id 1 and "Cab 1". A case can therefore list bare prices and still have distinct ids.
juce::Array<StoreCabItem> cartOf (std::initializer_list<float> prices)
{
    juce::Array<StoreCabItem> cart;
    for (float price : prices)
        cart.add (cabinet (cart.size() + 1, "Cab " + juce::String (cart.size() + 1), price));
    return cart;
}
} // namespace

//==============================================================================
// Totals: each cabinet at its own price, the promotion that gives the lowest
// total among those that apply, whatever their order in the list.
TEST (VendariaEditorCartPrice, TotalsAndPromotions)
{
    // The last two arguments are the number of cabinets needed and the percentage, so this one
    // applies from two cabinets on.
    const auto tenOff = percentOff (1, "10% off", 2, 10);
    // Needs three cabinets and gives one free. With tenOff it forms the pair used where two offers
    // compete.
    const auto threeForTwo = freeCabinets (2, "3 for 2", 3, 1);
    // The false marks it as not discountable. Its id 9 stays clear of the low ids that cartOf
    // hands out.
    StoreCabItem noDiscount = cabinet (9, "Fixed", 30.0f, false);

    struct Case
    {
        const char* what;
        juce::Array<StoreCabItem> cart;
        juce::Array<StorePromotion> promotions;
        const char* total;
        // Name of the promotion expected to be chosen, empty when none applies.
        const char* discount;
    };
    // Where offers compete, both results must be known. Three at 29.90 make 89.70: ten percent off
    // gives 80.73, one free gives 59.80, so the free one wins. For 5, 40 and 40 the free cabinet
    // saves 5 of 85, but half off leaves 42.50. Rounding comes per price: 29.988 counts as 29.99
    // and three make 89.97, where an unrounded sum would show 89.96. Fifteen percent of 10.10 is
    // 1.515, taken as 1.52, which leaves 8.58.
    const Case cases[] = {
        {"empty cart", {}, {}, "0.00", ""},
        {"empty cart, an offer from 0 cabinets", {}, {percentOff (1, "Always", 0, 10)}, "0.00", "Always"},
        {"own prices, cheap first", cartOf ({10.0f, 30.0f}), {}, "40.00", ""},
        {"own prices, dear first", cartOf ({30.0f, 10.0f}), {}, "40.00", ""},
        {"three at 29.90: one free", cartOf ({29.9f, 29.9f, 29.9f}), {tenOff, threeForTwo}, "59.80", "3 for 2"},
        {"two at 29.90: ten percent", cartOf ({29.9f, 29.9f}), {tenOff, threeForTwo}, "53.82", "10% off"},
        {"a higher threshold first hides nothing",
         cartOf ({10.0f, 10.0f, 10.0f}),
         {percentOff (1, "Five", 5, 50), percentOff (2, "Two", 2, 10)},
         "27.00",
         "Two"},
        {"the better offer wins", cartOf ({10.0f, 20.0f, 30.0f}), {tenOff, threeForTwo}, "50.00", "3 for 2"},
        {"percentage beats a cheap free cabinet",
         cartOf ({5.0f, 40.0f, 40.0f}),
         {percentOff (1, "Half", 2, 50), threeForTwo},
         "42.50",
         "Half"},
        {"the free cabinet is the cheapest", cartOf ({40.0f, 5.0f, 30.0f}), {threeForTwo}, "70.00", "3 for 2"},
        {"equal offers: the first",
         cartOf ({10.0f, 10.0f}),
         {percentOff (1, "A", 2, 10), percentOff (2, "B", 1, 10)},
         "18.00",
         "A"},
        {"not discountable: not counted, not discounted",
         [&]
         {
             auto c = cartOf ({30.0f, 30.0f});
             // Three cabinets lie in the cart but two count towards a threshold, so "3 for 2" does
             // not apply. Ten percent comes off the 60.00 of the other two, and 54.00 plus the
             // full 30.00 gives 84.00.
             c.add (noDiscount);
             return c;
         }(),
         {tenOff, threeForTwo},
         "84.00",
         "10% off"},
        {"an offer of unknown kind never applies",
         cartOf ({10.0f, 10.0f}),
         {[]
          {
              auto p = freeCabinets (1, "Odd", 1, 1);
              // Neither a percentage nor a free-cabinet offer any more. Read as a free cabinet it
              // would halve the total to 10.00; the full 20.00 shows it is passed over.
              p.miIsFreeCab = 2;
              return p;
          }()},
         "20.00",
         ""},
        {"more than 100 percent stops at free",
         cartOf ({10.0f, 10.0f}),
         {percentOff (1, "All", 1, 150)},
         "0.00",
         "All"},
        {"more free cabinets than cabinets", cartOf ({10.0f, 12.0f}), {freeCabinets (1, "Many", 1, 5)}, "0.00", "Many"},
        {"negative free count gives nothing", cartOf ({10.0f}), {freeCabinets (1, "None", 1, -3)}, "10.00", "None"},
        {"a negative price counts as 0", cartOf ({-50.0f, 10.0f}), {}, "10.00", ""},
        // Prices carry the tax unrounded: each counts as the page shows it.
        {"tax-inclusive prices at their shown cents", cartOf ({29.988f, 29.988f, 29.988f}), {}, "89.97", ""},
        {"a discount in whole cents, halves up", cartOf ({10.10f}), {percentOff (1, "15", 1, 15)}, "8.58", "15"},
    };
    for (const auto& c : cases)
    {
        // The result carries the total and the index of the chosen promotion in the list passed
        // in, not its id.
        const auto price = VendariaEditor::priceCart (c.cart, c.promotions);
        EXPECT_EQ (VendariaEditor::formatCartTotal (price.total), juce::String (c.total) + " " + euro) << c.what;
        // An index outside the list stands for no promotion and becomes an empty text, which is
        // what the cases without a discount expect. An offer can be named without saving anything,
        // as with the negative free count.
        const juce::String discount =
            juce::isPositiveAndBelow (price.promotion, c.promotions.size()) ? c.promotions[price.promotion].msName : "";
        EXPECT_EQ (discount, juce::String (c.discount)) << c.what;
    }
}

// The heading with its leading spaces stays even without promotions. Each line is built from the
// promotion's threshold and name, in list order.
TEST (VendariaEditorCartPrice, HelpTextListsEveryPromotion)
{
    EXPECT_EQ (VendariaEditor::discountsHelpText ({}), "         Discounts:\n");
    EXPECT_EQ (
        VendariaEditor::discountsHelpText ({percentOff (1, "10% off", 2, 10), freeCabinets (2, "3 for 2", 3, 1)}),
        "         Discounts:\n2 cabinets: 10% off\n3 cabinets: 3 for 2\n");
}

TEST (VendariaEditorCartPrice, BasketAddressComesOnlyFromAnHttpsRootWithEscapedValues)
{
    // Ids 12 and 57 differ from their positions, so a mix-up of the two would show: the address
    // must read id_0=12 and id_1=57, in cart order.
    const auto twoCabs = []
    {
        juce::Array<StoreCabItem> cart;
        cart.add (cabinet (12, "A", 10.0f));
        cart.add (cabinet (57, "B", 20.0f));
        return cart;
    }();
    struct Case
    {
        const char* root;
        const char* login;
        const char* pwdR;
        // Empty when the root is refused and no address may be built.
        const char* expected;
    };
    const Case cases[] = {
        {"https://store.test/", "player@example.com", "0A1B",
         "https://store.test/"
         "index.php?controller=pmFillBasket&email=player%40example.com&pwdR=0A1B&add=0&id_0=12&id_1=57"},
        {"https://store.test/shop", "a", "b",
         "https://store.test/shop/index.php?controller=pmFillBasket&email=a&pwdR=b&add=0&id_0=12&id_1=57"},
        {"https://store.test/", "", "",
         "https://store.test/index.php?controller=pmFillBasket&email&pwdR&add=0&id_0=12&id_1=57"},
        // A login cannot add parameters of its own.
        {"https://store.test/", "x&id_9=1 (me)", "AB",
         "https://store.test/"
         "index.php?controller=pmFillBasket&email=x%26id_9%3D1%20%28me%29&pwdR=AB&add=0&id_0=12&id_1=57"},
        {"HTTPS://store.test/", "\xc3\xa9", "AB",
         "HTTPS://store.test/index.php?controller=pmFillBasket&email=%C3%A9&pwdR=AB&add=0&id_0=12&id_1=57"},
        {"http://store.test/", "a", "b", ""},
        {"", "a", "b", ""},
        {"https://", "a", "b", ""},
        {"file:///etc/", "a", "b", ""},
        {"javascript:alert(1)//", "a", "b", ""},
    };
    // The login is read as UTF-8 so that the two bytes of the accented letter form one character,
    // which is then escaped as %C3%A9.
    for (const auto& c : cases)
        EXPECT_EQ (VendariaEditor::basketAddress (c.root, juce::String::fromUTF8 (c.login), c.pwdR, twoCabs),
                   juce::String (c.expected))
            << c.root << " " << c.login;
}

//==============================================================================
class VendariaEditorCartTest : public StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        mCabs.add (cabinet (1, "Alder", 10.0f));
        mCabs.add (cabinet (2, "Birch", 20.0f));
        mCabs.add (cabinet (3, "Cedar", 30.0f));
        // Discountable but already bought. It is listed in Classic, so a wrongly accepted add
        // would show in the counts as well as in the cart.
        mCabs.add (cabinet (4, "Owned", 40.0f, true, true));
        mCabs.add (cabinet (5, "Elm", 15.0f));
        // Birch sits in both categories; "Twice" lists Elm twice.
        mCategories.add (category ("Classic", {1, 2, 3, 4}));
        mCategories.add (category ("Modern", {2, 5}));
        mCategories.add (category ("Twice", {5, 5}));
    }

    // One number per category in the order of SetUp: Classic, Modern, Twice. {1, 1, 0} thus means
    // one cart cabinet in each of the first two.
    juce::Array<int> counts()
    {
        juce::Array<int> c;
        for (const auto& cat : page().maCategories)
            c.add (cat.miInCartCount);
        return c;
    }

    // Reads the processor's cart rather than the page's list box, so the order is that of adding
    // and the result does not depend on a repaint.
    juce::Array<int> cartIds()
    {
        juce::Array<int> ids;
        for (const auto& item : processor().mCart)
            ids.add (item.miId);
        return ids;
    }

    juce::String total() { return labelText ("Cart Total"); }

    // The index is one below the id: mCabs[1] is Birch with id 2.
    juce::Array<StoreCabItem> mCabs;
    juce::Array<StoreCategory> mCategories;
};

TEST_F (VendariaEditorCartTest, AddingAndRemovingKeepsCountsAndTotalWithTheCart)
{
    loadStore (mCabs, mCategories, {percentOff (1, "10% off", 2, 10)});
    auto& p = open();
    // The expected counts hold three entries each, so a missing category would make the rest of
    // the test pointless.
    ASSERT_EQ (page().maCategories.size(), 3);
    EXPECT_EQ (total(), "0.00 " + euro);

    struct Step
    {
        const char* what;
        // Runs against the one open page. The steps build on each other, so moving or dropping one
        // changes what the later ones must expect.
        std::function<void()> act;
        juce::Array<int> cart;
        juce::Array<int> counts;
        const char* total;
        const char* discount;
    };
    // An add is ignored for a cabinet already in the cart, one already bought and one with id 0.
    // Elm raises Twice by one although listed there twice, and 20 plus 15 less ten percent gives
    // 31.50. The stray cabinet raises no count but is paid for: 40 becomes 36.00. removeFromCart
    // takes a row, not an id, so row 0 of {2, 5, 77} is Birch. With one cabinet left the offer
    // lapses and Elm costs its full 15.00.
    const Step steps[] = {
        {"Birch", [&] { p.addToCart (mCabs[1]); }, {2}, {1, 1, 0}, "20.00", ""},
        {"Birch again", [&] { p.addToCart (mCabs[1]); }, {2}, {1, 1, 0}, "20.00", ""},
        {"an owned one", [&] { p.addToCart (mCabs[3]); }, {2}, {1, 1, 0}, "20.00", ""},
        {"no id", [&] { p.addToCart (cabinet (0, "Nobody", 5.0f)); }, {2}, {1, 1, 0}, "20.00", ""},
        {"Elm, listed twice in one category", [&] { p.addToCart (mCabs[4]); }, {2, 5}, {1, 2, 1}, "31.50", "10% off"},
        {"a cabinet no category lists",
         [&] { p.addToCart (cabinet (77, "Stray", 5.0f)); },
         {2, 5, 77},
         {1, 2, 1},
         "36.00",
         "10% off"},
        {"a row outside the cart", [&] { p.removeFromCart (7); }, {2, 5, 77}, {1, 2, 1}, "36.00", "10% off"},
        {"Birch out", [&] { p.removeFromCart (0); }, {5, 77}, {0, 1, 1}, "18.00", "10% off"},
        {"the stray one out", [&] { p.removeFromCart (1); }, {5}, {0, 1, 1}, "15.00", ""},
        {"Elm out", [&] { p.removeFromCart (0); }, {}, {0, 0, 0}, "0.00", ""},
        {"nothing left to remove", [&] { p.removeFromCart (0); }, {}, {0, 0, 0}, "0.00", ""},
    };
    for (const auto& step : steps)
    {
        step.act();
        EXPECT_EQ (cartIds(), step.cart) << step.what;
        EXPECT_EQ (counts(), step.counts) << step.what;
        EXPECT_EQ (total(), juce::String (step.total) + " " + euro) << step.what;
        EXPECT_EQ (labelText ("Cart Discount"), juce::String (step.discount)) << step.what;
        // The list box takes its rows from its model, which must follow the cart at each step,
        // including those that change nothing.
        EXPECT_EQ (page().getCartListBox()->getModel()->getNumRows(), step.cart.size()) << step.what;
    }
}

TEST_F (VendariaEditorCartTest, AddPackTakesTheListedCabinetsNotBoughtNorInTheCart)
{
    loadStore (mCabs, mCategories);
    auto& p = open();
    // Birch goes in first, so the pack meets a cabinet it must not add twice.
    p.addToCart (mCabs[1]);
    // The list as the browser's filters leave it: Cedar is filtered out.
    p.maCabItems.clearQuick();
    // Alder, Birch and the owned one. Alder alone is left to take.
    for (int i : {0, 1, 3})
        p.maCabItems.add (mCabs[i]);
    p.maCabItems.add (cabinet (0, "Broken record", 1.0f));
    p.addPackToCart();
    // Alder is appended behind Birch; the pack does not reorder what was there. Both sit in
    // Classic and Birch also in Modern, hence {2, 1, 0}, and 10 plus 20 gives 30.00.
    EXPECT_EQ (cartIds(), (juce::Array<int>{2, 1}));
    EXPECT_EQ (counts(), (juce::Array<int>{2, 1, 0}));
    EXPECT_EQ (total(), "30.00 " + euro);

    p.emptyCart();
    EXPECT_TRUE (processor().mCart.isEmpty());
    EXPECT_EQ (counts(), (juce::Array<int>{0, 0, 0}));
    EXPECT_EQ (total(), "0.00 " + euro);
}

TEST_F (VendariaEditorCartTest, StoreInformationArrivingKeepsTheCountsOfTheCart)
{
    loadStore (mCabs, mCategories);
    auto& p = open();
    p.addToCart (mCabs[1]);
    p.addToCart (mCabs[2]);
    ASSERT_EQ (counts(), (juce::Array<int>{2, 1, 0}));

    // The store's lists again: Cedar got dearer, Birch was bought meanwhile,
    // and the cart got a second Cedar from elsewhere.
    auto fresh = mCabs;
    // getReference is needed to change the stored element; the array's index operator returns a
    // copy.
    fresh.getReference (1).mbBought = true;
    fresh.getReference (2).mfPrice = 35.0f;
    // Goes past addToCart, which would refuse the duplicate. The cart now holds ids 2, 3 and 3,
    // and the category counts know nothing of the last one.
    processor().mCart.add (mCabs[2]);
    loadStore (fresh, mCategories, {percentOff (1, "Any", 1, 20)});
    // Loading the lists alone does not tell the page. The event does, once messages are pumped.
    processor().mEventHandler.postEvent (kEventStoreInfoLoaded, -1);
    pumpMessages (30);

    // Birch drops out as bought and the two Cedars become one. It takes the new price of 35, and
    // twenty percent off gives 28.00; the old price would give 24.00.
    EXPECT_EQ (cartIds(), (juce::Array<int>{3}));
    EXPECT_EQ (counts(), (juce::Array<int>{1, 0, 0}));
    // The promotion just taken counts at once: the check-out's total.
    EXPECT_EQ (total(), "28.00 " + euro);
    EXPECT_EQ (labelText ("Cart Discount"), "Any");
    p.removeFromCart (0);
    EXPECT_EQ (counts(), (juce::Array<int>{0, 0, 0}));
    // Removing from an empty cart must not push a count below zero.
    p.removeFromCart (0);
    EXPECT_EQ (counts(), (juce::Array<int>{0, 0, 0}));
}

TEST_F (VendariaEditorCartTest, ANewPageShowsTheSameCartWithItsPromotedTotal)
{
    loadStore (mCabs, mCategories, {percentOff (1, "10% off", 2, 10)});
    open().addToCart (mCabs[0]);
    page().addToCart (mCabs[1]);
    // Destroys the page but not the processor that holds the cart. References to the old page are
    // invalid from here, so the checks below go through page() again.
    mpPage.reset();
    pumpMessages (20);

    open();
    EXPECT_EQ (cartIds(), (juce::Array<int>{1, 2}));
    // The new page has seen no add, so it must have counted the cart itself: Alder and Birch in
    // Classic, Birch in Modern.
    EXPECT_EQ (counts(), (juce::Array<int>{2, 1, 0}));
    EXPECT_EQ (total(), "27.00 " + euro);
    EXPECT_EQ (labelText ("Cart Discount"), "10% off");
    auto* help = findChild<juce::Button> (page(), "Discount Help Button");
    ASSERT_NE (help, nullptr);
    EXPECT_EQ (help->getTooltip(), "         Discounts:\n2 cabinets: 10% off\n");
}

TEST_F (VendariaEditorCartTest, CheckOutOpensTheBasketThroughTheOpenerOnly)
{
    loadStore (mCabs, mCategories);
    auto& p = open();

    // No connection: only the connection window.
    miConnectionStatus = ConnectThread::kStatusNoReply;
    // Something is in the cart, so it is the failed connection that ends the check-out and not the
    // empty-cart warning.
    p.addToCart (cabinet (12, "Twelve", 10.0f));
    p.checkOut();
    EXPECT_NE (waitForModal<CheckInternetWindow>(), nullptr);
    EXPECT_TRUE (mRecorded.openedUrls.isEmpty());
    closeModals();

    // An empty cart: the warning box only.
    miConnectionStatus = ConnectThread::kStatusSignedIn;
    // With a good connection the empty cart is the one thing left to stop the check-out.
    p.emptyCart();
    p.checkOut();
    EXPECT_EQ (mRecorded.boxTitles, juce::StringArray ("Warning"));
    EXPECT_EQ (mRecorded.boxTexts, juce::StringArray ("Your shopping cart is empty."));
    EXPECT_TRUE (mRecorded.openedUrls.isEmpty());

    // Two cabinets: the basket page, then the check-out window; the cart stays.
    const auto logBefore = getLogTextCopy().length();
    p.addToCart (cabinet (12, "Twelve", 10.0f));
    p.addToCart (cabinet (57, "Fifty-seven", 20.0f));
    p.checkOut();
    ASSERT_EQ (mRecorded.openedUrls.size(), 1);
    EXPECT_EQ (mRecorded.openedUrls[0],
               "https://127.0.0.1:9/index.php?controller=pmFillBasket&email=player%40example.com"
               "&pwdR=0A1B2C3D&add=0&id_0=12&id_1=57");
    auto* window = waitForModal<PellamarDialogWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Check Out Window");
    // The modal manager may be absent, and -1 then fails the comparison instead of reading through
    // null.
    EXPECT_EQ (p.mpModalManager != nullptr ? p.mpModalManager->miWindowType : -1, VendariaEditor::kWindowCheckOut);
    EXPECT_EQ (cartIds(), (juce::Array<int>{12, 57}));
    const auto logged = getLogTextCopy().substring (logBefore);
    EXPECT_FALSE (logged.contains ("0A1B2C3D"));
    EXPECT_FALSE (logged.contains ("player@example.com"));
    closeModals();

    // A store root that is not https: nothing is opened.
    gsStoreRootUrl.set ("http://127.0.0.1:9/");
    p.checkOut();
    // Still the one address from the successful check-out, since the count was never reset.
    EXPECT_EQ (mRecorded.openedUrls.size(), 1);
    EXPECT_EQ (mRecorded.boxTitles[mRecorded.boxTitles.size() - 1], "Error!");

    // A basket longer than a browser takes: the same error, the account
    // still not logged.
    gsStoreRootUrl.set ("https://127.0.0.1:9/");
    // These 300 ids join the two cabinets already in the cart, which gives the 302 that the log
    // must name.
    for (int id = 100; id < 400; ++id)
        p.addToCart (cabinet (id, "Many " + juce::String (id), 1.0f));
    const auto boxesBefore = mRecorded.boxTitles.size();
    const auto logBeforeLong = getLogTextCopy().length();
    p.checkOut();
    EXPECT_EQ (mRecorded.openedUrls.size(), 1);
    ASSERT_EQ (mRecorded.boxTitles.size(), boxesBefore + 1);
    EXPECT_EQ (mRecorded.boxTitles[boxesBefore], "Error!");
    // The error arrives as a recorded box, so a modal window here would mean the check-out window
    // had opened without a basket page.
    EXPECT_EQ (topModal(), nullptr);
    const auto loggedLong = getLogTextCopy().substring (logBeforeLong);
    EXPECT_TRUE (loggedLong.contains ("302 cabinets")) << loggedLong;
    EXPECT_FALSE (loggedLong.contains ("0A1B2C3D"));
}

TEST_F (VendariaEditorCartTest, SnapshotOfTheCartWithItems)
{
    loadStore (mCabs, mCategories, {percentOff (1, "10% off", 2, 10), freeCabinets (2, "3 for 2", 3, 1)});
    letBrowserShow (mCabs);
    auto& p = open();
    p.addToCart (mCabs[0]);
    p.addToCart (mCabs[1]);
    p.addToCart (mCabs[4]);
    pumpMessages (50);
    // Three cabinets cost 45.00. Ten percent off would give 40.50, and the cheapest one free gives
    // 35.00, so the second offer must win.
    EXPECT_EQ (total(), "35.00 " + euro);
    const auto image = snapshot (p, "store_cart.png");
    EXPECT_EQ (image.getWidth(), 1951);
    ASSERT_NE (p.getCartListBox(), nullptr);
    EXPECT_EQ (p.getCartListBox()->getModel()->getNumRows(), 3);
}

//==============================================================================
// Against the local store server: a signed-in account, two cabinets of
// different prices, and the basket page the check-out opens.
TEST_F (VendariaEditorCartTest, CheckOutAfterASignInAgainstTheLocalStore)
{
    storetest::LocalStoreServer server;
    ASSERT_TRUE (server.isRunning());
    server.setAccount ("buyer@example.com", "open sesame");
    // With no replacement test set, the check-out's connection check goes to the local server,
    // where its request can be counted.
    VendariaEditor::setConnectionTest ({});
    gsRequestLogin.set ("buyer@example.com");
    gsRequestPassword.set ("open sesame");
    // Cleared so that a value found after the sign-in was put there by that sign-in.
    gsRequestPwdR.set ({});

    // The shared sign-in worker, as a processor starts it.
    ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }, 10000));
    gConnectThread.setCredentials ("buyer@example.com", "open sesame");
    gConnectThread.startSignIn();
    ASSERT_TRUE (
        pumpUntil ([] { return !gConnectThread.isThreadRunning() && gConnectThread.miRunStage.load() == 2; }, 10000));
    ASSERT_EQ (gConnectThread.miStatus.load(), ConnectThread::kStatusSignedIn);
    // Kept for the last check, which searches the whole log for it.
    const auto pwdR = gsRequestPwdR.get();
    ASSERT_TRUE (pwdR.isNotEmpty());

    loadStore (mCabs, mCategories);
    auto& p = open();
    p.addToCart (cabinet (31, "Oak", 19.90f));
    p.addToCart (cabinet (44, "Pine", 45.50f));
    EXPECT_EQ (total(), "65.40 " + euro);

    // Drops the requests of the first sign-in; otherwise the count below would include them.
    server.clearRequests();
    p.checkOut();
    // The connection check signed in once more, synchronously.
    EXPECT_EQ (server.getRequestsTo ("api:iul").size(), 1u);
    ASSERT_EQ (mRecorded.openedUrls.size(), 1);
    const auto opened = mRecorded.openedUrls[0];
    const auto prefix = server.getBaseUrl() + "index.php?controller=pmFillBasket&email=buyer%40example.com&pwdR=";
    ASSERT_TRUE (opened.startsWith (prefix)) << opened;
    // Takes the text between "&pwdR=" and the next ampersand, leaving out both marks.
    const auto sentPwdR =
        opened.fromFirstOccurrenceOf ("&pwdR=", false, false).upToFirstOccurrenceOf ("&", false, false);
    // Decrypted by the server instead of compared with pwdR, because the check-out signs in again
    // before it opens the address.
    EXPECT_EQ (server.decryptPwdR (sentPwdR), "open sesame");
    EXPECT_TRUE (opened.endsWith ("&add=0&id_0=31&id_1=44")) << opened;
    EXPECT_NE (waitForModal<PellamarDialogWindow>(), nullptr);
    closeModals();
    EXPECT_FALSE (getLogTextCopy().contains (pwdR));
}
