// The fixed 2048-point inverse transform of the impulse threads, which turn
// magnitude-and-phase kernels into impulses (it plans no forward transform).
// Same split layout and scaling as FFT_Real_Lib::FFT_float. One workspace
// belongs to one thread at a time.
#pragma once

#include "dsp/FFT_Real_Lib.h"

class Fft2048Workspace
{
public:
    static constexpr int kSize = 2048;

    Fft2048Workspace();

    Fft2048Workspace (const Fft2048Workspace&) = delete;
    Fft2048Workspace& operator= (const Fft2048Workspace&) = delete;

    FFT_Real_Lib::FFT_float& getFft() noexcept { return mFft; }

private:
    FFT_Real_Lib::FFT_float mFft;
};

// The 2048-point inverse of a split-layout spectrum into 2048 time samples,
// multiplied by 2^-11. spectrum and output are distinct arrays of 2048 floats.
void inverseFft2048 (Fft2048Workspace& workspace, const float* spectrum, float* output) noexcept;
