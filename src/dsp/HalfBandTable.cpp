#include "dsp/HalfBandTable.h"

// Each value is the single-precision number nearest to the decimal written.
// The taps sum to 1 (0.99999996 in single precision).
const float gfHalfBandTable[kHalfBandTaps] = {
    0.0f, -0.0004927838f, 0.0f,        0.005177148f,   0.0f, -0.016844185f, 0.0f, 0.04005134f, 0.0f, -0.09052389f,
    0.0f, 0.31274536f,    0.49977398f, 0.31274536f,    0.0f, -0.09052389f,  0.0f, 0.04005134f, 0.0f, -0.016844185f,
    0.0f, 0.005177148f,   0.0f,        -0.0004927838f, 0.0f,
};

void splitHalfBandTable (float* even, float* odd) noexcept
{
    for (int j = 0; j < kHalfBandEvenTaps; ++j)
        even[j] = gfHalfBandTable[2 * j];
    for (int j = 0; j < kHalfBandOddTaps; ++j)
        odd[j] = gfHalfBandTable[2 * j + 1];
}
