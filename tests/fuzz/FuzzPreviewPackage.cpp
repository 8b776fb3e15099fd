// Reads arbitrary bytes as a store preview package into a record that holds
// an earlier cabinet: a failed read must leave it whole, a good one replace
// it. Every fault is logged to the standard error without a file logger
// (-close_fd_mask=2 quiets it).
#include "core/Logging.h"
#include "network/PreviewCabinetPackage.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::MemoryBlock package (data, size);
    CabinetDescription record;
    record.CabName = "Earlier";
    const bool built = parsePreviewCabinetPackage (package, "Fuzz", record);
    if (!built && record.CabName != "Earlier")
        std::abort(); // a refused package changed the record
    if (built && !record.CabInMemory)
        std::abort();
    // The log text keeps every line of the process; millions of inputs must
    // not pile up there.
    gsLogText.clear();
    return 0;
}
