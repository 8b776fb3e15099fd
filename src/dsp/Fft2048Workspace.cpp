/*
 * Plans the one inverse transform at construction, so inverseFft2048 just forwards to it without
 * planning.
 */
#include "dsp/Fft2048Workspace.h"

Fft2048Workspace::Fft2048Workspace()
    : mFft (kSize, FFT_Real_Lib::kDefaultPlanning, FFT_Real_Lib::Directions::inverseOnly)
{
}

void inverseFft2048 (Fft2048Workspace& workspace, const float* spectrum, float* output) noexcept
{
    workspace.getFft().inverseTransform (spectrum, output);
}
