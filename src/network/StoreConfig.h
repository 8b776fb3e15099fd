// The process-wide store configuration: the three content-server addresses
// (cabinet packages, store previews, cabinet information), read on first use
// from "StoreConfig.xml" when it names all three, and empty otherwise. The
// first live processor creates it and the last one destroys it (gpStoreConfig
// is null in between runs of processors).
#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <mutex>

class StoreConfig
{
public:
    static void create();
    static void destroy();

    // Fills the addresses by type ("license-cabinet", "preview-cabinet",
    // "cabinet-info") from the "servers" element of "StoreConfig.xml" beside
    // the plug-in; later calls return at once once all three are known, and
    // read the file again until then.
    void loadServers();

    juce::String getCabinetPackageServer();
    juce::String getPreviewCabinetServer();
    juce::String getCabinetInfoServer();

    std::atomic<bool> mbLoaded{false};
    juce::String msCabinetPackageServer;
    juce::String msPreviewCabinetServer;
    juce::String msCabinetInfoServer;
    std::mutex mLock;
};

extern StoreConfig* gpStoreConfig;

// The store root built into the plug-in: a setting (VANDREL_STORE_ROOT at
// build time) whose value is never logged.
juce::String getBuiltInStoreRoot();

// "StoreConfig.xml" in the folder of the plug-in's library file.
juce::File getStoreConfigFile();
