/*
 * Encodes impulse banks with known samples and checks what the cabinet loader makes of them. Bytes
 * built by the writer reach an ImpulseBank directly, through temporary files, in-memory data or a
 * built-in stub, and the tests then compare the result code, the data kind and the samples with
 * what was written. The first fixture covers unpacking, damage and failed loads for loaders that
 * work alone. The second derives from it and adds a shared cache, so that several loaders can be
 * watched taking, keeping and releasing one unpacked copy. Both rely on the resampler being
 * initialised before the first load.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "cabinets/ImpulseBank.h"
#include "cabinets/ImpulseResampler.h"
#include "cabinets/SharedBankCache.h"
#include "support/CabinetFixtures.h"

namespace
{
using namespace CabinetFixtures;
using Form = ImpulseBankWriter::CheckForm;

// A rate that the single-impulse path uses without conversion, so tests loading at it can compare
// samples with what was written.
constexpr double kRate96k = 96000.0;

// Checks every impulse slot against the block written there, or against
// silence where lost (block) says so.
void expectSlots (const ImpulseBank& bank, const std::function<bool (int block)>& lost)
{
    // A failed ASSERT in here returns from this helper only. The calling test carries on, so one
    // mismatch does not stop the cases after it.
    for (int b = 0; b < ImpulseBank::kNumBlocks; ++b)
    {
        // The running number b counts blocks in the order they lie in the data. The loader is
        // addressed by kernel and by an impulse index made from the other three parts, so this
        // conversion is what ties file order to slot order.
        const BlockId id = blockIdOf (b);
        const float* impulse =
            bank.getBankImpulse (id.kernel, ImpulseBank::impulseIndexOf (id.microphone, id.position, id.corner));
        if (lost (b))
        {
            // A lost block must read as exact silence. Stale or half-decoded samples would fail
            // here even when they are very small.
            for (int i = 0; i < ImpulseBank::kBlockSamples; ++i)
                ASSERT_EQ (impulse[i], 0.0f) << "block " << b << " sample " << i << " should be zeroed";
            continue;
        }
        // The identity test comes before the sample loop so that a block unpacked into the wrong
        // slot is reported as misplaced, not as a bare sample difference.
        ASSERT_TRUE (identify (impulse) == id) << "block " << b << " is not in its slot";
        for (int i = 0; i < ImpulseBank::kBlockSamples; ++i)
            ASSERT_EQ (impulse[i], decodedSample (b, i)) << "block " << b << " sample " << i;
    }
}

// Fixture for loaders without a cache. Members are built in declaration order and destroyed in
// reverse, so builtIns must stay above bank, which holds its address.
class ImpulseBankTest : public ::testing::Test
{
protected:
    ImpulseBankTest()
    {
        // Has to run before any load. The single-impulse test builds its reference resampler with
        // these same four values, and the exact comparison there depends on the two agreeing.
        resampler.init (96000.0, 88200.0, 1792, 1792);
        // Fills the bank behind the built-in name Caldora. The entry for Morvenna stays unset,
        // which is how the result code table gets a known name whose bank is unavailable. Filling
        // it after bank was constructed works because the loader looks the data up at load time.
        builtIns.banks[0] = makeIdentifiableBank (Form::running);
    }

    // With no path given, CabPath stays empty. That suits built-in names, while for an unknown
    // guitar cabinet it leads to a failed load.
    ImpulseRequest requestFor (const juce::String& name, int type, const juce::String& path = {})
    {
        ImpulseRequest request;
        request.mCabinet.CabName = name;
        request.mCabinet.CabType = type;
        request.mCabinet.CabPath = path;
        return request;
    }

    // The cabinet name is taken from the file name without its extension, so Twice.obl is
    // requested as "Twice".
    ImpulseRequest requestForFile (const juce::File& file, int type = kCabTypeGuitar)
    {
        return requestFor (file.getFileNameWithoutExtension(), type, file.getFullPathName());
    }

    // The request is taken by value, so whatever the loader writes into it is lost to the caller.
    // A test that needs to see such a change, for instance mbReload being cleared, has to call
    // loadCabinetData itself.
    int load (ImpulseRequest request) { return bank.loadCabinetData (request, kRate96k, resampler); }

    // Wraps the identifiable bank in a complete data file. The extra bytes lie ahead of the bank
    // and are counted by the length word, so a loader must find the bank through that word and not
    // at a fixed offset.
    std::vector<uint8_t> dataFile (const std::string& name, Form form = Form::running, int extra = 0)
    {
        return ImpulseBankWriter::makeDataFile (makeHeader (name), makeIdentifiableBank (form), extra);
    }

    TempFolder folder;
    BuiltInStub builtIns;
    ImpulseBank bank{&builtIns};
    ImpulseResampler resampler;
};

ImpulseBankWriter::SpectralKernel flatKernel (double magnitude, double phase, int32_t scale = 1 << 20)
{
    ImpulseBankWriter::SpectralKernel kernel;
    kernel.magnitudes.assign (1024, magnitude);
    kernel.phases.assign (1024, phase);
    kernel.scale = scale;
    return kernel;
}

TEST_F (ImpulseBankTest, BothCheckFormsUnpackEveryBlockIntoItsSlot)
{
    for (Form form : {Form::running, Form::perBlock})
    {
        // A new loader for each form, so that slots filled by the first form cannot make the
        // second one pass.
        ImpulseBank fresh;
        // An empty request is enough because the bytes are handed over directly. The unpack also
        // reports its sums through it, in miSumA and miSumB.
        ImpulseRequest request;
        const auto data = makeIdentifiableBank (form);
        EXPECT_EQ (fresh.unpackImpulseBank (request, data.data()), ImpulseBank::kLoadOk);
        expectSlots (fresh, [] (int) { return false; });
    }
}

// The blocks of one corner lie next to each other in kernel order. When a block fails, the
// remaining kernels of its corner are silenced with it, while kernels before it keep their
// samples. What happens to later corners depends on whether the running sums can still match.
TEST_F (ImpulseBankTest, BlockFailingBothChecksLosesItsCornerFromThatKernelOn)
{
    struct Case
    {
        const char* what;
        Form form;
        BlockId block;
        bool checkByte;        // alter a check byte instead of a sample byte
        bool laterCornersLost; // the running sums are off from here on
    };
    // An altered sample byte shifts the running sums for good, so later running blocks fail too.
    // An altered check byte leaves the sums right, but failing at kernel 1 means kernel 2 is
    // skipped and its samples are missing from the sums. At kernel 2 nothing is skipped, so the
    // next corner matches again. Per-block sums start afresh and confine the damage to one corner.
    // The last block has nothing after it to lose.
    const Case cases[] = {
        {"running, sample byte, kernel 0", Form::running, {2, 1, 2, 0}, false, true},
        {"running, sample byte, kernel 1", Form::running, {0, 0, 0, 1}, false, true},
        {"running, sample byte, last block", Form::running, {7, 1, 3, 2}, false, false},
        {"running, check byte, kernel 1 (kernel 2 never summed)", Form::running, {3, 0, 1, 1}, true, true},
        {"running, check byte, kernel 2", Form::running, {3, 0, 1, 2}, true, false},
        {"per block, sample byte, kernel 0", Form::perBlock, {2, 1, 2, 0}, false, false},
        {"per block, sample byte, kernel 1", Form::perBlock, {5, 0, 3, 1}, false, false},
        {"per block, sample byte, kernel 2", Form::perBlock, {0, 0, 0, 2}, false, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto data = makeIdentifiableBank (c.form);
        const int altered =
            ImpulseBankWriter::blockIndex (c.block.microphone, c.block.position, c.block.corner, c.block.kernel);
        // Check bytes follow the sample bytes within a block. Adding kSampleBytes + 1 therefore
        // lands on the second check byte, while 100 lands among the samples.
        const size_t offset =
            (size_t)altered * ImpulseBank::kBlockBytes + (c.checkByte ? ImpulseBank::kSampleBytes + 1 : 100);
        // An exclusive-or with a non-zero value always changes the byte, whatever it held before.
        data[offset] ^= 0x55;

        ImpulseBank fresh;
        ImpulseRequest request;
        EXPECT_EQ (fresh.unpackImpulseBank (request, data.data()), ImpulseBank::kLoadBadData);

        // Kernel is the fastest-moving part of the block index, so subtracting it gives the first
        // block of the corner. For a block with kernel 1, the corner starts one block earlier, and
        // that earlier block must survive.
        const int cornerStart = altered - c.block.kernel;
        const int cornerEnd = cornerStart + ImpulseBank::kNumKernels;
        expectSlots (fresh,
                     [&] (int b)
                     {
                         // The failing block and the rest of its corner. Earlier kernels of the
                         // corner fall through and are expected intact.
                         if (b >= altered && b < cornerEnd)
                             return true;
                         return c.laterCornersLost && b >= cornerEnd;
                     });
    }
}

TEST_F (ImpulseBankTest, BankMixingBothFormsIsAccepted)
{
    // Running sums throughout, with one block rewritten in the per-block form:
    // the block passes on its own sums, and the running sums (taken over the
    // unchanged sample bytes) still match every later block.
    auto data = makeIdentifiableBank (Form::running);
    // Only check bytes change here. If the loader restarted its running sums after accepting a
    // per-block check, the blocks after 77 would fail.
    ImpulseBankWriter::writePerBlockCheck (data, 77);
    ImpulseBank fresh;
    ImpulseRequest request;
    EXPECT_EQ (fresh.unpackImpulseBank (request, data.data()), ImpulseBank::kLoadOk);
    expectSlots (fresh, [] (int) { return false; });
}

// Each row runs one request against a new loader and states the result code and data kind
// expected. A failed or unavailable load must leave the kind as it was and report no loaded
// cabinet.
TEST_F (ImpulseBankTest, LoaderResultCodes)
{
    const auto validData = dataFile ("Valid");
    // Per-block sums keep the altered byte from spoiling later corners. The load still delivers a
    // bank, and returns kLoadBadData instead of kLoadFailed.
    auto damaged = makeIdentifiableBank (Form::perBlock);
    damaged[1000] ^= 0x01;

    // Length words one more and one less than the bytes before the bank: the
    // data is then one byte short of, or one byte longer than, c + 1,148,164.
    auto shortData = validData;
    // Only the lowest byte is changed and nothing is carried, so the length word must not end in
    // 0xff here, nor in 0x00 for the long variant below.
    shortData[0] = (uint8_t)(shortData[0] + 1);
    auto longData = validData;
    longData[0] = (uint8_t)(longData[0] - 1);
    auto hugeLength = validData;
    // The word becomes 0xfff0f0f0. Adding 1,148,164 to it in 32 bits wraps round to 161,268, a
    // believable size, so this row also catches a length check done in arithmetic that is too
    // narrow.
    hugeLength[0] = hugeLength[1] = hugeLength[2] = 0xf0;
    hugeLength[3] = 0xff;

    ImpulseBankWriter::SpectralKernel kernels[3] = {flatKernel (0.5, 0.1), flatKernel (0.2, 0.2),
                                                    flatKernel (0.1, 0.3)};
    const auto spectral = ImpulseBankWriter::makeSpectralVur (kernels);
    // The second argument is the version. Version 2 must be refused for both kinds of .vur file,
    // though the rest of the data is well formed.
    auto spectralV2 = ImpulseBankWriter::makeSpectralVur (kernels, 2);
    auto spectralShort = spectral;
    spectralShort.pop_back();
    auto spectralLongHeader = ImpulseBankWriter::makeSpectralVur (kernels, 0, 40);
    auto spectralHeaderTooLong = spectral;
    spectralHeaderTooLong[1] = 13; // data would start one byte later than written

    std::vector<double> impulse (2048, 0.0);
    impulse[0] = 0.5;
    const auto single = ImpulseBankWriter::makeSingleImpulseVur (impulse);
    const auto singleV2 = ImpulseBankWriter::makeSingleImpulseVur (impulse, 2);
    auto singleShort = single;
    singleShort.resize (single.size() - 3);

    const juce::File missing = folder.get().getChildFile ("Missing.obl");
    const juce::File subFolder = folder.get().getChildFile ("Folder.obl");
    // A folder at the requested path exists but holds no bytes to read. It must end in the same
    // failure as a missing file.
    subFolder.createDirectory();

    struct Case
    {
        const char* what;
        std::function<ImpulseRequest()> request;
        int expected;
        int kind; // data kind after the load, -1 when unchanged (failed loads)
    };
    // The file is written while the table is being built and the request is made later, when the
    // row runs. File and type are captured by value because the parameters are gone by then.
    auto fileCase = [this] (const char* name, const std::vector<uint8_t>& bytes, int type)
    {
        const juce::File file = folder.write (name, bytes);
        return [this, file, type] { return requestForFile (file, type); };
    };
    // The returned function keeps its own copy of the bytes and appends them to a new request when
    // called, so the row does not depend on the vector passed in.
    auto memoryCase = [this] (const std::vector<uint8_t>& bytes)
    {
        return [this, bytes]
        {
            ImpulseRequest request = requestFor ("Store cabinet", kCabTypeGuitar);
            request.mCabinet.CabInMemory = true;
            request.mCabinet.CabData.append (bytes.data(), bytes.size());
            return request;
        };
    };

    const Case cases[] = {
        {"data file", fileCase ("Valid.obl", validData, kCabTypeGuitar), ImpulseBank::kLoadOk, 0},
        {"bass data file", fileCase ("Bass.obl", dataFile ("Bass"), kCabTypeBass), ImpulseBank::kLoadOk, 0},
        {"extra skipped bytes", fileCase ("Extra.obl", dataFile ("Extra", Form::running, 300), kCabTypeGuitar),
         ImpulseBank::kLoadOk, 0},
        {"damaged block",
         fileCase ("Damaged.obl", ImpulseBankWriter::makeDataFile (makeHeader ("D"), damaged), kCabTypeGuitar),
         ImpulseBank::kLoadBadData, 0},
        {"data one byte short", fileCase ("Short.obl", shortData, kCabTypeGuitar), ImpulseBank::kLoadFailed, -1},
        {"data one byte long", fileCase ("Long.obl", longData, kCabTypeGuitar), ImpulseBank::kLoadFailed, -1},
        {"length word beyond the file", fileCase ("Huge.obl", hugeLength, kCabTypeGuitar), ImpulseBank::kLoadFailed,
         -1},
        {"file shorter than its length word", fileCase ("Tiny.obl", {1, 2, 3}, kCabTypeGuitar),
         ImpulseBank::kLoadFailed, -1},
        {"data file that cannot be opened", [&] { return requestForFile (missing); }, ImpulseBank::kLoadFailed, -1},
        {"folder as data file", [&] { return requestForFile (subFolder); }, ImpulseBank::kLoadFailed, -1},
        {"empty path", [&] { return requestFor ("No path", kCabTypeGuitar); }, ImpulseBank::kLoadFailed, -1},
        {"relative path", [&] { return requestFor ("Relative", kCabTypeGuitar, "Relative.obl"); },
         ImpulseBank::kLoadFailed, -1},
        {"in-memory data", memoryCase (validData), ImpulseBank::kLoadOk, 0},
        {"in-memory data one byte short", memoryCase (shortData), ImpulseBank::kLoadFailed, -1},
        {"in-memory data empty", memoryCase ({}), ImpulseBank::kLoadFailed, -1},
        {"cleared record", [&] { return ImpulseRequest(); }, ImpulseBank::kLoadFailed, -1},
        {"type 6", [&] { return requestFor ("Odd", 6); }, ImpulseBank::kLoadFailed, -1},
        {"built-in Caldora", [&] { return requestFor ("Caldora", kCabTypeGuitar); }, ImpulseBank::kLoadOk, 0},
        {"built-in without its bank", [&] { return requestFor ("Morvenna", kCabTypeGuitar); },
         ImpulseBank::kLoadUnavailable, -1},
        {"built-in list name without a bank", [&] { return requestFor ("Ostrava", kCabTypeGuitar); },
         ImpulseBank::kLoadUnavailable, -1},
        {"spectral .vur", fileCase ("Spectral.vur", spectral, kCabTypeVurSpectral), ImpulseBank::kLoadOk, 1},
        {"spectral .vur with a 40-byte header", fileCase ("Long header.vur", spectralLongHeader, kCabTypeVurSpectral),
         ImpulseBank::kLoadOk, 1},
        {"spectral .vur version 2", fileCase ("V2.vur", spectralV2, kCabTypeVurSpectral), ImpulseBank::kLoadFailed, -1},
        {"spectral .vur one byte short", fileCase ("Cut.vur", spectralShort, kCabTypeVurSpectral),
         ImpulseBank::kLoadFailed, -1},
        {"spectral .vur header past its data", fileCase ("Header.vur", spectralHeaderTooLong, kCabTypeVurSpectral),
         ImpulseBank::kLoadFailed, -1},
        {"missing .vur",
         [&]
         { return requestFor ("Gone", kCabTypeVurSpectral, folder.get().getChildFile ("Gone.vur").getFullPathName()); },
         ImpulseBank::kLoadFailed, -1},
        {"single-impulse .vur", fileCase ("Single.vur", single, kCabTypeVurSingle), ImpulseBank::kLoadOk, 2},
        {"single-impulse .vur version 2", fileCase ("SingleV2.vur", singleV2, kCabTypeVurSingle),
         ImpulseBank::kLoadFailed, -1},
        {"single-impulse .vur too short", fileCase ("SingleCut.vur", singleShort, kCabTypeVurSingle),
         ImpulseBank::kLoadFailed, -1},
        {"WAV file without a reader", fileCase ("Take.wav", {1, 2, 3, 4}, kCabTypeWav), ImpulseBank::kLoadFailed, -1},
    };

    // Puts the name on the built-in list without giving it a bank. This can follow the table
    // because the rows only build their requests inside the loop.
    builtIns.names.add ("Ostrava");
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ImpulseBank fresh (&builtIns);
        ImpulseRequest request = c.request();
        // A row with kind -1 is compared with this value, so the test does not need to know which
        // kind an unused loader starts with.
        const int kindBefore = fresh.getDataKind();
        EXPECT_EQ (fresh.loadCabinetData (request, kRate96k, resampler), c.expected);
        EXPECT_EQ (fresh.getDataKind(), c.kind < 0 ? kindBefore : c.kind);
        // Bad data counts as loaded: the damaged row expects kind 0, and therefore true here,
        // although its result code is not kLoadOk.
        EXPECT_EQ (fresh.hasLoadedCabinet(), c.kind >= 0);
    }
}

// A repeated request is answered without loading again. The reload flag overrides that for one
// load and is cleared by the loader, so a request object used again does not keep forcing reloads.
TEST_F (ImpulseBankTest, SameCabinetTwiceIsUnchangedUnlessReloadIsAsked)
{
    const juce::File file = folder.write ("Twice.obl", dataFile ("Twice"));
    EXPECT_EQ (load (requestForFile (file)), ImpulseBank::kLoadOk);
    EXPECT_EQ (load (requestForFile (file)), ImpulseBank::kLoadUnchanged);

    ImpulseRequest reload = requestForFile (file);
    reload.mbReload = true;
    // Called directly, not through load(), because the cleared flag would otherwise be visible
    // only on a copy.
    EXPECT_EQ (bank.loadCabinetData (reload, kRate96k, resampler), ImpulseBank::kLoadOk);
    EXPECT_FALSE (reload.mbReload);
    EXPECT_EQ (bank.getLoadedName(), "Twice");
}

TEST_F (ImpulseBankTest, UnreadableCabinetIsNotPassedOffAsThePreviousOne)
{
    const auto previous = dataFile ("Previous");
    const juce::File previousFile = folder.write ("Previous.obl", previous);
    const juce::File next = folder.get().getChildFile ("Next.obl");

    ASSERT_EQ (load (requestForFile (previousFile)), ImpulseBank::kLoadOk);
    // Sampled before the failing loads, so that a loader which clears or overwrites its work area
    // on failure is noticed.
    const float firstSample = bank.getBankImpulse (0, 0)[0];

    // The data file cannot be opened: a failure, and the work area is left alone.
    EXPECT_EQ (load (requestForFile (next)), ImpulseBank::kLoadFailed);
    // The two checks belong together: the old samples stay in memory, yet the loader no longer
    // claims to have a cabinet.
    EXPECT_FALSE (bank.hasLoadedCabinet());
    EXPECT_EQ (bank.getBankImpulse (0, 0)[0], firstSample);

    // Asked again for the same name, the loader tries again instead of
    // answering "unchanged" with the previous cabinet's material.
    EXPECT_EQ (load (requestForFile (next)), ImpulseBank::kLoadFailed);

    // A data file of the wrong size is no better.
    auto cut = dataFile ("Next");
    // One byte missing at the end is enough to refuse the whole file. The length must fit exactly,
    // and no partial bank is unpacked.
    cut.resize (cut.size() - 1);
    folder.write ("Next.obl", cut);
    EXPECT_EQ (load (requestForFile (next)), ImpulseBank::kLoadFailed);
    EXPECT_EQ (bank.getBankImpulse (0, 0)[0], firstSample);

    // Once the file is there it is read under its name...
    folder.write ("Next.obl",
                  ImpulseBankWriter::makeDataFile (makeHeader ("Next"), makeIdentifiableBank (Form::perBlock)));
    EXPECT_EQ (load (requestForFile (next)), ImpulseBank::kLoadOk);
    EXPECT_EQ (bank.getLoadedName(), "Next");

    // ...and going back to the previous cabinet reads it again too.
    EXPECT_EQ (load (requestForFile (previousFile)), ImpulseBank::kLoadOk);
}

TEST_F (ImpulseBankTest, SpectralVurDecodesMagnitudesAndPhases)
{
    ImpulseBankWriter::SpectralKernel kernels[3];
    for (int k = 0; k < 3; ++k)
    {
        kernels[k].magnitudes.resize (1024);
        kernels[k].phases.resize (1024);
        for (int bin = 0; bin < 1024; ++bin)
        {
            // The largest value is 1.1, at bin 0 of kernel 0. Magnitudes are stored as 24-bit
            // fractions of 1.2, so this becomes about 0.917 and stays below full scale.
            kernels[k].magnitudes[(size_t)bin] = 1.1 * std::exp (-bin / 300.0) / (k + 1);
            // The remainder lies from 0 up to 6, so the phases run from -3 to just under 3 and
            // take both signs.
            kernels[k].phases[(size_t)bin] = std::fmod (0.37 * bin * (k + 1), 6.0) - 3.0;
        }
    }
    kernels[0].scale = 1 << 20;
    // A negative scale must survive the round trip. At bin 0 the phase -3 is stored as 37,035, and
    // dividing by -12,345 gives -3 again.
    kernels[1].scale = -12345;
    // The magnitudes written for this kernel are not zero. A scale of zero must silence them as
    // well, and must not lead to a division by it.
    kernels[2].scale = 0; // no phases: a silent kernel
    const juce::File file = folder.write ("Decode.vur", ImpulseBankWriter::makeSpectralVur (kernels, 0, 20));

    ASSERT_EQ (load (requestForFile (file, kCabTypeVurSpectral)), ImpulseBank::kLoadOk);
    for (int k = 0; k < 2; ++k)
    {
        const float* magnitudes = bank.getMagnitudes (k);
        const float* phases = bank.getPhases (k);
        for (int bin = 0; bin < 1024; ++bin)
        {
            const double m = ImpulseBankWriter::toInt24 (kernels[k].magnitudes[(size_t)bin] / 1.2) / 8388608.0 * 1.2;
            // The expected phase is rounded as the stored one is. For the scale -12,345 one step
            // is about 0.00008, wider than the tolerance of 0.00001, so comparing with the
            // unrounded phase would fail.
            const double p = std::round (kernels[k].phases[(size_t)bin] * kernels[k].scale) / kernels[k].scale;
            ASSERT_NEAR (magnitudes[bin], m, 1e-6) << "kernel " << k << " bin " << bin;
            ASSERT_NEAR (phases[bin], p, 1e-5) << "kernel " << k << " bin " << bin;
        }
        // The file carries 1024 bins per kernel but the loader exposes 1025. The last one has no
        // stored value and must be set to zero.
        EXPECT_EQ (magnitudes[1024], 0.0f);
        EXPECT_EQ (phases[1024], 0.0f);
    }
    for (int bin = 0; bin <= 1024; ++bin)
    {
        ASSERT_EQ (bank.getMagnitudes (2)[bin], 0.0f);
        ASSERT_EQ (bank.getPhases (2)[bin], 0.0f);
    }
}

// One stored impulse supplies three kernels: itself, its square and its cube, taken sample by
// sample. Any rate conversion comes before the powers, so the powers are those of the converted
// samples.
TEST_F (ImpulseBankTest, SingleImpulseVurGivesImpulseSquareAndCube)
{
    std::vector<double> impulse (2048);
    for (int i = 0; i < 2048; ++i)
        impulse[(size_t)i] = 0.9 * std::exp (-i / 200.0) * std::cos (i * 0.05);
    const juce::File file = folder.write ("Single.vur", ImpulseBankWriter::makeSingleImpulseVur (impulse));

    struct Case
    {
        double rate;
        bool converted;
    };
    // The 48 kHz family uses the stored samples as they are. The 44.1 kHz family gets one
    // conversion from 96,000 to 88,200 Hz, and 44,100 and 176,400 receive the same samples as
    // 88,200.
    for (const Case& c : {Case{96000.0, false}, Case{48000.0, false}, Case{192000.0, false}, Case{44100.0, true},
                          Case{88200.0, true}, Case{176400.0, true}})
    {
        SCOPED_TRACE (c.rate);
        std::vector<float> expected (2048);
        // The expected samples start from the quantised values, since the comparison below is
        // exact and the file does not hold the original doubles.
        for (int i = 0; i < 2048; ++i)
            expected[(size_t)i] = (float)ImpulseBankWriter::quantised (impulse[(size_t)i]);
        if (c.converted)
        {
            // Built anew for each converted rate, while the fixture's resampler is used again and
            // again. Exact equality therefore also requires that one conversion leaves nothing
            // behind that alters the next.
            ImpulseResampler reference;
            reference.init (96000.0, 88200.0, 1792, 1792);
            reference.process (expected.data());
        }

        ImpulseBank fresh;
        ImpulseRequest request = requestForFile (file, kCabTypeVurSingle);
        ASSERT_EQ (fresh.loadCabinetData (request, c.rate, resampler), ImpulseBank::kLoadOk);
        EXPECT_EQ (fresh.getDataKind(), ImpulseBank::kDataKindSingleImpulse);
        for (int i = 0; i < 2048; ++i)
        {
            const float x = expected[(size_t)i];
            ASSERT_EQ (fresh.getKernelImpulse (0)[i], x) << i;
            ASSERT_EQ (fresh.getKernelImpulse (1)[i], x * x) << i;
            ASSERT_EQ (fresh.getKernelImpulse (2)[i], x * x * x) << i;
        }
    }
}

TEST_F (ImpulseBankTest, UserAudioFileGoesThroughTheReader)
{
    const juce::File wav = folder.write ("Take.wav", {1, 2, 3, 4});
    const juce::File aiff = folder.write ("Other take.aiff", {1, 2, 3, 4});
    double rateSeen = 0.0;
    bool succeed = true;
    // The reader fills 2048 samples itself and reports success by its return value. This one
    // ignores the file, whose four bytes are no real audio, so the test covers only the hand-over
    // between loader and reader.
    bank.setAudioFileReader (
        [&] (ImpulseResampler&, const juce::String&, float* out, double rate)
        {
            rateSeen = rate;
            if (!succeed)
                return false;
            for (int i = 0; i < 2048; ++i)
                out[i] = i < 1792 ? 0.5f : 0.0f;
            return true;
        });

    ImpulseRequest request = requestForFile (wav, kCabTypeWav);
    ASSERT_EQ (bank.loadCabinetData (request, 48000.0, resampler), ImpulseBank::kLoadOk);
    // The rate of the load reaches the reader unchanged. The values 0.5, 0.25 and 0.125 checked
    // below are exact in float, so no tolerance is needed.
    EXPECT_EQ (rateSeen, 48000.0);
    EXPECT_EQ (bank.getDataKind(), ImpulseBank::kDataKindSingleImpulse);
    EXPECT_EQ (bank.getKernelImpulse (0)[10], 0.5f);
    EXPECT_EQ (bank.getKernelImpulse (1)[10], 0.25f);
    EXPECT_EQ (bank.getKernelImpulse (2)[10], 0.125f);
    EXPECT_EQ (bank.getKernelImpulse (0)[1800], 0.0f);

    // A file the reader rejects is a failed load, not the previous impulse.
    succeed = false;
    // A different name and type from the first request, so that the loader has to call the reader
    // again instead of answering "unchanged".
    ImpulseRequest rejected = requestForFile (aiff, kCabTypeAiff);
    EXPECT_EQ (bank.loadCabinetData (rejected, 48000.0, resampler), ImpulseBank::kLoadFailed);
    EXPECT_FALSE (bank.hasLoadedCabinet());
}

//==============================================================================
// A second bank, different in every sample from the identifiable one.
double otherSample (int block, int i)
{
    // The wrap keeps the last 37 indices inside the block: the final sample takes its value from
    // index 36.
    return -0.5 * identifiableSample (block, (i + 37) % ImpulseBank::kBlockSamples);
}

// Every slot of the loader holds the bank written from sampleAt.
void expectBankOf (const ImpulseBank& loader, const std::function<double (int, int)>& sampleAt)
{
    for (int b = 0; b < ImpulseBank::kNumBlocks; ++b)
    {
        const BlockId id = blockIdOf (b);
        const float* impulse =
            loader.getBankImpulse (id.kernel, ImpulseBank::impulseIndexOf (id.microphone, id.position, id.corner));
        // The expected value goes through the same quantising and narrowing to float as the
        // encoded bank, which makes exact comparison possible.
        for (int i = 0; i < ImpulseBank::kBlockSamples; ++i)
            ASSERT_EQ (impulse[i], (float)ImpulseBankWriter::quantised (sampleAt (b, i)))
                << "block " << b << " sample " << i;
    }
}

// Loaders that share their banks through a cache of their own, so that what
// it holds alive is exactly what these loaders use.
class ImpulseBankSharing : public ImpulseBankTest
{
protected:
    // Gives Morvenna a bank of its own, so that two built-in cabinets with different samples are
    // available. Caldora keeps the identifiable bank from the base fixture.
    ImpulseBankSharing() { builtIns.banks[1] = ImpulseBankWriter::encodeBank (otherSample, Form::running); }

    // Loaders made here hold the address of cache. Tests keep them in local variables, so they are
    // gone before the fixture and its cache are destroyed.
    std::unique_ptr<ImpulseBank> makeLoader() { return std::make_unique<ImpulseBank> (&builtIns, &cache); }

    // Hides the base fixture's load(), so tests here must name the loader they mean. The reload
    // flag is set on a copy, which lets one request serve both a plain and a forced load.
    int load (ImpulseBank& loader, ImpulseRequest request, bool reload = false)
    {
        request.mbReload = reload;
        return loader.loadCabinetData (request, kRate96k, resampler);
    }

    // The path depends on the name alone. Two requests with one name then differ in nothing but
    // their bytes, and a cache that looked only at name and path would mix them up.
    ImpulseRequest requestInMemory (const juce::String& name, const std::vector<uint8_t>& data)
    {
        ImpulseRequest request = requestFor (name, kCabTypeGuitar, "store/" + name);
        request.mCabinet.CabInMemory = true;
        request.mCabinet.CabData.replaceAll (data.data(), data.size());
        return request;
    }

    static std::vector<uint8_t> dataFile (const std::string& name, const std::vector<uint8_t>& bank)
    {
        return ImpulseBankWriter::makeDataFile (makeHeader (name), bank);
    }

    int liveCopies() const { return cache.getStats().liveEntries; }

    SharedBankCache cache;
};

// Size of one unpacked bank counting sample data alone. The cache is expected to report exactly
// this for one live copy, without any overhead of its own.
constexpr size_t kUnpackedBankBytes =
    sizeof (float) * ImpulseBank::kNumKernels * ImpulseBank::kImpulsesPerKernel * ImpulseBank::kBlockSamples;

TEST_F (ImpulseBankSharing, LoadersOfOneCabinetShareOneCopyAndAnyOtherCabinetOrDataGetsItsOwn)
{
    const auto identifiable = makeIdentifiableBank (Form::running);
    const auto other = ImpulseBankWriter::encodeBank (otherSample, Form::perBlock);
    const juce::File first = folder.write ("First.obl", dataFile ("First", identifiable));
    // Holds the same bank as the first file under another name. The two must still get separate
    // copies, so equal samples alone do not make cabinets share.
    const juce::File second = folder.write ("Second.obl", dataFile ("Second", identifiable));

    struct Case
    {
        const char* what;
        ImpulseRequest same;  // loaded by two loaders
        ImpulseRequest other; // a third loader's
        std::function<double (int, int)> otherSamples;
    };
    const Case cases[] = {
        {"built-in", requestFor ("Caldora", kCabTypeGuitar), requestFor ("Morvenna", kCabTypeBass), otherSample},
        {"data file", requestForFile (first), requestForFile (second), identifiableSample},
        {"in memory", requestInMemory ("Store", dataFile ("Store", identifiable)),
         requestInMemory ("Store", dataFile ("Store", other)), otherSample},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Local to the loop body, so the three loaders release their copies before the next row,
        // which again expects to start from none.
        auto a = makeLoader(), b = makeLoader(), d = makeLoader();
        ASSERT_EQ (load (*a, c.same), ImpulseBank::kLoadOk);
        ASSERT_EQ (load (*b, c.same), ImpulseBank::kLoadOk);
        ASSERT_NE (a->getSharedBank(), nullptr);
        // Compares addresses. Equal samples would not be enough, since two private copies would
        // have those too.
        EXPECT_EQ (a->getSharedBank(), b->getSharedBank());
        EXPECT_EQ (liveCopies(), 1);
        EXPECT_EQ (cache.getStats().liveBytes, kUnpackedBankBytes);
        expectBankOf (*b, identifiableSample);

        // Another cabinet, or the same name and path with other data.
        ASSERT_EQ (load (*d, c.other), ImpulseBank::kLoadOk);
        EXPECT_NE (d->getSharedBank(), a->getSharedBank());
        EXPECT_EQ (liveCopies(), 2);
        expectBankOf (*d, c.otherSamples);
        expectBankOf (*a, identifiableSample);
    }
    EXPECT_EQ (liveCopies(), 0);
}

TEST_F (ImpulseBankSharing, ACopyLivesUntilItsLastUserMovesOn)
{
    const juce::File file = folder.write ("Kept.obl", dataFile ("Kept", makeIdentifiableBank (Form::running)));
    ImpulseBankWriter::SpectralKernel kernels[3];
    for (auto& kernel : kernels)
    {
        kernel.magnitudes.assign (1024, 0.5);
        kernel.phases.assign (1024, 0.25);
        kernel.scale = 1 << 20;
    }
    const juce::File vur = folder.write ("Spectral.vur", ImpulseBankWriter::makeSpectralVur (kernels, 1, 20));

    auto a = makeLoader(), b = makeLoader();
    ASSERT_EQ (load (*a, requestForFile (file)), ImpulseBank::kLoadOk);
    ASSERT_EQ (load (*b, requestForFile (file)), ImpulseBank::kLoadOk);
    // The address stays valid after a moves on because b still holds the copy.
    const SharedImpulseBank* shared = a->getSharedBank();

    // Spectral material replaces the bank: a lets go of it.
    ASSERT_EQ (load (*a, requestFor ("Spectral", kCabTypeVurSpectral, vur.getFullPathName())), ImpulseBank::kLoadOk);
    EXPECT_EQ (a->getSharedBank(), nullptr);
    EXPECT_EQ (liveCopies(), 1);

    // A load that finds nothing keeps the material of the previous one, and
    // with it the copy.
    EXPECT_EQ (load (*b, requestForFile (folder.get().getChildFile ("Missing.obl"))), ImpulseBank::kLoadFailed);
    EXPECT_EQ (b->getSharedBank(), shared);
    expectBankOf (*b, identifiableSample);

    // Another bank cabinet moves b on, the last user of the first copy.
    builtIns.banks[0] = ImpulseBankWriter::encodeBank (otherSample, Form::running);
    ASSERT_EQ (load (*b, requestFor ("Caldora", kCabTypeGuitar)), ImpulseBank::kLoadOk);
    EXPECT_EQ (liveCopies(), 1);
    expectBankOf (*b, otherSample);

    // Only b still used a bank. Loader a is alive but holds spectral material, so the cache must
    // come down to zero with it still there.
    b.reset();
    EXPECT_EQ (liveCopies(), 0);
    EXPECT_EQ (cache.getStats().liveBytes, 0u);
}

TEST_F (ImpulseBankSharing, AForcedReloadReadsTheDataAgainAndTheNewCopyServesLaterUsers)
{
    const juce::File file = folder.write ("Reloaded.obl", dataFile ("Reloaded", makeIdentifiableBank (Form::running)));
    auto a = makeLoader(), b = makeLoader();
    ASSERT_EQ (load (*a, requestForFile (file)), ImpulseBank::kLoadOk);
    ASSERT_EQ (load (*b, requestForFile (file)), ImpulseBank::kLoadOk);
    // Loader b keeps this copy alive through a's reload. Without that second user its memory could
    // be handed out again, and the comparison of addresses below would prove nothing.
    const SharedImpulseBank* before = a->getSharedBank();

    // The file changes under the same name and path, at the same size.
    folder.write ("Reloaded.obl", dataFile ("Reloaded", ImpulseBankWriter::encodeBank (otherSample, Form::running)));
    ASSERT_EQ (load (*a, requestForFile (file), true), ImpulseBank::kLoadOk);
    EXPECT_NE (a->getSharedBank(), before);
    expectBankOf (*a, otherSample);

    // b, not reloaded, keeps the copy it computes from.
    EXPECT_EQ (load (*b, requestForFile (file)), ImpulseBank::kLoadUnchanged);
    EXPECT_EQ (b->getSharedBank(), before);
    expectBankOf (*b, identifiableSample);
    EXPECT_EQ (liveCopies(), 2);

    // A newcomer is served the file as it is now, not the older copy.
    auto c = makeLoader();
    // At this point two copies with the same name, path and size are alive, and the cache must
    // choose the one that matches the file's present content.
    ASSERT_EQ (load (*c, requestForFile (file)), ImpulseBank::kLoadOk);
    EXPECT_EQ (c->getSharedBank(), a->getSharedBank());

    // b's own reload joins them, and the old copy goes.
    ASSERT_EQ (load (*b, requestForFile (file), true), ImpulseBank::kLoadOk);
    EXPECT_EQ (b->getSharedBank(), a->getSharedBank());
    EXPECT_EQ (liveCopies(), 1);

    // A reload reads the file even when nothing changed: gone, it fails,
    // and the loader keeps computing from what it had.
    const SharedImpulseBank* current = a->getSharedBank();
    ASSERT_TRUE (file.deleteFile());
    EXPECT_EQ (load (*a, requestForFile (file), true), ImpulseBank::kLoadFailed);
    EXPECT_EQ (a->getSharedBank(), current);
}

// Unpacks the same bytes once without a cache and twice through it, then compares everything a
// caller can see. Damaged banks are included because their zeroed blocks and result code must be
// shared as faithfully as intact ones.
TEST_F (ImpulseBankSharing, ASharedCopyIsExactlyWhatAPrivateUnpackGives)
{
    struct Case
    {
        const char* what;
        Form form;
        int alteredBlock; // -1: none
        int expected;
    };
    const Case cases[] = {
        {"running sums", Form::running, -1, ImpulseBank::kLoadOk},
        {"per-block sums", Form::perBlock, -1, ImpulseBank::kLoadOk},
        {"running sums, block 40 altered", Form::running, 40, ImpulseBank::kLoadBadData},
        {"per-block sums, block 100 altered", Form::perBlock, 100, ImpulseBank::kLoadBadData},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bankBytes = makeIdentifiableBank (c.form);
        if (c.alteredBlock >= 0)
            bankBytes[(size_t)c.alteredBlock * ImpulseBank::kBlockBytes + 11] ^= 0x40;

        ImpulseBank reference;
        ImpulseRequest referenceRequest;
        ASSERT_EQ (reference.unpackImpulseBank (referenceRequest, bankBytes.data()), c.expected);

        const juce::File file = folder.write ("Exact.obl", dataFile ("Exact", bankBytes));
        // Both loaders go out of scope before the next row rewrites Exact.obl, so no copy from an
        // earlier row is still in use when the new data is loaded.
        auto first = makeLoader(), second = makeLoader();
        for (auto* loader : {first.get(), second.get()})
        {
            // The second is served the first's copy: the result code and the
            // sums travel with it.
            ImpulseRequest request = requestForFile (file);
            ASSERT_EQ (loader->loadCabinetData (request, kRate96k, resampler), c.expected);
            EXPECT_EQ (request.miSumA, referenceRequest.miSumA);
            EXPECT_EQ (request.miSumB, referenceRequest.miSumB);
            // The comparison is by bytes, which is stricter than comparing floats: it would also
            // tell a negative zero from a positive one in the silenced blocks.
            for (int k = 0; k < ImpulseBank::kNumKernels; ++k)
                for (int impulse = 0; impulse < ImpulseBank::kImpulsesPerKernel; ++impulse)
                    ASSERT_EQ (std::memcmp (loader->getBankImpulse (k, impulse), reference.getBankImpulse (k, impulse),
                                            sizeof (float) * ImpulseBank::kBlockSamples),
                               0)
                        << "kernel " << k << " impulse " << impulse;
        }
        // Holds for the damaged rows too: a bank with bad blocks is kept and shared, not unpacked
        // again for the second loader.
        EXPECT_EQ (first->getSharedBank(), second->getSharedBank());
    }
}
} // namespace
