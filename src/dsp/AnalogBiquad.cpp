/*
 * Fills the coefficients of an analog transfer function H(s) for the chosen type, with s in
 * radians per second, then maps them to a digital filter in one tail shared by all types. A new
 * type therefore needs only its own case in the switch. The output array is written at the very
 * end, so both early returns leave the caller's previous coefficients in place.
 */
#include "dsp/AnalogBiquad.h"

#include <cmath>

void designAnalogBiquad (float samplePeriod, float frequency, float q, float gainDb, int type, float coefficients[5])
{
    const float t = samplePeriod;
    if (t == 0.0f)
        return;

    const float w = 6.2831855f * frequency;
    // Dividing by 40 makes a the square root of the linear gain: 12 dB gives a = 1.995, and the
    // low shelf's n0 / d0 = a * a = 3.98 at 0 Hz.
    const float a = std::pow (10.0f, gainDb / 40.0f);
    const float rootA = std::sqrt (a);
    const float w2 = w * w;

    // H(s) = (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0)
    float n2 = 0.0f, n1 = 0.0f, n0 = 0.0f, d2 = 0.0f, d1 = 0.0f, d0 = 0.0f;
    switch (type)
    {
        case kBiquadLowShelf:
            n2 = a / w2;
            n1 = a * rootA / (w * q);
            n0 = a * a;
            d2 = a / w2;
            d1 = rootA / (w * q);
            d0 = 1.0f;
            break;
        case kBiquadLowPass:
            n0 = 1.0f;
            d2 = 1.0f / w2;
            d1 = 1.0f / (w * q);
            d0 = 1.0f;
            break;
        case kBiquadPeak:
            n2 = 1.0f / w2;
            n1 = a / (w * q);
            n0 = 1.0f;
            d2 = 1.0f / w2;
            d1 = 1.0f / (a * q * w);
            d0 = 1.0f;
            break;
        case kBiquadHighPass:
            n2 = 1.0f / w2;
            d2 = 1.0f / w2;
            d1 = 1.0f / (w * q);
            d0 = 1.0f;
            break;
        case kBiquadHighShelf:
            n2 = a * a / w2;
            n1 = a * rootA / (w * q);
            n0 = a;
            d2 = 1.0f / w2;
            d1 = rootA / (w * q);
            d0 = a;
            break;
        default:
            return;
    }

    const float t2 = t * t;
    // Substituting s = (2 / t)(z - 1) / (z + 1) and multiplying through by t2 (z + 1)^2 gives
    // these sums; v is the reciprocal of the denominator's leading one.
    const float v = 1.0f / (d0 * t2 + 2.0f * d1 * t + 4.0f * d2);
    coefficients[0] = v * (n0 * t2 + 2.0f * n1 * t + 4.0f * n2);
    coefficients[1] = v * (2.0f * n0 * t2 - 8.0f * n2);
    coefficients[2] = v * (n0 * t2 - 2.0f * n1 * t + 4.0f * n2);
    coefficients[3] = v * (2.0f * d0 * t2 - 8.0f * d2);
    coefficients[4] = v * (d0 * t2 - 2.0f * d1 * t + 4.0f * d2);
}
