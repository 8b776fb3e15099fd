// The design floor of the channel convolution, for the benchmarks that
// report the engine and the processor against it.
#pragma once

#include <benchmark/benchmark.h>

#include <fftw3.h>

#include "dsp/FFT_Real_Lib.h"

#include <algorithm>
#include <complex>
#include <cstring>
#include <mutex>
#include <random>
#include <vector>

namespace bench
{
// What a block of uniformly partitioned convolution cannot cost less than,
// for several channels: the forward transforms of the block (three with
// Overload: the signal, its square and its cube), the complex products into
// one spectrum and one inverse transform per channel, on FFTW's own
// interleaved spectra (no layout conversion) with its MEASURE plans, and every
// channel's buffers in the working set. With sharedSides, the even and the odd
// channels share the transforms of channels 0 and 1, as the processor's
// channels do while their power amplifiers are off.
class ConvolutionFloor
{
public:
    ConvolutionFloor (int channels, int blockLength, int fftSize, bool overload, bool sharedSides)
        : miChannels (channels), miBlock (blockLength), miSize (fftSize), miKernels (overload ? 3 : 1),
          mbSharedSides (sharedSides)
    {
        const int bins = fftSize / 2 + 1;
        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (int c = 0; c < channels; ++c)
        {
            Channel channel;
            for (int k = 0; k < miKernels; ++k)
            {
                channel.input[k] = fftwf_alloc_real ((size_t)fftSize);
                channel.spectrum[k] = fftwf_alloc_complex ((size_t)bins);
                channel.kernel[k] = fftwf_alloc_complex ((size_t)bins);
                std::memset (channel.input[k], 0, sizeof (float) * (size_t)fftSize);
                for (int b = 0; b < bins; ++b)
                {
                    channel.kernel[k][b][0] = dist (rng);
                    channel.kernel[k][b][1] = dist (rng);
                }
            }
            channel.product = fftwf_alloc_complex ((size_t)bins);
            channel.output = fftwf_alloc_real ((size_t)fftSize);
            mChannels.push_back (channel);
        }
        const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
        auto& first = mChannels.front();
        mForward = fftwf_plan_dft_r2c_1d (fftSize, first.input[0], first.spectrum[0], FFTW_MEASURE);
        mInverse = fftwf_plan_dft_c2r_1d (fftSize, first.product, first.output, FFTW_MEASURE);
    }

    ~ConvolutionFloor()
    {
        {
            const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
            fftwf_destroy_plan (mForward);
            fftwf_destroy_plan (mInverse);
        }
        for (auto& channel : mChannels)
        {
            for (int k = 0; k < miKernels; ++k)
            {
                fftwf_free (channel.input[k]);
                fftwf_free (channel.spectrum[k]);
                fftwf_free (channel.kernel[k]);
            }
            fftwf_free (channel.product);
            fftwf_free (channel.output);
        }
    }

    void run (const float* block)
    {
        const int bins = miSize / 2 + 1;
        const int transformed = mbSharedSides ? std::min (2, miChannels) : miChannels;
        for (int c = 0; c < transformed; ++c)
        {
            auto& channel = mChannels[(size_t)c];
            std::memcpy (channel.input[0], block, sizeof (float) * (size_t)miBlock);
            if (miKernels == 3)
            {
                for (int i = 0; i < miBlock; ++i)
                {
                    const float s = block[i];
                    channel.input[1][i] = s * s;
                    channel.input[2][i] = s * s * s;
                }
            }
            for (int k = 0; k < miKernels; ++k)
                fftwf_execute_dft_r2c (mForward, channel.input[k], channel.spectrum[k]);
        }

        for (int c = 0; c < miChannels; ++c)
        {
            auto& channel = mChannels[(size_t)c];
            const auto& source = mChannels[(size_t)(mbSharedSides ? (c & 1) : c)];
            auto* y = reinterpret_cast<std::complex<float>*> (channel.product);
            for (int k = 0; k < miKernels; ++k)
            {
                const auto* x = reinterpret_cast<const std::complex<float>*> (source.spectrum[k]);
                const auto* h = reinterpret_cast<const std::complex<float>*> (channel.kernel[k]);
                for (int b = 0; b < bins; ++b)
                {
                    const float re = x[b].real() * h[b].real() - x[b].imag() * h[b].imag();
                    const float im = x[b].real() * h[b].imag() + x[b].imag() * h[b].real();
                    y[b] = k == 0 ? std::complex<float> (re, im) : y[b] + std::complex<float> (re, im);
                }
            }
            fftwf_execute_dft_c2r (mInverse, channel.product, channel.output);
            benchmark::DoNotOptimize (channel.output[0]);
        }
    }

private:
    struct Channel
    {
        float* input[3] = {};
        fftwf_complex* spectrum[3] = {};
        fftwf_complex* kernel[3] = {};
        fftwf_complex* product = nullptr;
        float* output = nullptr;
    };

    int miChannels, miBlock, miSize, miKernels;
    bool mbSharedSides;
    std::vector<Channel> mChannels;
    fftwf_plan mForward = nullptr;
    fftwf_plan mInverse = nullptr;
};
} // namespace bench
