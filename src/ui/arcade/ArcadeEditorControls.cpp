// What the Arcade page's knobs, boxes and buttons do: the host parameters
// they write (side A channel 0, side B channel 1), the link of the pair, the
// editor menu with the GUI size, presets, store access, cart, check-out,
// favourites, filters and the way back to the simulation.
#include "ui/arcade/ArcadeEditor.h"

#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/ProcessWideObjects.h"
#include "core/SharedHelpers.h"
#include "core/VandrelProcess.h"
#include "network/InternetInfosThread.h"
#include "platform/HostProgram.h"
#include "platform/MainDisplay.h"
#include "platform/UrlOpener.h"
#include "presets/MainTreatment.h"
#include "presets/Preset.h"
#include "ui/editor/PageCommon.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/store/CheckOutWindow.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/store/VendariaLoginWindow.h"
#include "ui/store/VendariaWaitWindow.h"
#include "ui/toolkit/AboutWindow.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/CheckInternetWindow.h"
#include "ui/toolkit/HotkeysWindow.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"
#include "ui/toolkit/PowerAmpSlider.h"
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"
#include "ui/toolkit/VandrelTextLabel.h"

namespace
{
// One value shared by all editor instances, kept in a function-local static so it is built on
// first use. setMonitorAreaOverride writes it and monitorArea reads it; while it is empty, the
// real monitor counts.
std::optional<juce::Rectangle<int>>& monitorAreaOverride()
{
    static std::optional<juce::Rectangle<int>> area;
    return area;
}

// Shared like the monitor area above. An empty function means that runConnectionCheck falls back
// to checkConnection().
ArcadeEditor::ConnectionCheck& connectionCheckOverride()
{
    static ArcadeEditor::ConnectionCheck check;
    return check;
}

// Holds the makers of the three store windows. A maker left empty makes makeStoreWindow build the
// standard window of that kind.
ArcadeEditor::StoreWindows& storeWindows()
{
    static ArcadeEditor::StoreWindows windows;
    return windows;
}

const char* const kSaveRefusalText =
    "You can't save this preset as it contains a 'La Vendaria' cabinet. If you want to do so, please first buy this "
    "cabinet, either by clicking on the Buy Now or Add to Cart buttons next to the name of the cabinet, through La "
    "Vendaria, or our Pellamar Store website.\n";

// Wraps a position into 0..n-1 (n > 0).
int wrapPosition (int p, int n)
{
    // Loops instead of the % operator, whose result is negative for a negative p. With n = 5, -1
    // becomes 4 and 5 becomes 0. With n = 0 neither loop could end properly, so callers must rule
    // out an empty list first.
    while (p < 0)
        p += n;
    while (p >= n)
        p -= n;
    return p;
}

// The room or microphone id one step before or after, within 1..8.
int stepId (int id, bool next)
{
    // The ids form a ring: 8 steps on to 1, and 1 steps back to 8. An id of 0, a box with no
    // selection, goes to 1 forwards and to 8 backwards.
    if (next)
        return id + 1 > 8 ? 1 : id + 1;
    return id - 1 < 1 ? 8 : id - 1;
}

// Only the store id is compared, so a copy in the cart matches the store's own record of the same
// cabinet.
bool sameStoreId (const StoreCabItem& item, int id)
{
    return item.miId == id;
}
} // namespace

//==============================================================================
int ArcadeEditor::hostIndexFor (int side, int descriptor)
{
    // Global parameters exist once and have the same index for both sides. The ones after them
    // repeat per channel, so side B's lie kParamsPerChannel higher than side A's.
    return descriptor < kNumGlobalParams ? descriptor : descriptor + kParamsPerChannel * side;
}

// Returns the normalised value as the host sees it, not the number shown on a knob. The
// index-based call is deprecated in JUCE, hence the silenced warning.
float ArcadeEditor::getChannelParameter (int side, int descriptor) const
{
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    return mpProcessor->getParameter (hostIndexFor (side, descriptor));
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// Common way to the host for the page's knobs, boxes and buttons. It takes a host index, so
// callers convert side and descriptor with hostIndexFor first.
void ArcadeEditor::writeHostParameter (int hostIndex, float value)
{
    if (!juce::isPositiveAndBelow (hostIndex, kNumHostParams))
    {
        writeLog (gsLogText, 1, "ArcadeEditor: parameter index %d out of range", hostIndex);
        return;
    }
    // The value change is wrapped in a begin and an end of gesture, so that the host sees one
    // finished user action. In Reaper the value is sent without them. The choice is made once, so
    // that a begin is matched by its end.
    const bool gestures = !platform::getHostProgramName().containsIgnoreCase ("reaper");
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    if (gestures)
        mpProcessor->beginParameterChangeGesture (hostIndex);
    // Hosts expect normalised values, so a rounding overshoot from a caller's division is cut back
    // to 0..1 here.
    mpProcessor->setParameterNotifyingHost (hostIndex, juce::jlimit (0.0f, 1.0f, value));
    if (gestures)
        mpProcessor->endParameterChangeGesture (hostIndex);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

// One thousandth per catalogue entry: index 250 gives 0.25, while 1000 and 1500 both give 1.0.
float ArcadeEditor::mikingCabinetValue (int catalogueIndex)
{
    // A catalogue beyond 999 entries cannot be told apart any more: its last
    // entries share the top value rather than leaving the parameter's range.
    return juce::jlimit (0.0f, 1.0f, (float)catalogueIndex * 0.001f);
}

//==============================================================================
void ArcadeEditor::sliderValueChanged (juce::Slider* slider)
{
    if (slider == nullptr)
        return;
    writeLog (gsLogText, 3, "sliderValueChanged %s", slider->getName().toRawUTF8());

    // The slider is identified by its place in maParamWidgets, which yields side and descriptor
    // together. The inner break leaves only the descriptor loop; the side < 0 condition then ends
    // the outer one. A slider that is not in the table is ignored.
    int side = -1, descriptor = -1;
    for (int s = 0; s < 2 && side < 0; ++s)
        for (int d = 0; d < kNumDescriptors; ++d)
            if (maParamWidgets[s][d] == slider)
            {
                side = s;
                descriptor = d;
                break;
            }
    if (side < 0)
        return;

    // Each case below turns the knob's own units into the host's 0..1 in x.
    const double v = slider->getValue();
    double x = 0.0;
    switch (descriptor)
    {
        case kDescInputLevel:
            x = (v - slider->getMinimum()) / (slider->getMaximum() - slider->getMinimum());
            break;
        // Divides by the range from the parameter table and subtracts no minimum, so this relies
        // on a slider that starts at 0.
        case kDescArcadePowerAmp:
            x = v / gParameterDescriptors[kDescArcadePowerAmp].range;
            break;
        // The make-up knob's 63 is the full host value 1.0, so a setting of 21 is written as a
        // third.
        case kDescCompMakeUp:
            x = v / 63.0;
            break;
        case kDescArcadeDistance:
        case kDescArcadeTone:
        case kDescArcadeContour:
        case kDescArcadeHarmonics:
        case kDescArcadeCompression:
        case kDescArcadeLevel:
        case kDescChannelPan:
        {
            // The span is rounded to whole units before it divides. A slider from -50 to 50 has
            // 100 steps, so its centre 0 becomes (0 + 50) / 100 = 0.5. A slider without a span is
            // left alone, as it would divide by zero.
            const int steps = juce::roundToInt (slider->getMaximum() - slider->getMinimum());
            if (steps <= 0)
                return;
            x = (v - slider->getMinimum()) / steps;
            break;
        }
        // Other descriptors have no slider conversion here and must not reach the host with x
        // still at 0.
        default:
            return;
    }
    writeHostParameter (hostIndexFor (side, descriptor), (float)x);

    // The link works from side A to side B only. This also ends the nested call that the pan line
    // below causes for side B, so the two sides cannot set each other in a loop.
    if (side != 0 || !mpProcessor->isPairLinked (0))
        return;
    // Pan is mirrored: on a knob from 0 to 100, A at 30 puts B at 70. Setting B's knob with a
    // synchronous notification sends it through this method too, which writes B's parameter. The
    // level is copied as it is, straight to the host.
    if (descriptor == kDescChannelPan)
        mpOutputPan[1]->setValue (mpOutputPan[0]->getMaximum() - v, juce::sendNotificationSync);
    else if (descriptor == kDescArcadeLevel)
        writeHostParameter (hostIndexFor (1, kDescArcadeLevel), (float)x);
}

//==============================================================================
void ArcadeEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;
    writeLog (gsLogText, 3, "comboBoxChanged %s", box->getName().toRawUTF8());

    // A box belongs to one side at most, so the first match ends the search. The preset box is
    // common to both sides and is tested after the loop.
    for (int s = 0; s < 2; ++s)
    {
        if (box == mpReverbTypeBox[s])
            return reverbBoxChanged (s);
        // Ids in the box start at 1 and list positions at 0. A box with no selection has id 0 and
        // is passed on as -1.
        if (box == mpCabBox[s])
            return selectListPosition (s, box->getSelectedId() - 1);
        if (box == mpMicBox[s])
            return microphoneBoxChanged (s);
    }
    if (box == mpPresetComboBox)
        presetChosen();
}

void ArcadeEditor::reverbBoxChanged (int s)
{
    // The boxes hold the rooms 1 to 8 only; no selection changes nothing.
    const int room = mpReverbTypeBox[s]->getSelectedId() - 1;
    if (!juce::isPositiveAndBelow (room, kNumRooms))
        return;
    // The eight rooms are spread in ninths: the first is 0 and the last 7/9, about 0.78. Code that
    // reads the parameter back has to use the same divisor.
    writeHostParameter (hostIndexFor (s, kDescReverbRoom), (float)room / 9.0f);
    mpReverbTypeLabel[s]->setText (gReverbRoomNames[room], juce::dontSendNotification);
    // fadeRoomPicture takes its picture from these members, so the new one must be stored before
    // the fade starts. Comparing two JUCE images compares the shared pixel data they refer to, not
    // the pixels one by one.
    auto& current = s == 0 ? mRoomPictureA : mRoomPictureB;
    const auto& wanted = s == 0 ? maRoomPicturesA[room] : maRoomPicturesB[room];
    if (current != wanted)
        current = wanted;
    fadeRoomPicture (s);
    repaint();
}

void ArcadeEditor::microphoneBoxChanged (int s)
{
    // Reached both from the user's choice and from the microphone arrows, which only set the box's
    // id and leave the list and the parameter to this method.
    const int id = mpMicBox[s]->getSelectedId();
    if (id == 0)
        return;
    const int n = id - 1;
    // The old microphone is read back from the host, so this must come before the write below. A
    // value of 0.375 gives 3; 1.0 would give 8 and is held at 7, the last microphone.
    const int current = juce::jmin (roundHalfEven (8.0 * getChannelParameter (s, kDescMikingMicrophone)), 7);
    // Choosing the microphone that is already set neither scrolls the list nor writes to the host,
    // which keeps a box that merely catches up with the parameter from causing a new change.
    if (n == current)
        return;
    // Panel state 4 is the one with the microphone list open; in other states there is no list to
    // move.
    if (miPanelState[s] == 4)
    {
        // Only single steps are scrolled. Going from the eighth microphone to the first gives d =
        // 0 - 7 = -7, which counts as one step forward round the ring, and 7 as one step back. A
        // longer jump shows the new picture without scrolling.
        const int d = n - current;
        if (d == 1 || d == -7)
            scrollMicrophoneList (s, -1);
        else if (d == -1 || d == 7)
            scrollMicrophoneList (s, 1);
    }
    // Microphones lie an eighth apart, the inverse of the reading above: the fourth has n = 3 and
    // is written as 0.375.
    writeHostParameter (hostIndexFor (s, kDescMikingMicrophone), (float)n * 0.125f);
    showMicrophonePicture (s, n);
}

// Uses the simulation page's rule, so a preset has the same name on both pages.
juce::String ArcadeEditor::presetDisplayName (const juce::String& path)
{
    return SimulationInterface::presetDisplayName (path);
}

void ArcadeEditor::presetChosen()
{
    // Text in the box that is not the full path of an existing file is ignored, and the current
    // preset stays.
    const auto path = mpPresetComboBox->getSelectedFile();
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return;
    const juce::File file (path);
    if (!file.existsAsFile())
        return;

    // Keeps updatePresetModifiedMark quiet while the import changes values one after another. Both
    // ways out below must reset it, or the mark would stay off for good.
    mbPresetLoading = true;
    mpProcessor->clearCabinetNotices();
    if (mpPresetManager != nullptr)
        mpPresetManager->importPresetFile (file);
    // A preset of the simulation replaces this page within 100 ms.
    if (!mpProcessor->isArcadeMode())
    {
        mbPresetLoading = false;
        return;
    }
    const auto name = presetDisplayName (path);
    // Names of more than 15 characters are repeated in full as the tooltip.
    mpPresetComboBox->setTooltip (name.length() > 15 ? name : juce::String());
    mpPresetComboBox->setText (name, juce::dontSendNotification);
    mbPresetLoading = false;
    // The text just set has no star, so the flag has to say the same. mbPresetChosen then lets
    // updatePresetModifiedMark start comparing.
    mbPresetMarkShown = false;
    mbPresetChosen = true;
    repaint();
}

//==============================================================================
bool ArcadeEditor::findArrow (juce::Button* button, int& side, int& arrow) const
{
    // Fills in side and arrow only on a match; otherwise the caller's values stay as they were.
    // The arrow number matters to arrowClicked: 0 and 1 are for rooms, 2 and 3 for cabinets, 4 and
    // 5 for microphones.
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < kNumArrows; ++i)
            if (mpArrows[s][i] == button)
            {
                side = s;
                arrow = i;
                return true;
            }
    return false;
}

void ArcadeEditor::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    writeLog (gsLogText, 3, "buttonClicked %s", button->getName().toRawUTF8());

    int side = 0, arrow = 0;
    if (findArrow (button, side, arrow))
        return arrowClicked (side, arrow);

    if (button == mpInfosButton)
        return showMenu();
    if (button == mpLinkButton)
        return linkClicked();
    if (button == mpSaveButton)
        return saveClicked();
    if (button == mpVendariaButton)
        return storeClicked();
    if (button == mpCheckOutButton)
        return checkOutClicked();
    if (button == mpViewCartButton)
    {
        // Goes through the store button's own click, so that the connection check, sign-in and
        // waiting in storeClicked apply here too. Nothing happens while that button is already on,
        // since a click would switch it off.
        if (mpVendariaButton != nullptr && !mpVendariaButton->getToggleState())
            mpVendariaButton->triggerClick();
        return;
    }
    if (button == mpConvertButton)
        return convertClicked();
    if (button == mpGuitarToggle || button == mpBassToggle || button == mpComputerToggle || button == mpOnlineToggle)
        return filterClicked (button);
    if (button == mpClearButton)
        return clearSearchClicked();

    for (int s = 0; s < 2; ++s)
    {
        if (button == mpCartButton[s])
            return cartClicked (s);
        if (button == mpMuteButton[s])
        {
            // A JUCE toggle button changes its state before it reports the click, so this is the
            // new state, not the old one.
            const bool on = button->getToggleState();
            // When the pair is linked, the synchronous change of side B's button further down
            // comes back into this method with s = 1. That call writes B's parameter and goes no
            // further, because only side A passes a change on.
            writeHostParameter (hostIndexFor (s, kDescChannelMute), on ? 1.0f : 0.0f);
            updateOutputMeterFaces();
            // Side B is switched here and now: a click posted for later could
            // come after the timer has shown B the state mirrored from A, and
            // would then switch B (and with it A) back.
            if (s == 0 && mpProcessor->isPairLinked (0))
                mpMuteButton[1]->setToggleState (!mpMuteButton[1]->getToggleState(), juce::sendNotificationSync);
            return;
        }
        if (button == mpDestroyButton[s])
        {
            const bool on = button->getToggleState();
            // The host gets the switch as 0 or 1, and the harmonics knob changes its printed scale
            // to match.
            writeHostParameter (hostIndexFor (s, kDescArcadeDestroy), on ? 1.0f : 0.0f);
            mpHarmonicsSlider[s]->setOverlayStrip (on ? mHarmonicsDestroyScale : mHarmonicsScale, 45, false);
            mpHarmonicsSlider[s]->repaint();
            return;
        }
        if (button == mpFlyCaseUp[s] || button == mpFlyCaseDown[s])
        {
            const bool down = button == mpFlyCaseDown[s];
            const int state = miPanelState[s];
            // The fly case's two buttons serve whichever list is open: rooms start at arrow 0,
            // cabinets at 2 and microphones at 4. With cabinets open, the down button becomes
            // arrow 3, the next cabinet. The closed browser and the information panel have no
            // arrows and give -1.
            const int first = state == 1 ? 0 : state == 2 ? 2 : state == 4 ? 4 : -1;
            if (first >= 0)
                arrowClicked (s, first + (down ? 1 : 0));
            return;
        }
        if (button == mpChangeRoomButton[s])
        {
            // The room list is filled before its panel appears, so that it does not open with old
            // content.
            updateBrowserList (s, 1);
            showBrowserPanel (s, 1);
            return;
        }
        // Panel state 0 closes the browser. The back button below returns from the information
        // panel, state 3, to the cabinet list, state 2.
        if (button == mpCloseRackButton[s])
            return showBrowserPanel (s, 0);
        if (button == mpInfoBackButton[s])
            return showBrowserPanel (s, 2);
        // Rows are counted from 1 as in cabinetInfoClicked and favouriteClicked; row 2 is the
        // selected cabinet.
        for (int row = 1; row <= 3; ++row)
        {
            if (button == mpFlycaseInfoButton[s][row])
                return cabinetInfoClicked (s, row);
            if (button == mpFlycaseFavButton[s][row])
                return favouriteClicked (s, row);
        }
    }
}

void ArcadeEditor::arrowClicked (int s, int arrow)
{
    // Within each pair the odd number means next and the even one previous.
    const bool next = arrow % 2 == 1;
    if (arrow <= 1)
    {
        auto* box = mpReverbTypeBox[s];
        if (!box->isEnabled() || !box->isVisible())
            return;
        const int id = stepId (box->getSelectedId(), next);
        // The box reports the change later, from the message loop, and reverbBoxChanged then
        // writes the parameter. The list is scrolled at once, here, because that handler does not
        // do it.
        box->setSelectedId (id, juce::sendNotificationAsync);
        scrollRoomList (s, next ? -1 : 1);
        // Linked, side B follows side A's room in both directions.
        if (s == 0 && mpProcessor->isPairLinked (0))
        {
            // Side B gets A's new id rather than a step from its own, so both end on the same room
            // even if they differed before.
            mpReverbTypeBox[1]->setSelectedId (id, juce::sendNotificationAsync);
            scrollRoomList (1, next ? -1 : 1);
        }
    }
    else if (arrow <= 3)
    {
        // The position counts from 0 and the box ids from 1, so the current entry has id p + 1. At
        // position 4 the next entry is id 6 and the previous one id 4.
        const int p = miListPosition[s];
        mpCabBox[s]->selectItemId (next ? p + 2 : p, juce::sendNotificationAsync);
    }
    else
    {
        auto* box = mpMicBox[s];
        if (!box->isEnabled() || !box->isVisible())
            return;
        // No scrolling here, unlike the rooms: microphoneBoxChanged works out the direction itself
        // when the change arrives.
        box->setSelectedId (stepId (box->getSelectedId(), next), juce::sendNotificationAsync);
    }
}

void ArcadeEditor::linkClicked()
{
    const bool linked = mpLinkButton->getToggleState();
    // The button has already flipped, so its state is the wanted link. It is stored first, as the
    // code that follows and the handlers it calls ask the processor whether the pair is linked.
    mpProcessor->setPairLinked (0, linked);
    // Side B's browser takes A's position on linking and on unlinking alike.
    miListPosition[1] = miListPosition[0];
    if (linked)
    {
        // The copy goes from channel 0 to channel 1. The pan is set after it, so that the mirrored
        // value is the one that stays.
        mpProcessor->copyChannelSettings (0, 1, true);
        // Side B takes the mirror image of side A's pan; unlinking leaves it.
        mpOutputPan[1]->setValue (mpOutputPan[0]->getMaximum() - mpOutputPan[0]->getValue(),
                                  juce::sendNotificationSync);
    }
    // The scale itself does not change. The call lays the page out again for the new link state;
    // guiSizeNeedsWarning likewise counts a linked page at half the width.
    setGuiScale (mfGuiScale);
}

void ArcadeEditor::convertClicked()
{
    // Listener and timer are stopped before the mode changes, so that no second click or timer
    // tick works on this page while it is being left. The flag records why the timer stands still.
    mpConvertButton->removeListener (this);
    stopTimer();
    mbTimerStoppedForConversion = true;
    mpProcessor->setArcadeMode (false, false);
}

//==============================================================================
void ArcadeEditor::saveClicked()
{
    // Looks at all channels of the processor, not just the two sides shown here. A single cabinet
    // with location 1, the online one, is enough to refuse; a user impulse is not.
    bool onlineCabinet = false;
    for (int c = 0; c < mpProcessor->miNumChannels; ++c)
    {
        const auto item = mpProcessor->getCabSelected (c);
        onlineCabinet = onlineCabinet || (item.isCabinet && item.location == 1);
    }
    if (onlineCabinet)
    {
        showDialog (pagecommon::makeSaveRefusalWindow (kSaveRefusalText), kWindowPlain);
        return;
    }
    if (mpPresetManager == nullptr)
        return;
    // The page's own part of saving is handed over as a callback, so presetSaved needs no call
    // from here.
    pagecommon::savePresetAs (*this, *mpPresetManager, [this] { presetSaved(); });
}

void ArcadeEditor::presetSaved()
{
    const auto folder = mpPresetManager->getPresetFolder();
    // The configuration is written only when the user saved into another folder than before.
    if (folder != msPresetFolder)
    {
        msPresetFolder = folder;
        mpProcessor->saveConfig();
    }
    const auto file = mpPresetManager->getPresetFile();
    mpPresetComboBox->setCurrentFile (file);
    // The folder is read again so that a newly created file appears in the list. The display name
    // is set afterwards and so is what the box ends up showing.
    mpPresetComboBox->refreshFileList();
    const auto name = presetDisplayName (file);
    mpPresetComboBox->setText (name, juce::sendNotificationAsync);
    mbPresetMarkShown = false;
    mpPresetComboBox->setTooltip (name.length() > 15 ? name : juce::String());
}

// Compares the preset as stored with the processor's present state and returns at the first
// difference. The checks on the whole preset come first, then the parameters and the cabinet of
// each channel.
bool ArcadeEditor::isPresetModified() const
{
    if (mpPresetManager == nullptr)
        return false;
    const auto& preset = mpPresetManager->getCurrentPreset();
    const int version = preset.formatVersion;
    const int n = mpProcessor->miNumChannels;
    // From format 3 on, the number of channels must match exactly. An older preset is not asked
    // for its count: one or two channels fit it, and a third counts as a change.
    if ((version >= 3 && n != preset.instanceCount) || (version < 3 && n > 2))
        return true;
    if (mpPresetManager->globalParametersDiffer() || mpPresetManager->mixerParametersDiffer())
        return true;

    for (int i = 0; i < n && i < kMaxChannels; ++i)
    {
        // For a format below 3, instance 0 is the reference for each channel; from 3 on, each
        // channel has its own.
        const int instance = version < 3 ? 0 : i;
        for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
        {
            // The cabinet is left out because it is compared by name or path further down instead
            // of by its catalogue value. Inactive parameters do not count as changes.
            if (d == kDescMikingCabinet || !mpProcessor->isParameterActive (d))
                continue;
            // Both values are normalised, so the tolerance is too: half a step divided by the
            // range. With a step of 1 and a range of 100, a difference up to 0.005 passes as
            // rounding.
            const auto& descriptor = gParameterDescriptors[d];
            JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
            const double current = mpProcessor->getParameter (hostIndexOf (i, d));
            JUCE_END_IGNORE_WARNINGS_GCC_LIKE
            if (std::abs ((double)preset.values[instance][d] - current) > 0.5 * descriptor.step / descriptor.range)
                return true;
        }
        // A preset keeps a cabinet as mode 0 and a user impulse as any other mode.
        const auto entry = mpProcessor->getCabSelected (i);
        const bool presetHoldsCabinet = preset.cabinetModes[instance] == 0;
        if (presetHoldsCabinet != entry.isCabinet)
            return true;
        // The meaning of this text depends on the mode: a name for a cabinet, a file path for a
        // user impulse. The modes have been found equal above, so comparing like with like is
        // assured.
        const auto& stored = preset.cabinetNames[instance];
        if (entry.isCabinet)
        {
            // The stored name may carry an extension that the list entry lacks. It is cut at its
            // first dot, so "Room.wav" is compared as "Room".
            const int dot = stored.indexOfChar ('.');
            if ((dot >= 0 ? stored.substring (0, dot) : stored) != entry.name)
                return true;
        }
        else if (stored != entry.path)
            return true;
    }
    return false;
}

void ArcadeEditor::updatePresetModifiedMark()
{
    // Until a preset has been chosen on this page there is nothing to compare with, and during
    // loading the values are half old, half new.
    if (mbPresetLoading || !mbPresetChosen || mpPresetManager == nullptr)
        return;
    const bool modified = isPresetModified();
    const auto name = presetDisplayName (mpPresetManager->getPresetFile());
    // The text is touched only when the state changes, so repeated calls do not keep rewriting the
    // box. mbPresetMarkShown must therefore agree with the star on display.
    if (modified && !mbPresetMarkShown)
    {
        mpPresetComboBox->setText ("*" + name, juce::dontSendNotification);
        mbPresetMarkShown = true;
    }
    else if (!modified && mbPresetMarkShown)
    {
        mpPresetComboBox->setText (name, juce::dontSendNotification);
        mbPresetMarkShown = false;
    }
}

//==============================================================================
void ArcadeEditor::fadeRoomPicture (int s)
{
    if (mfGuiScale == 0.0f)
        return;
    const auto& picture = s == 0 ? mRoomPictureA : mRoomPictureB;
    // Before the first fade no front is recorded, and component 0 counts as the front.
    auto* front = mpFrontRoomPicture[s] != nullptr ? mpFrontRoomPicture[s] : mpRoomPictureComponent[s][0];
    auto* frontImage = dynamic_cast<juce::ImageComponent*> (front);
    auto* back =
        frontImage == mpRoomPictureComponent[s][0] ? mpRoomPictureComponent[s][1] : mpRoomPictureComponent[s][0];
    if (frontImage == nullptr || back == nullptr)
        return;
    if (back->getImage() != picture)
    {
        back->setImage (picture, juce::RectanglePlacement::stretchToFit);
        back->repaint();
    }
    // The place of the side's picture, taken before a cancelled animation
    // moves the pair to where it was headed.
    const auto place = frontImage->getBounds();
    // Cancelling with true lets a running animation jump to its end, so a quick second change
    // starts from full and zero opacity instead of somewhere between.
    mAnimator.cancelAnimation (frontImage, true);
    mAnimator.cancelAnimation (back, true);
    frontImage->setBounds (place);
    back->setBounds (place);
    // Both run for 200 ms over the same bounds, so only the opacity moves.
    mAnimator.animateComponent (frontImage, place, 0.0f, 200, false, 0.0, 0.0);
    mAnimator.animateComponent (back, place, 1.0f, 200, false, 0.0, 0.0);
    // The roles swap, so the next change loads its picture into the component that has just faded
    // out.
    mpFrontRoomPicture[s] = back;
}

// Changes the cabinet picture by means of two components, one shown and one hidden, and works out
// the page area the visible part of the new picture covers.
void ArcadeEditor::handOverCabinetPicture (int s, const CabinetDescription& description)
{
    if (mfGuiScale == 0.0f)
        return;
    mpCabHintLabel[s]->setText (description.CabName, juce::dontSendNotification);

    // miCabPictureShown is 0 or 1, so 1 minus it is the hidden component.
    auto* old = mpCabMenuComponent[s][miCabPictureShown[s]];
    auto* fresh = mpCabMenuComponent[s][1 - miCabPictureShown[s]];
    mAnimator.cancelAnimation (old, true);
    mAnimator.cancelAnimation (fresh, true);
    const auto image = description.CabImage;

    // The opaque box of the picture, in picture pixels.
    int minX = image.getWidth(), minY = image.getHeight(), maxX = 0, maxY = 0;
    if (image.isValid())
    {
        // Reads the pixels through one direct access that lasts for the scan. Each pixel is looked
        // at, so the cost grows with the size of the picture.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (pixels.getPixelColour (x, y).getAlpha() != 0)
                {
                    minX = juce::jmin (minX, x);
                    minY = juce::jmin (minY, y);
                    maxX = juce::jmax (maxX, x);
                    maxY = juce::jmax (maxY, y);
                }
    }
    mCabOpaqueBox[s] = {(float)minX, (float)minY, (float)(maxX - minX), (float)(maxY - minY)};

    // Turns picture pixels into page pixels. With a picture scale of 0.5 and a GUI scale of 0.5, k
    // is 0.25, and a pixel at 40 lies 10 to the right of the component's edge.
    const float k = mfCabPictureScale * mfGuiScale;
    // Taken from the component that is still hidden, so it has to be in its proper place already.
    const auto at = fresh->getPosition().toFloat();
    mCabBaseRect[s] = {at.x + k * (float)minX, at.y + k * (float)minY, k * (float)(maxX - minX),
                       k * (float)(maxY - minY)};
    const auto& active = mCabActiveRect[s];
    const auto& base = mCabBaseRect[s];
    // If the new box encloses the active one on all four sides, it becomes the active area at
    // once. Otherwise the old area stays, and the flag records that it reaches beyond the new
    // picture.
    if (base.getX() <= active.getX() && base.getY() <= active.getY() && base.getRight() >= active.getRight() &&
        base.getBottom() >= active.getBottom())
    {
        mCabActiveRect[s] = base;
        mbCabRectEnlarged[s] = false;
    }
    else
        mbCabRectEnlarged[s] = true;

    fresh->setImage (image, juce::RectanglePlacement::xMid | juce::RectanglePlacement::yBottom);
    // The new picture is shown before the old one is hidden, so that no gap appears between them.
    // The index changes last, as both components were picked by its old value.
    fresh->setVisible (true);
    old->setVisible (false);
    miCabPictureShown[s] = 1 - miCabPictureShown[s];
}

//==============================================================================
juce::PopupMenu ArcadeEditor::buildMenu() const
{
    juce::PopupMenu menu;
    pagecommon::addMainMenuItems (menu, {kMenuAbout, kMenuHotkeys, kMenuUserManual, kMenuCheckForUpdates,
                                         kMenuMyAccount, kMenuLogOut, kMenuPresetFolder, kMenuUserImpulseFolder});
    menu.addSeparator();
    juce::PopupMenu size;
    // The exact comparison of floats works because 0.5, 0.75 and 1.0 have exact binary forms. At
    // another scale no size is ticked.
    size.addItem (kMenuSizeSmall, "S", true, mfGuiScale == 0.5f);
    size.addItem (kMenuSizeMedium, "M", true, mfGuiScale == 0.75f);
    size.addItem (kMenuSizeLarge, "XL", true, mfGuiScale == 1.0f);
    menu.addSubMenu ("Change Size", size);
    menu.addSeparator();
    menu.addItem (kMenuSaveLogs, "Save logs...");
    return menu;
}

void ArcadeEditor::showMenu()
{
    // The menu does not block: the choice comes later as a call to handleMenuChoice.
    pagecommon::showMenuAsync (buildMenu(), *this, [this] (int itemId) { handleMenuChoice (itemId); });
}

void ArcadeEditor::handleMenuChoice (int itemId)
{
    switch (itemId)
    {
        case kMenuAbout:
            showDialog (std::make_unique<AboutWindow>(), kWindowPlain);
            break;
        case kMenuHotkeys:
            showDialog (std::make_unique<HotkeysWindow>(), kWindowPlain);
            break;
        case kMenuUserManual:
            platform::openUrlInBrowser (SimulationInterface::kUserManualUrl);
            break;
        case kMenuCheckForUpdates:
            // Reason and pending flag are set before the sign-in starts, so that its report finds
            // them in place.
            miConnectionCheckReason = 0;
            mbConnectionCheckPending = true;
            pagecommon::startSignInForCheck();
            // The contacting state, until the update panel exists: the
            // connection window, which closes itself when the check reports.
            showDialog (std::make_unique<CheckInternetWindow> (CheckInternetWindow::kModeContacting), kWindowPlain);
            break;
        case kMenuMyAccount:
            platform::openUrlInBrowser (gsStoreRootUrl.get() + "index.php?controller=my-account");
            break;
        case kMenuLogOut:
            showDialog (pagecommon::makeLogOutQuestion(), kWindowLogOut);
            break;
        case kMenuPresetFolder:
            if (mpPresetManager == nullptr)
                break;
            pagecommon::choosePresetFolder (*this, *mpPresetManager, *mpProcessor, msPresetFolder,
                                            [this] (const juce::String& folder)
                                            {
                                                mpPresetComboBox->setFolder (folder);
                                                // The mark follows a preset chosen in the new folder only.
                                                mbPresetChosen = false;
                                            });
            break;
        case kMenuUserImpulseFolder:
            pagecommon::chooseUserImpulseFolder (*mpProcessor);
            break;
        case kMenuSizeSmall:
        case kMenuSizeMedium:
        case kMenuSizeLarge:
            // Relies on the three size ids being consecutive, which turns them into 0, 1 and 2 for
            // S, M and XL.
            chooseGuiSize (itemId - kMenuSizeSmall);
            break;
        case kMenuSaveLogs:
            pagecommon::saveLogFileAs (*mpProcessor);
            break;
        default:
            break;
    }
}

//==============================================================================
void ArcadeEditor::setMonitorAreaOverride (std::optional<juce::Rectangle<int>> area)
{
    // An empty optional brings the real monitor area back. The setting counts for all open
    // editors.
    monitorAreaOverride() = area;
}

juce::Rectangle<int> ArcadeEditor::monitorArea() const
{
    if (monitorAreaOverride().has_value())
        return *monitorAreaOverride();
    return getParentMonitorArea();
}

bool ArcadeEditor::guiSizeNeedsWarning (int index, bool linked, juce::Rectangle<int> area)
{
    // The smallest size is accepted without a warning, whatever the screen.
    if (index != 1 && index != 2)
        return false;
    const float scale = guiScaleOfIndex (index);
    // The width of both sides together, halved for a linked pair, which needs the room of one side
    // only.
    int width = scaleCoordinate (kRoomWidthA + kRoomWidthB, scale);
    if (linked)
        width /= 2;
    const int height = scaleCoordinate (kDesignHeight, scale);
    // Leaves a tenth for what surrounds the page. On a screen 1920 wide, a page of 1800 counts as
    // 1980 and warns, while one of 1700 counts as 1870 and does not. Either direction is enough.
    return (double)width * 1.1 > (double)area.getWidth() || (double)height * 1.1 > (double)area.getHeight();
}

void ArcadeEditor::chooseGuiSize (int index)
{
    if (!juce::isPositiveAndBelow (index, 3))
        return;
    if (!guiSizeNeedsWarning (index, mpProcessor->isPairLinked (0), monitorArea()))
        return applyGuiSize (index);
    // The question is answered later, in answerGuiSizeWarning, so the wanted size has to be
    // remembered until then.
    miPendingGuiSize = index;
    showDialog (std::make_unique<PellamarYesNoMessageWindowLongButtons> (
                    "Size change warning", "Size change warning",
                    "The new size may be bigger than your screen size.\nAre you sure you want to change size ?", "No",
                    "Yes"),
                kWindowSizeQuestion);
}

void ArcadeEditor::answerGuiSizeWarning (int result)
{
    const int index = miPendingGuiSize;
    // Cleared before use, so one question can change the size only once. A result other than 1
    // leaves the present size.
    miPendingGuiSize = -1;
    if (result == 1 && index >= 0)
        applyGuiSize (index);
}

void ArcadeEditor::applyGuiSize (int index)
{
    const float scale = guiScaleOfIndex (index);
    // Page, processor and look-and-feel each hold the scale and have to agree. They are set before
    // setGuiScale lays the page out, so that the layout already finds the new value everywhere.
    mfGuiScale = scale;
    mpProcessor->mfGuiSizeRatio = scale;
    mpProcessor->miGuiSize = index;
    mpProcessor->saveConfig();
    mpLookAndFeel->mfScale = scale;
    setGuiScale (scale);
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    mpProcessor->beginParameterChangeGesture (0);
    mpProcessor->endParameterChangeGesture (0);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

//==============================================================================
void ArcadeEditor::setConnectionCheckOverride (ConnectionCheck check)
{
    // An empty function restores the real check.
    connectionCheckOverride() = std::move (check);
}

bool ArcadeEditor::runConnectionCheck()
{
    if (connectionCheckOverride())
        return connectionCheckOverride()();
    return checkConnection();
}

void ArcadeEditor::setStoreWindows (StoreWindows windows)
{
    // Replaces the three makers together; the ones left empty go back to the standard windows.
    storeWindows() = std::move (windows);
}

std::unique_ptr<PellamarDialogWindow> ArcadeEditor::makeStoreWindow (int kind)
{
    // Kind 0 is the login window, 1 the wait window, and other values mean the check-out window. A
    // maker that is set has the last word, even if it returns null, so callers have to test the
    // result.
    const auto& windows = storeWindows();
    const auto& make = kind == 0   ? windows.makeLoginWindow
                       : kind == 1 ? windows.makeWaitWindow
                                   : windows.makeCheckOutWindow;
    if (make)
        return make();
    if (kind == 0)
        return std::make_unique<VendariaLoginWindow> (VendariaLoginWindow::kModeWelcome);
    if (kind == 1)
        return std::make_unique<VendariaWaitWindow>();
    return std::make_unique<CheckOutWindow>();
}

void ArcadeEditor::queueStoreActions()
{
    gInternetInfosThread.startStoreLists();
}

void ArcadeEditor::storeClicked()
{
    // Leads to the store page in stages: connection, sign-in, store lists, page change. Where a
    // stage fails, the button is put back to off without a notification, so that this does not
    // count as another click.
    auto& button = *mpVendariaButton;
    if (!runConnectionCheck())
    {
        button.setToggleState (false, juce::dontSendNotification);
        return;
    }
    if (!gbSignedIn.load())
    {
        auto login = makeStoreWindow (0);
        if (login == nullptr)
        {
            button.setToggleState (false, juce::dontSendNotification);
            return;
        }
        if (mpModalManager != nullptr)
        {
            // The manager of the dialog before is marked as cancelled and let go before its window
            // is replaced below.
            mpModalManager->mbCancelled = true;
            mpModalManager = nullptr;
        }
        mpCurrentWindow = std::move (login);
        addAndMakeVisible (*mpCurrentWindow);
        mpCurrentWindow->centreAndFit (0.5, 0.5);
        int result = 0;
        {
            // The modal loop handles other messages too, and the page may be deleted during it.
            // The safe pointer then turns null, and the method must return without touching a
            // member. The scoped object tells the processor about the blocking loop for just as
            // long as it runs.
            juce::Component::SafePointer<ArcadeEditor> page (this);
            const VandrelProcess::ScopedBlockingModalLoop blocking (*mpProcessor);
            result = mpCurrentWindow->runModalLoop();
            if (page == nullptr)
                return;
        }
        if (mpCurrentWindow != nullptr)
            mpCurrentWindow->setVisible (false);
        // Closing the window is not enough: the result must be non-zero and the account really
        // signed in.
        if (result == 0 || !gbSignedIn.load())
        {
            button.setToggleState (false, juce::dontSendNotification);
            return;
        }
        UserAccount::fromAccountValues().save();
        queueStoreActions();
    }
    // With the lists already loaded the page can change at once. Otherwise loading is started and
    // onStoreInfoLoaded finishes the job.
    if (gInternetInfosThread.mbStoreInfoLoaded)
    {
        mpProcessor->requestEditorPage (true);
        return;
    }
    queueStoreActions();
    // Set even if no wait window can be made. onStoreInfoLoaded then finds neither that window nor
    // another dialog and asks for the store page itself.
    mbWaitWindowOpen = true;
    if (auto wait = makeStoreWindow (1))
    {
        mWaitWindow = wait.get();
        showDialog (std::move (wait), kWindowStoreWait);
    }
}

void ArcadeEditor::onStoreInfoLoaded()
{
    updateStoreButtonImages();
    // The images follow each report, but going on needs both the state 2 and the loaded flag.
    if (gInternetInfosThread.giStoreInfoState.load() != 2 || !gInternetInfosThread.mbStoreInfoLoaded)
        return;
    // Lists that arrive without the user waiting for them must not pull the page away. Clearing
    // the flag below makes the change happen once per wait.
    if (!mbWaitWindowOpen)
        return;
    mbWaitWindowOpen = false;
    // Only the wait window itself is ended: a dialog opened since stays.
    if (mWaitWindow != nullptr && mWaitWindow.getComponent() == mpCurrentWindow.get())
    {
        // Ended only if its modal state is still running. The page is asked for directly further
        // down only when the wait window no longer exists and no other dialog is open.
        if (mWaitWindow->isCurrentlyModal (false))
            mWaitWindow->exitModalState (1);
    }
    else if (mWaitWindow == nullptr && mpCurrentWindow == nullptr)
        mpProcessor->requestEditorPage (true);
}

void ArcadeEditor::cartClicked (int s)
{
    auto& button = *mpCartButton[s];
    const auto entry = mpProcessor->getCabSelected (s);
    auto& cart = mpProcessor->mCart;
    // Captures the cart by reference, so the second call below sees the cart as it is after the
    // change.
    auto inCart = [&]
    {
        for (const auto& item : cart)
            if (sameStoreId (item, entry.storeId))
                return true;
        return false;
    };
    // The button has already flipped, so its state is the user's wish: on means add, off means
    // remove.
    if (button.getToggleState())
    {
        // A cabinet already bought or already in the cart is not added again.
        if (!inCart())
            for (const auto& record : gInternetInfosThread.gaStoreCabItems)
                if (sameStoreId (record, entry.storeId))
                {
                    // The search ends at the matching record whether or not it is added. A cabinet
                    // missing from the store list leaves the cart unchanged.
                    if (!record.mbBought)
                        cart.add (record);
                    break;
                }
    }
    else
    {
        for (int i = 0; i < cart.size(); ++i)
            if (sameStoreId (cart.getReference (i), entry.storeId))
            {
                cart.remove (i);
                break;
            }
    }
    // The button follows the cart.
    const bool held = inCart();
    button.setToggleState (held, juce::dontSendNotification);
    button.setTooltip (held ? "Remove from cart" : "Add to cart");
    const bool any = !cart.isEmpty();
    mpViewCartButton->setVisible (any);
    mpCheckOutButton->setVisible (any);
}

juce::String ArcadeEditor::basketAddress() const
{
    auto url = gsStoreRootUrl.get() + "index.php?controller=pmFillBasket";
    // Both values are escaped as query parameters, so that a character such as & or + in them
    // cannot break up the address.
    url << "&email=" << juce::URL::addEscapeChars (gsRequestLogin.get(), true);
    url << "&pwdR=" << juce::URL::addEscapeChars (gsRequestPwdR.get(), true);
    const auto& cart = mpProcessor->mCart;
    if (!cart.isEmpty())
    {
        url << "&add=0";
        // The entries are numbered from 0. A cart with the ids 12 and 40 adds
        // "&add=0&id_0=12&id_1=40"; an empty cart adds none of this.
        for (int i = 0; i < cart.size(); ++i)
            url << "&id_" << i << "=" << cart.getReference (i).miId;
    }
    return url;
}

void ArcadeEditor::checkOutClicked()
{
    platform::openUrlInBrowser (basketAddress());
    showCheckOutWindow();
}

//==============================================================================
void ArcadeEditor::cabinetInfoClicked (int s, int row)
{
    // The view keeps the results locked until the method ends, which keeps the entry reference
    // below valid while its texts are copied.
    auto view = mpProcessor->mFilterThread.lockResults();
    if (view.mpFilteredItems == nullptr)
        return;
    // Each row has its own position in the list, the middle one being the selected cabinet.
    const int q = row == 1 ? miRow1Position[s] : row == 2 ? miListPosition[s] : miRow3Position[s];
    const int inMaster = view.mpFilteredItems->size();
    const int inFavourites = view.mpFilteredFavourites != nullptr ? view.mpFilteredFavourites->size() : 0;
    if (!juce::isPositiveAndBelow (q, inMaster + inFavourites))
        return;
    // Items and favourites form one list, favourites last. With 10 items and 3 favourites,
    // position 11 is the second favourite. The range check above also refuses a position of -1.
    const auto& entry =
        q < inMaster ? view.mpFilteredItems->getReference (q) : view.mpFilteredFavourites->getReference (q - inMaster);
    mpInfoCabTitle[s]->setText (entry.name, juce::dontSendNotification);
    mpInfoCabStudio[s]->setText (entry.studio.isNotEmpty() ? "by " + entry.studio : juce::String(),
                                 juce::dontSendNotification);
    mpInfoDescription[s]->setText (entry.description, false);
    showBrowserPanel (s, 3);
}

void ArcadeEditor::favouriteClicked (int s, int row)
{
    auto& button = *mpFlycaseFavButton[s][row];
    button.setTooltip (button.getToggleState() ? "Remove from favorites" : "Add to favorites");
    auto& filter = mpProcessor->mFilterThread;
    {
        auto view = filter.lockResults();
        CabinetListItem entry;
        // The middle row is the selected cabinet and comes from the processor, so it is found even
        // if the filters no longer list it. The outer rows are looked up as its neighbours.
        if (row == 2)
            entry = mpProcessor->getCabSelected (s);
        else
        {
            if (view.mpFilteredItems == nullptr)
                return;
            const int inMaster = view.mpFilteredItems->size();
            const int n = inMaster + (view.mpFilteredFavourites != nullptr ? view.mpFilteredFavourites->size() : 0);
            // An empty list has to be stopped here, as wrapPosition needs at least one entry.
            if (n == 0 || miListPosition[s] < 0)
                return;
            // Row 1 is the entry before the selected one, row 3 the one after. With 13 entries and
            // position 0, row 1 wraps to 12, the last favourite.
            const int q = wrapPosition (miListPosition[s] + (row == 1 ? -1 : 1), n);
            entry = q < inMaster ? view.mpFilteredItems->getReference (q)
                                 : view.mpFilteredFavourites->getReference (q - inMaster);
        }
        if (!entry.valid)
            return;
        // Changed and saved while the view is still held, so that what is written is the list with
        // this change in it.
        filter.toggleFavourite (entry);
        if (view.mpFavourites != nullptr)
            saveFavouritesOfCurrentAccount (*view.mpFavourites);
    }
    // Every processor's browser filters again; the view is released first,
    // since their listeners take browser locks of their own.
    SyncEventHandler::callListeners();
}

void ArcadeEditor::filterClicked (juce::Button* button)
{
    auto& filter = mpProcessor->mFilterThread;
    const bool on = button->getToggleState();
    // Type 0 is guitar and 1 is bass; location 0 is the computer and 1 is online.
    if (button == mpGuitarToggle || button == mpBassToggle)
        filter.setTypeFilter (button == mpGuitarToggle ? 0 : 1, on);
    else if (button == mpComputerToggle)
        filter.setLocationFilter (0, on);
    else
    {
        // A connection is needed only to switch the online filter on; it can be switched off
        // without one. After a failed check no filter has changed, so the method leaves without
        // asking for an update.
        if (on && !runConnectionCheck())
        {
            // The toggle keeps showing the filter as it is, and stays switchable.
            button->setToggleState (filter.getLocationFilter (1), juce::dontSendNotification);
            return;
        }
        filter.setLocationFilter (1, on);
    }
    filter.requestUpdate (true);
}

void ArcadeEditor::clearSearchClicked()
{
    const auto idle = getInterfacePicture ("arcade_search_idle.png");
    mpClearButton->setOffOnImages (idle, idle);
    // The field is emptied without a notification, so the filter does not hear of it and its
    // search text is cleared separately below.
    mpSearchField->setText ({}, false);
    mpSearchField->repaint();
    auto& filter = mpProcessor->mFilterThread;
    filter.setSearchText ({});
    // Asked for last, so that the new list is already built without the search text.
    filter.requestUpdate (true);
}
