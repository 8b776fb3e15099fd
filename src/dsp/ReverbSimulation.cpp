#include "dsp/ReverbSimulation.h"

#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "core/RelaxedFloat.h"
#include "dsp/ChannelHost.h"
#include "dsp/ReverbRooms.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// The shortest wet buffer, so that a stage never sized still processes.
constexpr int kMinWetLength = 64;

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

float twelveTapSum (const float* taps, const float* ring)
{
    float sum = 0.0f;
    for (int j = 0; j < 12; ++j)
        sum += taps[j] * ring[j];
    return sum;
}

void shiftIn (float (&ring)[12], float newest)
{
    std::memmove (ring, ring + 1, sizeof (float) * 11);
    ring[11] = newest;
}
} // namespace

ReverbSimulation::ReverbSimulation (ChannelHost* host, const RelaxedFloat* channelValues)
    : mpHost (host), mpChannelValues (channelValues)
{
    if (mpChannelValues == nullptr)
        writeLogAlways (gsLogText, "ReverbSimulation :: no parameter values, the reverb stays off");
    std::memset (mDelayMemory, 0, sizeof (mDelayMemory));
    mpWet.assign (kMinWetLength, 0.0f);
    miWetLength = kMinWetLength;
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
    miWetLength = std::max (kMinWetLength, miMaxBlockSize);
    mpWet.assign ((size_t)miWetLength, 0.0f);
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
    mfDecimatorOddOut = 0.0f;
    miDecimatorIndex = 0;
    mbOddSampleDue = false;
    mfOddWetDue = 0.0f;
    loadTaps();
}

// The first sample of a pair: the network step of the pair needs only this
// sample and the odd-branch sum of the previous pairs.
float ReverbSimulation::processEvenSample (float x0)
{
    const int w = miWriteIndex;

    mDecimatorEven[miDecimatorIndex] = x0;
    miDecimatorIndex = miDecimatorIndex == 6 ? 0 : miDecimatorIndex + 1;
    const float u = 0.5f * mDecimatorEven[miDecimatorIndex] + mfDecimatorOddOut;

    float sum = 0.0f;
    for (int k = 0; k < kNumCombLines; ++k)
    {
        float* line = mDelayMemory[k];
        const float read = line[(w + miLineLength[k] + 1) & kLineMask];
        const float v = read + mfLineState[k];
        mfLineState[k] = v * mfLineDamping[k];
        line[w] = v * mfLineFeedback[k] + u;
        sum += read;
    }

    float* allpass = mDelayMemory[kNumCombLines];
    const float a = allpass[(w + miAllpassLength) & kLineMask];
    allpass[w] = a * mfAllpassGain + sum;
    const float y = (a - mfAllpassGain * allpass[w]) * 0.1666f * 2.0f;

    const float late = mInterpolator[6];
    shiftIn (mInterpolator, y);
    mfOddWetDue = twelveTapSum (mfHalfBandTaps + 1, mInterpolator);

    miWriteIndex = w == 0 ? kLineMask : w - 1;
    return 0.5f * mfWetGain * late + x0 * mfDryGain;
}

float ReverbSimulation::processOddSample (float x1)
{
    shiftIn (mDecimatorOdd, x1);
    mfDecimatorOddOut = twelveTapSum (mfHalfBandTaps + 1, mDecimatorOdd);
    return x1 * mfDryGain + mfWetGain * mfOddWetDue;
}

void ReverbSimulation::process (float* samples, int numSamples)
{
    if (!mbOn && !mbSwitching)
        return;
    if (samples == nullptr || numSamples <= 0)
        return;

    const float* ramp = mpHost != nullptr ? mpHost->getCrossfadeRamp() : nullptr;
    const float rampStep = numSamples > 1 ? 1.0f / (float)(numSamples - 1) : 1.0f;
    float* wet = mpWet.data();

    // Blocks longer than the wet buffer run in pieces; the ramp spans the block.
    for (int start = 0; start < numSamples; start += miWetLength)
    {
        const int count = std::min (miWetLength, numSamples - start);
        float* block = samples + start;
        for (int i = 0; i < count; ++i)
        {
            wet[i] = mbOddSampleDue ? processOddSample (block[i]) : processEvenSample (block[i]);
            mbOddSampleDue = !mbOddSampleDue;
        }

        if (!mbSwitching)
        {
            std::memcpy (block, wet, sizeof (float) * (size_t)count);
            continue;
        }
        for (int i = 0; i < count; ++i)
        {
            const int index = start + i;
            const float c = ramp != nullptr ? ramp[index] : (numSamples > 1 ? (float)index * rampStep : 1.0f);
            block[i] = mbOn ? (1.0f - c) * block[i] + c * wet[i] : (1.0f - c) * wet[i] + c * block[i];
        }
    }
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
