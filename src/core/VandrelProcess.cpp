#include "core/VandrelProcess.h"

#include "cabinets/BuiltInCabinets.h"
#include "cabinets/CabinetCatalogue.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SharedHelpers.h"
#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "network/StoreConfig.h"
#include "platform/DataFolders.h"
#include "platform/FileAttributes.h"
#include "platform/MainDisplay.h"
#include "platform/PluginLibrary.h"
#include "platform/SaveFileDialog.h"
#include "presets/MainTreatment.h"
#include "ui/store/UsersInfoFile.h"

#include <openssl/crypto.h>

#include <cmath>

namespace
{
constexpr const char* kProductName = "Vandrel Orbalune";
constexpr const char* kMakerFolderName = "Pellamar";
constexpr const char* kCommonFilesFolderName = "Common Files";
constexpr const char* kAsteriskLine = "*********************************************";
constexpr int kEditorTimer = 0;

// A folder path as the other code joins onto it: with a trailing separator.
juce::String folderText (const juce::File& folder)
{
    return folder.getFullPathName() + juce::File::getSeparatorString();
}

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
    std::fill (std::begin (mbImpulseUnavailable), std::end (mbImpulseUnavailable), true);

    // The first live instance creates the store configuration.
    if (giNumOfInstancesRunning == 0)
        StoreConfig::create();
    gProcessorInstances.push_back (this);

    // An empty built-in list receives the two built-in cabinets.
    {
        const juce::ScopedLock lock (gCabinetListLock);
        if (gCabinetList.isEmpty())
        {
            gCabinetList.add (makeBuiltInCabinet (kBuiltInCabinetCaldora));
            gCabinetList.add (makeBuiltInCabinet (kBuiltInCabinetMorvenna));
        }
    }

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
    openLogFile();
    writeSystemReport();
    createUserFolders();
    {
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
        gInternetInfosThread.stopAndReset();
        gConnectThread.miRunStage = 0;
        gDownloadUpdateThread.resetRequests();
    }

    // Subscriptions to the shared workers and the broadcast list.
    gInternetInfosThread.addListener (this);
    gConnectThread.addListener (this);
    gDownloadUpdateThread.addListener (this);
    SyncEventHandler::addListener (this);

    // Page, command, level and meter state.
    mbStorePageRequested = false;
    mbShowWelcomeVendariaWindow = true;
    miPendingCommand = 0;
    mCabinetNotices.clear();
    for (auto& row : mMicSlots)
        for (auto& slot : row)
            slot = MicSlotInfo();
    mfInputLevelDb = mfOutputLevelDb = 0.0f;
    mfInputGainTarget = mfOutputGainTarget = 1.0f;
    mfMeterPeak[0] = mfMeterPeak[1] = mfMeterPeak[2] = mfMeterPeak[3] = 0.0f;
    mfMeterPeak[4] = 1.0f;
    mPreviewCabinet.clear();
    for (auto& cabinet : mChannelCabinet)
        cabinet.clear();

    // Parameter defaults, then the engines of the two first channels.
    setParameterDefaults();
    miNumChannels = 2;
    miSelectedChannel = 0;
    mbPairLinked.reset (new bool[kNumPairs]());
    buildChannelEngines (0);
    buildChannelEngines (1);

    mpImpulseDisplay.reset (new int[kImpulseDisplayPoints]());
    chooseInitialGuiSize();

    // Presets and the configuration file.
    mpMainTreatment = std::make_unique<MainTreatment> (this);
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

    // The store's cabinets, when another instance has loaded them, and the catalogue.
    if (gInternetInfosThread.giStoreInfoState == 2)
        mFilterThread.setOnlineCabinets (gInternetInfosThread.maStoreCabinetDescriptions);
    copyCabinetCatalogue();

    // The browser's sources, under its results lock.
    {
        auto view = mFilterThread.lockResults();
        auto& usersFile = UsersInfoFile::getInstance();
        if (auto* user = usersFile.getCurrentUser())
            *view.mpStoredFavourites = user->favourites;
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

    mFilterThread.startThread();
    UsersInfoFile::getInstance();
}

VandrelProcess::~VandrelProcess()
{
    // No longer a live instance; its workers stop before what they use goes.
    gProcessorInstances.remove (this);
    stopTimer (kEditorTimer);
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
        stopSharedWorkers();
        gInternetInfosThread.clearStoreLists();
        emptyCabinetCatalogue();
        if (gpUsersInfoFile != nullptr)
            gpUsersInfoFile->deleteCurrentUser();
        StoreConfig::destroy();
    }

    releaseFileLogger();
    masterReference.clear();
}

//==============================================================================
void VandrelProcess::setUpFolders()
{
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
    mpFileLogger = std::make_unique<juce::FileLogger> (logFile, "Vandrel Orbalune log");
    platform::clearReadOnly (logFile, false);
    // The newest instance's logger is the current one.
    setCurrentFileLogger (mpFileLogger.get());
}

void VandrelProcess::writeSystemReport()
{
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
    if (!platform::createWritableFolder (juce::File (gsUsersFolder.get())))
        writeLogAlways (gsLogText, "Writing error in the directory '%s'!", gsUsersFolderName);
    if (!platform::createWritableFolder (juce::File (gsCommonFilesFolder.get())))
        writeLogAlways (gsLogText, "Writing error in the directory 'Common Files'!");
}

void VandrelProcess::composeStoreAddresses()
{
    juce::String root = getBuiltInStoreRoot();
    juce::String extraParameters;

    const auto configFile = getStoreConfigFile();
    if (configFile.existsAsFile())
    {
        if (const auto document = juce::parseXML (configFile))
        {
            if (const auto* server = document->getChildByName ("store-server"))
            {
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
    if (extraParameters.isNotEmpty())
        api << "&" << extraParameters;
    gsStoreApiUrl.set (api);
}

void VandrelProcess::setParameterDefaults()
{
    for (int p = 0; p < kNumHostParams; ++p)
        mfVandrelParam[p] = gParameterDescriptors[descriptorOfHostIndex (p)].normalisedDefault;
    for (auto& channel : mfAudioParam)
        for (int d = 0; d < kNumDescriptors; ++d)
            channel[d] = gParameterDescriptors[d].normalisedDefault;

    // Odd channels start hard right, so a new pair is spread left and right.
    for (int c = 1; c < kMaxChannels; c += 2)
        mfVandrelParam[hostIndexOf (c, 72)] = 1.0f;
}

void VandrelProcess::buildChannelEngines (int c)
{
    float* row = mfVandrelParam + kParamsPerChannel * c;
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
    if (area.getWidth() < 1660 || area.getHeight() < 950)
    {
        miGuiSize = 0;
        mfGuiSizeRatio = 0.5f;
    }
}

void VandrelProcess::logPluginFolder()
{
    writeLog (gsLogText, 1, "Plugins list - start");
    auto files = platform::getPluginLibraryFile().getParentDirectory().findChildFiles (juce::File::findFiles, false);
    files.sort();
    for (const auto& file : files)
        writeLog (gsLogText, 1, "%s", file.getFileName().toRawUTF8());
    writeLog (gsLogText, 1, "Plugins list - end");
}

void VandrelProcess::stopSharedWorkers()
{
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
    const std::lock_guard<std::mutex> lock (gLogLock);
    if (gpFileLogger == mpFileLogger.get())
    {
        juce::FileLogger* successor = nullptr;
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
    miNumOfficialCabinets = giNumOfficialCabinets;
    mOfficialCabinets = gOfficialCabinets;
}

void VandrelProcess::findCabSelectedToLoad (int c)
{
    if (!juce::isPositiveAndBelow (c, kMaxChannels))
        return;

    const int index = roundHalfEven ((double)(1000.0f * getParameter (hostIndexOf (c, 10))));
    auto view = mFilterThread.lockResults();

    if (mFilterThread.getPassState() == 2 && !view.mpAllItems->isEmpty())
    {
        for (const auto& item : *view.mpAllItems)
        {
            if (item.location != 0 || item.catalogueIndex != index)
                continue;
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
    for (int slot = 0; slot < kCabNumMicSlots; ++slot)
    {
        auto& info = mMicSlots[c][slot];
        info.id = record.getMicId (slot);
        info.imageIndex = record.getMicPictureIndex (slot);
        info.name = info.shortName = record.getMicName (slot);
    }
}

void VandrelProcess::updateCabInfo (int c, const CabinetDescription& record)
{
    if (record.CabType == kCabTypeGuitar || record.CabType == kCabTypeBass)
        fillMicSlots (c, record);
    postMicSlotsChanged (c);
}

void VandrelProcess::postMicSlotsChanged (int c)
{
    if (getActiveEditor() != nullptr && mpMainInterface != nullptr && c == miSelectedChannel)
        mEventHandler.postEvent (kEventMicSlotsChanged, -1);
}

MicSlotInfo VandrelProcess::getMicSlot (int c, int slot) const
{
    if (!juce::isPositiveAndBelow (c, kNumCabinetSlots) || !juce::isPositiveAndBelow (slot, kCabNumMicSlots))
        return {};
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
    const auto toNotify = mImpulseUpdatedListeners;
    for (auto* listener : toNotify)
        listener->impulseUpdated (c);
}

void VandrelProcess::scanUserImpulseFolder()
{
    // The channel's user impulse lists are built with the user impulse files.
}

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
        auto view = mFilterThread.lockResults();
        writeLogAlways (gsLogText, "IIS Status Arg1 = %i Arg2 = %i", status, argument);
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

    writeLogAlways (gsLogText, "**********************Params**********************");
    for (int i = 0; i < kNumHostParams; ++i)
    {
        const int g = channelOfHostIndex (i);
        if (g >= miNumChannels)
            break;
        const int d = descriptorOfHostIndex (i);
        writeLogAlways (gsLogText, "%i - %s : %f | %f", g, gParameterDescriptors[d].name, (double)mfVandrelParam[i],
                        (double)mfAudioParam[g][d]);
    }
    writeLogAlways (gsLogText, "**************************************************");

    if (target == logFile)
    {
        platform::revealInFileManager (logFile);
        return;
    }

    if (!logFile.existsAsFile())
        return;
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
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

int VandrelProcess::latencyForSampleRate (double sampleRate)
{
    struct RateLatency
    {
        double rate;
        int latency;
    };
    static constexpr RateLatency table[] = {{44100.0, 22}, {48000.0, 23},  {88200.0, 20},
                                            {96000.0, 22}, {176400.0, 64}, {192000.0, 68}};
    for (const auto& entry : table)
        if (std::abs (sampleRate - entry.rate) < 1.0)
            return entry.latency;
    return -1;
}

void VandrelProcess::prepareToPlay (double sampleRate, int)
{
    const int latency = latencyForSampleRate (sampleRate);
    if (latency >= 0)
        setLatencySamples (latency);

    // Built suspended, the processor is silent until it has been prepared.
    suspendProcessing (false);
}

void VandrelProcess::releaseResources() {}

void VandrelProcess::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A mono input feeds both outputs.
    if (getTotalNumInputChannels() == 1 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, buffer.getNumSamples());
}

void VandrelProcess::getStateInformation (juce::MemoryBlock&) {}

void VandrelProcess::setStateInformation (const void*, int) {}

const juce::String VandrelProcess::getParameterName (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return {};
    const juce::String name (gParameterDescriptors[descriptorOfHostIndex (p)].name);
    return p < kNumGlobalParams ? name : name + " " + juce::String (channelOfHostIndex (p));
}

float VandrelProcess::getParameter (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return 0.0f;
    return mfVandrelParam[p];
}

const juce::String VandrelProcess::getParameterText (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return {};
    return juce::String (mfVandrelParam[p], 3);
}

float VandrelProcess::getParameterDefaultValue (int p)
{
    if (p < 0 || p >= kNumHostParams)
        return 0.0f;
    const int d = descriptorOfHostIndex (p);
    if (d == 72)
        return (channelOfHostIndex (p) % 2 == 0) ? 0.0f : 1.0f;
    return gParameterDescriptors[d].normalisedDefault;
}

void VandrelProcess::setParameter (int p, float value)
{
    if (p < 0 || p >= kNumHostParams)
        return;
    mfVandrelParam[p] = value;
}

//==============================================================================
ScopedSuspendProcessing::ScopedSuspendProcessing (VandrelProcess& processor) : mProcessor (processor)
{
    const juce::ScopedLock lock (mProcessor.getCallbackLock());
    mbSavedSuspended = mProcessor.isSuspended();
    mProcessor.suspendProcessing (true);
}

ScopedSuspendProcessing::~ScopedSuspendProcessing()
{
    const juce::ScopedLock lock (mProcessor.getCallbackLock());
    mProcessor.suspendProcessing (mbSavedSuspended);
}

ScopedLoadingFlag::ScopedLoadingFlag (VandrelProcess& processor) : mProcessor (processor)
{
    mbSavedLoading = mProcessor.isLoadingState();
    mProcessor.setLoadingState (true);
}

ScopedLoadingFlag::~ScopedLoadingFlag()
{
    mProcessor.setLoadingState (mbSavedLoading);
}

//==============================================================================
// The framework's factory hook: the only place where the host side creates a processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VandrelProcess();
}
