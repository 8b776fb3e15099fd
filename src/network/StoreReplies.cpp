/*
 * Turns the text of a store reply into plain records: the text becomes an XML tree, children are
 * picked by tag, attributes go through the readStore functions, and the promotion and category
 * lists are sorted before they are returned. A product list is read in two stages instead.
 * readProductListReply keeps the tree alive inside its result, and each product from it can then
 * go to readStoreCabinet, which checks the name, opens the package on disk and joins the two
 * sources. Input that cannot be used shows up as a zero, an empty list, a status or a false
 * result.
 */
#include "network/StoreReplies.h"

#include "cabinets/CabinetDescriptionReader.h"
#include "core/HtmlEntities.h"
#include "core/Logging.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "network/StoreOrderings.h"

#include <cmath>
#include <limits>

namespace
{
bool tagIs (const juce::XmlElement& element, const char* tag)
{
    return element.getTagName().equalsIgnoreCase (tag);
}

// The ids of an element's attributes, each kept once, in attribute order.
void appendAttributeIds (const juce::XmlElement* element, juce::Array<int>& ids)
{
    // A category may lack this child; the list then stays as it was.
    if (element == nullptr)
        return;
    for (int i = 0; i < element->getNumAttributes(); ++i)
    {
        // Only the attribute values matter here; their names are not looked at.
        const auto value = readLeadingInteger (element->getAttributeValue (i));
        // The value is limited before the cast, so 3000000000 becomes 2147483647 instead of
        // wrapping. Two different ids beyond the range therefore merge into one entry.
        ids.addIfNotAlreadyThere ((int)juce::jlimit ((juce::int64)std::numeric_limits<int>::min(),
                                                     (juce::int64)std::numeric_limits<int>::max(), value));
    }
}
} // namespace

//==============================================================================
int readStoreInt (const juce::XmlElement& element, const char* name)
{
    if (!element.hasAttribute (name))
        return 0;
    // The reader returns a 64-bit value, so the limits have to be applied before narrowing:
    // -3000000000 gives -2147483648.
    const auto value = readLeadingInteger (element.getStringAttribute (name));
    return (int)juce::jlimit ((juce::int64)std::numeric_limits<int>::min(),
                              (juce::int64)std::numeric_limits<int>::max(), value);
}

double readStoreDecimal (const juce::XmlElement& element, const char* name)
{
    if (!element.hasAttribute (name))
        return 0.0;
    const double value = element.getStringAttribute (name).getDoubleValue();
    // Infinity or NaN would otherwise spread through the price and rate arithmetic.
    return std::isfinite (value) ? value : 0.0;
}

bool readStoreBool (const juce::XmlElement& element, const char* name)
{
    // Only the first character after the blanks decides: " Yes" and "10" are true, while "01", "2"
    // and "on" are false.
    const auto text = element.getStringAttribute (name).trimStart();
    if (text.isEmpty())
        return false;
    const auto first = text[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

//==============================================================================
std::unique_ptr<juce::XmlElement> parseStoreReplyDocument (const juce::String& reply)
{
    // length() counts characters, not bytes, so a text with many non-ASCII characters may take
    // more memory than the number suggests.
    if (reply.isEmpty() || reply.length() > kMaxStoreReplyChars)
        return nullptr;
    return parseSafeXml (reply);
}

// Looks at direct children only. The pointers belong to element's tree and must not outlive it.
juce::Array<const juce::XmlElement*> storeChildrenTagged (const juce::XmlElement& element, const char* tag)
{
    juce::Array<const juce::XmlElement*> children;
    for (const auto* child : element.getChildIterator())
        if (tagIs (*child, tag))
            children.add (child);
    return children;
}

const juce::XmlElement* firstStoreChildTagged (const juce::XmlElement& element, const char* tag)
{
    for (const auto* child : element.getChildIterator())
        if (tagIs (*child, tag))
            return child;
    return nullptr;
}

//==============================================================================
StorePromotion readFreeCabinetPromotion (const juce::XmlElement& freeCab)
{
    StorePromotion promotion;
    promotion.miId = readStoreInt (freeCab, "index");
    promotion.msName = freeCab.getStringAttribute ("discountName");
    promotion.miThreshold = readStoreInt (freeCab, "enabledAfter");
    // miIsFreeCab tells which field carries the offer: miFreeCabs here, miPercent for a discount.
    promotion.miPercent = 0;
    promotion.miFreeCabs = readStoreInt (freeCab, "numberOfFreeCab");
    promotion.miIsFreeCab = 1;
    return promotion;
}

StorePromotion readDiscountPromotion (const juce::XmlElement& discount)
{
    StorePromotion promotion;
    // The two kinds take their ids from different attributes, so an id identifies a promotion only
    // together with miIsFreeCab.
    promotion.miId = readStoreInt (discount, "discountID");
    promotion.msName = discount.getStringAttribute ("discountName");
    promotion.miThreshold = readStoreInt (discount, "discountQuantity");
    promotion.miPercent = readStoreInt (discount, "discountPercent");
    promotion.miFreeCabs = 0;
    promotion.miIsFreeCab = 0;
    return promotion;
}

juce::Array<const juce::XmlElement*> promotionElementsOf (const juce::XmlElement& root)
{
    auto freeCabs = storeChildrenTagged (root, "free-cab");
    // The kinds are never mixed: one "free-cab" beside three "discount" children gives a list of
    // one, without the discounts.
    return freeCabs.isEmpty() ? storeChildrenTagged (root, "discount") : freeCabs;
}

StorePromotion readPromotion (const juce::XmlElement& element)
{
    // Every tag other than "free-cab" is read as a discount, so the caller must choose the
    // elements first, as promotionElementsOf does.
    return tagIs (element, "free-cab") ? readFreeCabinetPromotion (element) : readDiscountPromotion (element);
}

juce::Array<StorePromotion> readPromotionsReply (const juce::String& reply)
{
    juce::Array<StorePromotion> promotions;
    // The tree is freed when this statement ends, which is fine because the records hold no
    // pointers into it. An unreadable reply gives the same empty list as one without promotions.
    if (const auto root = parseStoreReplyDocument (reply))
        for (const auto* element : promotionElementsOf (*root))
            promotions.add (readPromotion (*element));
    sortStorePromotions (promotions);
    return promotions;
}

//==============================================================================
bool readStoreCategory (const juce::XmlElement& category, StoreCategory& record)
{
    // Clears whatever the caller's record held. The record is filled in even when the result is
    // false.
    record = StoreCategory();
    record.miCatId = readStoreInt (category, "catID");
    record.msCatName = category.getStringAttribute ("catName");
    record.msCatDescription = category.getStringAttribute ("catDescription");

    juce::Array<int> bought, notBought;
    appendAttributeIds (firstStoreChildTagged (category, "cabsBought"), bought);
    appendAttributeIds (firstStoreChildTagged (category, "cabsNotBought"), notBought);
    // A cabinet the account owns is listed once, as bought.
    notBought.removeValuesIn (bought);

    // With 7 and 9 bought and 3, 7 and 5 not bought, the 7 has just been dropped from the second
    // list, so the ids become 3, 5, 7, 9 with a count of 4 and 2 bought. The bought ids begin at
    // index miCabCount - miBoughtCount, here 2; this order must hold for the tail to be found.
    record.maCabIds = notBought;
    record.maCabIds.addArray (bought);
    record.miCabCount = record.maCabIds.size();
    record.miBoughtCount = bought.size();
    record.miInCartCount = 0;
    return record.miCabCount > 0;
}

juce::Array<StoreCategory> readCategoriesReply (const juce::String& reply)
{
    juce::Array<StoreCategory> categories;
    // The caller sees the same empty list for refused credentials as for a store without
    // categories.
    if (reply == "false")
        return categories;
    if (const auto root = parseStoreReplyDocument (reply))
    {
        for (const auto* element : storeChildrenTagged (*root, "category"))
        {
            StoreCategory record;
            if (readStoreCategory (*element, record))
                categories.add (record);
        }
    }
    sortStoreCategories (categories);
    return categories;
}

//==============================================================================
void sortStorePromotions (juce::Array<StorePromotion>& promotions)
{
    sortStoreRecords (promotions, PromotionIdComparator());
}

void sortStoreCategories (juce::Array<StoreCategory>& categories)
{
    sortStoreRecords (categories, CategoryCountComparator());
}

void sortStoreCabItems (juce::Array<StoreCabItem>& items)
{
    sortStoreRecords (items, CabItemNameComparator());
}

int compareStoreNames (const juce::String& a, const juce::String& b)
{
    // Folding goes to upper case, which places the characters between "Z" and "a", such as "_",
    // after the letters. Letters outside a to z are not folded, so "é" and "É" stay different.
    const auto fold = [] (juce::juce_wchar c)
    { return (c >= 'a' && c <= 'z') ? (juce::juce_wchar) (c - 'a' + 'A') : c; };
    auto pa = a.getCharPointer();
    auto pb = b.getCharPointer();
    for (;;)
    {
        // Both pointers advance together, and the loop returns in the pass where either one meets
        // its terminator, so neither is read past its end.
        const auto ca = pa.getAndAdvance();
        const auto cb = pb.getAndAdvance();
        if (ca != cb)
        {
            const auto fa = fold (ca);
            const auto fb = fold (cb);
            // This also settles prefixes: for "Amp" against "AMP 2" the terminator 0 meets a
            // blank, and the shorter name comes first.
            if (fa != fb)
                return fa < fb ? -1 : 1;
        }
        // The characters are equal after folding here, so a 0 in one name means that both have
        // ended.
        if (ca == 0)
            return 0;
    }
}

//==============================================================================
juce::Array<const juce::XmlElement*> ProductListReply::getProducts() const
{
    juce::Array<const juce::XmlElement*> products;
    // Text between the elements also counts as a child in the tree and is skipped. The pointers
    // last only as long as pDocument.
    if (pProducts != nullptr)
        for (const auto* child : pProducts->getChildIterator())
            if (!child->isTextElement())
                products.add (child);
    return products;
}

ProductListReply readProductListReply (const juce::String& reply, bool requireTaxRate)
{
    ProductListReply result;
    // Tested before parsing, since this text is no XML and would otherwise be reported as notXml.
    if (reply == "false")
    {
        result.status = ProductListReply::Status::refused;
        return result;
    }
    result.pDocument = parseStoreReplyDocument (reply);
    if (result.pDocument == nullptr)
    {
        result.status = ProductListReply::Status::notXml;
        return result;
    }
    const auto* taxRate = firstStoreChildTagged (*result.pDocument, "taxRate");
    // A reply lacking both children reports noTaxRate, as this test comes first. When the rate is
    // not required, it stays 0 and prices pass through unchanged.
    if (taxRate == nullptr && requireTaxRate)
    {
        result.status = ProductListReply::Status::noTaxRate;
        return result;
    }
    if (taxRate != nullptr)
        result.mfTaxRate = (float)readStoreDecimal (*taxRate, "value");
    // Points into the tree owned by pDocument. Moving the result keeps it valid, because the move
    // hands over the tree without relocating its elements.
    result.pProducts = firstStoreChildTagged (*result.pDocument, "products");
    result.status = result.pProducts == nullptr ? ProductListReply::Status::noProducts : ProductListReply::Status::ok;
    return result;
}

float storePriceWithTax (double price, float taxRatePercent)
{
    if (taxRatePercent == 0.0f)
        return (float)price;
    // Worked out in double and narrowed last: 20 at 25 percent is 20 × 1.25 = 25.
    const double withTax = price * (1.0 + (double)taxRatePercent / 100.0);
    return std::isfinite (withTax) ? (float)withTax : 0.0f;
}

int roundStoreRate (double rate)
{
    if (!std::isfinite (rate))
        return 0;
    // Converting a double outside the int range is undefined in C++, so the value is limited
    // before the cast.
    const double limited =
        juce::jlimit ((double)std::numeric_limits<int>::min(), (double)std::numeric_limits<int>::max(), rate);
    // nearbyint follows the current rounding mode; under the default one 3.5 and 4.5 both give 4.
    return (int)std::nearbyint (limited);
}

//==============================================================================
bool isSafeCabinetName (const juce::String& name)
{
    // The ".." test covers the whole name, so "a..b" is refused as well.
    if (name.isEmpty() || name.length() > kMaxCabinetNameChars || name == "." || name.contains (".."))
        return false;
    // A leading "~" names a home folder to the framework's path joining.
    if (name.startsWithChar ('~'))
        return false;
    if (name.containsAnyOf ("/\\:*?\"<>|"))
        return false;
    for (auto p = name.getCharPointer(); !p.isEmpty(); ++p)
    {
        const auto c = *p;
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            return false;
        // Not a character: a surrogate, a non-character or beyond Unicode.
        if ((c >= 0xd800 && c <= 0xdfff) || c == 0xfffe || c == 0xffff || c > 0x10ffff)
            return false;
    }
    // Windows drops a trailing blank or full stop from a file name, so the file on disk would not
    // carry the name that was asked for.
    const auto last = name.getLastCharacter();
    return last != ' ' && last != '.';
}

juce::File cabinetFileIn (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    // Both forms need the check. The bare name shows a trailing blank or full stop that the
    // extension would hide, and the joined one applies the length limit to the real file name:
    // with ".pmcab" a name may have at most 194 characters.
    if (folder == juce::File() || !isSafeCabinetName (name) || !isSafeCabinetName (name + extension))
        return {};
    const auto file = folder.getChildFile (name + extension);
    // Confirms that the joined path is a direct child of folder; a path that resolves elsewhere
    // becomes a null File.
    return file.getParentDirectory() == folder ? file : juce::File();
}

juce::String printableStoreText (const juce::String& text)
{
    juce::String printable;
    int count = 0;
    // The count follows characters of the source, not of the output: 200 control characters give
    // 800 characters of text.
    for (auto p = text.getCharPointer(); !p.isEmpty() && count < kMaxCabinetNameChars; ++p, ++count)
    {
        const auto c = *p;
        // A line feed becomes \x0a, so a name cannot break its log entry into several lines.
        if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0))
            printable << "\\x" << juce::String::toHexString ((int)c).paddedLeft ('0', 2);
        else
            printable << juce::String::charToString (c);
    }
    if (text.length() > kMaxCabinetNameChars)
        printable << "...";
    return printable;
}

//==============================================================================
StoreCabItem makeStoreCabItem (const juce::XmlElement& product, const CabinetDescription& description, int instrument,
                               float taxRatePercent)
{
    StoreCabItem item;
    item.miId = readStoreInt (product, "id");
    item.msName = product.getStringAttribute ("name");
    item.msExtra = {};
    item.msDescription = decodeHtmlEntities (description.CabDsc);
    item.msCabSize = product.getStringAttribute ("cabSize");
    item.miInstrument = instrument;
    item.miRate = roundStoreRate (readStoreDecimal (product, "cabRate"));
    item.mbBought = readStoreBool (product, "cabBought");
    item.mfPrice = storePriceWithTax (readStoreDecimal (product, "cabPrice"), taxRatePercent);
    item.mbRated = readStoreBool (product, "rated");
    item.msStudio = description.Studio;
    // Read as an integer, unlike the flags above, so "2" counts as true here but would be false
    // through readStoreBool.
    item.mbDiscountable = readStoreInt (product, "isDiscountable") != 0;
    return item;
}

bool readStoreCabinet (const juce::XmlElement& product, float taxRatePercent, const juce::File& cabinetFolder,
                       CabinetDescription& description, StoreCabItem& item)
{
    const auto name = product.getStringAttribute ("name");
    if (name.isEmpty())
    {
        writeLogAlways (gsLogText, "Err 610");
        return false;
    }
    // Comes before any use of the name in a path or a log line; the refused name is logged only in
    // its printable form.
    if (!isSafeCabinetName (name))
    {
        writeLogAlways (gsLogText, "Refused store cabinet name: %s", printableStoreText (name).toRawUTF8());
        return false;
    }
    // A cabinet the account owns is kept after it has left the sale.
    if (!readStoreBool (product, "onSale") && !readStoreBool (product, "cabBought"))
        return false;

    const auto package = cabinetFileIn (cabinetFolder, name, ".pmcab");
    // A product without a local package is passed over without a log entry.
    if (package == juce::File() || !package.existsAsFile())
        return false;

    juce::FileInputStream in (package);
    if (!in.openedOk())
    {
        writeLogAlways (gsLogText, "Err 613 cabName = %s", name.toRawUTF8());
        return false;
    }
    const auto root = readCabinetDescriptionDocument (in);
    if (root == nullptr)
    {
        writeLogAlways (gsLogText, "Err 615 cabName = %s", name.toRawUTF8());
        return false;
    }
    if (cabinetDescriptionVersionOf (*root) < 2)
        return false;

    // Filled in locally, so description and item keep their old contents on every path that
    // returns false.
    CabinetDescription record;
    record.CabType = kCabTypeGuitar;
    mergeCabinetDescription (record, *root, readCabinetDescriptionPicture (cabinetFileIn (cabinetFolder, name, "C")));
    // Set after the merge so that the product's values win over anything the package's description
    // holds for the same fields.
    record.CabName = name;
    record.CabInMemory = true;
    record.CabSizeText = product.getStringAttribute ("cabSize");
    record.CabStoreId = readStoreInt (product, "id");

    // Must come before the move below, which may leave record without its texts.
    item = makeStoreCabItem (product, record, readStoreInt (*root, "Instrument"), taxRatePercent);
    description = std::move (record);
    return true;
}
