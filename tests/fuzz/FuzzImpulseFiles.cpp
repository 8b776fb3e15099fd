// Arbitrary bytes as a user impulse file: read as WAV, AIFF and .vur files
// through the loaders the impulse threads use, at host rates of both families
// and every alignment, and classified for the user impulse menu.
#include "cabinets/AudioImpulseFile.h"
#include "cabinets/ImpulseBank.h"
#include "cabinets/ImpulseRequest.h"
#include "cabinets/ImpulseResampler.h"
#include "cabinets/UserImpulseMenu.h"
#include "core/Logging.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
// The folder is made on the first call and reused for every later input; the millisecond time in
// its name keeps runs started at different moments apart.
const juce::File& fuzzFolder()
{
    static const juce::File folder = []
    {
        auto created = juce::File::getSpecialLocation (juce::File::tempDirectory)
                           .getChildFile ("vandrel-fuzz-impulse-" + juce::String (juce::Time::currentTimeMillis()));
        created.createDirectory();
        return created;
    }();
    return folder;
}

// A NaN or an infinity ends the process, so the fuzzer records the input as a crash.
void checkFinite (const std::vector<float>& samples)
{
    for (float v : samples)
        if (!std::isfinite (v))
            std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const juce::File& folder = fuzzFolder();
    // The first byte is both file content and selector: bit 0 picks the host rate, the remaining
    // bits modulo 3 the alignment. Byte 5 gives 44100 Hz and alignment 2; empty input counts as 0.
    const int pick = size > 0 ? data[0] : 0;
    std::vector<float> out ((size_t)audioimpulse::kOutputLength);

    for (const char* name : {"Fuzz.wav", "Fuzz.aiff"})
    {
        const auto file = folder.getChildFile (name);
        // A failed write skips the name, except for empty input, which still goes through the
        // loader.
        if (!file.replaceWithData (data, size) && size > 0)
            continue;
        ImpulseResampler resampler;
        const double rate = (pick & 1) != 0 ? 44100.0 : 96000.0;
        // The samples are checked only when the loader reports success.
        if (loadImpulseAudioFileAligned (resampler, file.getFullPathName(), out.data(), rate, (pick >> 1) % 3))
            checkFinite (out);
        userimpulsemenu::prefixForFile (file.getFullPathName());
        file.deleteFile();
    }

    const auto vur = folder.getChildFile ("Fuzz.vur");
    if (vur.replaceWithData (data, size) || size == 0)
    {
        userimpulsemenu::prefixForFile (vur.getFullPathName());
        // A new bank for each input keeps results from depending on earlier inputs; both cabinet
        // types below share it.
        ImpulseBank bank;
        ImpulseResampler resampler;
        resampler.init (96000.0, 88200.0, 1792, 1792);
        for (int type : {kCabTypeVurSpectral, kCabTypeVurSingle})
        {
            ImpulseRequest request;
            request.mCabinet.CabType = type;
            request.mCabinet.CabName = "Fuzz";
            request.mCabinet.CabPath = vur.getFullPathName();
            request.mbReload = true;
            bank.loadCabinetData (request, (pick & 1) != 0 ? 44100.0 : 96000.0, resampler);
        }
        vur.deleteFile();
    }

    gsLogText.clear();
    return 0;
}
