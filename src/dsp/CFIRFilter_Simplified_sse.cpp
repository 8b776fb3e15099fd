#include "dsp/CFIRFilter_Simplified_sse.h"

CFIRFilter_Simplified_sse::CFIRFilter_Simplified_sse (const float* coefficients) : CFIRFilter_sse (7, coefficients)
{
    miDelayIndex = 6;
}

void CFIRFilter_Simplified_sse::reset()
{
    CFIRFilter_sse::reset();
}

float CFIRFilter_Simplified_sse::processSample (float x)
{
    if (miGroups == 0)
        return 0.0f;

    mpDelayLine[miPosition] = x;
    if (++miPosition > miDelayIndex)
        miPosition = 0;
    return mpCoefficients[miDelayIndex] * mpDelayLine[miPosition];
}
