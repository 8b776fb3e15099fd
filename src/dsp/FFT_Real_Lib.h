// The real-input FFT of one power-of-two length that every convolution in the
// plug-in runs through, with the program's split spectrum layout:
//
//   element 0            Re X[0]   (DC)
//   element k            Re X[k]   for 1 <= k < N/2
//   element N/2          Re X[N/2] (Nyquist)
//   element N/2 + k      -Im X[k]  for 1 <= k < N/2
//
// where X[k] = sum x[n] e^(-2 pi i k n / N). The forward transform is
// unscaled, the inverse divides by N, so inverse (forward (x)) == x.
//
// FFTW (single precision) computes the transforms. Its plans are made when the
// object is built, under one process-wide lock because FFTW's planner is not
// thread-safe; a transform call never plans, locks or allocates. One object
// serves one thread at a time (it owns its work buffers). Measured plans are
// kept in the wisdom file of the data folder (dsp/FftWisdom.h): the first
// object of a process reads it, and one whose size had to be measured saves
// it, so building an object writes a file now and then: never on the audio
// thread.
#pragma once

#include <mutex>

struct fftwf_plan_s;

namespace FFT_Real_Lib
{
// How hard FFTW looks for the fastest plan when an object is built.
enum class Planning
{
    estimate, // heuristic plan, no trial runs
    measure   // timed trial runs, remembered per size in this process and in the wisdom file
};

// The planning every transform object uses unless told otherwise.
constexpr Planning kDefaultPlanning = Planning::measure;

// The transforms an object plans: a user that only ever goes one way keeps
// no plan for the other.
enum class Directions
{
    both,
    forwardOnly,
    inverseOnly
};

// FFTW-aligned work arrays that several transform objects of at most
// maxLength, used by one thread one after another, can share (a set of
// transforms of several sizes needs only the largest's).
struct WorkArrays
{
    explicit WorkArrays (int maxLength); // a power of two, else none (length 0)
    ~WorkArrays();
    WorkArrays (const WorkArrays&) = delete;
    WorkArrays& operator= (const WorkArrays&) = delete;

    int length = 0;
    float* time = nullptr;     // length floats
    float* spectrum = nullptr; // length + 2 floats
};

class FFT_float
{
public:
    // length: a power of two of at least 2. Any other length gives an
    // unusable object (isValid() false, getLength() 0) whose transforms
    // touch neither array. A transform of a direction the object does not
    // plan writes length zeros.
    explicit FFT_float (int length, Planning planning = kDefaultPlanning, Directions directions = Directions::both);
    // The same on arrays it does not own, which must outlive it; a length
    // beyond theirs gives an unusable object. The objects sharing them must
    // not transform at the same time (each transform overwrites them).
    FFT_float (int length, Planning planning, Directions directions, const WorkArrays& arrays);
    virtual ~FFT_float();

    FFT_float (const FFT_float&) = delete;
    FFT_float& operator= (const FFT_float&) = delete;

    int getLength() const noexcept { return miLength; }
    // Every plan its directions ask for was made.
    bool isValid() const noexcept
    {
        return (mpForwardPlan != nullptr || !mbWantsForward) && (mpInversePlan != nullptr || !mbWantsInverse) &&
               miLength > 0 && mpTime != nullptr && mpSpectrum != nullptr;
    }

    // Reads length time samples, writes the length-float spectrum in the
    // split layout. input and output are distinct arrays of at least
    // length floats; input is not changed.
    void forwardTransform (const float* input, float* output) noexcept;

    // The forward transform in FFTW's own interleaved layout, no split pass:
    // output[2k] = Re X[k], output[2k + 1] = Im X[k] (not negated) for
    // 0 <= k <= length / 2, length + 2 floats. The values are those of
    // forwardTransform, bit for bit, before its layout change.
    void forwardTransformInterleaved (const float* input, float* output) noexcept;

    // forwardTransform of the count samples of input followed by length -
    // count zeros (count is limited to 0 .. length); input needs only count
    // floats.
    void forwardTransformPadded (const float* input, int count, float* output) noexcept;

    // Reads a split-layout spectrum, writes length time samples already
    // multiplied by 1 / length. input is not changed.
    void inverseTransform (const float* input, float* output) noexcept;

    // The object's own interleaved spectrum (length + 2 floats, FFTW's
    // layout, already scaled by 1 / length) that products may write straight
    // into (SpectrumProducts.h), and the inverse transform of it into length
    // time samples; the spectrum is used up. Null for an unusable object.
    float* getInverseSpectrum() noexcept { return canInverse() ? mpSpectrum : nullptr; }
    void inverseTransformSpectrum (float* output) noexcept;

private:
    void plan (Planning planning);
    bool canForward() const noexcept { return isValid() && mpForwardPlan != nullptr; }
    bool canInverse() const noexcept { return isValid() && mpInversePlan != nullptr; }

    int miLength = 0;
    bool mbOwnsArrays = false;
    bool mbWantsForward = true;
    bool mbWantsInverse = true;
    float* mpTime = nullptr;     // length floats, FFTW-aligned
    float* mpSpectrum = nullptr; // length / 2 + 1 interleaved complex values, FFTW-aligned
    fftwf_plan_s* mpForwardPlan = nullptr;
    fftwf_plan_s* mpInversePlan = nullptr;
    int miTimeAlignment = 0;     // FFTW's alignment class of mpTime
    int miSpectrumAlignment = 0; // and of mpSpectrum
};

// The lock that guards FFTW's planner (plan creation and destruction,
// wisdom), for code elsewhere that talks to FFTW directly.
std::mutex& getPlannerMutex() noexcept;
} // namespace FFT_Real_Lib
