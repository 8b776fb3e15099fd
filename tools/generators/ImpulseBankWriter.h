// Writes the cabinet impulse formats: the 192-block impulse bank with either
// check-sum form, the bank header, cabinet data files (.obl) and both kinds of
// .vur user impulse file. Header-only and independent of the product's
// readers, so the tests and the built-in cabinet generator make their data
// from the formats alone.
//
// Bank: 192 blocks of 1992 signed 24-bit little-endian samples and four check
// bytes, block index microphone * 24 + position * 12 + corner * 3 + kernel.
// Check bytes: A += byte, B += A (mod 65536) over the block's 5976 sample
// bytes, big-endian A then B; the running form takes the bytes as signed and
// runs on through the bank, the per-block form takes them unsigned and starts
// at 0 in every block.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

class ImpulseBankWriter
{
public:
    static constexpr int kNumMicrophones = 8;
    static constexpr int kNumPositions = 2;
    static constexpr int kNumCorners = 4;
    static constexpr int kNumKernels = 3;
    static constexpr int kNumBlocks = 192;
    static constexpr int kBlockSamples = 1992;
    static constexpr int kSampleBytes = kBlockSamples * 3;
    static constexpr int kBlockBytes = kSampleBytes + 4;
    static constexpr int kBankBytes = kNumBlocks * kBlockBytes;
    static constexpr int kHeaderBytes = 216;
    static constexpr int kVurBins = 1024;
    static constexpr int kVurKernelBytes = (2 * kVurBins + 1) * 3;
    static constexpr int kVurImpulseSamples = 2048;

    enum class CheckForm
    {
        running,
        perBlock
    };

    static int blockIndex (int microphone, int position, int corner, int kernel)
    {
        return microphone * 24 + position * 12 + corner * 3 + kernel;
    }

    // A value in [-1, 1) as the nearest signed 24-bit integer (v * 2^23), limited to the range.
    static int32_t toInt24 (double value)
    {
        const double scaled = std::round (value * 8388608.0);
        return (int32_t)std::clamp (scaled, -8388608.0, 8388607.0);
    }

    // What a reader decodes from toInt24 (value).
    static double quantised (double value) { return (double)toInt24 (value) / 8388608.0; }

    static void putInt24 (uint8_t* out, int32_t value)
    {
        const auto bits = (uint32_t)value;
        out[0] = (uint8_t)(bits & 0xff);
        out[1] = (uint8_t)((bits >> 8) & 0xff);
        out[2] = (uint8_t)((bits >> 16) & 0xff);
    }

    static void putLittleEndian32 (uint8_t* out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out[i] = (uint8_t)((value >> (8 * i)) & 0xff);
    }

    // A bank whose block b holds samples sampleAt (b, 0 .. 1991), with check
    // bytes of the given form.
    static std::vector<uint8_t> encodeBank (const std::function<double (int block, int sample)>& sampleAt,
                                            CheckForm form)
    {
        std::vector<uint8_t> bank ((size_t)kBankBytes, 0);
        for (int b = 0; b < kNumBlocks; ++b)
            for (int i = 0; i < kBlockSamples; ++i)
                putInt24 (bank.data() + (size_t)b * kBlockBytes + 3 * (size_t)i, toInt24 (sampleAt (b, i)));
        writeCheckBytes (bank, form);
        return bank;
    }

    // Rewrites the check bytes of every block from its sample bytes.
    static void writeCheckBytes (std::vector<uint8_t>& bank, CheckForm form)
    {
        uint32_t a = 0, b = 0;
        for (int block = 0; block < kNumBlocks; ++block)
        {
            uint8_t* data = bank.data() + (size_t)block * kBlockBytes;
            if (form == CheckForm::perBlock)
                a = b = 0;
            for (int i = 0; i < kSampleBytes; ++i)
            {
                const int value = form == CheckForm::running ? (int)(int8_t)data[i] : (int)data[i];
                a = (uint32_t)((int)a + value) & 0xffffu;
                b = (b + a) & 0xffffu;
            }
            writeCheckBytesOfBlock (data + kSampleBytes, a, b);
        }
    }

    // Rewrites one block's check bytes in the per-block form.
    static void writePerBlockCheck (std::vector<uint8_t>& bank, int block)
    {
        uint8_t* data = bank.data() + (size_t)block * kBlockBytes;
        uint32_t a = 0, b = 0;
        for (int i = 0; i < kSampleBytes; ++i)
        {
            a = (a + data[i]) & 0xffffu;
            b = (b + a) & 0xffffu;
        }
        writeCheckBytesOfBlock (data + kSampleBytes, a, b);
    }

    // A 216-byte bank header. Text fields are cut to their length and padded with zeros.
    struct HeaderFields
    {
        int format = 8;
        int headerLength = kHeaderBytes;
        std::string name;
        int sizeIndex = 0;
        int open = 0;
        int instrument = 0;
        uint8_t micIds[8] = {};
        uint8_t micPictures[8] = {};
        std::string micNames[8];
        std::string studio;
    };

    static std::vector<uint8_t> makeHeader (const HeaderFields& fields)
    {
        std::vector<uint8_t> header ((size_t)kHeaderBytes, 0);
        header[0] = (uint8_t)fields.format;
        header[1] = (uint8_t)fields.headerLength;
        putText (header.data() + 2, 56, fields.name);
        header[60] = (uint8_t)fields.sizeIndex;
        header[61] = (uint8_t)fields.open;
        header[62] = (uint8_t)fields.instrument;
        for (int slot = 0; slot < 8; ++slot)
        {
            header[(size_t)(65 + slot)] = fields.micIds[slot];
            header[(size_t)(75 + slot)] = fields.micPictures[slot];
            putText (header.data() + 83 + 12 * slot, 12, fields.micNames[slot]);
        }
        putText (header.data() + 179, 32, fields.studio);
        return header;
    }

    // A cabinet data file: the length c of the bytes before the bank (the
    // header and extra bytes), those bytes, then the bank.
    static std::vector<uint8_t> makeDataFile (const std::vector<uint8_t>& header, const std::vector<uint8_t>& bank,
                                              int extraBytes = 0)
    {
        const size_t skipped = header.size() + (size_t)extraBytes;
        std::vector<uint8_t> file (4 + skipped + bank.size(), 0);
        putLittleEndian32 (file.data(), (uint32_t)skipped);
        std::copy (header.begin(), header.end(), file.begin() + 4);
        std::copy (bank.begin(), bank.end(), file.begin() + 4 + (std::ptrdiff_t)skipped);
        return file;
    }

    // The first 2 + headerLength bytes of a .vur file: version, the number of
    // further header bytes, and the single-impulse flag at byte 12 when the
    // header reaches it.
    static std::vector<uint8_t> makeVurHeader (int version, int headerLength, bool singleImpulse)
    {
        std::vector<uint8_t> file ((size_t)(2 + headerLength), 0);
        file[0] = (uint8_t)version;
        file[1] = (uint8_t)headerLength;
        if (file.size() > 12)
            file[12] = singleImpulse ? 1 : 0;
        return file;
    }

    // Spectral kernel block: 1024 magnitudes (m / 1.2 as 24-bit), 1024 phases
    // (phase * scale, rounded) and the scale.
    struct SpectralKernel
    {
        std::vector<double> magnitudes; // 1024 bins
        std::vector<double> phases;     // 1024 bins, radians
        int32_t scale = 1 << 20;
    };

    static std::vector<uint8_t> makeSpectralVur (const SpectralKernel (&kernels)[kNumKernels], int version = 1,
                                                 int headerLength = 12)
    {
        std::vector<uint8_t> file = makeVurHeader (version, headerLength, false);
        const size_t start = file.size();
        file.resize (start + (size_t)kNumKernels * kVurKernelBytes, 0);
        for (int k = 0; k < kNumKernels; ++k)
        {
            uint8_t* block = file.data() + start + (size_t)k * kVurKernelBytes;
            for (int bin = 0; bin < kVurBins; ++bin)
            {
                putInt24 (block + 3 * bin, toInt24 (kernels[k].magnitudes[(size_t)bin] / 1.2));
                const double phase = std::round (kernels[k].phases[(size_t)bin] * (double)kernels[k].scale);
                putInt24 (block + 3 * (kVurBins + bin), (int32_t)std::clamp (phase, -8388608.0, 8388607.0));
            }
            putInt24 (block + 3 * 2 * kVurBins, kernels[k].scale);
        }
        return file;
    }

    static std::vector<uint8_t> makeSingleImpulseVur (const std::vector<double>& samples, int version = 1,
                                                      int headerLength = 12)
    {
        std::vector<uint8_t> file = makeVurHeader (version, headerLength, true);
        const size_t start = file.size();
        file.resize (start + (size_t)kVurImpulseSamples * 3, 0);
        for (int i = 0; i < kVurImpulseSamples && i < (int)samples.size(); ++i)
            putInt24 (file.data() + start + 3 * (size_t)i, toInt24 (samples[(size_t)i]));
        return file;
    }

private:
    static void putText (uint8_t* out, int length, const std::string& text)
    {
        std::memset (out, 0, (size_t)length);
        std::memcpy (out, text.data(), std::min ((size_t)length, text.size()));
    }

    static void writeCheckBytesOfBlock (uint8_t* out, uint32_t a, uint32_t b)
    {
        out[0] = (uint8_t)(a >> 8);
        out[1] = (uint8_t)(a & 0xff);
        out[2] = (uint8_t)(b >> 8);
        out[3] = (uint8_t)(b & 0xff);
    }
};
