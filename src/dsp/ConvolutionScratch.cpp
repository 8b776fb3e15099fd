/*
 * Allocates everything up front and records the outcome in one size, so that covers refuses every
 * engine if any piece failed.
 */
#include "dsp/ConvolutionScratch.h"

#include "core/SharedHelpers.h"

ConvolutionScratch::ConvolutionScratch (int maxFftSize) : mFftSet (maxFftSize)
{
    bool ok = mFftSet.getNumEntries() > 0 && mFftSet.getSize (mFftSet.getNumEntries() - 1) == maxFftSize;
    // The allocation stands before ok so that each buffer is attempted even after a failure.
    for (auto*& buffer : mpInverseOut)
        ok = allocFloatBuffer (buffer, maxFftSize) && ok;
    for (int i = 0; ok && i < mFftSet.getNumEntries(); ++i)
        ok = mFftSet.getFft (i) != nullptr && mFftSet.getFft (i)->isValid();
    // A size of 0 lies below kMinSize.
    miMaxSize = ok ? maxFftSize : 0;
}

ConvolutionScratch::~ConvolutionScratch()
{
    for (auto*& buffer : mpInverseOut)
        freeFloatBuffer (buffer);
}

bool ConvolutionScratch::covers (int fftSize) const noexcept
{
    return fftSize >= FftSetBySize::kMinSize && fftSize <= miMaxSize;
}

float* ConvolutionScratch::getInverseOut (int slot) const noexcept
{
    return slot >= 0 && slot < kNumSlots ? mpInverseOut[slot] : nullptr;
}
