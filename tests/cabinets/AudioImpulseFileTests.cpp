// User WAV and AIFF impulses: reading the first channel of a file, the channel
// rate it is converted to, its normalisation, the three alignments, and files
// that cannot be used.
#include "cabinets/AudioImpulseFile.h"
#include "cabinets/ImpulseResampler.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstring>
#include <random>

namespace
{
// Fills the output before each load. A normalised impulse stays within 1, so a 7 found afterwards
// is a sample that was not written.
constexpr float kUntouched = 7.0f;

// Gives each test a folder of its own, with helpers to write an audio file into it and load that
// file back. The framework builds a new fixture for every test, so no test sees another's files.
class AudioImpulseFile : public ::testing::Test
{
protected:
    // Only supplies an unused name at first; SetUp makes a folder of it, and TearDown removes it
    // with its contents.
    juce::TemporaryFile mFolder;

    void SetUp() override { ASSERT_TRUE (mFolder.getFile().createDirectory()); }
    void TearDown() override { mFolder.getFile().deleteRecursively(); }

    // A file of the given format; channel 1 (when there are two) is noise, so
    // that reading the wrong channel shows.
    juce::File write (const juce::String& name, const std::vector<float>& left, int rate, int channels = 1,
                      int bits = 24)
    {
        const auto file = mFolder.getFile().getChildFile (name);
        std::unique_ptr<juce::AudioFormat> format;
        if (name.endsWithIgnoreCase (".wav"))
            format = std::make_unique<juce::WavAudioFormat>();
        else
            format = std::make_unique<juce::AiffAudioFormat>();
        // The list of depths ends with the largest, so a request for 32 bits falls to 24 where the
        // format, such as AIFF, has no more.
        bits = juce::jmin (bits, format->getPossibleBitDepths().getLast());
        juce::AudioBuffer<float> buffer (channels, (int)left.size());
        // The fixed seed makes the noise the same in each run. It reaches almost 1, louder than
        // the 0.5 of a click on channel 0.
        std::mt19937 noise (7);
        for (int i = 0; i < (int)left.size(); ++i)
        {
            buffer.setSample (0, i, left[(size_t)i]);
            if (channels > 1)
                buffer.setSample (1, i, std::uniform_real_distribution<float> (-1.0f, 1.0f) (noise));
        }
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format->createWriterFor (stream.get(), rate, (unsigned)channels, bits, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer == nullptr)
            return file;
        // The writer owns the stream once it has been created. Letting go earlier would leak the
        // stream on failure, and not letting go would delete it twice.
        stream.release();
        EXPECT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
        // The writer is destroyed on return, which completes the header and closes the file before
        // the caller reads it.
        return file;
    }

    // Refills the output and takes a fresh resampler each time, so nothing of an earlier load can
    // make a later check pass.
    static bool load (const juce::File& file, double hostRate, int mode, std::vector<float>& out)
    {
        out.assign (audioimpulse::kOutputLength, kUntouched);
        ImpulseResampler resampler;
        return loadImpulseAudioFileAligned (resampler, file.getFullPathName(), out.data(), hostRate, mode);
    }

    // Finds the first sample of the largest magnitude, whatever its sign.
    static int peakIndex (const std::vector<float>& x)
    {
        return (int)(std::max_element (x.begin(), x.end(),
                                       [] (float a, float b) { return std::fabs (a) < std::fabs (b); }) -
                     x.begin());
    }
};

// Silence with a single click; the position must lie within the length.
std::vector<float> dirac (int length, int at, float height = 0.5f)
{
    std::vector<float> x ((size_t)length, 0.0f);
    x[(size_t)at] = height;
    return x;
}

// The normalised correlation exactly as defined: the double sum over every lag.
std::vector<double> directCorrelation (const std::vector<float>& x)
{
    const auto& r = audioimpulse::referenceImpulse();
    // The reference is the shorter of the two in the lengths tested here, and the sum below runs
    // over the length of the signal.
    const int f = (int)x.size(), m = (int)r.size();
    double mx = 0.0, mr = 0.0, ex = 0.0, er = 0.0;
    for (float v : x)
        mx += v;
    mx /= f;
    for (float v : r)
        mr += v;
    mr /= m;
    for (float v : x)
        ex += (v - mx) * (v - mx);
    for (float v : r)
        er += (v - mr) * (v - mr);
    // Lags run from -f to f, so lag k stands at index k + f and lag 0 in the middle. At both ends
    // nothing overlaps and the sum is 0.
    std::vector<double> c ((size_t)(2 * f + 1));
    for (int k = -f; k <= f; ++k)
    {
        double sum = 0.0;
        // Past its end the reference counts as zero before its mean is taken off, so those terms
        // still add -mr times the signal. The energy er covers its real samples alone.
        for (int j = 0; j < f; ++j)
            if (k + j >= 0 && k + j < f)
                sum += (x[(size_t)(k + j)] - mx) * ((j < m ? (double)r[(size_t)j] : 0.0) - mr);
        c[(size_t)(k + f)] = sum / std::sqrt (ex * er);
    }
    return c;
}

//==============================================================================
TEST_F (AudioImpulseFile, TheReferenceIsASmoothCabinetImpulsePeakingAtSampleEleven)
{
    const auto& r = audioimpulse::referenceImpulse();
    ASSERT_EQ (r.size(), 1792u);
    double energy = 0.0, sum = 0.0;
    for (float v : r)
    {
        energy += (double)v * v;
        sum += v;
    }
    EXPECT_NEAR (energy, 13.48, 0.01);
    EXPECT_NEAR (sum / 1792.0, -0.00016, 0.00001);
    // Compares signed values, so this is the largest positive sample.
    EXPECT_EQ (std::max_element (r.begin(), r.end()) - r.begin(), 11);
    EXPECT_FLOAT_EQ (r[11], 0.99646f);
    // A last sample other than zero shows that the table is filled to its end and not padded.
    EXPECT_NE (r[1791], 0.0f);
}

TEST_F (AudioImpulseFile, FilesAreConvertedToTheChannelRateOfTheHostsFamily)
{
    struct Case
    {
        const char* name;
        int fileRate;
        double hostRate;
        int channelRate;
    };
    // A host rate selects 88200 or 96000 by its family, whether it is lower, equal or higher:
    // 22050 and 176400 both lead to 88200, 48000 and 192000 to 96000.
    const Case cases[] = {
        {"a.wav", 44100, 44100.0, 88200},  {"b.wav", 44100, 48000.0, 96000}, {"c.aiff", 96000, 96000.0, 96000},
        {"d.aif", 48000, 192000.0, 96000}, {"e.wav", 96000, 88200.0, 88200}, {"f.wav", 88200, 176400.0, 88200},
        {"g.aif", 44100, 22050.0, 88200},
    };
    // Even at the largest ratio, 96000 to 44100, the click lands near 653, well inside the 1792
    // samples kept.
    constexpr int kAt = 300;
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        // Stereo: only the first channel is the impulse.
        const auto file = write (tc.name, dirac (4000, kAt), tc.fileRate, 2);
        std::vector<float> out;
        ASSERT_TRUE (load (file, tc.hostRate, audioimpulse::kAlignOriginal, out));
        // The click keeps its time, not its index: from 44100 to 88200 sample 300 becomes 600,
        // from 96000 to 88200 about 275.6. Such fractions are why the check allows two samples.
        const double expected = kAt * (double)tc.channelRate / tc.fileRate;
        EXPECT_NEAR (peakIndex (out), expected, 2.0);
        EXPECT_FLOAT_EQ (std::fabs (out[(size_t)peakIndex (out)]), 1.0f);
        if (tc.fileRate == tc.channelRate)
        {
            EXPECT_EQ (out[kAt], 1.0f); // untouched but for the normalisation
        }
        // The impulse takes up 1792 samples. The rest must be cleared by the loader, because load
        // has filled it with 7.
        for (int i = 1792; i < 2048; ++i)
            ASSERT_EQ (out[(size_t)i], 0.0f) << i;
    }
}

TEST_F (AudioImpulseFile, EachAlignmentModeChoosesItsStart)
{
    const auto& r = audioimpulse::referenceImpulse();
    // Half the reference, 40 samples late, so the best match has a known start and the height has
    // to be normalised away.
    std::vector<float> delayed (3000, 0.0f);
    for (int i = 0; i < 1792; ++i)
        delayed[(size_t)(40 + i)] = 0.5f * r[(size_t)i];

    std::vector<float> leadIn (3000, 0.0f);
    // The peak is negative, so the threshold must go by magnitude. With the ripple added below it
    // is about 0.50075, a tenth of it 0.050075: sample 5 stays below at about 0.0410, sample 25
    // passes at about 0.0509.
    leadIn[5] = 0.04f;  // below a tenth of the peak
    leadIn[25] = 0.05f; // a tenth of it
    leadIn[60] = -0.5f;
    // The ripple makes neighbouring samples differ by far more than the tolerance, so a start that
    // is off by one fails over the whole length and not just at the three clicks.
    for (int i = 0; i < 3000; ++i)
        leadIn[(size_t)i] += 0.001f * (float)std::sin (0.3 * i);

    std::vector<float> shortFile (1000, 0.0f);
    // The onset is at 500, but a file this short leaves no room to move the start, so it stays 0.
    shortFile[500] = 0.8f;

    struct Case
    {
        const char* name;
        std::vector<float> samples;
        int mode;
        int start;
    };
    const Case cases[] = {
        {"reference40.wav", delayed, audioimpulse::kAlignToReference, 40},
        {"onset.wav", leadIn, audioimpulse::kAlignToOnset, 25},
        {"original.aiff", leadIn, audioimpulse::kAlignOriginal, 0},
        {"firstIsPeak.wav", dirac (3000, 0), audioimpulse::kAlignToOnset, 0},
        {"short.wav", shortFile, audioimpulse::kAlignToOnset, 0}, // limited to 1792 - 1792
        {"unknownMode.wav", leadIn, 9, 0},
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        // File and host both run at 96000, so no conversion blurs the samples and they can be
        // compared one by one.
        const auto file = write (tc.name, tc.samples, 96000, 1, 32);
        std::vector<float> out;
        ASSERT_TRUE (load (file, 96000.0, tc.mode, out));
        float peak = 0.0f;
        for (float v : tc.samples)
            peak = std::max (peak, std::fabs (v));
        for (int i = 0; i < 1792; ++i)
        {
            // Samples past the end of the file are expected as zeros, as in the short file from
            // index 1000 on.
            const int source = tc.start + i;
            const float expected = source < (int)tc.samples.size() ? tc.samples[(size_t)source] / peak : 0.0f;
            ASSERT_NEAR (out[(size_t)i], expected, 1e-6f) << i;
        }
    }
}

TEST_F (AudioImpulseFile, TheCorrelationByFftEqualsTheDirectSum)
{
    std::mt19937 random (3);
    std::normal_distribution<float> noise;
    // The lengths leave room for a start of at most 0, 8 and 508 samples, so the limit is tested
    // as well as the match.
    for (int length : {1792, 1800, 2300})
    {
        SCOPED_TRACE (length);
        std::vector<float> x ((size_t)length);
        for (auto& v : x)
            v = noise (random);
        // A buried copy of the reference gives the direct sum a clear winner.
        for (int i = 0; i < 1792 && 123 + i < length; ++i)
            x[(size_t)(123 + i)] += 3.0f * audioimpulse::referenceImpulse()[(size_t)i];

        const auto expected = directCorrelation (x);
        const auto actual = audioimpulse::correlateWithReference (x.data(), length);
        ASSERT_EQ (actual.size(), expected.size());
        size_t best = 0;
        // Compares every lag and notes the strongest by magnitude on the way; on a tie the first
        // one stays.
        for (size_t k = 0; k < expected.size(); ++k)
        {
            ASSERT_NEAR (actual[k], expected[k], 1e-9) << (int)k - length;
            if (std::fabs (expected[k]) > std::fabs (expected[best]))
                best = k;
        }
        // The start is the size of the best lag, limited so that 1792 samples still follow. With
        // the best lag at 123, length 2300 gives 123, length 1800 gives 8 and length 1792 gives 0.
        EXPECT_EQ (audioimpulse::findImpulseStart (x.data(), length, audioimpulse::kAlignToReference),
                   std::min (std::abs ((int)best - length), length - 1792));
    }

    // Nothing to correlate: lag 0.
    const std::vector<float> silence (2000, 0.0f);
    EXPECT_EQ (audioimpulse::findImpulseStart (silence.data(), 2000, audioimpulse::kAlignToReference), 0);
}

TEST_F (AudioImpulseFile, SilentShortAndDamagedSamplesNeverGiveNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        double hostRate;
        bool silent;
    };
    // The finite 0.5 among the damaged samples must still come through, while a file with nothing
    // finite in it counts as silent. Single samples test both paths, with and without rate
    // conversion.
    const Case cases[] = {
        {"zero.wav", std::vector<float> (5000, 0.0f), 96000.0, true},
        {"zeroConverted.aiff", std::vector<float> (5000, 0.0f), 44100.0, true},
        {"one.wav", {0.25f}, 96000.0, false},
        {"oneConverted.wav", {0.25f}, 44100.0, false},
        {"notFinite.wav", {nan, inf, 0.5f, -inf}, 96000.0, false},
        {"onlyNaN.wav", {nan, nan}, 48000.0, true},
        // No finite inverse peak: as silent as a file of zeros.
        {"onlySubnormal.wav", {1.0e-45f, -2.0e-45f, 0.0f}, 96000.0, true},
    };
    for (const auto& tc : cases)
    {
        SCOPED_TRACE (tc.name);
        // At 32 bits the WAV writer stores floats, which is what carries NaN, infinities and
        // subnormal values into the file unchanged.
        const auto file = write (tc.name, tc.samples, 96000, 1, 32);
        for (int mode : {0, 1, 2})
        {
            std::vector<float> out;
            ASSERT_TRUE (load (file, tc.hostRate, mode, out));
            float peak = 0.0f;
            // Checks the whole output, including the part after the impulse.
            for (float v : out)
            {
                ASSERT_TRUE (std::isfinite (v));
                peak = std::max (peak, std::fabs (v));
            }
            if (tc.silent)
                EXPECT_EQ (peak, 0.0f) << mode;
            else
                EXPECT_GT (peak, 0.0f) << mode;
        }
    }
}

TEST_F (AudioImpulseFile, OnlyTheFirstTenSecondsAreRead)
{
    // The click at 5 s is the loudest of the first ten seconds; the louder one
    // after them is never read, so the click normalises to 1.
    constexpr int kRate = 8000;
    // Eleven seconds are 88000 samples. The clicks stand at 40000 and 84000, on either side of the
    // limit at 80000.
    std::vector<float> x ((size_t)kRate * 11, 0.0f);
    x[(size_t)kRate * 5] = 0.5f;
    x[(size_t)(kRate * 10.5)] = 1.0f;
    const auto file = write ("long.wav", x, kRate);
    std::vector<float> out;
    ASSERT_TRUE (load (file, 8000.0, audioimpulse::kAlignToOnset, out)); // no channel rate: not converted
    // The onset alignment brings the click to index 0. Had the louder one been read too, the value
    // here would be 0.5.
    EXPECT_EQ (out[0], 1.0f);

    // A header that claims far more data than the file holds reads ten
    // seconds, the rest as silence.
    auto bytes = [&]
    {
        juce::MemoryBlock block;
        file.loadFileAsData (block);
        return block;
    }();
    auto* data = static_cast<juce::uint8*> (bytes.getData());
    // The chunks start after the 12 bytes of the RIFF header, and a chunk's size follows its
    // four-character name. Only that size is changed; the samples stay as they are.
    for (size_t i = 12; i + 8 <= bytes.getSize(); ++i)
        if (std::memcmp (data + i, "data", 4) == 0)
        {
            // About 2.1 billion bytes: at 3 bytes a sample and 8000 samples a second, nearly 89500
            // seconds.
            const juce::uint32 huge = 0x7ffffff0u;
            std::memcpy (data + i + 4, &huge, 4);
            break;
        }
    const auto claimed = mFolder.getFile().getChildFile ("claimed.wav");
    ASSERT_TRUE (claimed.replaceWithData (bytes.getData(), bytes.getSize()));
    ASSERT_TRUE (load (claimed, 8000.0, audioimpulse::kAlignToOnset, out));
    EXPECT_EQ (out[0], 1.0f);
}

TEST_F (AudioImpulseFile, UnusableFilesReportFailureAndLeaveTheOutputAlone)
{
    const auto good = write ("good.wav", dirac (2000, 10), 96000);
    juce::MemoryBlock goodBytes;
    good.loadFileAsData (goodBytes);
    // Writes bytes under a chosen name and returns the full path, so the same contents can be
    // tried under different extensions.
    auto raw = [this] (const char* name, const void* data, size_t size)
    {
        const auto file = mFolder.getFile().getChildFile (name);
        file.replaceWithData (data, size);
        return file.getFullPathName();
    };
    const char garbage[] = "RIFF\x10\0\0\0WAVEjunkjunkjunk";
    // A header that declares more channels than any recording has.
    juce::MemoryBlock wideBytes (goodBytes);
    auto* wide = static_cast<juce::uint8*> (wideBytes.getData());
    size_t format = 12;
    // Steps from chunk to chunk, 8 bytes of name and size plus the contents, until it stands on
    // the format chunk. The assertion after it stops the test when there is none, before any byte
    // is patched.
    while (format + 12 < wideBytes.getSize() && std::memcmp (wide + format, "fmt ", 4) != 0)
        format += 8 + juce::ByteOrder::littleEndianInt (wide + format + 4);
    ASSERT_LT (format + 12, wideBytes.getSize());
    // Offsets count from the chunk's name: the channel count is at 10, the rate at 12, the bytes
    // per second at 16 and the bits per sample at 22.
    wide[format + 10] = 65; // the channel count
    // A rate of -1 or 0 with more than 64 bits a sample, on which the
    // framework's reader divides by the rate; and chunks without end.
    auto withRate = [&] (juce::uint32 rate)
    {
        // Each variant patches its own copy, so the good bytes stay usable for the cases below.
        juce::MemoryBlock bytes (goodBytes);
        auto* b = static_cast<juce::uint8*> (bytes.getData());
        for (int i = 0; i < 4; ++i)
        {
            // WAV numbers are little-endian: byte 0 takes the lowest eight bits of the rate.
            b[format + 12 + (size_t)i] = (juce::uint8) (rate >> (8 * i));
            b[format + 16 + (size_t)i] = i == 3 ? 0x80 : 0; // bytes per second: the lowest int
        }
        b[format + 22] = 100; // bits per sample
        return bytes;
    };
    const auto minusOne = withRate (0xFFFFFFFFu), zero = withRate (0);
    juce::MemoryOutputStream endless;
    endless.write ("RIFF\0\0\0\0WAVE", 12);
    // Each chunk is empty and 8 bytes long, so 40000 bytes come before the format.
    for (int i = 0; i < 5000; ++i)
        endless.write ("junk\0\0\0\0", 8);
    endless.write (wide + format, wideBytes.getSize() - format);
    // An AIFF file the fuzzer found: 65 535 channels of 23 464 bits and a
    // billion frames over a few hundred bytes, refused by its header at once.
    juce::MemoryBlock wideAiffBytes;
    wideAiffBytes.loadFromHexString (
        "464f524d0000002e41494646434f4d4d00000012ffff5f7000025ba8400fac440000000000005353b544000000080000"
        "000000000000000024e444ba5d056bf270ad6b4a5c00000000000000000000000000524d0000002e41494646434f4d4d"
        "000000120001000000250010400fac440000000000005353b544000000080000000000000000000024e444ba5d056bf2"
        "70ad6b4a5c0000000000000000000000000000000000000000000000000000000000000000000000ffe4ffdcffd7ffd6"
        "ffd9ffdfffe7fff2fffd000700110018001d001f001f001b0015000e0006fffd00000000000000000000000000000000"
        "00000000000000ffe4ffdcffd7ffd6ffd9ffdfffe7fff2fffd000700110018001d001f001f001b0015000e0006fffd00"
        "12");
    // One channel of four-bit samples: a frame of no whole byte, where the
    // reader would divide by its frame size of zero. The sound data comes
    // before the format, so the reader takes the length from the format
    // chunk unchecked.
    juce::MemoryBlock nibbleAiffBytes;
    nibbleAiffBytes.loadFromHexString ("464f524d0000003e41494646"
                                       "53534e44000000180000000000000000"
                                       "0123456789abcdef0123456789abcdef"
                                       "434f4d4d000000120001000000100004400eac44000000000000");
    const juce::String folder = mFolder.getFile().getFullPathName();

    struct Case
    {
        const char* what;
        juce::String path;
    };
    // The first three cases hold the bytes of a good file, so the name alone must get them
    // refused: the extension has to be there, be a known one and be in lower case. It also selects
    // the reader, so WAV data named .aiff fails.
    const Case cases[] = {
        {"capital extension", raw ("Cab.WAV", goodBytes.getData(), goodBytes.getSize())},
        {"other extension", raw ("Cab.flac", goodBytes.getData(), goodBytes.getSize())},
        {"no extension", raw ("Cab", goodBytes.getData(), goodBytes.getSize())},
        {"dot only in a folder name", folder + "/IR.wav/Cab"},
        {"missing", folder + "/missing.wav"},
        {"folder", folder},
        {"relative", "good.wav"},
        {"windows path", "C:\\IR\\good.wav"},
        {"empty", ""},
        {"garbage", raw ("garbage.wav", garbage, sizeof garbage)},
        {"cut header", raw ("cut.aiff", goodBytes.getData(), 20)},
        {"wav read as aiff", raw ("wav.aiff", goodBytes.getData(), goodBytes.getSize())},
        {"65 channels", raw ("wide.wav", wideBytes.getData(), wideBytes.getSize())},
        {"rate -1", raw ("minus.wav", minusOne.getData(), minusOne.getSize())},
        {"rate 0", raw ("zero.wav", zero.getData(), zero.getSize())},
        {"5000 chunks before the format", raw ("endless.wav", endless.getData(), endless.getDataSize())},
        {"65535 channels of AIFF", raw ("wide.aiff", wideAiffBytes.getData(), wideAiffBytes.getSize())},
        {"four-bit AIFF", raw ("nibble.aiff", nibbleAiffBytes.getData(), nibbleAiffBytes.getSize())},
    };
    for (const auto& tc : cases)
    {
        std::vector<float> out (audioimpulse::kOutputLength, kUntouched);
        ImpulseResampler resampler;
        EXPECT_FALSE (loadImpulseAudioFileAligned (resampler, tc.path, out.data(), 96000.0, 1)) << tc.what;
        // Every sample must still be the fill value: a refused file may not even clear the output,
        // so whatever the caller had there stays in place.
        EXPECT_EQ (std::count (out.begin(), out.end(), kUntouched), audioimpulse::kOutputLength) << tc.what;
    }

    // A reverse solidus in a file name of this system is part of the name.
    const auto odd = raw ("odd\\name.wav", goodBytes.getData(), goodBytes.getSize());
    std::vector<float> out;
    out.assign (audioimpulse::kOutputLength, kUntouched);
    ImpulseResampler resampler;
    EXPECT_TRUE (loadImpulseAudioFileAligned (resampler, odd, out.data(), 96000.0, 2));
    // In mode 2 the click stays at its sample 10, and its height of 0.5 is normalised to 1, which
    // shows that this file was really read.
    EXPECT_EQ (out[10], 1.0f);
}
} // namespace
