// Transform objects and inverse-output buffers that the convolution engines of
// one host share. Within a block they are scratch (written and read by one
// engine before the next engine runs), so every engine the host's audio thread
// runs, one after another, can use the same ones instead of a set each: fewer
// buffers compete for the caches. Built whole by the constructor; using it
// never allocates.
#pragma once

#include "dsp/FftSetBySize.h"

class ConvolutionScratch
{
public:
    static constexpr int kNumSlots = 2; // the engines' active and incoming roles

    // For every FFT size from 2048 up to maxFftSize (a power of two).
    explicit ConvolutionScratch (int maxFftSize);
    ~ConvolutionScratch();

    ConvolutionScratch (const ConvolutionScratch&) = delete;
    ConvolutionScratch& operator= (const ConvolutionScratch&) = delete;

    // Whether it serves an engine whose largest FFT size is fftSize.
    bool covers (int fftSize) const noexcept;
    // By size index, as FftSetBySize; null outside its sizes.
    FFT_Real_Lib::FFT_float* getFft (int sizeIndex) const noexcept { return mFftSet.getFft (sizeIndex); }
    // maxFftSize floats for a slot's inverse transform; null outside the slots.
    float* getInverseOut (int slot) const noexcept;

private:
    FftSetBySize mFftSet;
    int miMaxSize = 0;
    float* mpInverseOut[kNumSlots] = {};
};
