// The processor with its default settings plays the built-in cabinets: every
// channel has an impulse once prepareToPlay returns, the guitar test signal
// comes out as a miked cabinet, the cabinet and the microphone place are
// heard, and a microphone change is crossfaded in without a jump.
#include "support/ProcessorFixture.h"

#include "TestSignal.h"
#include "dsp/VandrelSimulationHP.h"
#include "support/SpectrumMeasures.h"

#include <algorithm>
#include <cmath>

namespace
{
using processortest::ProcessorTest;

constexpr double kRate = 48000.0;
constexpr int kBlock = 128;
constexpr int kSpectrumSize = 1 << 18; // holds four seconds at 48 kHz

class CabinetPlayback : public ProcessorTest
{
protected:
    // As the host adapter does: the rate and block size first, then prepareToPlay.
    void prepare (double rate = kRate, int block = kBlock)
    {
        processor().setRateAndBufferSizeDetails (rate, block);
        processor().prepareToPlay (rate, block);
    }

    static std::vector<float> signal (const std::string& name, double seconds = 4.0)
    {
        std::vector<float> samples;
        std::string error;
        EXPECT_TRUE (vsthost::TestSignal::generate (name, kRate, (size_t)(seconds * kRate), samples, error)) << error;
        return samples;
    }

    // The left output (channel 0 alone: hard left) of the mono input on both sides.
    std::vector<float> play (const std::vector<float>& input) { return render ({input, input}, kBlock)[0]; }

    VandrelSimulationHP& engine (int c) { return *processor().mpSimulation[(size_t)c]; }

    // |X[k]|^2, k = 0 .. n / 2, of the samples zero-padded to n.
    static std::vector<double> powerSpectrum (const std::vector<float>& x)
    {
        return SpectrumMeasures::powerSpectrum (x.data(), (int)x.size(), kSpectrumSize);
    }

    // The share of the signal's energy between two frequencies, in dB.
    static double bandShareDb (const std::vector<float>& x, double from, double to)
    {
        return SpectrumMeasures::bandShareDb (powerSpectrum (x), kRate, from, to);
    }

    // RMS difference in dB of the sixth-octave band levels from 80 Hz to
    // 6 kHz, after matching the two signals' mean level: how differently
    // two outputs sound, loudness aside.
    static double spectralDistanceDb (const std::vector<float>& a, const std::vector<float>& b)
    {
        return SpectrumMeasures::spectralDistanceDb (powerSpectrum (a), powerSpectrum (b), kRate);
    }

    static double largestStep (const std::vector<float>& x, size_t from, size_t to)
    {
        double step = 0.0;
        for (size_t i = from + 1; i < std::min (to, x.size()); ++i)
            step = std::max (step, (double)std::fabs (x[i] - x[i - 1]));
        return step;
    }

    static double largestDifference (const std::vector<float>& a, const std::vector<float>& b, size_t from, size_t to)
    {
        double difference = 0.0;
        for (size_t i = from; i < std::min ({to, a.size(), b.size()}); ++i)
            difference = std::max (difference, (double)std::fabs (a[i] - b[i]));
        return difference;
    }
};

TEST_F (CabinetPlayback, EveryChannelHasCaldorasImpulseWhenPrepareToPlayReturns)
{
    auto& p = processor();
    ASSERT_EQ (p.getNumOfficialCabinets(), 2);
    ASSERT_EQ (p.getOfficialCabinets()[0].CabName, "Caldora");
    EXPECT_EQ (p.getCabSelected (0).name, "Caldora");

    struct Case
    {
        int channels;
        double rate;
        int block;
    };
    for (const Case c : {Case{2, 48000.0, 128}, Case{20, 96000.0, 64}, Case{20, 44100.0, 512}})
    {
        SCOPED_TRACE (c.channels);
        SCOPED_TRACE (c.rate);
        p.setNumChannels (c.channels, false);
        const testhelpers::LogMark mark;
        prepare (c.rate, c.block);
        EXPECT_FALSE (mark.since().contains ("Timeout waiting for NewImpulseLoading"));
        for (int ch = 0; ch < c.channels; ++ch)
        {
            EXPECT_FALSE (p.mbImpulseUnavailable[ch]) << ch;
            EXPECT_FALSE (engine (ch).mbNewImpulseReady) << ch << ": installed, not waiting for a crossfade";
            EXPECT_EQ (engine (ch).getCabinet().CabName, "Caldora") << ch;
            EXPECT_EQ (engine (ch).getImpulse().size(), (size_t)VandrelSimulationHP::kImpulseLength) << ch;
        }
    }
}

// An offline render starts with the cabinet: the first block after
// preparation plays the impulse prepareToPlay waited for, as the same signal
// does after a second of silence, when any switching is long over. At 96 kHz
// nothing is resampled, so the first block differs only by the new channel's
// fade-in from silence: its switch and its level each rise as j / n.
TEST_F (CabinetPlayback, TheFirstBlockAfterPreparationPlaysTheCabinet)
{
    constexpr double kFullRate = 96000.0;
    constexpr int kFullBlock = 64;
    std::vector<float> guitar;
    std::string error;
    ASSERT_TRUE (vsthost::TestSignal::generate ("guitar", kFullRate, 48000, guitar, error)) << error;
    const size_t lead = (size_t)kFullRate / kFullBlock * kFullBlock;
    std::vector<float> led (lead, 0.0f);
    led.insert (led.end(), guitar.begin(), guitar.end());

    prepare (kFullRate, kFullBlock);
    const auto atOnce = render ({guitar, guitar}, kFullBlock)[0];
    prepare (kFullRate, kFullBlock);
    const auto afterSilence = render ({led, led}, kFullBlock)[0];

    double largest = 0.0, peak = 0.0;
    for (size_t i = 0; i < 8 * kFullBlock; ++i)
    {
        const double fade = i < kFullBlock ? std::pow ((double)i / kFullBlock, 2.0) : 1.0;
        largest = std::max (largest, std::fabs (atOnce[i] - fade * afterSilence[lead + i]));
        peak = std::max (peak, (double)std::fabs (afterSilence[lead + i]));
    }
    ASSERT_GT (peak, 0.01) << "the guitar starts within the first blocks";
    EXPECT_LT (largest, 1e-5 * peak);
}

// The share of the guitar's energy above 8 kHz falls by at least 20 dB and
// the share below 60 Hz by at least 6 dB: a speaker and a microphone, not a
// wire.
TEST_F (CabinetPlayback, TheGuitarThroughCaldoraLosesItsHighsAndItsDeepLows)
{
    prepare();
    const auto guitar = signal ("guitar");
    const auto out = play (guitar);

    const double highIn = bandShareDb (guitar, 8000.0, 24001.0), highOut = bandShareDb (out, 8000.0, 24001.0);
    const double lowIn = bandShareDb (guitar, 0.0, 60.0), lowOut = bandShareDb (out, 0.0, 60.0);
    EXPECT_LE (highOut, highIn - 20.0) << "above 8 kHz: in " << highIn << " dB, out " << highOut << " dB";
    EXPECT_LE (lowOut, lowIn - 6.0) << "below 60 Hz: in " << lowIn << " dB, out " << lowOut << " dB";
    // Loud enough to be a cabinet rather than a fault.
    const auto rms = [] (const std::vector<float>& x)
    {
        double sum = 0.0;
        for (float v : x)
            sum += (double)v * v;
        return std::sqrt (sum / (double)x.size());
    };
    EXPECT_GT (rms (out), 0.1 * rms (guitar));
}

// Another cabinet, the microphone behind the cabinet, or another microphone:
// each is heard as a different sound of the same guitar.
TEST_F (CabinetPlayback, TheCabinetThePositionAndTheMicrophoneAreHeard)
{
    prepare();
    const auto guitar = signal ("guitar");
    const auto caldoraFront = play (guitar);

    struct Case
    {
        const char* what;
        int descriptor;
        float value;
        double leastDistanceDb;
    };
    for (const Case c :
         {Case{"Morvenna", 10, 0.001f, 1.0}, Case{"back", 14, 1.0f, 1.0}, Case{"ribbon microphone", 11, 0.25f, 1.0}})
    {
        SCOPED_TRACE (c.what);
        const float before = processor().getParameter (hostIndexOf (0, c.descriptor));
        processor().setParameter (hostIndexOf (0, c.descriptor), c.value);
        prepare();
        if (c.descriptor == 10)
        {
            EXPECT_EQ (engine (0).getCabinet().CabName, "Morvenna");
        }
        const auto other = play (guitar);
        EXPECT_GT (spectralDistanceDb (caldoraFront, other), c.leastDistanceDb);
        if (c.descriptor == 14) // behind a closed back the sound is darker
        {
            EXPECT_LT (bandShareDb (other, 2000.0, 24001.0), bandShareDb (caldoraFront, 2000.0, 24001.0) - 3.0);
        }
        processor().setParameter (hostIndexOf (0, c.descriptor), before);
    }
}

// While a tone plays, the microphone changes: after the impulse thread has
// delivered and the crossfade has run, the output is what the new microphone
// gives from the start, before it what the old one gives, and at no sample
// does it move further than the tone itself moves from one sample to the next.
TEST_F (CabinetPlayback, AMicrophoneChangeIsHeardAfterTheCrossfadeWithoutAJump)
{
    const auto tone = signal ("sine:220", 1.0);
    const int mic = hostIndexOf (0, 11);
    const float oldMic = processor().getParameter (mic), newMic = 0.25f;

    auto playWhole = [&] (float value)
    {
        processor().setParameter (mic, value);
        prepare();
        return play (tone);
    };
    const auto reference = playWhole (newMic);
    const auto before = playWhole (oldMic);
    prepare();

    // The change comes at block 200 of the tone.
    constexpr int kChangeBlock = 200;
    std::vector<float> changed;
    std::vector<float> left (tone), right (tone);
    juce::MidiBuffer midi;
    for (int block = 0; block * kBlock < (int)tone.size(); ++block)
    {
        if (block == kChangeBlock)
        {
            processor().setParameter (mic, newMic);
            ASSERT_TRUE (testhelpers::pumpUntil ([&] { return engine (0).mbNewImpulseReady.load(); }));
        }
        float* channels[] = {left.data() + block * kBlock, right.data() + block * kBlock};
        juce::AudioBuffer<float> buffer (channels, 2, kBlock);
        processor().processBlock (buffer, midi);
    }
    changed = left;

    const size_t change = (size_t)kChangeBlock * kBlock;
    // Up to the change, the old microphone.
    EXPECT_LT (largestDifference (changed, before, 0, change), 1e-6);
    // Two blocks later (the new kernels beside the old, then the crossfade)
    // and once the old impulse has run out, the new microphone alone.
    const size_t settled = change + 2 * kBlock + VandrelSimulationHP::kImpulseLength / 2 + 64;
    EXPECT_LT (largestDifference (changed, reference, settled, changed.size()), 1e-4);
    // In between, no jump: a step no larger than the tone's own largest
    // step through either microphone plus the slope a one-block fade from
    // one output to the other adds. Switching without the fade would add
    // the whole difference of the two outputs at once.
    const double ownStep =
        std::max (largestStep (before, change / 2, change), largestStep (reference, settled, 2 * settled));
    const double fadeSlope = largestDifference (before, reference, change, settled) / kBlock;
    EXPECT_LE (largestStep (changed, change - kBlock, settled), ownStep + fadeSlope);
    EXPECT_GT (largestDifference (before, reference, change, settled), 10.0 * (ownStep + fadeSlope));
}
} // namespace
