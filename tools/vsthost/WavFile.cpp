/*
 * Converts between WAV files and float samples held as one vector per channel, and measures their
 * level. Reading loads the whole file, walks its RIFF chunks to find the format and the data,
 * checks the format, then splits the interleaved frames into channels. Writing goes the other way:
 * it checks the channels, builds the complete file in memory and only then opens the target. Both
 * directions share the little-endian byte helpers, so the host's byte order does not matter.
 * Failures are reported by a false return with a message that starts with the path.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace vsthost
{
namespace
{
    // Format codes as stored in the fmt chunk. The extensible code is only a marker: the real code
    // then sits further on in the same chunk.
    constexpr std::uint16_t kFormatPcm = 1;
    constexpr std::uint16_t kFormatFloat = 3;
    constexpr std::uint16_t kFormatExtensible = 0xFFFE;
    // Applied to both reading and writing. It also keeps the block alignment well within its
    // 16-bit field: 64 channels of 8 bytes make 512.
    constexpr int kMaxChannels = 64;

    std::uint16_t readU16 (const unsigned char* p)
    {
        return static_cast<std::uint16_t> (p[0] | (p[1] << 8));
    }

    // Each byte is widened to unsigned before the shift, because a top byte of 0x80 or more
    // shifted by 24 as a plain int would not fit.
    std::uint32_t readU32 (const unsigned char* p)
    {
        return static_cast<std::uint32_t> (p[0]) | (static_cast<std::uint32_t> (p[1]) << 8) |
               (static_cast<std::uint32_t> (p[2]) << 16) | (static_cast<std::uint32_t> (p[3]) << 24);
    }

    // Takes a 32-bit value and stores its low 16 bits, so a negative sample converted to unsigned
    // comes out as two's complement: -1 is written as FF FF.
    void putU16 (std::vector<unsigned char>& out, std::uint32_t v)
    {
        out.push_back (static_cast<unsigned char> (v & 0xFF));
        out.push_back (static_cast<unsigned char> ((v >> 8) & 0xFF));
    }

    void putU32 (std::vector<unsigned char>& out, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back (static_cast<unsigned char> ((v >> (8 * i)) & 0xFF));
    }

    // Copies exactly four characters and no terminator, so the tag must have at least four.
    void putTag (std::vector<unsigned char>& out, const char* sTag)
    {
        out.insert (out.end(), sTag, sTag + 4);
    }

    // Decodes one little-endian sample of the given container to -1..1.
    float decodeSample (const unsigned char* p, std::uint16_t uFormat, int iBits)
    {
        // Float samples are returned as stored, without clamping, so they may lie outside -1..1.
        // The bits are moved with memcpy because reading them through a cast pointer would break
        // the aliasing rules.
        if (uFormat == kFormatFloat)
        {
            if (iBits == 32)
            {
                std::uint32_t u = readU32 (p);
                float f;
                std::memcpy (&f, &u, sizeof f);
                return f;
            }
            // Any float width other than 32 is taken as 64 bits and reads eight bytes; the caller
            // has to rule out other widths first.
            std::uint64_t u =
                static_cast<std::uint64_t> (readU32 (p)) | (static_cast<std::uint64_t> (readU32 (p + 4)) << 32);
            double d;
            std::memcpy (&d, &u, sizeof d);
            return static_cast<float> (d);
        }
        switch (iBits)
        {
            // 8-bit PCM is unsigned with its midpoint at 128: 0 gives -1.0, 128 gives 0.0 and 255
            // gives about 0.992.
            case 8:
                return static_cast<float> (static_cast<int> (p[0]) - 128) / 128.0f;
            case 16:
                return static_cast<float> (static_cast<std::int16_t> (readU16 (p))) / 32768.0f;
            case 24:
            {
                // The three bytes go into the top of a 32-bit word so that the sign bit lands in
                // place, and the shift back by 8 extends it. Bytes 00 00 80 become 0x80000000,
                // then -8388608, then -1.0.
                std::int32_t i = static_cast<std::int32_t> (static_cast<std::uint32_t> (p[0]) << 8 |
                                                            static_cast<std::uint32_t> (p[1]) << 16 |
                                                            static_cast<std::uint32_t> (p[2]) << 24);
                return static_cast<float> ((i >> 8) / 8388608.0);
            }
            default:
                return static_cast<float> (static_cast<std::int32_t> (readU32 (p)) / 2147483648.0);
        }
    }

    // Scales a sample to an integer and limits it to the target range. With a scale of 32768, 1.0
    // gives 32768 and is clamped to 32767, while -1.0 gives -32768 and fits. NaN and infinities
    // become 0.
    std::int64_t quantise (float f, double dScale, std::int64_t iMin, std::int64_t iMax)
    {
        double d = std::isfinite (f) ? std::round (static_cast<double> (f) * dScale) : 0.0;
        // The inner clamp comes before the cast because converting a double beyond the int64 range
        // is undefined. Its bounds are far wider than 32 bits, so it does not alter the final
        // result.
        return std::clamp (static_cast<std::int64_t> (std::clamp (d, -1.0e12, 1.0e12)), iMin, iMax);
    }
} // namespace

// A negative channel count is treated as zero; the samples start as silence.
WavFile::WavFile (int iNumChannels, std::size_t uNumFrames, int iSampleRate)
    : mChannels (static_cast<std::size_t> (std::max (iNumChannels, 0)), std::vector<float> (uNumFrames, 0.0f)),
      miSampleRate (iSampleRate)
{
}

// Old channels and the source format are dropped first and set again only after all checks pass,
// so a failed read leaves no samples behind. The sample rate keeps its earlier value on failure.
bool WavFile::read (const std::string& sPath, std::string& sError)
{
    mChannels.clear();
    msSourceFormat.clear();

    std::ifstream in (sPath, std::ios::binary);
    if (!in)
    {
        sError = sPath + ": cannot open";
        return false;
    }
    std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
    if (in.bad())
    {
        sError = sPath + ": read error";
        return false;
    }
    if (bytes.size() < 12 || std::memcmp (bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp (bytes.data() + 8, "WAVE", 4) != 0)
    {
        sError = sPath + ": not a RIFF WAVE file";
        return false;
    }

    bool bHaveFormat = false;
    std::uint16_t uFormat = 0;
    int iChannels = 0;
    std::uint32_t uRate = 0;
    int iBlockAlign = 0;
    int iBits = 0;
    // Points into the bytes vector, which must therefore stay alive and unchanged until decoding
    // is done.
    const unsigned char* pData = nullptr;
    std::size_t uDataBytes = 0;

    std::size_t uPos = 12;
    // Every chunk has an 8-byte header, a tag and a size; fewer than 8 bytes left over end the
    // walk without an error.
    while (uPos + 8 <= bytes.size())
    {
        const unsigned char* pChunk = bytes.data() + uPos;
        std::size_t uSize = readU32 (pChunk + 4);
        std::size_t uRemaining = bytes.size() - uPos - 8;
        bool bIsData = std::memcmp (pChunk, "data", 4) == 0;
        if (uSize > uRemaining)
        {
            // A truncated or still-growing file: take the samples that are there.
            if (!bIsData)
            {
                sError = sPath + ": truncated chunk";
                return false;
            }
            uSize = uRemaining;
        }

        if (std::memcmp (pChunk, "fmt ", 4) == 0)
        {
            if (uSize < 16)
            {
                sError = sPath + ": format chunk too short";
                return false;
            }
            const unsigned char* p = pChunk + 8;
            uFormat = readU16 (p);
            iChannels = readU16 (p + 2);
            uRate = readU32 (p + 4);
            iBlockAlign = readU16 (p + 12);
            iBits = readU16 (p + 14);
            if (uFormat == kFormatExtensible)
            {
                if (uSize < 40)
                {
                    sError = sPath + ": extensible format chunk too short";
                    return false;
                }
                // The first two bytes of the sub-format identifier hold the actual format code, so
                // the later checks treat extensible files like plain ones.
                uFormat = readU16 (p + 24);
            }
            bHaveFormat = true;
        }
        else if (bIsData && pData == nullptr)
        {
            pData = pChunk + 8;
            uDataBytes = uSize;
        }
        // Chunks are padded to an even length, and the pad byte is not part of the stored size: a
        // size of 5 advances by 8 + 5 + 1 = 14. After a shortened data chunk this reaches the end
        // of the file and stops the loop.
        uPos += 8 + uSize + (uSize & 1);
    }

    // Checked after the walk rather than during it, so the format and data chunks may come in
    // either order.
    if (!bHaveFormat)
    {
        sError = sPath + ": no format chunk";
        return false;
    }
    if (pData == nullptr)
    {
        sError = sPath + ": no data chunk";
        return false;
    }
    bool bPcmOk = uFormat == kFormatPcm && (iBits == 8 || iBits == 16 || iBits == 24 || iBits == 32);
    bool bFloatOk = uFormat == kFormatFloat && (iBits == 32 || iBits == 64);
    if (!bPcmOk && !bFloatOk)
    {
        sError = sPath + ": unsupported sample format (format " + std::to_string (uFormat) + ", " +
                 std::to_string (iBits) + " bits)";
        return false;
    }
    if (iChannels < 1 || iChannels > kMaxChannels)
    {
        sError = sPath + ": unsupported channel count " + std::to_string (iChannels);
        return false;
    }
    // The upper limit also ensures that the rate fits the int it is stored in.
    if (uRate == 0 || uRate > 10000000)
    {
        sError = sPath + ": bad sample rate " + std::to_string (uRate);
        return false;
    }
    int iBytesPerSample = iBits / 8;
    // Decoding steps through a frame by bytes per sample, so the stored alignment has to agree. As
    // channels and sample bytes are both at least 1 here, a match also rules out a zero divisor
    // below.
    if (iBlockAlign != iChannels * iBytesPerSample)
    {
        sError = sPath + ": block alignment " + std::to_string (iBlockAlign) + " does not match " +
                 std::to_string (iChannels) + " channels of " + std::to_string (iBits) + " bits";
        return false;
    }

    // The division drops an incomplete last frame: 10 bytes of 16-bit stereo give 2 frames, and 2
    // bytes are ignored.
    std::size_t uFrames = uDataBytes / static_cast<std::size_t> (iBlockAlign);
    mChannels.assign (static_cast<std::size_t> (iChannels), std::vector<float> (uFrames));
    for (std::size_t f = 0; f < uFrames; ++f)
    {
        const unsigned char* pFrame = pData + f * static_cast<std::size_t> (iBlockAlign);
        for (int c = 0; c < iChannels; ++c)
            mChannels[static_cast<std::size_t> (c)][f] = decodeSample (pFrame + c * iBytesPerSample, uFormat, iBits);
    }
    miSampleRate = static_cast<int> (uRate);
    // Gives names such as "pcm16" or "float32".
    msSourceFormat = (uFormat == kFormatFloat ? "float" : "pcm") + std::to_string (iBits);
    return true;
}

// All checks and the encoding come before the file is opened, since opening truncates it; input
// that is refused leaves an existing file untouched.
bool WavFile::write (const std::string& sPath, std::string& sError, Encoding encoding) const
{
    int iChannels = getNumChannels();
    if (iChannels < 1 || iChannels > kMaxChannels)
    {
        sError = sPath + ": cannot write " + std::to_string (iChannels) + " channels";
        return false;
    }
    std::size_t uFrames = getNumFrames();
    // The interleaving loop indexes every channel up to the same frame count, so a shorter one
    // would be read past its end.
    for (const auto& ch : mChannels)
    {
        if (ch.size() != uFrames)
        {
            sError = sPath + ": channels differ in length";
            return false;
        }
    }
    if (miSampleRate <= 0)
    {
        sError = sPath + ": bad sample rate " + std::to_string (miSampleRate);
        return false;
    }

    int iBits = encoding == Encoding::pcm16 ? 16 : encoding == Encoding::pcm24 ? 24 : 32;
    bool bFloat = encoding == Encoding::float32;
    std::uint32_t uBlockAlign = static_cast<std::uint32_t> (iChannels * iBits / 8);
    std::uint64_t uDataBytes = static_cast<std::uint64_t> (uFrames) * uBlockAlign;
    // Sizes are 32-bit fields in the file. The margin of 64 covers the header bytes counted in the
    // RIFF size, at most 50, so that sum cannot wrap.
    if (uDataBytes > std::numeric_limits<std::uint32_t>::max() - 64u)
    {
        sError = sPath + ": too long for a WAV file";
        return false;
    }

    std::vector<unsigned char> out;
    out.reserve (static_cast<std::size_t> (uDataBytes) + 64);
    std::uint32_t uFmtSize = bFloat ? 18 : 16;
    // Counts everything after the RIFF tag and this field itself. For 100 mono float frames: 4 +
    // 26 + 12 + 8 + 400 = 450, in a file of 458 bytes.
    std::uint32_t uRiffSize = 4 + (8 + uFmtSize) + (bFloat ? 12 : 0) + 8 + static_cast<std::uint32_t> (uDataBytes);
    putTag (out, "RIFF");
    putU32 (out, uRiffSize);
    putTag (out, "WAVE");
    putTag (out, "fmt ");
    putU32 (out, uFmtSize);
    putU16 (out, bFloat ? kFormatFloat : kFormatPcm);
    putU16 (out, static_cast<std::uint32_t> (iChannels));
    putU32 (out, static_cast<std::uint32_t> (miSampleRate));
    putU32 (out, static_cast<std::uint32_t> (miSampleRate) * uBlockAlign);
    putU16 (out, uBlockAlign);
    putU16 (out, static_cast<std::uint32_t> (iBits));
    if (bFloat)
    {
        // An extension size of zero, which brings the float format chunk to its 18 bytes. The fact
        // chunk that follows holds the frame count per channel.
        putU16 (out, 0);
        putTag (out, "fact");
        putU32 (out, 4);
        putU32 (out, static_cast<std::uint32_t> (uFrames));
    }
    putTag (out, "data");
    putU32 (out, static_cast<std::uint32_t> (uDataBytes));

    for (std::size_t f = 0; f < uFrames; ++f)
    {
        for (int c = 0; c < iChannels; ++c)
        {
            float fSample = mChannels[static_cast<std::size_t> (c)][f];
            switch (encoding)
            {
                case Encoding::float32:
                {
                    std::uint32_t u;
                    std::memcpy (&u, &fSample, sizeof u);
                    putU32 (out, u);
                    break;
                }
                case Encoding::pcm16:
                    putU16 (out, static_cast<std::uint32_t> (quantise (fSample, 32768.0, -32768, 32767)));
                    break;
                case Encoding::pcm24:
                {
                    auto u = static_cast<std::uint32_t> (quantise (fSample, 8388608.0, -8388608, 8388607));
                    out.push_back (static_cast<unsigned char> (u & 0xFF));
                    out.push_back (static_cast<unsigned char> ((u >> 8) & 0xFF));
                    out.push_back (static_cast<unsigned char> ((u >> 16) & 0xFF));
                    break;
                }
                case Encoding::pcm32:
                    // The minimum is written as a subtraction because 2147483648 does not fit a
                    // 32-bit int as a positive literal.
                    putU32 (out, static_cast<std::uint32_t> (
                                     quantise (fSample, 2147483648.0, -2147483647LL - 1, 2147483647LL)));
                    break;
            }
        }
    }

    std::ofstream file (sPath, std::ios::binary | std::ios::trunc);
    if (!file)
    {
        sError = sPath + ": cannot create";
        return false;
    }
    file.write (reinterpret_cast<const char*> (out.data()), static_cast<std::streamsize> (out.size()));
    // Closing flushes buffered data, so a failure such as a full disk may show only now; the state
    // is tested afterwards for that reason.
    file.close();
    if (!file)
    {
        sError = sPath + ": write error";
        return false;
    }
    return true;
}

// Largest absolute sample value, 0 for an empty channel. A NaN never compares greater, so it does
// not change the result.
double WavFile::channelPeak (int iChannel) const
{
    double dPeak = 0.0;
    for (float f : channel (iChannel))
        dPeak = std::max (dPeak, std::fabs (static_cast<double> (f)));
    return dPeak;
}

double WavFile::channelRms (int iChannel) const
{
    const auto& samples = channel (iChannel);
    if (samples.empty())
        return 0.0;
    double dSum = 0.0;
    // Squares are summed in double, which keeps precision over long signals.
    for (float f : samples)
        dSum += static_cast<double> (f) * f;
    return std::sqrt (dSum / static_cast<double> (samples.size()));
}

double WavFile::peak() const
{
    double dPeak = 0.0;
    for (int c = 0; c < getNumChannels(); ++c)
        dPeak = std::max (dPeak, channelPeak (c));
    return dPeak;
}

// Pools the samples of all channels instead of averaging the channel values: one channel
// constantly at 1.0 beside a silent one of equal length gives about 0.707, not 0.5. Without
// samples the result is 0.
double WavFile::rms() const
{
    double dSum = 0.0;
    std::size_t uCount = 0;
    for (const auto& ch : mChannels)
    {
        for (float f : ch)
            dSum += static_cast<double> (f) * f;
        uCount += ch.size();
    }
    return uCount == 0 ? 0.0 : std::sqrt (dSum / static_cast<double> (uCount));
}
} // namespace vsthost
