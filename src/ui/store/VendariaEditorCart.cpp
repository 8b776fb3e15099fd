// The store page's cart: cabinets in and out, the in-cart counts of the
// categories, the total with its promotion, and the hand-over to the store's
// basket page in the browser.
//
// The cart is the processor's, so it outlives the page; the counts and the
// promotions are the page's copies of the store's lists.
#include "ui/store/VendariaEditor.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "platform/MessageBoxes.h"
#include "platform/UrlOpener.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/VandrelDrawableButton.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
const juce::String& euroSign()
{
    static const juce::String sign (juce::CharPointer_UTF8 ("\xe2\x82\xac"));
    return sign;
}

// Every byte of the UTF-8 form outside the kept characters as %XX.
juce::String escapeBytes (const juce::String& text, const char* kept)
{
    static const char* const hex = "0123456789ABCDEF";
    juce::String escaped;
    for (const char* p = text.toRawUTF8(); *p != 0; ++p)
    {
        const auto byte = (unsigned char)*p;
        if (juce::CharacterFunctions::isLetterOrDigit ((char)byte) && byte < 0x80)
            escaped << (char)byte;
        else if (byte < 0x80 && std::strchr (kept, (char)byte) != nullptr)
            escaped << (char)byte;
        else
            escaped << '%' << hex[byte >> 4] << hex[byte & 15];
    }
    return escaped;
}
} // namespace

juce::String VendariaEditor::escapeQueryText (const juce::String& text)
{
    // Round brackets are escaped too: the browser opener takes only
    // addresses that need no quoting, and the server reads %28 as "(".
    return escapeBytes (text, "-._~");
}

juce::String VendariaEditor::escapePathText (const juce::String& text)
{
    return escapeBytes (text, ",$_-.*!'()");
}

juce::String VendariaEditor::queryParameters (const juce::StringPairArray& parameters)
{
    juce::String query;
    for (int i = 0; i < parameters.size(); ++i)
    {
        query << '&' << escapeQueryText (parameters.getAllKeys()[i]);
        const auto value = parameters.getAllValues()[i];
        if (value.isNotEmpty())
            query << '=' << escapeQueryText (value);
    }
    return query;
}

//==============================================================================
namespace
{
// A price as the page shows it and the store charges it: whole cents, halves
// up. The prices carry the tax unrounded (24.99 + 20 % is 29.988), so summing
// them before rounding could differ by a cent from the sum of the shown
// prices. A price below 0 from a hostile reply counts as 0, so that no
// promotion makes the total negative.
juce::int64 centsOf (double amount)
{
    if (!std::isfinite (amount) || amount <= 0.0)
        return 0;
    return (juce::int64)std::floor (juce::jmin (amount, 1.0e12) * 100.0 + 0.5);
}
} // namespace

VendariaEditor::CartPrice VendariaEditor::priceCart (const juce::Array<StoreCabItem>& cart,
                                                     const juce::Array<StorePromotion>& promotions)
{
    // All in whole cents: a discount is rounded to the cent before it is taken
    // off, and promotions compare on the totals the page shows.
    juce::int64 full = 0;
    std::vector<juce::int64> discountable;
    for (const auto& item : cart)
    {
        const auto price = centsOf ((double)item.mfPrice);
        full += price;
        if (item.mbDiscountable)
            discountable.push_back (price);
    }
    std::sort (discountable.begin(), discountable.end());
    juce::int64 discountableSum = 0;
    for (auto price : discountable)
        discountableSum += price;
    const int n = (int)discountable.size();

    juce::int64 bestTotal = full;
    CartPrice best;
    for (int i = 0; i < promotions.size(); ++i)
    {
        const auto& promotion = promotions.getReference (i);
        if (promotion.miThreshold > n)
            continue;
        juce::int64 total = full;
        if (promotion.miIsFreeCab == 0)
            total = full - (discountableSum * juce::jlimit (0, 100, promotion.miPercent) + 50) / 100;
        else if (promotion.miIsFreeCab == 1)
        {
            const int free = juce::jlimit (0, n, promotion.miFreeCabs);
            for (int k = 0; k < free; ++k)
                total -= discountable[(size_t)k];
        }
        else
            continue;
        total = juce::jmax ((juce::int64)0, total);
        if (best.promotion < 0 ? total <= bestTotal : total < bestTotal)
        {
            bestTotal = total;
            best.promotion = i;
        }
    }
    best.total = (double)bestTotal / 100.0;
    return best;
}

juce::String VendariaEditor::formatCartTotal (double total)
{
    return formatAmount (total) + " " + euroSign();
}

juce::String VendariaEditor::discountsHelpText (const juce::Array<StorePromotion>& promotions)
{
    juce::String text ("         Discounts:\n");
    for (const auto& promotion : promotions)
        text << promotion.miThreshold << " cabinets: " << promotion.msName << "\n";
    return text;
}

juce::String VendariaEditor::basketAddress (const juce::String& storeRoot, const juce::String& login,
                                            const juce::String& encryptedPassword,
                                            const juce::Array<StoreCabItem>& cart)
{
    // The account goes only to the configured store, and only encrypted in
    // transit.
    if (!storeRoot.startsWithIgnoreCase ("https://") || storeRoot.length() <= 8)
        return {};
    juce::String address = storeRoot;
    if (!address.endsWithChar ('/'))
        address << '/';
    address << "index.php?controller=pmFillBasket";

    juce::StringPairArray parameters;
    parameters.set ("email", login);
    parameters.set ("pwdR", encryptedPassword);
    parameters.set ("add", "0");
    for (int k = 0; k < cart.size(); ++k)
        parameters.set ("id_" + juce::String (k), juce::String (cart.getReference (k).miId));
    return address + queryParameters (parameters);
}

//==============================================================================
bool VendariaEditor::isInCart (StoreCabItem item)
{
    for (const auto& record : mpProcessor->mCart)
        if (record.miId == item.miId)
            return true;
    return false;
}

void VendariaEditor::countInCategories (int cabinetId, int change)
{
    for (auto& category : maCategories)
        if (category.maCabIds.contains (cabinetId))
            category.miInCartCount = juce::jmax (0, category.miInCartCount + change);
}

void VendariaEditor::recountCategoriesInCart()
{
    for (auto& category : maCategories)
    {
        category.miInCartCount = 0;
        for (const auto& record : mpProcessor->mCart)
            if (category.maCabIds.contains (record.miId))
                ++category.miInCartCount;
    }
}

void VendariaEditor::refreshCartLists (bool repaintCart)
{
    for (auto* box : {mpCabListBox.get(), mpCategoryListBox.get()})
        if (box != nullptr)
        {
            box->updateContent();
            box->repaint();
        }
    updateCartTotal();
    if (mpCartListBox != nullptr)
    {
        mpCartListBox->updateContent();
        if (repaintCart)
            mpCartListBox->repaint();
    }
}

void VendariaEditor::addToCart (StoreCabItem item)
{
    if (item.miId <= 0 || item.mbBought || isInCart (item))
        return;
    mpProcessor->mCart.add (item);
    countInCategories (item.miId, +1);
    refreshCartLists (false);
}

void VendariaEditor::addPackToCart()
{
    // The cabinets the list shows, that is those the browser's filters let
    // through. A record without a store id cannot go into a basket.
    for (const auto& item : maCabItems)
    {
        if (item.miId <= 0 || item.mbBought || isInCart (item))
            continue;
        mpProcessor->mCart.add (item);
        countInCategories (item.miId, +1);
    }
    refreshCartLists (false);
}

void VendariaEditor::removeFromCart (int cartIndex)
{
    auto& cart = mpProcessor->mCart;
    if (juce::isPositiveAndBelow (cartIndex, cart.size()))
    {
        const int id = cart.getReference (cartIndex).miId;
        cart.remove (cartIndex);
        countInCategories (id, -1);
    }
    refreshCartLists (true);
}

void VendariaEditor::emptyCart()
{
    mpProcessor->mCart.clear();
    for (auto& category : maCategories)
        category.miInCartCount = 0;
    refreshCartLists (false);
}

void VendariaEditor::updateCartTotal()
{
    const auto price = priceCart (mpProcessor->mCart, maPromotions);
    if (mpCartDiscount != nullptr)
        mpCartDiscount->setText (juce::isPositiveAndBelow (price.promotion, maPromotions.size())
                                     ? maPromotions.getReference (price.promotion).msName
                                     : juce::String(),
                                 juce::dontSendNotification);
    if (mpCartTotal != nullptr)
        mpCartTotal->setText (formatCartTotal (price.total), juce::dontSendNotification);
}

void VendariaEditor::syncCartWithStore()
{
    const auto& storeItems = gInternetInfosThread.gaStoreCabItems;
    auto& cart = mpProcessor->mCart;
    juce::Array<int> seen;
    for (int i = 0; i < cart.size();)
    {
        auto& record = cart.getReference (i);
        for (const auto& item : storeItems)
            if (item.miId == record.miId)
            {
                record.mfPrice = item.mfPrice;
                record.mbBought = item.mbBought;
                record.mbDiscountable = item.mbDiscountable;
                break;
            }
        // An owned cabinet cannot be bought again, and a basket holds an id once.
        if (record.mbBought || record.miId <= 0 || seen.contains (record.miId))
        {
            writeLog (gsLogText, 1, "Cart: cabinet %d taken out (owned or listed twice)", record.miId);
            cart.remove (i);
            continue;
        }
        seen.add (record.miId);
        ++i;
    }
}

void VendariaEditor::onStoreInfoLoaded()
{
    if (gInternetInfosThread.giStoreInfoState.load() != 2 || !gInternetInfosThread.mbStoreInfoLoaded)
        return;
    setOnlineImage (gbServerReachable.load());

    maPromotions = gInternetInfosThread.gaStorePromotions;
    msDiscountsHelp = discountsHelpText (maPromotions);
    if (mpDiscountHelpButton != nullptr)
        mpDiscountHelpButton->setTooltip (msDiscountsHelp);

    // The fresh categories carry no counts: they are taken from the cart,
    // which outlives the page and may have changed on another page.
    maCategories = gInternetInfosThread.gaStoreCategories;
    syncCartWithStore();
    recountCategoriesInCart();

    if (mpCategoryListBox != nullptr && mpCabListBox != nullptr)
    {
        msTriedCabName = mpProcessor->mPreviewCabinet.CabName;
        refreshStoreView();
    }
    if (mpSubVendariaEditor != nullptr)
        mpSubVendariaEditor->updateOnlineCabinetText();

    // The total with the promotions just taken: what the check-out will charge.
    updateCartTotal();
    if (mpCartListBox != nullptr)
    {
        mpCartListBox->updateContent();
        mpCartListBox->repaint();
    }
}

void VendariaEditor::checkOut()
{
    if (!checkConnection())
        return;
    const auto& cart = mpProcessor->mCart;
    if (cart.isEmpty())
    {
        platform::showMessageBoxAsync ("Warning", "Your shopping cart is empty.");
        return;
    }
    const auto address = basketAddress (gsStoreRootUrl.get(), gsRequestLogin.get(), gsRequestPwdR.get(), cart);
    // The address carries the account: it is never written to the log.
    const bool opened = address.isNotEmpty() && platform::openUrlInBrowser (address);
    if (!opened)
    {
        if (address.isEmpty())
            writeLogAlways (gsLogText, "Check out: the store address is not an https address; no basket page opened");
        else
            writeLogAlways (gsLogText, "Check out: the browser could not be given the basket page (%d cabinets)",
                            cart.size());
        platform::showMessageBoxAsync ("Error!", "The store's basket page cannot be opened.");
        return;
    }
    writeLog (gsLogText, 1, "Check out: basket page opened with %d cabinets", cart.size());
    showCheckOutWindow();
}
