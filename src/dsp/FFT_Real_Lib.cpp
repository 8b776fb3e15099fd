#include "dsp/FFT_Real_Lib.h"

#include <cstring>

#include <fftw3.h>

#include "dsp/FftWisdom.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace FFT_Real_Lib
{
std::mutex& getPlannerMutex() noexcept
{
    static std::mutex plannerMutex;
    return plannerMutex;
}

namespace
{
    bool isPowerOfTwo (int n) noexcept
    {
        return n >= 2 && (n & (n - 1)) == 0;
    }

    // FFTW's interleaved bins 0 .. half - 1 into the two halves of the
    // split layout, imaginary parts negated: re[k] = s[2k], im[k] = -s[2k + 1].
    void deinterleave (const float* s, float* re, float* im, int half) noexcept
    {
        int k = 0;
#if defined(__SSE2__)
        const __m128 sign = _mm_set1_ps (-0.0f);
        for (; k + 4 <= half; k += 4)
        {
            const __m128 a = _mm_loadu_ps (s + 2 * k);
            const __m128 b = _mm_loadu_ps (s + 2 * k + 4);
            _mm_storeu_ps (re + k, _mm_shuffle_ps (a, b, _MM_SHUFFLE (2, 0, 2, 0)));
            _mm_storeu_ps (im + k, _mm_xor_ps (_mm_shuffle_ps (a, b, _MM_SHUFFLE (3, 1, 3, 1)), sign));
        }
#endif
        for (; k < half; ++k)
        {
            re[k] = s[2 * k];
            im[k] = -s[2 * k + 1];
        }
    }

    // The reverse, with a scale: s[2k] = re[k] * scale, s[2k + 1] = -im[k] * scale.
    void interleave (const float* re, const float* im, float* s, int half, float scale) noexcept
    {
        int k = 0;
#if defined(__SSE2__)
        const __m128 positive = _mm_set1_ps (scale);
        const __m128 negative = _mm_set1_ps (-scale);
        for (; k + 4 <= half; k += 4)
        {
            const __m128 r = _mm_mul_ps (_mm_loadu_ps (re + k), positive);
            const __m128 i = _mm_mul_ps (_mm_loadu_ps (im + k), negative);
            _mm_storeu_ps (s + 2 * k, _mm_unpacklo_ps (r, i));
            _mm_storeu_ps (s + 2 * k + 4, _mm_unpackhi_ps (r, i));
        }
#endif
        for (; k < half; ++k)
        {
            s[2 * k] = re[k] * scale;
            s[2 * k + 1] = im[k] * -scale;
        }
    }

    // What a transform of an unusable object writes: after a failed allocation
    // or plan, length zeros rather than stale data; after a length that was
    // refused (length 0), nothing.
    void writeSilence (float* output, int length) noexcept
    {
        if (length > 0)
            std::memset (output, 0, sizeof (float) * (size_t)length);
    }

    unsigned plannerFlags (Planning planning) noexcept
    {
        return planning == Planning::measure ? FFTW_MEASURE : FFTW_ESTIMATE;
    }
} // namespace

FFT_float::FFT_float (int length, Planning planning, Directions directions)
    : mbWantsForward (directions != Directions::inverseOnly), mbWantsInverse (directions != Directions::forwardOnly)
{
    if (!isPowerOfTwo (length))
        return;

    miLength = length;
    mbOwnsArrays = true;
    mpTime = fftwf_alloc_real ((size_t)length);
    mpSpectrum = reinterpret_cast<float*> (fftwf_alloc_complex ((size_t)(length / 2 + 1)));
    plan (planning);
}

FFT_float::FFT_float (int length, Planning planning, Directions directions, const WorkArrays& arrays)
    : mbWantsForward (directions != Directions::inverseOnly), mbWantsInverse (directions != Directions::forwardOnly)
{
    if (!isPowerOfTwo (length) || length > arrays.length)
        return;

    miLength = length;
    mpTime = arrays.time;
    mpSpectrum = arrays.spectrum;
    plan (planning);
}

void FFT_float::plan (Planning planning)
{
    const int length = miLength;
    if (mpTime == nullptr || mpSpectrum == nullptr)
        return;

    auto* spectrum = reinterpret_cast<fftwf_complex*> (mpSpectrum);
    bool mustSave = false;
    {
        // Planning with FFTW_MEASURE overwrites both arrays; they are ours.
        const std::lock_guard<std::mutex> lock (getPlannerMutex());
        mustSave = FftWisdom::importBeforePlanningLocked();
        const unsigned flags = plannerFlags (planning);
        if (planning == Planning::measure)
        {
            // Remembered plans first: only a size FFTW has to measure is new
            // wisdom worth saving.
            if (mbWantsForward)
                mpForwardPlan = fftwf_plan_dft_r2c_1d (length, mpTime, spectrum, flags | FFTW_WISDOM_ONLY);
            if (mbWantsInverse)
                mpInversePlan = fftwf_plan_dft_c2r_1d (length, spectrum, mpTime, flags | FFTW_WISDOM_ONLY);
        }
        if (mbWantsForward && mpForwardPlan == nullptr)
        {
            mpForwardPlan = fftwf_plan_dft_r2c_1d (length, mpTime, spectrum, flags);
            mustSave = mustSave || planning == Planning::measure;
        }
        if (mbWantsInverse && mpInversePlan == nullptr)
        {
            mpInversePlan = fftwf_plan_dft_c2r_1d (length, spectrum, mpTime, flags);
            mustSave = mustSave || planning == Planning::measure;
        }
    }
    if (mustSave)
        FftWisdom::notePlansMade();
    miTimeAlignment = fftwf_alignment_of (mpTime);
    miSpectrumAlignment = fftwf_alignment_of (mpSpectrum);
    std::memset (mpTime, 0, sizeof (float) * (size_t)length);
    std::memset (mpSpectrum, 0, sizeof (float) * (size_t)(length + 2));
}

FFT_float::~FFT_float()
{
    if (mpForwardPlan != nullptr || mpInversePlan != nullptr)
    {
        const std::lock_guard<std::mutex> lock (getPlannerMutex());
        if (mpForwardPlan != nullptr)
            fftwf_destroy_plan (mpForwardPlan);
        if (mpInversePlan != nullptr)
            fftwf_destroy_plan (mpInversePlan);
    }
    if (mbOwnsArrays)
    {
        fftwf_free (mpTime);
        fftwf_free (mpSpectrum);
    }
}

WorkArrays::WorkArrays (int maxLength)
{
    if (!isPowerOfTwo (maxLength))
        return;
    time = fftwf_alloc_real ((size_t)maxLength);
    spectrum = reinterpret_cast<float*> (fftwf_alloc_complex ((size_t)(maxLength / 2 + 1)));
    if (time != nullptr && spectrum != nullptr)
        length = maxLength;
}

WorkArrays::~WorkArrays()
{
    fftwf_free (time);
    fftwf_free (spectrum);
}

void FFT_float::forwardTransform (const float* input, float* output) noexcept
{
    if (!canForward())
    {
        writeSilence (output, miLength);
        return;
    }

    const int n = miLength;
    const int half = n / 2;
    auto* spectrum = reinterpret_cast<fftwf_complex*> (mpSpectrum);

    // An out-of-place real-to-complex plan leaves its input alone, so the
    // caller's array is used directly when FFTW's SIMD code may read it.
    auto* in = const_cast<float*> (input);
    if (fftwf_alignment_of (in) == miTimeAlignment)
    {
        fftwf_execute_dft_r2c (mpForwardPlan, in, spectrum);
    }
    else
    {
        std::memcpy (mpTime, input, sizeof (float) * (size_t)n);
        fftwf_execute (mpForwardPlan);
    }

    // Interleaved bins 0 .. N/2 to the split layout. Bin 0's imaginary
    // part (zero) lands in element N/2 first and is then replaced by the
    // Nyquist value.
    deinterleave (mpSpectrum, output, output + half, half);
    output[half] = mpSpectrum[n];
}

void FFT_float::forwardTransformInterleaved (const float* input, float* output) noexcept
{
    if (!canForward())
    {
        if (miLength > 0)
            writeSilence (output, miLength + 2);
        return;
    }

    const int n = miLength;
    auto* in = const_cast<float*> (input);
    const bool inputUsable = fftwf_alignment_of (in) == miTimeAlignment;
    if (inputUsable && fftwf_alignment_of (output) == miSpectrumAlignment)
    {
        fftwf_execute_dft_r2c (mpForwardPlan, in, reinterpret_cast<fftwf_complex*> (output));
        return;
    }
    auto* spectrum = reinterpret_cast<fftwf_complex*> (mpSpectrum);
    if (inputUsable)
    {
        fftwf_execute_dft_r2c (mpForwardPlan, in, spectrum);
    }
    else
    {
        std::memcpy (mpTime, input, sizeof (float) * (size_t)n);
        fftwf_execute (mpForwardPlan);
    }
    std::memcpy (output, mpSpectrum, sizeof (float) * (size_t)(n + 2));
}

void FFT_float::forwardTransformPadded (const float* input, int count, float* output) noexcept
{
    if (!canForward())
    {
        writeSilence (output, miLength);
        return;
    }

    const int n = miLength;
    count = count < 0 ? 0 : (count > n ? n : count);
    // The plan's own input array, so the padding needs no buffer of the caller's.
    if (count > 0)
        std::memcpy (mpTime, input, sizeof (float) * (size_t)count);
    std::memset (mpTime + count, 0, sizeof (float) * (size_t)(n - count));
    fftwf_execute (mpForwardPlan);

    const int half = n / 2;
    deinterleave (mpSpectrum, output, output + half, half);
    output[half] = mpSpectrum[n];
}

void FFT_float::inverseTransform (const float* input, float* output) noexcept
{
    if (!canInverse())
    {
        writeSilence (output, miLength);
        return;
    }

    const int n = miLength;
    const int half = n / 2;

    // The 1 / N is applied to the spectrum: a power of two, so the result
    // is exactly that of scaling the time samples afterwards.
    const float scale = 1.0f / (float)n;
    float* s = mpSpectrum;
    interleave (input, input + half, s, half, scale);
    s[1] = 0.0f;
    s[n] = input[half] * scale;
    s[n + 1] = 0.0f;
    inverseTransformSpectrum (output);
}

void FFT_float::inverseTransformSpectrum (float* output) noexcept
{
    if (!canInverse())
    {
        writeSilence (output, miLength);
        return;
    }

    const int n = miLength;
    // The complex-to-real plan destroys its input, which is our own copy.
    auto* spectrum = reinterpret_cast<fftwf_complex*> (mpSpectrum);
    if (fftwf_alignment_of (output) == miTimeAlignment)
    {
        fftwf_execute_dft_c2r (mpInversePlan, spectrum, output);
    }
    else
    {
        fftwf_execute (mpInversePlan);
        std::memcpy (output, mpTime, sizeof (float) * (size_t)n);
    }
}
} // namespace FFT_Real_Lib
