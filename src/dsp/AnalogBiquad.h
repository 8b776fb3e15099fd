// The second-order filter designer of the power amplifier's tone filter and
// the equaliser's bands: an analog prototype taken through the bilinear
// transform without frequency prewarping, normalised to a0 = 1.
#pragma once

// The filter types of the designer (a tube model's tone filter type, the
// equaliser's band types).
enum AnalogBiquadType : int
{
    kBiquadLowShelf = 0,
    kBiquadLowPass = 1,
    kBiquadPeak = 2,
    kBiquadHighPass = 3,
    kBiquadHighShelf = 4,
};

// Writes b0, b1, b2, a1, a2 for a filter of centre or corner frequency (Hz),
// q and gain (dB) at the sample period samplePeriod (s); writes nothing when
// the sample period is 0 or the type unknown. The filter runs as
// y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y.
void designAnalogBiquad (float samplePeriod, float frequency, float q, float gainDb, int type, float coefficients[5]);
