// The store page as a host shows it, in its frame, with the store's records
// put in place by the test: the process-wide store lists, the sign-in state
// and the welcome flag are saved before each test and put back after it.
#pragma once

#include "ui/support/GuiFixture.h"

#include "cabinets/FilterThread.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "ui/editor/MainInterface.h"
#include "ui/store/VendariaEditor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace storetest
{
// round (v x s), the product in single precision, a tie to the even integer.
inline int scaled (int v, float s)
{
    return (int)std::nearbyint ((float)v * s);
}

inline juce::Rectangle<int> scaledRect (int x, int y, int w, int h, float s)
{
    return {scaled (x, s), scaled (y, s), scaled (w, s), scaled (h, s)};
}

inline int sizeIndexOf (float scale)
{
    return scale == 0.5f ? 0 : (scale == 0.75f ? 1 : 2);
}

inline StoreCabItem cabItem (int id, const juce::String& name, bool bought = false, float price = 29.9f,
                             bool discountable = true)
{
    StoreCabItem item;
    item.miId = id;
    item.msName = name;
    item.msDescription = "A " + name + " cabinet, recorded with three microphones.";
    item.msCabSize = "4x12";
    item.mbBought = bought;
    item.mfPrice = price;
    item.mbDiscountable = discountable;
    return item;
}

inline StoreCategory category (const juce::String& name, juce::Array<int> ids, int bought = 0)
{
    StoreCategory record;
    record.msCatName = name;
    record.msCatDescription = "Every " + name + " cabinet of the store.";
    record.maCabIds = ids;
    record.miCabCount = ids.size();
    record.miBoughtCount = bought;
    return record;
}

// The browser record of a store cabinet: a guitar cabinet offered online.
inline CabinetDescription storeCabinet (const StoreCabItem& item)
{
    CabinetDescription record;
    record.CabName = item.msName;
    record.CabType = 0;
    record.CabSizeText = item.msCabSize;
    record.CabStoreId = item.miId;
    record.CabMics.add ("Dyn 57");
    return record;
}

class StorePageTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        if (HasFatalFailure())
            return;
        mbSavedWelcomeShown = gbVendariaWelcomeShown;
        miSavedStatus = gConnectThread.miStatus.load();
        miSavedRunStage = gConnectThread.miRunStage.load();
        mbSavedReachable = gbServerReachable.load();
        miSavedInfoState = gInternetInfosThread.giStoreInfoState.load();
        mbSavedInfoLoaded = gInternetInfosThread.mbStoreInfoLoaded;
        msSavedMinimumVersion = gInternetInfosThread.gsStoreMinimumVersion;
        // No welcome unless a test asks for one.
        gbVendariaWelcomeShown = true;
        gInternetInfosThread.gsStoreMinimumVersion = {};
    }

    void TearDown() override
    {
        mpEditor.reset();
        pumpMessages (20);
        gbVendariaWelcomeShown = mbSavedWelcomeShown;
        gConnectThread.miStatus = miSavedStatus;
        gConnectThread.miRunStage = miSavedRunStage;
        gbServerReachable = mbSavedReachable;
        gInternetInfosThread.giStoreInfoState = miSavedInfoState;
        gInternetInfosThread.mbStoreInfoLoaded = mbSavedInfoLoaded;
        gInternetInfosThread.gsStoreMinimumVersion = msSavedMinimumVersion;
        gInternetInfosThread.gaStoreCabItems.clear();
        gInternetInfosThread.gaStoreCategories.clear();
        gInternetInfosThread.gaStorePromotions.clear();
        GuiTest::TearDown();
    }

    // The frame with the store page in it, on the desktop.
    VendariaEditor& open (float scale = 1.0f)
    {
        processor().mfGuiSizeRatio = scale;
        processor().miGuiSize = sizeIndexOf (scale);
        processor().requestEditorPage (true);
        mpEditor.reset (processor().createEditorIfNeeded());
        mpEditor->addToDesktop (0);
        mpEditor->setVisible (true);
        EXPECT_TRUE (pumpUntil ([this] { return page() != nullptr; }, 3000)) << "no store page";
        pumpMessages (20);
        return *page();
    }

    void close()
    {
        mpEditor.reset();
        pumpMessages (20);
    }

    VendariaEditor* page() const
    {
        auto* frame = dynamic_cast<MainInterface*> (mpEditor.get());
        return frame != nullptr ? dynamic_cast<VendariaEditor*> (frame->getContent()) : nullptr;
    }

    juce::AudioProcessorEditor* frame() const { return mpEditor.get(); }

    // The store's records: the product list, and the browser's store list
    // built from it (waited for: the browser's pass has finished after it).
    void setStoreCabinets (const juce::Array<StoreCabItem>& items)
    {
        gInternetInfosThread.gaStoreCabItems = items;
        juce::Array<CabinetDescription> records;
        for (const auto& item : items)
            records.add (storeCabinet (item));
        auto& filter = processor().mFilterThread;
        {
            auto view = filter.lockResults();
            filter.setOnlineCabinets (records);
        }
        refilter (false);
    }

    // Runs a browser pass and waits for it.
    void refilter (bool filterOnly)
    {
        auto& filter = processor().mFilterThread;
        filter.requestUpdate (filterOnly);
        ASSERT_TRUE (pumpUntil (
            [&filter] { return filter.getPassState() == 2 && filter.getPassesDone() >= filter.getPassesAsked(); }))
            << "the browser's pass did not finish";
    }

    void setSearchText (const juce::String& text)
    {
        processor().mFilterThread.setSearchText (text);
        refilter (true);
    }

    std::unique_ptr<juce::AudioProcessorEditor> mpEditor;

private:
    bool mbSavedWelcomeShown = false;
    int miSavedStatus = 0, miSavedRunStage = 0, miSavedInfoState = 0;
    bool mbSavedReachable = false, mbSavedInfoLoaded = false;
    juce::String msSavedMinimumVersion;
};
} // namespace storetest

// The same helpers under the page's own name.
namespace storepage = storetest;
