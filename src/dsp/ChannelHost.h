// What a channel's convolution engine needs from the plug-in around it: the
// host's rate and block size, the cabinet records its channel can choose from,
// and where to report what became of the channel's cabinet and impulse. The
// processor implements it; an engine built without a host (tests, benchmarks,
// tools) runs from its own rate, selects no cabinet and reports nothing.
#pragma once

class CabinetDescription;
class ConvolutionScratch;

class ChannelHost
{
public:
    // The host's sample rate and block size as it last set them (0 before);
    // any thread, the audio thread included: no lock, no allocation.
    virtual double getHostRate() const noexcept = 0;
    virtual int getHostBlockSize() const noexcept = 0;

    // Copies into record the record that a cabinet index names for a channel:
    // a catalogue cabinet below the host's count of official cabinets, one of
    // the channel's user impulses from there on. False, and record left as it
    // was, when the index names neither. Takes the host's catalogue lock.
    virtual bool copyCabinetRecord (int channel, int index, CabinetDescription& record) const = 0;

    // The channel's engine took record as its cabinet.
    virtual void cabinetSelected (int channel, const CabinetDescription& record) = 0;

    // The channel's cabinet value names no record. Called under the host's
    // callback lock: must not ask the framework for any lock.
    virtual void cabinetNotFound (int channel) = 0;

    // Marks the channel's impulse unusable (its block is then played dry) or
    // usable again. Any thread, the impulse thread's delivery included.
    virtual void setImpulseUnavailable (int channel, bool unavailable) noexcept = 0;

    // Whether Overload is on in any channel in use. Audio thread: no lock.
    virtual bool isOverloadOnInAnyChannel() = 0;

    // The block crossfade ramp of the block being processed: entry i of a
    // block of n samples is i / (n - 1), from exactly 0 to exactly 1; the
    // stages read it for their on/off and parameter crossfades. Audio thread,
    // during a block; null before the first block is prepared.
    virtual const float* getCrossfadeRamp() const noexcept = 0;

    // The transform objects and inverse buffers the host's engines share on
    // its audio thread, or null (each engine then keeps its own). Any thread;
    // once handed out, a scratch lives as long as the host.
    virtual ConvolutionScratch* getConvolutionScratch() const noexcept { return nullptr; }

    // The channel's engine installed a new impulse; called on the thread that
    // delivered it. The host tells whoever shows the impulse later, on the
    // message thread, and nobody once it is gone.
    virtual void channelImpulseUpdated (int channel) = 0;

protected:
    ~ChannelHost() = default;
};

// The block crossfade weight of sample i for a stage: the host's ramp, or
// without a host the same values i / (n - 1) computed per sample (1 for a
// one-sample block). Audio thread; no allocation.
class BlockCrossfade
{
public:
    BlockCrossfade (const ChannelHost* host, int numSamples) noexcept
        : mpRamp (host != nullptr ? host->getCrossfadeRamp() : nullptr),
          mfStep (numSamples > 1 ? 1.0f / (float)(numSamples - 1) : 0.0f), mbSingle (numSamples <= 1)
    {
    }

    float operator() (int i) const noexcept
    {
        if (mpRamp != nullptr)
            return mpRamp[i];
        return mbSingle ? 1.0f : (float)i * mfStep;
    }

private:
    const float* mpRamp;
    float mfStep;
    bool mbSingle;
};
