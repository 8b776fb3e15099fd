/*
 * Fills a ladder of FFT objects in the constructor and then serves them by index, so the accessors
 * are bounds-checked lookups. The entries borrow one pair of work arrays, which is why two of them
 * cannot transform at the same moment. Sample buffers are raw allocations that the set itself
 * releases.
 */
#include "dsp/FftSetBySize.h"

#include <cstring>

#include "core/SharedHelpers.h"
#include "dsp/FftWisdom.h"

FftSetBySize::FftSetBySize (int maxSize, FFT_Real_Lib::Planning planning, bool withBuffers,
                            FFT_Real_Lib::Directions directions)
{
    if (sizeIndexOf (maxSize) < 0)
        return;

    // For maxSize 8192 the index is 13 - 11 = 2, so three entries follow: 2048, 4096 and 8192.
    const int count = sizeIndexOf (maxSize) + 1;
    mEntries.reserve ((size_t)count);
    // One size is transformed at a time: the largest's work arrays serve all.
    mpArrays = std::make_unique<FFT_Real_Lib::WorkArrays> (maxSize);
    // The sizes measured here are saved to the wisdom file once, at the end.
    const FftWisdom::SaveBatch saveBatch;
    for (int i = 0; i < count; ++i)
    {
        Entry entry;
        entry.size = kMinSize << i;
        entry.fft = std::make_unique<FFT_Real_Lib::FFT_float> (entry.size, planning, directions, *mpArrays);
        if (withBuffers)
            allocFloatBuffer (entry.buffer, entry.size);
        mEntries.push_back (std::move (entry));
    }
}

FftSetBySize::~FftSetBySize()
{
    // The buffers are plain pointers that Entry does not free; copying the set is deleted, so none
    // is released twice.
    for (auto& entry : mEntries)
        freeFloatBuffer (entry.buffer);
}

int FftSetBySize::getSize (int sizeIndex) const noexcept
{
    return sizeIndex >= 0 && sizeIndex < getNumEntries() ? mEntries[(size_t)sizeIndex].size : 0;
}

FFT_Real_Lib::FFT_float* FftSetBySize::getFft (int sizeIndex) const noexcept
{
    return sizeIndex >= 0 && sizeIndex < getNumEntries() ? mEntries[(size_t)sizeIndex].fft.get() : nullptr;
}

float* FftSetBySize::getBuffer (int sizeIndex) const noexcept
{
    return sizeIndex >= 0 && sizeIndex < getNumEntries() ? mEntries[(size_t)sizeIndex].buffer : nullptr;
}

void FftSetBySize::clearBuffers() noexcept
{
    for (auto& entry : mEntries)
        if (entry.buffer != nullptr)
            std::memset (entry.buffer, 0, sizeof (float) * (size_t)entry.size);
}

void FftSetBySize::forwardAll (const float* input) noexcept
{
    for (auto& entry : mEntries)
        if (entry.buffer != nullptr)
            entry.fft->forwardTransform (input, entry.buffer);
}

int FftSetBySize::sizeIndexOf (int fftSize) noexcept
{
    // The lower bound comes first because zero would pass the bit test. 3000 & 2999 is non-zero,
    // so 3000 gives -1.
    if (fftSize < kMinSize || (fftSize & (fftSize - 1)) != 0)
        return -1;
    return log2OfPowerOfTwo (fftSize) - kMinSizeLog2;
}

int FftSetBySize::fftSizeFor (int n) noexcept
{
    int size = kMinSize;
    // Doubling stops at 2^30, since one more shift would overflow int. For n = 2049 the result is
    // 4096.
    while (size < n && size <= (1 << 29))
        size <<= 1;
    return size;
}
