/*
 * Turns a cabinet record into impulse material by choosing a loader from the record's type,
 * checking the bytes and decoding them into floats. Banks from memory, disk or the built-in source
 * meet in useSharedBank, which takes an unpacked copy from the cache; .vur and audio files fill
 * vectors this object owns. loadCabinetData and loadPreviewCabinet are the entry points that keep
 * the remembered name and the data kind, and the individual loaders touch neither. File sizes are
 * checked before any member is changed, so a file rejected there leaves the previous material in
 * place.
 */
#include "cabinets/ImpulseBank.h"

#include "cabinets/AudioImpulseFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "cabinets/ImpulseResampler.h"

namespace
{
// A path from a record, or an invalid File for text that is not a full path
// (juce::File only takes absolute paths).
juce::File fileFromPath (const juce::String& path)
{
    // A relative path is turned away here as well as an empty one, so callers get the invalid File
    // and fail in isUsableFile.
    if (path.isEmpty() || !juce::File::isAbsolutePath (path))
        return {};
    return juce::File (path);
}

bool isUsableFile (const juce::File& file)
{
    return file != juce::File() && file.existsAsFile();
}

// Assembled byte by byte, so neither the host's byte order nor the alignment of the pointer
// matters. Bytes 10 01 00 00 (hex) give 0x110 = 272.
juce::uint32 readLittleEndian32 (const juce::uint8* bytes)
{
    return (juce::uint32)bytes[0] | ((juce::uint32)bytes[1] << 8) | ((juce::uint32)bytes[2] << 16) |
           ((juce::uint32)bytes[3] << 24);
}

// The size a data block of skipped length c must have.
juce::int64 expectedDataSize (juce::uint32 skipped)
{
    // Widened to 64 bits before adding, so a skipped length near the 32-bit limit cannot wrap
    // round to a plausible size. A skipped length of 212 requires 212 + 4 + 1,148,160 = 1,148,376
    // bytes.
    return (juce::int64)skipped + ImpulseBank::kDataFileOverhead + ImpulseBank::kBankBytes;
}

// Reads a .vur file and finds its data: false for an empty path, a missing
// file, a folder, a file that cannot be read, a version above 1, or a file too
// short for its header (byte 1 counts the header bytes after it) and its data.
bool readVurFile (const juce::String& path, juce::int64 dataBytes, juce::MemoryBlock& file, const juce::uint8*& data)
{
    const juce::File source = fileFromPath (path);
    // The two-byte minimum covers the version and header-length bytes read just below.
    if (!isUsableFile (source) || !source.loadFileAsData (file) || file.getSize() < 2)
        return false;
    const auto* bytes = static_cast<const juce::uint8*> (file.getData());
    if (bytes[0] > ImpulseBank::kVurMaxVersion)
        return false;
    // With byte 1 equal to 6 the data starts at offset 8, and a single impulse of 6144 bytes needs
    // a file of at least 6152.
    const juce::int64 offset = 2 + (juce::int64)bytes[1];
    // Unlike the bank loaders, which demand an exact size, this accepts extra bytes after the data
    // and ignores them.
    if ((juce::int64)file.getSize() < offset + dataBytes)
        return false;
    // Points into the caller's memory block, so that block must stay alive and unchanged while the
    // data is being decoded.
    data = bytes + offset;
    return true;
}
} // namespace

//==============================================================================
ImpulseBank::ImpulseBank (const BuiltInCabinetSource* builtIns, SharedBankCache* cache)
    : mpBuiltIns (builtIns), mCache (cache != nullptr ? *cache : SharedBankCache::getInstance()),
      mAudioFileReader (&loadImpulseAudioFile)
{
    // The spectral and single-impulse material is allocated by the loaders
    // that read it; most channels only ever play banks.
    for (int k = 0; k < kNumKernels; ++k)
        mKernelImpulses[k].assign (kKernelImpulseLength, 0.0f);
}

namespace
{
// What the material a loader has not read yet reads as.
constexpr float kNoMaterial[ImpulseBank::kKernelImpulseLength] = {};
// One block of zeros stands in for both spectra and the single impulse, so it must be as long as
// the longer of the two: callers may read 1025 bins or 2048 samples from it.
static_assert (ImpulseBank::kSpectrumBins <= ImpulseBank::kKernelImpulseLength);
} // namespace

//==============================================================================
juce::int32 ImpulseBank::decodeInt24 (const juce::uint8* bytes) noexcept
{
    // The three bytes go into the top of the word so that the sample's sign bit becomes the
    // word's; the shift back down then extends it. FF FF FF becomes 0xFFFFFF00 and then -1.
    const auto word = ((juce::uint32)bytes[2] << 24) | ((juce::uint32)bytes[1] << 16) | ((juce::uint32)bytes[0] << 8);
    return ((juce::int32)word) >> 8;
}

float ImpulseBank::decodeSample24 (const juce::uint8* bytes) noexcept
{
    // The value stays in the top 24 bits here, which is why the divisor is 2^31 and not 2^23.
    // Bytes 00 00 40 (hex) give 0.5, and 00 00 80 gives -1.
    const auto word = ((juce::uint32)bytes[2] << 24) | ((juce::uint32)bytes[1] << 16) | ((juce::uint32)bytes[0] << 8);
    return (float)((double)(juce::int32)word * (1.0 / 2147483648.0));
}

bool ImpulseBank::isRate44kFamily (double hostSampleRate) noexcept
{
    // The fraction is dropped before comparing, so 44100.5 still counts as 44100.
    const auto rate = (int)hostSampleRate;
    return rate == 44100 || rate == 88200 || rate == 176400;
}

int ImpulseBank::impulseIndexOf (int microphone, int position, int corner) noexcept
{
    microphone = juce::jlimit (0, kNumMicrophones - 1, microphone);
    position = juce::jlimit (0, kNumPositions - 1, position);
    corner = juce::jlimit (0, kNumCorners - 1, corner);
    // Four corners per position and eight impulses per microphone: microphone 3, position 1,
    // corner 2 gives 24 + 4 + 2 = 30.
    return microphone * 8 + position * 4 + corner;
}

int ImpulseBank::blockIndexOf (int microphone, int position, int corner, int kernel) noexcept
{
    // In the packed bank the kernel varies fastest, so impulse 30 of kernel 1 is block 30 * 3 + 1
    // = 91.
    return impulseIndexOf (microphone, position, corner) * kNumKernels + juce::jlimit (0, kNumKernels - 1, kernel);
}

const float* ImpulseBank::getBankImpulse (int kernel, int impulseIndex) const noexcept
{
    static const float silence[kBlockSamples] = {};
    if (mpBank == nullptr)
        return silence;
    kernel = juce::jlimit (0, kNumKernels - 1, kernel);
    impulseIndex = juce::jlimit (0, kImpulsesPerKernel - 1, impulseIndex);
    // Unpacked samples are grouped by kernel first, unlike the packed blocks: kernel 1, impulse 30
    // is slot 64 + 30 = 94. The pointer belongs to the bank in use and must not be kept across a
    // load, which may free it.
    return mpBank->mSamples.data() + ((size_t)kernel * kImpulsesPerKernel + (size_t)impulseIndex) * kBlockSamples;
}

const float* ImpulseBank::getMagnitudes (int kernel) const noexcept
{
    const auto& magnitudes = mMagnitudes[juce::jlimit (0, kNumKernels - 1, kernel)];
    return magnitudes.empty() ? kNoMaterial : magnitudes.data();
}

const float* ImpulseBank::getPhases (int kernel) const noexcept
{
    const auto& phases = mPhases[juce::jlimit (0, kNumKernels - 1, kernel)];
    return phases.empty() ? kNoMaterial : phases.data();
}

const float* ImpulseBank::getSingleImpulse() const noexcept
{
    return mSingleImpulse.empty() ? kNoMaterial : mSingleImpulse.data();
}

float* ImpulseBank::singleImpulseBuffer()
{
    // Zeros are written only at the first allocation; later calls return the buffer with the last
    // impulse still in it.
    if (mSingleImpulse.empty())
        mSingleImpulse.assign (kKernelImpulseLength, 0.0f);
    return mSingleImpulse.data();
}

float* ImpulseBank::getKernelImpulse (int kernel) noexcept
{
    return mKernelImpulses[juce::jlimit (0, kNumKernels - 1, kernel)].data();
}

const float* ImpulseBank::getKernelImpulse (int kernel) const noexcept
{
    return mKernelImpulses[juce::jlimit (0, kNumKernels - 1, kernel)].data();
}

void ImpulseBank::rememberLoadedName (const juce::String& name)
{
    msLoadedName = name;
    // The flag is separate from the text so that a cabinet with an empty name can also count as
    // loaded.
    mbHasLoadedName = true;
}

void ImpulseBank::forgetLoadedName()
{
    msLoadedName = {};
    mbHasLoadedName = false;
}

//==============================================================================
int ImpulseBank::loadCabinetData (ImpulseRequest& request, double hostSampleRate, ImpulseResampler& resampler)
{
    const CabinetDescription& cabinet = request.mCabinet;

    // Only the name is compared. Data that changed under the same name is read again only when the
    // request sets mbReload.
    if (mbHasLoadedName && cabinet.CabName == msLoadedName && !request.mbReload)
        return kLoadUnchanged;

    // Cleared before loading, so a reload is asked for once; if it fails, forgetting the name
    // below is what makes the next request read again.
    request.mbReload = false;
    rememberLoadedName (cabinet.CabName);

    int result = kLoadFailed;
    int kind = miDataKind;
    switch (cabinet.CabType)
    {
        case kCabTypeGuitar:
        case kCabTypeBass:
            kind = kDataKindBank;
            // The built-in list is asked first, so a listed name wins over any data or path the
            // record carries.
            if (mpBuiltIns != nullptr && mpBuiltIns->isBuiltInCabinetName (cabinet.CabName))
            {
                if (cabinet.CabName == "Caldora" || cabinet.CabName == "Morvenna")
                    result = loadBuiltInCabinet (request, cabinet.CabName);
                else
                    result = kLoadUnavailable;
            }
            else if (cabinet.CabInMemory)
                result = loadCabinetFromMemory (request, cabinet);
            else
                result = loadCabinetFromFile (request);
            break;

        case kCabTypeVurSpectral:
            kind = kDataKindSpectra;
            result = loadSpectralVurFile (request, cabinet.CabPath);
            break;

        case kCabTypeVurSingle:
            kind = kDataKindSingleImpulse;
            result = loadSingleIrVurFile (request, cabinet.CabPath, hostSampleRate, resampler);
            break;

        case kCabTypeWav:
        case kCabTypeAiff:
            kind = kDataKindSingleImpulse;
            result = loadUserAudioImpulse (request, cabinet.CabPath, hostSampleRate);
            break;

        default:
            result = kLoadFailed;
            break;
    }

    // Nothing of the new cabinet was read: the material still belongs to the
    // previous one, so it must not pass for the new cabinet, and the next
    // request for this name reads again.
    if (result == kLoadFailed || result == kLoadUnavailable)
        forgetLoadedName();
    else
    {
        // A bank with damaged blocks also gets here: it stays loaded with those impulses silent,
        // and the same name next time returns kLoadUnchanged.
        miDataKind = kind;
        // Material of another kind has replaced the bank: this thread no
        // longer holds on to the shared copy.
        if (kind != kDataKindBank)
            mpBank.reset();
    }

    return result;
}

int ImpulseBank::loadPreviewCabinet (ImpulseRequest& request)
{
    const CabinetDescription& cabinet = request.mCabinet;
    if (cabinet.CabName.isEmpty())
    {
        forgetLoadedName();
        return kLoadFailed;
    }
    if (mbHasLoadedName && cabinet.CabName == msLoadedName && !request.mbReload)
        return kLoadUnchanged;

    request.mbReload = false;
    const bool bank = cabinet.CabType == kCabTypeGuitar || cabinet.CabType == kCabTypeBass;
    // A damaged block is not left out as a channel would: the preview is to
    // sound as the cabinet bought would, or not at all.
    if (!bank || !cabinet.CabInMemory || loadCabinetFromMemory (request, cabinet) != kLoadOk)
    {
        // When a block fails its checks, mpBank has already been replaced by the partly silent
        // bank, so the caller must go by the return value and not by the bank being present.
        forgetLoadedName();
        return kLoadFailed;
    }
    // Remembered only after success, whereas loadCabinetData stores the name first and takes it
    // back on failure.
    rememberLoadedName (cabinet.CabName);
    miDataKind = kDataKindBank;
    return kLoadOk;
}

int ImpulseBank::loadBuiltInCabinet (ImpulseRequest& request, const juce::String& name)
{
    const int index = name == "Caldora" ? 0 : (name == "Morvenna" ? 1 : -1);
    const juce::uint8* bank = (mpBuiltIns != nullptr && index >= 0) ? mpBuiltIns->getBuiltInBank (index) : nullptr;
    if (bank == nullptr)
        return kLoadUnavailable;
    // A built-in bank has no file, so its key has an empty path and the bare bank size without any
    // header.
    return useSharedBank (request, {}, kBankBytes, bank);
}

int ImpulseBank::loadBank (ImpulseRequest& request, const juce::uint8* data, juce::int64 size)
{
    // The length word can be read only if at least four bytes are there.
    if (data == nullptr || size < kDataFileOverhead)
        return kLoadFailed;
    const juce::uint32 skipped = readLittleEndian32 (data);
    // The exact match also guarantees that a full bank follows the skipped bytes, which the
    // hashing and unpacking rely on without checking again.
    if (size != expectedDataSize (skipped))
        return kLoadFailed;
    return useSharedBank (request, request.mCabinet.CabPath, size, data + kDataFileOverhead + skipped);
}

int ImpulseBank::loadCabinetFromMemory (ImpulseRequest& request, const CabinetDescription& cabinet)
{
    return loadBank (request, static_cast<const juce::uint8*> (cabinet.CabData.getData()),
                     (juce::int64)cabinet.CabData.getSize());
}

int ImpulseBank::loadCabinetFromFile (ImpulseRequest& request)
{
    const juce::File file = fileFromPath (request.mCabinet.CabPath);
    if (!isUsableFile (file))
        return kLoadFailed;

    juce::FileInputStream stream (file);
    if (!stream.openedOk())
        return kLoadFailed;

    juce::uint8 lengthWord[kDataFileOverhead] = {};
    if (stream.read (lengthWord, kDataFileOverhead) != kDataFileOverhead)
        return kLoadFailed;
    const juce::uint32 skipped = readLittleEndian32 (lengthWord);
    // Checked before the buffer is allocated, so a file of the wrong size costs only a four-byte
    // read.
    if (stream.getTotalLength() != expectedDataSize (skipped))
        return kLoadFailed;

    std::vector<juce::uint8> bank ((size_t)kBankBytes);
    // Seeks past the skipped header instead of reading it; a short read fails the load and nothing
    // is published.
    if (!stream.setPosition ((juce::int64)skipped + kDataFileOverhead) ||
        stream.read (bank.data(), kBankBytes) != kBankBytes)
        return kLoadFailed;

    return useSharedBank (request, request.mCabinet.CabPath, stream.getTotalLength(), bank.data());
}

int ImpulseBank::useSharedBank (ImpulseRequest& request, const juce::String& path, juce::int64 dataSize,
                                const juce::uint8* bank)
{
    // The hash covers the packed bank only, not the skipped header, and distinguishes different
    // contents under the same name, path and size.
    const SharedBankKey key{request.mCabinet.CabName, path, dataSize,
                            SharedBankCache::hashData (bank, (size_t)kBankBytes)};
    // The function captures a bare pointer to the caller's bytes, which loadCabinetFromFile frees
    // on return, so it must not be run after this call.
    auto shared = mCache.acquire (key, [bank] { return unpackBank (bank); });
    if (shared == nullptr)
        return kLoadFailed;

    // The previous copy goes here, freed if this thread was its last user.
    mpBank = std::move (shared);
    // Sums and result are stored with the bank because a copy found in the cache is not unpacked
    // again, yet the request still needs them.
    request.miSumA = mpBank->miSumA;
    request.miSumB = mpBank->miSumB;
    return mpBank->miResult;
}

int ImpulseBank::unpackImpulseBank (ImpulseRequest& request, const juce::uint8* bank)
{
    std::shared_ptr<const SharedImpulseBank> unpacked (unpackBank (bank).release());
    mpBank = std::move (unpacked);
    request.miSumA = mpBank->miSumA;
    request.miSumB = mpBank->miSumB;
    return mpBank->miResult;
}

std::unique_ptr<SharedImpulseBank> ImpulseBank::unpackBank (const juce::uint8* bank)
{
    auto unpacked = std::make_unique<SharedImpulseBank>();
    unpacked->mSamples.resize ((size_t)kNumKernels * kImpulsesPerKernel * kBlockSamples);
    auto slotOf = [&unpacked] (int kernel, int impulse)
    { return unpacked->mSamples.data() + ((size_t)kernel * kImpulsesPerKernel + (size_t)impulse) * kBlockSamples; };

    // Declared outside the loops because the running form carries on from block to block.
    juce::int32 sumA = 0, sumB = 0;
    int result = kLoadOk;

    // This nesting visits blocks 0, 1, 2 and so on in stored order. Reordering the loops would
    // break the running sums, which depend on the blocks before.
    for (int microphone = 0; microphone < kNumMicrophones; ++microphone)
        for (int position = 0; position < kNumPositions; ++position)
            for (int corner = 0; corner < kNumCorners; ++corner)
            {
                const int impulse = impulseIndexOf (microphone, position, corner);
                for (int kernel = 0; kernel < kNumKernels; ++kernel)
                {
                    const juce::uint8* block =
                        bank + (size_t)blockIndexOf (microphone, position, corner, kernel) * kBlockBytes;
                    float* samples = slotOf (kernel, impulse);

                    // Decoded before the check; a rejected block is overwritten with zeros below.
                    for (int i = 0; i < kBlockSamples; ++i)
                        samples[i] = decodeSample24 (block + 3 * i);

                    juce::int32 runningA = sumA, runningB = sumB;
                    juce::int32 ownA = 0, ownB = 0;
                    for (int i = 0; i < kSampleBytes; ++i)
                    {
                        // The same byte counts as signed here and unsigned in the per-block sums:
                        // a first byte FF makes runningA 65535 (-1 masked to 16 bits) but ownA
                        // 255.
                        runningA = (runningA + (juce::int32) (juce::int8)block[i]) & 0xffff;
                        runningB = (runningB + runningA) & 0xffff;
                        ownA = (ownA + (juce::int32)block[i]) & 0xffff;
                        ownB = (ownB + ownA) & 0xffff;
                    }
                    // Carried forward even if this block is about to be rejected, and also for
                    // banks that use the per-block form.
                    sumA = runningA;
                    sumB = runningB;

                    const juce::uint8* check = block + kSampleBytes;
                    const juce::int32 storedA = (check[0] << 8) | check[1];
                    const juce::int32 storedB = (check[2] << 8) | check[3];
                    // Both sums must match within one form; A from one and B from the other is not
                    // accepted. The choice is made afresh for each block.
                    const bool accepted =
                        (storedA == runningA && storedB == runningB) || (storedA == ownA && storedB == ownB);
                    if (accepted)
                        continue;

                    // The block and the corner's later kernels are lost; their
                    // blocks are not read and never enter the running sums.
                    result = kLoadBadData;
                    // A failure at kernel 1 silences kernels 1 and 2 of this impulse and keeps
                    // kernel 0, which was already accepted.
                    for (int lost = kernel; lost < kNumKernels; ++lost)
                        std::fill_n (slotOf (lost, impulse), kBlockSamples, 0.0f);
                    // Leaves only the kernel loop, so decoding goes on with the next corner.
                    break;
                }
            }

    unpacked->miResult = result;
    unpacked->miSumA = sumA;
    unpacked->miSumB = sumB;
    return unpacked;
}

//==============================================================================
int ImpulseBank::loadSpectralVurFile (ImpulseRequest&, const juce::String& path)
{
    juce::MemoryBlock file;
    const juce::uint8* bytes = nullptr;
    if (!readVurFile (path, kVurSpectralBytes, file, bytes))
        return kLoadFailed;

    for (int kernel = 0; kernel < kNumKernels; ++kernel)
    {
        const juce::uint8* block = bytes + (size_t)kernel * kVurKernelBytes;
        // The scale follows 1024 magnitudes and 1024 phases, at byte 6144 of the kernel's 6147.
        const juce::int32 scale = decodeInt24 (block + 2 * kVurBins * 3);
        mMagnitudes[kernel].resize (kSpectrumBins);
        mPhases[kernel].resize (kSpectrumBins);
        float* magnitudes = mMagnitudes[kernel].data();
        float* phases = mPhases[kernel].data();

        // A phase scale of 0 gives no phases: the kernel stays silent.
        if (scale == 0)
        {
            std::fill_n (magnitudes, kSpectrumBins, 0.0f);
            std::fill_n (phases, kSpectrumBins, 0.0f);
            continue;
        }

        for (int k = 0; k < kVurBins; ++k)
        {
            // Magnitudes are fractions of 2^23 raised by 1.2: a stored 4194304 gives 0.5 * 1.2 =
            // 0.6.
            magnitudes[k] = (float)((double)decodeInt24 (block + 3 * k) * (1.0 / 8388608.0) * 1.2);
            // Phases start after the magnitudes, at byte 3072, and are relative to the kernel's
            // own scale: a stored 3000 with scale 1000 gives 3.0.
            phases[k] = (float)((double)decodeInt24 (block + 3 * (kVurBins + k)) / (double)scale);
        }
        // The file has no value for the last of the 1025 bins, so it is set to zero here.
        magnitudes[kVurBins] = 0.0f;
        phases[kVurBins] = 0.0f;
    }
    return kLoadOk;
}

void ImpulseBank::fillKernelsFromSingleImpulse()
{
    float* k0 = mKernelImpulses[0].data();
    float* k1 = mKernelImpulses[1].data();
    float* k2 = mKernelImpulses[2].data();
    const float* single = getSingleImpulse();
    for (int i = 0; i < kKernelImpulseLength; ++i)
    {
        const float x = single[i];
        k0[i] = x;
        k1[i] = x * x;
        k2[i] = x * x * x;
    }
}

int ImpulseBank::loadSingleIrVurFile (ImpulseRequest&, const juce::String& path, double hostSampleRate,
                                      ImpulseResampler& resampler)
{
    juce::MemoryBlock file;
    const juce::uint8* bytes = nullptr;
    if (!readVurFile (path, kVurImpulseBytes, file, bytes))
        return kLoadFailed;

    // Fetched only after the file was accepted, so a rejected file leaves the previous impulse as
    // it was.
    float* single = singleImpulseBuffer();
    for (int i = 0; i < kVurImpulseSamples; ++i)
        single[i] = decodeSample24 (bytes + 3 * i);

    // Converts in place and must come before the powers are taken, since the kernels are built
    // from the converted samples. At other host rates the samples are used as stored.
    if (isRate44kFamily (hostSampleRate))
        resampler.process (single);

    fillKernelsFromSingleImpulse();
    return kLoadOk;
}

int ImpulseBank::loadUserAudioImpulse (ImpulseRequest&, const juce::String& path, double hostSampleRate)
{
    const juce::File file = fileFromPath (path);
    // An empty reader function is treated as a failed load, because calling it would throw.
    if (!isUsableFile (file) || mAudioFileReader == nullptr)
        return kLoadFailed;

    // The reader gets a fresh resampler of its own, so the one the caller keeps for .vur files is
    // not disturbed.
    ImpulseResampler resampler;
    if (!mAudioFileReader (resampler, path, singleImpulseBuffer(), hostSampleRate))
        return kLoadFailed;

    fillKernelsFromSingleImpulse();
    return kLoadOk;
}
