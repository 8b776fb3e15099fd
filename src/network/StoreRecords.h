// The store's records as the store and Arcade editors show them: a cabinet
// offered for sale, a category and a promotion. The reply parsers
// (StoreReplies.h) fill them; a default-built record is the empty record
// (numbers 0, flags false, texts and id list empty).
#pragma once

#include <juce_core/juce_core.h>

// One store cabinet, from a product of the product list and the description
// in its local package.
struct StoreCabItem
{
    int miId = 0;                // product "id"
    juce::String msName;         // product "name"
    juce::String msExtra;        // always empty from the parser
    juce::String msDescription;  // the description's text, entities decoded
    juce::String msCabSize;      // product "cabSize", the store's size text
    int miInstrument = 0;        // the description's "Instrument"
    int miRate = 0;              // product "cabRate" rounded, halves to even
    bool mbBought = false;       // product "cabBought": the account owns it
    float mfPrice = 0.0f;        // product "cabPrice" with the reply's tax rate added
    bool mbRated = false;        // product "rated": the account has rated it
    juce::String msStudio;       // the description's "Studio"
    bool mbDiscountable = false; // product "isDiscountable" is a non-zero integer
};

// One store category.
struct StoreCategory
{
    int miCatId = 0;               // "catID"
    juce::String msCatName;        // "catName"
    juce::String msCatDescription; // "catDescription"
    int miCabCount = 0;            // number of ids in maCabIds
    juce::Array<int> maCabIds;     // the ids not bought, then the bought ones
    int miBoughtCount = 0;         // number of bought ids (the tail of maCabIds)
    int miInCartCount = 0;         // 0 from the parser; kept by the store editor's cart
};

// One promotion: a free-cabinet offer or a percentage discount.
struct StorePromotion
{
    int miId = 0;        // "index" of a free-cabinet offer, "discountID" of a discount
    juce::String msName; // "discountName"
    int miThreshold = 0; // cabinets needed: "enabledAfter" or "discountQuantity"
    int miPercent = 0;   // "discountPercent"; 0 for a free-cabinet offer
    int miFreeCabs = 0;  // "numberOfFreeCab"; 0 for a discount
    int miIsFreeCab = 0; // 1 free-cabinet offer, 0 discount
};
