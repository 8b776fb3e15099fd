// The two built-in cabinets: their records and headers, their embedded banks
// as the impulse loader reads them, their pictures, and whether the banks
// sound like what they claim to be (measured on the bank's kernels directly).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "BuiltInCabinetData.h"
#include "TestSignal.h"
#include "cabinets/BuiltInCabinets.h"
#include "cabinets/CabinetCatalogue.h"
#include "cabinets/ImpulseBank.h"
#include "cabinets/ImpulseComputation.h"
#include "cabinets/ImpulseResampler.h"
#include "support/CabinetFixtures.h"
#include "support/SpectrumMeasures.h"

namespace
{
constexpr double kBankRate = 96000.0;

using Header = std::array<juce::uint8, kCabHeaderSize>;

void putText (Header& header, int offset, const char* text)
{
    std::memcpy (header.data() + offset, text, std::strlen (text));
}

// The record's header as tabled for the built-in cabinets, written out byte by byte.
Header expectedRecordHeader (const char* name, int sizeIndex, int reserved73)
{
    Header h{};
    h[0] = 0x08;
    h[1] = 0x83;
    putText (h, 2, name);
    h[60] = (juce::uint8)sizeIndex;
    h[63] = 1;
    const juce::uint8 ids[8] = {1, 3, 4, 5, 0, 7, 2, 6};
    const juce::uint8 pictures[8] = {0, 0, 2, 2, 1, 1, 1, 1};
    const char* const names[8] = {"Vozerurere", "Cnd 87", "Rbn 121",    "Rbn 160",
                                  "Dyn 421",    "Dyn 57", "Dyn Bass20", "Dyn Bass52"};
    for (int slot = 0; slot < 8; ++slot)
    {
        h[(size_t)(65 + slot)] = ids[slot];
        h[(size_t)(75 + slot)] = pictures[slot];
        putText (h, 83 + 12 * slot, names[slot]);
    }
    h[73] = (juce::uint8)reserved73;
    putText (h, 179, "Pellamar Studio");
    return h;
}

// Local midnight of 24 May 2014 through the C library, independently of the framework.
juce::int64 localMidnight24May2014()
{
    std::tm t{};
    t.tm_year = 2014 - 1900;
    t.tm_mon = 4;
    t.tm_mday = 24;
    t.tm_isdst = -1;
    return (juce::int64)std::mktime (&t) * 1000;
}

struct BuiltInCase
{
    const char* name;
    int index;
    int sizeIndex, reserved73;
    int hauteur, hauteurCm, offsetY, micX, micY, micXBack, micYBack;
};

const BuiltInCase kCases[] = {
    {"Caldora", 0, 6, 13, 208, 76, 265, 120, 200, 220, 200},
    {"Morvenna", 1, 5, 53, 132, 52, 253, 132, 190, 210, 200},
};

// Puts the two built-in records into gCabinetList for a test, as the first
// processor does, and leaves the list as it found it.
class ScopedBuiltInList
{
public:
    ScopedBuiltInList()
    {
        const juce::ScopedLock lock (gCabinetListLock);
        mSaved = gCabinetList;
        gCabinetList.clear();
        gCabinetList.add (makeBuiltInCabinetRecord ("Caldora"));
        gCabinetList.add (makeBuiltInCabinetRecord ("Morvenna"));
    }
    ~ScopedBuiltInList()
    {
        const juce::ScopedLock lock (gCabinetListLock);
        gCabinetList = mSaved;
    }

private:
    juce::Array<CabinetDescription> mSaved;
};

int loadBuiltIn (ImpulseBank& bank, const char* name)
{
    ImpulseResampler resampler;
    resampler.init (96000.0, 88200.0, 1792, 1792);
    ImpulseRequest request;
    request.mCabinet = makeBuiltInCabinetRecord (name);
    return bank.loadCabinetData (request, kBankRate, resampler);
}

//==============================================================================
TEST (BuiltInCabinetRecords, MatchTheirTablesByteForByte)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        const CabinetDescription r = makeBuiltInCabinetRecord (c.name);
        EXPECT_EQ (r.CabName, c.name);
        EXPECT_EQ (r.CabSize, c.sizeIndex);
        EXPECT_FALSE (r.CabOpen);
        EXPECT_EQ (r.CabType, 0);
        EXPECT_TRUE (r.CabPath.isEmpty());
        EXPECT_FALSE (r.CabInMemory);
        EXPECT_EQ (r.CabData.getSize(), 0u);

        const Header expected = expectedRecordHeader (c.name, c.sizeIndex, c.reserved73);
        for (int i = 0; i < kCabHeaderSize; ++i)
            EXPECT_EQ (r.CabHeader[i], expected[(size_t)i]) << "header byte " << i;
        EXPECT_EQ (r.CabHeader[0] | (r.CabHeader[1] << 8), 33544);

        EXPECT_GE (r.CabDsc.length(), 150);
        EXPECT_LE (r.CabDsc.length(), 230);
        EXPECT_TRUE (r.CabDsc.startsWith (c.name));
        EXPECT_EQ (r.CabDate, localMidnight24May2014());
        EXPECT_EQ (r.Hauteur, c.hauteur);
        EXPECT_EQ (r.HauteurCm, c.hauteurCm);
        EXPECT_EQ (r.OffsetY, c.offsetY);
        EXPECT_EQ (r.CrdMicX, c.micX);
        EXPECT_EQ (r.CrdMicY, c.micY);
        EXPECT_EQ (r.CrdMicX_b, c.micXBack);
        EXPECT_EQ (r.CrdMicY_b, c.micYBack);
        EXPECT_TRUE (r.CabMics.isEmpty());
        EXPECT_TRUE (r.CabCatgs.isEmpty());
        EXPECT_TRUE (r.Studio.isEmpty());
        EXPECT_FALSE (r.CabOnSale);
        EXPECT_EQ (r.CabDateInfo, 0);
        EXPECT_EQ (r.CabStoreId, 0);
        EXPECT_TRUE (r.CabSizeText.isEmpty());
    }
}

TEST (BuiltInCabinetRecords, OnlyTheExactNamesGiveARecord)
{
    const auto caldora = makeBuiltInCabinetRecord ("Caldora");
    EXPECT_EQ (caldora.CabType, 0);
    EXPECT_EQ (caldora.CabSize, 6);
    EXPECT_EQ (caldora.getHeaderSizeIndex(), 6);
    EXPECT_EQ (caldora.getMicName (1), "Cnd 87");
    const auto morvenna = makeBuiltInCabinetRecord ("Morvenna");
    EXPECT_EQ (morvenna.CabSize, 5);
    EXPECT_EQ (morvenna.getHeaderSizeIndex(), 5);
    EXPECT_EQ (morvenna.CabHeader[73], 53);

    for (const char* name : {"caldora", "Caldora ", "", "Morvena"})
        EXPECT_EQ (makeBuiltInCabinetRecord (name).CabType, -1) << name;
}

TEST (BuiltInCabinetRecords, CarryPicturesOfTheirSizesSharedBetweenBuilds)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        const CabinetDescription first = makeBuiltInCabinetRecord (c.name);
        const CabinetDescription second = makeBuiltInCabinetRecord (c.name);
        struct Expected
        {
            const juce::Image& a;
            const juce::Image& b;
            int width, height;
        };
        const Expected pictures[] = {{first.CabImage, second.CabImage, 341, 360},
                                     {first.CabImageThumb, second.CabImageThumb, 136, 144},
                                     {first.CabImageBack, second.CabImageBack, 341, 360},
                                     {first.CabPicture, second.CabPicture, 341, 360}};
        for (const auto& p : pictures)
        {
            ASSERT_TRUE (p.a.isValid());
            EXPECT_EQ (p.a.getWidth(), p.width);
            EXPECT_EQ (p.a.getHeight(), p.height);
            // A second build takes the decoded picture from the image cache.
            EXPECT_EQ (p.a.getPixelData(), p.b.getPixelData());
        }
        EXPECT_NE (first.CabImage.getPixelData(), first.CabImageBack.getPixelData());
    }
}

// Read in place or copied, every picture holds exactly its embedded PNG as
// the framework decodes it, in the same pixel format.
TEST (BuiltInCabinetRecords, PicturesHoldTheirEmbeddedPngs)
{
    namespace Data = BuiltInCabinetData;
    using Picture = juce::Image CabinetDescription::*;
    const struct
    {
        const char* name;
        Picture picture;
        const unsigned char* png;
        int size;
    } cases[] = {
        {"Caldora", &CabinetDescription::CabImage, Data::caldoraFront, Data::caldoraFrontSize},
        {"Caldora", &CabinetDescription::CabImageThumb, Data::caldoraThumb, Data::caldoraThumbSize},
        {"Caldora", &CabinetDescription::CabImageBack, Data::caldoraBack, Data::caldoraBackSize},
        {"Caldora", &CabinetDescription::CabPicture, Data::caldoraPicture, Data::caldoraPictureSize},
        {"Morvenna", &CabinetDescription::CabImage, Data::morvennaFront, Data::morvennaFrontSize},
        {"Morvenna", &CabinetDescription::CabImageThumb, Data::morvennaThumb, Data::morvennaThumbSize},
        {"Morvenna", &CabinetDescription::CabImageBack, Data::morvennaBack, Data::morvennaBackSize},
        {"Morvenna", &CabinetDescription::CabPicture, Data::morvennaPicture, Data::morvennaPictureSize},
    };
    auto countDifferences = [] (const juce::Image& a, const juce::Image& b)
    {
        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
        int differences = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                differences += pa.getPixelColour (x, y) != pb.getPixelColour (x, y) ? 1 : 0;
        return differences;
    };
    for (const auto& c : cases)
    {
        const juce::Image picture = makeBuiltInCabinetRecord (c.name).*c.picture;
        const juce::Image expected = juce::ImageFileFormat::loadFrom (c.png, (size_t)c.size);
        SCOPED_TRACE (juce::String (c.name) + " " + juce::String (expected.getWidth()));
        ASSERT_TRUE (expected.isValid());
        ASSERT_EQ (picture.getBounds(), expected.getBounds());
        EXPECT_EQ (picture.getFormat(), expected.getFormat());
        EXPECT_EQ (countDifferences (picture, expected), 0);

        const juce::Image copy = picture.createCopy();
        EXPECT_NE (copy.getPixelData(), picture.getPixelData());
        EXPECT_EQ (copy.getFormat(), expected.getFormat());
        EXPECT_EQ (countDifferences (copy, expected), 0);
    }
}

// The positioner draws the picture so that (CrdMicX, CrdMicY) sits under the
// microphone and OffsetY on its floor line: the cabinet must stand on
// OffsetY, be Hauteur pixels tall in the microphone's column, and hold the
// microphone point, front and back; the description picture is opaque.
TEST (BuiltInCabinetRecords, PicturesPutTheCabinetWhereThePositionerExpectsIt)
{
    auto opaque = [] (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getAlpha() > 128; };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        const CabinetDescription r = makeBuiltInCabinetRecord (c.name);
        const struct
        {
            const juce::Image& image;
            int x, y;
        } views[] = {{r.CabImage, r.CrdMicX, r.CrdMicY}, {r.CabImageBack, r.CrdMicX_b, r.CrdMicY_b}};
        for (const auto& view : views)
        {
            EXPECT_TRUE (opaque (view.image, view.x, view.y));
            EXPECT_FALSE (opaque (view.image, 2, 2));
            int top = -1, bottom = -1;
            for (int y = 0; y < view.image.getHeight(); ++y)
                if (opaque (view.image, view.x, y))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                }
            EXPECT_NEAR (bottom, r.OffsetY, 2);
            EXPECT_NEAR (bottom - top, r.Hauteur, 3);
        }
        for (int y = 0; y < r.CabPicture.getHeight(); y += 17)
            for (int x = 0; x < r.CabPicture.getWidth(); x += 17)
                ASSERT_TRUE (opaque (r.CabPicture, x, y)) << x << ", " << y;
    }
}

//==============================================================================
TEST (BuiltInCabinetBanks, EmbeddedHeadersDifferFromTheRecordsOnlyWhereStated)
{
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        const juce::uint8* embedded = getBuiltInCabinetData (c.index);
        ASSERT_NE (embedded, nullptr);
        EXPECT_EQ (getBuiltInCabinetBank (c.index), embedded + kCabHeaderSize);

        Header expected = expectedRecordHeader (c.name, c.sizeIndex, c.reserved73);
        expected[1] = 0xD8;
        expected[63] = 0;
        std::memset (expected.data() + 179, 0, 32);
        putText (expected, 179, "Pellamar");
        for (int i = 0; i < kCabHeaderSize; ++i)
            EXPECT_EQ (embedded[i], expected[(size_t)i]) << "byte " << i;
    }
    EXPECT_EQ (getBuiltInCabinetData (2), nullptr);
    EXPECT_EQ (getBuiltInCabinetBank (-1), nullptr);
}

TEST (BuiltInCabinetBanks, LoadThroughTheImpulseLoaderWithRunningCheckSums)
{
    const ScopedBuiltInList list;
    for (const auto& c : kCases)
    {
        SCOPED_TRACE (c.name);
        // Every block carries the running form, and no block the per-block form.
        const juce::uint8* embeddedBank = getBuiltInCabinetBank (c.index);
        std::vector<uint8_t> bank (embeddedBank, embeddedBank + ImpulseBank::kBankBytes);
        auto rewritten = bank;
        ImpulseBankWriter::writeCheckBytes (rewritten, ImpulseBankWriter::CheckForm::running);
        EXPECT_TRUE (rewritten == bank);
        ImpulseBankWriter::writeCheckBytes (rewritten, ImpulseBankWriter::CheckForm::perBlock);
        for (int b = 0; b < ImpulseBank::kNumBlocks; ++b)
            EXPECT_NE (std::memcmp (rewritten.data() + b * ImpulseBank::kBlockBytes + ImpulseBank::kSampleBytes,
                                    bank.data() + b * ImpulseBank::kBlockBytes + ImpulseBank::kSampleBytes, 4),
                       0)
                << "block " << b;

        ImpulseBank loader (&getBuiltInCabinetSource());
        ASSERT_EQ (loadBuiltIn (loader, c.name), ImpulseBank::kLoadOk);
        EXPECT_EQ (loader.getDataKind(), ImpulseBank::kDataKindBank);
        // The loader took this cabinet's own bank, and no impulse is silent.
        for (int b = 0; b < ImpulseBank::kNumBlocks; ++b)
        {
            const auto id = CabinetFixtures::blockIdOf (b);
            const float* impulse =
                loader.getBankImpulse (id.kernel, ImpulseBank::impulseIndexOf (id.microphone, id.position, id.corner));
            double energy = 0.0;
            for (int i = 0; i < ImpulseBank::kBlockSamples; ++i)
            {
                const auto* bytes = embeddedBank + b * ImpulseBank::kBlockBytes + 3 * i;
                ASSERT_EQ (impulse[i], ImpulseBank::decodeSample24 (bytes)) << "block " << b << " sample " << i;
                energy += (double)impulse[i] * impulse[i];
            }
            EXPECT_GT (energy, 1e-4) << "block " << b;
        }
    }
}

//==============================================================================
// The sound of the banks, measured on the kernels the loader unpacked.
class BuiltInCabinetSound : public ::testing::Test
{
protected:
    static constexpr int kGuitarFftSize = 1 << 19; // holds the guitar signal and an impulse
    static constexpr int kImpulseFftSize = 1 << 14;
    static constexpr int kDefaultMicrophone = 5;
    static constexpr int kFront = 1, kBack = 0;

    static void SetUpTestSuite()
    {
        const ScopedBuiltInList list;
        for (int c = 0; c < 2; ++c)
        {
            sBanks[c] = std::make_unique<ImpulseBank> (&getBuiltInCabinetSource());
            ASSERT_EQ (loadBuiltIn (*sBanks[c], kCases[c].name), ImpulseBank::kLoadOk);
        }
        std::string error;
        std::vector<float> guitar;
        ASSERT_TRUE (vsthost::TestSignal::generate ("guitar", kBankRate, (size_t)(4 * kBankRate), guitar, error));
        sGuitarPower = SpectrumMeasures::powerSpectrum (guitar.data(), (int)guitar.size(), kGuitarFftSize);
    }

    static void TearDownTestSuite()
    {
        for (auto& b : sBanks)
            b.reset();
        sGuitarPower.clear();
    }

    // corner: 0 far, 1 far and off the axis, 2 close on the axis (the
    // defaults), 3 close off the axis.
    static const float* impulse (int cabinet, int microphone, int position, int corner, int kernel = 0)
    {
        return sBanks[cabinet]->getBankImpulse (kernel, ImpulseBank::impulseIndexOf (microphone, position, corner));
    }

    // |X[k]|^2 of an impulse zero-padded to n, k = 0 .. n / 2.
    static std::vector<double> impulsePower (const float* h, int n = kImpulseFftSize)
    {
        return SpectrumMeasures::powerSpectrum (h, ImpulseBank::kBlockSamples, n);
    }

    // Share of the energy between two frequencies, in dB.
    static double bandShareDb (const std::vector<double>& power, double from, double to)
    {
        return SpectrumMeasures::bandShareDb (power, kBankRate, from, to);
    }

    static std::vector<double> times (const std::vector<double>& a, const std::vector<double>& b)
    {
        std::vector<double> product (a.size());
        for (size_t k = 0; k < a.size(); ++k)
            product[k] = a[k] * b[k];
        return product;
    }

    // How differently two impulses sound, loudness aside (sixth-octave bands).
    static double spectralDistanceDb (const float* a, const float* b)
    {
        return SpectrumMeasures::spectralDistanceDb (impulsePower (a, 1 << 16), impulsePower (b, 1 << 16), kBankRate);
    }

    // Mean power per bin between two frequencies, in dB.
    static double bandLevelDb (const std::vector<double>& power, double from, double to)
    {
        const double spacing = SpectrumMeasures::binSpacing (power, kBankRate);
        double sum = 0.0;
        int bins = 0;
        for (size_t k = 0; k < power.size(); ++k)
            if ((double)k * spacing >= from && (double)k * spacing < to)
            {
                sum += power[k];
                ++bins;
            }
        return 10.0 * std::log10 (sum / std::max (bins, 1) + 1e-30);
    }

    // The mids every level below is taken against.
    static double midsDb (const std::vector<double>& power) { return bandLevelDb (power, 400.0, 1200.0); }

    static double bassOverMidsDb (const std::vector<double>& power)
    {
        return bandLevelDb (power, 100.0, 130.0) - midsDb (power);
    }

    static double topOverMidsDb (const std::vector<double>& power)
    {
        return bandLevelDb (power, 5000.0, 10000.0) - midsDb (power);
    }

    // The low hump: the loudest third of an octave centred between 40 and
    // 400 Hz, against the mids.
    static double humpOverMidsDb (const std::vector<double>& power)
    {
        double loudest = -1e30;
        for (double f = 40.0; f <= 400.0; f *= std::pow (2.0, 1.0 / 24.0))
            loudest =
                std::max (loudest, bandLevelDb (power, f * std::pow (2.0, -1.0 / 6.0), f * std::pow (2.0, 1.0 / 6.0)));
        return loudest - midsDb (power);
    }

    // Fine ripple between 1 and 5 kHz: for every bin f there, the level of
    // the bin minus the level of the spectrum smoothed over a third of an
    // octave round it (the mean power from f / 2^(1/6) to f * 2^(1/6)). Tilts
    // and broad humps cancel out; what is left are the narrow peaks and
    // notches of the cone's break-up.
    static std::vector<double> fineRippleDb (const std::vector<double>& power)
    {
        const double spacing = SpectrumMeasures::binSpacing (power, kBankRate);
        std::vector<double> cumulative (power.size() + 1, 0.0);
        for (size_t k = 0; k < power.size(); ++k)
            cumulative[k + 1] = cumulative[k] + power[k];
        std::vector<double> ripple;
        for (auto k = (size_t)std::ceil (1000.0 / spacing); (double)k * spacing <= 5000.0; ++k)
        {
            const auto lo = (size_t)std::ceil ((double)k * std::pow (2.0, -1.0 / 6.0));
            const auto hi = (size_t)std::floor ((double)k * std::pow (2.0, 1.0 / 6.0));
            const double smoothed = (cumulative[hi + 1] - cumulative[lo]) / (double)(hi + 1 - lo);
            ripple.push_back (10.0 * std::log10 (power[k] / smoothed));
        }
        return ripple;
    }

    // The fine-ripple spread: the standard deviation of that ripple, in dB.
    static double fineRippleSpreadDb (const std::vector<double>& power)
    {
        const auto ripple = fineRippleDb (power);
        double mean = 0.0, square = 0.0;
        for (double r : ripple)
            mean += r / (double)ripple.size();
        for (double r : ripple)
            square += (r - mean) * (r - mean) / (double)ripple.size();
        return std::sqrt (square);
    }

    // Energy of kernel 0 as the impulse computation finishes it, loudness
    // levelling included: the level a listener hears (at 48 kHz, where the
    // bank is not converted), in dB.
    static double heardLevelDb (int cabinet, int microphone, int position, float distance)
    {
        const ScopedBuiltInList list;
        ImpulseComputation computation (&getBuiltInCabinetSource());
        computation.setFftSize (2048);
        ImpulseRequest request;
        request.mCabinet = makeBuiltInCabinetRecord (kCases[cabinet].name);
        request.miMicrophone = microphone;
        request.miPosition = position;
        request.mfDistance = distance;
        request.setOverload (0.0f);
        if (computation.computeImpulse (request, 48000.0) != ImpulseComputation::Outcome::finished)
        {
            ADD_FAILURE() << "the impulse computation did not finish";
            return 0.0;
        }
        double e = 0.0;
        const float* kernel = computation.getFinalKernel (0);
        for (int i = 0; i < ImpulseBank::kImpulseLength; ++i)
            e += (double)kernel[i] * kernel[i];
        return 10.0 * std::log10 (e);
    }

    static double energyOf (const float* h)
    {
        double e = 0.0;
        for (int i = 0; i < ImpulseBank::kBlockSamples; ++i)
            e += (double)h[i] * h[i];
        return e;
    }

    template <typename Sample>
    static double correlationOf (const Sample* a, const Sample* b, size_t count)
    {
        double ab = 0.0, aa = 0.0, bb = 0.0;
        for (size_t i = 0; i < count; ++i)
        {
            ab += (double)a[i] * (double)b[i];
            aa += (double)a[i] * (double)a[i];
            bb += (double)b[i] * (double)b[i];
        }
        return ab / std::sqrt (aa * bb);
    }

    static std::unique_ptr<ImpulseBank> sBanks[2];
    static std::vector<double> sGuitarPower;
};

std::unique_ptr<ImpulseBank> BuiltInCabinetSound::sBanks[2];
std::vector<double> BuiltInCabinetSound::sGuitarPower;

// White noise has 5/6 of its energy above 8 kHz at 96 kHz; every impulse of
// both cabinets keeps at least 20 dB less of it.
TEST_F (BuiltInCabinetSound, EveryImpulseCutsTheHighs)
{
    const double whiteShare = 10.0 * std::log10 (40.0 / 48.0);
    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
            for (int position = 0; position < 2; ++position)
                for (int corner = 0; corner < 4; ++corner)
                    EXPECT_LT (bandShareDb (impulsePower (impulse (c, mic, position, corner)), 8000.0, 48001.0),
                               whiteShare - 20.0)
                        << kCases[c].name << " mic " << mic << " position " << position << " corner " << corner;
}

// The guitar test signal through each microphone in the default place (front,
// distance 0, centre 0): the share of its energy above 8 kHz falls by at
// least 20 dB and the share below 60 Hz by at least 6 dB.
TEST_F (BuiltInCabinetSound, GuitarLosesItsHighsAndItsDeepLows)
{
    const double inputHighs = bandShareDb (sGuitarPower, 8000.0, 48001.0);
    const double inputLows = bandShareDb (sGuitarPower, 0.0, 60.0);
    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
        {
            const auto output = times (sGuitarPower, impulsePower (impulse (c, mic, kFront, 2), kGuitarFftSize));
            EXPECT_LT (bandShareDb (output, 8000.0, 48001.0), inputHighs - 20.0) << kCases[c].name << " mic " << mic;
            EXPECT_LT (bandShareDb (output, 0.0, 60.0), inputLows - 6.0) << kCases[c].name << " mic " << mic;
        }
}

TEST_F (BuiltInCabinetSound, MorvennaSoundsDifferentFromCaldora)
{
    for (int mic = 0; mic < 8; ++mic)
        for (int corner = 0; corner < 4; ++corner)
            EXPECT_GT (spectralDistanceDb (impulse (0, mic, kFront, corner), impulse (1, mic, kFront, corner)), 1.5)
                << "mic " << mic << " corner " << corner;
    // Their cones break up differently: the fine ripples of the two cabinets
    // (fineRippleDb) through the same microphone in the same place do not
    // follow each other.
    for (int mic = 0; mic < 8; ++mic)
    {
        const auto caldora = fineRippleDb (impulsePower (impulse (0, mic, kFront, 2)));
        const auto morvenna = fineRippleDb (impulsePower (impulse (1, mic, kFront, 2)));
        EXPECT_LT (correlationOf (caldora.data(), morvenna.data(), caldora.size()), 0.5) << "mic " << mic;
    }
    // The 2x12's smaller box resonates higher: less of the guitar below 90 Hz.
    const auto caldora =
        times (sGuitarPower, impulsePower (impulse (0, kDefaultMicrophone, kFront, 2), kGuitarFftSize));
    const auto morvenna =
        times (sGuitarPower, impulsePower (impulse (1, kDefaultMicrophone, kFront, 2), kGuitarFftSize));
    EXPECT_LT (bandShareDb (morvenna, 0.0, 90.0), bandShareDb (caldora, 0.0, 90.0) - 1.0);
}

// Behind the closed back the sound is darker and of the opposite polarity:
// the low end of the back impulse runs against the front's.
TEST_F (BuiltInCabinetSound, BackIsDarkerAndInvertedAgainstTheFront)
{
    auto lowPassed = [] (const float* h)
    {
        // Two passes of a one-pole smoother at about 150 Hz.
        std::vector<double> y (h, h + ImpulseBank::kBlockSamples);
        const double a = std::exp (-2.0 * juce::MathConstants<double>::pi * 150.0 / kBankRate);
        for (int pass = 0; pass < 2; ++pass)
        {
            double state = 0.0;
            for (double& x : y)
                x = state = (1.0 - a) * x + a * state;
        }
        return y;
    };
    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
            for (int corner = 0; corner < 4; ++corner)
            {
                SCOPED_TRACE (std::string (kCases[c].name) + " mic " + std::to_string (mic) + " corner " +
                              std::to_string (corner));
                const float* front = impulse (c, mic, kFront, corner);
                const float* back = impulse (c, mic, kBack, corner);
                EXPECT_LT (bandShareDb (impulsePower (back), 1000.0, 48001.0),
                           bandShareDb (impulsePower (front), 1000.0, 48001.0) - 10.0);
                const auto lf = lowPassed (front), lb = lowPassed (back);
                EXPECT_LT (correlationOf (lf.data(), lb.data(), lf.size()), -0.5);
            }
}

// Moving 44 cm away delays the sound by the time sound takes over that
// distance and lowers it; moving off the speaker's axis darkens it.
TEST_F (BuiltInCabinetSound, DistanceDelaysAndLowersAndTheAxisIsBrightest)
{
    auto onset = [] (const float* h)
    {
        float peak = 0.0f;
        for (int i = 0; i < ImpulseBank::kBlockSamples; ++i)
            peak = std::max (peak, std::abs (h[i]));
        for (int i = 0; i < ImpulseBank::kBlockSamples; ++i)
            if (std::abs (h[i]) > 0.2f * peak)
                return i;
        return -1;
    };
    const double expectedDelay = 0.44 / 343.0 * kBankRate;
    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
        {
            SCOPED_TRACE (std::string (kCases[c].name) + " mic " + std::to_string (mic));
            const float* close = impulse (c, mic, kFront, 2);
            const float* far = impulse (c, mic, kFront, 0);
            EXPECT_NEAR (onset (far) - onset (close), expectedDelay, 12.0);
            EXPECT_GT (onset (close), 90); // the computation reads the blocks from sample 90 on
            EXPECT_LT (energyOf (far), energyOf (close) * 0.5);
            // Highs against mids: moving off the axis also loses proximity bass,
            // so the highs' share of the whole would not show it.
            auto tilt = [] (const float* h)
            {
                const auto power = impulsePower (h);
                return bandShareDb (power, 2000.0, 8000.0) - bandShareDb (power, 300.0, 1000.0);
            };
            EXPECT_GT (tilt (close), tilt (impulse (c, mic, kFront, 3)) + 3.0);
        }
}

// The cone's bending modes leave narrow peaks and notches between 1 and 5
// kHz wherever the microphone stands in front of the cabinet (fine-ripple
// spread as defined at fineRippleDb). A smooth response shows none, so the
// measure does not see the zero padding or the bin spacing.
TEST_F (BuiltInCabinetSound, BreakUpRipplesBetweenOneAndFiveKilohertz)
{
    std::vector<float> smooth ((size_t)ImpulseBank::kBlockSamples);
    for (size_t i = 0; i < smooth.size(); ++i)
        smooth[i] = (float)std::exp (-(double)i / 40.0);
    EXPECT_LT (fineRippleSpreadDb (impulsePower (smooth.data())), 0.2);

    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
            for (int corner = 0; corner < 4; ++corner)
                EXPECT_GE (fineRippleSpreadDb (impulsePower (impulse (c, mic, kFront, corner))), 1.5)
                    << kCases[c].name << " mic " << mic << " corner " << corner;
}

// Above 5 kHz each capsule shows its kind, close up and far away on the
// axis: a condenser's stiff diaphragm is brighter than every moving coil, a
// ribbon darker than every one (levels against the mids).
TEST_F (BuiltInCabinetSound, CondensersAreBrighterAndRibbonsDarkerThanTheDynamicsAboveFiveKilohertz)
{
    const struct
    {
        int microphone;
        double marginDb; // > 0: above the brightest dynamic by this much; < 0: below the darkest
    } cases[] = {{1, 2.5}, {0, 1.0}, {2, -3.0}, {3, -3.0}};
    const int dynamics[] = {4, 5, 6, 7};
    for (int c = 0; c < 2; ++c)
        for (int corner : {0, 2})
        {
            auto top = [&] (int mic) { return topOverMidsDb (impulsePower (impulse (c, mic, kFront, corner))); };
            double brightest = -1e30, darkest = 1e30;
            for (int mic : dynamics)
            {
                brightest = std::max (brightest, top (mic));
                darkest = std::min (darkest, top (mic));
            }
            for (const auto& k : cases)
            {
                SCOPED_TRACE (std::string (kCases[c].name) + " corner " + std::to_string (corner) + " mic " +
                              std::to_string (k.microphone));
                if (k.marginDb > 0.0)
                    EXPECT_GE (top (k.microphone), brightest + k.marginDb);
                else
                    EXPECT_LE (top (k.microphone), darkest + k.marginDb);
            }
        }
}

// Close up on the axis the proximity effect lifts the lows (100 to 130 Hz)
// over the mids, but only by what each capsule's kind allows: a figure of
// eight and the bass microphones the most, the cardioid dynamics the least.
TEST_F (BuiltInCabinetSound, CloseUpTheLowsRiseWithoutSwampingTheMids)
{
    const double mostLift[8] = {9.0, 9.0, 13.5, 13.5, 6.5, 6.5, 13.5, 13.5};
    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
        {
            const double lift = bassOverMidsDb (impulsePower (impulse (c, mic, kFront, 2)));
            EXPECT_GE (lift, 0.0) << kCases[c].name << " mic " << mic;
            EXPECT_LE (lift, mostLift[mic]) << kCases[c].name << " mic " << mic;
        }
}

// 45 cm away on the axis the listener hears about 10 dB less than at the
// grille, after the impulse computation has levelled the loudness, and less
// of the proximity lift.
TEST_F (BuiltInCabinetSound, FarAwayTheSoundIsAboutTenDecibelsQuieterWithLessBass)
{
    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
        {
            SCOPED_TRACE (std::string (kCases[c].name) + " mic " + std::to_string (mic));
            const double drop = heardLevelDb (c, mic, kFront, 1.0f) - heardLevelDb (c, mic, kFront, 0.0f);
            EXPECT_GE (drop, -12.5);
            EXPECT_LE (drop, -7.5);
            EXPECT_LE (bassOverMidsDb (impulsePower (impulse (c, mic, kFront, 0))),
                       bassOverMidsDb (impulsePower (impulse (c, mic, kFront, 2))) - 1.0);
        }
}

// Behind the closed back the box and the panel's fundamental give a low
// hump, which the panel's bending modes in the mids keep within 12 dB of
// them.
TEST_F (BuiltInCabinetSound, BackHumpStaysWithinTwelveDecibelsOfTheMids)
{
    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
            for (int corner = 0; corner < 4; ++corner)
            {
                const double hump = humpOverMidsDb (impulsePower (impulse (c, mic, kBack, corner)));
                EXPECT_GE (hump, 4.0) << kCases[c].name << " mic " << mic << " corner " << corner;
                EXPECT_LE (hump, 12.0) << kCases[c].name << " mic " << mic << " corner " << corner;
            }
}

// Kernels 1 and 2 (for the square and the cube of the signal) are responses
// of their own, weaker than kernel 0, and the 4x12's four cones break up
// less than the 2x12's two.
TEST_F (BuiltInCabinetSound, OverloadKernelsAreResponsesOfTheirOwn)
{
    for (int c = 0; c < 2; ++c)
        for (int mic = 0; mic < 8; ++mic)
            for (int position = 0; position < 2; ++position)
                for (int corner = 0; corner < 4; ++corner)
                {
                    SCOPED_TRACE (std::string (kCases[c].name) + " mic " + std::to_string (mic) + " position " +
                                  std::to_string (position) + " corner " + std::to_string (corner));
                    const float* linear = impulse (c, mic, position, corner, 0);
                    for (int kernel = 1; kernel < 3; ++kernel)
                    {
                        const float* overload = impulse (c, mic, position, corner, kernel);
                        EXPECT_GT (energyOf (overload), 1e-4 * energyOf (linear));
                        EXPECT_LT (energyOf (overload), energyOf (linear));
                        EXPECT_LT (std::abs (correlationOf (linear, overload, (size_t)ImpulseBank::kBlockSamples)),
                                   0.95);
                    }
                }
    for (int kernel = 1; kernel < 3; ++kernel)
        EXPECT_LT (energyOf (impulse (0, kDefaultMicrophone, kFront, 2, kernel)) /
                       energyOf (impulse (0, kDefaultMicrophone, kFront, 2, 0)),
                   energyOf (impulse (1, kDefaultMicrophone, kFront, 2, kernel)) /
                       energyOf (impulse (1, kDefaultMicrophone, kFront, 2, 0)))
            << "kernel " << kernel;
}

// The impulse computation reads a bank block from sample 90 to 1881 and fades
// both ends: the built-in impulses start after that window opens and have
// died away before it closes, so the finished kernel holds all of them.
TEST (BuiltInCabinetBanks, FitTheWindowTheImpulseComputationReads)
{
    const ScopedBuiltInList list;
    for (const auto& c : kCases)
        for (int position = 0; position < 2; ++position)
            for (float distance : {0.0f, 1.0f})
            {
                SCOPED_TRACE (std::string (c.name) + " position " + std::to_string (position) + " distance " +
                              std::to_string (distance));
                ImpulseComputation computation (&getBuiltInCabinetSource());
                computation.setFftSize (2048);
                ImpulseRequest request;
                request.mCabinet = makeBuiltInCabinetRecord (c.name);
                request.miMicrophone = 5;
                request.miPosition = position;
                request.mfDistance = distance;
                request.setOverload (0.0f);
                ASSERT_EQ (computation.computeImpulse (request, 48000.0), ImpulseComputation::Outcome::finished);
                ASSERT_EQ (computation.getLastLoadResult(), ImpulseBank::kLoadOk);

                const float* kernel = computation.getFinalKernel (0);
                double total = 0.0, head = 0.0, tail = 0.0;
                for (int i = 0; i < ImpulseBank::kImpulseLength; ++i)
                {
                    const double e = (double)kernel[i] * kernel[i];
                    total += e;
                    head += i < 8 ? e : 0.0;
                    tail += i >= ImpulseBank::kImpulseLength - 200 ? e : 0.0;
                }
                EXPECT_GT (total, 0.0);
                EXPECT_LT (head, 1e-6 * total);
                EXPECT_LT (tail, 1e-4 * total);
            }
}
} // namespace
