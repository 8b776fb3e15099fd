// The bins 0 .. half - 1 of the interleaved-input products (see
// SpectrumProducts.h) eight at a time, for processors with AVX only; half is
// a multiple of 8. Bin 0's lane mixes the DC and Nyquist values: the caller
// sets both afterwards, as the four-wide form does.
#pragma once

void interleavedProductBins_avx (const float* x, const float* h, float* s, int half, float scale) noexcept;
void interleavedProductSumBins_avx (const float* x, const float* h, float* s, int half, float scale) noexcept;
