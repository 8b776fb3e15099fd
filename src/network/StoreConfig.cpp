/*
 * Works out the addresses at which the store is reached. Two separate paths read the configuration
 * file: composeStoreAddresses sets the shared address texts from "store-server" or the built-in
 * root, while loadServers fills the instance's content-server addresses from "servers" or the
 * services request. The getters run loadServers first and then copy their text under mLock, so a
 * call can wait for a network request and can return the empty text while loading has not
 * succeeded. create and destroy manage the single instance and take no lock.
 */
#include "network/StoreConfig.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "network/HttpRequest.h"
#include "network/NetworkSettings.h"
#include "platform/PluginLibrary.h"

StoreConfig* gpStoreConfig = nullptr;

namespace
{
// The text of a "servers" child, trimmed; an address that is not https is
// refused (logged, and taken as missing).
juce::String serverAddressOf (const juce::XmlElement& element)
{
    const auto address = element.getAllSubText().trim();
    // Missing and refused addresses both end up empty, which keeps loadServers from marking the
    // configuration as loaded.
    if (address.isEmpty() || isHttpsUrl (address))
        return address;
    writeLogAlways (gsLogText, "   Store server address refused (not https): %s",
                    describeReplyForLog (describeUrlForLog (address)).toRawUTF8());
    return {};
}

// The first child of servers whose "type" is exactly type.
const juce::XmlElement* serverOfType (const juce::XmlElement& servers, const char* type)
{
    // Only direct children are searched. The result points into the caller's document and is valid
    // only as long as that document lives.
    for (auto* child : servers.getChildIterator())
        if (child->getStringAttribute ("type") == type)
            return child;
    return nullptr;
}
} // namespace

juce::String getBuiltInStoreRoot()
{
    return getNetworkSettings().msStoreRoot;
}

juce::String getServicesRequestUrl()
{
    return getBuiltInStoreRoot() + "modules/pmLicenses/api.php?opt=services";
}

juce::File getStoreConfigFile()
{
    return platform::getPluginLibraryFile().getParentDirectory().getChildFile ("StoreConfig.xml");
}

void StoreConfig::create()
{
    // Removes an earlier instance first, so a repeated create does not leak it; pointers taken to
    // the old instance become invalid.
    destroy();
    gpStoreConfig = new StoreConfig();
}

void StoreConfig::destroy()
{
    delete gpStoreConfig;
    // Cleared so that a second destroy deletes null, which does nothing.
    gpStoreConfig = nullptr;
}

void StoreConfig::composeStoreAddresses()
{
    // The built-in root stands unless an https address replaces it: a missing file, unreadable XML
    // or an absent element all leave it in force.
    juce::String root = getBuiltInStoreRoot();
    juce::String extraParameters;

    const auto configFile = getStoreConfigFile();
    if (configFile.existsAsFile())
    {
        if (const auto document = juce::parseXML (loadTextFile (configFile)))
        {
            if (const auto* server = document->getChildByName ("store-server"))
            {
                // The text is used as it stands, blanks included; only an
                // https address is taken.
                const auto custom = server->getAllSubText();
                if (isHttpsUrl (custom.trim()))
                {
                    root = custom;
                    extraParameters = server->getStringAttribute ("url-extra-parameters");
                    // Line breaks of the text are kept in the address, not in the log.
                    juce::String line = "   Custom Store server configuration: " + describeReplyForLog (root, 1000);
                    if (extraParameters.isNotEmpty())
                        line << " with params:" << describeReplyForLog (extraParameters, 1000);
                    writeLogAlways (gsLogText, "%s", line.toRawUTF8());
                }
                else
                {
                    writeLogAlways (gsLogText, "   Custom Store server refused (not https): %s",
                                    describeReplyForLog (describeUrlForLog (custom)).toRawUTF8());
                }
            }
        }
    }

    gsStoreRootUrl.set (root);
    // Paths are appended with no separator, so the root must end in "/"; one ending in "store"
    // would give "storemodules/pmLicenses/".
    gsStoreModulesUrl.set (root + "modules/pmLicenses/");
    // The query is already opened by "?", so the extra parameters, and operations such as
    // "&opt=iul" later, are joined with "&". The file's parameters therefore need no leading "&".
    juce::String api = root + "modules/pmLicenses/api.php?device=obl&ver=" + gsVersionText;
    if (extraParameters.isNotEmpty())
        api << "&" << extraParameters;
    gsStoreApiUrl.set (api);
}

void StoreConfig::loadServers()
{
    // Quick way out without the lock, possible because mbLoaded is atomic. The second test, under
    // the lock, stops a thread that waited for another's load from repeating it.
    if (mbLoaded)
        return;

    // Held during the file read and the request, so other callers wait for the outcome instead of
    // sending requests of their own.
    const std::lock_guard<std::mutex> lock (mLock);
    if (mbLoaded)
        return;

    // document owns the tree that servers points into, so it must live to the end of the method.
    // It is replaced below only while servers is null.
    std::unique_ptr<juce::XmlElement> document;
    const juce::XmlElement* servers = nullptr;

    const auto file = getStoreConfigFile();
    if (file.existsAsFile())
    {
        document = juce::parseXML (loadTextFile (file));
        if (document != nullptr)
        {
            writeLogAlways (gsLogText, "   Custom Store server configuration used");
            servers = document->getChildByName ("servers");
        }
    }

    // Without "servers" in the file, the store announces them; always asked
    // at the built-in root.
    if (servers == nullptr)
    {
        const auto reply = httpGetText (getServicesRequestUrl());
        // This and the later early returns leave mbLoaded false, so the next call tries again.
        if (reply.isEmpty())
            return;
        document = parseSafeXml (reply);
        if (document == nullptr)
            return;
        servers = document->getChildByName ("servers");
        if (servers == nullptr)
            return;
    }

    const auto* info = serverOfType (*servers, "cabinet-info");
    const auto* package = serverOfType (*servers, "license-cabinet");
    const auto* preview = serverOfType (*servers, "preview-cabinet");
    // All three entries must be present before a member is changed, so an incomplete list leaves
    // the previous texts alone.
    if (info == nullptr || package == nullptr || preview == nullptr)
        return;

    msCabinetInfoServer = serverAddressOf (*info);
    msCabinetPackageServer = serverAddressOf (*package);
    msPreviewCabinetServer = serverAddressOf (*preview);
    // Set last, after the texts are in place. One refused address keeps it false although the
    // other two are already stored, so a getter may return those while later calls go on retrying.
    mbLoaded =
        msCabinetInfoServer.isNotEmpty() && msCabinetPackageServer.isNotEmpty() && msPreviewCabinetServer.isNotEmpty();
}

juce::String StoreConfig::getCabinetPackageServer()
{
    // Must run before the lock is taken: loadServers locks the same mutex, which is not recursive.
    loadServers();
    const std::lock_guard<std::mutex> lock (mLock);
    // The copy is made before the lock is released, so a retry on another thread cannot change the
    // text halfway through.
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
