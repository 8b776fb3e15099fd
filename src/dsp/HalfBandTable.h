// The 25-tap half-band low-pass filter shared by the twofold resamplers around
// the mixer. Symmetric about its centre tap 12; every even tap but the centre
// is zero, so a polyphase split gives a pure delay (the even taps) and a
// 12-tap filter (the odd taps).
#pragma once

constexpr int kHalfBandTaps = 25;
constexpr int kHalfBandCentre = 12;
constexpr int kHalfBandEvenTaps = (kHalfBandTaps + 1) / 2; // T[0], T[2], ..., T[24]
constexpr int kHalfBandOddTaps = kHalfBandTaps / 2;        // T[1], T[3], ..., T[23]

extern const float gfHalfBandTable[kHalfBandTaps];

// The polyphase split of the table: even[j] = T[2j] (kHalfBandEvenTaps
// entries), odd[j] = T[2j + 1] (kHalfBandOddTaps entries).
void splitHalfBandTable (float* even, float* odd) noexcept;
