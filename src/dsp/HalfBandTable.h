// The 25-tap half-band low-pass filter shared by the twofold resamplers around
// the mixer. Symmetric about its centre tap 12; every even tap but the centre
// is zero, so a polyphase split gives a pure delay (the even taps) and a
// 12-tap filter (the odd taps).
#pragma once

constexpr int kHalfBandTaps = 25;
constexpr int kHalfBandCentre = 12;

extern const float gfHalfBandTable[kHalfBandTaps];
