// The preview panel's cabinet area: the previewed store cabinet's picture,
// name and positioner, the cabinet the selected channel shows, the pictures
// read from the cabinet folder and the microphone menu of the preview's slots.
#include "ui/store/SubVendariaEditor.h"

#include "cabinets/FilterThread.h"
#include "core/ProcessFolders.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "network/StoreReplies.h"
#include "ui/editor/VandrelEditor.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"

#include <cmath>

namespace
{
// The positioner's geometry for a cabinet without its own pictures.
void useDefaultGeometry (CabinetDescription& d)
{
    // These fixed values overwrite whatever geometry the description already had.
    // loadCabinetPictures calls this as soon as one of the three pictures is missing, before it
    // looks for replacements.
    d.Hauteur = 208;
    d.HauteurCm = 76;
    d.OffsetY = 265;
    d.CrdMicX = 120;
    d.CrdMicY = 200;
    d.CrdMicX_b = 220;
    d.CrdMicY_b = 200;
}

// A picture beside an installed cabinet. The name may come from a store
// reply: it names a file only when it passes the package-name check, and the
// file must lie right inside the cabinet folder; otherwise the default picture.
juce::Image cabinetFolderPicture (const juce::String& name, const char* letter, const char* defaultPicture)
{
    // The path is tested for being absolute before a juce::File is built from it, because JUCE
    // asserts on a relative path in that constructor. An empty File from cabinetFileIn means the
    // name was refused, and the default picture is used.
    const juce::String folder = gsCabinetFolder.get();
    if (folder.isEmpty() || !juce::File::isAbsolutePath (folder) ||
        cabinetFileIn (juce::File (folder), name, letter) == juce::File())
        return getInterfacePicture (defaultPicture);
    return VandrelEditor::cabinetPictureOrDefault (name, letter, defaultPicture);
}

// The channel whose cabinet the panel shows: the selected one, channel 0
// while the selection is no mixer channel.
int shownChannelOf (const VandrelProcess& processor)
{
    // Loaded once, so the range test and the returned channel use the same value even if another
    // thread changes the selection in between.
    const int c = processor.miSelectedChannel.load();
    return juce::isPositiveAndBelow (c, kMaxChannels) ? c : 0;
}
} // namespace

//==============================================================================
void SubVendariaEditor::onPreviewChannelEvent()
{
    // A copy, so the reset of CabData below leaves the processor's own member as it is. With no
    // name nothing is touched and the panel keeps what it showed.
    auto cabinet = mpProcessor->mPreviewCabinet;
    if (cabinet.CabName.isEmpty())
        return;
    // The positioner needs no impulse data.
    cabinet.CabData.reset();
    // Taken before the description is moved into the positioner, since a moved-from object can't
    // be relied on afterwards.
    const auto thumbnail = cabinet.CabImageThumb;
    const auto name = cabinet.CabName;

    mpMicPositioner->setCabinet (std::move (cabinet));
    mpCabImage->setVisible (true);
    mpMicPositioner->setDisabled (false);
    mpMicPositioner->repaint();
    // An invalid thumbnail leaves the earlier picture in place. JUCE compares images by their
    // shared pixel data, not pixel by pixel, so this test is cheap and skips needless repaints.
    if (thumbnail.isValid() && mpCabImage->getImage() != thumbnail)
    {
        mpCabImage->setImage (thumbnail);
        mpCabImage->repaint();
    }
    showMicrophoneControls();
    fillMicrophoneMenu();
    mpCabPreviewLabel->setVisible (true);
    mpCabPreviewLabel->setText (name, juce::dontSendNotification);
}

void SubVendariaEditor::updatePreviewCabinetVisibility()
{
    // The positioner is the exception in this area: it stays visible without a cabinet and is only
    // disabled, while the other parts are hidden.
    mpMicPositioner->setVisible (true);
    const bool shown = mpProcessor->mPreviewCabinet.CabName.isNotEmpty();
    for (juce::Component* part :
         {(juce::Component*)mpCabPreviewLabel, (juce::Component*)mpCabImage, (juce::Component*)mpMicBox,
          (juce::Component*)mpMicImage, (juce::Component*)mpArrows[kArrowMicPrevious],
          (juce::Component*)mpArrows[kArrowMicNext]})
        part->setVisible (shown);
    mpMicPositioner->setDisabled (!shown);
    mpMicPositioner->repaint();
}

void SubVendariaEditor::showMicrophoneControls()
{
    // Visibility only. The positioner's disabled state, the cabinet picture and the name label are
    // left to the callers.
    for (juce::Component* part : {(juce::Component*)mpMicPositioner, (juce::Component*)mpMicImage,
                                  (juce::Component*)mpArrows[kArrowMicPrevious],
                                  (juce::Component*)mpArrows[kArrowMicNext], (juce::Component*)mpMicBox})
        part->setVisible (true);
}

//==============================================================================
// Microphones.
void SubVendariaEditor::fillMicrophoneMenu()
{
    // Cleared silently, so that rebuilding the menu does not call comboBoxChanged as if the user
    // had picked a microphone.
    mpMicBox->clear (juce::dontSendNotification);
    for (int s = 0; s < kNumMicSlots; ++s)
    {
        // The item id is the slot number plus one, because JUCE keeps id 0 for no selection.
        // Unnamed slots are skipped without closing the gap: names in slots 0 and 2 give ids 1 and
        // 3.
        const auto slot = mpProcessor->getMicSlot (kPreviewChannel, s);
        if (slot.name.isNotEmpty())
            mpMicBox->addItem (slot.name, s + 1);
    }
    const float stored = mpProcessor->mfPreviewParam[kDescMikingMicrophone];
    // NaN would pass through jlimit and has no integer to round to. The menu is then filled but
    // nothing is selected, and the microphone picture stays.
    if (std::isnan (stored))
        return;
    // Eight steps over 0..1: 0.25 gives 2, so slot 2 and id 3. A stored 1.0 gives 8, which the
    // jmin below brings back to slot 7. A value such as -0.5 gives -4 and leaves the menu without
    // a selection.
    const int m = roundHalfEven (8.0 * (double)juce::jlimit (-1.0f, 1.0f, stored));
    if (m < 0)
        return;
    const int slot = juce::jmin (m, kNumMicSlots - 1);
    mpMicBox->setSelectedId (slot + 1, juce::dontSendNotification);
    // The slot's picture number is clamped to the four loaded pictures before it indexes
    // mMicPictures.
    const int p = juce::jlimit (0, kNumMicPictures - 1, mpProcessor->getMicSlot (kPreviewChannel, slot).imageIndex);
    mpMicPositioner->setMicrophone (p);
    if (mpMicImage->getImage() != mMicPictures[p])
    {
        mpMicImage->setImage (mMicPictures[p]);
        mpMicImage->repaint();
    }
}

void SubVendariaEditor::updateMicrophonePicture (int slot)
{
    // A slot outside 0..7 is never passed to getMicSlot. A slot without a name gets picture 1,
    // whereas fillMicrophoneMenu uses the slot's own picture number whether or not it is named.
    const auto info =
        juce::isPositiveAndBelow (slot, kNumMicSlots) ? mpProcessor->getMicSlot (kPreviewChannel, slot) : MicSlotInfo();
    const int p = juce::jlimit (0, kNumMicPictures - 1, info.name.isNotEmpty() ? info.imageIndex : 1);
    mpMicPositioner->setMicrophone (p);
    if (mpMicImage->getImage() != mMicPictures[p])
    {
        mpMicImage->setImage (mMicPictures[p]);
        mpMicImage->repaint();
    }
}

bool SubVendariaEditor::refreshMicrophoneMenu()
{
    // When the selected item is no cabinet or has no name, the menu keeps its old entries and the
    // result is false.
    const auto item = mpProcessor->getCabSelected (-1);
    if (!item.isCabinet || item.name.isEmpty())
        return false;
    fillMicrophoneMenu();
    return true;
}

//==============================================================================
// The cabinet the selected channel shows.
void SubVendariaEditor::showSelectedCabinet()
{
    // The view lives until this function returns, so the picture loading further down also runs
    // while it is held. A missing list counts as 0 items.
    auto view = mpFilterThread->lockResults();
    const int count = view.mpFilteredItems != nullptr ? view.mpFilteredItems->size() : 0;
    mpSearchLabel->setText (juce::String (count) + " available items", juce::dontSendNotification);

    const auto item = mpProcessor->getCabSelected (-1);
    if (!item.valid)
    {
        mpCabImage->setImage ({});
        mpCabImage->setVisible (false);
        return;
    }
    mpCabImage->setVisible (true);
    // A valid item that is no cabinet leaves the last picture showing.
    if (!item.isCabinet)
        return;

    const bool mikingOff = mpProcessor->mfPreviewParam[kDescMikingOnOff] == 0.0f;
    if (item.location == 0)
    {
        loadCabinetPictures();
        refreshMicrophoneMenu();
        mpMikingShade->setVisible (mikingOff);
        showMicrophoneControls();
    }
    else if (item.location == 1)
    {
        // For location 1, pictures and menu are refreshed only if the shown channel already holds
        // the cabinet of that name. Otherwise the old ones stay, and only the shade and the
        // positioner's visibility are updated.
        if (item.name == mpProcessor->getChannelCabinet (shownChannelOf (*mpProcessor)).CabName)
        {
            loadCabinetPictures();
            refreshMicrophoneMenu();
            showMicrophoneControls();
        }
        mpMikingShade->setVisible (mikingOff);
        mpMicPositioner->setVisible (true);
    }
}

void SubVendariaEditor::loadCabinetPictures()
{
    const auto item = mpProcessor->getPreviewCabSelected();
    CabinetDescription d;
    if (item.location == 1)
    {
        d = mpProcessor->getChannelCabinet (shownChannelOf (*mpProcessor));
        // Leaves before anything is changed, so another cabinet's pictures never appear under this
        // item.
        if (d.CabName.isEmpty() || d.CabName != item.name)
            return;
    }
    else
    {
        // The catalogue entry at the item's index when it has the name, else
        // the last entry of that name, else the name alone.
        bool found = false;
        // Captures locals by reference, so it has to run within the visitCabinetRecord call. It
        // ignores entries that are not official or have another name, which makes the catalogue
        // index a mere hint.
        auto take = [&] (const CabinetDescription& entry, bool official)
        {
            if (!official || entry.CabName != item.name || item.name.isEmpty())
                return;
            found = true;
            d = entry;
        };
        const int c = shownChannelOf (*mpProcessor);
        mpProcessor->visitCabinetRecord (c, item.catalogueIndex, take);
        // Counts down and stops once take has set found: with 3 entries it tries 2, 1, 0. It does
        // not run at all if the index already matched.
        for (int i = mpProcessor->getNumOfficialCabinets(); !found && --i >= 0;)
            mpProcessor->visitCabinetRecord (c, i, take);
        if (!found)
            d.CabName = item.name;
    }
    d.CabData.reset();

    // One missing picture replaces all three along with the geometry, even if the other two were
    // valid.
    if (!d.CabImage.isValid() || !d.CabImageThumb.isValid() || !d.CabImageBack.isValid())
    {
        useDefaultGeometry (d);
        if (d.CabName.isNotEmpty())
        {
            d.CabImage = cabinetFolderPicture (d.CabName, "F", "cab_default_front.png");
            d.CabImageBack = cabinetFolderPicture (d.CabName, "B", "cab_default_back.png");
            d.CabImageThumb = cabinetFolderPicture (d.CabName, "T", "cab_default_thumb.png");
        }
        else
        {
            d.CabImage = {};
            d.CabImageBack = {};
            d.CabImageThumb = {};
        }
    }

    const auto thumbnail = d.CabImageThumb;
    mpMicPositioner->setCabinet (std::move (d));
    // Unlike onPreviewChannelEvent, this also accepts an invalid thumbnail, so a nameless cabinet
    // clears the picture.
    if (mpCabImage->getImage() != thumbnail)
    {
        mpCabImage->setImage (thumbnail);
        mpCabImage->repaint();
    }
}

//==============================================================================
void SubVendariaEditor::updateOnlineCabinetText()
{
    auto* online = mpFilterToggles[kFilterOnline];
    if (online == nullptr)
        return;
    if (!gbSignedIn.load())
    {
        online->setEnabled (false);
        online->setTooltip ("Online cabinets unavailable");
        // Unticked silently, so buttonClicked is not run and the filter thread's location setting
        // is not changed from here. The last branch reads that setting back once the toggle is
        // usable again.
        online->setToggleState (false, juce::dontSendNotification);
    }
    else if (gInternetInfosThread.giStoreInfoState.load() == InternetInfosThread::kStateRunning)
    {
        online->setEnabled (false);
        online->setTooltip ("Online cabinets not yet available. Please wait");
        online->setToggleState (false, juce::dontSendNotification);
    }
    else
    {
        online->setEnabled (true);
        online->setTooltip ({});
        online->setToggleState (mpFilterThread->getLocationFilter (1), juce::dontSendNotification);
    }
}
