// The preview panel and the previewed cabinet: the cabinet's arrival in the
// preview channel, the microphone menu from the preview's slots, the pictures
// read from the cabinet folder, and the whole path: a knob of the panel
// changes what the preview plays.
#include "SubVendariaEditorTestFixture.h"

#include "cabinets/CabinetCatalogue.h"
#include "cabinets/FilterThread.h"
#include "core/ParameterTables.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelSlider.h"

#include <gtest/gtest.h>

using subvendariatest::SubVendariaEditorTest;

namespace
{
// Slots 0 to 4 of the preview bank, so menu ids 1 to 5 and stored values 0.0 to 0.5 in steps of
// 0.125. The fixture gives slot s the picture s % 4, which makes slot 4 share picture 0 with slot
// 0. Slots 5 to 7 stay unnamed, and the tests below use that to step onto ids that have no item.
const std::vector<std::string> kFiveMics = {"Dyn 57", "Ribbon 121", "Cond 414", "Dyn 421", "Cond 87"};

// The page's store-view refresh and event 5 for the preview channel, in their order.
void previewCabinetArrived (SubVendariaEditor& panel)
{
    panel.updatePreviewCabinetVisibility();
    panel.onPreviewChannelEvent();
}

// A catalogue index of -1 gives an entry with no catalogue record behind it, so whatever the panel
// shows for it has to come from the entry's name or from the defaults.
CabinetListItem cabinetItem (const juce::String& name, int location)
{
    CabinetListItem item;
    item.valid = true;
    item.isCabinet = true;
    item.name = name;
    item.location = location;
    item.instrumentType = 0;
    item.catalogueIndex = -1;
    return item;
}
} // namespace

//==============================================================================
TEST_F (SubVendariaEditorTest, ATriedCabinetFillsTheCabinetArea)
{
    // The mode is set before the panel is built, because the panel also lays itself out by it.
    // TearDown clears the flag again for the next test.
    processor().mbStorePageRequested = true;
    auto& panel = open();

    // Nothing tried yet: the area stays empty and the positioner disabled.
    previewCabinetArrived (panel);
    EXPECT_TRUE (panel.mpMicPositioner->isVisible());
    EXPECT_TRUE (panel.mpMicPositioner->isDisabled());
    // The casts give the braced list a single element type. Without them the loop could not deduce
    // one from pointers to different component classes.
    for (auto* part : {(juce::Component*)panel.mpCabPreviewLabel, (juce::Component*)panel.mpMicBox,
                       (juce::Component*)panel.mpMicImage, (juce::Component*)panel.mpCabImage,
                       (juce::Component*)panel.mpArrows[SubVendariaEditor::kArrowMicNext]})
        EXPECT_FALSE (part->isVisible()) << part->getName();
    EXPECT_EQ (panel.mpCabPreviewLabel->getText(), "No cab");

    // 2 x 0.125 is slot 2. It is stored before the cabinet arrives, so the menu must find its
    // selection in the stored value when it is filled, not in a later change.
    processor().mfPreviewParam[kDescMikingMicrophone] = 2.0f * 0.125f;
    loadPreviewCabinet ("Store Box", kFiveMics);
    previewCabinetArrived (panel);
    EXPECT_FALSE (panel.mpMicPositioner->isDisabled());
    EXPECT_EQ (panel.mpMicPositioner->getCabinet().CabName, "Store Box");
    EXPECT_EQ (panel.mpMicPositioner->getCabinet().CabData.getSize(), 0u) << "the positioner takes no package";
    EXPECT_TRUE (panel.mpCabPreviewLabel->isVisible());
    EXPECT_EQ (panel.mpCabPreviewLabel->getText(), "Store Box");
    // The package's own thumbnail.
    const auto shown = panel.mpCabImage->getImage();
    ASSERT_TRUE (shown.isValid());
    // Only the size is compared. The thumbnail was encoded as PNG into the package and decoded
    // again, and two juce::Image objects are equal only when they share the same pixel data, so
    // comparing the images themselves would fail.
    EXPECT_EQ (shown.getBounds(), getInterfacePicture ("cab_default_thumb.png").getBounds());
    EXPECT_EQ (panel.mpMicPositioner->getCabinet().Hauteur, 208);
    for (auto* part :
         {(juce::Component*)panel.mpMicBox, (juce::Component*)panel.mpMicImage, (juce::Component*)panel.mpCabImage,
          (juce::Component*)panel.mpArrows[SubVendariaEditor::kArrowMicPrevious],
          (juce::Component*)panel.mpArrows[SubVendariaEditor::kArrowMicNext]})
        EXPECT_TRUE (part->isVisible()) << part->getName();

    // The menu holds the preview's named slots and shows the stored microphone.
    ASSERT_EQ (panel.mpMicBox->getNumItems(), 5);
    for (int i = 0; i < 5; ++i)
    {
        // Items follow slot order and slot i gets id i + 1, since a JUCE combo box keeps id 0 for
        // "nothing selected".
        EXPECT_EQ (panel.mpMicBox->getItemText (i), juce::String (kFiveMics[(size_t)i])) << i;
        EXPECT_EQ (panel.mpMicBox->getItemId (i), i + 1) << i;
    }
    // The stored 0.25 / 0.125 gives slot 2, hence id 3. The fixture's picture for that slot is 2 %
    // 4 = 2, which both the positioner and the large picture must show.
    EXPECT_EQ (panel.mpMicBox->getSelectedId(), 3);
    EXPECT_EQ (panel.mpMicPositioner->getMicrophone(), 2);
    EXPECT_EQ (panel.mpMicImage->getImage(), getInterfacePicture ("mic_large_2.png"));
}

// Leaves the menu's real items once at each end through the arrows, with plain selections in
// between. The stored value may change only for the plain ones, because an id without an item
// would otherwise store a slot the cabinet does not have.
TEST_F (SubVendariaEditorTest, TheMicrophoneMenuWritesOnlyRealSlots)
{
    processor().mbStorePageRequested = true;
    // 4 x 0.125 = 0.5 is the last named slot, id 5, so one step forward already leaves the items.
    processor().mfPreviewParam[kDescMikingMicrophone] = 4.0f * 0.125f;
    loadPreviewCabinet ("Store Box", kFiveMics);
    auto& panel = open();
    previewCabinetArrived (panel);
    ASSERT_EQ (panel.mpMicBox->getSelectedId(), 5);

    // The next arrow on the last item steps onto an id without an item: an
    // empty selection, and nothing written.
    panel.buttonClicked (panel.mpArrows[SubVendariaEditor::kArrowMicNext]);
    // A combo box can deliver its change later through the message queue. The queue runs before
    // the checks, as a late write would otherwise go unnoticed.
    pumpMessages (60);
    EXPECT_EQ (panel.mpMicBox->getSelectedId(), 0);
    EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescMikingMicrophone], 0.5f);

    struct Case
    {
        int id;
        float value;
        int picture;
    };
    // The stored value is (id - 1) x 0.125, so id 4 gives 0.375 and picture 3. The row for id 1
    // comes last because the previous arrow below has to start from the first item.
    const Case cases[] = {{2, 0.125f, 1}, {4, 0.375f, 3}, {1, 0.0f, 0}};
    for (const auto& c : cases)
    {
        // With the synchronous notification the panel's handler has finished when the call
        // returns, so the checks need no pumping.
        panel.mpMicBox->setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescMikingMicrophone], c.value) << c.id;
        EXPECT_EQ (panel.mpMicPositioner->getMicrophone(), c.picture) << c.id;
        EXPECT_EQ (panel.mpMicImage->getImage(),
                   getInterfacePicture ("mic_large_" + juce::String (c.picture) + ".png"));
    }

    // The previous arrow wraps from the first item to 8, which has no item.
    panel.buttonClicked (panel.mpArrows[SubVendariaEditor::kArrowMicPrevious]);
    // The arrows walk over eight ids however many items there are: forward from 5 led to 6, back
    // from 1 leads to 8. Both end as an empty selection.
    pumpMessages (60);
    EXPECT_EQ (panel.mpMicBox->getSelectedId(), 0);
    EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescMikingMicrophone], 0.0f);
}

// Feeds the panel a picture index and a microphone value outside their ranges, then an ordinary
// pair as a control. The panel must hold the first to the last picture and select nothing for the
// second, without reading past its tables.
TEST_F (SubVendariaEditorTest, TheStoredMicrophoneAndItsPictureAreHeldToTheirRanges)
{
    struct Case
    {
        float stored;
        int pictureOfSlot0;
        int selectedId; // 0: none
        int picture;    // -1: untouched
    };
    // Picture 9 is held to 3, the last of the four. The stored -0.25 would be slot -2, which is no
    // item, so the id is 0 and the picture is not checked.
    const Case cases[] = {
        {0.0f, 9, 1, 3},    // a picture index beyond the four pictures
        {-0.25f, 1, 0, -1}, // a negative microphone selects nothing
        {0.0f, 0, 1, 0},
    };
    for (const auto& c : cases)
    {
        recreateProcessor();
        processor().mfPreviewParam[kDescMikingMicrophone] = c.stored;
        // The package is built by hand here because the fixture's own helper takes pictures as s %
        // 4 and could not produce an index of 9.
        ImpulseBankWriter::HeaderFields fields;
        fields.name = "Odd Box";
        fields.micNames[0] = "Only";
        fields.micPictures[0] = (uint8_t)c.pictureOfSlot0;
        const auto bank = ImpulseBankWriter::encodeBank ([] (int, int i) { return i == 0 ? 0.5 : 0.0; },
                                                         ImpulseBankWriter::CheckForm::running);
        auto root = CabinetPackageWriter::makeRoot();
        CabinetPackageWriter::addDataFile (
            *root, ImpulseBankWriter::makeDataFile (ImpulseBankWriter::makeHeader (fields), bank));
        processor().loadVendariaCab ("Odd Box", CabinetPackageWriter::compressDocument (*root), kPreviewChannel);
        auto& panel = open();
        previewCabinetArrived (panel);
        // The menu is filled from the named slots alone, so it has its one item even when the
        // stored microphone selects none.
        EXPECT_EQ (panel.mpMicBox->getNumItems(), 1);
        EXPECT_EQ (panel.mpMicBox->getSelectedId(), c.selectedId) << c.stored;
        if (c.picture >= 0)
        {
            EXPECT_EQ (panel.mpMicPositioner->getMicrophone(), c.picture) << c.pictureOfSlot0;
        }
        // The picture of an unnamed slot is the second one.
        panel.updateMicrophonePicture (6);
        EXPECT_EQ (panel.mpMicPositioner->getMicrophone(), 1);
        // A negative slot takes the same way out as an unnamed one. It must not be used as an
        // index.
        panel.updateMicrophonePicture (-4);
        EXPECT_EQ (panel.mpMicPositioner->getMicrophone(), 1);
    }
}

TEST_F (SubVendariaEditorTest, TheWheelOverAPictureStepsItsMenuOnlyWhileTheMenuIsShown)
{
    processor().mbStorePageRequested = true;
    processor().mfPreviewParam[kDescPowerAmpOnOff] = 0.0f;
    processor().mfPreviewParam[kDescPowerAmpModel] = 0.0f;
    loadPreviewCabinet ("Store Box", kFiveMics);
    // A real window is needed here, because a JUCE component counts as showing only once its top
    // parent is on the desktop.
    auto& panel = openOnDesktop();
    previewCabinetArrived (panel);
    ASSERT_EQ (panel.mpMicBox->getSelectedId(), 1);

    // A wheel movement of -1 steps forward, from id 1 to id 2, and stores (2 - 1) x 0.125 = 0.125.
    wheel (*panel.mpMicImage, panel.mpMicImage->getLocalBounds().getCentre(), -1.0f);
    EXPECT_TRUE (pumpUntil ([&] { return processor().mfPreviewParam[kDescMikingMicrophone] != 0.0f; }, 2000));
    EXPECT_EQ (panel.mpMicBox->getSelectedId(), 2) << "one step, not two";
    EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescMikingMicrophone], 0.125f);

    // The model picture is hidden with the power amp off: its wheel does nothing.
    const float model = processor().mfPreviewParam[kDescPowerAmpModel];
    // The picture is forced visible while its menu stays hidden. If the wheel then does nothing,
    // it is the menu's visibility that decides and not the picture's.
    panel.mpPowerAmpModelImage->setVisible (true);
    wheel (*panel.mpPowerAmpModelImage, panel.mpPowerAmpModelImage->getLocalBounds().getCentre(), -1.0f);
    // Gives a wrongly posted change time to arrive before the value is found unchanged.
    pumpMessages (60);
    EXPECT_EQ ((float)processor().mfPreviewParam[kDescPowerAmpModel], model);
}

TEST_F (SubVendariaEditorTest, TheDraggedMicrophoneWritesDistanceAndCentre)
{
    for (const bool preview : {true, false})
    {
        processor().mbStorePageRequested = preview;
        // Channel 1 puts the host parameters 70 above their descriptors. With channel 0 a missing
        // offset would not show.
        processor().miSelectedChannel = 1;
        auto& panel = open();
        panel.mpMicPositioner->setDistance (0.4f);
        panel.mpMicPositioner->setCentre (0.7f);
        // The positioner's callback is called by hand in place of a drag. It takes both values
        // from the positioner, so they are set first.
        panel.micPositionChanged (panel.mpMicPositioner);
        if (preview)
        {
            EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescMikingDistance], 0.4f);
            EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescMikingCenter], 0.7f);
        }
        else
        {
            EXPECT_FLOAT_EQ (processor().getParameter (kDescMikingDistance + 70), 0.4f);
            EXPECT_FLOAT_EQ (processor().getParameter (kDescMikingCenter + 70), 0.7f);
        }
    }
}

//==============================================================================
// The cabinet the selected channel shows, and pictures from the cabinet folder.
TEST_F (SubVendariaEditorTest, TheSelectedCabinetIsShownOnceThePageIsBuilt)
{
    auto& panel = open();
    // Without a selected entry: no picture, and the filtered count.
    processor().setCabSelected (CabinetListItem(), -1);
    panel.showSelectedCabinet();
    EXPECT_FALSE (panel.mpCabImage->isVisible());
    EXPECT_FALSE (panel.mpCabImage->getImage().isValid());
    int count = 0;
    {
        // The list may be null before a pass has produced one, which counts as 0. The count is
        // copied out so that the view ends with this block, before the label is checked.
        auto view = panel.mpFilterThread->lockResults();
        count = view.mpFilteredItems != nullptr ? view.mpFilteredItems->size() : 0;
    }
    EXPECT_EQ (panel.mpSearchLabel->getText(), juce::String (count) + " available items");

    // A computer cabinet that the catalogue does not know: its pictures from
    // the cabinet folder, the default for a missing one.
    ASSERT_TRUE (juce::File::isAbsolutePath (gsCabinetFolder.get()));
    const juce::File folder (gsCabinetFolder.get());
    ASSERT_TRUE (folder.createDirectory());
    // Plain orange sets the file's picture apart from the default thumbnail. At 20 x 10 the pixel
    // tested below, (5, 5), lies inside it.
    juce::Image thumb (juce::Image::ARGB, 20, 10, true);
    thumb.clear (thumb.getBounds(), juce::Colours::orange);
    // Beside it, files whose names a store cabinet may not have: they are
    // never read.
    for (auto* file : {"Store BoxT", "Colon:BoxT", "Store Box.T", "Tab\tBoxT"})
    {
        // A thumbnail's file name is the cabinet's name followed by "T", without an extension, and
        // its content is PNG.
        juce::FileOutputStream out (folder.getChildFile (file));
        ASSERT_TRUE (out.openedOk()) << file;
        juce::PNGImageFormat().writeImageToStream (thumb, out);
    }
    struct Case
    {
        const char* name;
        bool ownThumbnail;
    };
    // "Unknown Box" has no file at all. The names with a colon, a closing dot or a tab do have
    // one, so for them the default picture shows that the name was refused, not that the file was
    // missing.
    const Case cases[] = {{"Store Box", true},  {"../Store Box", false}, {"Unknown Box", false},
                          {"Colon:Box", false}, {"Store Box.", false},   {"Tab\tBox", false}};
    for (const auto& c : cases)
    {
        const auto item = cabinetItem (c.name, 0);
        // The entry is made both the selected and the previewed cabinet, so the result does not
        // depend on which of the two the panel reads.
        processor().setCabSelected (item, -1);
        processor().setPreviewCabSelected (item);
        processor().mfPreviewParam[kDescMikingOnOff] = 0.0f;
        panel.showSelectedCabinet();
        EXPECT_TRUE (panel.mpCabImage->isVisible()) << c.name;
        const auto shown = panel.mpCabImage->getImage();
        ASSERT_TRUE (shown.isValid()) << c.name;
        if (c.ownThumbnail)
        {
            EXPECT_EQ (shown.getPixelAt (5, 5), juce::Colours::orange) << c.name;
        }
        else
        {
            // Equality of juce::Image means shared pixel data, so this holds only for the
            // toolkit's own default picture and not for a similar one.
            EXPECT_EQ (shown, getInterfacePicture ("cab_default_thumb.png")) << c.name;
        }
        EXPECT_EQ (panel.mpMicPositioner->getCabinet().CabName, c.name);
        EXPECT_EQ (panel.mpMicPositioner->getCabinet().Hauteur, 208) << "the default geometry";
        EXPECT_TRUE (panel.mpMicPositioner->isVisible());
        EXPECT_TRUE (panel.mpMikingShade->isVisible()) << "miking off";
    }
}

//==============================================================================
// The whole path: a knob of the panel changes what the preview plays.
TEST_F (SubVendariaEditorTest, APreviewKnobChangesTheRenderedPreview)
{
    // JUCE keeps the rate and block size apart from prepareToPlay, so a test that plays the host's
    // part has to set both. The cabinet is loaded before the processor is prepared.
    processor().setRateAndBufferSizeDetails (48000.0, 512);
    loadPreviewCabinet ("Store Box", kFiveMics);
    processor().prepareToPlay (48000.0, 512);
    // The impulse is delivered on another thread. Rendering before it arrives would measure a
    // preview without its cabinet.
    ASSERT_TRUE (waitForPreviewImpulse());
    processor().mbStorePageRequested = true;
    auto& panel = open();
    previewCabinetArrived (panel);

    const auto signal = processortest::bandLimitedSignal (8 * 512);
    auto energyOf = [&]
    {
        const auto out = render ({signal, signal}, 512);
        double energy = 0.0;
        // Sums the squares of the first channel over the last four of eight blocks, samples 2048
        // to 4095. The first four are left out so that the settling after a change does not count.
        for (size_t i = 4 * 512; i < out[0].size(); ++i)
            energy += (double)out[0][i] * out[0][i];
        return energy;
    };

    // The power amp on through its switch, then its volume up and the
    // cabinet's mix dry: each is heard.
    panel.mpPowerAmpOnOff->setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ ((float)processor().mfPreviewParam[kDescPowerAmpOnOff], 1.0f);
    panel.mpPowerAmpVolume->setValue (gParameterDescriptors[kDescPowerAmpVolume].minimum, juce::sendNotificationSync);
    // This result is dropped on purpose: one whole run lets the new volume settle, and the next
    // one is measured. The same pair of calls follows each later change.
    energyOf();
    const double quiet = energyOf();
    // With silence here the ratio below would prove nothing, since any sound at all exceeds 0 x
    // 1.5.
    ASSERT_GT (quiet, 0.0);

    panel.mpPowerAmpVolume->setValue (gParameterDescriptors[kDescPowerAmpVolume].maximum, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescPowerAmpVolume], 1.0f);
    energyOf();
    const double loud = energyOf();
    EXPECT_GT (loud, quiet * 1.5) << "the preview's power amp volume did not reach the sound";

    // Through the host parameters instead, outside the store page, the preview is not touched.
    processor().mbStorePageRequested = false;
    // Outside the store page the knob writes the host parameter, so the preview keeps the 1.0 it
    // got from the maximum above.
    panel.mpPowerAmpVolume->setValue (gParameterDescriptors[kDescPowerAmpVolume].minimum, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor().mfPreviewParam[kDescPowerAmpVolume], 1.0f);
    processor().mbStorePageRequested = true;
    energyOf();
    // The store page is requested again before rendering, so the preview is what sounds. A fifth
    // of the loud energy is allowed as tolerance, because the processor carries its state from run
    // to run.
    EXPECT_NEAR (energyOf(), loud, loud * 0.2);
}

//==============================================================================
TEST_F (SubVendariaEditorTest, SnapshotOfThePanelWithATriedCabinet)
{
    processor().mbStorePageRequested = true;
    processor().mfPreviewParam[kDescPowerAmpOnOff] = 1.0f;
    processor().mfPreviewParam[kDescPowerAmpModel] = 5.0f * 0.125f;
    processor().mfPreviewParam[kDescMikingOnOff] = 1.0f;
    loadPreviewCabinet ("Store Box", kFiveMics);
    for (const float s : {0.5f, 1.0f})
    {
        auto& panel = open (s);
        previewCabinetArrived (panel);
        // The count depends on the cabinets found on the machine. A fixed text keeps the snapshots
        // comparable.
        panel.mpSearchLabel->setText ("3 available items", juce::dontSendNotification);
        panel.syncWithParameters();
        const auto image = snapshot (holder(), s == 1.0f ? "store_preview_panel_alone_1.00.png"
                                                         : "store_preview_panel_alone_0.50.png");
        // The scale changes the height alone: at 0.5 the picture is 1900 x 350, and at 1.0 it is
        // 1900 x 700.
        EXPECT_EQ (image.getWidth(), 1900);
        EXPECT_EQ (image.getHeight(), scaleCoordinate (700, s));
    }
}
