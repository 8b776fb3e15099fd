#include "dsp/CFIRFilter_fpu.h"

#include "core/SharedHelpers.h"

#include <algorithm>

CFIRFilter_fpu::CFIRFilter_fpu (int taps, const float* coefficients)
{
    if (taps > 0 && coefficients != nullptr && allocFloats (mpDelayLine, taps, true) &&
        allocFloats (mpCoefficients, taps, false))
    {
        std::copy (coefficients, coefficients + taps, mpCoefficients);
        miTaps = taps;
    }
    else
    {
        freeFloatBuffer (mpDelayLine);
        freeFloatBuffer (mpCoefficients);
    }
}

CFIRFilter_fpu::~CFIRFilter_fpu()
{
    freeFloatBuffer (mpDelayLine);
    freeFloatBuffer (mpCoefficients);
}

void CFIRFilter_fpu::reset()
{
    std::fill (mpDelayLine, mpDelayLine + miTaps, 0.0f);
}

float CFIRFilter_fpu::processSample (float x)
{
    if (miTaps == 0)
        return 0.0f;

    for (int i = miTaps - 1; i > 0; --i)
        mpDelayLine[i] = mpDelayLine[i - 1];
    mpDelayLine[0] = x;

    float sum = 0.0f;
    for (int j = 0; j < miTaps; ++j)
        sum += mpCoefficients[j] * mpDelayLine[j];
    return sum;
}
