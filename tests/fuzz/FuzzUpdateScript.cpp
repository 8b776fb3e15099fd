// Reads arbitrary bytes as both replies of the update script. Whatever the
// reply, an offered installer has a plain file name inside the folder given,
// and every listed package a plain name inside the cabinet folder.
#include "core/Logging.h"
#include "network/HttpRequest.h"
#include "network/UpdateInfo.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // The text as the HTTP layer makes it from a reply's bytes.
    const auto reply = textFromServerBytes (data, size);
    const juce::File downloads ("/nonexistent-fuzz/Downloads");
    const juce::File cabinets ("/nonexistent-fuzz/Cabinets");

    const auto update = parsePluginUpdateReply (reply, "Linux64", "vst", downloads);
    if (update.state != UpdateInfo::kNoUpdate && (update.downloadFile.getParentDirectory() != downloads ||
                                                  !isSafeDownloadName (update.downloadFile.getFileName())))
        std::abort();

    for (const auto& item : parseCabinetUpdateReply (reply, "https://127.0.0.1/packages/", cabinets))
        if (item.downloadFile.getParentDirectory() != cabinets || !isSafeDownloadName (item.downloadFile.getFileName()))
            std::abort();

    gsLogText.clear();
    return 0;
}
