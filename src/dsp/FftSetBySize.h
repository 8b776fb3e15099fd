// One transform object and one work buffer for every power of two from 2048
// up to a largest size, smallest first. Entry i (the size index) has size
// 2048 << i; the size index of an FFT size s is log2 (s) - 11.
//
// The convolution engines keep one set for the sizes their blocks may need,
// the impulse threads one set per kernel for the spectra they deliver. A set
// belongs to one thread at a time (its transforms share one pair of work
// arrays); everything is built by the constructor, so using a set never
// allocates.
#pragma once

#include <memory>
#include <vector>

#include "dsp/FFT_Real_Lib.h"

class FftSetBySize
{
public:
    static constexpr int kMinSize = 2048;
    static constexpr int kMinSizeLog2 = 11;

    // Builds the entries 2048 .. maxSize when maxSize is a power of two of at
    // least 2048; any other maxSize gives a set without entries. Without
    // buffers every getBuffer is null (for users that transform into their
    // own arrays).
    explicit FftSetBySize (int maxSize, FFT_Real_Lib::Planning planning = FFT_Real_Lib::kDefaultPlanning,
                           bool withBuffers = true,
                           FFT_Real_Lib::Directions directions = FFT_Real_Lib::Directions::both);
    ~FftSetBySize();

    FftSetBySize (const FftSetBySize&) = delete;
    FftSetBySize& operator= (const FftSetBySize&) = delete;

    int getNumEntries() const noexcept { return (int)mEntries.size(); }

    // Entry access by size index. An index outside 0 .. getNumEntries() - 1
    // gives size 0 and null pointers.
    int getSize (int sizeIndex) const noexcept;
    FFT_Real_Lib::FFT_float* getFft (int sizeIndex) const noexcept;
    float* getBuffer (int sizeIndex) const noexcept;

    // Sets every entry's buffer to zero.
    void clearBuffers() noexcept;

    // For every entry with a buffer, the forward transform of the first
    // getSize (i) samples of input into it. input holds at least the largest size.
    void forwardAll (const float* input) noexcept;

    // The size index of a power-of-two FFT size of at least 2048 (2048 -> 0,
    // 4096 -> 1, ...); -1 for any other value.
    static int sizeIndexOf (int fftSize) noexcept;

    // The smallest power of two of at least 2048 that holds n samples.
    static int fftSizeFor (int n) noexcept;

private:
    struct Entry
    {
        int size = 0;
        std::unique_ptr<FFT_Real_Lib::FFT_float> fft;
        float* buffer = nullptr; // size floats, 16-byte aligned when giSseLevel is non-zero; or none
    };

    std::unique_ptr<FFT_Real_Lib::WorkArrays> mpArrays; // shared by the entries' transforms
    std::vector<Entry> mEntries;
};
