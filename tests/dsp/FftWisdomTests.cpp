// FFTW's remembered plans in the product data folder: saved after a size is
// measured, planned from alone by a fresh process, ignored (with a log line)
// and replaced when damaged or written elsewhere, and always written whole.
#include "core/ProcessFolders.h"
#include "dsp/FFT_Real_Lib.h"
#include "dsp/FftSetBySize.h"
#include "dsp/FftWisdom.h"
#include "support/TestHelpers.h"
#include "support/TestSignals.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace
{
using FFT_Real_Lib::FFT_float;
using FftWisdom::ReadResult;

// Whether FFTW can plan both directions of size from its wisdom alone.
bool plansFromWisdomAlone (int size)
{
    float* time = fftwf_alloc_real ((size_t)size);
    // A real transform of n samples has n / 2 + 1 complex bins, 1025 for 2048.
    fftwf_complex* spectrum = fftwf_alloc_complex ((size_t)size / 2 + 1);
    // FFTW's planner works on state shared by the whole process, and destroying a plan touches it
    // too. The lock is therefore held until the function returns.
    const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
    // With FFTW_WISDOM_ONLY the planner returns null instead of measuring when it has no fitting
    // wisdom, so asking does not add the size to what is remembered.
    const unsigned flags = FFTW_MEASURE | FFTW_WISDOM_ONLY;
    fftwf_plan forward = fftwf_plan_dft_r2c_1d (size, time, spectrum, flags);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d (size, spectrum, time, flags);
    const bool both = forward != nullptr && inverse != nullptr;
    // One direction may be known without the other, so each plan is checked before it is
    // destroyed.
    if (forward != nullptr)
        fftwf_destroy_plan (forward);
    if (inverse != nullptr)
        fftwf_destroy_plan (inverse);
    fftwf_free (time);
    fftwf_free (spectrum);
    return both;
}

ReadResult readFile (const juce::File& file)
{
    // readFileLocked runs under the planner mutex, which is taken here. The mutex is not
    // recursive, so a caller must not hold it already.
    const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
    return FftWisdom::readFileLocked (file);
}

juce::String exportWisdom()
{
    const std::lock_guard<std::mutex> lock (FFT_Real_Lib::getPlannerMutex());
    return FftWisdom::exportLocked();
}

std::vector<float> forwardOf (FFT_float& fft, const std::vector<float>& x)
{
    // The result gets the length of x, so x must hold exactly as many samples as the transform is
    // long.
    std::vector<float> y (x.size());
    fft.forwardTransform (x.data(), y.data());
    return y;
}

// A product data folder of its own, and FFTW as a fresh process finds it.
class FftWisdomTest : public ::testing::Test
{
protected:
    // The folder is switched before the wisdom is forgotten and the file path is asked for, so
    // that everything after it refers to the new folder. A fatal failure in here keeps the test
    // body from running.
    void SetUp() override
    {
        msOldFolder = gsProductDataFolder.get();
        mFolder = testhelpers::useFreshDataRoot().getChildFile ("product");
        ASSERT_TRUE (mFolder.createDirectory());
        // The global holds the folder as text ending in a separator, so one is appended.
        gsProductDataFolder.set (mFolder.getFullPathName() + juce::File::getSeparatorString());
        // FFTW's wisdom lasts as long as the process. Sizes measured by earlier tests would
        // otherwise need no measuring here, and no file would be saved.
        FftWisdom::forgetForNewProcess();
        mFile = FftWisdom::getWisdomFile();
        ASSERT_EQ (mFile, mFolder.getChildFile ("fftw-wisdom.dat"));
    }

    void TearDown() override
    {
        // The old folder comes back before the wisdom is dropped, so later tests start with
        // neither this folder nor its plans.
        gsProductDataFolder.set (msOldFolder);
        FftWisdom::forgetForNewProcess();
    }

    juce::String msOldFolder;
    juce::File mFolder;
    juce::File mFile;
};

TEST_F (FftWisdomTest, MeasuredSizesAreSavedAndAFreshProcessPlansThemFromTheFileAlone)
{
    EXPECT_FALSE (mFile.exists());
    {
        // Building the set is enough to plan 2048, 4096 and 8192 and to save them; no transform
        // has to run.
        const FftSetBySize set (8192);
    }
    ASSERT_TRUE (mFile.existsAsFile());
    EXPECT_TRUE (mFile.loadFileAsString().startsWith ("Vandrel FFT wisdom 1\nfftw "));

    FftWisdom::forgetForNewProcess();
    // This confirms that memory is empty, so the successes below can only come from the file.
    EXPECT_FALSE (plansFromWisdomAlone (2048)) << "wisdom not forgotten";
    ASSERT_EQ (readFile (mFile), ReadResult::loaded);
    for (const int size : {2048, 4096, 8192})
        EXPECT_TRUE (plansFromWisdomAlone (size)) << size;
    // The file must not make a size plannable that was never measured, which also shows that the
    // check can fail after a load.
    EXPECT_FALSE (plansFromWisdomAlone (16384)) << "a size never planned";
}

TEST_F (FftWisdomTest, ASecondProcessMeasuresNothingAndComputesBitForBitWhatTheFirstDid)
{
    const auto x = TestSignals::randomSignal (4096, 11u);
    std::vector<float> first;
    {
        FFT_float fft (4096);
        first = forwardOf (fft, x);
    }
    ASSERT_TRUE (mFile.existsAsFile());
    juce::MemoryBlock saved;
    ASSERT_TRUE (mFile.loadFileAsData (saved));
    // The time is kept besides the bytes because a second save could write identical contents.
    const auto savedTime = mFile.getLastModificationTime();

    FftWisdom::forgetForNewProcess();
    FFT_float fft (4096);
    // Exact equality is expected because the same wisdom leads to the same plan. A new measurement
    // could pick another algorithm whose results round differently.
    EXPECT_EQ (forwardOf (fft, x), first);
    juce::MemoryBlock after;
    ASSERT_TRUE (mFile.loadFileAsData (after));
    EXPECT_EQ (after, saved) << "the second process measured and saved again";
    EXPECT_EQ (mFile.getLastModificationTime(), savedTime);
}

TEST_F (FftWisdomTest, DamagedOrForeignFilesAreIgnoredLoggedAndReplaced)
{
    {
        const FFT_float fft (2048);
    }
    // This is FFTW's own text without the file's header. The cases below use it bare or wrap it in
    // headers of their own.
    const auto wisdom = exportWisdom();
    ASSERT_TRUE (wisdom.startsWith ("(fftw-"));
    juce::MemoryBlock good;
    ASSERT_TRUE (mFile.loadFileAsData (good));
    const auto goodBytes = good.toString();
    // A blank line ends the header, and the + 2 steps over its two newlines. If none is found,
    // indexOf gives -1 and the sum is 1, which the next line rejects.
    const int wisdomStart = goodBytes.indexOf ("\n\n") + 2;
    ASSERT_GT (wisdomStart, 2);

    auto bytesOf = [] (const juce::MemoryBlock& block) { return block.toString(); };
    juce::MemoryBlock flipped (good);
    // One bit changes inside the wisdom while the length stays the same, so the length checks pass
    // and the check sum has to catch it.
    static_cast<char*> (flipped.getData())[(size_t)wisdomStart + 40] ^= 0x01;

    // Each case is a whole file's contents with the result and the words of the log line it must
    // lead to. The reason is compared as well, so that a file refused by the wrong check does not
    // pass.
    struct Case
    {
        const char* name;
        juce::String contents;
        ReadResult expected;
        const char* reason;
    };
    // The cuts are placed to hit different checks: 30 characters end within the second header
    // line, while 100 past the start of the wisdom leave the header whole. The last case has a
    // valid header around text that only FFTW itself can refuse.
    const Case cases[] = {
        {"empty file", {}, ReadResult::damaged, "its header is cut short"},
        {"cut in the header", goodBytes.substring (0, 30), ReadResult::damaged, "its header is cut short"},
        {"cut in the wisdom", goodBytes.substring (0, wisdomStart + 100), ReadResult::damaged, "it is cut short"},
        {"bytes appended", goodBytes + "(extra)", ReadResult::damaged, "it is longer than its header says"},
        {"one bit flipped", bytesOf (flipped), ReadResult::damaged, "its check sum does not match"},
        {"bare FFTW wisdom", wisdom, ReadResult::damaged, "it is not a wisdom file of this plug-in"},
        {"garbage",
         "\x7f"
         "ELF\x02\x01\x01 not wisdom at all\n\n\n\n\n\n",
         ReadResult::damaged, "it is not a wisdom file of this plug-in"},
        {"another processor", bytesOf (FftWisdom::makeFileContents (wisdom, {}, "OtherVendor | Other CPU | sse")),
         ReadResult::foreign, "it was written on another processor"},
        {"another FFTW", bytesOf (FftWisdom::makeFileContents (wisdom, "fftw-3.3.8-sse2", {})), ReadResult::foreign,
         "it was written by another FFTW"},
        {"text FFTW refuses", bytesOf (FftWisdom::makeFileContents ("(fftw-3.3.10 fftwf_wisdom #xzz)")),
         ReadResult::damaged, "FFTW refused its wisdom"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The null line ending makes the text go out unchanged. Converted newlines would alter the
        // length and the check sum and spoil the cases.
        ASSERT_TRUE (mFile.replaceWithText (c.contents, false, false, nullptr));
        FftWisdom::forgetForNewProcess();
        // The mark is set after the file is in place, so only log lines written from here on are
        // searched.
        const testhelpers::LogMark mark;

        EXPECT_EQ (readFile (mFile), c.expected);
        EXPECT_FALSE (plansFromWisdomAlone (2048)) << "something of the file was taken";
        EXPECT_TRUE (mark.since().contains ("FFT wisdom file '" + mFile.getFullPathName() + "' ignored: " + c.reason +
                                            "; it will be replaced"))
            << mark.since();

        // A process that finds it plans as without it and replaces it.
        FftWisdom::forgetForNewProcess();
        const std::vector<float> x (2048, 0.5f);
        FFT_float fft (2048);
        // 2048 samples of 0.5 add up to 1024 at DC, so the transform works although its file was
        // unusable.
        EXPECT_EQ (forwardOf (fft, x)[0], 1024.0f);
        // Without forgetting again, the sizes just measured would still be in memory and the last
        // check would pass whatever the file held.
        FftWisdom::forgetForNewProcess();
        EXPECT_EQ (readFile (mFile), ReadResult::loaded);
        EXPECT_TRUE (plansFromWisdomAlone (2048));
    }
}

TEST_F (FftWisdomTest, ADamagedFileIsReplacedEvenWhenNoSizeNeedsMeasuring)
{
    {
        // This measures 2048 and saves it to the first folder. The wisdom is deliberately not
        // forgotten afterwards.
        const FFT_float fft (2048);
    }
    // The data folder moves to one whose file is cut short, while every size
    // needed is already remembered.
    const auto other = mFolder.getSiblingFile ("moved");
    ASSERT_TRUE (other.createDirectory());
    const auto otherFile = other.getChildFile ("fftw-wisdom.dat");
    ASSERT_TRUE (otherFile.replaceWithText ("Vandrel FFT wisdom 1\nfftw", false, false, nullptr));
    // Only the folder changes here; FFTW still remembers 2048.
    gsProductDataFolder.set (other.getFullPathName() + juce::File::getSeparatorString());

    {
        // Nothing has to be measured for this object, yet building it must notice the damaged file
        // in the new folder and write a good one.
        const FFT_float fft (2048);
    }
    FftWisdom::forgetForNewProcess();
    EXPECT_EQ (readFile (otherFile), ReadResult::loaded);
    EXPECT_TRUE (plansFromWisdomAlone (2048));
}

TEST_F (FftWisdomTest, AReaderSeesTheOldFileOrTheNewOneNeverHalfOfOne)
{
    // Two wisdom texts of different lengths, written in turn while readers
    // read the file as often as they can.
    const juce::String small = "(fftw-3.3.10 fftwf_wisdom #x1 #x2 #x3 #x4\n)\n";
    // The padding adds 4000 * 12 = 48000 bytes, so a reader needs at least twelve chunks of 4096
    // for the large file and a write can easily fall between two of them.
    const juce::String large = small + juce::String::repeatedString ("  (padding)\n", 4000);
    // Both complete contents are worked out beforehand, so a reader can tell a whole file from a
    // mixed or shortened one by comparing bytes.
    const auto smallBytes = FftWisdom::makeFileContents (small);
    const auto largeBytes = FftWisdom::makeFileContents (large);
    // The file exists before the readers start, so they have something to open from the first
    // pass.
    ASSERT_TRUE (FftWisdom::writeFile (mFile, small));

    std::atomic<bool> done{false};
    std::atomic<int> halfFiles{0}, reads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back (
            [&]
            {
                while (!done.load())
                {
                    // Read to the end of what was opened: the framework's
                    // loader asks the path for the length, which may be the
                    // next file's by then.
                    std::FILE* in = std::fopen (mFile.getFullPathName().toRawUTF8(), "rb");
                    // A failed open is not counted as a read or as a half file; the loop tries
                    // again unless the writer is done.
                    if (in == nullptr)
                        continue;
                    juce::MemoryBlock data;
                    char chunk[4096];
                    size_t got = 0;
                    while ((got = std::fread (chunk, 1, sizeof (chunk), in)) > 0)
                        data.append (chunk, got);
                    std::fclose (in);
                    ++reads;
                    if (data != smallBytes && data != largeBytes)
                        ++halfFiles;
                }
            });
    // The small text is already on disk, so starting with the large one makes every write change
    // the contents.
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE (FftWisdom::writeFile (mFile, (i % 2) == 0 ? large : small));
    done = true;
    for (auto& reader : readers)
        reader.join();

    EXPECT_EQ (halfFiles.load(), 0) << "of " << reads.load() << " reads";
    // No temporary file is left beside it.
    EXPECT_EQ (mFolder.findChildFiles (juce::File::findFiles, false).size(), 1);
}

TEST_F (FftWisdomTest, AFileThatCannotBeWrittenIsLoggedAndTheOldOneStays)
{
    ASSERT_TRUE (FftWisdom::writeFile (mFile, "(first)"));
    // Both failing writes below must leave this content as it is.
    const auto before = mFile.loadFileAsString();

    // The target is a folder, the rename over it fails.
    const auto blocked = mFolder.getChildFile ("blocked.dat");
    ASSERT_TRUE (blocked.createDirectory());
    // A file inside keeps the folder from being removed by a plain delete to make room for the new
    // file.
    ASSERT_TRUE (blocked.getChildFile ("inside").create());
    // The parent is a plain file, no folder can be made there.
    const auto plainFile = mFolder.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));

    // The two targets fail at different steps: the first when the finished file is put in place,
    // the second because its parent folder cannot exist.
    for (const auto& target : {blocked, plainFile.getChildFile ("fftw-wisdom.dat")})
    {
        SCOPED_TRACE (target.getFullPathName());
        const testhelpers::LogMark mark;
        EXPECT_FALSE (FftWisdom::writeFile (target, "(second)"));
        EXPECT_TRUE (mark.since().contains ("FFT wisdom not saved")) << mark.since();
    }
    EXPECT_EQ (mFile.loadFileAsString(), before);
    EXPECT_TRUE (blocked.isDirectory());
    // The search takes files only and does not go into subfolders, so it counts the wisdom file
    // and the plain file but not the blocked folder or its content.
    EXPECT_EQ (mFolder.findChildFiles (juce::File::findFiles, false).size(), 2) << "a temporary file was left";
}

TEST_F (FftWisdomTest, SetsMeasuredOnSeveralThreadsAtOnceAllReachTheFile)
{
    // Saves of several planning threads land in the order of their exports,
    // so the last file holds every size any of them measured.
    std::vector<std::thread> threads;
    // Thread t builds t + 1 sizes, so all four want 2048 and only the last wants 16384. If an
    // earlier export were written over a later one, the larger sizes could be lost from the file.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back ([t] { const FftSetBySize set (2048 << t); });
    for (auto& thread : threads)
        thread.join();

    // Forgetting first makes the file the only source for the checks below.
    FftWisdom::forgetForNewProcess();
    ASSERT_EQ (readFile (mFile), ReadResult::loaded);
    for (const int size : {2048, 4096, 8192, 16384})
        EXPECT_TRUE (plansFromWisdomAlone (size)) << size;
}

TEST_F (FftWisdomTest, WithoutADataFolderNothingIsReadOrWritten)
{
    gsProductDataFolder.set ({});
    // An empty folder setting gives a file without a path, not one in the working directory.
    EXPECT_EQ (FftWisdom::getWisdomFile(), juce::File());
    {
        // Planning goes on without a folder. Both sizes are measured and stay in memory, which the
        // second half of the test relies on.
        const FftSetBySize set (4096);
        EXPECT_EQ (set.getNumEntries(), 2);
    }
    EXPECT_EQ (mFolder.findChildFiles (juce::File::findFiles, false).size(), 0);

    // Once the folder is known, a size remembered already saves nothing; the
    // next measured one saves everything, what was measured before included.
    gsProductDataFolder.set (mFolder.getFullPathName() + juce::File::getSeparatorString());
    {
        // 2048 is known from the set above, so this object measures nothing and there is no reason
        // to save.
        const FFT_float fft (2048);
    }
    EXPECT_FALSE (mFile.exists());
    {
        // 8192 is new, so it is measured and the save that follows exports all of FFTW's wisdom,
        // with 2048 and 4096 in it.
        const FFT_float fft (8192);
    }
    FftWisdom::forgetForNewProcess();
    ASSERT_EQ (readFile (mFile), ReadResult::loaded);
    for (const int size : {2048, 4096, 8192})
        EXPECT_TRUE (plansFromWisdomAlone (size)) << size;
}
} // namespace
