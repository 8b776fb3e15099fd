#include "network/StoreConfig.h"

#include "core/Logging.h"
#include "platform/PluginLibrary.h"

#ifndef VANDREL_STORE_ROOT
#define VANDREL_STORE_ROOT "https://store.pellamar.com/"
#endif

StoreConfig* gpStoreConfig = nullptr;

juce::String getBuiltInStoreRoot()
{
    return VANDREL_STORE_ROOT;
}

juce::File getStoreConfigFile()
{
    return platform::getPluginLibraryFile().getParentDirectory().getChildFile ("StoreConfig.xml");
}

void StoreConfig::create()
{
    destroy();
    gpStoreConfig = new StoreConfig();
}

void StoreConfig::destroy()
{
    delete gpStoreConfig;
    gpStoreConfig = nullptr;
}

void StoreConfig::loadServers()
{
    if (mbLoaded)
        return;

    const std::lock_guard<std::mutex> lock (mLock);
    if (mbLoaded)
        return;

    // Without a usable "servers" element the addresses stay empty.
    // Not built yet: the services request to the store server in place of the file.
    const auto file = getStoreConfigFile();
    if (!file.existsAsFile())
        return;
    const auto document = juce::parseXML (file);
    if (document == nullptr)
        return;
    writeLogAlways (gsLogText, "   Custom Store server configuration used");

    const auto* servers = document->getChildByName ("servers");
    if (servers == nullptr)
        return;

    auto addressOf = [servers] (const char* type) -> juce::XmlElement*
    {
        for (auto* child : servers->getChildIterator())
            if (child->getStringAttribute ("type") == type)
                return child;
        return nullptr;
    };
    auto* info = addressOf ("cabinet-info");
    auto* package = addressOf ("license-cabinet");
    auto* preview = addressOf ("preview-cabinet");
    if (info == nullptr || package == nullptr || preview == nullptr)
        return;

    msCabinetInfoServer = info->getAllSubText().trim();
    msCabinetPackageServer = package->getAllSubText().trim();
    msPreviewCabinetServer = preview->getAllSubText().trim();
    mbLoaded =
        msCabinetInfoServer.isNotEmpty() && msCabinetPackageServer.isNotEmpty() && msPreviewCabinetServer.isNotEmpty();
}

juce::String StoreConfig::getCabinetPackageServer()
{
    loadServers();
    const std::lock_guard<std::mutex> lock (mLock);
    return msCabinetPackageServer;
}

juce::String StoreConfig::getPreviewCabinetServer()
{
    loadServers();
    const std::lock_guard<std::mutex> lock (mLock);
    return msPreviewCabinetServer;
}

juce::String StoreConfig::getCabinetInfoServer()
{
    loadServers();
    const std::lock_guard<std::mutex> lock (mLock);
    return msCabinetInfoServer;
}
