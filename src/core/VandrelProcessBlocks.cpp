// Block processing: preparation for a host rate and block size, the blocks at
// the host rate and at the channel rate, each channel's chain of stages, and
// the meters. Everything below processBlock runs on the audio thread.
#include "core/VandrelProcess.h"

#include "core/Logging.h"
#include "core/SharedHelpers.h"
#include "dsp/CFIRFilter.h"
#include "dsp/Compressor.h"
#include "dsp/ExciterFilter.h"
#include "dsp/FftSetBySize.h"
#include "dsp/PowerAmpSimulation.h"
#include "dsp/ReverbSimulation.h"
#include "dsp/SixBandEqualizer.h"
#include "dsp/VandrelPreviewSimuHP.h"
#include "dsp/VandrelSimulationHP.h"

#include <algorithm>
#include <cmath>

namespace
{
// The block size assumed when the host announces none, and the longest part
// the channels are prepared for; longer host blocks are processed in parts.
constexpr int kDefaultBlockSize = 1024;
constexpr int kMaxPreparedBlockSize = 8192;

// The supported host rate a host's rate stands for (within 1 Hz), else 0.
double supportedHostRate (double rate)
{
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
} // namespace

//==============================================================================
bool VandrelProcess::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo() &&
           (in == juce::AudioChannelSet::mono() || in == juce::AudioChannelSet::stereo());
}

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

double VandrelProcess::channelRateForHostRate (double hostRate)
{
    const double rate = supportedHostRate (hostRate);
    if (rate == 44100.0 || rate == 48000.0)
        return rate * 2.0;
    if (rate == 176400.0 || rate == 192000.0)
        return rate / 2.0;
    return rate;
}

void VandrelProcess::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Any other rate leaves processing disabled and the audio untouched.
    const int latency = latencyForSampleRate (sampleRate);
    if (latency < 0)
    {
        mbRateDisabled = true;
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
    if (mdLastUnsupportedRate != -1.0)
    {
        mdLastUnsupportedRate = -1.0;
        writeLogAlways (gsLogText, "Orbalune has been re-enabled with a sample rate of %s kHz",
                        kiloHertzText (rate).toRawUTF8());
    }

    // No block runs while the engines and buffers change.
    suspendProcessing (true);

    // The rate and block size the framework reports are the ones prepared
    // for, also for a host that calls this without announcing them first: the
    // channels read them to ask for their impulses.
    if (getSampleRate() != sampleRate || getBlockSize() != samplesPerBlock)
        setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);

    // A block size the host does not give is taken as a usual one; larger
    // host blocks than the prepared size are processed in parts.
    mbMetersFresh = false;
    writeLogAlways (
        gsLogText, "PrepareToPlay : sampleRate = %i samplesPerBlock = %i numIntputChannels = %i numOutputChannels = %i",
        (int)sampleRate, samplesPerBlock, getTotalNumInputChannels(), getTotalNumOutputChannels());
    const int preparedBlock =
        samplesPerBlock > 0 ? juce::jmin (samplesPerBlock, kMaxPreparedBlockSize) : kDefaultBlockSize;
    miHostBlockSize = preparedBlock;
    miHostSampleRate = (int)rate;

    // Every channel in use takes the new rate and asks for its impulse, of
    // the cabinet last chosen.
    applyDeferredCabinetChoices();
    ensureConvolutionScratch (VandrelSimulationHP::fftSizeForBlock (miHostBlockSize, miHostSampleRate));
    for (int c = 0; c < juce::jmin (miNumChannels, kMaxChannels); ++c)
        prepareChannel (c);

    // Wait for those impulses.
    waitForChannelImpulses();

    // The store preview does not wait: it is not heard until its page is
    // shown, and its impulse crossfades in when it comes.
    preparePreviewSimulation();

    setLatencySamples (latency);

    // The mode and the buffers at the channel rate, for the largest block.
    mbUpsampling = rate == 44100.0 || rate == 48000.0;
    mbDownsampling = rate == 176400.0 || rate == 192000.0;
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
    if (mbUpsampling || mbDownsampling)
        mpRateBuffer = makeBuffer();
    else
        mpRateBuffer.reset();
    mpMixBuffer = makeBuffer();
    mpChannelBuffer = makeBuffer();
    for (auto& laneBuffer : mpLaneBuffer)
        laneBuffer = makeBuffer();

    // The crossfade ramp: room for the longest block, filled for each length.
    allocFloatBuffer (mpCrossfadeRamp, length);
    miCrossfadeCapacity = mpCrossfadeRamp != nullptr ? length : 0;
    miCrossfadeLength = 0;

    // Resamplers are made once and kept.
    if (mbUpsampling || mbDownsampling)
    {
        for (auto* resamplers : {mpUpsampler, mpDownsampler})
            for (int i = 0; i < 2; ++i)
                if (resamplers[i] == nullptr)
                    resamplers[i] = ResamplerPtr (createHalfBandResampler().release());
    }

    // The first block plays the impulses waited for at once: no block has
    // been heard since, so there is nothing to fade from.
    resetDspState();
    for (int c = 0; c < juce::jmin (miNumChannels, kMaxChannels); ++c)
        if (auto* engine = mpSimulation[(size_t)c].get())
            engine->settleForFirstBlock();

    // Channels removed while playing are deleted on the message thread.
    startTimer (kChannelCleanupTimer, 100);
    // Miking changes made off the message thread are posted from it.
    startTimer (kDeferredImpulseTimer, 10);

    suspendProcessing (false);
}

void VandrelProcess::waitForChannelImpulses()
{
    // A channel waits only when its engine is prepared and has a cabinet to
    // compute: one without (its cabinet index beyond its list) gets no impulse.
    auto anyPending = [this]
    {
        for (int c = 0; c < juce::jmin (miNumChannels, kMaxChannels); ++c)
        {
            const auto* engine = mpSimulation[(size_t)c].get();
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

void VandrelProcess::prepareChannel (int channel)
{
    if (!juce::isPositiveAndBelow (channel, kMaxChannels) || miHostSampleRate <= 0)
        return;

    const auto c = (size_t)channel;
    prepareEngines (mpPowerAmp[c].get(), mpSimulation[c].get(), mpEqualizer[c].get(), mpExciter[c].get(),
                    mpCompressor[c].get(), mpReverb[c].get());
}

void VandrelProcess::prepareEngines (PowerAmpSimulation* powerAmp, VandrelSimulationHP* engine,
                                     SixBandEqualizer* equalizer, ExciterFilter* exciter, Compressor* compressor,
                                     ReverbSimulation* reverb)
{
    if (miHostSampleRate <= 0)
        return;

    const double rate = channelRateForHostRate (miHostSampleRate);
    // The longest block at the channel rate: a host block of the prepared
    // size, doubled when upsampling (an odd pair left open adds one sample
    // when downsampling, within the host block's length).
    const int maxBlock = VandrelSimulationHP::internalBlockSize (miHostBlockSize, miHostSampleRate) + 1;
    if (powerAmp != nullptr)
    {
        powerAmp->setSampleRate (rate);
        powerAmp->setMaxBlockSize (maxBlock);
        powerAmp->updateAllParameters();
    }
    if (engine != nullptr)
    {
        engine->setBlockSizeAndRate (miHostBlockSize, miHostSampleRate);
        engine->updateAllParameters();
    }
    if (equalizer != nullptr)
    {
        equalizer->setSampleRate (rate);
        equalizer->setMaxBlockSize (maxBlock);
        equalizer->updateAllParameters();
    }
    if (exciter != nullptr)
    {
        exciter->setSampleRate (rate);
        exciter->setMaxBlockSize (maxBlock);
    }
    if (compressor != nullptr)
    {
        compressor->setSampleRate (rate);
        compressor->setMaxBlockSize (maxBlock);
        compressor->updateAllParameters();
    }
    if (reverb != nullptr)
    {
        reverb->setSampleRate (rate);
        reverb->setMaxBlockSize (maxBlock);
        reverb->updateAllParameters();
    }
}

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
    mbHalfRatePairPending = false;
    mfHalfRateCarry[0] = mfHalfRateCarry[1] = 0.0f;
}

void VandrelProcess::releaseResources() {}

void VandrelProcess::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // The flush-to-zero mode is per thread: the host's audio thread gets it here.
    const juce::ScopedNoDenormals noDenormals;

    // Untouched at an unsupported rate, silent while suspended.
    if (mbRateDisabled)
        return;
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
    const bool metering = mpMainInterface != nullptr;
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
        for (int start = 0; start < n; start += longest)
        {
            const int length = juce::jmin (longest, n - start);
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
    const int m = halfRateCount (midPair, n);
    for (int ch = 0; ch < resampled; ++ch)
        downsampleHostBlock (*mpDownsampler[ch], midPair, n, rateBuffer.getWritePointer (ch),
                             buffer.getReadPointer (ch));
    if (m > 0)
        processChannels (rateBuffer, m);
    for (int ch = 0; ch < resampled; ++ch)
        upsampleHostBlock (*mpUpsampler[ch], midPair, n, buffer.getWritePointer (ch), rateBuffer.getReadPointer (ch),
                           mfHalfRateCarry[ch]);
    mbHalfRatePairPending = nextStartsMidPair (midPair, n);
}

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
    if (mbStorePageRequested)
    {
        processPreview (buffer, numSamples);
        return;
    }
    mMixer.process (buffer, numSamples);
}

void VandrelProcess::updateCrossfadeRamp (int length)
{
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

void VandrelProcess::processChannel (float* samples, int n, int channel)
{
    if (samples == nullptr || n <= 0 || !juce::isPositiveAndBelow (channel, kMaxChannels))
        return;

    updateCrossfadeRamp (n);
    const auto c = (size_t)channel;
    if (auto* powerAmp = mpPowerAmp[c].get())
        powerAmp->process (samples, n);
    runCabinetStage (samples, n, channel);
    if (mpEqualizer[c] != nullptr)
        mpEqualizer[c]->process (samples, n);
    if (mpExciter[c] != nullptr)
        mpExciter[c]->process (samples, n);
    runLastStages (samples, n, channel);
}

void VandrelProcess::processChannelGroup (float* const samples[], const int channels[], int count, int n)
{
    if (samples == nullptr || channels == nullptr || n <= 0)
        return;

    float* run[ChannelMixer::kLanes]{};
    int channel[ChannelMixer::kLanes]{};
    PowerAmpSimulation* powerAmps[ChannelMixer::kLanes]{};
    SixBandEqualizer* equalizers[ChannelMixer::kLanes]{};
    ExciterFilter* exciters[ChannelMixer::kLanes]{};
    int used = 0;
    for (int k = 0; k < juce::jlimit (0, ChannelMixer::kLanes, count); ++k)
    {
        if (samples[k] == nullptr || !juce::isPositiveAndBelow (channels[k], kMaxChannels))
            continue;
        run[used] = samples[k];
        channel[used] = channels[k];
        powerAmps[used] = mpPowerAmp[(size_t)channels[k]].get();
        equalizers[used] = mpEqualizer[(size_t)channels[k]].get();
        exciters[used] = mpExciter[(size_t)channels[k]].get();
        ++used;
    }
    if (used == 0)
        return;

    // The stages are each channel's own, so only the cabinets' order matters:
    // a channel may share the input transforms of a source before it.
    updateCrossfadeRamp (n);
    PowerAmpSimulation::processLanes (powerAmps, run, used, n);
    for (int k = 0; k < used; ++k)
        runCabinetStage (run[k], n, channel[k]);
    // Each reverb's delay lines are asked for one channel ahead: they do not
    // stay in the core's caches from one block to the next.
    auto prefetchReverb = [&] (int k)
    {
        if (k < used && mpReverb[(size_t)channel[k]] != nullptr)
            mpReverb[(size_t)channel[k]]->prefetchBlock (n);
    };
    SixBandEqualizer::processLanes (equalizers, run, used, n);
    prefetchReverb (0);
    ExciterFilter::processLanes (exciters, run, used, n);
    for (int k = 0; k < used; ++k)
    {
        prefetchReverb (k + 1);
        runLastStages (run[k], n, channel[k]);
    }
}

void VandrelProcess::runCabinetStage (float* samples, int n, int channel)
{
    const int fftSize = FftSetBySize::fftSizeFor (n + VandrelSimulationHP::kImpulseLength);
    const int sizeIndex = log2OfPowerOfTwo (fftSize) - FftSetBySize::kMinSizeLog2;

    // Channels of one side get the same input from the mixer, so while their
    // power amplifiers are off or linked they can share the transforms of the
    // source channel's input.
    const auto c = (size_t)channel;
    const RelaxedFloat* values = mfVandrelParam + kParamsPerChannel * channel;
    auto* engine = mpSimulation[c].get();
    const bool convolve = engine != nullptr && !mbImpulseUnavailable[channel].load (std::memory_order_relaxed);
    const int sourceChannel = miSpectraSourceChannel[channel & 1];
    const auto* source =
        juce::isPositiveAndBelow (sourceChannel, kMaxChannels) ? mpSimulation[(size_t)sourceChannel].get() : nullptr;

    auto convolveOwnInput = [&]
    {
        if (engine != nullptr)
            engine->computeInputSpectra (samples, n, sizeIndex);
        if (convolve)
            engine->processConvolution (samples, n, fftSize, sizeIndex, nullptr);
    };

    if (ChannelMixer::isPowerAmpOn (values[kDescPowerAmpOnOff]) && !mbPowerAmpLinked)
    {
        mbSharesInputSpectra[channel] = false;
        if (convolve)
            engine->process (samples, n, fftSize, sizeIndex);
    }
    else if (channel == sourceChannel || source == nullptr || !source->mbInputSpectraValid)
    {
        mbSharesInputSpectra[channel] = false;
        convolveOwnInput();
    }
    else if (!mbSharesInputSpectra[channel])
    {
        mbSharesInputSpectra[channel] = true;
        convolveOwnInput();
    }
    else if (convolve)
    {
        // The power amplifier has run here too: the cabinet's dry share and
        // the amplifier's own state follow this channel's signal.
        engine->processConvolution (samples, n, fftSize, sizeIndex, source->mpInputSpectra);
    }
    if (!convolve)
        delayUnconvolved (channel, samples, n);
}

void VandrelProcess::runLastStages (float* samples, int n, int channel)
{
    const auto c = (size_t)channel;
    if (mpCompressor[c] != nullptr)
        mpCompressor[c]->process (samples, n);
    if (mpMainInterface != nullptr)
        updateGainReductionMeter();
    if (mpReverb[c] != nullptr)
        mpReverb[c]->process (samples, n);
}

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
        const int fromEnd = kMaxUnconvolvedDelay - k;
        next[k] = fromEnd <= n ? samples[n - fromEnd] : history[kMaxUnconvolvedDelay - (fromEnd - n)];
    }
    for (int k = n - 1; k >= delay; --k)
        samples[k] = samples[k - delay];
    for (int k = 0; k < juce::jmin (delay, n); ++k)
        samples[k] = history[kMaxUnconvolvedDelay - delay + k];
    std::copy (std::begin (next), std::end (next), history);
}

void VandrelProcess::preparePreviewSimulation()
{
    const bool stereo = getTotalNumOutputChannels() >= 2;
    {
        // The store page sets the preview's values under the callback lock.
        std::unique_ptr<PowerAmpSimulation> left, right;
        if (!mbPreviewObjectsBuilt)
            left = std::make_unique<PowerAmpSimulation> (this, mfPreviewParam);
        if (stereo && mpPreviewPowerAmp[1] == nullptr)
            right = std::make_unique<PowerAmpSimulation> (this, mfPreviewParam);
        const juce::ScopedLock lock (getCallbackLock());
        if (!mbPreviewObjectsBuilt)
        {
            for (int i = 0; i < kNumPreviewParams; ++i)
                mfPreviewParam[i] = gParameterDescriptors[i].normalisedDefault;
            mpPreviewPowerAmp[0] = std::move (left);
            mbPreviewObjectsBuilt = true;
        }
        if (right != nullptr)
            mpPreviewPowerAmp[1] = std::move (right);
    }

    if (auto* engine = mpPreviewSimulation.get())
    {
        engine->setBlockSizeAndRate (miHostBlockSize, miHostSampleRate, stereo ? 2 : 1);
        engine->updateAllParameters();
    }

    const double rate = channelRateForHostRate (miHostSampleRate);
    const int maxBlock = VandrelSimulationHP::internalBlockSize (miHostBlockSize, miHostSampleRate) + 1;
    const juce::ScopedLock lock (getCallbackLock());
    for (auto& powerAmp : mpPreviewPowerAmp)
    {
        if (powerAmp == nullptr)
            continue;
        powerAmp->setSampleRate (rate);
        powerAmp->setMaxBlockSize (maxBlock);
        powerAmp->updateAllParameters();
    }
}

// The store page's chain: the two preview power amplifiers, then the preview
// convolution, at the channel rate.
void VandrelProcess::processPreview (juce::AudioBuffer<float>& buffer, int numSamples)
{
    updateCrossfadeRamp (numSamples);
    if (buffer.getNumChannels() >= 1 && mpPreviewPowerAmp[0] != nullptr)
        mpPreviewPowerAmp[0]->process (buffer.getWritePointer (0), numSamples);
    if (buffer.getNumChannels() >= 2 && mpPreviewPowerAmp[1] != nullptr)
        mpPreviewPowerAmp[1]->process (buffer.getWritePointer (1), numSamples);
    if (mpPreviewSimulation != nullptr)
        mpPreviewSimulation->process (buffer, numSamples);
}

void VandrelProcess::updateMeterPeaks (int kind, const juce::AudioBuffer<float>& buffer)
{
    if (kind == 3)
    {
        updateGainReductionMeter();
        return;
    }
    if (kind != 1 && kind != 2)
        return;

    const int first = kind == 1 ? 0 : 2;
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 1 || n <= 0)
        return;
    mfMeterPeak[first] = juce::jmax (mfMeterPeak[first].load(), buffer.getMagnitude (0, 0, n));
    if (buffer.getNumChannels() >= 2)
        mfMeterPeak[first + 1] = juce::jmax (mfMeterPeak[first + 1].load(), buffer.getMagnitude (1, 0, n));
    else
        mfMeterPeak[first + 1] = mfMeterPeak[first];
}

void VandrelProcess::updateGainReductionMeter()
{
    const int selected = miSelectedChannel;
    if (juce::isPositiveAndBelow (selected, kMaxChannels) && mpCompressor[(size_t)selected] != nullptr)
        mfMeterPeak[4] = juce::jmin (mfMeterPeak[4].load(), mpCompressor[(size_t)selected]->getCurrentGain());
}

float VandrelProcess::takeMeterPeak (int index)
{
    if (!juce::isPositiveAndBelow (index, 5))
        return 0.0f;
    const float value = mfMeterPeak[index];
    mfMeterPeak[index] = index == 4 ? 1.0f : 0.0f;
    return value;
}
