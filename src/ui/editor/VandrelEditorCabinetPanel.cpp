// The channel editor's cabinet panel: applying a chosen cabinet (installed,
// user impulse or store preview), the information panel around the cabinet
// box with its pictures and microphone menu, the details view, favourites,
// the cart and the check-out.
#include "ui/editor/VandrelEditor.h"

#include "cabinets/CabinetDescriptionReader.h"
#include "cabinets/FilterThread.h"
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadThread.h"
#include "network/InternetInfosThread.h"
#include "network/StoreConfig.h"
#include "platform/UrlOpener.h"
#include "ui/toolkit/FolderMenus.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelHideComponent.h"
#include "ui/toolkit/VandrelTextLabel.h"

namespace
{
// Names at least this long also go into the tooltips (they may not fit).
constexpr int kShortNameLength = 13;
// Links followed from a cabinet picture before it is given up.
constexpr int kMaxPictureLinkHops = 8;

const char* const kOneOnlineCabinetTip =
    "One of the loaded cabinets is a La Vendaria online cabinet that you can try in "
    "real time and purchase directly from the plugin.\n";
const char* const kThisOnlineCabinetTip =
    "This is a La Vendaria online cabinet that you can try in real time and purchase directly from the plugin.\n";

// Builds the type line from the item's own size label, or failing that from groups at sizeIndex.
// With type 1, no own label, index 2 and groups {"1x12", "2x12", "4x12"} the result is "Bass
// 4x12". An index outside the list leaves the size part empty instead of reading past the end.
// Type 2 shows no size, and an unknown type gives an empty text.
juce::String typeTextOf (const CabinetListItem& item, const juce::StringArray& groups)
{
    auto group = item.sizeLabel;
    if (group.isEmpty() && juce::isPositiveAndBelow (item.sizeIndex, groups.size()))
        group = groups[item.sizeIndex];
    switch (item.instrumentType)
    {
        case 0:
            return "Guitar " + group;
        case 1:
            return "Bass " + group;
        case 2:
            return "User ";
        default:
            return {};
    }
}

// Compares store ids only, so a cart entry still matches when its other fields differ from the
// selected item's.
bool cartHolds (const juce::Array<StoreCabItem>& cart, int storeId)
{
    for (const auto& entry : cart)
        if (entry.miId == storeId)
            return true;
    return false;
}
} // namespace

//==============================================================================
// Pictures of the cabinet folder.
juce::Image VandrelEditor::readCabinetFolderPicture (const juce::String& cabinetName, const char* letter)
{
    // The name comes from a catalogue or a store reply: it may name only a
    // file right inside the cabinet folder, never a path.
    const juce::String folderPath = gsCabinetFolder.get();
    // Each test refuses a name that could resolve to something other than a direct child of the
    // folder. The absolute path test comes before the juce::File is built, because that class
    // expects a full path.
    if (cabinetName.isEmpty() || folderPath.isEmpty() || !juce::File::isAbsolutePath (folderPath) ||
        cabinetName.containsAnyOf ("/\\") || cabinetName == "." || cabinetName == "..")
        return {};
    const juce::File folder (folderPath);
    // The letter picks the picture: "F" front, "B" back, "T" thumbnail and "C" details. It is
    // joined straight to the name with no extension, so a cabinet "Brit" has its front in "BritF".
    const auto file = folder.getChildFile (cabinetName + letter);
    if (file.getParentDirectory() != folder)
        return {};
    // A link is followed link by link, and every step must stay right inside
    // the folder: a link to a link, or one through a linked sub-folder, could
    // otherwise lead out of it.
    auto target = file;
    // The parent is checked after every hop, not just at the end, so a chain that leaves the
    // folder and comes back is refused too. Hops 0 to 7 may pass, and a ninth link stops at hop 8,
    // which also ends links that point at each other in a circle.
    for (int hop = 0; target.isSymbolicLink(); ++hop)
    {
        target = target.getLinkedTarget();
        if (hop == kMaxPictureLinkHops || target.getParentDirectory() != folder)
        {
            // Only the file name is logged, so the log does not show where the folder lies or
            // where the link led.
            writeLogAlways (gsLogText, "Cabinet picture leads out of the cabinet folder, not read: %s",
                            file.getFileName().toRawUTF8());
            return {};
        }
    }
    if (!target.existsAsFile())
        return {};
    return readCabinetDescriptionPicture (target);
}

// Gives the folder's picture when it can be read and the built-in one otherwise. A missing file, a
// refused name and an unreadable picture all end in the same default, because the reader answers
// each with an invalid image.
juce::Image VandrelEditor::cabinetPictureOrDefault (const juce::String& cabinetName, const char* letter,
                                                    const char* defaultPicture)
{
    auto picture = readCabinetFolderPicture (cabinetName, letter);
    return picture.isValid() ? picture : getInterfacePicture (defaultPicture);
}

// A channel outside the slot array gives an empty name, so callers can compare the result without
// checking miChannel first.
juce::String VandrelEditor::channelCabinetName() const
{
    // The name alone: a store preview's record carries its whole package.
    return juce::isPositiveAndBelow (miChannel, kNumCabinetSlots) ? mpProcessor->mChannelCabinet[miChannel].CabName
                                                                  : juce::String();
}

bool VandrelEditor::anyChannelHoldsOnlineCabinet() const
{
    // The channel count is clamped to the array size, so a count out of range cannot index past
    // mCabSelected.
    const int count = juce::jlimit (0, kMaxChannels, mpProcessor->miNumChannels);
    // Every tick asks: the two fields, not a copy of each item, under the lock
    // a state load on a host thread writes them under.
    auto view = mpProcessor->mFilterThread.lockResults();
    for (int c = 0; c < count; ++c)
    {
        const auto& item = mpProcessor->mCabSelected[c];
        if (item.valid && item.location == 1)
            return true;
    }
    return false;
}

// A short name clears the tooltips instead of leaving them alone, otherwise the previous cabinet's
// long name would stay on the controls. A name of 12 characters gives no tooltip, one of 13 does.
void VandrelEditor::setCabinetTooltips (const juce::String& name)
{
    const auto tip = name.length() < kShortNameLength ? juce::String() : name;
    mpCabNameLabel->setTooltip (tip);
    mpCabThumbnail->setTooltip (tip);
    mArrowButtons[kArrowCabinetPrevious]->setTooltip (tip);
    mArrowButtons[kArrowCabinetNext]->setTooltip (tip);
    mpCabComboBox->setTooltip (tip);
}

// Both buttons follow the cart's content alone, so this has to be called after each change to the
// cart.
void VandrelEditor::showCartButtons()
{
    const bool filled = !mpProcessor->mCart.isEmpty();
    mpViewCartButton->setVisible (filled);
    mpCheckOutButton->setVisible (filled);
}

//==============================================================================
void VandrelEditor::loadCabinet (CabinetListItem item)
{
    // The flag covers the whole change of cabinet. Every way out of this method has to clear it,
    // the early return below included.
    mbLoadingCabinet = true;
    mpProcessor->setCabSelected (item, miChannel);
    // Channels are paired 0 with 1, 2 with 3 and so on. Dividing by 2 gives the pair and flipping
    // the lowest bit gives the partner: channel 2 selects for 3, and 3 for 2.
    if (mpProcessor->isPairLinked (miChannel / 2))
        mpProcessor->setCabSelected (item, miChannel ^ 1);

    if (item.isCabinet && item.location == 0)
    {
        // The parameter carries the catalogue index in thousandths, so index 37 is sent as 0.037.
        // It is set only when it differs, which keeps choosing the same cabinet again from sending
        // a parameter change.
        const float v = (float)item.catalogueIndex * 0.001f;
        if (v != getParameterValue (kDescMikingCabinet))
            setParameter (kDescMikingCabinet, v, -1);
        mpWaitLabel->setVisible (false);
    }
    else if (item.isCabinet && item.location == 1)
    {
        auto* download = mpProcessor->mpPreviewDownloadThread.get();
        // A finished download is not enough, since it may have been for another cabinet. The
        // channel's record must also carry the chosen name before the preview counts as present.
        const bool installed =
            download != nullptr && download->mdProgress.load() >= 1.0 && channelCabinetName() == item.name;
        if (!installed)
        {
            startPreviewDownload (item);
            mpWaitLabel->setText ("Connecting to server...", juce::dontSendNotification);
            mpWaitLabel->setVisible (true);
            juce::MouseCursor::showWaitCursor();
        }
        else if (item.name.isEmpty())
        {
            // Two empty names compare equal above, so an item without a name can get here. Nothing
            // can be shown for it, and the flag is cleared by hand because the end of the method
            // is skipped.
            mbLoadingCabinet = false;
            return;
        }
        else
        {
            // The package is already in the channel, so nothing is fetched and only the microphone
            // slots are brought up to date before the panel is refilled.
            mpProcessor->updateMicSlots (miChannel);
            mpWaitLabel->setText ("Loading cabinet...", juce::dontSendNotification);
            mpWaitLabel->setVisible (true);
        }
    }
    else
    {
        // The details view is closed because updateCabInfo fills its texts and picture only for
        // cabinets. Left open for a user impulse, it would go on showing the previous cabinet.
        mpInfoButton->setToggleState (false, juce::sendNotificationSync);
        showCabinetDetails (false);
        if (item.location == 0)
        {
            // A negative index means the impulse was not loaded. The parameter then keeps its
            // value, and only the file name goes to the log.
            const int index = mpProcessor->loadUserImpulse (item.path, miChannel);
            if (index >= 0)
                setParameter (kDescMikingCabinet, (float)index * 0.001f, -1);
            else
                writeLogAlways (gsLogText, "VandrelEditor: the user impulse could not be loaded: %s",
                                foldermenu::fileNameOf (item.path).toRawUTF8());
        }
    }

    // The panel reads the selection back from the processor, so this must come after
    // setCabSelected above.
    updateCabInfo();
    initVsrCabListAndDisplayCab();
    mbLoadingCabinet = false;
}

// Returns an empty URL when the server or the name is missing, which the caller tests before
// queueing anything. The server may end with a slash or not; exactly one is added when it is
// absent.
juce::URL VandrelEditor::makePreviewUrl (const juce::String& server, const juce::String& cabinetName)
{
    if (server.isEmpty() || cabinetName.isEmpty())
        return {};
    // The name is one path segment: every character outside the unreserved
    // ones is escaped, "/" and "?" included.
    auto address = server;
    if (!address.endsWithChar ('/'))
        address << '/';
    // The extension is joined before escaping, so the two form one segment. A name "Brit 4x12/A"
    // starts the segment as "Brit%204x12%2FA"; round brackets are escaped as well.
    address << juce::URL::addEscapeChars (cabinetName + gsCabinetPackageExtension, true, false);
    return juce::URL (address);
}

void VandrelEditor::startPreviewDownload (const CabinetListItem& item)
{
    // Every failure here is logged and returns before addDownload, so neither a missing thread nor
    // a missing server leaves a half-made request in the queue.
    auto* download = mpProcessor->mpPreviewDownloadThread.get();
    if (download == nullptr || gpStoreConfig == nullptr)
    {
        writeLogAlways (gsLogText, "VandrelEditor: no preview download for %s", item.name.toRawUTF8());
        return;
    }
    // The servers are loaded before the address is asked for, since the preview server is read
    // from the same configuration object.
    gpStoreConfig->loadServers();
    const auto url = makePreviewUrl (gpStoreConfig->getPreviewCabinetServer(), item.name);
    if (url.isEmpty())
    {
        writeLogAlways (gsLogText, "VandrelEditor: no preview server for %s", item.name.toRawUTF8());
        return;
    }
    // The channel is queued with the request, so the download stays tied to the channel shown now
    // even if the user moves to another one. The request is added before the thread is launched.
    download->addDownload (url, item.name, miChannel);
    download->launch();
}

//==============================================================================
void VandrelEditor::updateCabInfo()
{
    if (mpFilterThread == nullptr || mpCabNameLabel == nullptr)
        return;
    // Only what the panel shows of the results; the lock is not held while
    // pictures are read.
    int numVisible = 0;
    juce::StringArray groups;
    {
        // The size labels are copied and the count is taken inside this block, because the
        // pointers in the view may be used only while the lock is held. Null pointers leave zero
        // items and no labels.
        auto view = mpFilterThread->lockResults();
        if (view.mpFilteredItems != nullptr)
            numVisible = view.mpFilteredItems->size();
        if (view.mpSizeLabels != nullptr)
            groups = *view.mpSizeLabels;
    }
    if (auto* label = dynamic_cast<juce::Label*> (mpBrowserComponents[kBrowserSearchLabel]))
        label->setText (juce::String (numVisible) + " available items", juce::dontSendNotification);

    const auto item = mpProcessor->getCabSelected (miChannel);
    // Without a valid selection the name shows a placeholder and the controls that act on a
    // cabinet are hidden. The code below can then rely on a valid item and makes the thumbnail and
    // favourite button visible again.
    if (!item.valid)
    {
        mpCabNameLabel->setText ("Initialising...", juce::dontSendNotification);
        mpCabTypeLabel->setText ({}, juce::dontSendNotification);
        mpFavouriteButton->setVisible (false);
        mpCabThumbnail->setImage ({});
        mpCabThumbnail->setVisible (false);
        mpCabComboBox->setVisible (false);
        mArrowButtons[kArrowCabinetPrevious]->setVisible (false);
        mArrowButtons[kArrowCabinetNext]->setVisible (false);
        return;
    }

    mpCabThumbnail->setVisible (true);
    mpFavouriteButton->setVisible (true);
    // The state is set without a notification, because this only mirrors the item; a notification
    // could be taken for a click and toggle the favourite.
    mpFavouriteButton->setToggleState (item.favourite, juce::dontSendNotification);
    mpFavouriteButton->setTooltip (item.favourite ? "Remove from favorites" : "Add to favorites");
    mpCabComboBox->setText (item.name, juce::dontSendNotification);
    mpCabNameLabel->setText (item.name, juce::dontSendNotification);
    setCabinetTooltips (item.name);
    mpCabTypeLabel->setText (typeTextOf (item, groups), juce::dontSendNotification);

    // The cover over the microphone area is shown for a cabinet only when this switch is exactly
    // zero.
    const bool mikingOff = getParameterValue (kDescMikingOnOff) == 0.0f;
    // Fills the details view for either kind of cabinet. The picture is sought in the cabinet
    // folder first, then in the catalogue picture passed in, and last among the built-in ones. A
    // store preview passes an empty image, so it goes from the folder straight to the default.
    auto showDetailsTexts = [this, &item] (const juce::Image& catalogueDetails)
    {
        mpCabDescription->setText (item.description, false);
        mpPreviewTitle->setText (item.name, juce::dontSendNotification);
        auto details = readCabinetFolderPicture (item.name, "C");
        if (!details.isValid())
            details = catalogueDetails;
        if (!details.isValid())
            details = getInterfacePicture ("cab_details_default.png");
        mpDetailsPicture->setImage (details);
        mpStudioName->setText (item.studio.isNotEmpty() ? "by " + item.studio : juce::String(),
                               juce::dontSendNotification);
    };

    if (item.location == 0)
    {
        mpCartButton->setVisible (false);
        showCartButtons();
        mpWaitLabel->setVisible (false);
        if (item.isCabinet)
        {
            updateCabinetImages();
            fillMicComboBoxForCabinet();
            mpMikingCover->setVisible (mikingOff);
            showMicrophoneControls (true);
            // A toggled info button means the details view is open, and the back button stands in
            // for it there. A refresh during that time must not bring it back.
            mpInfoButton->setVisible (!mpInfoButton->getToggleState());
            juce::Image catalogueDetails;
            const int count = mpProcessor->getNumOfficialCabinets();
            // The search goes on past entries of the same name that have no details picture, and
            // stops at the first valid one. Copying the image out of the record is cheap, as
            // juce::Image shares its pixel data.
            for (int i = 0; i < count && !catalogueDetails.isValid(); ++i)
                mpProcessor->visitCabinetRecord (miChannel, i,
                                                 [&] (const CabinetDescription& record, bool official)
                                                 {
                                                     if (official && record.CabName == item.name)
                                                         catalogueDetails = record.CabPicture;
                                                 });
            showDetailsTexts (catalogueDetails);
            if (anyChannelHoldsOnlineCabinet())
                mpStoreHelpButton->setTooltip (kOneOnlineCabinetTip);
        }
        else
        {
            // A user impulse is already a finished sound with no microphone to place, so the cover
            // stays on whatever the miking switch says and the microphone controls are hidden.
            mpMikingCover->setVisible (true);
            showMicrophoneControls (false);
            mpCabThumbnail->setImage (getInterfacePicture ("user_impulse_thumb.png"));
            mpInfoButton->setVisible (false);
        }
        mpCabComboBox->setVisible (true);
        mArrowButtons[kArrowCabinetPrevious]->setVisible (true);
        mArrowButtons[kArrowCabinetNext]->setVisible (true);
    }
    else if (item.location == 1 && item.isCabinet)
    {
        mpCartButton->setVisible (true);
        showCartButtons();
        mpStoreHelpButton->setTooltip (kThisOnlineCabinetTip);
        mpInfoButton->setVisible (!mpInfoButton->getToggleState());
        // The selection changes at once, but the channel's record gets the new name only when the
        // package is there. Until the two agree, the pictures and the microphone menu are left
        // alone, so they are not filled from another cabinet's record.
        if (channelCabinetName() == item.name)
        {
            updateCabinetImages();
            fillMicComboBoxForCabinet();
            showMicrophoneControls (true);
            mpCabComboBox->setVisible (true);
            mArrowButtons[kArrowCabinetPrevious]->setVisible (true);
            mArrowButtons[kArrowCabinetNext]->setVisible (true);
        }
        // The toggle is worked out again from the cart at each refresh, since the cart may hold
        // this cabinet from an earlier visit. Setting it silently avoids adding or removing the
        // entry as a side effect.
        const bool inCart = cartHolds (mpProcessor->mCart, item.storeId);
        mpCartButton->setToggleState (inCart, juce::dontSendNotification);
        mpCartButton->setTooltip (inCart ? "Remove from cart" : "Add to cart");
        mpMikingCover->setVisible (mikingOff);
        mpMicPositioner->setVisible (true);
        showDetailsTexts ({});
    }
}

// Gathers geometry and pictures into one record, fills in missing pictures, and hands the result
// to the microphone positioner and the thumbnail. User impulses are left out, as they have no
// cabinet to draw.
void VandrelEditor::updateCabinetImages()
{
    const auto item = mpProcessor->getCabSelected (miChannel);
    if (!item.valid || !item.isCabinet)
        return;

    CabinetDescription record;
    if (item.location == 1)
    {
        // While a preview is still on its way the record belongs to the previous cabinet, so the
        // pictures on screen stay until the names match.
        record = mpProcessor->getChannelCabinet (miChannel);
        if (record.CabName != item.name)
            return;
    }
    else
    {
        // The entry at the item's index when it has the name, else the last
        // entry of that name; the geometry and, where the catalogue has them
        // (the built-in cabinets), the pictures.
        bool found = false;
        // Serves both the direct lookup and the search. It ignores entries that are not official
        // or have another name, so an index that no longer fits the catalogue finds nothing and
        // leads on to the search. Fields are copied one by one so that the impulse data is not
        // copied along.
        auto take = [&] (const CabinetDescription& entry, bool official)
        {
            if (!official || entry.CabName != item.name)
                return;
            found = true;
            record.CabName = entry.CabName;
            record.CabSize = entry.CabSize;
            record.CabType = entry.CabType;
            record.CabOpen = entry.CabOpen;
            record.Hauteur = entry.Hauteur;
            record.HauteurCm = entry.HauteurCm;
            record.OffsetY = entry.OffsetY;
            record.CrdMicX = entry.CrdMicX;
            record.CrdMicY = entry.CrdMicY;
            record.CrdMicX_b = entry.CrdMicX_b;
            record.CrdMicY_b = entry.CrdMicY_b;
            record.CabImage = entry.CabImage;
            record.CabImageBack = entry.CabImageBack;
            record.CabImageThumb = entry.CabImageThumb;
        };
        mpProcessor->visitCabinetRecord (miChannel, item.catalogueIndex, take);
        // Runs from the end because found stops it at the first hit. With 5 entries it visits 4,
        // 3, 2, 1, 0; with none, or after a hit at the index, it visits nothing.
        for (int i = mpProcessor->getNumOfficialCabinets(); !found && --i >= 0;)
            mpProcessor->visitCabinetRecord (miChannel, i, take);
        // With the name alone the pictures can still come from the cabinet folder or the defaults
        // below, while the geometry keeps the record's initial values.
        if (!found)
            record.CabName = item.name;
    }

    // One missing picture is enough to replace all three, so a front from the catalogue is not
    // shown with a back found elsewhere.
    if (!record.CabImage.isValid() || !record.CabImageBack.isValid() || !record.CabImageThumb.isValid())
    {
        if (record.CabName.isNotEmpty())
        {
            record.CabImage = cabinetPictureOrDefault (record.CabName, "F", "cab_default_front.png");
            record.CabImageBack = cabinetPictureOrDefault (record.CabName, "B", "cab_default_back.png");
            record.CabImageThumb = cabinetPictureOrDefault (record.CabName, "T", "cab_default_thumb.png");
        }
        else
        {
            record.CabImage = {};
            record.CabImageBack = {};
            record.CabImageThumb = {};
        }
    }

    // The positioner needs no impulse data.
    record.CabData.reset();
    // The thumbnail is taken out first, because the record is moved into the positioner on the
    // next line and must not be read afterwards.
    const auto thumbnail = record.CabImageThumb;
    mpMicPositioner->setCabinet (std::move (record));
    // Comparing juce::Image objects tests whether they share the same pixel data, not whether they
    // look alike. A picture read again from disk therefore counts as new.
    if (mpCabThumbnail->getImage() != thumbnail)
    {
        mpCabThumbnail->setImage (thumbnail);
        mpCabThumbnail->repaint();
    }
}

//==============================================================================
// Microphones.
void VandrelEditor::fillMicComboBox()
{
    mpMicComboBox->clear (juce::dontSendNotification);
    // Item ids are the slot index plus one, since a JUCE combo box keeps id 0 for no selection.
    // Unnamed slots are skipped without renumbering: with only slots 0 and 2 named, the menu holds
    // ids 1 and 3.
    for (int slot = 1; slot <= kCabNumMicSlots; ++slot)
    {
        const auto info = mpProcessor->getMicSlot (miChannel, slot - 1);
        if (info.name.isNotEmpty())
            mpMicComboBox->addItem (info.name, slot);
    }
    // The parameter holds the slot in eighths: 0.375 gives slot 3, which is id 4. A value of 1.0
    // gives 8, which is outside the slots, so the freshly cleared menu stays without a selection
    // and the pictures do not change.
    const int s = roundHalfEven (getParameterValue (kDescMikingMicrophone) * 8.0);
    if (s >= 0 && s <= 7)
    {
        mpMicComboBox->setSelectedId (s + 1, juce::dontSendNotification);
        // The picture index comes from the slot's data, so it is clamped before it is used on the
        // picture array.
        const int type = juce::jlimit (0, kNumMicPictureTypes - 1, mpProcessor->getMicSlot (miChannel, s).imageIndex);
        mpMicPositioner->setMicrophone (type);
        mpMicImage->setImage (mMicLargePictures[type]);
    }
}

// Returns whether the menu was filled. For a user impulse or an item without a name it stays as it
// was.
bool VandrelEditor::fillMicComboBoxForCabinet()
{
    const auto item = mpProcessor->getCabSelected (miChannel);
    if (!item.isCabinet || item.name.isEmpty())
        return false;
    fillMicComboBox();
    return true;
}

// Updates only the pictures and leaves the menu alone. A slot without a name falls back to picture
// type 1, and the large picture is replaced and repainted only when it differs.
void VandrelEditor::selectMicrophonePicture (int slot)
{
    const auto info = mpProcessor->getMicSlot (miChannel, slot);
    const int type = juce::jlimit (0, kNumMicPictureTypes - 1, info.name.isNotEmpty() ? info.imageIndex : 1);
    mpMicPositioner->setMicrophone (type);
    if (mpMicImage->getImage() != mMicLargePictures[type])
    {
        mpMicImage->setImage (mMicLargePictures[type]);
        mpMicImage->repaint();
    }
}

void VandrelEditor::showMicrophoneControls (bool show)
{
    mpMicPositioner->setVisible (show);
    mpMicImage->setVisible (show);
    mArrowButtons[kArrowMicPrevious]->setVisible (show);
    mArrowButtons[kArrowMicNext]->setVisible (show);
    mpMicComboBox->setVisible (show);
}

void VandrelEditor::showCabinetDetails (bool show)
{
    // The casts give the members one common pointer type for the list. A part that has not been
    // created is skipped.
    for (juce::Component* part :
         {(juce::Component*)mpDetailsBackground, (juce::Component*)mpPreviewTitle, (juce::Component*)mpStudioName,
          (juce::Component*)mpCabDescription, (juce::Component*)mpDetailsPicture, (juce::Component*)mpInfoBackButton})
        if (part != nullptr)
            part->setVisible (show);
    // The editor's size has not changed, so JUCE would not ask for a new layout by itself.
    resized();
}

//==============================================================================
void VandrelEditor::updateOnlineCabinetText()
{
    auto* online = getFilterButton (kBrowserOnline);
    if (online == nullptr)
        return;
    // Being signed out is tested first, so it wins over store information that is still loading.
    // In both cases the button is switched off without a notification; the filter keeps its own
    // setting, which is read back once the cabinets are available.
    if (!gbSignedIn.load())
    {
        online->setEnabled (false);
        online->setTooltip ("Online cabinets unavailable");
        online->setToggleState (false, juce::dontSendNotification);
    }
    else if (gInternetInfosThread.giStoreInfoState.load() == 1)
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

//==============================================================================
// Cart and check-out.
void VandrelEditor::cartButtonClicked()
{
    // The toggle state read here is the wanted one: on adds the selected cabinet to the cart, off
    // removes it.
    const bool on = mpCartButton->getToggleState();
    mpCartButton->setTooltip (on ? "Remove from cart" : "Add to cart");
    const auto item = mpProcessor->getCabSelected (miChannel);
    auto& cart = mpProcessor->mCart;
    if (on)
    {
        // The cart gets a copy of the store's own entry, found by id. An id the store list does
        // not hold adds nothing, and stopping at the first match keeps a repeated offer from being
        // added twice.
        for (const auto& offered : gInternetInfosThread.gaStoreCabItems)
        {
            if (offered.miId == item.storeId)
            {
                cart.add (offered);
                break;
            }
        }
    }
    else
    {
        for (int i = 0; i < cart.size(); ++i)
        {
            if (cart.getReference (i).miId == item.storeId)
            {
                // Removing shifts the later entries down, so the loop has to end here or it would
                // skip one.
                cart.remove (i);
                break;
            }
        }
    }
    showCartButtons();
}

void VandrelEditor::viewCartClicked()
{
    // The page's store button, found by its name: the page is the parent.
    auto* page = getParentComponent();
    if (page == nullptr)
        return;
    for (auto* child : page->getChildren())
        if (auto* storeButton = dynamic_cast<juce::Button*> (child))
            if (storeButton->getName() == "Vendaria Button")
            {
                // A store button that is already on is left alone, so viewing the cart twice does
                // not click it again. triggerClick delivers the click later through the message
                // queue, after this handler has returned.
                if (!storeButton->getToggleState())
                    storeButton->triggerClick();
                return;
            }
}

juce::String VandrelEditor::makeCheckOutUrl (const juce::String& storeRoot, const juce::Array<int>& cartIds)
{
    // The configured store root only, as an address of its own (no query or
    // fragment of its own to splice into), then the basket and the ids. The
    // account's login and password never go into the address: the browser
    // keeps addresses in its history; the store page asks the user to sign in.
    if (storeRoot.isEmpty() || storeRoot.containsAnyOf ("?#") || !platform::isOpenableUrl (storeRoot))
        return {};
    // The trailing slash is added only if it is missing. An empty cart still gives a valid
    // address, that of the basket page without any ids, and ids of zero or less are left out.
    auto address = storeRoot;
    if (!address.endsWithChar ('/'))
        address << '/';
    address << "index.php?controller=pmFillBasket";
    if (!cartIds.isEmpty())
    {
        address << "&add=0";
        for (const int id : cartIds)
            if (id > 0)
                address << "&id_0=" << juce::URL::addEscapeChars (juce::String (id), true, false);
    }
    return address;
}

void VandrelEditor::checkOutClicked()
{
    const auto item = mpProcessor->getCabSelected (miChannel);
    if (!item.valid || !item.isCabinet || item.location != 1)
        return;
    // The whole cart is sent, not just the cabinet selected at the moment.
    juce::Array<int> ids;
    for (const auto& entry : mpProcessor->mCart)
        ids.add (entry.miId);
    const auto address = makeCheckOutUrl (gsStoreRootUrl.get(), ids);
    // The empty address is tested first, so a store root that was refused never reaches the
    // browser. On failure the cart keeps its entries.
    if (address.isEmpty() || !platform::openUrlInBrowser (address))
    {
        writeLogAlways (gsLogText, "VandrelEditor: the store's basket page could not be opened");
        return;
    }
    writeLog (gsLogText, 1, "VandrelEditor: check-out continues in the web browser");
}

//==============================================================================
bool VandrelEditor::browserButtonClicked (juce::Button* button)
{
    if (button == nullptr || mpFilterThread == nullptr)
        return false;
    // The filter buttons get the first look; the result tells the caller whether the click was
    // handled, so false means the button belongs to someone else.
    if (browserFilterButtonClicked (button))
        return true;
    if (button == mpFavouriteButton)
        toggleCurrentFavourite();
    else if (button == mpCartButton)
        cartButtonClicked();
    else if (button == mpViewCartButton)
        viewCartClicked();
    else if (button == mpCheckOutButton)
        checkOutClicked();
    else if (button == mpInfoButton)
    {
        // Opening hides the info button and leaves it toggled on. That toggle is what
        // updateCabInfo reads to know that the details view is open.
        if (mpInfoButton->getToggleState())
        {
            mpInfoButton->setVisible (false);
            showCabinetDetails (true);
        }
    }
    else if (button == mpInfoBackButton)
    {
        // The toggle is cleared silently, so closing the view does not run the info button's own
        // handling. It has to be off before the button is shown again, or the next refresh would
        // hide it.
        mpInfoButton->setToggleState (false, juce::dontSendNotification);
        showCabinetDetails (false);
        const auto item = mpProcessor->getCabSelected (miChannel);
        mpInfoButton->setVisible (item.valid && item.isCabinet);
    }
    else
        return false;
    return true;
}
