// Generated cabinet material for the tests: a bank whose blocks identify
// themselves, bank headers, data files, .vur files written to a temporary
// folder, and a stand-in for the built-in cabinets.
#pragma once

#include <cmath>
#include <cstdint>
#include <juce_core/juce_core.h>
#include <vector>

#include "../../tools/generators/ImpulseBankWriter.h"
#include "cabinets/BuiltInCabinets.h"
#include "cabinets/CabinetCatalogue.h"
#include "cabinets/ImpulseBank.h"

namespace CabinetFixtures
{
struct BlockId
{
    int microphone = -1, position = -1, corner = -1, kernel = -1;
    bool operator== (const BlockId& o) const
    {
        return microphone == o.microphone && position == o.position && corner == o.corner && kernel == o.kernel;
    }
};

inline BlockId blockIdOf (int block)
{
    return {block / 24, (block / 12) % 2, (block / 3) % 4, block % 3};
}

// Block b: samples 0..3 hold (microphone + 1) / 16, (position + 1) / 16,
// (corner + 1) / 16 and (kernel + 1) / 16; the rest a decaying noise of
// its own, different in every block.
inline double identifiableSample (int block, int i)
{
    const BlockId id = blockIdOf (block);
    switch (i)
    {
        case 0:
            return (id.microphone + 1) / 16.0;
        case 1:
            return (id.position + 1) / 16.0;
        case 2:
            return (id.corner + 1) / 16.0;
        case 3:
            return (id.kernel + 1) / 16.0;
        default:
            break;
    }
    uint32_t h = (uint32_t)(block * 7919 + i) * 2654435761u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    const double noise = (double)h / 4294967296.0 * 2.0 - 1.0;
    return 0.45 * std::exp (-i / 350.0) * noise;
}

// What the reader decodes for sample i of block b.
inline float decodedSample (int block, int i)
{
    return (float)ImpulseBankWriter::quantised (identifiableSample (block, i));
}

// The block identity written into the first samples of an unpacked
// impulse; all -1 for a zeroed impulse.
inline BlockId identify (const float* samples)
{
    if (samples[0] == 0.0f)
        return {};
    auto field = [samples] (int i) { return (int)std::lround (samples[i] * 16.0f) - 1; };
    return {field (0), field (1), field (2), field (3)};
}

inline std::vector<uint8_t> makeIdentifiableBank (ImpulseBankWriter::CheckForm form)
{
    return ImpulseBankWriter::encodeBank (identifiableSample, form);
}

inline std::vector<uint8_t> makeHeader (const std::string& name, int instrument = 0)
{
    ImpulseBankWriter::HeaderFields fields;
    fields.name = name;
    fields.sizeIndex = 6;
    fields.instrument = instrument;
    static const char* const mics[8] = {"Cond 87",  "Dyn 57",     "Ribbon 121", "Dyn 421",
                                        "Cond 414", "Ribbon 160", "Dyn 609",    "Cond 67"};
    for (int slot = 0; slot < 8; ++slot)
    {
        fields.micIds[slot] = (uint8_t)(slot + 1);
        fields.micPictures[slot] = (uint8_t)(slot % 3);
        fields.micNames[slot] = mics[slot];
    }
    fields.studio = "Test Studio";
    return ImpulseBankWriter::makeHeader (fields);
}

// gCabinetList as a processor's construction leaves it (the two built-in
// cabinets) and an empty catalogue, for tests with no processor alive.
inline void useBuiltInCabinetListAlone()
{
    {
        const juce::ScopedLock lock (gCabinetListLock);
        gCabinetList.clear();
        gCabinetList.add (makeBuiltInCabinetRecord ("Caldora"));
        gCabinetList.add (makeBuiltInCabinetRecord ("Morvenna"));
    }
    clearCabinetCatalogue();
}

// A folder under the test data root (or the system temp folder), removed again.
class TempFolder
{
public:
    TempFolder()
    {
        const auto root = juce::SystemStats::getEnvironmentVariable ("VANDREL_DATA_ROOT", {});
        juce::File base = root.isNotEmpty() && juce::File::isAbsolutePath (root)
                              ? juce::File (root)
                              : juce::File::getSpecialLocation (juce::File::tempDirectory);
        mFolder =
            base.getChildFile ("cabinets-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
        mFolder.createDirectory();
    }
    ~TempFolder() { mFolder.deleteRecursively(); }

    const juce::File& get() const { return mFolder; }

    juce::File write (const juce::String& name, const std::vector<uint8_t>& bytes) const
    {
        const juce::File file = mFolder.getChildFile (name);
        file.replaceWithData (bytes.data(), bytes.size());
        return file;
    }

private:
    juce::File mFolder;
};

// Stand-in for the built-in cabinet list and its embedded banks.
class BuiltInStub : public BuiltInCabinetSource
{
public:
    juce::StringArray names{"Caldora", "Morvenna"};
    std::vector<uint8_t> banks[2];

    bool isBuiltInCabinetName (const juce::String& name) const override { return names.contains (name); }
    const juce::uint8* getBuiltInBank (int index) const override
    {
        return (index == 0 || index == 1) && !banks[index].empty() ? banks[index].data() : nullptr;
    }
};
} // namespace CabinetFixtures
