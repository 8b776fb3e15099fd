// The per-size transform sets of the channel engines: one FFT and one
// aligned, zeroed buffer per power of two from 2048, the size for a block,
// and sets built on several threads at once.
#include "core/SharedHelpers.h"
#include "dsp/FFT_Real_Lib.h"
#include "dsp/FftSetBySize.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{
using FFT_Real_Lib::FFT_float;
using TestSignals::randomSignal;

// A top size of 2048 << n gives n + 1 entries, so 16384, which is 2048 << 3, gives four. A top
// size that is below 2048, not a power of two, zero or negative gives an empty set; 3000 is not
// rounded down to 2048.
TEST (FftSetBySize, HoldsOneEntryPerPowerOfTwoFrom2048)
{
    struct Case
    {
        int maxSize;
        int entries;
    };
    for (const Case& c :
         {Case{16384, 4}, Case{4096, 2}, Case{2048, 1}, Case{1024, 0}, Case{3000, 0}, Case{0, 0}, Case{-2048, 0}})
    {
        SCOPED_TRACE (c.maxSize);
        FftSetBySize set (c.maxSize);
        ASSERT_EQ (set.getNumEntries(), c.entries);
        for (int i = 0; i < c.entries; ++i)
        {
            const int size = 2048 << i;
            EXPECT_EQ (set.getSize (i), size);
            // The null checks are fatal because the lines after them dereference the pointers.
            ASSERT_NE (set.getFft (i), nullptr);
            EXPECT_EQ (set.getFft (i)->getLength(), size);
            ASSERT_NE (set.getBuffer (i), nullptr);
            for (int k = 0; k < size; ++k)
                ASSERT_EQ (set.getBuffer (i)[k], 0.0f);
            // The 16-byte alignment is required only when giSseLevel is nonzero. Without SSE any
            // address passes.
            if (giSseLevel != 0)
            {
                EXPECT_EQ (reinterpret_cast<std::uintptr_t> (set.getBuffer (i)) % 16, 0u);
            }
        }
    }
}

// The entries share one pair of work arrays: sizes used one after another,
// largest first and back, transform as objects of their own do, bit for bit.
// A forward-only set without buffers (an impulse thread's) has no inverse.
TEST (FftSetBySize, EntriesSharingWorkArraysTransformAsObjectsOfTheirOwn)
{
    FftSetBySize full (8192);
    // The false leaves out the buffers, which is why getBuffer is expected to return null for this
    // set further down.
    FftSetBySize lean (8192, FFT_Real_Lib::kDefaultPlanning, false, FFT_Real_Lib::Directions::forwardOnly);
    ASSERT_EQ (lean.getNumEntries(), 3);
    const auto x = randomSignal (8192, 5u);
    // The order puts a small size after a larger one and a large size after a smaller one, so
    // anything a transform leaves in the shared arrays would show up in the next result.
    for (int i : {2, 0, 1, 0, 2})
    {
        const int size = 2048 << i;
        SCOPED_TRACE (size);
        // A fresh object with arrays of its own gives the reference, untouched by what the sets
        // ran before.
        FFT_float own (size);
        std::vector<float> expected ((size_t)size), expectedBack ((size_t)size), out ((size_t)size),
            back ((size_t)size, 3.0f);
        own.forwardTransform (x.data(), expected.data());
        own.inverseTransform (expected.data(), expectedBack.data());

        full.getFft (i)->forwardTransform (x.data(), out.data());
        EXPECT_TRUE (out == expected);
        full.getFft (i)->inverseTransform (out.data(), back.data());
        EXPECT_TRUE (back == expectedBack);

        EXPECT_EQ (lean.getBuffer (i), nullptr);
        ASSERT_TRUE (lean.getFft (i)->isValid());
        // Only the first 1792 samples count and the rest of the transform is zero: 256 zeros at
        // 2048, 6400 at 8192. The reference below pads by hand and uses the plain forward
        // transform.
        lean.getFft (i)->forwardTransformPadded (x.data(), 1792, out.data());
        std::vector<float> padded (x.begin(), x.begin() + 1792);
        padded.resize ((size_t)size, 0.0f);
        own.forwardTransform (padded.data(), expected.data());
        EXPECT_TRUE (out == expected);
        EXPECT_EQ (lean.getFft (i)->getInverseSpectrum(), nullptr);
        // At this point back still holds the signal from the full set's inverse, so the zeros
        // expected below must have been written by this call. A call that merely returned would
        // fail.
        lean.getFft (i)->inverseTransform (out.data(), back.data());
        EXPECT_TRUE (std::all_of (back.begin(), back.end(), [] (float v) { return v == 0.0f; }));
    }
}

TEST (FftSetBySize, IndexOutsideTheEntriesGivesNothing)
{
    FftSetBySize set (4096);
    // A top size of 4096 gives entries 0 and 1, so 2 is the first index past the end.
    for (int i : {-1, 2, 100})
    {
        EXPECT_EQ (set.getSize (i), 0);
        EXPECT_EQ (set.getFft (i), nullptr);
        EXPECT_EQ (set.getBuffer (i), nullptr);
    }
}

TEST (FftSetBySize, SizeIndexAndSizeForABlock)
{
    // The index is the n in 2048 << n, and -1 stands for a size that no set can hold.
    EXPECT_EQ (FftSetBySize::sizeIndexOf (2048), 0);
    EXPECT_EQ (FftSetBySize::sizeIndexOf (4096), 1);
    EXPECT_EQ (FftSetBySize::sizeIndexOf (8192), 2);
    EXPECT_EQ (FftSetBySize::sizeIndexOf (16384), 3);
    EXPECT_EQ (FftSetBySize::sizeIndexOf (1024), -1);
    EXPECT_EQ (FftSetBySize::sizeIndexOf (3000), -1);
    EXPECT_EQ (FftSetBySize::fftSizeFor (1), 2048);
    // The result is the smallest power of two, at least 2048, that holds the whole argument. An
    // exact fit stays: 256 + 1792 is 2048. One sample more makes 2049 and moves up to 4096;
    // likewise 2305 + 1792 is 4097 and needs 8192.
    EXPECT_EQ (FftSetBySize::fftSizeFor (256 + 1792), 2048);
    EXPECT_EQ (FftSetBySize::fftSizeFor (257 + 1792), 4096);
    EXPECT_EQ (FftSetBySize::fftSizeFor (2304 + 1792), 4096);
    EXPECT_EQ (FftSetBySize::fftSizeFor (2305 + 1792), 8192);
}

TEST (FftSetBySize, ForwardAllTransformsThePrefixOfEachSize)
{
    FftSetBySize set (8192);
    const auto x = randomSignal (8192, 5u);
    // Each entry transforms the first samples of the same input, as many as its own size, into its
    // own buffer. The input must therefore be as long as the largest entry, here 8192.
    set.forwardAll (x.data());
    for (int i = 0; i < set.getNumEntries(); ++i)
    {
        const int size = set.getSize (i);
        FFT_float reference (size);
        std::vector<float> expected ((size_t)size);
        reference.forwardTransform (x.data(), expected.data());
        for (int k = 0; k < size; ++k)
            ASSERT_NEAR (set.getBuffer (i)[k], expected[(size_t)k], 1e-3) << size << " element " << k;
    }
    // The buffers hold spectra by now, so the zeros below come from the clearing and not from
    // construction.
    set.clearBuffers();
    for (int i = 0; i < set.getNumEntries(); ++i)
        for (int k = 0; k < set.getSize (i); ++k)
            ASSERT_EQ (set.getBuffer (i)[k], 0.0f);
}

TEST (FftSetBySize, SetsCanBeBuiltOnSeveralThreadsAtOnce)
{
    // Impulse threads build their own sets concurrently; the planner is guarded.
    std::vector<std::thread> threads;
    // The threads only count their failures; the expectation is checked on the test's own thread
    // after the joins.
    std::atomic<int> failures{0};
    for (int t = 0; t < 6; ++t)
        threads.emplace_back (
            [&failures, t]
            {
                for (int round = 0; round < 3; ++round)
                {
                    // The sizes rotate so that different and equal ones are planned at the same
                    // time. Thread 2 builds 8192, 16384 and then 2048, while threads 0 and 4 build
                    // the same size in each round.
                    FftSetBySize set (2048 << ((t + round) % 4));
                    // The last entry is the largest, so its size is the input length that
                    // forwardAll needs.
                    const auto x = randomSignal (set.getSize (set.getNumEntries() - 1), (unsigned)(t * 10 + round));
                    set.forwardAll (x.data());
                    std::vector<float> back ((size_t)set.getSize (0));
                    // Entry 0 holds the spectrum of the first 2048 samples, so its inverse must
                    // return just that part of x.
                    set.getFft (0)->inverseTransform (set.getBuffer (0), back.data());
                    for (int k = 0; k < set.getSize (0); ++k)
                        if (std::fabs (back[(size_t)k] - x[(size_t)k]) > 2e-6f)
                        {
                            // Leaving the loop at the first bad sample counts a round once, so the
                            // total cannot exceed 6 * 3 = 18.
                            ++failures;
                            break;
                        }
                }
            });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ (failures.load(), 0);
}
} // namespace
