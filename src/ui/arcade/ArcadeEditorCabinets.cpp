// Each Arcade side's cabinet: its list, rows, menu, loading and picture.
//
// A side's list is the filter thread's filtered master list followed by its
// filtered favourites; position p is item id p + 1 of the side's "Cab Box".
#include "ui/arcade/ArcadeEditor.h"

#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/ProcessFolders.h"
#include "core/VandrelProcess.h"
#include "network/DownloadThread.h"
#include "network/StoreConfig.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/VandrelAnimImage.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"

namespace
{
// Turns a chosen list position into a loaded cabinet and redraws what depends on it.
// selectListPosition wraps the position, copies the entry out of the lists and passes it to
// loadCabinet, which stores the selection, then writes host parameters for a local cabinet or
// starts a download for an online one. The picture, cart button and menus are rebuilt from that
// stored selection, so it has to be set first. The filter thread's lists are shared: they are read
// under lockResults, and the lock is given up before host parameters are written.
const char* const kNotInResultsText = "The current cabinet does not appear in search results.";
const char* const kImpulseNotFoundText = "Impulse not found!";
// Bounds the link walk in cabinetFolderPicture, so links that point at each other end in an empty
// picture instead of an endless loop.
constexpr int kMaxLinkHops = 8;

// A list the filter has not supplied is null and counts as 0, so callers can test the total alone.
// The view must still be held while the result is used for indexing.
int listLength (const FilterThread::ResultsView& view)
{
    return (view.mpFilteredItems != nullptr ? view.mpFilteredItems->size() : 0) +
           (view.mpFilteredFavourites != nullptr ? view.mpFilteredFavourites->size() : 0);
}

// The entry at a list position; an empty entry outside the list.
CabinetListItem entryAt (const FilterThread::ResultsView& view, int position)
{
    // The favourites start where the master list ends. With 5 filtered items and 2 favourites,
    // position 4 is the last item, 5 gives favourite 0 and 7 falls through to the empty entry. The
    // range is tested here because getReference does not check it in a release build.
    const int inMaster = view.mpFilteredItems != nullptr ? view.mpFilteredItems->size() : 0;
    if (position >= 0 && position < inMaster)
        return view.mpFilteredItems->getReference (position);
    if (position >= inMaster && position < listLength (view))
        return view.mpFilteredFavourites->getReference (position - inMaster);
    return {};
}

// A picture of the cabinet folder named after the cabinet. The name comes
// from a catalogue or a store reply: it may name only a file right inside
// the folder, never a path, and a link must not lead out of it.
juce::Image cabinetFolderPicture (const juce::String& cabinetName, const char* letter)
{
    const juce::String folderPath = gsCabinetFolder.get();
    if (cabinetName.isEmpty() || folderPath.isEmpty() || !juce::File::isAbsolutePath (folderPath) ||
        cabinetName.containsAnyOf ("/\\") || cabinetName == "." || cabinetName == "..")
        return {};
    const juce::File folder (folderPath);
    auto target = folder.getChildFile (cabinetName + letter);
    // getChildFile resolves relative parts, so the parent of the result is compared with the
    // folder as a second test after the one on the name.
    if (target.getParentDirectory() != folder)
        return {};
    // Links are followed one at a time, so that each stop is tested against the folder, not just
    // the last. hop starts at 0 and the test comes after the step: eight links are followed and a
    // ninth gives up.
    for (int hop = 0; target.isSymbolicLink(); ++hop)
    {
        target = target.getLinkedTarget();
        if (hop == kMaxLinkHops || target.getParentDirectory() != folder)
            return {};
    }
    // A broken link or a directory ends here, before a stream is opened on it.
    if (!target.existsAsFile())
        return {};
    juce::PNGImageFormat png;
    juce::FileInputStream in (target);
    if (!in.openedOk())
        return {};
    // The name carries no extension, so the format is fixed to PNG. Other data gives an invalid
    // image, which showCabinetPicture replaces with a default picture.
    return png.decodeImage (in);
}

// Adds a slash after the server if it lacks one, then the escaped name with the package extension.
// An empty result means there is nothing to ask for, and startCabinetDownload launches nothing
// then.
juce::String previewAddress (const juce::String& server, const juce::String& cabinetName)
{
    if (server.isEmpty() || cabinetName.isEmpty())
        return {};
    auto address = server;
    if (!address.endsWithChar ('/'))
        address << '/';
    // The name is one path segment: "/" and "?" are escaped too.
    address << juce::URL::addEscapeChars (cabinetName + gsCabinetPackageExtension, true, false);
    return address;
}
} // namespace

//==============================================================================
void ArcadeEditor::updateCabinetRows (int side)
{
    // The low bit picks the side, so s is 0 or 1 and can index the per-side arrays whatever was
    // passed in.
    const int s = side & 1;
    {
        // Held for the whole loop, so the length and the entries of all rows come from the same
        // lists.
        auto view = mpProcessor->mFilterThread.lockResults();
        const int n = listLength (view);
        const int p = miListPosition[s];
        for (int i = 0; i < kNumRows; ++i)
        {
            bool show = true;
            int position = -1;
            // No list position: the middle row carries the not-in-results text and the others show
            // the list's ends. With n = 10, rows 0 and 1 take positions 8 and 9, and row 3 takes
            // 0.
            if (p == -1)
            {
                if (i == kNumRows / 2 || n == 0)
                    show = false;
                else
                    position = i < 2 ? n - 2 + i : i - 3;
            }
            else
            {
                // The chosen entry sits in the middle row. A list of one entry shows just that
                // row, because the wrap below would repeat the same cabinet around it.
                show = i == kNumRows / 2 || n > 1;
                position = p - 2 + i;
            }
            // Wraps round the list's ends: with n = 10 and p = 0, row 0 asks for -2 and gets 8.
            // The n > 0 test is needed, since adding or subtracting 0 would keep one of the loops
            // running forever.
            if (show && n > 0)
            {
                while (position < 0)
                    position += n;
                while (position >= n)
                    position -= n;
            }
            CabinetListItem entry;
            if (show)
            {
                entry = entryAt (view, position);
                show = entry.valid;
            }
            // Rows 1 and 3 are the two made clickable below, so the positions they stand for are
            // kept. They are stored for a hidden row too, and may then be -1 or lie outside the
            // list.
            if (i == 1)
                miRow1Position[s] = position;
            else if (i == 3)
                miRow3Position[s] = position;

            juce::Component* parts[] = {mpFlycaseCabImage[s][i], mpFlycaseCabLabel[s][i],
                                        mpFlycaseCabInstrumentLabel[s][i], mpFlycaseCabTypeLabel[s][i]};
            if (show)
            {
                mpFlycaseCabLabel[s][i]->setText (entry.name, juce::dontSendNotification);
                mpFlycaseCabInstrumentLabel[s][i]->setText (entry.instrumentType == 0 ? "Guitar" : "Bass",
                                                            juce::dontSendNotification);
                mpFlycaseCabTypeLabel[s][i]->setText (entry.sizeLabel, juce::dontSendNotification);
                mpFlycaseCabImage[s][i]->setImage (entry.picture, juce::RectanglePlacement::centred);
                mpFlycaseFavButton[s][i]->setToggleState (entry.favourite, juce::dontSendNotification);
                setRowClickable ({parts[0], parts[1], parts[2], parts[3]}, i == 1 || i == 3);
            }
            else
            {
                // A hidden row is emptied as well, so it does not keep the previous cabinet's text
                // and picture.
                setRowClickable ({parts[0], parts[1], parts[2], parts[3]}, false);
                mpFlycaseInfoButton[s][i]->setVisible (false);
                mpFlycaseFavButton[s][i]->setVisible (false);
                mpFlycaseCabLabel[s][i]->setText (i == kNumRows / 2 ? kNotInResultsText : "",
                                                  juce::dontSendNotification);
                mpFlycaseCabInstrumentLabel[s][i]->setText ({}, juce::dontSendNotification);
                mpFlycaseCabTypeLabel[s][i]->setText ({}, juce::dontSendNotification);
                mpFlycaseCabImage[s][i]->setImage ({});
            }
        }
    }
    // Called after the view's scope has closed, so the lists are free again.
    updateBrowserList (s, 3);
}

//==============================================================================
void ArcadeEditor::selectListPosition (int side, int position)
{
    const int s = side & 1;
    int n = 0;
    {
        auto view = mpProcessor->mFilterThread.lockResults();
        n = listLength (view);
    }
    // With an empty list nothing changes: the loaded cabinet and the list position stay as they
    // are.
    if (n == 0)
        return;

    // One step either way, across the ends too, slides the rows; a jump does not.
    const int d = miListPosition[s] - position;
    // d is old minus new, taken before the wrap. With n = 10, going from 9 to 10 gives -1 and from
    // 9 to 0 gives 9, and both scroll by -1; from 0 to -1 gives 1 and from 0 to 9 gives -9, and
    // both scroll by 1.
    if (d != 0)
    {
        if (d == 1 || d == 1 - n)
            scrollCabinetList (s, 1);
        else if (d == -1 || d == n - 1)
            scrollCabinetList (s, -1);
    }

    // Stepping past an end lands on the opposite end, and so does a larger overshoot: with n = 10,
    // position 12 becomes 0, not 2. The box is moved without notification, so its listener does
    // not start a second selection.
    if (position >= n)
    {
        position = 0;
        mpCabBox[s]->selectItemId (1, juce::dontSendNotification);
    }
    else if (position < 0)
    {
        position = n - 1;
        mpCabBox[s]->selectItemId (n, juce::dontSendNotification);
    }
    miListPosition[s] = position;

    // The entry is copied out: loading writes host parameters, and the host
    // may call back into the processor, which must not find the lists held.
    CabinetListItem entry;
    {
        auto view = mpProcessor->mFilterThread.lockResults();
        // The lock was free in between, so the lists may be shorter by now; entryAt then returns
        // an empty entry rather than reading past the end.
        entry = entryAt (view, position);
    }
    loadCabinet (s, entry);
    updateCabinetRows (s);
}

// On a linked pair the other side receives the same selection, but the parameters, notices and
// menus handled here are those of the given side. An entry that is not a cabinet is stored and
// then goes no further.
void ArcadeEditor::loadCabinet (int side, const CabinetListItem& entry)
{
    const int s = side & 1;
    mpProcessor->setCabSelected (entry, s);
    if (mpProcessor->isPairLinked (0))
        mpProcessor->setCabSelected (entry, s ^ 1);
    if (!entry.isCabinet)
        return;

    if (entry.location == 0)
    {
        const float value = mikingCabinetValue (entry.catalogueIndex);
        // A cabinet chosen again has this value already, and then neither parameter is sent to the
        // host.
        if (getChannelParameter (s, kDescMikingCabinet) != value)
        {
            writeHostParameter (hostIndexFor (s, kDescMikingCabinet), value);
            writeHostParameter (hostIndexFor (s, kDescArcadeInstrument), entry.instrumentType == 1 ? 1.0f : 0.0f);
        }
        mpWaitLabel[s]->setVisible (false);
    }
    else if (entry.location == 1)
    {
        auto* download = mpProcessor->mpPreviewDownloadThread.get();
        // Both tests are needed. The progress belongs to the one download thread that serves both
        // sides, so 1.0 alone could be the other side's download; the channel's cabinet name shows
        // that this cabinet has arrived on this side.
        const bool loaded = download != nullptr && download->mdProgress.load() >= 1.0 &&
                            mpProcessor->getChannelCabinet (s).CabName == entry.name;
        if (!loaded)
        {
            startCabinetDownload (s, entry);
            mpWaitLabel[s]->setText ("Connecting to server...", juce::dontSendNotification);
            mpWaitLabel[s]->setVisible (true);
            juce::MouseCursor::showWaitCursor();
        }
        else if (entry.name.isEmpty())
            return;
        else
        {
            // Brings the microphone slots up to date before updateCartButtons refills the
            // microphone menu from them.
            mpProcessor->updateMicSlots (s);
            mpWaitLabel[s]->setText ("Loading cabinet...", juce::dontSendNotification);
            mpWaitLabel[s]->setVisible (true);
            showCabinetPicture (s, false);
        }
    }
    updateCartButtons (s);
    buildCabinetMenu (s);
}

// Both sides use the same download thread, so the side goes along with the address and the name.
// They are set before launch, so that the download starts with them.
void ArcadeEditor::startCabinetDownload (int side, const CabinetListItem& entry)
{
    const int s = side & 1;
    auto* download = mpProcessor->mpPreviewDownloadThread.get();
    juce::String server;
    // Without a store configuration the server stays empty, previewAddress returns an empty
    // address and the test below ends the attempt.
    if (gpStoreConfig != nullptr)
    {
        gpStoreConfig->loadServers();
        server = gpStoreConfig->getPreviewCabinetServer();
    }
    const auto address = previewAddress (server, entry.name);
    if (download == nullptr || address.isEmpty())
    {
        // Nothing will arrive: the side says so instead of waiting.
        writeLogAlways (gsLogText, "ArcadeEditor: no download for %s", entry.name.toRawUTF8());
        mbDownloadWatched[s] = true;
        return;
    }
    download->setCachedDownload (juce::URL (address), entry.name, s);
    download->launch();
    mbDownloadWatched[s] = true;
    // Cleared for the new attempt, so that text left by an earlier failure is not taken for this
    // one.
    msFailedDownload[s].clear();
}

//==============================================================================
void ArcadeEditor::showCabinetPicture (int side, bool relayout)
{
    // Works from the stored selection and may write the instrument parameter, so a caller must not
    // hold the filter lists.
    const int s = side & 1;
    const auto entry = mpProcessor->getCabSelected (s);
    if (!entry.isCabinet)
        return;

    // The instrument follows the cabinet; an unchanged value is not sent
    // again, so a layout never shows up in the host's automation.
    const float instrument = entry.instrumentType == 1 ? 1.0f : 0.0f;
    if (getChannelParameter (s, kDescArcadeInstrument) != instrument)
        writeHostParameter (hostIndexFor (s, kDescArcadeInstrument), instrument);

    CabinetDescription description;
    bool found = false;
    if (entry.location == 1)
    {
        // The channel's own record is taken without a name test here; loadCabinet and
        // updateCartButtons compare the names before they call.
        description = mpProcessor->getChannelCabinet (s);
        found = true;
    }
    else
    {
        auto take = [&] (const CabinetDescription& record, bool)
        {
            description = record;
            found = true;
        };
        auto nameAt = [&] (int index)
        {
            juce::String name;
            mpProcessor->visitCabinetRecord (s, index, [&] (const CabinetDescription& r, bool) { name = r.CabName; });
            return name;
        };
        const int official = mpProcessor->getNumOfficialCabinets();
        // The index is used if the record there has the entry's name. If not, the records are
        // searched from the last to the first, so among records of the same name the highest index
        // wins.
        if (juce::isPositiveAndBelow (entry.catalogueIndex, official) && nameAt (entry.catalogueIndex) == entry.name)
            mpProcessor->visitCabinetRecord (s, entry.catalogueIndex, take);
        else
            for (int i = official - 1; i >= 0; --i)
                if (nameAt (i) == entry.name)
                {
                    mpProcessor->visitCabinetRecord (s, i, take);
                    break;
                }
    }
    description.CabData.reset();
    // Keeps just the name, with which the branch below can still look for picture files in the
    // cabinet folder.
    if (!found)
    {
        description.clear();
        description.CabName = entry.name;
    }

    // One missing picture is enough to replace all three and the measures with them, since height,
    // offset and microphone points have to fit the pictures they are used with.
    if (!description.CabImage.isValid() || !description.CabImageBack.isValid() || !description.CabImageThumb.isValid())
    {
        description.Hauteur = 208;
        description.HauteurCm = 76;
        description.OffsetY = 265;
        description.CrdMicX = 120;
        description.CrdMicY = 200;
        description.CrdMicX_b = 220;
        description.CrdMicY_b = 200;
        auto orDefault = [&] (const char* letter, const char* fallback)
        {
            auto picture = cabinetFolderPicture (description.CabName, letter);
            return picture.isValid() ? picture : getInterfacePicture (fallback);
        };
        description.CabImage = orDefault ("F", "cab_default_front.png");
        description.CabImageBack = orDefault ("B", "cab_default_back.png");
        description.CabImageThumb = orDefault ("T", "cab_default_thumb.png");
    }

    const int w = description.CabImage.getWidth();
    const int h = description.CabImage.getHeight();
    // A record without a height cannot be scaled; it takes the default size.
    const double k = description.Hauteur > 0 ? (double)description.HauteurCm / (double)description.Hauteur * 3.0
                                             : 76.0 / 208.0 * 3.0;
    const int y = juce::roundToInt (860.0 - description.OffsetY * k);
    // Centres the picture on 444 for side 0 and on 1830 for side 1. A picture 200 pixels wide at k
    // = 1.096 starts at 444 - 109.6, rounded to 334.
    const int x = juce::roundToInt ((s == 0 ? 444.0 : 1830.0) - (w / 2) * k);
    const int width = juce::roundToInt (w * k);
    const int height = juce::roundToInt (h * k);
    mfCabPictureScale = (float)k;

    auto* leaving = mpCabMenuComponent[s][miCabPictureShown[s]];
    auto* coming = mpCabMenuComponent[s][1 - miCabPictureShown[s]];
    // The leaving picture otherwise keeps its own size during the hand-over. It is moved on a
    // relayout, because its bounds belong to the old scale, and when it has had no size yet.
    if (relayout || leaving->getWidth() == 0 || leaving->getHeight() == 0)
        setScaledBounds (leaving, x, y, width, height);
    setScaledBounds (coming, x, y, width, height);

    handOverCabinetPicture (s, description);
}

//==============================================================================
void ArcadeEditor::buildCabinetMenu (int side)
{
    const int s = side & 1;
    auto& filter = mpProcessor->mFilterThread;
    // State 1 is a running filter pass, for which buildFilterBar shows the wait icon. The menu
    // stays as it is meanwhile.
    if (filter.getPassState() == 1)
        return;
    const auto current = mpProcessor->getCabSelected (s);
    if (!current.valid)
        return;

    auto view = filter.lockResults();
    if (view.mpSizeLabels == nullptr || view.mpSizeLabels->isEmpty())
        return;
    const auto sizeLabels = *view.mpSizeLabels;
    auto* box = mpCabBox[s];
    box->clear (juce::dontSendNotification);

    const auto marker = getInterfacePicture ("cabinet_menu_online_icon.png");
    // One menu per instrument and size label, so the index of a label in sizeLabels is also the
    // index of its menu.
    for (int instrument = 0; instrument < 2; ++instrument)
    {
        mpCabinetMenus[s][instrument] = std::make_unique<juce::OwnedArray<juce::VandPopupMenu>>();
        for (int i = 0; i < sizeLabels.size(); ++i)
            mpCabinetMenus[s][instrument]->add (new juce::VandPopupMenu());
    }

    int id = 0, tickedId = 0;
    if (view.mpFilteredItems != nullptr)
        for (const auto& entry : *view.mpFilteredItems)
        {
            // Counted before an entry can be skipped, so an id stays the list position plus one:
            // if the second of three entries is left out, the ids are 1 and 3.
            ++id;
            if (!entry.isCabinet || (entry.location != 0 && entry.location != 1))
                continue;
            if (entry.name.isNotEmpty())
                box->addItem (entry.name, id);
            // Instrument and location have to agree as well as the name. While the selection is a
            // favourite nothing is ticked here; the tick goes to the favourites below.
            const bool ticked = !current.favourite && entry.name == current.name &&
                                entry.instrumentType == current.instrumentType && entry.location == current.location;
            if (ticked)
                tickedId = id;
            // A label missing from sizeLabels gives -1: the entry can still be selected in the box
            // by its id, but it is in none of the size menus.
            const int sizeMenu = sizeLabels.indexOf (entry.sizeLabel);
            const int instrument = entry.instrumentType == 1 ? 1 : 0;
            if (sizeMenu < 0)
                continue;
            auto* menu = (*mpCabinetMenus[s][instrument])[sizeMenu];
            if (entry.location == 1)
                menu->addItemWithImage (id, entry.name, ticked, marker);
            else
                menu->addItem (id, entry.name, ticked);
        }

    juce::VandPopupMenu mainMenu;
    // Each main entry's own sub-menu, for a main menu of one entry.
    const juce::VandPopupMenu* onlyEntry = nullptr;
    juce::VandPopupMenu instrumentMenus[2];
    juce::ToggleButton* toggles[2] = {mpGuitarToggle, mpBassToggle};
    const char* names[2] = {"Guitar", "Bass"};
    for (int instrument = 0; instrument < 2; ++instrument)
    {
        auto& menus = *mpCabinetMenus[s][instrument];
        int filled = 0, lastFilled = -1;
        for (int i = 0; i < menus.size(); ++i)
        {
            if (menus[i]->getNumItems() == 0)
                continue;
            const bool ticked =
                !current.favourite && current.instrumentType == instrument && current.sizeLabel == sizeLabels[i];
            instrumentMenus[instrument].addSubMenu (sizeLabels[i], *menus[i], nullptr, ticked);
            ++filled;
            lastFilled = i;
        }
        if (toggles[instrument] == nullptr || !toggles[instrument]->getToggleState() || filled == 0)
            continue;
        const bool ticked = !current.favourite && current.instrumentType == instrument;
        // An instrument with one filled size skips the size level and opens that size's menu
        // directly. The menu referred to outlives the loop, which onlyEntry relies on.
        const auto& opened = filled == 1 ? *menus[lastFilled] : instrumentMenus[instrument];
        mainMenu.addSubMenu (names[instrument], opened, nullptr, ticked);
        onlyEntry = &opened;
    }

    juce::VandPopupMenu favourites;
    if (view.mpFilteredFavourites != nullptr)
        for (const auto& entry : *view.mpFilteredFavourites)
        {
            // The count carries on from the master list: after 5 filtered items the first
            // favourite gets id 6, which is list position 5.
            ++id;
            box->addItem (entry.name.isNotEmpty() ? entry.name : juce::String (kImpulseNotFoundText), id);
            const bool ticked = entry.name == current.name && current.favourite;
            if (ticked)
                tickedId = id;
            if (entry.location == 1)
                favourites.addItemWithImage (id, entry.name, ticked, marker);
            else
                favourites.addItem (id, entry.name, ticked);
        }
    if (favourites.getNumItems() > 0)
    {
        mainMenu.addSubMenu ("Favorites", favourites, nullptr, current.favourite);
        onlyEntry = &favourites;
    }

    // A main menu of one entry is replaced by that entry's sub-menu, which saves a level.
    // onlyEntry holds the last entry added, and with one entry that is the right one.
    box->setMenu (mainMenu.getNumItems() == 1 && onlyEntry != nullptr ? *onlyEntry : mainMenu);

    // The box names the cabinet even when the results leave it out: the name is then set as plain
    // text. An id is selected just when its item also reads as the cabinet's name.
    if (current.name.isEmpty())
        box->setText (kImpulseNotFoundText, juce::dontSendNotification);
    else if (tickedId > 0 && box->getItemText (box->indexOfItemId (tickedId)) == current.name)
        box->selectItemId (tickedId, juce::dontSendNotification);
    else
        box->setText (current.name, juce::dontSendNotification);
    box->setTooltip (current.name.length() < 13 ? juce::String() : current.name);
}

//==============================================================================
void ArcadeEditor::updateCartButtons (int side)
{
    const int s = side & 1;
    {
        auto view = mpProcessor->mFilterThread.lockResults();
        // Counts the filtered master list; the favourites are not included.
        const int available = view.mpFilteredItems != nullptr ? view.mpFilteredItems->size() : 0;
        if (mpSearchLabel != nullptr)
            mpSearchLabel->setText (juce::String (available) + " available items", juce::dontSendNotification);
    }

    const auto entry = mpProcessor->getCabSelected (s);
    if (entry.valid && entry.isCabinet)
    {
        if (entry.location == 0)
        {
            mpCartButton[s]->setVisible (false);
            // The lock was released above because this call may write a host parameter.
            showCabinetPicture (s, false);
            refreshMicrophoneMenu (s);
            buildCabinetMenu (s);
            showMicrophoneControls (s);
            mbOnlineCabinet[s] = false;
        }
        else if (entry.location == 1)
        {
            mpCartButton[s]->setVisible (true);
            mbOnlineCabinet[s] = true;
            bool inCart = false;
            for (const auto& item : mpProcessor->mCart)
                if (item.miId == entry.storeId)
                    inCart = true;
            mpCartButton[s]->setTooltip (inCart ? "Remove from cart" : "Add to cart");
            mpCartButton[s]->setToggleState (inCart, juce::dontSendNotification);
            showMicrophoneControls (s);
            // Until the download has reached this channel, the picture and menus are left alone. A
            // call made after that brings them up to date.
            if (mpProcessor->getChannelCabinet (s).CabName == entry.name)
            {
                showCabinetPicture (s, false);
                refreshMicrophoneMenu (s);
                buildCabinetMenu (s);
            }
        }
    }
    // One help picture serves both sides, so it stays while either has an online cabinet.
    if (mpStudioVendariaHelp != nullptr)
        mpStudioVendariaHelp->setVisible (mbOnlineCabinet[0] || mbOnlineCabinet[1]);
}

// The order matters: the selection is refreshed from the unfiltered list, updateCartButtons works
// from it and may refill the box, and then the box's id gives the list position. No selection
// reads as 0 and becomes -1, which updateCabinetRows treats as not in the results.
void ArcadeEditor::syncSideWithLists (int side)
{
    const int s = side & 1;
    {
        auto view = mpProcessor->mFilterThread.lockResults();
        const auto name = mpProcessor->getCabSelected (s).name;
        if (view.mpAllItems != nullptr)
            for (const auto& item : *view.mpAllItems)
                if (item.name == name)
                {
                    mpProcessor->setCabSelected (item, s);
                    break;
                }
    }
    // The refresh below reads the lists again itself, and writes host
    // parameters, which is never done while holding them.
    if (mpCabBox[s]->isPopupShowing())
        mpCabBox[s]->hidePopupMenu();
    updateCartButtons (s);
    miListPosition[s] = mpCabBox[s]->getSelectedId() - 1;
    updateBrowserList (s, 2);
    updateBrowserList (s, 4);
    if (mpWaitIcon != nullptr)
        mpWaitIcon->setVisible (false);
}

//==============================================================================
void ArcadeEditor::showMicrophoneControls (int side)
{
    const int s = side & 1;
    mpMicBox[s]->setVisible (true);
    mpMicAndStand[s]->setVisible (true);
    // Arrows 4 and 5 are the pair that layOutCabinetArea puts left and right of the microphone.
    mpArrows[s][4]->setVisible (true);
    mpArrows[s][5]->setVisible (true);
}

bool ArcadeEditor::refreshMicrophoneMenu (int side)
{
    const auto entry = mpProcessor->getCabSelected (side & 1);
    if (!entry.isCabinet || entry.name.isEmpty())
        return false;
    fillMicrophoneMenu (side & 1);
    return true;
}

void ArcadeEditor::fillMicrophoneMenu (int side)
{
    const int s = side & 1;
    auto* box = mpMicBox[s];
    box->clear (juce::dontSendNotification);
    for (int slot = 1; slot <= kCabNumMicSlots; ++slot)
    {
        // Empty slots are left out without renumbering, so an item id stays the slot index plus
        // one.
        const auto name = mpProcessor->getMicSlot (s, slot - 1).name;
        if (name.isNotEmpty())
            box->addItem (name, slot);
    }
    // The parameter is a fraction of the slot count. With 4 slots, 0.5 would give slot 2 and item
    // id 3, while 1.0 gives 4 and is held at slot 3.
    const int mic =
        juce::jlimit (0, kCabNumMicSlots - 1,
                      juce::roundToInt ((float)kCabNumMicSlots * getChannelParameter (s, kDescMikingMicrophone)));
    box->setSelectedId (mic + 1, juce::dontSendNotification);
    showMicrophonePicture (s, mic);
    repaint();
}

void ArcadeEditor::showMicrophonePicture (int side, int slot)
{
    const int s = side & 1;
    // The slot is kept in range here, and the image index below is held to the four pictures of
    // maMicPictures.
    const auto info = mpProcessor->getMicSlot (s, juce::jlimit (0, kCabNumMicSlots - 1, slot));
    mpMicHintLabel[s]->setText (info.name, juce::dontSendNotification);
    mpMicAndStand[s]->setVisible (true);
    mpMicAndStand[s]->setImage (maMicPictures[juce::jlimit (0, 3, info.imageIndex)], juce::RectanglePlacement::centred);
}

void ArcadeEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor != mpSearchField)
        return;
    const auto text = editor.getText();
    auto& filter = mpProcessor->mFilterThread;
    // The text is set before the pass is requested, so that the pass filters with it.
    filter.setSearchText (text);
    filter.requestUpdate (true);
    const auto look = getInterfacePicture (text.isNotEmpty() ? "arcade_search_clear.png" : "arcade_search_idle.png");
    // The layout gives the button its place; the picture does not move it.
    mpClearButton->setOffOnImages (look, look);
}
