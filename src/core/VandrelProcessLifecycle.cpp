// The processor's life: construction and destruction, its folders, log file and
// system report, the shared workers it subscribes to, and the log file's copy.
#include "core/VandrelProcess.h"

#include "cabinets/BuiltInCabinets.h"
#include "cabinets/CabinetCatalogue.h"
#include "cabinets/ImpulseThread.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SharedHelpers.h"
#include "dsp/CFIRFilter.h"
#include "dsp/Compressor.h"
#include "dsp/ConvolutionScratch.h"
#include "dsp/ExciterFilter.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "dsp/VandrelSimulationHP.h"
#include "network/StoreConfig.h"
#include "platform/DataFolders.h"
#include "platform/FileAttributes.h"
#include "platform/MainDisplay.h"
#include "platform/PluginLibrary.h"
#include "platform/PrivateFiles.h"
#include "platform/SaveFileDialog.h"
#include "presets/MainTreatment.h"
#include "ui/store/UsersInfoFile.h"

#include <algorithm>
#include <cmath>
#include <openssl/crypto.h>

namespace
{
constexpr const char* kProductName = "Vandrel Orbalune";
constexpr const char* kMakerFolderName = "Pellamar";
constexpr const char* kCommonFilesFolderName = "Common Files";
constexpr const char* kAsteriskLine = "*********************************************";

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
    for (auto& unavailable : mbImpulseUnavailable)
        unavailable.store (true, std::memory_order_relaxed);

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
    clearCabinetNotices();
    {
        const juce::SpinLock::ScopedLockType lock (mMicSlotsLock);
        for (auto& row : mMicSlots)
            for (auto& slot : row)
                slot = MicSlotInfo();
    }
    mfInputLevelDb = mfOutputLevelDb = 0.0f;
    mfInputGainTarget = mfOutputGainTarget = 1.0f;
    mfMeterPeak[0] = mfMeterPeak[1] = mfMeterPeak[2] = mfMeterPeak[3] = 0.0f;
    mfMeterPeak[4] = 1.0f;
    mPreviewCabinet.clear();
    for (auto& cabinet : mChannelCabinet)
        cabinet.clear();

    // Parameter defaults, then the engines of the two first channels.
    for (int c = 0; c < kMaxChannels; ++c)
        initChannelValues (c);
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
    mbArcadeMode = roundHalfEven (mfVandrelParam[kDescArcadeMode]) != 0;
    loadConfig();

    if (giLogLevel > 0)
        logPluginFolder();

    // The stored store account.
    readPrestashopInfosFile();

    // The store's cabinets, when another instance has loaded them, and the
    // catalogue, which the first instance builds: the built-in cabinets, then
    // the installed ones.
    if (gInternetInfosThread.giStoreInfoState == 2)
        mFilterThread.setOnlineCabinets (gInternetInfosThread.maStoreCabinetDescriptions);
    rebuildEmptyCabinetCatalogue();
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

    // The store preview's engine exists from here on, so that a cabinet the
    // store hands over before the first preparation reaches it and no thread
    // sees the pointer change; it is prepared by every prepareToPlay.
    mpPreviewSimulation = PreviewSimulationPtr (new VandrelPreviewSimuHP (mfPreviewParam));

    // Silent until prepareToPlay resumes processing.
    suspendProcessing (true);

    mFilterThread.startThread();
    // Parameter traces queued on the host's threads are written from here.
    startTimer (kParameterTraceTimer, kParameterTraceIntervalMs);
    UsersInfoFile::getInstance();
}

VandrelProcess::~VandrelProcess()
{
    // No longer a live instance; its workers stop before what they use goes.
    gProcessorInstances.remove (this);
    stopTimer (kEditorTimer);
    stopTimer (kChannelCleanupTimer);
    stopTimer (kDeferredImpulseTimer);
    stopTimer (kParameterTraceTimer);
    writeQueuedParameterTraces();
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
            mpPreviewDownloadThread->stop (DownloadThread::getStopTimeOutMs());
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
    // The users file holds the store account: its folder is its owner's alone.
    if (!platform::makePrivateFolder (juce::File (gsUsersFolder.get())))
        writeLogAlways (gsLogText, "Writing error in the directory '%s'!", gsUsersFolderName);
    if (!platform::createWritableFolder (juce::File (gsCommonFilesFolder.get())))
        writeLogAlways (gsLogText, "Writing error in the directory 'Common Files'!");
}

void VandrelProcess::composeStoreAddresses()
{
    StoreConfig::composeStoreAddresses();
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

    logParameters();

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

const juce::String VandrelProcess::getName() const
{
    return kProductName;
}

// The framework's factory hook: the only place where the host side creates a processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VandrelProcess();
}
