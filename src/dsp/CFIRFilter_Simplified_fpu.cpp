#include "dsp/CFIRFilter_Simplified_fpu.h"

CFIRFilter_Simplified_fpu::CFIRFilter_Simplified_fpu (const float* coefficients) : CFIRFilter_fpu (7, coefficients)
{
    miDelayIndex = 6;
}

void CFIRFilter_Simplified_fpu::reset()
{
    CFIRFilter_fpu::reset();
}

float CFIRFilter_Simplified_fpu::processSample (float x)
{
    if (miTaps == 0)
        return 0.0f;

    mpDelayLine[miPosition] = x;
    if (++miPosition > miDelayIndex)
        miPosition = 0;
    return mpCoefficients[miDelayIndex] * mpDelayLine[miPosition];
}
