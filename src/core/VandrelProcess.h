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

#include "cabinets/BuiltInCabinets.h"
#include "cabinets/CabinetDescription.h"
#include "cabinets/FilterThread.h"
#include "core/BoundedRecordQueue.h"
#include "core/ChannelEngines.h"
#include "core/ChannelMixer.h"
#include "core/ChannelTypes.h"
#include "core/EventHandlers.h"
#include "core/ListenerList.h"
#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "dsp/ChannelHost.h"
#include "network/ConnectThread.h"
#include "network/DownloadThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "network/StoreRecords.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class MainInterface;
class MainTreatment;
class PowerAmpSimulation;
class SixBandEqualizer;
class ExciterFilter;
class Compressor;
class ReverbSimulation;
class ConvolutionScratch;

// Slots of the per-channel cabinet arrays: the 20 channels and the clipboard.
constexpr int kClipboardSlot = 20;
constexpr int kNumCabinetSlots = kMaxChannels + 1;
// The channel number of the store preview (its row of microphone slots).
constexpr int kPreviewChannel = 20;
constexpr int kNumPairs = kMaxChannels / 2;
constexpr int kImpulseDisplayPoints = 200;
constexpr int kNumPreviewParams = 18;
// The longest dry delay of a channel (samples at the channel rate).
constexpr int kMaxUnconvolvedDelay = 22;

// Where the processor's code lives: every section below names the file that
// defines its methods. The processor's own work is in its area files in
// core/, VandrelProcess<Area>.cpp. A method that is another subsystem's work
// done on the processor's members is defined in that subsystem's folder, in a
// file named after the work (presets/ConfigFile.cpp for the configuration
// file); where the subsystem has a class of its own, the method is a short
// call into it (StateChunk for the host state chunk).
//
// Threads and locks, for every member shared between threads: "audio" is the
// host's audio thread inside processBlock, under the callback lock; "message"
// the framework's message thread (editors, timers, the workers' hand-overs);
// "host" any thread the host calls from (parameters, state, preparation).
// The lock order is in docs/ARCHITECTURE.md.
class VandrelProcess : public juce::AudioProcessor,
                       public DownloadUpdateThread::Listener,
                       public DownloadThread::Listener,
                       public InternetInfosThread::Listener,
                       public ConnectThread::Listener,
                       public FilterThread::Listener,
                       public SyncEventHandler::Listener,
                       public ChannelHost,
                       public juce::MultiTimer
{
public:
    //==============================================================================
    // VandrelProcessLifecycle.cpp: construction (message thread, one at a
    // time), folders, log file and system report.
    VandrelProcess();
    ~VandrelProcess() override;

    const juce::String getName() const override;
    // A new editor frame (message thread), sized by the GUI scale; its page
    // comes with the editor timer's next tick (VandrelProcessEditorLink.cpp).
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    // "Save logs...": dumps the parameters of the channels in use into the log
    // and copies the log file to a place the user chooses.
    void saveLogFileAs();
    static juce::File getLogFile();
    // This instance's log writer (the current one while this is the newest instance).
    juce::FileLogger* getFileLogger() const { return mpFileLogger.get(); }

    //==============================================================================
    // VandrelProcessBlocks.cpp: block processing. prepareToPlay runs on a host
    // thread with processing suspended; processBlock and everything it calls
    // run on the audio thread under the callback lock, never allocate, never
    // wait for a worker and never write the log.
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
    // Up to four channels' chains at once, in place, each giving exactly what
    // processChannel gives it: their power amplifiers, equalisers and
    // exciters side by side in SSE lanes, the other stages one channel after
    // another in order.
    void processChannelGroup (float* const samples[], const int channels[], int count, int numSamples);
    void processPreview (juce::AudioBuffer<float>& buffer, int numSamples);
    // Gives one channel's engines the current channel rate and block size.
    void prepareChannel (int channel);
    // Builds the store preview's power amplifiers and convolution engine the
    // first time and prepares them for the current rate, block and outputs.
    void preparePreviewSimulation();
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
    // Latency in samples at a host rate, -1 at an unsupported rate.
    static int latencyForSampleRate (double sampleRate);

    //==============================================================================
    // VandrelProcessParameters.cpp: the host's view of the 1403 parameters,
    // by index, normalised to 0..1, from any thread.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    int getNumParameters() override { return kNumHostParams; }
    const juce::String getParameterName (int p) override;
    float getParameter (int p) override;
    const juce::String getParameterText (int p) override;
    float getParameterDefaultValue (int p) override;
    // The default of every host value, the channels' defaults in one place.
    static float defaultHostValue (int p);
    void setParameter (int p, float value) override;
    bool isParameterAutomatable (int) const override { return true; }
    bool isMetaParameter (int) const override { return true; }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    // Channel parameters by channel and descriptor (3 to 72).
    void setChannelParameter (int channel, int d, float value);
    float getChannelParameter (int channel, int d);
    // Whether a descriptor acts in the current mode (kind 2 always, kind 1 in
    // the full simulation, kind 0 in Arcade mode).
    bool isParameterActive (int d) const;
    // Stores a host value and turns it into processor state; the host is not told.
    void applyParameterValue (int p, float value);
    // Sets a host value through the host, which records it as a change the
    // user made and sends it back through setParameter.
    void setParameterThroughHost (int p, float value);
    // Hands one value of one channel to the channel's objects, under the callback lock.
    void setChannelAudioParameter (int channel, int d, float value);
    // The store preview's 18 values.
    void setPreviewParam (int i, float value);
    // Writes every parameter of the channels in use to the log.
    void logParameters();
    // A parameter trace of log level 2: a host value set (host indexes below
    // kNumTracedParameters: the globals and the first four channels) or an
    // index out of range asked for.
    struct ParameterTrace
    {
        enum Kind : int
        {
            kSet,
            kGetOutOfRange
        };
        int kind = kSet;
        int index = 0;
        float value = 0.0f;
    };
    static constexpr int kNumTracedParameters = kNumGlobalParams + 4 * kParamsPerChannel;
    // Queues a trace from any thread; written on the message thread.
    void queueParameterTrace (const ParameterTrace& trace);
    // Writes the queued traces (message thread).
    void writeQueuedParameterTraces();

    //==============================================================================
    // VandrelProcessChannels.cpp: the channel count and each channel's objects.
    void setNumChannels (int count, bool notify);
    void addChannel();
    // Drops the last channel (channels 0 and 1 stay); its engines go once the
    // mixer has faded it out.
    void removeLastChannel();
    // The channel's host and audio values set to their defaults (plain stores;
    // channel 0 carries the globals).
    void initChannelValues (int c);
    void updateMicSlots (int c);
    void convertChannelsForArcadeMode (bool on);
    // For the even and the odd channels, the channel whose convolution input
    // spectra the others of that side may share.
    void updateSpectraSourceChannels();

    // Editing channels (message thread): every value goes straight into the
    // processor (the host is not told, links are not applied).
    // A pair back to its defaults (pan hard left and right; under the power
    // amplifier link, the previous pair's amplifier settings).
    void resetChannelPair (int pair);
    void copyChannelToClipboard (int c);
    void pasteChannel (int c);
    // Channel settings, user impulses and browser item of source onto
    // destination; with keepMixer, destination keeps its level and pan.
    void copyChannelSettings (int source, int destination, bool keepMixer);
    void copyUserImpulses (int source, int destination);
    // With the pair linked, its other channel takes changedChannel's settings
    // (level and pan apart); a channel outside the pair: the odd one takes the even one's.
    void syncLinkedPair (int pair, int changedChannel);
    bool isPairLinked (int pair) const;
    void setPairLinked (int pair, bool linked);
    // Shares the amplifier settings among all channels; with resend, the
    // selected channel's are sent again through the host.
    void setPowerAmpLink (bool linked, bool resend);
    bool isPowerAmpLinked() const { return mbPowerAmpLinked; }
    // The browser item of source becomes destination's; a store cabinet's
    // record and microphone slots go with it.
    void takeBrowserItemOf (int source, int destination);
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

    //==============================================================================
    // VandrelProcessCabinets.cpp: the catalogue as this processor copied it,
    // the channels' browser selections, microphone slots and cabinet choices.
    void copyCabinetCatalogue();
    // Takes the new catalogue (copyCabinetCatalogue) and keeps every channel on
    // the cabinet it played: an installed cabinet by name, a user impulse by
    // its place after the catalogue. A channel whose index moved gets the new
    // one through the host. Message thread, holding no browser view.
    void followCabinetCatalogue();
    int getNumOfficialCabinets() const { return miNumOfficialCabinets; }
    juce::Array<CabinetDescription> getOfficialCabinets() const { return mOfficialCabinets; }

    // Calls visit (record, isOfficial) with the record cabinet index names for
    // channel c, under the catalogue lock: a cabinet of the processor's copy
    // of the catalogue below the official count, one of the channel's user
    // impulses above it. False (visit not called) when it names neither.
    template <typename Visit>
    bool visitCabinetRecord (int c, int index, Visit&& visit) const
    {
        const juce::ScopedLock lock (mCatalogueLock);
        if (index < 0)
            return false;
        if (index < miNumOfficialCabinets)
        {
            if (index >= mOfficialCabinets.size())
                return false;
            visit (mOfficialCabinets.getReference (index), true);
            return true;
        }
        const int user = index - miNumOfficialCabinets;
        if (!juce::isPositiveAndBelow (c, kNumCabinetSlots) || user >= mUserImpulses[c].size())
            return false;
        visit (mUserImpulses[c].getReference (user), false);
        return true;
    }

    // The channel's browser selection (c = -1: the selected channel).
    void findCabSelectedToLoad (int c);
    void setCabSelected (const CabinetListItem& item, int c);
    CabinetListItem getCabSelected (int c) const;
    // Copies of the channel's cabinet record (c = -1: the selected channel)
    // and of its user impulses (c = 20: the clipboard's).
    CabinetDescription getChannelCabinet (int c) const;
    juce::Array<CabinetDescription> getUserImpulses (int c) const;
    // The drawing of the selected channel's user impulse: 200 points, null
    // for a cabinet or without an impulse (message thread).
    const int* getImpulseDisplay();

    // A cabinet record handed over by a channel's engine: a guitar or bass
    // cabinet's microphone slots are copied from its header, then the editor
    // of the selected channel is told.
    void updateCabInfo (int c, const CabinetDescription& record);
    void postMicSlotsChanged (int c);
    MicSlotInfo getMicSlot (int c, int slot) const;

    // The record of a built-in cabinet ("Caldora", "Morvenna"); the default
    // record (type -1) for any other name. The cabinets build it.
    static CabinetDescription makeBuiltInCabinet (const juce::String& name) { return makeBuiltInCabinetRecord (name); }

    //==============================================================================
    // VandrelProcessChannelHost.cpp: what the channels' engines ask of the
    // processor (ChannelHost), on the threads the engines run on.
    double getHostRate() const noexcept override;   // any thread, no lock
    int getHostBlockSize() const noexcept override; // any thread, no lock
    // Host or message, through visitCabinetRecord (under mCatalogueLock).
    bool copyCabinetRecord (int c, int index, CabinetDescription& record) const override;
    void cabinetSelected (int c, const CabinetDescription& record) override; // host or message: updateCabInfo
    void cabinetNotFound (int c) override; // under the callback lock: posts to the editor, takes no framework lock
    void setImpulseUnavailable (int c, bool unavailable) noexcept override; // any thread, impulse deliveries included
    bool isOverloadOnInAnyChannel() override;                               // audio, no lock
    // Audio thread, during a block: the ramp processChannel filled for it.
    const float* getCrossfadeRamp() const noexcept override { return mpCrossfadeRamp; }
    // Any thread: the scratch for the FFT sizes of the last preparation.
    ConvolutionScratch* getConvolutionScratch() const noexcept override { return mpConvolutionScratch.load(); }
    // Preparation: a scratch that serves fftSize, built unless one does.
    void ensureConvolutionScratch (int fftSize);
    // Impulse thread; the listeners are told on the message thread while this processor lives.
    void channelImpulseUpdated (int c) override;

    //==============================================================================
    // VandrelProcessUserImpulses.cpp: each channel's user impulse files, and a
    // channel's cabinet or user impulse given back after a state or preset load.
    void setUserImpulseFolder (const juce::String& folder) { msUserImpulseFolder = folder; }
    juce::String getUserImpulseFolder() const { return msUserImpulseFolder; }
    int getNumUserImpulses (int c) const; // 0 for a channel outside 0..20
    // The native folder chooser, then useUserImpulseFolder with the choice.
    void chooseUserImpulseFolder();
    // A newly chosen folder: kept, saved, rescanned by the browser and the channels.
    void useUserImpulseFolder (const juce::String& folder);
    void scanUserImpulseFolder();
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
    // The oldest queued notice about a cabinet that failed to load (an empty
    // one with code 0 when none is queued), removing it, and emptying the queue.
    CabinetNotice getFirstCabinetNotice() const;
    void popCabinetNotice();
    void clearCabinetNotices();
    // The alignment of audio impulse files: a change is saved and every live
    // processor reloads its channels' audio impulse files (message thread).
    void setUserImpulseAlignMode (int mode);
    void reloadUserImpulses();

    //==============================================================================
    // VandrelProcessState.cpp: the host state chunk (its format is StateChunk's).
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    juce::MemoryBlock writeExtraStateInfo();
    void readExtraStateInfo (const juce::MemoryBlock& trailer);
    bool isLoadingState() const { return mbLoadingState; }
    void setLoadingState (bool loading) { mbLoadingState = loading; }

    //==============================================================================
    // VandrelProcessEditorLink.cpp: the editors' side (message thread):
    // impulse updates, mode switches, the workers' and broadcast callbacks and
    // the processor's timers.
    void addImpulseUpdatedListener (ImpulseUpdatedListener* listener);
    void removeImpulseUpdatedListener (ImpulseUpdatedListener* listener);
    void callImpulseUpdatedListeners (int c);
    void setArcadeMode (bool on, bool force);
    // Takes over a downloaded store cabinet package: c is a channel (its
    // linked partner follows) or kPreviewChannel for the store preview.
    void loadVendariaCab (const juce::String& name, const juce::MemoryBlock& data, int c);
    // The browser item of the cabinet the store page previews (message thread).
    void setPreviewCabSelected (const CabinetListItem& item) { mPreviewCabSelected = item; }
    CabinetListItem getPreviewCabSelected() const { return mPreviewCabSelected; }
    // Rebuilds the editor's page once it has a frame (100 ms later, on the
    // message thread); any thread. Requests before the rebuild make one rebuild.
    void requestEditorRebuild();
    // Asks for the store page (true) or the page of the current mode (false).
    // A store that needs a newer plug-in gets the mode's page and leaves the
    // command for its error window.
    void requestEditorPage (bool store);
    bool isArcadeMode() const noexcept { return mbArcadeMode; }
    // The editor timer's work: the page of the current state into the frame.
    void rebuildEditorContent();
    // Held by a page while it runs a blocking modal loop (message thread): the
    // loop dispatches the editor timer, which keeps a page change pending
    // until the loop has returned, so that no page is deleted under its own
    // handler.
    class ScopedBlockingModalLoop
    {
    public:
        explicit ScopedBlockingModalLoop (VandrelProcess& p) : mProcessor (p) { ++mProcessor.miBlockingModalLoops; }
        ~ScopedBlockingModalLoop() { --mProcessor.miBlockingModalLoops; }
        ScopedBlockingModalLoop (const ScopedBlockingModalLoop&) = delete;
        ScopedBlockingModalLoop& operator= (const ScopedBlockingModalLoop&) = delete;

    private:
        VandrelProcess& mProcessor;
    };
    // Whether an editor frame is open; any thread, no lock.
    bool hasEditorFrame() const noexcept { return mpMainInterface.load() != nullptr; }
    // Called by the editor frame's destructor; a frame that is no longer the
    // current one changes nothing.
    void clearMainInterface (MainInterface* frame) { mpMainInterface.compare_exchange_strong (frame, nullptr); }

    void updateStatusChanged() override;
    void downloadThreadStatusChanged() override;
    void storeInfoChanged() override;
    void connectionStatusChanged() override;
    void filterThreadUpdated (FilterThread* thread) override;
    void handleSyncEvent() override;
    void timerCallback (int timerID) override;

    //==============================================================================
    // presets/ConfigFile.cpp: the configuration file "Vandrel Orbalune.cfg" in
    // the product folder.
    void loadConfig();
    // True only when the file was really replaced (a read-only one is not).
    bool saveConfig();
    static juce::File getConfigFile();

    //==============================================================================
    // Members in construction order (their order is their construction and
    // destruction order: do not reorder). Unmarked members are the message
    // thread's.
    float mfGuiSizeRatio = 0.75f;
    int miGuiSize = 1;
    AsyncEventHandler mEventHandler;
    juce::Array<StoreCabItem> mCart;
    bool mbUpdateAlerts = true;
    bool mbConvertArcadeAlerts = false;
    int miHostBlockSize = -1;                       // host (preparation); audio reads it while prepared
    int miHostSampleRate = -1;                      // host (preparation); audio reads it while prepared
    RelaxedFloat mfPreviewParam[kNumPreviewParams]; // message writes, audio reads (store preview)
    float mfClipboardParam[kParamsPerChannel] = {};
    float mfPrevArcadeCompression[2] = {};
    // Host and audio values: written by host threads and the message thread,
    // read by every thread, the audio thread included, without a lock.
    RelaxedFloat mfVandrelParam[kNumHostParams];
    RelaxedFloat mfAudioParam[kMaxChannels][kNumDescriptors];
    // The catalogue copy and the channels' user impulse lists: replaced under
    // mCatalogueLock (and the callback lock), read under mCatalogueLock.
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
    // The meters: raised by the audio thread, taken and reset by the editor.
    RelaxedFloat mfMeterPeak[5] = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    // The editor frame, set and cleared by the editor (message thread), read
    // by the audio thread and the engines to decide whether to meter or notify.
    std::atomic<MainInterface*> mpMainInterface{nullptr};
    // Each channel's objects: swapped in and out under the callback lock (host
    // or message), used by the audio thread under it; built and destroyed
    // outside it, destroyed on the message thread only.
    std::array<SimulationPtr, kMaxChannels> mpSimulation;
    std::array<std::unique_ptr<SixBandEqualizer>, kMaxChannels> mpEqualizer;
    std::array<std::unique_ptr<ExciterFilter>, kMaxChannels> mpExciter;
    std::array<std::unique_ptr<Compressor>, kMaxChannels> mpCompressor;
    std::array<std::unique_ptr<PowerAmpSimulation>, kMaxChannels> mpPowerAmp;
    std::array<std::unique_ptr<ReverbSimulation>, kMaxChannels> mpReverb;
    bool mbPowerAmpLinked = false; // host or message, under the callback lock where the audio thread reads it
    bool mbUpsampling = false;     // host (preparation), audio
    bool mbDownsampling = false;   // host (preparation), audio
    // Set by the channels' impulse threads, read by the block processing.
    std::atomic<bool> mbImpulseUnavailable[kMaxChannels];
    std::unique_ptr<int[]> mpImpulseDisplay;
    std::unique_ptr<MainTreatment> mpMainTreatment;
    // Audio thread (sized by the preparation): the crossfade ramp, a float
    // buffer of the shared helpers, and the levels' running gains.
    float* mpCrossfadeRamp = nullptr;
    // The channels' shared transforms and inverse buffers, one per largest FFT
    // size prepared so far: never freed before the processor, so an engine
    // that read the pointer on another thread keeps a valid one.
    std::vector<std::unique_ptr<ConvolutionScratch>> mConvolutionScratches; // preparation only
    std::atomic<ConvolutionScratch*> mpConvolutionScratch{nullptr};
    int miCrossfadeLength = 0;
    float mfInputGain = 1.0f;
    float mfOutputGain = 1.0f;
    juce::String msUserImpulseFolder;
    juce::String msAppliedCabinetPath[kMaxChannels]; // under the callback lock
    // Audio thread (built by the preparation): resamplers and work buffers.
    ResamplerPtr mpUpsampler[2];
    ResamplerPtr mpDownsampler[2];
    std::unique_ptr<juce::AudioBuffer<float>> mpRateBuffer;
    std::unique_ptr<juce::AudioBuffer<float>> mpMixBuffer;
    std::unique_ptr<juce::AudioBuffer<float>> mpChannelBuffer;
    // One work buffer per lane of a channel group, shaped as mpChannelBuffer.
    std::unique_ptr<juce::AudioBuffer<float>> mpLaneBuffer[ChannelMixer::kLanes];
    // Channels run in groups; off runs them one at a time (a reference for tests).
    bool mbChannelsInLanes = true;
    int miNumChannels = 2; // changed under the callback lock; read by every thread
    // The channel the editor shows: set by the editor, read by the audio
    // thread (gain reduction meter) and the notifications.
    std::atomic<int> miSelectedChannel{0};
    std::unique_ptr<bool[]> mbPairLinked; // host or message, as mbPowerAmpLinked
    int miPackedVersion = 0;
    int miSpectraSourceChannel[2] = {0, 1}; // under the callback lock
    // Audio thread: the mixer's fade state.
    float mfChannelGain[kMaxChannels][2] = {};
    bool mbChannelWasOn[kMaxChannels] = {};
    bool mbChannelWasAudible[kMaxChannels] = {};
    int miMixedChannelCount = 2;
    // Set by every block, taken by the editor's tick: meters fall to 0 without audio.
    std::atomic<bool> mbMetersFresh{false};
    bool mbSharesInputSpectra[kMaxChannels] = {};
    bool mbLoadingState = false; // the loading thread (see ScopedLoadingFlag)
    // Channels (bit c) whose cabinet choice waits for the message thread:
    // set by any thread, taken by the deferred request timer.
    std::atomic<std::uint32_t> muDeferredCabinetChannels{0};
    juce::Array<PendingCabinetFile> mOblFilesToLoadAfterValidation;
    CabinetDescription mPreviewCabinet;
    CabinetDescription mChannelCabinet[kNumCabinetSlots];
    FilterThread mFilterThread; // its results under its own results lock
    std::unique_ptr<PowerAmpSimulation> mpPreviewPowerAmp[2];
    PreviewSimulationPtr mpPreviewSimulation;
    bool mbPreviewObjectsBuilt = false;
    // The mode: set through the Arcade Mode parameter (host or message), read
    // by every thread.
    std::atomic<bool> mbArcadeMode{true};
    // Set by any thread asking for a page, cleared by the editor timer.
    std::atomic<bool> mbEditorRebuildPending{false};
    // The page the editor frame shows (0 simulation, 1 Arcade, 2 store); message thread.
    int miShownPage = 0;
    int miBlockingModalLoops = 0; // message thread, ScopedBlockingModalLoop
    // The store page is shown: set by the editor, read by the audio thread.
    std::atomic<bool> mbStorePageRequested{false};
    std::unique_ptr<juce::FileLogger> mpFileLogger;
    // Queued by state loads (any host thread), read by the editors.
    mutable juce::CriticalSection mCabinetNoticesLock;
    juce::Array<CabinetNotice> mCabinetNotices; // under mCabinetNoticesLock
    // The command the open editor's timer shows, 0 for none: set by the
    // processor, cleared by the editor that showed it (message thread).
    int miPendingCommand = 0;
    static constexpr int kCommandStoreNeedsNewerVersion = 4;
    int miStoreShownCabinet = -1;
    int miStoreSelectedCategory = -1;
    std::unique_ptr<DownloadThread> mpPreviewDownloadThread;
    bool mbShowWelcomeVendariaWindow = true;
    CabinetListItem mCabSelected[kNumCabinetSlots]; // beside the browser's results lock
    CabinetListItem mPreviewCabSelected;
    double mdLastUnsupportedRate = -1.0; // host (preparation)
    bool mbRateDisabled = false;         // host (preparation), audio
    ListenerList<ImpulseUpdatedListener> mImpulseUpdatedListeners;

    // Block processing beyond the members above (audio thread): the mixer
    // (the algorithm over the fade state and buffers above), the capacity of
    // the crossfade ramp, and the pairing of host samples while the channels
    // run at half the host rate, with the output sample each side carries into
    // the next block.
    ChannelMixer mMixer{*this};
    // Guards the processor's copies of the catalogue and the channels' user
    // impulse lists against readers on host threads while they are replaced.
    mutable juce::CriticalSection mCatalogueLock;
    // Engines replaced on a host thread, destroyed by the cleanup timer.
    juce::CriticalSection mRetiredEnginesLock;
    std::vector<ChannelEngines> mRetiredEngines; // under mRetiredEnginesLock
    int miCrossfadeCapacity = 0;
    bool mbHalfRatePairPending = false;
    float mfHalfRateCarry[2] = {};
    // The last input samples of each channel, oldest first: the dry delay of a
    // channel without a usable impulse, so that it keeps the latency the host
    // was told.
    float mfUnconvolvedHistory[kMaxChannels][kMaxUnconvolvedDelay] = {};
    // Parameter traces from any thread, written by the message thread.
    BoundedRecordQueue<ParameterTrace, 512> mParameterTraces;

private:
    // The processor's timers (message thread): the editor's page rebuild, the
    // deletion of removed channels' engines, and the deferred impulse
    // requests, cabinet choices and parameter traces.
    static constexpr int kEditorTimer = 0;
    static constexpr int kChannelCleanupTimer = 1;
    static constexpr int kDeferredImpulseTimer = 2;
    static constexpr int kParameterTraceTimer = 3;
    static constexpr int kParameterTraceIntervalMs = 50;

    // VandrelProcessLifecycle.cpp
    void setUpFolders();
    void openLogFile();
    void writeSystemReport();
    void createUserFolders();
    void composeStoreAddresses();
    void chooseInitialGuiSize();
    void logPluginFolder();
    void stopSharedWorkers();
    void releaseFileLogger();

    // VandrelProcessBlocks.cpp
    void waitForChannelImpulses();
    void prepareEngines (PowerAmpSimulation* powerAmp, VandrelSimulationHP* engine, SixBandEqualizer* equalizer,
                         ExciterFilter* exciter, Compressor* compressor, ReverbSimulation* reverb);
    void processAtChannelRate (juce::AudioBuffer<float>& buffer, int numSamples);
    void applyLevel (juce::AudioBuffer<float>& buffer, int numSamples, float& gain, float target);
    void updateCrossfadeRamp (int length);
    void delayUnconvolved (int channel, float* samples, int numSamples);
    // Stages of processChannel: the cabinet (or its dry delay) after the power
    // amplifier, and the compressor (with its meter) and reverb after the exciter.
    void runCabinetStage (float* samples, int numSamples, int channel);
    void runLastStages (float* samples, int numSamples, int channel);
    void updateGainReductionMeter();

    // VandrelProcessParameters.cpp
    void applyArcadeControl (int c, int d, float value);
    void applyArcadeInstrument (int c, bool guitar);
    void applyArcadeCompressor (int c, float x);
    void applyArcadeOverload (int c);
    void applyArcadeMakeUp (int c, float x);
    double arcadeLevelCompensationDb (int c);
    void applyArcadeLevel (int c);
    void writeBackEqualizerBands (int c);
    void writeBackReverbRoom (int c, int room);

    // VandrelProcessChannels.cpp
    void convertChannelToArcade (int c);
    void buildChannelEngines (int c);
    ChannelEngines makeChannelEngines (int c);
    // Destroys engines taken out of the processor: at once on the message
    // thread, otherwise by the channel cleanup timer there.
    void retireChannelEngines (ChannelEngines engines);
    void deleteChannelEngines (int c);
    void deleteRemovedChannels();

    // VandrelProcessCabinets.cpp
    void fillMicSlots (int c, const CabinetDescription& record);
    juce::String getCabinetNameForIndex (int c, int index) const;
    // The channel's engine takes the cabinet of a "Miking Cabinet" value
    // (under the callback lock); the browser item shown for it follows
    // (outside that lock: it waits for the browser's results).
    void applyCabinetValue (int channel, float value);
    void selectCabinetItemForValue (int channel, float value);
    // Posts the impulse requests that miking changes off the message thread left.
    void postDeferredImpulseRequests();
    // Selects the cabinets of channels whose "Miking Cabinet" value changed
    // off the message thread (message thread, or prepareToPlay).
    void applyDeferredCabinetChoices();
    // Whether a cabinet choice made on this thread waits for the message
    // thread: anywhere but there and a state restore's own thread.
    static bool isCabinetChoiceDeferredOnThisThread();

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

// Every live processor reloads its channels' audio impulse files, after a
// change of their alignment (message thread).
void reloadUserImpulsesOfAllProcessors();
