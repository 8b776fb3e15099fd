/*
 * Moves sound settings between the live processor and preset records. Capturing reads the host
 * parameters, cabinets and pair links into a Preset. Applying sends them back through the host
 * parameter calls, after setting the channel count, and ends by restarting the preview downloads.
 * Records of format 1 and 2 describe a single channel and are laid over a fixed two-channel mixer,
 * while later ones carry a count and one instance per channel. A binary image fills mCurrentPreset
 * as it is applied, an imported XML preset is copied there, and the comparison queries at the end
 * set that record against the processor.
 */
#include "presets/MainTreatment.h"

#include "core/Logging.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "core/StoredPaths.h"
#include "core/VandrelProcess.h"
#include "dsp/VandrelSimulationHP.h"
#include "platform/FileReplacement.h"
#include "platform/MessageBoxes.h"
#include "platform/SaveFileDialog.h"

#include <cmath>

namespace
{
// savePreset compares a channel's path with this extension to decide between storing a bare file
// name and storing the full path.
const char* const kCabinetDataExtension = ".obl";

// The fallback for stored values that are out of range. There is no bounds check, so d must be a
// descriptor index, not a host index of a later channel.
float defaultOf (int d)
{
    return gParameterDescriptors[d].normalisedDefault;
}

juce::String logName (const juce::File& file)
{
    return storedpath::fileNameOf (file.getFullPathName());
}

// Suspends a channel's impulse requests so that a whole channel posts one.
class ScopedRequestSuspension
{
public:
    // A channel index out of range or an empty engine slot leaves the pointer null, and the guard
    // then does nothing. With suspendFirst false nothing is suspended here, yet the destructor
    // still releases the engine.
    ScopedRequestSuspension (VandrelProcess& processor, int c, bool suspendFirst)
        : mpEngine (juce::isPositiveAndBelow (c, kMaxChannels) ? processor.mpSimulation[(size_t)c].get() : nullptr)
    {
        if (mpEngine != nullptr && suspendFirst)
            mpEngine->setSuspended (true);
    }
    // Releases the engine whatever state it was in before the guard, so two guards on one channel
    // must not be nested: the inner one would end the suspension of the outer one.
    ~ScopedRequestSuspension()
    {
        if (mpEngine != nullptr)
            mpEngine->setSuspended (false);
    }

private:
    // Not owned, and looked up once. The channel's engine has to stay in place until the guard
    // ends, so the channel count is set before a guard is built.
    VandrelSimulationHP* mpEngine;
};
} // namespace

MainTreatment::MainTreatment (VandrelProcess* processor) : mpProcessor (processor)
{
    writeLog (gsLogText, 1, "MainTreatment::MainTreatment");
}

MainTreatment::~MainTreatment()
{
    writeLog (gsLogText, 1, "MainTreatment::~MainTreatment");
}

const juce::StringArray& MainTreatment::getPresetFileFilters()
{
    static const juce::StringArray filters{"*.vdr", "*.preset", "*.pvm"};
    return filters;
}

void MainTreatment::setClamped (int hostIndex, float value)
{
    // A host index also encodes the channel, so it is turned back into a descriptor before the
    // default is looked up.
    const int d = descriptorOfHostIndex (hostIndex);
    // The negated form also catches NaN, for which both comparisons are false. A value beyond the
    // range is not pulled to its edge: 1.2 becomes the descriptor's default, not 1.0.
    if (!(value >= 0.0f && value <= 1.0f))
        value = defaultOf (d);
    mpProcessor->setParameterThroughHost (hostIndex, value);
}

bool MainTreatment::onlyFirstPairLinks (int product, int major, int minor, int patch)
{
    // With this plugin's product number, 2.0.10 passes, while 2.0.11 and 2.1.0 do not. A Preset
    // read from XML without version elements keeps -1 in all three numbers and passes too.
    return product == Preset::kProductThisPlugin && major <= 2 && minor <= 0 && patch <= 10;
}

juce::String MainTreatment::resolveCabinetFile (const juce::String& name, int mode, const juce::String& folder)
{
    auto& p = *mpProcessor;
    // Mode 0 asks for a catalogue cabinet. Another value such as 2 is looked up as a user impulse,
    // but without the stored folder.
    if (mode != 1)
        return p.findUserImpulseFile (mode != 0, name, {});
    auto path = p.findUserImpulseFile (true, name, folder);
    // Without a folder there is no path to build a second search from, so the empty result goes
    // back to the caller.
    if (path.isNotEmpty() || folder.isEmpty())
        return path;
    // A folder from another computer (often a Windows one, with "\"): look
    // for the file below the current user impulse folder.
    auto stem = folder;
    // Adds a separator only where the folder lacks one: "D:\IR" and "D:\IR\" with the name "Cab1"
    // both give "D:\IR\Cab1", to which the extensions are added.
    if (!stem.endsWithChar ('\\') && !stem.endsWithChar ('/'))
        stem << "\\";
    stem << name;
    // The order sets the precedence: when both a .vur and a .wav file of that name can be located,
    // the .vur file is used.
    for (const char* extension : {".vur", ".wav", ".aif", ".aiff"})
    {
        const auto found = p.locateUserImpulseFile (stem + extension);
        if (storedpath::isExistingFile (found))
            return found;
    }
    // Nothing was found, yet the result is not empty: it names the .wav file expected in the
    // stored folder. A caller must not take a non-empty path as proof that the file exists.
    return stem + ".wav";
}

//==============================================================================
void MainTreatment::savePreset (Preset& destination)
{
    writeLog (gsLogText, 1, "MainTreatment::savePreset ");
    auto& p = *mpProcessor;
    // Clears what an earlier capture left. If the slot held six channels and the processor now has
    // two, the other four go back to defaults instead of keeping old values.
    destination.reset();
    destination.product = Preset::kProductThisPlugin;
    destination.formatVersion = Preset::kWrittenFormatVersion;
    // For the global parameters the descriptor index is also the host index, so no channel mapping
    // is needed.
    for (int k = 0; k < kNumGlobalParams; ++k)
        destination.globals[k] = p.getParameter (k);
    const int count = juce::jlimit (0, kMaxChannels, p.miNumChannels);
    destination.instanceCount = count;
    destination.powerAmpLink = p.isPowerAmpLinked() ? 1 : 0;
    destination.softwareMajor = giVersionMajor;
    destination.softwareMinor = giVersionMinor;
    destination.softwarePatch = giVersionPatch;

    for (int c = 0; c < count; ++c)
    {
        // Starts after the globals, which have their own array. The cabinet is left out because it
        // is kept as a mode, a name and a path rather than as one value.
        for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
            if (d != kDescMikingCabinet)
                destination.values[c][d] = p.getParameter (hostIndexOf (c, d));

        const auto item = p.getCabSelected (c);
        const auto path = p.getChannelCabinetPath (c);
        // 0 stands for a cabinet and 1 for a user impulse, the same numbers the loading code and
        // resolveCabinetFile test.
        destination.cabinetModes[c] = item.isCabinet ? 0 : 1;
        destination.cabinetNames[c] = item.name;
        // A cabinet by its data file's name, a user impulse by its full path.
        destination.impulsePaths[c] =
            storedpath::extensionOf (path) == kCabinetDataExtension ? storedpath::fileNameOf (path) : path;
        // A link belongs to a pair and is taken at its even channel: channel 4 fills pairLinks[2].
        // With three channels, channel 2 still records pair 1.
        if (c % 2 == 0)
            destination.pairLinks[c / 2] = p.isPairLinked (c / 2) ? 1 : 0;
    }
    // Makes the record usable, since loadPreset refuses one that is still marked untouched.
    destination.untouched = false;
    writeLog (gsLogText, 1, "MainTreatment::~savePreset ");
}

void MainTreatment::applySingleChannelMixer()
{
    auto& p = *mpProcessor;
    // Comes first because the calls below address channel 1.
    p.setNumChannels (2, true);
    p.setParameterThroughHost (kDescInputLevel, defaultOf (kDescInputLevel));
    p.setParameterThroughHost (kDescOutputLevel, defaultOf (kDescOutputLevel));
    p.setPairLinked (0, true);
    p.setParameterThroughHost (hostIndexOf (1, kDescChannelOnOff), 0.0f);
    for (int c = 0; c < 2; ++c)
    {
        p.setParameterThroughHost (hostIndexOf (c, kDescChannelVolume), defaultOf (kDescChannelVolume));
        p.setParameterThroughHost (hostIndexOf (c, kDescChannelPan), 0.5f);
        p.setParameterThroughHost (hostIndexOf (c, kDescChannelSolo), 0.0f);
        p.setParameterThroughHost (hostIndexOf (c, kDescChannelMute), 0.0f);
    }
}

bool MainTreatment::loadPreset (const Preset* preset)
{
    auto& p = *mpProcessor;
    // Stays in scope until the function returns, so it covers the channel count, cabinet and
    // parameter changes below.
    const ScopedSuspendProcessing silence (p);
    writeLog (gsLogText, 1, "loadPreset ");
    // A compare slot that was never stored is still untouched, so recalling it ends here and
    // leaves the parameters as they are.
    if (preset == nullptr || preset->untouched)
        return false;
    const auto& pr = *preset;

    // A preset without a version element keeps -1 and is therefore treated as a single-channel one
    // too.
    if (pr.formatVersion <= 2)
    {
        applySingleChannelMixer();
        {
            const ScopedRequestSuspension requests (p, 0, true);
            auto name = pr.cabinetNames[0];
            int mode = pr.cabinetModes[0];
            // With no stored name, the channel's first user impulse stands in, and the mode has to
            // change with it so that the name is searched as a user impulse. If there is none
            // either, the empty name is passed on with its stored mode.
            if (name.isEmpty() && p.getUserImpulses (0).size() > 0)
            {
                name = p.getUserImpulses (0).getReference (0).CabName;
                mode = 1;
            }
            const auto path = resolveCabinetFile (name, mode, pr.impulsePaths[0]);
            p.restoreChannelCabinets (0, path, mode != 1);
            // The descriptor serves directly as the host index of channel 0. The loop includes the
            // global rows, taken from values[0] rather than from globals. Preset::readInstance
            // does not fill those rows, so for a preset read from XML they hold the defaults.
            for (int d = 0; d < kNumDescriptors; ++d)
                if (d != kDescMikingCabinet)
                    setClamped (d, pr.values[0][d]);
        }
    }
    else
    {
        const int count = pr.instanceCount;
        // Checked before anything is changed, because the count bounds the indices into the fixed
        // arrays. A preset without a count element still has -1 and is refused as well.
        if (count < 1 || count > kMaxChannels)
        {
            writeLogAlways (gsLogText, "loadPreset: instance count %d refused", count);
            return false;
        }
        p.setNumChannels (count, true);
        setClamped (kDescInputLevel, pr.globals[kDescInputLevel]);
        setClamped (kDescOutputLevel, pr.globals[kDescOutputLevel]);
        p.setArcadeMode (pr.globals[kDescArcadeMode] > 0.5f, true);
        // Only 1 links the power amps; the -1 of a missing element counts as unlinked.
        p.setPowerAmpLink (pr.powerAmpLink == 1, false);
        const bool firstPairOnly =
            onlyFirstPairLinks (pr.product, pr.softwareMajor, pr.softwareMinor, pr.softwarePatch);

        for (int i = 0; i < count; ++i)
        {
            if (i % 2 == 0)
            {
                const bool link = pr.pairLinks[i / 2] != -1 && pr.pairLinks[i / 2] != 0;
                // The link is set at the even channel, before the values of either channel in the
                // pair. When only the first pair may link, pair 1 (i = 2) and the later ones are
                // unlinked whatever the preset stores.
                p.setPairLinked (i / 2, firstPairOnly && i > 0 ? false : link);
            }
            // Built inside the loop, so each channel is released at the end of its own pass, once
            // its cabinet and parameters are set.
            const ScopedRequestSuspension requests (p, i, true);
            // In this layout impulsePaths holds what savePreset wrote, a cabinet's data file name
            // or a user impulse's full path. It is handed over as it is, without a search by name.
            if (pr.formatVersion >= 6 && pr.product == Preset::kProductThisPlugin)
            {
                auto reference = pr.impulsePaths[i];
                int mode = pr.cabinetModes[i];
                if (reference.isEmpty() && p.getUserImpulses (i).size() > 0)
                {
                    reference = p.getUserImpulses (i).getReference (0).CabPath;
                    mode = 1;
                }
                p.restoreChannelCabinets (i, reference, mode == 0);
            }
            else
            {
                // Here impulsePaths is used as a folder, and the file is found by combining it
                // with the name.
                auto name = pr.cabinetNames[i];
                int mode = pr.cabinetModes[i];
                if (name.isEmpty() && p.getUserImpulses (i).size() > 0)
                {
                    name = p.getUserImpulses (i).getReference (0).CabName;
                    mode = 1;
                }
                p.restoreChannelCabinets (i, resolveCabinetFile (name, mode, pr.impulsePaths[i]), mode == 0);
            }
            for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
                if (d != kDescMikingCabinet)
                    setClamped (hostIndexOf (i, d), pr.values[i][d]);
        }
    }
    // Runs once, after every channel has its cabinet; a refused preset does not get here.
    p.restartPreviewDownloads();
    return true;
}

bool MainTreatment::loadBinaryPreset (const BinaryPreset* image)
{
    auto& p = *mpProcessor;
    if (image == nullptr || image->untouched)
        return false;
    const auto& b = *image;
    // Formats 3 and 4 hold several instances, 1 and 2 a single channel. Any other number is
    // refused below, before mCurrentPreset or the processor changes.
    const bool instances = b.formatVersion == 3 || b.formatVersion == 4;
    const int count = b.getInstanceCount();
    if (!instances && b.formatVersion != 1 && b.formatVersion != 2)
        return false;
    if (instances && (count < 1 || count > kMaxChannels))
    {
        writeLogAlways (gsLogText, "loadBinaryPreset: instance count %d refused", count);
        return false;
    }

    // Placed after the checks, so a refused image does not suspend processing.
    const ScopedSuspendProcessing silence (p);
    mCurrentPreset.reset();
    auto& current = mCurrentPreset;
    // The value a field gives a descriptor, its default when it holds none.
    auto fieldValue = [&b] (int instance, int d)
    {
        const int code = BinaryPreset::codeOfDescriptor (d);
        // A descriptor without a code yields -1, which fails the range test at both call sites,
        // and the default is used.
        return code < 0 ? -1.0f : b.getLevelValue (instance, code);
    };
    // Besides returning the path and type of a channel's cabinet, this records mode, name and path
    // in mCurrentPreset, so each applied channel needs one call.
    auto cabinetOf = [&] (int i)
    {
        juce::String name;
        int type = b.getCabinetName (i, name);
        if (name.isEmpty() && p.getUserImpulses (i).size() > 0)
        {
            name = p.getUserImpulses (i).getReference (0).CabName;
            type = 1;
        }
        juce::String folder;
        b.getImpulsePath (i, folder);
        const auto path = resolveCabinetFile (name, type == 1 ? 1 : type, folder);
        current.cabinetModes[i] = type;
        current.cabinetNames[i] = name;
        // Keeps the resolved file path here, not the folder read from the image.
        current.impulsePaths[i] = path;
        return std::make_pair (path, type);
    };

    if (!instances)
    {
        applySingleChannelMixer();
        current.globals[kDescInputLevel] = defaultOf (kDescInputLevel);
        current.globals[kDescOutputLevel] = defaultOf (kDescOutputLevel);
        const auto [path, type] = cabinetOf (0);
        p.restoreChannelCabinets (0, path, type != 1);
        for (int d = 0; d <= kDescArcadeLevel; ++d)
        {
            if (d == kDescMikingCabinet)
                continue;
            float v = fieldValue (0, d);
            // setClamped would correct the value for the processor alone. It is corrected here
            // first so that mCurrentPreset records the same number.
            if (!(v >= 0.0f && v <= 1.0f))
                v = defaultOf (d);
            setClamped (d, v);
            current.values[0][d] = v;
        }
        // Column k goes to descriptor kDescChannelOnOff + k, so the five mixer descriptors must
        // stay consecutive, with volume fourth and pan fifth. Row 0 is the channel that is on, row
        // 1 the one that is off.
        const float mixer[2][5] = {{1.0f, 0.0f, 0.0f, defaultOf (kDescChannelVolume), 0.5f},
                                   {0.0f, 0.0f, 0.0f, defaultOf (kDescChannelVolume), 0.5f}};
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 5; ++k)
                current.values[c][kDescChannelOnOff + k] = mixer[c][k];
        // Releases channel 0 after its cabinet and parameters are set, as a guard built with
        // suspendFirst false would.
        if (auto* engine = p.mpSimulation[0].get())
            engine->setSuspended (false);
    }
    else
    {
        p.setNumChannels (count, true);
        current.instanceCount = count;
        for (int k : {kDescInputLevel, kDescOutputLevel})
        {
            // The global levels are read from instance 0.
            float v = b.getLevelValue (0, BinaryPreset::codeOfDescriptor (k));
            if (!(v >= 0.0f && v <= 1.0f))
                v = defaultOf (k);
            p.setParameterThroughHost (k, v);
            current.globals[k] = v;
        }
        const int linkRaw = b.getRaw (0, BinaryPreset::kCodePowerAmpLink);
        // A raw value other than 0 or 1 counts as unlinked.
        const int powerAmpLink = linkRaw == 0 || linkRaw == 1 ? linkRaw : 0;
        current.powerAmpLink = powerAmpLink;
        p.setPowerAmpLink (powerAmpLink == 1, false);
        const bool firstPairOnly =
            onlyFirstPairLinks (b.product, b.getRaw (0, BinaryPreset::kCodeSoftMajor),
                                b.getRaw (0, BinaryPreset::kCodeSoftMinor), b.getRaw (0, BinaryPreset::kCodeSoftPatch));
        for (int i = 0; i < count; ++i)
        {
            if (i % 2 == 0)
            {
                const bool linked = b.getRaw (i, BinaryPreset::kCodePairLink) > 0;
                p.setPairLinked (i / 2, firstPairOnly && i > 0 ? false : linked);
                current.pairLinks[i / 2] = linked ? 1 : 0;
            }
            // Suspends nothing itself, but releases the channel's engine at the end of each pass,
            // after its last parameter.
            const ScopedRequestSuspension requests (p, i, false);
            const auto [path, type] = cabinetOf (i);
            p.restoreChannelCabinets (i, path, type == 0);
            for (int d = kNumGlobalParams; d < kNumDescriptors; ++d)
            {
                if (d == kDescMikingCabinet)
                    continue;
                float v = fieldValue (i, d);
                if (!(v >= 0.0f && v <= 1.0f))
                    v = defaultOf (d);
                setClamped (hostIndexOf (i, d), v);
                current.values[i][d] = v;
            }
        }
    }
    p.restartPreviewDownloads();
    return true;
}

//==============================================================================
bool MainTreatment::saveFile (const juce::File& file)
{
    writeLog (gsLogText, 1, "MainTreatment::saveFile %s", logName (file).toRawUTF8());
    // The capture comes before the write and is not undone, so after a failed write mCurrentPreset
    // still holds the state just captured.
    savePreset (mCurrentPreset);
    // Written beside the old file and renamed over it: a failure keeps the old one.
    const bool written = mCurrentPreset.saveXml (file);
    writeLog (gsLogText, 1, "MainTreatment::~saveFile %s", logName (file).toRawUTF8());
    return written;
}

void MainTreatment::savePresetAs (std::function<void (bool)> done)
{
    platform::SaveFileRequest request;
    request.title = "save the preset as";
    request.filePatterns = "*.vdr";
    request.warnAboutOverwriting = true;
    // Prefers the current preset file if it still exists, then the preset folder, then no starting
    // point. juce::File expects an absolute path, so both strings are tested before one is built.
    const auto startAt = [this]
    {
        if (msPresetFile.isNotEmpty() && juce::File::isAbsolutePath (msPresetFile) &&
            juce::File (msPresetFile).exists())
            return juce::File (msPresetFile);
        return juce::File::isAbsolutePath (msPresetFolder) ? juce::File (msPresetFolder) : juce::File();
    }();
    request.startingPoint = startAt;

    // The callback holds this object as a plain pointer. The processor deletes its MainTreatment
    // when it is destroyed, so a live weak reference vouches for both.
    juce::WeakReference<VandrelProcess> processor (mpProcessor);
    platform::chooseFileToSaveAsync (request,
                                     [this, processor, done] (const juce::File& chosen)
                                     {
                                         bool ok = false;
                                         // The processor may have gone while the chooser was open.
                                         if (processor != nullptr && chosen != juce::File())
                                         {
                                             // Replaces an extension the user typed or adds a
                                             // missing one: "Lead" and "Lead.wav" both become
                                             // "Lead.vdr".
                                             const auto file = chosen.withFileExtension (".vdr");
                                             msPresetFile = file.getFullPathName();
                                             msPresetFolder = file.getParentDirectory().getFullPathName();
                                             ok = saveFile (file);
                                             if (!ok)
                                                 platform::showMessageBoxAsync ("Preset", "Cannot write file: " +
                                                                                              file.getFullPathName());
                                         }
                                         // Also called after a cancel or when the processor is
                                         // gone, with false, so the receiver must not assume that
                                         // the processor still exists.
                                         if (done)
                                             done (ok);
                                     });
}

void MainTreatment::choosePresetFolder (std::function<void (bool)> done)
{
    platform::FolderRequest request;
    request.title = "Please select your preset folder";
    request.startingPoint = juce::File::isAbsolutePath (msPresetFolder) ? juce::File (msPresetFolder) : juce::File();
    juce::WeakReference<VandrelProcess> processor (mpProcessor);
    platform::chooseFolderAsync (request,
                                 [this, processor, done] (const juce::File& chosen)
                                 {
                                     // An empty File means that the chooser was cancelled; the
                                     // folder then stays as it was.
                                     const bool ok = processor != nullptr && chosen != juce::File();
                                     if (ok)
                                         msPresetFolder = chosen.getFullPathName();
                                     if (done)
                                         done (ok);
                                 });
}

bool MainTreatment::importPresetFile (const juce::File& file)
{
    const ScopedLoadingFlag loading (*mpProcessor);
    const auto extension = storedpath::extensionOf (file.getFullPathName());
    bool ok = false;
    if (extension == ".preset")
    {
        BinaryPreset image;
        ok = image.readPresetFile (file) && loadBinaryPreset (&image);
    }
    else if (extension == ".pvm")
    {
        BinaryPreset image;
        ok = image.readPvm (file) && loadBinaryPreset (&image);
    }
    else if (extension == ".vdr")
    {
        juce::MemoryBlock content;
        // A .vdr file can be XML or binary, and the content decides. This parse only tells them
        // apart; Preset::readXml reads the file again for the values.
        const auto xml = platform::readFileContent (file, content)
                             ? parseSafeXml (textFromFileBytes (content.getData(), content.getSize()))
                             : nullptr;
        if (xml != nullptr)
        {
            Preset preset;
            ok = preset.readXml (file);
            if (ok)
            {
                loadPreset (&preset);
                // loadPreset leaves mCurrentPreset alone, so the copy is made here;
                // loadBinaryPreset fills it itself.
                mCurrentPreset = preset;
            }
        }
        else
        {
            BinaryPreset image;
            ok = image.readBinaryVdr (file) && loadBinaryPreset (&image);
        }
    }
    if (ok)
        msPresetFile = file.getFullPathName();
    return ok;
}

bool MainTreatment::storeCompareSlot (int flag)
{
    // 1 selects slot A, any other number slot B.
    savePreset (flag == 1 ? mComparePresetA : mComparePresetB);
    return true;
}

bool MainTreatment::recallCompareSlot (bool useA)
{
    // Set before the slot is applied, so it names the requested slot even when that slot was never
    // stored and the call returns false.
    mbCompareA = useA;
    return loadPreset (useA ? &mComparePresetA : &mComparePresetB);
}

//==============================================================================
void MainTreatment::getInstanceCabinet (int channel, int& mode, juce::String& name) const
{
    // A record of format 2 or lower describes one channel, so a query for any channel reads entry
    // 0. Otherwise the channel is clamped to the array.
    const int i = mCurrentPreset.formatVersion <= 2 ? 0 : juce::jlimit (0, kMaxChannels - 1, channel);
    mode = mCurrentPreset.cabinetModes[i];
    name = mCurrentPreset.cabinetNames[i];
}

float MainTreatment::getInstanceParameter (int channel, int descriptor) const
{
    const int i = mCurrentPreset.formatVersion <= 2 ? 0 : juce::jlimit (0, kMaxChannels - 1, channel);
    return mCurrentPreset.values[i][juce::jlimit (0, kNumDescriptors - 1, descriptor)];
}

bool MainTreatment::instanceCountDiffers() const
{
    const int channels = mpProcessor->miNumChannels;
    // The old formats store no count. They load as two channels, so only a processor with more
    // than two differs from them.
    return mCurrentPreset.formatVersion > 2 ? channels != mCurrentPreset.instanceCount : channels > 2;
}

bool MainTreatment::globalParametersDiffer() const
{
    for (int k = 0; k < kNumGlobalParams; ++k)
        if (mpProcessor->getParameter (k) != mCurrentPreset.globals[k])
            return true;
    return false;
}

bool MainTreatment::mixerParametersDiffer() const
{
    auto& p = *mpProcessor;
    const bool layered = mCurrentPreset.formatVersion > 2;
    for (int c = 0; c < juce::jmin (p.miNumChannels, kMaxChannels); ++c)
    {
        for (int d = kDescChannelOnOff; d <= kDescChannelPan; ++d)
            if (p.getParameter (hostIndexOf (c, d)) != mCurrentPreset.values[c][d])
                return true;
        if (c % 2 == 0)
        {
            const int link = mCurrentPreset.pairLinks[c / 2];
            // The old formats store no link; their layout links the pair, so an unlinked pair
            // counts as a change.
            const bool presetLinked = layered ? (link != -1 && link != 0) : true;
            if (p.isPairLinked (c / 2) != presetLinked)
                return true;
        }
    }
    return false;
}
