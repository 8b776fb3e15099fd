// Complex products of two spectra in the split layout of FFT_Real_Lib::FFT_float
// (element k and element d/2 + k are one bin's real and negated imaginary
// parts; elements 0 and d/2 are the real-only DC and Nyquist bins).
//
//   complexMultiply            y = x * h
//   complexMultiplyAccumulate  y += x * h
//
// Because both factors carry the same sign convention, the product needs no
// conjugation: for a = x[k], b = x[d/2 + k], c = h[k], e = h[d/2 + k]
//   y[k] = a c - b e,   y[d/2 + k] = a e + b c.
//
// The _sse forms work four bins at a time, the _fpu forms bin by bin, with the
// same operations in the same order, so both give bit-identical results. The
// plain names choose by giSseLevel. The engines hand 16-byte aligned spectra;
// the _sse forms load without assuming it, which costs nothing on aligned data.
// d is a power of two of at least 2; y may not overlap x or h.
#pragma once

void complexMultiply_fpu (const float* x, const float* h, float* y, int d) noexcept;
void complexMultiplyAccumulate_fpu (const float* x, const float* h, float* y, int d) noexcept;

void complexMultiply_sse (const float* x, const float* h, float* y, int d) noexcept;
void complexMultiplyAccumulate_sse (const float* x, const float* h, float* y, int d) noexcept;

void complexMultiply (const float* x, const float* h, float* y, int d) noexcept;
void complexMultiplyAccumulate (const float* x, const float* h, float* y, int d) noexcept;

// The same products written straight into the interleaved spectrum that
// FFT_Real_Lib::FFT_float's inverse reads (getInverseSpectrum, d + 2 floats),
// so no layout pass comes between the products and the inverse transform:
//
//   spectrumMultiply            s = x * h
//   spectrumMultiplyAccumulate  s += x * h
//
// While a sum is being formed (scale 0), s holds it unscaled in the split
// sign convention, bin k's (real, negated imaginary) at 2k and 2k + 1, the
// Nyquist bin at d. The last product of a sum passes the inverse's 1 / d as
// scale and leaves FFTW's form: real parts times scale, imaginary parts times
// -scale, s[1] = s[d + 1] = 0. Every element is then bit for bit what the
// split products followed by the inverse transform's own conversion give.
void spectrumMultiply_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept;
void spectrumMultiplyAccumulate_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept;

void spectrumMultiply_sse (const float* x, const float* h, float* s, int d, float scale) noexcept;
void spectrumMultiplyAccumulate_sse (const float* x, const float* h, float* s, int d, float scale) noexcept;

void spectrumMultiply (const float* x, const float* h, float* s, int d, float scale) noexcept;
void spectrumMultiplyAccumulate (const float* x, const float* h, float* s, int d, float scale) noexcept;

// The same with x in FFTW's interleaved layout (FFT_float::
// forwardTransformInterleaved, d + 2 floats: bin k's real part and its
// imaginary part, not negated, at 2k and 2k + 1): bit for bit the split
// forms' results for the split x of the same transform, since subtracting a
// negated product is adding it. The _sse forms take eight bins at a time
// where the processor has AVX (gbAvxAvailable), with the same operations.
void spectrumMultiplyInterleaved_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept;
void spectrumMultiplyAccumulateInterleaved_fpu (const float* x, const float* h, float* s, int d, float scale) noexcept;

void spectrumMultiplyInterleaved_sse (const float* x, const float* h, float* s, int d, float scale) noexcept;
void spectrumMultiplyAccumulateInterleaved_sse (const float* x, const float* h, float* s, int d, float scale) noexcept;

void spectrumMultiplyInterleaved (const float* x, const float* h, float* s, int d, float scale) noexcept;
void spectrumMultiplyAccumulateInterleaved (const float* x, const float* h, float* s, int d, float scale) noexcept;
