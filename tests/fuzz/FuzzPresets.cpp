// Arbitrary bytes as a preset or configuration file: as a .vdr document read
// into a fresh record and written back, as a configuration document, and as
// each of the three older binary layouts, every field, name and path of an
// accepted image then read back. Nothing here needs a processor.
#include "core/Logging.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "presets/BinaryPreset.h"
#include "presets/ConfigFile.h"
#include "presets/Preset.h"

#include <cstddef>
#include <cstdint>

namespace
{
void readEveryField (const BinaryPreset& image)
{
    if (image.untouched)
        return;
    // Every code of the first and the last block (the head's and the image's
    // end), every name and path.
    for (int i : {0, BinaryPreset::kNumBlocks - 1})
        for (int code = 0; code < BinaryPreset::kBlockSize + 2; ++code)
            image.getLevelValue (i, code);
    juce::String text;
    for (int i = 0; i < BinaryPreset::kNumBlocks; ++i)
    {
        image.getCabinetName (i, text);
        image.getImpulsePath (i, text);
    }
    image.getLevelValue (-1, 1);
    image.getLevelValue (BinaryPreset::kNumBlocks, 1);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = textFromFileBytes (data, size);
    if (const auto root = parseSafeXml (text))
    {
        Preset preset;
        preset.readXml (*root);
        preset.toXml();
        readConfigSettings (*root);
    }

    const juce::MemoryBlock bytes (data, size);
    {
        BinaryPreset image;
        image.readBinaryVdr (bytes, "fuzz.vdr");
        readEveryField (image);
    }
    {
        BinaryPreset image;
        image.readPvm (bytes, "fuzz.pvm");
        readEveryField (image);
    }
    {
        BinaryPreset image;
        image.readPresetFile (bytes, "fuzz.preset");
        readEveryField (image);
    }
    // The readers log what they refuse; keep the log from growing without end.
    gsLogText.clear();
    return 0;
}
