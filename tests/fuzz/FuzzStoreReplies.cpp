// Reads arbitrary bytes as a store catalogue reply: the first byte chooses the
// reply (promotions, categories, product list, an information date or a
// cabinet name), the rest is its text. The records must keep their own rules
// whatever the server sends, and a name must never lead out of the cabinet
// folder. Faults are logged to the standard error (-close_fd_mask=2 quiets it).
#include "core/Logging.h"
#include "network/HttpRequest.h"
#include "network/OwnedCabinets.h"
#include "network/StoreReplies.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace
{
void require (bool condition)
{
    if (!condition)
        std::abort();
}

// A folder that holds no packages, so that products are checked and skipped.
const juce::File& emptyCabinetFolder()
{
    static const juce::File folder = []
    {
        auto f = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("vandrel-fuzz-store-replies")
                     .getChildFile ("Cabinets");
        f.createDirectory();
        return f;
    }();
    return folder;
}

void checkPromotions (const juce::String& reply)
{
    const auto promotions = readPromotionsReply (reply);
    for (int i = 0; i < promotions.size(); ++i)
    {
        const auto& p = promotions.getReference (i);
        require (p.miIsFreeCab == 0 || p.miIsFreeCab == 1);
        require (p.miIsFreeCab == promotions.getReference (0).miIsFreeCab);
        require (p.miIsFreeCab == 1 ? p.miPercent == 0 : p.miFreeCabs == 0);
        require (i == 0 || promotions.getReference (i - 1).miId <= p.miId);
    }
}

void checkCategories (const juce::String& reply)
{
    const auto categories = readCategoriesReply (reply);
    for (int i = 0; i < categories.size(); ++i)
    {
        const auto& c = categories.getReference (i);
        require (c.miCabCount > 0 && c.miCabCount == c.maCabIds.size());
        require (c.miBoughtCount >= 0 && c.miBoughtCount <= c.miCabCount);
        require (c.miInCartCount == 0);
        for (int j = 0; j < c.maCabIds.size(); ++j)
            require (c.maCabIds.indexOf (c.maCabIds[j]) == j);
        require (i == 0 || categories.getReference (i - 1).miCabCount >= c.miCabCount);
    }
}

void checkProducts (const juce::String& reply)
{
    const auto list = readProductListReply (reply);
    if (list.status != ProductListReply::Status::ok)
    {
        require (list.getProducts().isEmpty());
        return;
    }
    require (list.pProducts != nullptr);
    for (const auto* product : list.getProducts())
    {
        CabinetDescription description;
        StoreCabItem item;
        // No package exists, so nothing may be listed.
        require (!readStoreCabinet (*product, list.mfTaxRate, emptyCabinetFolder(), description, item));
        (void)productInfoDayOf (*product);
        const auto rate = roundStoreRate (readStoreDecimal (*product, "cabRate"));
        (void)rate;
        (void)storePriceWithTax (readStoreDecimal (*product, "cabPrice"), list.mfTaxRate);
    }
}

void checkName (const juce::String& name)
{
    const auto file = cabinetFileIn (emptyCabinetFolder(), name, ".infocab");
    require (file == juce::File() || file.getParentDirectory() == emptyCabinetFolder());
    require ((file != juce::File()) == (isSafeCabinetName (name) && isSafeCabinetName (name + ".infocab")));
    (void)printableStoreText (name);
    (void)storeInfoDayOf (name);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The body as text, as the HTTP layer makes it from a reply's bytes.
    const auto text = textFromServerBytes (data + 1, size - 1);
    switch (data[0] % 4)
    {
        case 0:
            checkPromotions (text);
            break;
        case 1:
            checkCategories (text);
            break;
        case 2:
            checkProducts (text);
            break;
        default:
            checkName (text);
            break;
    }
    // The log text keeps every line of the process; millions of inputs must
    // not pile up there.
    gsLogText.clear();
    return 0;
}
