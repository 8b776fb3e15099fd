// Test entry point: JUCE's GUI support is initialised once for the whole run,
// as the plug-in's entry point does, so the test thread is the message thread.
// Nothing a test does reaches beyond this machine: unless a test starts the
// local store server, the store is a closed port on the loopback address.
#include "network/NetworkSettings.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto settings = getNetworkSettings();
    settings.msStoreRoot = "https://127.0.0.1:9/";
    settings.miConnectTimeoutMs = 2000;
    settings.miRequestTimeoutMs = 5000;
    setNetworkSettings (settings);

    return RUN_ALL_TESTS();
}
