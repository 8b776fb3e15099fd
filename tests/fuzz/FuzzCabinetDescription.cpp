// Arbitrary bytes as a cabinet description: read as a package (one zlib
// stream) and as the document text itself, each document that parses merged
// twice into a record of its own (the second merge appends the lists again),
// and the bytes' character references decoded in both forms. Nothing here
// needs the message thread or the catalogue.
#include "cabinets/CabinetDescriptionReader.h"
#include "core/HtmlEntities.h"
#include "core/SharedHelpers.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
void merge (const std::unique_ptr<juce::XmlElement>& root)
{
    if (root == nullptr)
        return;
    CabinetDescription record;
    mergeCabinetDescription (record, *root, {});
    mergeCabinetDescription (record, *root, {});
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    juce::MemoryInputStream package (data, size, false);
    merge (readCabinetDescriptionDocument (package));

    // The bytes as text, as the reader makes it from a package's.
    const auto text = textFromFileBytes (data, size);
    merge (parseCabinetDescriptionText (text));
    cabinetDateOf (text);
    decodeHtmlEntities (text);

    juce::MemoryInputStream in (data, size, false);
    juce::MemoryOutputStream out;
    decodeHtmlEntities (in, out);
    return 0;
}
