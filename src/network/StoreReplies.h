// The store's catalogue replies read into records: promotions ("&opt=gpi"),
// categories ("&opt=glct") and the product list ("&opt=lic"), with the
// product's local package description. Pure functions on reply text and
// parsed elements (the product reader also reads the package from disk), so
// they run on any thread; the worker hands their records to the message
// thread.
//
// Replies come from outside and are never trusted: the text is bounded and
// checked before the framework's parser sees it, numbers are read without
// overflow, and a name becomes a file name only through the cabinet-name
// check below.
#pragma once

#include "cabinets/CabinetDescription.h"
#include "network/StoreRecords.h"

#include <juce_core/juce_core.h>

#include <memory>

// A reply longer than this is not read (a product list of a few hundred
// cabinets is well under a megabyte).
constexpr int kMaxStoreReplyChars = 8 * 1024 * 1024;
// The longest cabinet name that may become a file name.
constexpr int kMaxCabinetNameChars = 200;

//==============================================================================
// Attribute reading. An absent attribute reads as 0, 0.0, false or empty.

// A plain decimal integer: leading blanks, an optional sign, digits; anything
// else reads as 0. A value beyond the int range is held at its limit.
int readStoreInt (const juce::XmlElement& element, const char* name);
// A decimal number as a double; a text that is not a finite number reads as 0.
double readStoreDecimal (const juce::XmlElement& element, const char* name);
// True when the first non-blank character is 1, t, T, y or Y.
bool readStoreBool (const juce::XmlElement& element, const char* name);

//==============================================================================
// The reply text as a document: null when the text is empty, too long, or
// not one well-formed XML element (a document type is refused).
std::unique_ptr<juce::XmlElement> parseStoreReplyDocument (const juce::String& reply);

// Children of element whose tag is tag, ignoring case, in order.
juce::Array<const juce::XmlElement*> storeChildrenTagged (const juce::XmlElement& element, const char* tag);
// The first such child, or null.
const juce::XmlElement* firstStoreChildTagged (const juce::XmlElement& element, const char* tag);

//==============================================================================
// Promotions: the "free-cab" children of the document element when there is
// at least one, otherwise its "discount" children, in reply order.
StorePromotion readFreeCabinetPromotion (const juce::XmlElement& freeCab);
StorePromotion readDiscountPromotion (const juce::XmlElement& discount);
juce::Array<const juce::XmlElement*> promotionElementsOf (const juce::XmlElement& root);
StorePromotion readPromotion (const juce::XmlElement& element); // by its tag
juce::Array<StorePromotion> readPromotionsReply (const juce::String& reply);

// Categories: every "category" child of the document element with at least
// one cabinet id. Ids of "cabsNotBought" come first, then those of
// "cabsBought"; every attribute value of each is an id, each id kept once.
// A reply of exactly "false" (refused credentials) is not a document.
bool readStoreCategory (const juce::XmlElement& category, StoreCategory& record); // false: no ids
juce::Array<StoreCategory> readCategoriesReply (const juce::String& reply);

// The orderings of the store arrays (StoreOrderings.h): promotions by id
// ascending; categories by cabinet count, largest first, equal counts in
// reply order; cabinets by name ignoring the case of a to z.
void sortStorePromotions (juce::Array<StorePromotion>& promotions);
void sortStoreCategories (juce::Array<StoreCategory>& categories);
void sortStoreCabItems (juce::Array<StoreCabItem>& items);
// Negative, zero or positive as a comes before, with or after b: code points
// compared, a to z folded to A to Z, a prefix before the longer name.
int compareStoreNames (const juce::String& a, const juce::String& b);

//==============================================================================
// The product list ("&opt=lic"), read by the product list and the owned
// cabinets alike.
struct ProductListReply
{
    enum class Status
    {
        ok,
        refused,   // exactly "false"
        notXml,    // no document element
        noTaxRate, // no "taxRate" child
        noProducts // no "products" child
    };

    Status status = Status::notXml;
    float mfTaxRate = 0.0f; // the "taxRate" child's "value", in percent
    std::unique_ptr<juce::XmlElement> pDocument;
    const juce::XmlElement* pProducts = nullptr;              // inside pDocument
    juce::Array<const juce::XmlElement*> getProducts() const; // every child, any tag
};

// requireTaxRate false reads a reply without "taxRate" (the owned cabinets
// need only the products).
ProductListReply readProductListReply (const juce::String& reply, bool requireTaxRate = true);

// "cabPrice" with the tax added: price × (1 + tax / 100), unchanged at tax 0.
float storePriceWithTax (double price, float taxRatePercent);
// "cabRate" to the nearest integer, halves to even (2.5 gives 2), held
// within the int range.
int roundStoreRate (double rate);

//==============================================================================
// Cabinet names from a reply as file names. A name passes when it is not
// empty, at most kMaxCabinetNameChars long, not "." or "..", holds no "..",
// does not begin with "~" (a home folder to the framework), holds no path
// separator or character a file system refuses (/ \\ : * ? " < > |), no
// control character and no code point that is not a character, and does not
// end with a blank or a full stop.
bool isSafeCabinetName (const juce::String& name);
// name + extension in folder, or a null File when the name fails the check or
// the folder is empty; the result always lies directly inside folder.
juce::File cabinetFileIn (const juce::File& folder, const juce::String& name, const juce::String& extension);
// The name as it may be logged: cut to kMaxCabinetNameChars and control
// characters written as \xNN.
juce::String printableStoreText (const juce::String& text);

//==============================================================================
// One product of the product list, with its local package "<name>.pmcab" in
// cabinetFolder (and its picture "<name>C"). False when the product has no
// name ("Err 610"), a name that fails the check (logged), is neither on sale
// nor bought, has no package there, a package that cannot be opened
// ("Err 613 cabName = %s") or holds no readable XML ("Err 615 cabName = %s"),
// or a description below version 2. On success description and item are the
// store's records of the cabinet.
bool readStoreCabinet (const juce::XmlElement& product, float taxRatePercent, const juce::File& cabinetFolder,
                       CabinetDescription& description, StoreCabItem& item);
// The item of a product whose description has been read.
StoreCabItem makeStoreCabItem (const juce::XmlElement& product, const CabinetDescription& description, int instrument,
                               float taxRatePercent);
