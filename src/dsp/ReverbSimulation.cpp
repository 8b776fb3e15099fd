#include "dsp/ReverbSimulation.h"

#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "core/SharedHelpers.h"
#include "dsp/ChannelHost.h"
#include "dsp/ReverbRooms.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <xmmintrin.h>

namespace
{
// Odd taps of the half-band filter, outermost first.
constexpr float kHalfBandOddTaps[6] = {-0.016745748f, 0.024949558f,  -0.037084162f,
                                       0.057512864f,  -0.102349736f, 0.31704789f};

// Comb offsets in ms, and the per-line damping and feedback offsets.
constexpr float kCombOffsetMs[6] = {50.0f, 56.0f, 61.0f, 68.0f, 72.0f, 78.0f};
constexpr float kDampingOffset[6] = {0.4482f, 0.4399f, 0.435f, 0.4316f, 0.4233f, 0.3735f};
constexpr float kFeedbackOffset[6] = {0.46f, 0.47f, 0.475f, 0.48f, 0.49f, 0.5f};

// Half-rate samples for ms, rounded to nearest with halves to even, plus one;
// kept inside the lines.
int lineLengthFor (float ms, float halfRate)
{
    const float samples = std::nearbyint (ms * halfRate / 1000.0f) + 1.0f;
    if (!(samples >= 1.0f))
        return 1;
    return (int)std::min (samples, (float)(ReverbSimulation::kLineSize - 2));
}
} // namespace

ReverbSimulation::ReverbSimulation (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
    if (mpChannelValues == nullptr)
        writeLogAlways (gsLogText, "ReverbSimulation :: no parameter values, the reverb stays off");
    std::memset (mDelayMemory, 0, sizeof (mDelayMemory));
    loadTaps();
}

void ReverbSimulation::loadTaps()
{
    mfHalfBandTaps[0] = 0.5f;
    for (int k = 0; k < 6; ++k)
    {
        mfHalfBandTaps[1 + k] = kHalfBandOddTaps[k];
        mfHalfBandTaps[12 - k] = kHalfBandOddTaps[k];
    }
}

void ReverbSimulation::setSampleRate (double rate)
{
    mfHalfRate = std::isfinite (rate) && rate > 0.0 ? (float)rate * 0.5f : 0.0f;
    updateRoom();
}

void ReverbSimulation::setMaxBlockSize (int numSamples)
{
    miMaxBlockSize = std::max (0, numSamples);
}

float ReverbSimulation::readValue (int descriptor) const
{
    if (mpChannelValues == nullptr)
        return 0.0f;
    const float v = mpChannelValues[descriptor].load();
    return std::isnan (v) ? 0.0f : std::clamp (v, 0.0f, 1.0f);
}

static int roomForValue (float v)
{
    return std::clamp (roundHalfEven (9.0 * v), 0, ReverbSimulation::kCustomRoom);
}

void ReverbSimulation::parameterChanged (int descriptor)
{
    switch (descriptor)
    {
        case kDescReverbOnOff:
        {
            const bool on = readValue (descriptor) > 0.5f;
            if (on != mbOn)
            {
                mbOn = on;
                // Switched back before a block ran: nothing to fade.
                mbSwitching = !mbSwitching;
            }
            break;
        }
        case kDescReverbRoom:
        {
            const int room = roomForValue (readValue (descriptor));
            if (room != miRoom)
            {
                miRoom = room;
                updateRoom();
            }
            break;
        }
        case kDescReverbDelay:
        case kDescReverbFeedback:
        case kDescReverbLowpass:
        {
            if (miRoom != kCustomRoom)
                break;
            float& target = descriptor == kDescReverbDelay      ? mfDelay
                            : descriptor == kDescReverbFeedback ? mfFeedback
                                                                : mfLowpass;
            const float v = readValue (descriptor);
            if (v != target)
            {
                target = v;
                mbCustomRoomTaken = true;
                updateRoom();
            }
            break;
        }
        case kDescReverbDryWet:
        {
            const float v = readValue (descriptor);
            if (v != mfDryWet)
            {
                mfDryWet = v;
                updateRoom();
            }
            break;
        }
        default:
            break;
    }
}

void ReverbSimulation::updateAllParameters()
{
    mbOn = readValue (kDescReverbOnOff) > 0.5f;
    mbSwitching = false;
    miRoom = roomForValue (readValue (kDescReverbRoom));
    mfDelay = readValue (kDescReverbDelay);
    mfFeedback = readValue (kDescReverbFeedback);
    mfLowpass = readValue (kDescReverbLowpass);
    mbCustomRoomTaken = true;
    updateRoom();
    parameterChanged (kDescReverbDryWet);
}

void ReverbSimulation::updateRoom()
{
    float e, c, d, b;
    if (miRoom == kCustomRoom)
    {
        e = mfDryWet;
        c = mfDelay;
        d = mfFeedback;
        b = mfLowpass;
    }
    else if (miRoom >= 0 && miRoom < kNumPresetReverbRooms)
    {
        const ReverbRoom& room = gReverbRooms[miRoom];
        e = (float)room.level * mfDryWet / 100.0f;
        c = (float)room.delay / 100.0f;
        d = (float)room.feedback / 100.0f;
        b = (float)room.lowpass / 100.0f;
    }
    else
    {
        return;
    }

    // Feedback on a logarithmic scale: 0.05 and below give no room feedback.
    if (d != 0.0f)
        d = (std::log (10.0f * d) - std::log (0.5f)) / 2.993f;

    const float g = 70.0f * c - 50.0f;
    const float h = 0.83f * b - 0.43f;
    const float m = (1.0f - 0.855f * b) * d * 0.9f - 0.45f;
    for (int k = 0; k < kNumCombLines; ++k)
    {
        miLineLength[k] = lineLengthFor (g + kCombOffsetMs[k], mfHalfRate);
        mfLineDamping[k] = std::clamp (h + kDampingOffset[k], 0.0f, 1.0f);
        mfLineFeedback[k] = std::clamp (m + kFeedbackOffset[k], 0.0f, 1.0f);
    }

    mfAllpassGain = 0.7f;
    miAllpassLength = lineLengthFor (6.0f, mfHalfRate);

    if (e <= 0.5f)
    {
        mfDryGain = 1.0f;
        mfWetGain = 2.0f * e;
    }
    else
    {
        mfWetGain = e + 0.5f;
        mfDryGain = 1.0f - 2.0f * (e - 0.5f);
    }
}

void ReverbSimulation::reset()
{
    miWriteIndex = kLineMask;
    std::memset (mDelayMemory, 0, sizeof (mDelayMemory));
    std::fill (std::begin (mfLineState), std::end (mfLineState), 0.0f);
    std::fill (std::begin (mDecimatorEven), std::end (mDecimatorEven), 0.0f);
    std::fill (std::begin (mDecimatorOdd), std::end (mDecimatorOdd), 0.0f);
    std::fill (std::begin (mInterpolator), std::end (mInterpolator), 0.0f);
    miDecimatorOddNewest = 0;
    miInterpolatorNewest = 0;
    mfDecimatorOddOut = 0.0f;
    miDecimatorIndex = 0;
    mbOddSampleDue = false;
    mfOddWetDue = 0.0f;
    loadTaps();
}

namespace
{
// The last twelve values of a stream in a ring of sixteen, read one by one
// (never as a vector load over values just written, which would wait for
// them to leave the store queue).
struct WindowRing
{
    float* values; // 16 entries
    int newest;

    // The value count places before the newest one (0 the newest).
    float back (int count) const { return values[(newest - count) & 15]; }
    void push (float x)
    {
        newest = (newest + 1) & 15;
        values[newest] = x;
    }
    // The odd branch of the half-band filter, oldest value first.
    float twelveTapSum (const float* taps) const
    {
        float sum = 0.0f;
#pragma GCC unroll 12
        for (int j = 0; j < 12; ++j)
            sum += taps[j] * back (11 - j);
        return sum;
    }
};
} // namespace

// The stage's running state in locals for one block; the delay lines stay in
// the object.
struct ReverbSimulation::Network
{
    ReverbSimulation& r;
    float lineState[kNumCombLines];
    float decimatorEven[7];
    float decimatorOddValues[16], interpolatorValues[16];
    WindowRing decimatorOdd{decimatorOddValues, 0}, interpolator{interpolatorValues, 0};
    float decimatorOddOut;
    int decimatorIndex;
    int writeIndex;
    float oddWetDue;
    float dryGain, wetGain, halfWetGain;

    explicit Network (ReverbSimulation& owner) : r (owner)
    {
        for (int k = 0; k < kNumCombLines; ++k)
        {
            flushDenormalOrNan (r.mfLineState[k]);
            lineState[k] = r.mfLineState[k];
        }
        std::copy (std::begin (r.mDecimatorEven), std::end (r.mDecimatorEven), decimatorEven);
        std::copy (std::begin (r.mDecimatorOdd), std::end (r.mDecimatorOdd), decimatorOddValues);
        std::copy (std::begin (r.mInterpolator), std::end (r.mInterpolator), interpolatorValues);
        decimatorOdd.newest = r.miDecimatorOddNewest & 15;
        interpolator.newest = r.miInterpolatorNewest & 15;
        decimatorOddOut = r.mfDecimatorOddOut;
        decimatorIndex = r.miDecimatorIndex;
        writeIndex = r.miWriteIndex;
        oddWetDue = r.mfOddWetDue;
        dryGain = r.mfDryGain;
        wetGain = r.mfWetGain;
        halfWetGain = 0.5f * r.mfWetGain;
    }

    void store() const
    {
        std::copy (lineState, lineState + kNumCombLines, r.mfLineState);
        std::copy (decimatorEven, decimatorEven + 7, r.mDecimatorEven);
        std::copy (decimatorOddValues, decimatorOddValues + 16, r.mDecimatorOdd);
        std::copy (interpolatorValues, interpolatorValues + 16, r.mInterpolator);
        r.miDecimatorOddNewest = decimatorOdd.newest;
        r.miInterpolatorNewest = interpolator.newest;
        r.mfDecimatorOddOut = decimatorOddOut;
        r.miDecimatorIndex = decimatorIndex;
        r.miWriteIndex = writeIndex;
        r.mfOddWetDue = oddWetDue;
    }

    // The first sample of a pair alone (a block that ends mid-pair).
    [[gnu::always_inline]] float even (float x0)
    {
        const float y = step (x0, decimatorOddOut);
        // The sixth newest output before this one, the even branch's centre tap.
        const float late = interpolator.back (5);
        interpolator.push (y);
        oddWetDue = interpolator.twelveTapSum (r.mfHalfBandTaps + 1);
        return halfWetGain * late + x0 * dryGain;
    }

    // The network step of a pair's even sample x0: it needs only this sample
    // and the odd-branch sum of the previous pairs. Inlined into the block
    // loops, so that the states stay in registers. The comb lines and the
    // allpass; their output.
    [[gnu::always_inline]] float step (float x0, float previousOddOut)
    {
        const int w = writeIndex;
        decimatorEven[decimatorIndex] = x0;
        decimatorIndex = decimatorIndex == 6 ? 0 : decimatorIndex + 1;
        const float u = 0.5f * decimatorEven[decimatorIndex] + previousOddOut;

        float sum = 0.0f;
#pragma GCC unroll 6
        for (int k = 0; k < kNumCombLines; ++k)
        {
            float* line = r.mDelayMemory[k];
            const float read = line[(w + r.miLineLength[k] + 1) & kLineMask];
            const float v = read + lineState[k];
            lineState[k] = v * r.mfLineDamping[k];
            // A line value that is not a normal number is written as 0, so that a
            // decaying tail never leaves the lines full of denormals.
            line[w] = subnormalOrNanFlushed (v * r.mfLineFeedback[k] + u);
            sum += read;
        }

        float* allpass = r.mDelayMemory[kNumCombLines];
        const float a = allpass[(w + r.miAllpassLength) & kLineMask];
        const float written = subnormalOrNanFlushed (a * r.mfAllpassGain + sum);
        allpass[w] = written;
        writeIndex = w == 0 ? kLineMask : w - 1;
        return (a - r.mfAllpassGain * written) * 0.1666f * 2.0f;
    }

    [[gnu::always_inline]] float odd (float x1)
    {
        decimatorOdd.push (x1);
        decimatorOddOut = decimatorOdd.twelveTapSum (r.mfHalfBandTaps + 1);
        return x1 * dryGain + wetGain * oddWetDue;
    }

    // Whole pairs x[0], x[1] .. x[2 count - 2], x[2 count - 1] (count 1 to
    // kPairs), their wet samples into wet, which may be x itself (no input
    // sample is read after its wet sample is written): the arithmetic of
    // even() and odd() in turn, with the half-band sums, which do not feed
    // the network steps, done four outputs at a time before and after them.
    static constexpr int kPairs = 64;
    void pairs (const float* x, int count, float* wet)
    {
        const float* taps = r.mfHalfBandTaps + 1;
        // The last eleven odd inputs and network outputs before these pairs,
        // oldest first, then one per pair.
        float odd[11 + kPairs], y[11 + kPairs];
        for (int k = 0; k < 11; ++k)
        {
            odd[k] = decimatorOdd.back (10 - k);
            y[k] = interpolator.back (10 - k);
        }
        for (int p = 0; p < count; ++p)
            odd[11 + p] = x[2 * p + 1];

        float oddOut[kPairs], wetDue[kPairs];
        twelveTapSums (taps, odd, count, oddOut);
        float previousOddOut = decimatorOddOut;
        for (int p = 0; p < count; ++p)
        {
            y[11 + p] = step (x[2 * p], previousOddOut);
            previousOddOut = oddOut[p];
        }
        twelveTapSums (taps, y, count, wetDue);

        for (int p = 0; p < count; ++p)
        {
            // y[5 + p]: the sixth newest output before pair p's.
            wet[2 * p] = halfWetGain * y[5 + p] + x[2 * p] * dryGain;
            wet[2 * p + 1] = x[2 * p + 1] * dryGain + wetGain * wetDue[p];
            decimatorOdd.push (odd[11 + p]);
            interpolator.push (y[11 + p]);
        }
        decimatorOddOut = oddOut[count - 1];
        oddWetDue = wetDue[count - 1];
    }

    // out[p]: the twelve-tap sum over in[p] .. in[p + 11], oldest first and in
    // WindowRing::twelveTapSum's order; four outputs at a time in SSE lanes.
    static void twelveTapSums (const float* taps, const float* in, int count, float* out)
    {
        int p = 0;
        for (; p + 4 <= count; p += 4)
        {
            __m128 sum = _mm_setzero_ps();
#pragma GCC unroll 12
            for (int j = 0; j < 12; ++j)
                sum = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (taps[j]), _mm_loadu_ps (in + p + j)));
            _mm_storeu_ps (out + p, sum);
        }
        for (; p < count; ++p)
        {
            float sum = 0.0f;
#pragma GCC unroll 12
            for (int j = 0; j < 12; ++j)
                sum += taps[j] * in[p + j];
            out[p] = sum;
        }
    }
};

void ReverbSimulation::prefetchLines (int steps) const
{
    // The lines of twenty channels do not stay in the core's own cache from
    // one block to the next, and a step's reads and writes are too far apart
    // for the processor to run many steps ahead: ask for every cache line the
    // block's steps will touch at once. Reading ahead changes no sample.
    constexpr int kPerCacheLine = 16;
    const int w = miWriteIndex;
    auto ask = [steps] (const float* line, int newest, int forWrite)
    {
        for (int j = 0; j < steps + kPerCacheLine; j += kPerCacheLine)
        {
            const float* at = line + ((newest - j) & kLineMask);
            if (forWrite != 0)
                __builtin_prefetch (at, 1);
            else
                __builtin_prefetch (at, 0);
        }
    };
    for (int k = 0; k < kNumCombLines; ++k)
    {
        ask (mDelayMemory[k], w + miLineLength[k] + 1, 0);
        ask (mDelayMemory[k], w, 1);
    }
    ask (mDelayMemory[kNumCombLines], w + miAllpassLength, 0);
    ask (mDelayMemory[kNumCombLines], w, 1);
}

void ReverbSimulation::prefetchBlock (int numSamples) const
{
    if ((mbOn || mbSwitching) && numSamples > 0)
        prefetchLines ((numSamples + 2) / 2);
}

void ReverbSimulation::process (float* samples, int numSamples)
{
    if (!mbOn && !mbSwitching)
        return;
    if (samples == nullptr || numSamples <= 0)
        return;

    const BlockCrossfade rampAt (mpHost, numSamples);
    const bool switching = mbSwitching, on = mbOn;
    // The wet sample, or its crossfade with the dry one while switching.
    auto put = [&] (int i, float dry, float wet)
    {
        if (!switching)
            samples[i] = wet;
        else
        {
            const float c = rampAt (i);
            samples[i] = on ? (1.0f - c) * dry + c * wet : (1.0f - c) * wet + c * dry;
        }
    };

    prefetchLines ((numSamples + 2) / 2);
    Network network (*this);
    int i = 0;
    if (mbOddSampleDue)
    {
        put (0, samples[0], network.odd (samples[0]));
        i = 1;
    }
    float wet[2 * Network::kPairs];
    while (i + 1 < numSamples)
    {
        const int count = std::min (Network::kPairs, (numSamples - i) / 2);
        if (!switching)
            network.pairs (samples + i, count, samples + i);
        else
        {
            network.pairs (samples + i, count, wet);
            for (int j = 0; j < 2 * count; ++j)
                put (i + j, samples[i + j], wet[j]);
        }
        i += 2 * count;
    }
    if (i < numSamples)
        put (i, samples[i], network.even (samples[i]));
    // A pair left open is finished at the start of the next block.
    mbOddSampleDue = mbOddSampleDue != ((numSamples & 1) != 0);
    network.store();
    mbSwitching = false;
}

bool ReverbSimulation::getCustomRoom (float (&values)[3]) const
{
    if (!mbCustomRoomTaken)
        return false;
    values[0] = mfDelay;
    values[1] = mfFeedback;
    values[2] = mfLowpass;
    return true;
}
