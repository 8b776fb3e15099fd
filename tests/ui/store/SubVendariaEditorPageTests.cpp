// The preview panel where the store page puts it: over the page's upper part
// at each GUI scale, its meters on the page's picture, following the stored
// values on the page's 50 ms timer, and a tried cabinet reaching it through
// the page's event, with snapshots of it on the page.
#include "StorePageFixture.h"
#include "SubVendariaEditorTestFixture.h"

#include "core/ParameterTables.h"
#include "core/VandrelProcess.h"
#include "ui/store/SubVendariaEditor.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelSlider.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <gtest/gtest.h>

namespace
{
class SubVendariaEditorOnThePage : public storepage::StorePageTest
{
};
} // namespace

TEST_F (SubVendariaEditorOnThePage, ThePanelLiesOverThePagesUpperPartAtEachScale)
{
    for (const float s : {0.5f, 0.75f, 1.0f})
    {
        auto& page = open (s);
        auto* panel = page.getPreviewPanel();
        ASSERT_NE (panel, nullptr);
        EXPECT_EQ (panel->mpParentEditor, &page);
        EXPECT_TRUE (panel->isVisible());
        EXPECT_FLOAT_EQ (panel->mfGuiScale, s);
        // 1900 pixels wide at every scale, 700 x s high.
        EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1900, storepage::scaled (700, s)));
        EXPECT_EQ (panel->mpPowerAmpVolume->getBounds(), storepage::scaledRect (310, 308, 68, 104, s));

        // The meters are shown, each drawn on the page picture behind it.
        for (auto* meter : panel->mpMeters)
        {
            EXPECT_TRUE (meter->isShowing());
            EXPECT_FLOAT_EQ (meter->getScale(), s);
        }
        close();
    }
}

TEST_F (SubVendariaEditorOnThePage, ThePagesTimerKeepsThePanelWithTheStoredValues)
{
    auto& page = open (0.75f);
    auto* panel = page.getPreviewPanel();
    ASSERT_NE (panel, nullptr);
    const auto& d = gParameterDescriptors[kDescPowerAmpDepth];
    processor().mfPreviewParam[kDescPowerAmpDepth] = 0.2f;
    EXPECT_TRUE (pumpUntil (
        [&] { return std::abs (panel->mpPowerAmpDepth->getValue() - (d.minimum + 0.2 * d.range)) < d.step; }, 2000))
        << "the page's timer did not refresh the panel";
    close();
}

// A store cabinet arriving in the preview channel reaches the panel through
// the page's event 5.
TEST_F (SubVendariaEditorOnThePage, ATriedCabinetReachesThePanelThroughThePage)
{
    for (const float s : {1.0f, 0.5f})
    {
        recreateProcessor();
        processor().mfPreviewParam[kDescPowerAmpOnOff] = 1.0f;
        processor().mfPreviewParam[kDescPowerAmpModel] = 5.0f * 0.125f;
        processor().mfPreviewParam[kDescMikingOnOff] = 1.0f;
        processor().mfPreviewParam[kDescMikingMicrophone] = 0.125f;
        auto& page = open (s);
        auto* panel = page.getPreviewPanel();
        ASSERT_NE (panel, nullptr);
        processor().loadVendariaCab (
            "Store Box", subvendariatest::previewPackage ("Store Box", {"Dyn 57", "Ribbon 121", "Cond 414"}),
            kPreviewChannel);
        EXPECT_TRUE (pumpUntil ([&] { return panel->mpCabPreviewLabel->getText() == "Store Box"; }, 3000));
        EXPECT_TRUE (panel->mpCabPreviewLabel->isVisible());
        EXPECT_EQ (panel->mpMicBox->getNumItems(), 3);
        EXPECT_EQ (panel->mpMicBox->getSelectedId(), 2);
        EXPECT_FALSE (panel->mpMicPositioner->isDisabled());
        pumpMessages (120);
        const auto image =
            snapshot (*frame(), s == 1.0f ? "store_preview_panel_page_1.00.png" : "store_preview_panel_page_0.50.png");
        if (s == 1.0f)
        {
            // The panel's own area of the page.
            auto area = image.getClippedImage ({0, 0, 1900, 700}).createCopy();
            auto file = snapshotFolder().getChildFile ("store_preview_panel.png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (area, out);
        }
        close();
    }
}
