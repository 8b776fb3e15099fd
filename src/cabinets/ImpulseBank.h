// The raw impulse material of one impulse thread and the loaders that fill it
// from a cabinet record: the 192-block impulse bank of a built-in, installed or
// store cabinet, the spectral and the single-impulse .vur user files, and user
// WAV and AIFF files. The impulse computation continues from what is left here.
//
// Bank (1,148,160 bytes): 192 blocks of 5980 bytes, block index
// microphone * 24 + position * 12 + corner * 3 + kernel. A block is 1992
// signed 24-bit little-endian samples, then four check bytes: two 16-bit
// sums A += byte, B += A over the 5976 sample bytes, stored big-endian
// (A high, A low, B high, B low). A block is accepted in either form:
//   running:   signed bytes, sums start at 0 once and run on through the bank
//   per-block: unsigned bytes, sums start at 0 for every block
//
// Data file (.obl) and in-memory data: a 32-bit little-endian length c, c bytes
// skipped by the loader (the bank header lives there), then the bank.
//
// .vur: byte 0 the format version (0 or 1), byte 1 the number n of further
// header bytes, data from 2 + n. Spectral: three kernel blocks of 1024
// magnitudes, 1024 phases and one phase scale S (24-bit each). Single impulse:
// 2048 samples.
//
// The unpacked bank is read-only and shared with every other impulse thread
// that loads the same cabinet data (SharedBankCache); the rest of the
// material belongs to this loader alone.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "cabinets/ImpulseRequest.h"
#include "cabinets/SharedBankCache.h"

class ImpulseResampler;

// The built-in cabinets as the loader sees them: the process-wide list of
// built-in cabinet names and the embedded banks.
class BuiltInCabinetSource
{
public:
    virtual ~BuiltInCabinetSource() = default;

    // True when an entry of the built-in cabinet list has this name. Called on
    // the impulse thread; the implementation holds the list's lock.
    virtual bool isBuiltInCabinetName (const juce::String& name) const = 0;

    // The 1,148,160-byte bank of built-in cabinet 0 ("Caldora") or 1
    // ("Morvenna"), without its 216-byte header; null when there is none.
    virtual const juce::uint8* getBuiltInBank (int index) const = 0;
};

class ImpulseBank
{
public:
    static constexpr int kNumKernels = ImpulseRequest::kNumKernels;
    static constexpr int kNumMicrophones = 8;
    static constexpr int kNumPositions = 2;
    static constexpr int kNumCorners = 4;
    static constexpr int kNumBlocks = kNumMicrophones * kNumPositions * kNumCorners * kNumKernels; // 192
    static constexpr int kImpulsesPerKernel = kNumMicrophones * kNumPositions * kNumCorners;       // 64
    static constexpr int kBlockSamples = 1992;
    static constexpr int kSampleBytes = kBlockSamples * 3;      // 5976
    static constexpr int kBlockBytes = kSampleBytes + 4;        // 5980
    static constexpr int kBankBytes = kNumBlocks * kBlockBytes; // 1,148,160
    static constexpr int kDataFileOverhead = 4;                 // the length word before the skipped bytes

    static constexpr int kVurBins = 1024;                          // magnitudes and phases per kernel in a file
    static constexpr int kSpectrumBins = kVurBins + 1;             // with the Nyquist bin
    static constexpr int kVurKernelBytes = (2 * kVurBins + 1) * 3; // 6147
    static constexpr int kVurSpectralBytes = kNumKernels * kVurKernelBytes;
    static constexpr int kVurImpulseSamples = 2048;
    static constexpr int kVurImpulseBytes = kVurImpulseSamples * 3;
    static constexpr int kVurMaxVersion = 1;
    static constexpr int kVurSingleImpulseFlagOffset = 12;

    static constexpr int kKernelImpulseLength = 2048;
    static constexpr int kImpulseLength = 1792; // samples of a finished kernel

    // Loader results.
    static constexpr int kLoadOk = 0;
    static constexpr int kLoadFailed = 1;      // nothing usable: the channel is marked unavailable
    static constexpr int kLoadUnchanged = 2;   // same cabinet as last time, nothing read
    static constexpr int kLoadBadData = 3;     // some bank blocks failed their checks and were zeroed
    static constexpr int kLoadUnavailable = 4; // a built-in name without a built-in bank

    // What the material now is.
    static constexpr int kDataKindBank = 0;
    static constexpr int kDataKindSpectra = 1;
    static constexpr int kDataKindSingleImpulse = 2;

    // Reads a user WAV or AIFF file into 2048 samples (1792 followed by zeros)
    // at the channel's processing rate. False when the file could not be read;
    // the output is then left as it was. loadImpulseAudioFile unless set.
    using AudioFileReader = std::function<bool (ImpulseResampler& resampler, const juce::String& path, float* output,
                                                double hostSampleRate)>;

    // cache null: the process's SharedBankCache.
    explicit ImpulseBank (const BuiltInCabinetSource* builtIns = nullptr, SharedBankCache* cache = nullptr);

    void setBuiltInCabinets (const BuiltInCabinetSource* builtIns) { mpBuiltIns = builtIns; }
    void setAudioFileReader (AudioFileReader reader) { mAudioFileReader = std::move (reader); }

    //==============================================================================
    // Fills the material for the request's cabinet and returns a loader result.
    // hostSampleRate selects the 96 -> 88.2 kHz conversion of single-impulse
    // .vur files, done with resampler (opened for 1792-sample blocks).
    int loadCabinetData (ImpulseRequest& request, double hostSampleRate, ImpulseResampler& resampler);

    // Decodes and checks a whole bank into the per-kernel impulse slots: 0, or
    // 3 when a block failed both check forms (its corner's remaining kernels
    // are zeroed without being read). The result is this loader's own; the
    // cabinet loaders share theirs through the cache.
    int unpackImpulseBank (ImpulseRequest& request, const juce::uint8* bank);

    // The same decoding into a new bank, whose running sums are those at the
    // end of the bank.
    static std::unique_ptr<SharedImpulseBank> unpackBank (const juce::uint8* bank);

    // The store preview's loader: only a guitar or bass cabinet whose bank
    // is held in memory, read whole or not at all. kLoadUnchanged for the
    // name loaded last (without a reload), kLoadOk, or kLoadFailed for an
    // empty name, any other record, a wrong data size or a block that fails
    // its checks; a failure forgets the name, so the next load reads again.
    int loadPreviewCabinet (ImpulseRequest& request);

    int loadCabinetFromMemory (ImpulseRequest& request, const CabinetDescription& cabinet);
    int loadCabinetFromFile (ImpulseRequest& request);
    int loadBuiltInCabinet (ImpulseRequest& request, const juce::String& name);
    int loadSpectralVurFile (ImpulseRequest& request, const juce::String& path);
    int loadSingleIrVurFile (ImpulseRequest& request, const juce::String& path, double hostSampleRate,
                             ImpulseResampler& resampler);
    int loadUserAudioImpulse (ImpulseRequest& request, const juce::String& path, double hostSampleRate);

    //==============================================================================
    int getDataKind() const noexcept { return miDataKind; }

    // The name of the cabinet loaded last; hasLoadedCabinet is false before the
    // first load and after a failed one, so that the next request reads again.
    bool hasLoadedCabinet() const noexcept { return mbHasLoadedName; }
    const juce::String& getLoadedName() const noexcept { return msLoadedName; }

    // Bank impulse index (microphone * 8 + position * 4 + corner) of a kernel,
    // kBlockSamples samples, silent before the first bank; indexes are limited
    // to their ranges.
    const float* getBankImpulse (int kernel, int impulseIndex) const noexcept;
    // The unpacked bank in use, null before the first bank and after material
    // of another kind has replaced it.
    const SharedImpulseBank* getSharedBank() const noexcept { return mpBank.get(); }
    static int impulseIndexOf (int microphone, int position, int corner) noexcept;
    static int blockIndexOf (int microphone, int position, int corner, int kernel) noexcept;

    // Spectral material: kSpectrumBins magnitudes and phases of a kernel
    // (silent before the first spectral file).
    const float* getMagnitudes (int kernel) const noexcept;
    const float* getPhases (int kernel) const noexcept;

    // Kernel impulse buffers (kKernelImpulseLength samples): filled by the
    // single-impulse loaders, rewritten by the computation for banks and spectra.
    float* getKernelImpulse (int kernel) noexcept;
    const float* getKernelImpulse (int kernel) const noexcept;

    // The single impulse as loaded (kKernelImpulseLength samples, silent
    // before the first).
    const float* getSingleImpulse() const noexcept;

    // Signed 24-bit little-endian sample as a float in [-1, 1).
    static float decodeSample24 (const juce::uint8* bytes) noexcept;
    static juce::int32 decodeInt24 (const juce::uint8* bytes) noexcept;

    static bool isRate44kFamily (double hostSampleRate) noexcept;

private:
    int loadBank (ImpulseRequest& request, const juce::uint8* data, juce::int64 size);
    // Takes the cache's copy of a bank (unpacking it there when it has none)
    // and the loader result and running sums that go with it.
    int useSharedBank (ImpulseRequest& request, const juce::String& path, juce::int64 dataSize,
                       const juce::uint8* bank);
    void fillKernelsFromSingleImpulse();
    // The single impulse's buffer, allocated (silent) by its first use.
    float* singleImpulseBuffer();
    void rememberLoadedName (const juce::String& name);
    void forgetLoadedName();

    const BuiltInCabinetSource* mpBuiltIns = nullptr;
    SharedBankCache& mCache;
    AudioFileReader mAudioFileReader;

    int miDataKind = kDataKindBank;
    juce::String msLoadedName;
    bool mbHasLoadedName = false;

    std::shared_ptr<const SharedImpulseBank> mpBank; // 64 impulses of 1992 samples per kernel
    std::vector<float> mMagnitudes[kNumKernels];     // empty until a spectral file is read
    std::vector<float> mPhases[kNumKernels];
    std::vector<float> mKernelImpulses[kNumKernels];
    std::vector<float> mSingleImpulse;
};
