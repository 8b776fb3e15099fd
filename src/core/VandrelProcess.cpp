/*
 * Stores the host's parameters, passes each one to the engines of its channel and runs the audio
 * through them. A value enters by setParameter, is stored by applyParameterValue and reaches its
 * engine in setChannelAudioParameter under the callback lock, so engines change between blocks.
 * Audio takes the input level, is brought to 88.2 or 96 kHz by processAtChannelRate, goes through
 * the mixer and processChannel, and returns for the output level. Slow work, such as loading a
 * cabinet chosen by automation or deleting engines, waits for timers on the message thread. The
 * constructor leaves processing suspended; prepareToPlay must build the buffers before a block is
 * processed.
 */
#include "core/VandrelProcess.h"

#include "cabinets/BuiltInCabinets.h"
#include "cabinets/CabinetCatalogue.h"
#include "cabinets/ImpulseThread.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SharedHelpers.h"
#include "core/StateChunk.h"
#include "dsp/CFIRFilter.h"
#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/FftSetBySize.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbRooms.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "dsp/VandrelSimulationHP.h"
#include "network/StoreConfig.h"
#include "platform/DataFolders.h"
#include "platform/FileAttributes.h"
#include "platform/MainDisplay.h"
#include "platform/PluginLibrary.h"
#include "platform/SaveFileDialog.h"
#include "presets/MainTreatment.h"
#include "ui/store/UsersInfoFile.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cmath>

#if __has_include("dsp/VandrelPreviewSimuHP.h")
#include "dsp/VandrelPreviewSimuHP.h"
// The header is optional. Without it processPreview and setPreviewParam compile without their
// simulation calls, and a store preview runs through its two power amplifiers alone.
#define VANDREL_HAS_PREVIEW_SIMULATION 1
#else
#define VANDREL_HAS_PREVIEW_SIMULATION 0
#endif

namespace
{
constexpr const char* kProductName = "Vandrel Orbalune";
constexpr const char* kMakerFolderName = "Pellamar";
constexpr const char* kCommonFilesFolderName = "Common Files";
constexpr const char* kAsteriskLine = "*********************************************";
// The ids by which timerCallback tells its three timers apart. The editor timer runs while a
// rebuild is pending; prepareToPlay starts the other two, at 100 ms for the cleanup and 10 ms for
// deferred impulses.
constexpr int kEditorTimer = 0;
constexpr int kChannelCleanupTimer = 1;
constexpr int kDeferredImpulseTimer = 2;

// These are descriptor numbers, the same for every channel, not host indexes. A channel's host
// index is the descriptor number plus kParamsPerChannel times the channel, which is what
// hostIndexOf is used for below.
constexpr int kDescMikingOnOff = 9;
constexpr int kDescMikingCabinet = 10;
constexpr int kDescChannelOnOff = 68;
constexpr int kDescChannelPan = 72;

// The block size assumed when the host announces none, and the longest part
// the channels are prepared for; longer host blocks are processed in parts.
constexpr int kDefaultBlockSize = 1024;
// Bounds the buffers whatever the host announces: a host announcing 16384 samples gets engines and
// buffers for 8192, and processBlock then splits each full block in two.
constexpr int kMaxPreparedBlockSize = 8192;

// The supported host rate a host's rate stands for (within 1 Hz), else 0.
double supportedHostRate (double rate)
{
    // The entry itself is returned, not the host's figure, so callers can compare the result
    // exactly. For example 44099.5 gives 44100, while 44101 is a full 1 Hz away and gives 0.
    static constexpr double kRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
    for (double supported : kRates)
        if (std::abs (rate - supported) < 1.0)
            return supported;
    return 0.0;
}

// A rate in kHz with up to six significant digits and no trailing zeros (32, 44.1).
juce::String kiloHertzText (double rate)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%g", rate / 1000.0);
    return text;
}

// Host values are stored between 0 and 1: a value beyond is held at the
// nearer end, and a value that is not a number is refused (false).
bool sanitiseHostValue (float& value)
{
    // Has to come before the clamp: comparisons with NaN are false, so jlimit would pass it
    // through unchanged and it would be stored as a parameter. An infinite value needs no such
    // test, as the clamp holds it at 0 or 1.
    if (std::isnan (value))
        return false;
    value = juce::jlimit (0.0f, 1.0f, value);
    return true;
}

// The stages' optional views: the compressor's current gain for the gain
// reduction meter, the equaliser's band design and the reverb's custom room,
// each read where the stage keeps it.
template <typename Stage>
auto currentGainOf (const Stage& compressor, int) -> decltype ((float)compressor.mfCurrentGain)
{
    return (float)compressor.mfCurrentGain;
}

// Taken when the stage has no mfCurrentGain. Callers pass the literal 0, which fits int exactly,
// so this long overload is chosen only when the return type of the one above cannot be formed. A
// gain of 1 means no reduction and leaves the meter's minimum where it is.
template <typename Stage>
float currentGainOf (const Stage&, long)
{
    return 1.0f;
}

// The comma expression in the return type requires both getters to exist and yields bool. A stage
// lacking either one drops out here and falls to the long overload, without a compile error.
template <typename Stage>
auto bandDesignOf (Stage& equalizer, float (&frequency)[6], float (&q)[6], int)
    -> decltype (equalizer.getBandFrequency (0), equalizer.getBandQ (0), bool())
{
    for (int b = 0; b < 6; ++b)
    {
        frequency[b] = (float)equalizer.getBandFrequency (b);
        q[b] = (float)equalizer.getBandQ (b);
    }
    return true;
}

// Leaves both arrays untouched, so a caller must test the result before it uses them;
// writeBackEqualizerBands returns at once on false.
template <typename Stage>
bool bandDesignOf (Stage&, float (&)[6], float (&)[6], long)
{
    return false;
}

// Works by the same overload choice as the two views above. The order of the three values, delay,
// feedback, lowpass, is relied on by writeBackReverbRoom, which stores them in descriptors 37, 38
// and 39.
template <typename Stage>
auto customRoomOf (const Stage& reverb, float (&values)[3], int)
    -> decltype (reverb.mfDelay, reverb.mfFeedback, reverb.mfLowpass, bool())
{
    values[0] = (float)reverb.mfDelay;
    values[1] = (float)reverb.mfFeedback;
    values[2] = (float)reverb.mfLowpass;
    return true;
}

template <typename Stage>
bool customRoomOf (const Stage&, float (&)[3], long)
{
    return false;
}

// A folder path as the other code joins onto it: with a trailing separator.
juce::String folderText (const juce::File& folder)
{
    // getFullPathName gives a folder without a separator at its end, so a file name appended
    // directly to that text would merge with the folder's own name.
    return folder.getFullPathName() + juce::File::getSeparatorString();
}

// Serves the system report. Formats that have no name here, LV2 and Unity among them, give an
// empty text, so the report's format line then names none.
const char* wrapperName (juce::AudioProcessor::WrapperType type)
{
    switch (type)
    {
        case juce::AudioProcessor::wrapperType_VST:
            return "VST";
        case juce::AudioProcessor::wrapperType_VST3:
            return "VST3";
        case juce::AudioProcessor::wrapperType_AudioUnit:
            return "AU";
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
            return "AU3";
        case juce::AudioProcessor::wrapperType_AAX:
            return "AAX";
        case juce::AudioProcessor::wrapperType_Standalone:
            return "StandAlone";
        case juce::AudioProcessor::wrapperType_Undefined:
        case juce::AudioProcessor::wrapperType_Unity:
        case juce::AudioProcessor::wrapperType_LV2:
        default:
            return "";
    }
}

void initialiseCryptographyOnce()
{
    // The instance count can rise from 0 to 1 many times while the library stays loaded, each time
    // a host removes its last instance and adds another. The flag belongs to the process, so the
    // set-up is not repeated then.
    if (gbCryptoLibraryInitialised)
        return;
    gbCryptoLibraryInitialised = true;
    OPENSSL_init_crypto (OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS,
                         nullptr);
}
} // namespace

//==============================================================================
VandrelProcess::VandrelProcess()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // The members are built in the order of their declaration, the filter
    // thread registering itself with the EventLoopCaller on the way.
    for (auto& unavailable : mbImpulseUnavailable)
        unavailable.store (true, std::memory_order_relaxed);

    // The first live instance creates the store configuration.
    if (giNumOfInstancesRunning == 0)
        StoreConfig::create();
    // The list runs from oldest to newest. releaseFileLogger depends on that order when it looks
    // for the newest remaining instance.
    gProcessorInstances.push_back (this);

    // An empty built-in list receives the two built-in cabinets.
    {
        // The list is shared by the instances of the process. Testing for emptiness under the lock
        // keeps two instances created at the same moment from adding the built-in pair twice.
        const juce::ScopedLock lock (gCabinetListLock);
        if (gCabinetList.isEmpty())
        {
            gCabinetList.add (makeBuiltInCabinet (kBuiltInCabinetCaldora));
            gCabinetList.add (makeBuiltInCabinet (kBuiltInCabinetMorvenna));
        }
    }
    // Every impulse thread reads the built-in banks through this source.
    gpBuiltInCabinetSource = &getBuiltInCabinetSource();

    // The configuration file sets the level again below.
    giLogLevel = 0;

    // The version numbers, from the version text.
    int major = 0, minor = 0, patch = 0;
    {
        juce::StringArray parts;
        parts.addTokens (gsVersionText, ".", "");
        if (parts.size() == 3 || parts.size() == 4)
        {
            major = giVersionMajor = parts[0].getIntValue();
            minor = giVersionMinor = parts[1].getIntValue();
            patch = giVersionPatch = parts[2].getIntValue();
        }
    }

    // Count the instance; the first initialises the cryptographic library.
    if (++giNumOfInstancesRunning == 1)
        initialiseCryptographyOnce();

    // The packed version, and the processor features; denormals are flushed on SSE2.
    miPackedVersion = packVersion (major, minor, patch);
    giSseLevel = getSseLevel();
    if (giSseLevel == 2)
        juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);

    // Folders, log file, system report and store addresses.
    setUpFolders();
    // The order of these calls matters. The log's path is built from the product folder that
    // setUpFolders stores, the report needs an open logger, and createUserFolders can log a
    // failure only once there is one.
    openLogFile();
    writeSystemReport();
    createUserFolders();
    {
        // The cabinet and cache paths are stored without a separator at the end, unlike the
        // folders stored by setUpFolders, so code that appends to these texts has to add one.
        const juce::File maker (gsMakerFolder.get());
        const auto cabinetFolder = maker.getChildFile (gsCabinetFolderName);
        gsCabinetDataFolder.set (maker.getChildFile (gsCabinetDataFolderName).getFullPathName());
        gsCabinetFolder.set (cabinetFolder.getFullPathName());
        gsCacheFolder.set (cabinetFolder.getChildFile ("Cache").getFullPathName());
        gsUsersFilePath.set (juce::File (gsUsersFolder.get()).getChildFile (gsUsersFileName).getFullPathName());
    }
    composeStoreAddresses();

    // Alone in the process: the shared workers start from scratch.
    if (giNumOfInstancesRunning == 1)
    {
        // This instance is already counted, so a count of 1 means that no other is alive. Setting
        // miRunStage to 0 is also what lets the constructor start the sign-in near its end; with a
        // second instance the stage is left alone and a running sign-in goes on.
        gInternetInfosThread.stopAndReset();
        gConnectThread.miRunStage = 0;
        gDownloadUpdateThread.resetRequests();
    }

    // Subscriptions to the shared workers and the broadcast list.
    gInternetInfosThread.addListener (this);
    // Each subscription made here has its removal in the destructor. A new one needs the same, or
    // a worker that outlives this processor would call into a destroyed object.
    gConnectThread.addListener (this);
    gDownloadUpdateThread.addListener (this);
    SyncEventHandler::addListener (this);

    // Page, command, level and meter state.
    mbStorePageRequested = false;
    mbShowWelcomeVendariaWindow = true;
    miPendingCommand = 0;
    mCabinetNotices.clear();
    {
        const juce::SpinLock::ScopedLockType lock (mMicSlotsLock);
        for (auto& row : mMicSlots)
            for (auto& slot : row)
                slot = MicSlotInfo();
    }
    // Set by hand because setParameterDefaults only fills the value arrays and derives no levels
    // from them. 0 dB goes with a gain of 1; equal gain and target mean that the first block
    // starts without a ramp.
    mfInputLevelDb = mfOutputLevelDb = 0.0f;
    mfInputGainTarget = mfOutputGainTarget = 1.0f;
    mfMeterPeak[0] = mfMeterPeak[1] = mfMeterPeak[2] = mfMeterPeak[3] = 0.0f;
    // The fifth meter keeps the smallest gain seen, so it rests at 1, no reduction. The four level
    // meters keep the largest sample and rest at 0.
    mfMeterPeak[4] = 1.0f;
    mPreviewCabinet.clear();
    for (auto& cabinet : mChannelCabinet)
        cabinet.clear();

    // Parameter defaults, then the engines of the two first channels.
    setParameterDefaults();
    miNumChannels = 2;
    miSelectedChannel = 0;
    // The trailing parentheses set each entry to false, so no pair starts linked. setParameter
    // tests this pointer for null before it looks up a pair.
    mbPairLinked.reset (new bool[kNumPairs]());
    // Built after the defaults because most engines receive a pointer to their channel's row of
    // values; whatever they read from it while being constructed is then a proper value.
    buildChannelEngines (0);
    buildChannelEngines (1);

    mpImpulseDisplay.reset (new int[kImpulseDisplayPoints]());
    chooseInitialGuiSize();

    // Presets and the configuration file.
    mpMainTreatment = std::make_unique<MainTreatment> (this);
    // The mode is taken from the default of parameter 2 first, so that it already agrees with the
    // parameter when loadConfig runs.
    mbEditorRebuildPending = false;
    mbArcadeMode = roundHalfEven (mfVandrelParam[2]) != 0;
    loadConfig();

    if (giLogLevel > 0)
        logPluginFolder();

    // The stored store account.
    {
        const auto usersFile = gsUsersFilePath.get();
        if (usersFile.isNotEmpty() && juce::File (usersFile).existsAsFile())
            readPrestashopInfosFile();
    }

    // The store's cabinets, when another instance has loaded them, and the
    // catalogue, which the first instance builds: the built-in cabinets, then
    // the installed ones.
    if (gInternetInfosThread.giStoreInfoState == 2)
        mFilterThread.setOnlineCabinets (gInternetInfosThread.maStoreCabinetDescriptions);
    rebuildEmptyCabinetCatalogue();
    copyCabinetCatalogue();

    // The browser's sources, under its results lock.
    {
        // The view holds the results lock to the end of this block. findCabSelectedToLoad takes
        // the same lock again on this thread, so it has to remain a lock that its owner can enter
        // twice.
        auto view = mFilterThread.lockResults();
        auto& usersFile = UsersInfoFile::getInstance();
        if (auto* user = usersFile.getCurrentUser())
            *view.mpStoredFavourites = user->favourites;
        // A new pass of the browser is requested only when setLocalCabinets returns true.
        if (mFilterThread.setLocalCabinets (gOfficialCabinets))
            mFilterThread.requestUpdate (false);
        for (int c = 0; c < miNumChannels; ++c)
            findCabSelectedToLoad (c);
    }

    // Only an instance created while no other lives (or after a log-out)
    // starts the sign-in.
    if (gConnectThread.miRunStage == 0)
    {
        gConnectThread.setCredentials (gsRequestLogin.get(), gsRequestPassword.get());
        gConnectThread.startSignIn();
    }

    // The browser's and the preview downloads' reports come to this processor.
    mFilterThread.addListener (this);
    mpPreviewDownloadThread = std::make_unique<DownloadThread> ("previewDownloadThread", 5);
    mpPreviewDownloadThread->addListener (this);

    // Silent until prepareToPlay resumes processing.
    suspendProcessing (true);

    // The browser thread starts as the last of the set-up, once its cabinet lists, the stored
    // favourites and its listener are in place.
    mFilterThread.startThread();
    UsersInfoFile::getInstance();
}

// Tears down in dependency order: first whatever could still call in (timers, browser thread,
// subscriptions), then engines and buffers, then the process-wide objects if no instance is left,
// and the logger close to the end so that the earlier steps can still write to it.
VandrelProcess::~VandrelProcess()
{
    // No longer a live instance; its workers stop before what they use goes.
    gProcessorInstances.remove (this);
    // The timer callbacks walk the engine arrays and move engines out of them, so the timers have
    // to be stopped before any engine is deleted.
    stopTimer (kEditorTimer);
    stopTimer (kChannelCleanupTimer);
    stopTimer (kDeferredImpulseTimer);
    mFilterThread.stop();
    writeLog (gsLogText, 1, "~VandrelProcess");

    gInternetInfosThread.removeListener (this);
    gDownloadUpdateThread.removeListener (this);
    gConnectThread.removeListener (this);
    SyncEventHandler::removeListener (this);
    mFilterThread.removeListener (this);
    if (mpPreviewDownloadThread != nullptr)
        mpPreviewDownloadThread->removeListener (this);

    // Channel engines (each stops its impulse thread) and channel lists.
    for (int c = 0; c < kMaxChannels; ++c)
        deleteChannelEngines (c);
    // Engines that another thread handed to retireChannelEngines and that the cleanup timer,
    // stopped above, had not yet collected.
    mRetiredEngines.clear();
    mbPairLinked.reset();
    for (auto& impulses : mUserImpulses)
        impulses.clear();
    freeFloatBuffer (mpCrossfadeRamp);
    miCrossfadeLength = 0;
    mpImpulseDisplay.reset();

    // Presets, resamplers and the store-preview engines.
    mpMainTreatment.reset();
    for (auto& resampler : mpUpsampler)
        resampler.reset();
    for (auto& resampler : mpDownsampler)
        resampler.reset();
    for (auto& powerAmp : mpPreviewPowerAmp)
        powerAmp.reset();
    mpPreviewSimulation.reset();

    // The preview download worker: missed time-outs are logged with the
    // stack and the worker is waited for, never cancelled.
    if (mpPreviewDownloadThread != nullptr)
    {
        if (mpPreviewDownloadThread->isThreadRunning())
            mpPreviewDownloadThread->stop (5000);
        mpPreviewDownloadThread.reset();
    }

    // The last instance leaves the process as it found it.
    if (--giNumOfInstancesRunning == 0)
    {
        giUserImpulseAlignMode = 1;
        // The shared workers are stopped before the lists and the catalogue are emptied, so that
        // they are not at work on them meanwhile.
        stopSharedWorkers();
        gInternetInfosThread.clearStoreLists();
        emptyCabinetCatalogue();
        if (gpUsersInfoFile != nullptr)
            gpUsersInfoFile->deleteCurrentUser();
        StoreConfig::destroy();
    }

    // By now this instance has left gProcessorInstances. Were it still in the list, the search for
    // a successor could choose the very logger that is about to be deleted.
    releaseFileLogger();
    // From here on, weak references to this processor read as null, while its members still exist.
    masterReference.clear();
}

//==============================================================================
void VandrelProcess::setUpFolders()
{
    // The folder texts belong to the process, and each new instance stores them again. Only the
    // maker and product folders are created here, the latter because the log file goes into it;
    // the users and common folders wait for createUserFolders, when a failure can be logged.
    const auto maker = platform::getApplicationDataRoot().getChildFile (kMakerFolderName);
    gsMakerFolder.set (folderText (maker));
    platform::createWritableFolder (maker);

    const auto product = maker.getChildFile (kProductName);
    gsProductDataFolder.set (folderText (product));
    gsUsersFolder.set (folderText (maker.getChildFile (gsUsersFolderName)));
    gsCommonFilesFolder.set (folderText (maker.getChildFile (kCommonFilesFolderName)));
    platform::createWritableFolder (product);
}

void VandrelProcess::openLogFile()
{
    const auto logFile = getLogFile();
    // Each live instance owns a logger on the same file, but only one of them is current at a
    // time. releaseFileLogger hands that role on when its owner goes.
    mpFileLogger = std::make_unique<juce::FileLogger> (logFile, "Vandrel Orbalune log");
    platform::clearReadOnly (logFile, false);
    // The newest instance's logger is the current one.
    setCurrentFileLogger (mpFileLogger.get());
}

void VandrelProcess::writeSystemReport()
{
    // The constructor runs this while the log level is still 0, before loadConfig sets it. The
    // lines therefore go through writeLogAlways, which takes no level.
    writeLogAlways (gsLogText, "Vandrel Orbalune v %s", gsVersionText);
    writeLogAlways (gsLogText, "Build Date %s",
                    juce::Time::getCompilationDate().toString (true, true, true, false).toRawUTF8());
    writeLogAlways (gsLogText, "%s", kAsteriskLine);
    writeLogAlways (gsLogText, "Operating System name : %s (%s)",
                    juce::SystemStats::getOperatingSystemName().toRawUTF8(),
                    juce::SystemStats::isOperatingSystem64Bit() ? "64-bit" : "32-bit");
    writeLogAlways (gsLogText, "Computer name : %s", juce::SystemStats::getComputerName().toRawUTF8());
    writeLogAlways (gsLogText, "CPU %s %s %i (%i) %i MHz", juce::SystemStats::getCpuVendor().toRawUTF8(),
                    juce::SystemStats::getCpuModel().trimStart().toRawUTF8(), juce::SystemStats::getNumPhysicalCpus(),
                    juce::SystemStats::getNumCpus(), juce::SystemStats::getCpuSpeedInMegahertz());
    writeLogAlways (gsLogText, "RAM size: %i", juce::SystemStats::getMemorySizeInMegabytes() + 1);

    // Gives the region and language a fallback when the system reports an empty text, so that the
    // line keeps its three fields.
    auto orDefault = [] (const juce::String& text, const char* fallback)
    { return text.isNotEmpty() ? text : juce::String (fallback); };
    writeLogAlways (gsLogText, "Language %s %s %s", juce::SystemStats::getDisplayLanguage().toRawUTF8(),
                    orDefault (juce::SystemStats::getUserRegion(), "US").toRawUTF8(),
                    orDefault (juce::SystemStats::getUserLanguage(), "en").toRawUTF8());
    writeLogAlways (gsLogText, "%s", kAsteriskLine);

    const juce::PluginHostType host;
    writeLogAlways (gsLogText, "Format : %s (64)", wrapperName (wrapperType));
    writeLogAlways (gsLogText, "Location: %s", platform::getPluginLibraryFile().getFullPathName().toRawUTF8());
    writeLogAlways (gsLogText, "Host name : %s", host.getHostDescription());
    writeLogAlways (gsLogText, "Num of instances running : %i", giNumOfInstancesRunning.load());
    writeLogAlways (gsLogText, "Host path : %s", juce::PluginHostType::getHostPath().toRawUTF8());
    writeLogAlways (gsLogText, "Host type : %s", host.getHostDescription());
    writeLogAlways (gsLogText, "%s", kAsteriskLine);
}

void VandrelProcess::createUserFolders()
{
    // A folder that cannot be created is reported and nothing more: construction goes on and the
    // processor still works on audio.
    if (!platform::createWritableFolder (juce::File (gsUsersFolder.get())))
        writeLogAlways (gsLogText, "Writing error in the directory '%s'!", gsUsersFolderName);
    if (!platform::createWritableFolder (juce::File (gsCommonFilesFolder.get())))
        writeLogAlways (gsLogText, "Writing error in the directory 'Common Files'!");
}

void VandrelProcess::composeStoreAddresses()
{
    // The built-in root stands unless the configuration file exists, parses as XML and has a
    // store-server element directly below its root element. If one of these fails, the built-in
    // root is used and nothing is logged.
    juce::String root = getBuiltInStoreRoot();
    juce::String extraParameters;

    const auto configFile = getStoreConfigFile();
    if (configFile.existsAsFile())
    {
        if (const auto document = juce::parseXML (configFile))
        {
            if (const auto* server = document->getChildByName ("store-server"))
            {
                // The element's text replaces the root exactly as written. The paths below are
                // appended without a separator, so this text has to end in a slash.
                root = server->getAllSubText();
                extraParameters = server->getStringAttribute ("url-extra-parameters");
                juce::String line = "   Custom Store server configuration: " + root;
                if (extraParameters.isNotEmpty())
                    line << " with params:" << extraParameters;
                writeLogAlways (gsLogText, "%s", line.toRawUTF8());
            }
        }
    }

    gsStoreRootUrl.set (root);
    gsStoreModulesUrl.set (root + "modules/pmLicenses/");
    juce::String api = root + "modules/pmLicenses/api.php?device=obl&ver=" + gsVersionText;
    // The address already carries its own query values, so extra parameters join with an
    // ampersand; without any, no stray ampersand is left at the end.
    if (extraParameters.isNotEmpty())
        api << "&" << extraParameters;
    gsStoreApiUrl.set (api);
}

void VandrelProcess::setParameterDefaults()
{
    // Covers the rows of channels not in use as well, so a channel added later finds its defaults.
    // The host array is indexed by host index, the audio array by channel and descriptor, hence
    // two loops.
    for (int p = 0; p < kNumHostParams; ++p)
        mfVandrelParam[p] = gParameterDescriptors[descriptorOfHostIndex (p)].normalisedDefault;
    for (auto& channel : mfAudioParam)
        for (int d = 0; d < kNumDescriptors; ++d)
            channel[d] = gParameterDescriptors[d].normalisedDefault;

    // Odd channels start hard right, so a new pair is spread left and right.
    for (int c = 1; c < kMaxChannels; c += 2)
        mfVandrelParam[hostIndexOf (c, 72)] = 1.0f;
}

// Fills only the empty slots, so calling it for a channel that already has engines leaves them and
// their state as they are. To replace a running set, makeChannelEngines builds a new one aside.
void VandrelProcess::buildChannelEngines (int c)
{
    // Offsets the array so that row[d] is this channel's host value of descriptor d, from 3 on.
    // row[0] to row[2] are the global values for channel 0 only, so an engine must not read
    // globals through this pointer.
    const RelaxedFloat* row = mfVandrelParam + kParamsPerChannel * c;
    if (mpPowerAmp[(size_t)c] == nullptr)
        mpPowerAmp[(size_t)c] = std::make_unique<PowerAmpSimulation> (this, row);
    if (mpSimulation[(size_t)c] == nullptr)
        mpSimulation[(size_t)c] = createChannelSimulation (this, row, c);
    if (mpEqualizer[(size_t)c] == nullptr)
        mpEqualizer[(size_t)c] = std::make_unique<SixBandEqualizer> (this, row);
    if (mpExciter[(size_t)c] == nullptr)
        mpExciter[(size_t)c] = std::make_unique<ExciterFilter> (this);
    if (mpCompressor[(size_t)c] == nullptr)
        mpCompressor[(size_t)c] = std::make_unique<Compressor> (this, row);
    if (mpReverb[(size_t)c] == nullptr)
        mpReverb[(size_t)c] = std::make_unique<ReverbSimulation> (this, row);
}

// Builds a complete set without touching the channel's slots. The caller can construct and prepare
// it while the old set keeps playing, since prepareEngines accepts engines that are not installed
// yet, then swap the two and give the old set to retireChannelEngines.
VandrelProcess::ChannelEngines VandrelProcess::makeChannelEngines (int c)
{
    const RelaxedFloat* row = mfVandrelParam + kParamsPerChannel * c;
    ChannelEngines engines;
    engines.powerAmp = std::make_unique<PowerAmpSimulation> (this, row);
    engines.simulation = createChannelSimulation (this, row, c);
    engines.equalizer = std::make_unique<SixBandEqualizer> (this, row);
    engines.exciter = std::make_unique<ExciterFilter> (this);
    engines.compressor = std::make_unique<Compressor> (this, row);
    engines.reverb = std::make_unique<ReverbSimulation> (this, row);
    return engines;
}

// Takes ownership of engines already removed from their channel. On the message thread they are
// destroyed as the parameter goes out of scope; on any other thread, or when there is no message
// manager, they are parked until deleteRemovedChannels runs from the cleanup timer.
void VandrelProcess::retireChannelEngines (ChannelEngines engines)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        return; // destroyed on return

    // Until the timer comes, the old impulse thread delivers no more results
    // for the channel.
    if (engines.simulation != nullptr)
        if (auto* thread = engines.simulation->getImpulseThread())
            thread->signalThreadShouldExit();
    const juce::ScopedLock lock (mRetiredEnginesLock);
    mRetiredEngines.push_back (std::move (engines));
}

// Does not check c, which has to lie in 0 to kMaxChannels - 1. Slots that are already empty do no
// harm, so the destructor can run it over all channels, used or not.
void VandrelProcess::deleteChannelEngines (int c)
{
    const auto slot = (size_t)c;
    mpPowerAmp[slot].reset();
    mpSimulation[slot].reset(); // stops the channel's impulse thread
    mpEqualizer[slot].reset();
    mpExciter[slot].reset();
    mpCompressor[slot].reset();
    mpReverb[slot].reset();
}

void VandrelProcess::chooseInitialGuiSize()
{
    miGuiSize = 1;
    mfGuiSizeRatio = 0.75f;
    const auto area = platform::getMainDisplayUsableArea();
    // Either measure is enough to choose the small size. A usable area of 1920 by 1040 keeps size
    // 1 at ratio 0.75; 1600 by 1200 is wide enough in height only and gets size 0 at 0.5. An empty
    // area, as without a display, also gives size 0.
    if (area.getWidth() < 1660 || area.getHeight() < 950)
    {
        miGuiSize = 0;
        mfGuiSizeRatio = 0.5f;
    }
}

void VandrelProcess::logPluginFolder()
{
    writeLog (gsLogText, 1, "Plugins list - start");
    // Lists the files beside the plug-in library without going into subfolders. They are sorted
    // because a directory search promises no particular order.
    auto files = platform::getPluginLibraryFile().getParentDirectory().findChildFiles (juce::File::findFiles, false);
    files.sort();
    for (const auto& file : files)
        writeLog (gsLogText, 1, "%s", file.getFileName().toRawUTF8());
    writeLog (gsLogText, 1, "Plugins list - end");
}

void VandrelProcess::stopSharedWorkers()
{
    // Reached only when the last instance goes, since other instances would still be using these
    // threads. Each worker is tested first, so one that was not started costs no wait.
    if (gInternetInfosThread.isThreadRunning())
        gInternetInfosThread.stop (1000);
    if (gDownloadUpdateThread.isThreadRunning())
        gDownloadUpdateThread.stop (1000);
    if (gConnectThread.isThreadRunning())
        gConnectThread.stop (1000);
}

// The current logger belongs to the newest instance. When that one goes, the
// newest remaining instance's logger takes over, so that the lines of the
// instances still alive keep reaching the log file.
void VandrelProcess::releaseFileLogger()
{
    // Held over both the hand-over and the deletion, so code that takes this lock to write a line
    // cannot meet a logger that is half replaced or already gone.
    const std::lock_guard<std::mutex> lock (gLogLock);
    // False when a newer instance owns the current logger. Then only this instance's own logger is
    // deleted and logging goes on as before.
    if (gpFileLogger == mpFileLogger.get())
    {
        juce::FileLogger* successor = nullptr;
        // Walks from the newest instance back and stops at the first that has a logger. With no
        // instance left the result is null, and JUCE then has no current logger.
        for (auto it = gProcessorInstances.rbegin(); it != gProcessorInstances.rend() && successor == nullptr; ++it)
            successor = (*it)->getFileLogger();
        gpFileLogger = successor;
        juce::Logger::setCurrentLogger (successor);
    }
    mpFileLogger.reset();
}

//==============================================================================
void VandrelProcess::copyCabinetCatalogue()
{
    // The copy is made outside the locks and swapped in under them: parameter
    // calls on host threads and the audio thread read the processor's copy.
    auto copy = gOfficialCabinets;
    {
        // The callback lock is taken before the catalogue lock. applyCabinetValue runs with the
        // callback lock held and takes the catalogue lock inside it, so the opposite order here
        // could deadlock.
        const juce::ScopedLock audioLock (getCallbackLock());
        const juce::ScopedLock catalogueLock (mCatalogueLock);
        // Swapping exchanges the contents without copying a record under the locks. The old list
        // is now in the outer variable and is freed after both locks are released.
        mOfficialCabinets.swapWith (copy);
        miNumOfficialCabinets = giNumOfficialCabinets;
    }
}

// Sets the browser's selected item of a channel from its cabinet parameter. It prefers an item
// from the browser's finished list; while there is none, it puts one together from the catalogue
// or the channel's user impulses. It changes no audio.
void VandrelProcess::findCabSelectedToLoad (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;

    // A cabinet parameter holds its list index divided by 1000, so 0.012 stands for index 12.
    // Rounding removes the float error that would make a plain cast give 11 in some cases.
    const int index = roundHalfEven ((double)(1000.0f * getParameter (hostIndexOf (c, 10))));
    auto view = mFilterThread.lockResults();

    if (mFilterThread.getPassState() == 2 && !view.mpAllItems->isEmpty())
    {
        for (const auto& item : *view.mpAllItems)
        {
            // An item has to match in location as well as index. 0 is also the location given to
            // the item built below, so both ways yield the same kind of item.
            if (item.location != 0 || item.catalogueIndex != index)
                continue;
            // In Arcade mode an entry that is not a cabinet is passed over, and the search then
            // ends in the item built below.
            if (mbArcadeMode && !item.isCabinet)
                continue;
            setCabSelected (item, c);
            return;
        }
    }

    CabinetListItem item;
    item.valid = true;
    item.location = 0;
    item.catalogueIndex = index;
    if (juce::isPositiveAndBelow (index, gOfficialCabinets.size()))
    {
        const auto& cabinet = gOfficialCabinets.getReference (index);
        item.isCabinet = true;
        item.name = cabinet.CabName;
        item.sizeIndex = cabinet.CabSize;
        item.sizeLabel = juce::isPositiveAndBelow (cabinet.CabSize, 30)
                             ? juce::String (gCabinetSizeNames[cabinet.CabSize])
                             : juce::String();
        item.instrumentType = cabinet.CabType;
        item.description = cabinet.CabDsc;
        item.studio = cabinet.Studio;
        item.categories = cabinet.CabCatgs;
    }
    else
    {
        item.isCabinet = false;
        item.instrumentType = 2;
        // Indexes past the official cabinets count on into the channel's own impulses: with 40
        // official cabinets, 42 is user impulse 2. An index beyond both lists leaves the item with
        // an empty name and path.
        const int userIndex = index - gOfficialCabinets.size();
        if (juce::isPositiveAndBelow (userIndex, mUserImpulses[c].size()))
        {
            item.name = mUserImpulses[c].getReference (userIndex).CabName;
            item.path = mUserImpulses[c].getReference (userIndex).CabPath;
        }
    }
    setCabSelected (item, c);
}

void VandrelProcess::setCabSelected (const CabinetListItem& item, int c)
{
    // -1 stands for the selected channel, here and in getCabSelected. Any other channel without a
    // slot is ignored here, while the getter answers it with the item of slot 0.
    if (c == -1)
        c = miSelectedChannel;
    if (juce::isPositiveAndBelow (c, kNumCabinetSlots))
        mCabSelected[c] = item;
}

CabinetListItem VandrelProcess::getCabSelected (int c) const
{
    if (c == -1)
        c = miSelectedChannel;
    return juce::isPositiveAndBelow (c, kMaxChannels) ? mCabSelected[c] : mCabSelected[0];
}

void VandrelProcess::fillMicSlots (int c, const CabinetDescription& record)
{
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots))
        return;
    // Built outside the lock and swapped in: a reader copies a name while it
    // holds the lock, and neither side allocates there.
    MicSlotInfo slots[kCabNumMicSlots];
    for (int slot = 0; slot < kCabNumMicSlots; ++slot)
    {
        auto& info = slots[slot];
        info.id = record.getMicId (slot);
        info.imageIndex = record.getMicPictureIndex (slot);
        info.name = info.shortName = record.getMicName (slot);
    }
    const juce::SpinLock::ScopedLockType lock (mMicSlotsLock);
    // Exchanges names without allocating. The lock is declared after the local array and so is
    // released before that array is destroyed, which means that the old names are freed outside
    // it.
    for (int slot = 0; slot < kCabNumMicSlots; ++slot)
        std::swap (mMicSlots[c][slot], slots[slot]);
}

void VandrelProcess::updateCabInfo (int c, const CabinetDescription& record)
{
    // A record of another type leaves the slots of the cabinet before in place, but the notice
    // below is still posted.
    if (record.CabType == kCabTypeGuitar || record.CabType == kCabTypeBass)
        fillMicSlots (c, record);
    postMicSlotsChanged (c);
}

void VandrelProcess::postMicSlotsChanged (int c)
{
    // Without an open editor, or for a channel that is not the selected one, the new slots are
    // stored and nobody is told.
    if (getActiveEditor() != nullptr && mpMainInterface != nullptr && c == miSelectedChannel)
        mEventHandler.postEvent (kEventMicSlotsChanged, -1);
}

MicSlotInfo VandrelProcess::getMicSlot (int c, int slot) const
{
    // Either index out of range gives an empty slot. The result is a copy, so the caller may keep
    // it after the lock is released.
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots) || !juce::isPositiveAndBelow (slot, kCabNumMicSlots))
        return {};
    const juce::SpinLock::ScopedLockType lock (mMicSlotsLock);
    return mMicSlots[c][slot];
}

void VandrelProcess::addImpulseUpdatedListener (ImpulseUpdatedListener* listener)
{
    mImpulseUpdatedListeners.push_back (listener);
}

void VandrelProcess::removeImpulseUpdatedListener (ImpulseUpdatedListener* listener)
{
    mImpulseUpdatedListeners.remove (listener);
}

void VandrelProcess::callImpulseUpdatedListeners (int c)
{
    // A copy is walked, so a listener can add or remove itself in its callback without disturbing
    // the loop. The change counts from the next call on.
    const auto toNotify = mImpulseUpdatedListeners;
    for (auto* listener : toNotify)
        listener->impulseUpdated (c);
}

void VandrelProcess::scanUserImpulseFolder()
{
    // The channel's user impulse lists are built with the user impulse files.
}

// Without force a call that changes nothing returns early; with it the editor is rebuilt and the
// configuration saved anyway. The mode is assigned directly as well because applyParameterValue
// ignores a global value equal to the stored one and would then leave mbArcadeMode untouched.
void VandrelProcess::setArcadeMode (bool on, bool force)
{
    if (on == mbArcadeMode && !force)
        return;
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    setParameterNotifyingHost (2, on ? 1.0f : 0.0f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    mbArcadeMode = on;
    requestEditorRebuild();
    saveConfig();
}

void VandrelProcess::requestEditorRebuild()
{
    // Requests made while one is pending merge into it, so several changes in a row cause one
    // rebuild. timerCallback clears the flag.
    if (mbEditorRebuildPending)
        return;
    mbEditorRebuildPending = true;
    startTimer (kEditorTimer, 100);
}

//==============================================================================
void VandrelProcess::updateStatusChanged (int)
{
    mEventHandler.postEvent (kEventUpdateCheckFinished, -1);
}

void VandrelProcess::downloadThreadStatusChanged (int)
{
    // Store previews are loaded into the preview engine with the store preview.
}

void VandrelProcess::storeInfoChanged (int status, int argument)
{
    {
        // The lock covers both the new list and the request for a pass over it, and it is released
        // before the event is posted.
        auto view = mFilterThread.lockResults();
        writeLogAlways (gsLogText, "IIS Status Arg1 = %i Arg2 = %i", status, argument);
        // The order of the two conditions matters: the list is handed over on each report, whereas
        // a new pass also needs the store information to have reached state 2.
        if (mFilterThread.setOnlineCabinets (gInternetInfosThread.maStoreCabinetDescriptions) &&
            gInternetInfosThread.giStoreInfoState == 2)
            mFilterThread.requestUpdate (false);
    }
    mEventHandler.postEvent (kEventStoreInfoLoaded, -1);
}

void VandrelProcess::connectionStatusChanged (int status)
{
    writeLogAlways (gsLogText, "CT status Arg1 = %i", status);
    mEventHandler.postEvent (kEventConnectionChanged, -1);
}

// After a browser pass the stored selections are replaced with the new items, so that they carry
// current details. This is left out while a store page is requested or the thread's state is not
// 0. Then an open editor is told that the lists changed.
void VandrelProcess::filterThreadUpdated (FilterThread* thread)
{
    if (thread == nullptr)
        return;

    auto view = thread->lockResults();
    if (!mbStorePageRequested && thread->getState() == 0)
    {
        for (int c = 0; c < miNumChannels; ++c)
        {
            for (const auto& item : *view.mpAllItems)
            {
                // Matched by name, not by index, and the first match wins. A channel whose cabinet
                // is not in the new list keeps its earlier item.
                if (item.name == mCabSelected[c].name)
                {
                    setCabSelected (item, c);
                    break;
                }
            }
        }
    }
    if (getActiveEditor() != nullptr)
        mEventHandler.postEvent (kEventBrowserListsRebuilt, -1);
}

void VandrelProcess::handleSyncEvent()
{
    mFilterThread.requestUpdate (true);
}

void VandrelProcess::timerCallback (int timerID)
{
    if (timerID == kChannelCleanupTimer)
    {
        deleteRemovedChannels();
        return;
    }

    if (timerID == kDeferredImpulseTimer)
    {
        postDeferredImpulseRequests();
        return;
    }

    // The editor's content is rebuilt once it has a frame; with none the
    // rebuild stays pending.
    if (timerID == kEditorTimer && mbEditorRebuildPending && mpMainInterface != nullptr)
    {
        mbEditorRebuildPending = false;
        stopTimer (kEditorTimer);
    }
}

//==============================================================================
juce::File VandrelProcess::getLogFile()
{
    return juce::File (gsProductDataFolder.get()).getChildFile (gsLogFileName);
}

// Asks for a target, adds the current parameter values to the log and copies the file there. A
// cancelled dialog returns before anything is written. The log itself stays open and in use.
void VandrelProcess::saveLogFileAs()
{
    const auto logFile = getLogFile();

    platform::SaveFileRequest request;
    request.title = "save the log file as";
    request.filePatterns = "*.log";
    request.warnAboutOverwriting = true;
    const auto documents = platform::getUserDocumentsFolder();
    if (documents.isDirectory())
        request.startingPoint = documents.getChildFile ("Orbalune");

    const auto target = platform::chooseFileToSave (request);
    if (target == juce::File())
        return;

    // Written before the copy, so that the saved file ends with the parameter values of this
    // moment.
    logParameters();

    // Has to be tested before the deletion below, which would otherwise remove the live log when
    // the user picks that very file.
    if (target == logFile)
    {
        platform::revealInFileManager (logFile);
        return;
    }

    if (!logFile.existsAsFile())
        return;
    // The dialog has already asked about overwriting. If the old file cannot be deleted, nothing
    // is copied and it stays as it was.
    if (target.exists() && !target.deleteFile())
        return;
    if (logFile.copyFileTo (target))
        platform::revealInFileManager (target);
}

//==============================================================================
const juce::String VandrelProcess::getName() const
{
    return kProductName;
}

bool VandrelProcess::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // The output is stereo in each accepted layout, so the block code has one special case to
    // handle: a mono input, whose samples are copied to the second channel.
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

// The result is in samples at the host's rate, as setLatencySamples expects. -1 marks an
// unsupported rate, and prepareToPlay uses exactly that to decide whether to disable processing,
// so a newly supported rate needs an entry here as well as in supportedHostRate.
int VandrelProcess::latencyForSampleRate (double sampleRate)
{
    switch (roundHalfEven (supportedHostRate (sampleRate)))
    {
        case 44100:
            return 22;
        case 48000:
            return 23;
        case 88200:
            return 20;
        case 96000:
            return 22;
        case 176400:
            return 64;
        case 192000:
            return 68;
        default:
            return -1;
    }
}

// Gives the rate at which the channels run, which is 88200 or 96000 for each supported host: 44100
// is doubled to 88200, 192000 is halved to 96000, and the two middle rates stay. An unsupported
// rate gives 0.
double VandrelProcess::channelRateForHostRate (double hostRate)
{
    const double rate = supportedHostRate (hostRate);
    if (rate == 44100.0 || rate == 48000.0)
        return rate * 2.0;
    if (rate == 176400.0 || rate == 192000.0)
        return rate / 2.0;
    return rate;
}

//==============================================================================
void VandrelProcess::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Any other rate leaves processing disabled and the audio untouched.
    const int latency = latencyForSampleRate (sampleRate);
    if (latency < 0)
    {
        mbRateDisabled = true;
        // Hosts may prepare repeatedly at the same rate, so the message is logged once for each
        // new unsupported rate. The value -1 means that no such rate is remembered.
        if (sampleRate != mdLastUnsupportedRate)
        {
            writeLogAlways (gsLogText,
                            "Orbalune processing is disabled because %s kHz sample rate is not supported.\n Supported "
                            "sample rates are 44.1 kHz, 48 kHz, 88.2 kHz, 96 kHz, 176.4 kHz and 192 kHz.",
                            kiloHertzText (sampleRate).toRawUTF8());
            mdLastUnsupportedRate = sampleRate;
        }
        // The framework silences the blocks of a suspended processor; resumed,
        // it hands them over and processBlock leaves them as they are.
        suspendProcessing (false);
        return;
    }

    const double rate = supportedHostRate (sampleRate);
    mbRateDisabled = false;
    // True only on the first supported rate after an unsupported one, so a normal start does not
    // log that processing was re-enabled.
    if (mdLastUnsupportedRate != -1.0)
    {
        mdLastUnsupportedRate = -1.0;
        writeLogAlways (gsLogText, "Orbalune has been re-enabled with a sample rate of %s kHz",
                        kiloHertzText (rate).toRawUTF8());
    }

    // No block runs while the engines and buffers change.
    suspendProcessing (true);

    // A block size the host does not give is taken as a usual one; larger
    // host blocks than the prepared size are processed in parts.
    mbMetersFresh = false;
    writeLogAlways (
        gsLogText, "PrepareToPlay : sampleRate = %i samplesPerBlock = %i numIntputChannels = %i numOutputChannels = %i",
        (int)sampleRate, samplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
    // A size of 0 or less gives 1024, 512 stays 512 and 16384 is held at 8192.
    const int preparedBlock =
        samplesPerBlock > 0 ? juce::jmin (samplesPerBlock, kMaxPreparedBlockSize) : kDefaultBlockSize;
    miHostBlockSize = preparedBlock;
    // Takes the exact supported rate, so a host that reports 44100.4 is treated as 44100 from here
    // on. prepareChannel also reads a value above 0 as the sign that the host rate is known.
    miHostSampleRate = (int)rate;

    // Every channel in use takes the new rate and asks for its impulse, of
    // the cabinet last chosen.
    applyDeferredCabinetChoices();
    for (int c = 0; c < juce::jmin (miNumChannels, kMaxChannels); ++c)
        prepareChannel (c);

    // Wait for those impulses.
    waitForChannelImpulses();

    setLatencySamples (latency);

    // The mode and the buffers at the channel rate, for the largest block.
    mbUpsampling = rate == 44100.0 || rate == 48000.0;
    mbDownsampling = rate == 176400.0 || rate == 192000.0;
    // The buffers are measured at the channel rate. For 512 host samples that is 1024 at 48 kHz,
    // 512 at 96 kHz and 257 at 192 kHz.
    int length = preparedBlock;
    if (mbUpsampling)
        length = 2 * preparedBlock;
    else if (mbDownsampling)
        length = preparedBlock / 2 + 1; // a block that completes a pair left open by the one before
    const int numChannels = juce::jlimit (1, 2, juce::jmax (getTotalNumOutputChannels(), getTotalNumInputChannels()));
    auto makeBuffer = [numChannels, length]
    {
        auto buffer = std::make_unique<juce::AudioBuffer<float>> (numChannels, length);
        buffer->clear();
        return buffer;
    };
    // At 88.2 and 96 kHz the channels work straight from the host's buffer, so no buffer for a
    // second rate is needed.
    if (mbUpsampling || mbDownsampling)
        mpRateBuffer = makeBuffer();
    else
        mpRateBuffer.reset();
    // This pointer also tells processChannels that the processor has been prepared; while it is
    // null, no channel is run.
    mpMixBuffer = makeBuffer();
    mpChannelBuffer = makeBuffer();

    // The crossfade ramp: room for the longest block, filled for each length.
    allocFloatBuffer (mpCrossfadeRamp, length);
    // If the allocation fails the capacity is 0 and updateCrossfadeRamp does nothing. Setting the
    // length to 0 below makes the next block fill the new buffer, even when it is as long as the
    // last one.
    miCrossfadeCapacity = mpCrossfadeRamp != nullptr ? length : 0;
    miCrossfadeLength = 0;

    // Resamplers are made once and kept.
    if (mbUpsampling || mbDownsampling)
    {
        // Each array holds one resampler for each audio channel, since a resampler carries filter
        // state from block to block. A call that finds them already made leaves them, and
        // resetDspState clears their state.
        for (auto* resamplers : {mpUpsampler, mpDownsampler})
            for (int i = 0; i < 2; ++i)
                if (resamplers[i] == nullptr)
                    resamplers[i] = ResamplerPtr (createHalfBandResampler().release());
    }

    // Comes after the resamplers exist and before processing resumes, so that no sound of an
    // earlier run leaks into the first block.
    resetDspState();

    // Channels removed while playing are deleted on the message thread.
    startTimer (kChannelCleanupTimer, 100);
    // Miking changes made off the message thread are posted from it.
    startTimer (kDeferredImpulseTimer, 10);

    suspendProcessing (false);
}

// Polls every 5 ms for at most 10 seconds, so that playback and offline renders start with the
// cabinets in place. It blocks the thread that called prepareToPlay. When time runs out this is
// logged and playback starts anyway.
void VandrelProcess::waitForChannelImpulses()
{
    // A channel waits only when its engine is prepared and has a cabinet to
    // compute: one without (its cabinet index beyond its list) gets no impulse.
    auto anyPending = [this]
    {
        for (int c = 0; c < juce::jmin (miNumChannels, kMaxChannels); ++c)
        {
            const auto* engine = mpSimulation[(size_t)c].get();
            // The three tests keep the wait from lasting forever on a channel that will get no
            // impulse: no engine, a cabinet marked unavailable, or an engine that has no FFT size
            // yet because it was not prepared.
            if (engine != nullptr && !mbImpulseUnavailable[c].load (std::memory_order_relaxed) &&
                engine->getFftSize() > 0 && !engine->mbNewImpulseReady)
                return true;
        }
        return false;
    };

    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (anyPending() && juce::Time::getMillisecondCounterHiRes() - start < 10000.0)
        juce::Thread::sleep (5);
    if (anyPending())
        writeLogAlways (gsLogText, "Timeout waiting for NewImpulseLoading");
}

// Does nothing while the host's rate is unknown. Channels created before playback are prepared
// later, by the loop in prepareToPlay.
void VandrelProcess::prepareChannel (int channel)
{
    if (!juce::isPositiveAndBelow (channel, kMaxChannels) || miHostSampleRate <= 0)
        return;

    const auto c = (size_t)channel;
    prepareEngines (mpPowerAmp[c].get(), mpSimulation[c].get(), mpEqualizer[c].get(), mpExciter[c].get(),
                    mpCompressor[c].get(), mpReverb[c].get());
}

// Takes plain pointers, so it serves installed engines and a set from makeChannelEngines alike,
// and skips those that are null. Each stage gets its rate before its parameters, because values
// computed from the parameters can depend on the rate.
void VandrelProcess::prepareEngines (PowerAmpSimulation* powerAmp, VandrelSimulationHP* engine,
                                     SixBandEqualizer* equalizer, ExciterFilter* exciter, Compressor* compressor,
                                     ReverbSimulation* reverb)
{
    if (miHostSampleRate <= 0)
        return;

    const double rate = channelRateForHostRate (miHostSampleRate);
    if (powerAmp != nullptr)
    {
        powerAmp->setSampleRate (rate);
        powerAmp->updateAllParameters();
    }
    if (engine != nullptr)
    {
        // The cabinet engine is given the host's block size and rate, unlike the other stages,
        // which get the channel rate.
        engine->setBlockSizeAndRate (miHostBlockSize, miHostSampleRate);
        engine->updateAllParameters();
    }
    if (equalizer != nullptr)
    {
        equalizer->setSampleRate (rate);
        equalizer->updateAllParameters();
    }
    if (exciter != nullptr)
        exciter->setSampleRate (rate);
    if (compressor != nullptr)
    {
        compressor->setSampleRate (rate);
        compressor->updateAllParameters();
    }
    if (reverb != nullptr)
    {
        reverb->setSampleRate (rate);
        reverb->updateAllParameters();
    }
}

// Clears what the stages remember of earlier audio and keeps their settings. Null engines are
// passed over, so it can run on channels that are only partly built.
void VandrelProcess::resetDspState()
{
    for (int c = 0; c < juce::jmin (miNumChannels, kMaxChannels); ++c)
    {
        const auto slot = (size_t)c;
        if (mpPowerAmp[slot] != nullptr)
            mpPowerAmp[slot]->reset();
        if (mpSimulation[slot] != nullptr)
            mpSimulation[slot]->clearOverlap();
        if (mpEqualizer[slot] != nullptr)
            mpEqualizer[slot]->reset();
        if (mpExciter[slot] != nullptr)
            mpExciter[slot]->reset();
        if (mpCompressor[slot] != nullptr)
            mpCompressor[slot]->reset();
        if (mpReverb[slot] != nullptr)
            mpReverb[slot]->reset();
        std::fill (std::begin (mfUnconvolvedHistory[c]), std::end (mfUnconvolvedHistory[c]), 0.0f);
    }

    if (mbUpsampling || mbDownsampling)
    {
        for (auto* resamplers : {mpUpsampler, mpDownsampler})
            for (int i = 0; i < 2; ++i)
                if (resamplers[i] != nullptr)
                    resamplers[i]->reset();
    }
    // Half-rate pairing starts afresh. If it went on, the first sample of a new run would be
    // paired with the last one of the run before.
    mbHalfRatePairPending = false;
    mfHalfRateCarry[0] = mfHalfRateCarry[1] = 0.0f;
}

// Engines and buffers are kept between runs; the next prepareToPlay replaces the buffers and the
// destructor frees what is left.
void VandrelProcess::releaseResources() {}

//==============================================================================
void VandrelProcess::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The flush-to-zero mode is per thread: the host's audio thread gets it here.
    const juce::ScopedNoDenormals noDenormals;

    // Untouched at an unsupported rate, silent while suspended.
    if (mbRateDisabled)
        return;
    // Tested after the rate flag, because an unsupported rate has to pass the audio through and
    // not silence it.
    if (isSuspended())
    {
        buffer.clear();
        return;
    }
    const int n = buffer.getNumSamples();
    const int numChannels = buffer.getNumChannels();
    if (n <= 0)
        return;

    // A mono input feeds both outputs.
    if (getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2 && numChannels >= 2 &&
        !buffer.hasBeenCleared())
        buffer.copyFrom (1, 0, buffer, 0, 0, n);

    // Input level and meters.
    // The editor frame tells whether an editor is open; the framework's own
    // question takes a lock the message thread holds while it builds one.
    mbMetersFresh = true;
    // Read once, so that the input and output meters of one block are either both updated or both
    // left, even if the editor closes in between.
    const bool metering = mpMainInterface != nullptr;
    // Applied before metering, so the input meter shows the level that enters the channels.
    applyLevel (buffer, n, mfInputGain, mfInputGainTarget);
    if (metering)
        updateMeterPeaks (1, buffer);

    // A host block longer than announced goes through in parts of the
    // prepared size, so the buffers never need to grow.
    const int longest = juce::jmax (1, miHostBlockSize);
    if (n <= longest)
    {
        processAtChannelRate (buffer, n);
    }
    else
    {
        // With a prepared size of 256, a block of 1000 samples runs as 256, 256, 256 and 232.
        // State kept in the engines and resamplers carries over from part to part, as it does
        // between host blocks.
        for (int start = 0; start < n; start += longest)
        {
            const int length = juce::jmin (longest, n - start);
            // Refers to the host's own samples from start on and copies none, so the results are
            // written straight into the host's buffer.
            juce::AudioBuffer<float> part (buffer.getArrayOfWritePointers(), numChannels, start, length);
            processAtChannelRate (part, length);
        }
    }

    // Output level and meters.
    applyLevel (buffer, n, mfOutputGain, mfOutputGainTarget);
    if (metering)
        updateMeterPeaks (2, buffer);
}

void VandrelProcess::processAtChannelRate (juce::AudioBuffer<float>& buffer, int n)
{
    const int numChannels = buffer.getNumChannels();

    if (!mbUpsampling && !mbDownsampling)
    {
        processChannels (buffer, n);
        return;
    }

    // Without its buffers or resamplers the method returns and leaves the audio as it came.
    if (mpRateBuffer == nullptr || numChannels < 1)
        return;
    auto& rateBuffer = *mpRateBuffer;
    const int resampled = juce::jmin (numChannels, rateBuffer.getNumChannels(), 2);
    for (int ch = 0; ch < resampled; ++ch)
        if (mpUpsampler[ch] == nullptr || mpDownsampler[ch] == nullptr)
            return;

    if (mbUpsampling)
    {
        for (int ch = 0; ch < resampled; ++ch)
            mpUpsampler[ch]->upsample (n, rateBuffer.getWritePointer (ch), buffer.getReadPointer (ch));
        processChannels (rateBuffer, 2 * n);
        for (int ch = 0; ch < resampled; ++ch)
            mpDownsampler[ch]->downsample (n, buffer.getWritePointer (ch), rateBuffer.getReadPointer (ch));
        return;
    }

    // Host samples are paired across blocks: an odd block leaves its last
    // sample's pair open for the next block, which completes it, so every
    // output sample of every block is produced.
    const bool midPair = mbHalfRatePairPending;
    // The number of channel-rate samples this block yields. It depends on whether the block before
    // left a pair open, so two blocks of the same odd length can differ by one.
    const int m = halfRateCount (midPair, n);
    for (int ch = 0; ch < resampled; ++ch)
        downsampleHostBlock (*mpDownsampler[ch], midPair, n, rateBuffer.getWritePointer (ch),
                             buffer.getReadPointer (ch));
    // A block of one sample may yield nothing at the half rate. The channels are then skipped, but
    // the loop below still has to produce that block's output sample.
    if (m > 0)
        processChannels (rateBuffer, m);
    for (int ch = 0; ch < resampled; ++ch)
        upsampleHostBlock (*mpUpsampler[ch], midPair, n, buffer.getWritePointer (ch), rateBuffer.getReadPointer (ch),
                           mfHalfRateCarry[ch]);
    // Updated only now, after both audio channels have gone down and up again with the same
    // starting state. Changed any earlier, the second channel would pair its samples differently
    // from the first.
    mbHalfRatePairPending = nextStartsMidPair (midPair, n);
}

// A changed level is ramped over the whole block, since a sudden step would click. gain is a
// reference to the stored value, so the next block starts where this one ended and, if the target
// stays, uses a constant gain.
void VandrelProcess::applyLevel (juce::AudioBuffer<float>& buffer, int n, float& gain, float target)
{
    if (target != gain)
    {
        buffer.applyGainRamp (0, 0, n, gain, target);
        if (buffer.getNumChannels() >= 2)
            buffer.applyGainRamp (1, 0, n, gain, target);
        gain = target;
    }
    else
    {
        buffer.applyGain (0, n, target);
    }
}

// In bypass the samples pass without levels, channels or meters. A mono input still has to reach
// both outputs, because the framework's own bypass would clear the second one. The
// double-precision version below follows the same rule.
void VandrelProcess::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (!mbRateDisabled && getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2 &&
        buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void VandrelProcess::processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer&)
{
    if (!mbRateDisabled && getTotalNumInputChannels() == 1 && getTotalNumOutputChannels() == 2 &&
        buffer.getNumChannels() >= 2)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void VandrelProcess::processChannels (juce::AudioBuffer<float>& buffer, int numSamples)
{
    if (mpMixBuffer == nullptr)
        return;
    // While a store page is requested, the preview engines replace the channel mix completely; the
    // two are not heard together.
    if (mbStorePageRequested)
    {
        processPreview (buffer, numSamples);
        return;
    }
    mMixer.process (buffer, numSamples);
}

void VandrelProcess::updateCrossfadeRamp (int length)
{
    // The ramp is refilled only when the length changes. Five samples give 0, 0.25, 0.5, 0.75 and
    // 1. A length beyond the capacity is refused, so the buffer is not overrun and the old ramp
    // stays.
    if (length == miCrossfadeLength || mpCrossfadeRamp == nullptr || length < 1 || length > miCrossfadeCapacity)
        return;
    // i / (n - 1), from exactly 0 to exactly 1; a one-sample block takes the new state at once.
    if (length == 1)
        mpCrossfadeRamp[0] = 1.0f;
    else
        for (int i = 0; i < length; ++i)
            mpCrossfadeRamp[i] = (float)i / (float)(length - 1);
    miCrossfadeLength = length;
}

// Runs one channel's chain in place: power amplifier, cabinet, equaliser, exciter, compressor,
// reverb. The first two come in four variants, depending on whether this channel's input
// transforms can be taken from another channel. A missing engine is skipped and the rest still
// run.
void VandrelProcess::processChannel (float* samples, int n, int channel)
{
    if (samples == nullptr || n <= 0 || !juce::isPositiveAndBelow (channel, kMaxChannels))
        return;

    updateCrossfadeRamp (n);
    // Convolving n samples with an impulse of length L yields n + L - 1 samples. The transform has
    // to hold them, or the end of the result would wrap round onto its start.
    const int fftSize = FftSetBySize::fftSizeFor (n + VandrelSimulationHP::kImpulseLength);
    // The sizes are powers of two, so the logarithm counts them; subtracting the smallest one's
    // gives an index that starts at 0.
    const int sizeIndex = log2OfPowerOfTwo (fftSize) - FftSetBySize::kMinSizeLog2;

    // Power amplifier and cabinet. Channels of one side get the same input
    // from the mixer, so while their power amplifiers are off or linked they
    // can share the transforms of the source channel's input.
    const auto c = (size_t)channel;
    const RelaxedFloat* values = mfVandrelParam + kParamsPerChannel * channel;
    auto* powerAmp = mpPowerAmp[c].get();
    auto* engine = mpSimulation[c].get();
    // Read once for the whole block, so that the cabinet stage and the delay that stands in for it
    // cannot both run or both be left out if the flag changes in between.
    const bool convolve = engine != nullptr && !mbImpulseUnavailable[channel].load (std::memory_order_relaxed);
    // The lowest bit is the side: even channels share one source, odd channels the other.
    const int sourceChannel = miSpectraSourceChannel[channel & 1];
    const auto* source =
        juce::isPositiveAndBelow (sourceChannel, kMaxChannels) ? mpSimulation[(size_t)sourceChannel].get() : nullptr;

    auto runPowerAmp = [&]
    {
        if (powerAmp != nullptr)
            powerAmp->process (samples, n);
    };
    auto convolveOwnInput = [&]
    {
        // Computed even when this channel has no impulse of its own, because the other channels of
        // its side may use these spectra. The null passed below stands for the engine's own
        // spectra.
        if (engine != nullptr)
            engine->computeInputSpectra (samples, n, sizeIndex);
        if (convolve)
            engine->processConvolution (samples, n, fftSize, sizeIndex, nullptr);
    };

    if (ChannelMixer::isPowerAmpOn (values[3]) && !mbPowerAmpLinked)
    {
        // An amplifier that is on and has its own settings changes the signal for this channel
        // alone, so another channel's transforms would be wrong here and the engine does the full
        // work.
        mbSharesInputSpectra[channel] = false;
        runPowerAmp();
        if (convolve)
            engine->process (samples, n, fftSize, sizeIndex);
    }
    else if (channel == sourceChannel || source == nullptr || !source->mbInputSpectraValid)
    {
        mbSharesInputSpectra[channel] = false;
        runPowerAmp();
        convolveOwnInput();
    }
    else if (!mbSharesInputSpectra[channel])
    {
        // The first block in which sharing is possible still uses the channel's own transforms.
        // The flag set here sends the next block to the branch below; the other two branches clear
        // it, so sharing again begins with such a block.
        mbSharesInputSpectra[channel] = true;
        runPowerAmp();
        convolveOwnInput();
    }
    else
    {
        // The power amplifier runs here too: the cabinet's dry share and the
        // amplifier's own state follow this channel's signal.
        runPowerAmp();
        // The saving of the shared case: the forward transforms of the input are left out and the
        // source's are multiplied with this channel's impulse.
        if (convolve)
            engine->processConvolution (samples, n, fftSize, sizeIndex, source->mpInputSpectra);
    }
    // Keeps a channel without a cabinet in step with the others; mixed without this delay, the two
    // would partly cancel each other.
    if (!convolve)
        delayUnconvolved (channel, samples, n);

    if (mpEqualizer[c] != nullptr)
        mpEqualizer[c]->process (samples, n);
    if (mpExciter[c] != nullptr)
        mpExciter[c]->process (samples, n);
    if (mpCompressor[c] != nullptr)
        mpCompressor[c]->process (samples, n);
    // Runs for each channel but looks at the selected one. Repeating it within a block is
    // harmless, because the meter keeps a minimum.
    if (mpMainInterface != nullptr)
        updateGainReductionMeter();
    if (mpReverb[c] != nullptr)
        mpReverb[c]->process (samples, n);
}

// The history arrays are sized by the first constant. If the engine's longest delay grew alone,
// the limit in the method below would shorten the delay and put such channels out of step.
static_assert (kMaxUnconvolvedDelay == VandrelSimulationHP::kMaxDryDelay);

void VandrelProcess::delayUnconvolved (int channel, float* samples, int n)
{
    // The dry delay the cabinet stage would have given the signal.
    const int delay = juce::jmin (VandrelSimulationHP::dryDelayForRate (miHostSampleRate), kMaxUnconvolvedDelay);
    if (delay <= 0)
        return;

    float* history = mfUnconvolvedHistory[channel];
    float next[kMaxUnconvolvedDelay];
    for (int k = 0; k < kMaxUnconvolvedDelay; ++k)
    {
        // Builds the new history from the block's untouched samples, before the delay overwrites
        // them. With a history of 4, w x y z, and a block a b c, it becomes z a b c; a block
        // shorter than the history keeps the newest of the old samples.
        const int fromEnd = kMaxUnconvolvedDelay - k;
        next[k] = fromEnd <= n ? samples[n - fromEnd] : history[kMaxUnconvolvedDelay - (fromEnd - n)];
    }
    // Runs from the end backwards, because the shift is in place and a forward loop would read
    // samples it had already overwritten. With a delay of 2, a b c becomes a b a at this point.
    for (int k = n - 1; k >= delay; --k)
        samples[k] = samples[k - delay];
    // The start comes from the end of the old history: y z a in the same example. A block shorter
    // than the delay is filled from the history alone.
    for (int k = 0; k < juce::jmin (delay, n); ++k)
        samples[k] = history[kMaxUnconvolvedDelay - delay + k];
    std::copy (std::begin (next), std::end (next), history);
}

// Each side has its own power amplifier, and the simulation then takes both sides together.
// Engines that do not exist yet are skipped, so the input passes through them unchanged.
void VandrelProcess::processPreview (juce::AudioBuffer<float>& buffer, int numSamples)
{
    updateCrossfadeRamp (numSamples);
    if (buffer.getNumChannels() >= 1 && mpPreviewPowerAmp[0] != nullptr)
        mpPreviewPowerAmp[0]->process (buffer.getWritePointer (0), numSamples);
    if (buffer.getNumChannels() >= 2 && mpPreviewPowerAmp[1] != nullptr)
        mpPreviewPowerAmp[1]->process (buffer.getWritePointer (1), numSamples);
#if VANDREL_HAS_PREVIEW_SIMULATION
    if (mpPreviewSimulation != nullptr)
        mpPreviewSimulation->process (buffer, numSamples);
#endif
}

//==============================================================================
void VandrelProcess::updateMeterPeaks (int kind, const juce::AudioBuffer<float>& buffer)
{
    if (kind == 3)
    {
        updateGainReductionMeter();
        return;
    }
    if (kind != 1 && kind != 2)
        return;

    // Slots 0 and 1 are the input's left and right, 2 and 3 the output's. Each keeps the largest
    // sample until takeMeterPeak collects it, so a short peak between two readings is still shown.
    const int first = kind == 1 ? 0 : 2;
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1 || n <= 0)
        return;
    mfMeterPeak[first] = juce::jmax (mfMeterPeak[first], buffer.getMagnitude (0, 0, n));
    if (buffer.getNumChannels() >= 2)
        mfMeterPeak[first + 1] = juce::jmax (mfMeterPeak[first + 1], buffer.getMagnitude (1, 0, n));
    else
        mfMeterPeak[first + 1] = mfMeterPeak[first];
}

void VandrelProcess::updateGainReductionMeter()
{
    // Copied first, so that the range check and the two uses below are about the same channel even
    // if the selection changes meanwhile.
    const int selected = miSelectedChannel;
    if (juce::isPositiveAndBelow (selected, kMaxChannels) && mpCompressor[(size_t)selected] != nullptr)
        mfMeterPeak[4] = juce::jmin (mfMeterPeak[4], currentGainOf (*mpCompressor[(size_t)selected], 0));
}

// Reading a meter also restarts it at its resting value, so it has room for one reader; a second
// one would see only what came after the first.
float VandrelProcess::takeMeterPeak (int index)
{
    if (!juce::isPositiveAndBelow (index, 5))
        return 0.0f;
    const float value = mfMeterPeak[index];
    mfMeterPeak[index] = index == 4 ? 1.0f : 0.0f;
    return value;
}

// True on a thread that is neither the message thread nor busy restoring a state. A restore may
// run on any thread but needs its cabinets in place when it ends, so it makes its choices
// directly.
bool VandrelProcess::isCabinetChoiceDeferredOnThisThread()
{
    return !juce::MessageManager::existsAndIsCurrentThread() && !ScopedLoadingFlag::isLoadingOnThisThread();
}

void VandrelProcess::applyDeferredCabinetChoices()
{
    // Takes all the marks in one step, so a choice marked while this runs is kept for the next
    // call. Each channel has one bit of 32, so kMaxChannels may not grow beyond that.
    const std::uint32_t channels = muDeferredCabinetChannels.exchange (0);
    for (int c = 0; c < kMaxChannels; ++c)
    {
        if ((channels & (1u << c)) == 0 || c >= miNumChannels)
            continue;
        // The value is read now, not when the choice was marked. Many automation steps between two
        // timer calls therefore load one cabinet, the latest. Marks of channels that no longer
        // exist are dropped above.
        const float value = mfAudioParam[c][kDescMikingCabinet];
        {
            // Held for the cabinet change only. The browser's selection follows after its release,
            // as in setChannelAudioParameter, because the results lock can be held for long.
            const juce::ScopedLock lock (getCallbackLock());
            applyCabinetValue (c, value);
        }
        selectCabinetItemForValue (c, value);
    }
}

// Called every 10 ms by its timer. The cabinet choices go first, so that an impulse request posted
// below is made with the new cabinet already chosen.
void VandrelProcess::postDeferredImpulseRequests()
{
    applyDeferredCabinetChoices();

    // Under the callback lock, as every miking change is handed to a channel.
    const juce::ScopedLock lock (getCallbackLock());
    for (auto& engine : mpSimulation)
        if (engine != nullptr)
            engine->postDeferredImpulseRequest();
}

void VandrelProcess::deleteRemovedChannels()
{
    {
        // The retired engines are swapped into a local list under the lock and destroyed at the
        // end of this block, after the lock is released, so a thread that retires engines does not
        // wait for their destruction.
        std::vector<ChannelEngines> retired;
        {
            const juce::ScopedLock lock (mRetiredEnginesLock);
            retired.swap (mRetiredEngines);
        }
    }

    const auto removed = mMixer.takeChannelsToDelete();
    if (removed == 0)
        return;

    // Taken out of the processor under the callback lock, destroyed outside
    // it: an engine stops its impulse thread, which may take a while.
    std::array<ChannelEngines, kMaxChannels> taken;
    // Marks the channels whose engines were really taken. With a mask of 12, channels 2 and 3, and
    // three channels in use again, channel 2 is kept and at most channel 3 is taken; the loop
    // below then leaves the impulse list of channel 2 alone.
    std::uint32_t deleted = 0;
    {
        const juce::ScopedLock lock (getCallbackLock());
        for (int c = 0; c < kMaxChannels; ++c)
        {
            // A channel added again before its deletion keeps its engines.
            if ((removed & (1u << c)) == 0 || c < miNumChannels || c < miMixedChannelCount)
                continue;
            const auto slot = (size_t)c;
            // Moving leaves null in the slots. The block code tests for that, and
            // buildChannelEngines sees it as a channel to be filled.
            taken[slot] = {std::move (mpPowerAmp[slot]), std::move (mpSimulation[slot]), std::move (mpEqualizer[slot]),
                           std::move (mpExciter[slot]),  std::move (mpCompressor[slot]), std::move (mpReverb[slot])};
            deleted |= 1u << c;
        }
    }

    for (int c = 0; c < kMaxChannels; ++c)
    {
        if ((deleted & (1u << c)) == 0)
            continue;
        auto& engines = taken[(size_t)c];
        engines.powerAmp.reset();
        engines.simulation.reset();
        engines.equalizer.reset();
        engines.exciter.reset();
        engines.compressor.reset();
        engines.reverb.reset();
        // The impulse list is read by host threads that ask for cabinet names, so it is emptied
        // under the catalogue lock, which is taken after the engines are gone.
        const juce::ScopedLock lock (mCatalogueLock);
        mUserImpulses[c].clear();
    }
}

//==============================================================================
const juce::String VandrelProcess::getParameterName (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return {};
    // The name is followed by the channel's number counted from 0, which keeps the names of
    // different channels apart in the host's list; global parameters get no number.
    const juce::String name (gParameterDescriptors[descriptorOfHostIndex (p)].name);
    return p < kNumGlobalParams ? name : name + " " + juce::String (channelOfHostIndex (p));
}

float VandrelProcess::getParameter (int p)
{
    if (p < 0 || p >= kNumHostParams)
    {
        // Hosts ask from their audio threads too; the log is written from the message thread only.
        if (juce::MessageManager::existsAndIsCurrentThread())
            writeLog (gsLogText, 2, "getParameter out of range");
        return 0.0f;
    }
    return mfVandrelParam[p];
}

float VandrelProcess::getParameterDefaultValue (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return 0.0f;
    const int d = descriptorOfHostIndex (p);
    // Mirrors setParameterDefaults: odd channels start at 1, hard right, so a host that resets the
    // parameter gets the same spread.
    if (d == kDescChannelPan)
        return (channelOfHostIndex (p) % 2 == 0) ? 0.0f : 1.0f;
    return gParameterDescriptors[d].normalisedDefault;
}

// Splits the index as applyCabinetValue does: official cabinets first, then the channel's own
// impulses. It reads the processor's copies under their lock, as hosts may ask from any thread,
// and an index with no entry gives an empty name. c is not checked here.
juce::String VandrelProcess::getCabinetNameForIndex (int c, int index) const
{
    const juce::ScopedLock lock (mCatalogueLock);
    const int numOfficial = miNumOfficialCabinets;
    if (index < 0)
        return {};
    if (index < numOfficial)
        return index < mOfficialCabinets.size() ? mOfficialCabinets.getReference (index).CabName : juce::String();
    const auto& impulses = mUserImpulses[c];
    const int user = index - numOfficial;
    return user < impulses.size() ? impulses.getReference (user).CabName : juce::String();
}

const juce::String VandrelProcess::getParameterText (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return {};

    const int d = descriptorOfHostIndex (p);
    const int c = channelOfHostIndex (p);
    const auto& descriptor = gParameterDescriptors[d];
    const float stored = mfVandrelParam[p];
    // Guards the table lookups below: each index is computed from x, so x has to be a number from
    // 0 to 1.
    const float x = juce::jlimit (0.0f, 1.0f, std::isnan (stored) ? 0.0f : stored);
    const juce::String unit (descriptor.unit);
    auto onOff = [x] { return juce::String (x > 0.5f ? "On" : "Off"); };
    auto percent = [x] { return juce::String (roundHalfEven (100.0 * x)) + " %"; };

    switch (d)
    {
        case 0:
        case 1:
        {
            const double db = d == 0 ? mfInputLevelDb : mfOutputLevelDb;
            // Shows the level derived from the parameter, rounded to the descriptor's step. With a
            // step of 0.5, -3.3 dB is -6.6 steps, rounded to -7, and reads -3.5 dB.
            return juce::String (roundHalfEven (db / descriptor.step) * descriptor.step, 1) + " dB";
        }
        case 2:
            return x > 0.5f ? "Arcade" : "Simu";
        case 3:
        case 9:
        case 18:
        case 26:
        case 29:
        case 35:
        case 47:
        case 48:
        case 49:
        case 50:
        case 51:
        case 52:
        case 68:
        case 69:
        case 70:
            return onOff();
        case 4:
            // Divides the range into eight equal parts: 0.5 gives model 4. Only a value of 1 would
            // give 8, past the end, which the limit holds at 7.
            return gTubeModels[juce::jmin (7, (int)(8.0f * x))].name;
        case 5:
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        case 30:
        case 34:
            return juce::String (roundHalfEven (descriptor.minimum + x * (descriptor.maximum - descriptor.minimum))) +
                   " " + unit;
        case 8:
            return x > 0.5f ? "Pentode" : "Triode";
        case 10:
            return getCabinetNameForIndex (c, roundHalfEven ((double)(1000.0f * x)));
        case 11:
        {
            const juce::SpinLock::ScopedLockType lock (mMicSlotsLock);
            // The name is copied while the lock is held, since fillMicSlots may swap the slots
            // from another thread. The eight slots divide the range as the tube models do.
            return mMicSlots[c][juce::jmin (7, (int)(8.0f * x))].name;
        }
        case 14:
            return x > 0.5f ? "Back" : "Front";
        case 19:
        {
            // Thirds of the range: 0.2 is Guitar and 0.5 is Bass. A value of 1 gives 3, which
            // falls into Parametric with 2.
            const int mode = (int)std::floor (3.0f * x);
            return mode == 0 ? "Guitar" : (mode == 1 ? "Bass" : "Parametric");
        }
        case 31:
        case 32:
        case 33:
        case 41:
        case 71:
        {
            const double* table = getParameterStepTable (d);
            // The parameter counts 127 steps from 0 to 1. A value of 0.5 gives 63.5, which rounds
            // to the even neighbour 64.
            const int step = juce::jlimit (0, kNumSteps - 1, roundHalfEven (127.0 * x));
            return juce::String (table[step], 1) + " " + unit;
        }
        case 36:
            return gReverbRoomNames[juce::jmin (8, roundHalfEven (9.0 * x))];
        case kDescChannelPan:
        {
            // Maps 0 to 1 onto -63 to 63. The sign stays in the text: 0 reads -63 L, 0.5 reads 0 L
            // and 1 reads 63 R.
            const double g = 126.0 * x - 63.0;
            return juce::String (roundHalfEven (g)) + (g > 0.0 ? " R" : " L");
        }
        default:
            return percent();
    }
}

//==============================================================================
void VandrelProcess::setChannelParameter (int channel, int d, float value)
{
    setParameter (d + kParamsPerChannel * channel, value);
}

float VandrelProcess::getChannelParameter (int channel, int d)
{
    return getParameter (d + kParamsPerChannel * channel);
}

bool VandrelProcess::isParameterActive (int d) const
{
    if (!juce::isPositiveAndBelow (d, kNumDescriptors))
        return false;
    // The kind tells in which mode a parameter acts. A value set in the other mode is still stored
    // by applyParameterValue but does not reach an engine.
    switch (gParameterDescriptors[d].kind)
    {
        case kKindBothModes:
            return true;
        case kKindSimulationOnly:
            return !mbArcadeMode;
        case kKindArcadeOnly:
            return mbArcadeMode;
        default:
            return false;
    }
}

// The host's entry point for a change. It applies the value, then repeats it for a linked partner
// channel and for linked power amplifiers. The repeats go through applyParameterValue, not through
// this method, which would mirror the change back without end.
void VandrelProcess::setParameter (int p, float value)
{
    // Out-of-range indexes and values that are not numbers are ignored;
    // values outside 0..1 are held at its ends.
    if (p < 0 || p >= kNumHostParams || !sanitiseHostValue (value))
        return;

    applyParameterValue (p, value);

    // The other channel of a linked pair follows.
    const int d = descriptorOfHostIndex (p);
    // Two channels make a pair: channels 0 and 1 are pair 0, channels 2 and 3 pair 1. The division
    // truncates towards zero, so the global indexes give pair 0 as well; the first test inside the
    // block catches them.
    const int pair = (p - kNumGlobalParams) / (2 * kParamsPerChannel);
    if (mbPairLinked != nullptr && juce::isPositiveAndBelow (pair, kNumPairs) && mbPairLinked[(size_t)pair])
    {
        // Global values have no partner, and the descriptors from the on/off switch up, pan among
        // them, stay separate for each channel of a pair.
        if (p < kNumGlobalParams || d >= kDescChannelOnOff)
            return;
        const int partner = channelOfHostIndex (p) % 2 != 0 ? p - kParamsPerChannel : p + kParamsPerChannel;
        // An equal value is not repeated, except for the cabinet: each channel has its own impulse
        // list and loads its own impulse, so the partner has to act on the same index too.
        if (getParameter (partner) != value || d == kDescMikingCabinet)
            applyParameterValue (partner, value);
    }

    // Linked power amplifiers share their settings.
    if (mbPowerAmpLinked && d >= 3 && d <= 8)
    {
        const int own = channelOfHostIndex (p);
        // Read back after storing, so the other channels get the value that was kept. Channels not
        // in use are left out.
        const float shared = getParameter (p);
        for (int i = 0; i < juce::jmin (miNumChannels, kMaxChannels); ++i)
            if (i != own)
                applyParameterValue (d + kParamsPerChannel * i, shared);
    }

    // Parameter traces, from the message thread only: automation reaches
    // this from audio threads, not only the latest one processBlock ran on.
    if (p < 283 && giLogLevel.load (std::memory_order_relaxed) >= 2 && juce::MessageManager::existsAndIsCurrentThread())
        writeLog (gsLogText, 2, "    ~setParameter %i %s", p, juce::String (value).toRawUTF8());
}

void VandrelProcess::applyParameterValue (int p, float value)
{
    if (p < 0 || p >= kNumHostParams || !sanitiseHostValue (value))
        return;

    if (p < kNumGlobalParams)
    {
        // An unchanged global value needs no work. Channel values have no such shortcut, which
        // writeBackEqualizerBands relies on when it applies stored values again.
        if (mfVandrelParam[p] == value)
            return;
        mfVandrelParam[p] = value;
        if (p == 0)
        {
            // 0, 0.5 and 1 give -12, 0 and +12 dB, and so gains of about 0.25, 1 and 3.98. Only
            // the target is set here; the next block ramps to it.
            mfInputLevelDb = -12.0f + 24.0f * value;
            mfInputGainTarget = (float)std::pow (10.0, mfInputLevelDb / 20.0);
        }
        else if (p == 1)
        {
            mfOutputLevelDb = -12.0f + 24.0f * value;
            mfOutputGainTarget = (float)std::pow (10.0, mfOutputLevelDb / 20.0);
        }
        else
        {
            mbArcadeMode = roundHalfEven (value) != 0;
        }
        return;
    }

    // Stored before the channel count is checked, so values for a channel that does not exist yet
    // are kept and are there when it is added.
    mfVandrelParam[p] = value;
    const int c = channelOfHostIndex (p);
    const int d = descriptorOfHostIndex (p);
    if (c >= miNumChannels)
        return;

    switch (gParameterDescriptors[d].kind)
    {
        case kKindBothModes:
            setChannelAudioParameter (c, d, value);
            break;
        case kKindSimulationOnly:
            if (!mbArcadeMode)
                setChannelAudioParameter (c, d, value);
            break;
        case kKindArcadeOnly:
            if (mbArcadeMode)
                applyArcadeControl (c, d, value);
            break;
        default:
            break;
    }
}

void VandrelProcess::applyArcadeControl (int, int, float)
{
    // The Arcade controls act through the Arcade conversion's mapping onto the
    // simulation parameters of their channel.
}

// Gives a channel value to the engine that uses it. The audio array always receives it, the host
// array only when the parameter acts in the present mode. Values from the equaliser mode and the
// reverb room spread further: the engine works out several settings, which are written back as
// parameters.
void VandrelProcess::setChannelAudioParameter (int channel, int d, float value)
{
    if (!juce::isPositiveAndBelow (channel, kMaxChannels) || d < kNumGlobalParams || d >= kNumDescriptors ||
        !sanitiseHostValue (value))
        return;

    // An inactive parameter reaches the audio value only.
    const auto c = (size_t)channel;
    const int p = hostIndexOf (channel, d);
    mfAudioParam[c][d] = value;
    if (isParameterActive (d) && mfVandrelParam[p] != value)
        mfVandrelParam[p] = value;

    // The channel's objects change between blocks, never during one.
    {
        // JUCE's callback lock can be entered again by its owner. That is needed here, since the
        // write-back methods called below come back to this method for other descriptors.
        const juce::ScopedLock lock (getCallbackLock());
        auto* powerAmp = mpPowerAmp[c].get();
        auto* engine = mpSimulation[c].get();
        auto* equalizer = mpEqualizer[c].get();
        auto* compressor = mpCompressor[c].get();
        auto* reverb = mpReverb[c].get();

        switch (d)
        {
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
            case 8:
                if (d == 3)
                    updateSpectraSourceChannels();
                if (powerAmp != nullptr)
                    powerAmp->parameterChanged (d);
                break;
            case kDescMikingOnOff:
                // A change of this switch, of the power amplifier switch or of the channel switch
                // brings a new search for the source channels whose transforms the others share.
                updateSpectraSourceChannels();
                if (engine != nullptr)
                    engine->parameterChanged (d);
                break;
            case kDescMikingCabinet:
                // Choosing copies the cabinet record and wakes the impulse
                // thread: a choice from another thread (a host automating from
                // its audio thread) is made by the message thread.
                if (isCabinetChoiceDeferredOnThisThread())
                    muDeferredCabinetChannels.fetch_or (1u << channel);
                else
                    applyCabinetValue (channel, value);
                break;
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
            case 16:
            case 17:
                if (engine != nullptr)
                    engine->parameterChanged (d);
                break;
            case 19:
                if (equalizer != nullptr)
                {
                    // The engine first takes the new mode and sets up its bands, and only then can
                    // they be read back. The write-back uses descriptors 41 to 58, which do not
                    // lead here again, so the recursion ends after one level.
                    equalizer->parameterChanged (d);
                    writeBackEqualizerBands (channel);
                }
                break;
            case 26:
            case 27:
            case 28:
                // The exciter was built without a pointer to the channel's values, so it has to be
                // handed the value itself.
                if (mpExciter[c] != nullptr)
                    mpExciter[c]->parameterChanged (d, value);
                break;
            case 29:
            case 30:
            case 31:
            case 32:
            case 33:
            case 34:
                if (compressor != nullptr)
                    compressor->parameterChanged (d);
                break;
            case 35:
            case 37:
            case 38:
            case 39:
            case 40:
                if (reverb != nullptr)
                    reverb->parameterChanged (d);
                break;
            case 36:
                if (reverb != nullptr)
                {
                    // As with the equaliser mode, the room is set first. The write-back touches
                    // descriptors 37 to 39 only, so it does not return to this case.
                    reverb->parameterChanged (d);
                    writeBackReverbRoom (channel, roundHalfEven (9.0 * value));
                }
                break;
            case kDescChannelOnOff:
                updateSpectraSourceChannels();
                break;
            default:
                // 18, 20 to 25 and 41 to 58: the equaliser; 59 to 67 and 69
                // to 72 are read by the block processing itself.
                if (equalizer != nullptr && (d == 18 || (d >= 20 && d <= 25) || (d >= 41 && d <= 58)))
                    equalizer->parameterChanged (d);
                break;
        }
    }

    // The browser's results lock is held by the filter thread for a whole
    // rescan, so the selection follows outside the callback lock.
    if (d == kDescMikingCabinet && !isCabinetChoiceDeferredOnThisThread())
        selectCabinetItemForValue (channel, value);

    // The miking values the engine took become the host values again.
    if ((d == kDescMikingOnOff || (d >= 11 && d <= 17)) && (isParameterActive (d) || mbArcadeMode) &&
        mfVandrelParam[p] != mfAudioParam[c][d])
        mfVandrelParam[p] = mfAudioParam[c][d];
}

// Turns a cabinet value into a list entry and has the engine load it if needed. Both callers hold
// the callback lock. It must not take the browser's results lock, which is why
// selectCabinetItemForValue is separate.
void VandrelProcess::applyCabinetValue (int channel, float value)
{
    const auto c = (size_t)channel;
    auto* engine = mpSimulation[c].get();
    const int index = roundHalfEven ((double)(1000.0f * value));

    juce::String path, name;
    bool official = false;
    {
        const juce::ScopedLock lock (mCatalogueLock);
        // The range is decided by the count alone. Should the index lie below the count but beyond
        // the list's end, path and name stay empty and it is not mistaken for a user impulse.
        official = index >= 0 && index < miNumOfficialCabinets;
        if (official && index < mOfficialCabinets.size())
        {
            path = mOfficialCabinets.getReference (index).CabPath;
            name = mOfficialCabinets.getReference (index).CabName;
        }
        else if (!official)
        {
            const int user = index - miNumOfficialCabinets;
            if (juce::isPositiveAndBelow (user, mUserImpulses[c].size()))
                path = mUserImpulses[c].getReference (user).CabPath;
        }
    }

    // An installed cabinet already applied is not loaded again; the built-in
    // ones and user impulses always are.
    const bool builtIn = name == kBuiltInCabinetCaldora || name == kBuiltInCabinetMorvenna;
    if (!official || path != msAppliedCabinetPath[c] || builtIn)
    {
        // Remembered for the comparison above, so that automation repeating the same installed
        // cabinet does not load it again. The impulse is reloaded only when the engine accepts the
        // selection.
        msAppliedCabinetPath[c] = path;
        if (engine != nullptr && engine->selectCabinetFromParameter())
            engine->reloadImpulse();
    }
}

void VandrelProcess::selectCabinetItemForValue (int channel, float value)
{
    const auto c = (size_t)channel;
    const int index = roundHalfEven ((double)(1000.0f * value));
    bool official = false;
    {
        const juce::ScopedLock lock (mCatalogueLock);
        official = index >= 0 && index < miNumOfficialCabinets;
    }

    // Only official cabinets are looked up, and only when the selection differs, so the results
    // lock is not taken without need. If the browser has no such item, the earlier selection
    // stays.
    if (official && index != mCabSelected[c].catalogueIndex)
    {
        auto view = mFilterThread.lockResults();
        if (view.mpAllItems != nullptr)
        {
            for (const auto& item : *view.mpAllItems)
            {
                if (item.catalogueIndex == index)
                {
                    setCabSelected (item, channel);
                    break;
                }
            }
        }
    }
}

// After a change of equaliser mode, turns the engine's band settings into parameter values, so
// that host and editor show what is heard. Values that the mode does not define are applied again
// unchanged, so that the engine takes them in the new mode.
void VandrelProcess::writeBackEqualizerBands (int channel)
{
    auto* equalizer = mpEqualizer[(size_t)channel].get();
    float frequency[6] = {}, q[6] = {};
    if (equalizer == nullptr || !bandDesignOf (*equalizer, frequency, q, 0))
        return;

    auto apply = [this, channel] (int d, float value) { applyParameterValue (hostIndexOf (channel, d), value); };
    auto applyAgain = [this, channel] (int d)
    {
        const int p = hostIndexOf (channel, d);
        applyParameterValue (p, mfVandrelParam[p]);
    };
    for (int b = 0; b < 6; ++b)
    {
        // The step table of the last band is in kHz, those of the others in Hz: 8000 Hz is looked
        // up as 8 there.
        const double hz = b == 5 ? frequency[b] / 1000.0 : (double)frequency[b];
        // The inverse of the reading in getParameterText: step 64 is stored as 64 / 127, about
        // 0.504, and rounding 127 times that gives 64 again.
        apply (41 + b, (float)findParameterStep (41 + b, hz) / 127.0f);
        applyAgain (47 + b);
    }
    applyAgain (53);
    // Descriptors 54 to 57 belong to the four inner bands, 1 to 4, and their tables hold 1 / Q.
    // The test avoids a division by zero and leaves the parameter of such a band as it is.
    for (int i = 0; i < 4; ++i)
        if (q[1 + i] > 0.0f)
            apply (54 + i, (float)findParameterStep (54 + i, 1.0 / q[1 + i]) / 127.0f);
    applyAgain (58);
}

void VandrelProcess::writeBackReverbRoom (int channel, int room)
{
    auto* reverb = mpReverb[(size_t)channel].get();
    float values[3] = {};
    // The preset rooms come from the table, whose figures are percentages: 45 is stored as 0.45.
    // Any other room takes its values from the reverb engine, and if that cannot supply them,
    // nothing is written.
    if (juce::isPositiveAndBelow (room, kNumPresetReverbRooms))
    {
        const auto& record = gReverbRooms[room];
        values[0] = record.delay / 100.0f;
        values[1] = record.feedback / 100.0f;
        values[2] = record.lowpass / 100.0f;
    }
    else if (reverb == nullptr || !customRoomOf (*reverb, values, 0))
    {
        return;
    }
    for (int i = 0; i < 3; ++i)
        applyParameterValue (hostIndexOf (channel, 37 + i), values[i]);
}

// Chooses for each side the channel whose input transforms the others may use. It has to be one
// whose amplifier does not alter the signal for itself alone. With channels 0, 2 and 4 where 0 is
// off, 2 has its amplifier on and 4 has it off, the source is 4; with linked amplifiers it is 2.
void VandrelProcess::updateSpectraSourceChannels()
{
    const int count = juce::jlimit (0, kMaxChannels, miNumChannels);
    for (int side = 0; side < 2; ++side)
    {
        int first = -1, last = -1;
        for (int c = side; c < count; c += 2)
        {
            last = c;
            if (first < 0 && ChannelMixer::isChannelOn (mfVandrelParam[hostIndexOf (c, kDescChannelOnOff)]))
                first = c;
        }
        // A side without channels keeps its earlier source, which does no harm, since no channel
        // of that side is processed.
        if (last < 0)
            continue;
        // With no channel of the side switched on, the search begins at its last one.
        const int start = first >= 0 ? first : last;
        int source = start;
        if (!mbPowerAmpLinked)
        {
            for (int c = start; c < count; c += 2)
            {
                if (!ChannelMixer::isPowerAmpOn (mfVandrelParam[hostIndexOf (c, 3)]))
                {
                    source = c;
                    break;
                }
            }
        }
        miSpectraSourceChannel[side] = source;
    }
}

void VandrelProcess::setPreviewParam (int i, float value)
{
    if (i < 0 || i >= kNumPreviewParams || !sanitiseHostValue (value))
        return;

    // The preview shares the global levels; its Arcade value changes nothing.
    if (i < kNumGlobalParams)
    {
        if (i == 2)
            mfVandrelParam[2] = value;
        else
            applyParameterValue (i, value);
        return;
    }

    // The preview engines are used by the audio thread, so their values change between blocks. An
    // unchanged value does not disturb them.
    const juce::ScopedLock lock (getCallbackLock());
    if (mfPreviewParam[i] == value)
        return;
    mfPreviewParam[i] = value;
    if (i <= 8)
    {
        // Both sides get the same amplifier settings, because the preview has one set of values
        // for its two amplifiers.
        for (auto& powerAmp : mpPreviewPowerAmp)
            if (powerAmp != nullptr)
                powerAmp->parameterChanged (i);
    }
#if VANDREL_HAS_PREVIEW_SIMULATION
    else if (i != kDescMikingCabinet && mpPreviewSimulation != nullptr)
    {
        mpPreviewSimulation->parameterChanged (i);
    }
#endif
}

void VandrelProcess::logParameters()
{
    writeLogAlways (gsLogText, "**********************Params**********************");
    for (int p = 0; p < kNumHostParams; ++p)
    {
        const int c = channelOfHostIndex (p);
        // Host indexes run channel by channel, so the first index of an unused channel ends the
        // list. Each line shows the host's value and then the one the engines got; they can differ
        // while a parameter is inactive in the present mode.
        if (c >= miNumChannels)
            break;
        const int d = descriptorOfHostIndex (p);
        writeLogAlways (gsLogText, "%i - %s : %f | %f", c, gParameterDescriptors[d].name, (double)mfVandrelParam[p],
                        (double)mfAudioParam[c][d]);
    }
    writeLogAlways (gsLogText, "**************************************************");
}

//==============================================================================
void VandrelProcess::getStateInformation (juce::MemoryBlock& destData)
{
    StateChunk::write (*this, destData);
}

void VandrelProcess::setStateInformation (const void* data, int sizeInBytes)
{
    StateChunk::restore (*this, data, sizeInBytes);
}

//==============================================================================
ScopedSuspendProcessing::ScopedSuspendProcessing (VandrelProcess& processor) : mProcessor (processor)
{
    // The framework holds this lock while it processes a block, so a block in progress has ended
    // before the constructor returns. It also makes reading the old state and setting the new one
    // a single step.
    const juce::ScopedLock lock (mProcessor.getCallbackLock());
    mbSavedSuspended = mProcessor.isSuspended();
    mProcessor.suspendProcessing (true);
}

ScopedSuspendProcessing::~ScopedSuspendProcessing()
{
    const juce::ScopedLock lock (mProcessor.getCallbackLock());
    // Restores the earlier state instead of simply resuming. Nested scopes therefore work, and a
    // processor that was suspended before stays silent.
    mProcessor.suspendProcessing (mbSavedSuspended);
}

namespace
{
// Counts the loading scopes open on this thread, over all processors. The processor's own flag
// cannot tell which thread is loading, and isCabinetChoiceDeferredOnThisThread needs to know
// exactly that.
thread_local int tlLoadingDepth = 0;
}

ScopedLoadingFlag::ScopedLoadingFlag (VandrelProcess& processor) : mProcessor (processor)
{
    // Kept so that an inner scope does not clear the flag while an outer one is still loading.
    mbSavedLoading = mProcessor.isLoadingState();
    mProcessor.setLoadingState (true);
    ++tlLoadingDepth;
}

ScopedLoadingFlag::~ScopedLoadingFlag()
{
    // Lowers the count of the current thread, so the object has to be destroyed on the thread that
    // created it, as a local variable is.
    --tlLoadingDepth;
    mProcessor.setLoadingState (mbSavedLoading);
}

bool ScopedLoadingFlag::isLoadingOnThisThread() noexcept
{
    return tlLoadingDepth > 0;
}

//==============================================================================
// The framework's factory hook: the only place where the host side creates a processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The caller takes ownership and deletes the processor.
    return new VandrelProcess();
}
