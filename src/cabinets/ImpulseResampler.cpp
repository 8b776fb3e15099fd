/*
 * Converts a block of fixed length between two sample rates, in place: init opens a libresample
 * converter as a template, and process runs a short-lived duplicate of it.
 */
#include "cabinets/ImpulseResampler.h"

#include <algorithm>
#include <cstring>
#include <libresample.h>

ImpulseResampler::~ImpulseResampler()
{
    close();
}

void ImpulseResampler::close()
{
    if (mpConverter != nullptr)
        resample_close (mpConverter);
    mpConverter = nullptr;
}

bool ImpulseResampler::init (double inputRate, double outputRate, int inputLength, int outputLength)
{
    close();
    miInputLength = 0;
    mdFactor = 0.0;

    // The negated comparisons also reject NaN rates. After a failure the converter stays null, so
    // process leaves its buffer unchanged.
    if (!(inputRate > 0.0) || !(outputRate > 0.0) || inputLength < 1 || outputLength < 1)
        return false;

    miInputLength = inputLength;
    mdFactor = outputRate / inputRate;
    if (outputLength != miOutputLength)
    {
        miOutputLength = outputLength;
        mOutput.assign ((size_t)outputLength, 0.0f);
    }

    mpConverter = resample_open (1, mdFactor, mdFactor);
    return mpConverter != nullptr;
}

void ImpulseResampler::process (float* buffer)
{
    if (mpConverter == nullptr || buffer == nullptr)
        return;

    // libresample has no reset: a duplicate of the converter that was never
    // run is in its just-opened state (empty history, positions at their
    // opening values).
    void* converter = resample_dup (mpConverter);
    if (converter == nullptr)
        return;

    // The converter may deliver fewer samples than the output holds; without this, the end would
    // repeat the previous block.
    std::fill (mOutput.begin(), mOutput.end(), 0.0f);
    int used = 0;
    resample_process (converter, mdFactor, buffer, miInputLength, 0, &used, mOutput.data(), miOutputLength);
    resample_close (converter);

    // The buffer must have room for the longer of the input and output lengths.
    std::memcpy (buffer, mOutput.data(), sizeof (float) * (size_t)miOutputLength);
}
