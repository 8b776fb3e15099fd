// The plug-in library's own entry point, loaded as a host loads it.
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
using HostCallback = std::intptr_t (*) (void* effect, std::int32_t opcode, std::int32_t index, std::intptr_t value,
                                        void* ptr, float opt);
using EntryPoint = void* (*)(HostCallback);

constexpr std::int32_t kAudioMasterVersion = 1;
// Atomic, so the count holds even if the library calls back from another thread.
std::atomic<int> gHostCalls{0};

// Counts each call and answers zero whatever is asked, so the version question gets zero as well.
std::intptr_t versionZeroHost (void*, std::int32_t opcode, std::int32_t, std::intptr_t, void*, float)
{
    ++gHostCalls;
    return opcode == kAudioMasterVersion ? 0 : 0;
}

TEST (PluginEntry, AHostAnsweringVersionZeroGetsNoPluginAndNothingIsLogged)
{
    // The fresh root holds no "Pellamar" folder, so finding none at the end shows that the refused
    // load wrote nothing there.
    const auto root = testhelpers::useFreshDataRoot();
    juce::DynamicLibrary library;
    ASSERT_TRUE (library.open (VANDREL_PLUGIN_PATH)) << VANDREL_PLUGIN_PATH;
    auto entry = reinterpret_cast<EntryPoint> (library.getFunction ("VSTPluginMain"));
    ASSERT_NE (entry, nullptr);

    // Cleared after loading, so that the count covers the entry call alone.
    gHostCalls = 0;
    EXPECT_EQ (entry (&versionZeroHost), nullptr);
    EXPECT_EQ (gHostCalls.load(), 1); // only the version question
    EXPECT_FALSE (root.getChildFile ("Pellamar").exists());
}
} // namespace
