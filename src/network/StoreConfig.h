// The process-wide store configuration: the three content-server addresses
// (cabinet packages, store previews, cabinet information), obtained once per
// run on first use from the "servers" element of "StoreConfig.xml" beside the
// plug-in, or else from the store's services request. Every address must be
// https; one that is not is refused and logged. The first live processor
// creates it and the last one destroys it (gpStoreConfig is null in between).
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
    // "cabinet-info") from the file's "servers", or else from the services
    // request (a synchronous GET within the request time-out); later calls
    // return at once once all three are known, and try again until then.
    void loadServers();

    // Composes gsStoreRootUrl, gsStoreModulesUrl and gsStoreApiUrl from the
    // built-in root and the file's "store-server" (an address that is not
    // https is refused and logged); every processor does it when it is built.
    static void composeStoreAddresses();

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

// The built-in store root: the network settings' store root.
juce::String getBuiltInStoreRoot();

// The services request: the built-in root + "modules/pmLicenses/api.php?opt=services".
juce::String getServicesRequestUrl();

// "StoreConfig.xml" in the folder of the plug-in's library file.
juce::File getStoreConfigFile();
