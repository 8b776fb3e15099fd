// The store's records as the store and Arcade editors show them: a cabinet
// offered for sale, a category and a promotion. The reply parsers fill them.
#pragma once

#include <juce_core/juce_core.h>

struct StoreCabItem
{
    int miId = 0;
    juce::String msName;
    juce::String msExtra;
    juce::String msDescription;
    juce::String msCabSize;
    int miInstrument = 0;
    int miRate = 0;
    bool mbBought = false;
    float mfPrice = 0.0f;
    bool mbRated = false;
    juce::String msStudio;
    bool mbDiscountable = false;
};

struct StoreCategory
{
    int miCatId = 0;
    juce::String msName;
    juce::Array<int> maBoughtIds;
    juce::Array<int> maNotBoughtIds;
    int miInCartCount = 0;
};

struct StorePromotion
{
    int miType = 0; // a free cabinet or a percentage discount
    juce::String msText;
    float mfValue = 0.0f;
};
