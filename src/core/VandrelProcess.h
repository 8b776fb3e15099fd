// The plug-in's audio processor: one instance per plug-in loaded by the host.
// It owns the parameter values, the channels with their engines, the browser's
// filter thread, the preview download worker and the preset manager of one
// instance, and takes part in the process-wide state: the first live instance
// creates the store configuration and seeds the built-in cabinets, the last
// one stops the shared workers and empties the process-wide lists.
//
// Construction and destruction happen on the message thread, one at a time.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "cabinets/CabinetDescription.h"
#include "cabinets/FilterThread.h"
#include "core/ChannelEngines.h"
#include "core/ChannelMixer.h"
#include "core/ChannelTypes.h"
#include "core/EventHandlers.h"
#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "network/ConnectThread.h"
#include "network/DownloadThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "network/StoreRecords.h"

#include <array>
#include <atomic>
#include <list>
#include <memory>
#include <vector>

class MainInterface;
class MainTreatment;
class PowerAmpSimulation;
class SixBandEqualizer;
class ExciterFilter;
class Compressor;
class ReverbSimulation;

// Slots of the per-channel cabinet arrays: the 20 channels and the clipboard.
constexpr int kClipboardSlot = 20;
constexpr int kNumCabinetSlots = kMaxChannels + 1;
constexpr int kNumPairs = kMaxChannels / 2;
constexpr int kImpulseDisplayPoints = 200;
constexpr int kNumPreviewParams = 18;
// The longest dry delay of a channel (samples at the channel rate).
constexpr int kMaxUnconvolvedDelay = 22;

class VandrelProcess : public juce::AudioProcessor,
                       public DownloadUpdateThread::Listener,
                       public DownloadThread::Listener,
                       public InternetInfosThread::Listener,
                       public ConnectThread::Listener,
                       public FilterThread::Listener,
                       public SyncEventHandler::Listener,
                       public juce::MultiTimer
{
public:
    VandrelProcess();
    ~VandrelProcess() override;

    //==============================================================================
    // Block processing. prepareToPlay runs on a host thread with processing
    // suspended; processBlock and everything it calls run on the audio thread
    // under the callback lock, never allocate, never wait for a worker and
    // never write the log.
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void reset() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    // The mixer at the channel rate, in place; the store preview while the
    // store page is requested.
    void processChannels (juce::AudioBuffer<float>& buffer, int numSamples);
    // One channel's chain of stages, in place, at the channel rate.
    void processChannel (float* samples, int numSamples, int channel);
    void processPreview (juce::AudioBuffer<float>& buffer, int numSamples);
    // Gives one channel's engines the current channel rate and block size.
    void prepareChannel (int channel);
    // One channel's set of engines, held outside the processor while it is
    // built and prepared, or after it was taken out until it is destroyed.
    struct ChannelEngines
    {
        std::unique_ptr<PowerAmpSimulation> powerAmp;
        SimulationPtr simulation;
        std::unique_ptr<SixBandEqualizer> equalizer;
        std::unique_ptr<ExciterFilter> exciter;
        std::unique_ptr<Compressor> compressor;
        std::unique_ptr<ReverbSimulation> reverb;
    };
    // Clears the state of every channel's stages and of the resamplers.
    void resetDspState();
    // Meter values: kind 1 input, 2 output (peaks of the buffer's first two
    // channels), 3 gain reduction (the selected channel's compressor). The
    // caller decides whether an editor is there to show them.
    void updateMeterPeaks (int kind, const juce::AudioBuffer<float>& buffer);
    // Returns a meter value and resets it (0 for the peaks, 1 for the gain reduction).
    float takeMeterPeak (int index);

    // The channel rate for a host rate: doubled at 44.1 and 48 kHz, halved at
    // 176.4 and 192 kHz, the same at 88.2 and 96 kHz; 0 at any other rate.
    static double channelRateForHostRate (double hostRate);

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    const juce::String getName() const override;
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }

    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // The host's view of the 1403 parameters, by index, normalised to 0..1.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return kNumHostParams; }
    const juce::String getParameterName (int p) override;
    float getParameter (int p) override;
    const juce::String getParameterText (int p) override;
    float getParameterDefaultValue (int p) override;
    void setParameter (int p, float value) override;
    bool isParameterAutomatable (int) const override { return true; }
    bool isMetaParameter (int) const override { return true; }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // Latency in samples at a host rate, -1 at an unsupported rate.
    static int latencyForSampleRate (double sampleRate);

    // Channel parameters by channel and descriptor (3 to 72).
    void setChannelParameter (int channel, int d, float value);
    float getChannelParameter (int channel, int d);
    // Whether a descriptor acts in the current mode (kind 2 always, kind 1 in
    // the full simulation, kind 0 in Arcade mode).
    bool isParameterActive (int d) const;
    // Stores a host value and turns it into processor state; the host is not told.
    void applyParameterValue (int p, float value);
    // Hands one value of one channel to the channel's objects, under the callback lock.
    void setChannelAudioParameter (int channel, int d, float value);
    // The store preview's 18 values.
    void setPreviewParam (int i, float value);
    // Writes every parameter of the channels in use to the log.
    void logParameters();
    // For the even and the odd channels, the channel whose convolution input
    // spectra the others of that side may share.
    void updateSpectraSourceChannels();

    //==============================================================================
    // The host state chunk (StateChunk.cpp) and what restoring it needs: the
    // channel count (ChannelCount.cpp) and each channel's user impulse files and
    // cabinet restore (UserImpulseFiles.cpp).
    juce::MemoryBlock writeExtraStateInfo();
    void readExtraStateInfo (const juce::MemoryBlock& trailer);
    void setNumChannels (int count, bool notify);
    void addChannel();
    // The channel's host and audio values set to their defaults (plain stores).
    void initChannelValues (int c);
    void updateMicSlots (int c);
    void convertChannelsForArcadeMode (bool on);
    void addUserImpulseToChannel (int c, const juce::String& path);
    int loadUserImpulse (const juce::String& path, int c); // the list index, or -1
    bool findUserImpulseInChannel (int c, const juce::String& nameOrPath, int& index);
    juce::String locateUserImpulseFile (const juce::String& storedPath);
    juce::String findUserImpulseFile (bool userImpulse, const juce::String& name, const juce::String& folder);
    juce::String getChannelCabinetPath (int c);
    void restoreChannelCabinets (int c, const juce::String& nameOrPath, bool isCabinetFile);
    void restartPreviewDownloads();
    // Queues a notice unless an equal one (same name and code) is queued.
    static bool addCabinetNotice (juce::Array<CabinetNotice>& notices, const CabinetNotice& notice);

    //==============================================================================
    // Worker and broadcast callbacks (message thread).
    void updateStatusChanged (int status) override;
    void downloadThreadStatusChanged (int status) override;
    void storeInfoChanged (int status, int argument) override;
    void connectionStatusChanged (int status) override;
    void filterThreadUpdated (FilterThread* thread) override;
    void handleSyncEvent() override;
    void timerCallback (int timerID) override;

    //==============================================================================
    // The record of a built-in cabinet ("Caldora", "Morvenna"); the default
    // record (type -1) for any other name.
    static CabinetDescription makeBuiltInCabinet (const juce::String& name);

    // The configuration file "Vandrel Orbalune.cfg" in the product folder.
    void loadConfig();
    void saveConfig();
    static juce::File getConfigFile();

    void setUserImpulseFolder (const juce::String& folder) { msUserImpulseFolder = folder; }
    juce::String getUserImpulseFolder() const { return msUserImpulseFolder; }
    void scanUserImpulseFolder();

    void setArcadeMode (bool on, bool force);

    // The catalogue as this processor last copied it.
    void copyCabinetCatalogue();
    int getNumOfficialCabinets() const { return miNumOfficialCabinets; }
    juce::Array<CabinetDescription> getOfficialCabinets() const { return mOfficialCabinets; }

    // The channel's browser selection (c = -1: the selected channel).
    void findCabSelectedToLoad (int c);
    void setCabSelected (const CabinetListItem& item, int c);
    CabinetListItem getCabSelected (int c) const;

    // A cabinet record handed over by a channel's engine: a guitar or bass
    // cabinet's microphone slots are copied from its header, then the editor
    // of the selected channel is told.
    void updateCabInfo (int c, const CabinetDescription& record);
    void postMicSlotsChanged (int c);
    MicSlotInfo getMicSlot (int c, int slot) const;

    void addImpulseUpdatedListener (ImpulseUpdatedListener* listener);
    void removeImpulseUpdatedListener (ImpulseUpdatedListener* listener);
    void callImpulseUpdatedListeners (int c);

    bool isLoadingState() const { return mbLoadingState; }
    void setLoadingState (bool loading) { mbLoadingState = loading; }

    // "Save logs...": dumps the parameters of the channels in use into the log
    // and copies the log file to a place the user chooses.
    void saveLogFileAs();
    static juce::File getLogFile();

    // Called by the editor frame's destructor.
    void clearMainInterface() { mpMainInterface = nullptr; }

    // This instance's log writer (the current one while this is the newest instance).
    juce::FileLogger* getFileLogger() const { return mpFileLogger.get(); }

    //==============================================================================
    // Members in construction order.
    float mfGuiSizeRatio = 0.75f;
    int miGuiSize = 1;
    AsyncEventHandler mEventHandler;
    juce::Array<StoreCabItem> mCart;
    bool mbUpdateAlerts = true;
    bool mbConvertArcadeAlerts = false;
    int miHostBlockSize = -1;
    int miHostSampleRate = -1;
    RelaxedFloat mfPreviewParam[kNumPreviewParams]; // set on the message thread, read by the store preview
    float mfClipboardParam[kParamsPerChannel] = {};
    float mfPrevArcadeCompression[2] = {};
    // Host and audio values: written by host threads and the message thread,
    // read by every thread, the audio thread included, without a lock.
    RelaxedFloat mfVandrelParam[kNumHostParams];
    RelaxedFloat mfAudioParam[kMaxChannels][kNumDescriptors];
    int miNumOfficialCabinets = 0;
    juce::Array<CabinetDescription> mOfficialCabinets;
    juce::Array<CabinetDescription> mUserImpulses[kNumCabinetSlots];
    // Written by whichever thread selects a cabinet, read by host threads
    // (the microphone's display text) and the editors: under mMicSlotsLock.
    MicSlotInfo mMicSlots[kNumCabinetSlots][kCabNumMicSlots];
    mutable juce::SpinLock mMicSlotsLock;
    // Levels and gain targets: set by host threads, read by the audio thread.
    RelaxedFloat mfInputLevelDb = 0.0f;
    RelaxedFloat mfOutputLevelDb = 0.0f;
    RelaxedFloat mfInputGainTarget = 1.0f;
    RelaxedFloat mfOutputGainTarget = 1.0f;
    float mfMeterPeak[5] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    MainInterface* mpMainInterface = nullptr;
    std::array<SimulationPtr, kMaxChannels> mpSimulation;
    std::array<std::unique_ptr<SixBandEqualizer>, kMaxChannels> mpEqualizer;
    std::array<std::unique_ptr<ExciterFilter>, kMaxChannels> mpExciter;
    std::array<std::unique_ptr<Compressor>, kMaxChannels> mpCompressor;
    std::array<std::unique_ptr<PowerAmpSimulation>, kMaxChannels> mpPowerAmp;
    std::array<std::unique_ptr<ReverbSimulation>, kMaxChannels> mpReverb;
    bool mbPowerAmpLinked = false;
    bool mbUpsampling = false;
    bool mbDownsampling = false;
    // Set by the channels' impulse threads, read by the block processing.
    std::atomic<bool> mbImpulseUnavailable[kMaxChannels];
    std::unique_ptr<int[]> mpImpulseDisplay;
    std::unique_ptr<MainTreatment> mpMainTreatment;
    float* mpCrossfadeRamp = nullptr; // a float buffer of the shared helpers
    int miCrossfadeLength = 0;
    float mfInputGain = 1.0f;
    float mfOutputGain = 1.0f;
    juce::String msUserImpulseFolder;
    juce::String msAppliedCabinetPath[kMaxChannels];
    ResamplerPtr mpUpsampler[2];
    ResamplerPtr mpDownsampler[2];
    std::unique_ptr<juce::AudioBuffer<float>> mpRateBuffer;
    std::unique_ptr<juce::AudioBuffer<float>> mpMixBuffer;
    std::unique_ptr<juce::AudioBuffer<float>> mpChannelBuffer;
    int miNumChannels = 2;
    int miSelectedChannel = 0;
    std::unique_ptr<bool[]> mbPairLinked;
    int miPackedVersion = 0;
    int miSpectraSourceChannel[2] = {0, 1};
    float mfChannelGain[kMaxChannels][2] = {};
    bool mbChannelWasOn[kMaxChannels] = {};
    bool mbChannelWasAudible[kMaxChannels] = {};
    int miMixedChannelCount = 2;
    bool mbMetersFresh = false;
    bool mbSharesInputSpectra[kMaxChannels] = {};
    bool mbLoadingState = false;
    // Channels (bit c) whose cabinet choice waits for the message thread:
    // set by any thread, taken by the deferred request timer.
    std::atomic<std::uint32_t> muDeferredCabinetChannels{0};
    juce::Array<PendingCabinetFile> mOblFilesToLoadAfterValidation;
    CabinetDescription mPreviewCabinet;
    CabinetDescription mChannelCabinet[kNumCabinetSlots];
    FilterThread mFilterThread;
    std::unique_ptr<PowerAmpSimulation> mpPreviewPowerAmp[2];
    PreviewSimulationPtr mpPreviewSimulation;
    bool mbPreviewObjectsBuilt = false;
    bool mbArcadeMode = true;
    bool mbEditorRebuildPending = false;
    bool mbStorePageRequested = false;
    std::unique_ptr<juce::FileLogger> mpFileLogger;
    juce::Array<CabinetNotice> mCabinetNotices;
    int miPendingCommand = 0;
    int miStoreShownCabinet = -1;
    int miStoreSelectedCategory = -1;
    std::unique_ptr<DownloadThread> mpPreviewDownloadThread;
    bool mbShowWelcomeVendariaWindow = true;
    CabinetListItem mCabSelected[kNumCabinetSlots];
    CabinetListItem mPreviewCabSelected;
    double mdLastUnsupportedRate = -1.0;
    bool mbRateDisabled = false;
    std::list<ImpulseUpdatedListener*> mImpulseUpdatedListeners;

    // Block processing beyond the members above: the mixer (the algorithm over
    // the fade state and buffers above), the capacity of the crossfade ramp,
    // and the pairing of host samples while the channels run at half the host
    // rate, with the output sample each side carries into the next block.
    ChannelMixer mMixer{*this};
    // Guards the processor's copies of the catalogue and the channels' user
    // impulse lists against readers on host threads while they are replaced.
    mutable juce::CriticalSection mCatalogueLock;
    // Engines replaced on a host thread, destroyed by the cleanup timer.
    juce::CriticalSection mRetiredEnginesLock;
    std::vector<ChannelEngines> mRetiredEngines;
    int miCrossfadeCapacity = 0;
    bool mbHalfRatePairPending = false;
    float mfHalfRateCarry[2] = {};
    // The last input samples of each channel, oldest first: the dry delay of a
    // channel without a usable impulse, so that it keeps the latency the host
    // was told.
    float mfUnconvolvedHistory[kMaxChannels][kMaxUnconvolvedDelay] = {};

private:
    void fillMicSlots (int c, const CabinetDescription& record);
    void setUpFolders();
    void openLogFile();
    void writeSystemReport();
    void createUserFolders();
    void composeStoreAddresses();
    void setParameterDefaults();
    void buildChannelEngines (int c);
    ChannelEngines makeChannelEngines (int c);
    void prepareEngines (PowerAmpSimulation* powerAmp, VandrelSimulationHP* engine, SixBandEqualizer* equalizer,
                         ExciterFilter* exciter, Compressor* compressor, ReverbSimulation* reverb);
    // Destroys engines taken out of the processor: at once on the message
    // thread, otherwise by the channel cleanup timer there.
    void retireChannelEngines (ChannelEngines engines);
    void deleteChannelEngines (int c);
    void deleteRemovedChannels();
    // Posts the impulse requests that miking changes off the message thread left.
    void postDeferredImpulseRequests();
    // Selects the cabinets of channels whose "Miking Cabinet" value changed
    // off the message thread (message thread, or prepareToPlay).
    void applyDeferredCabinetChoices();
    // Whether a cabinet choice made on this thread waits for the message
    // thread: anywhere but there and a state restore's own thread.
    static bool isCabinetChoiceDeferredOnThisThread();
    void waitForChannelImpulses();
    void processAtChannelRate (juce::AudioBuffer<float>& buffer, int numSamples);
    // The channel's engine takes the cabinet of a "Miking Cabinet" value
    // (under the callback lock); the browser item shown for it follows
    // (outside that lock: it waits for the browser's results).
    void applyCabinetValue (int channel, float value);
    void selectCabinetItemForValue (int channel, float value);
    void applyLevel (juce::AudioBuffer<float>& buffer, int numSamples, float& gain, float target);
    void updateCrossfadeRamp (int length);
    void delayUnconvolved (int channel, float* samples, int numSamples);
    void updateGainReductionMeter();
    void applyArcadeControl (int c, int d, float value);
    void writeBackEqualizerBands (int c);
    void writeBackReverbRoom (int c, int room);
    juce::String getCabinetNameForIndex (int c, int index) const;
    void chooseInitialGuiSize();
    void logPluginFolder();
    void applyLoadedArcadeMode (bool on);
    void requestEditorRebuild();
    void stopSharedWorkers();
    void releaseFileLogger();

    JUCE_DECLARE_WEAK_REFERENCEABLE (VandrelProcess)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelProcess)
};

// Suspends processing for its lifetime and restores the previous state.
class ScopedSuspendProcessing
{
public:
    explicit ScopedSuspendProcessing (VandrelProcess& processor);
    ~ScopedSuspendProcessing();

private:
    VandrelProcess& mProcessor;
    bool mbSavedSuspended;

    JUCE_DECLARE_NON_COPYABLE (ScopedSuspendProcessing)
};

// Sets the processor's loading flag for its lifetime and restores it. The
// thread that loads meanwhile chooses cabinets at once, on whichever thread
// the host restores from.
class ScopedLoadingFlag
{
public:
    explicit ScopedLoadingFlag (VandrelProcess& processor);
    ~ScopedLoadingFlag();

    static bool isLoadingOnThisThread() noexcept;

private:
    VandrelProcess& mProcessor;
    bool mbSavedLoading;

    JUCE_DECLARE_NON_COPYABLE (ScopedLoadingFlag)
};
