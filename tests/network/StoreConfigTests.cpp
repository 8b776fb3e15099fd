// The store addresses: how "StoreConfig.xml" beside the plug-in and the
// store's services reply give the three content servers (once per run, all
// three or none, https only), and how the store root and the API address are
// composed from the built-in root and the file's "store-server".
#include "support/StoreServerFixture.h"
#include "support/TestHelpers.h"

#include "core/ProcessWideObjects.h"
#include "network/StoreConfig.h"
#include "platform/PluginLibrary.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{
using storetest::LocalStoreServer;
using testhelpers::LogMark;

// Gives each test a plug-in folder of its own inside the server's work folder, and points the
// plug-in library path into it, so that "StoreConfig.xml" is looked for there.
class StoreConfigTest : public storetest::StoreServerTest
{
protected:
    void SetUp() override
    {
        StoreServerTest::SetUp();
        mPluginFolder = server().getWorkFolder().getChildFile ("plugin");
        mPluginFolder.createDirectory();
        // The library file is never created; its path only decides the folder in which the
        // configuration is looked for.
        platform::setPluginLibraryFileOverride (mPluginFolder.getChildFile ("Vandrel Orbalune.so"));
    }

    void TearDown() override
    {
        platform::setPluginLibraryFileOverride ({});
        StoreServerTest::TearDown();
    }

    juce::File configFile() const { return mPluginFolder.getChildFile ("StoreConfig.xml"); }

    // No value means no file at all, which is a different case from a file with unusable text.
    void writeConfig (const std::optional<juce::String>& text)
    {
        // Removes whatever has that name, a folder included, so each case starts from the same
        // state.
        configFile().deleteRecursively();
        if (text)
            configFile().replaceWithText (*text);
    }

    // The lines about the store configuration since the mark.
    static juce::StringArray configLines (const LogMark& mark)
    {
        // Keeps only the lines on this subject, so a test can compare the full list without being
        // upset by other log output.
        juce::StringArray lines;
        for (const auto& line : mark.lines())
            if (line.contains ("Store server"))
                lines.add (line);
        return lines;
    }

    juce::File mPluginFolder;
};

juce::String serversXml (const juce::String& children)
{
    return "<?xml version=\"1.0\"?><response><servers>" + children + "</servers></response>";
}

TEST_F (StoreConfigTest, TheServersComeFromTheFileOrElseFromTheStore)
{
    const auto base = server().getBaseUrl();
    // What the local server's services reply gives when a case sets nothing else, in the order
    // info, package, preview.
    const juce::StringArray announced{base + "cabinet-info/", base + "packages/", base + "previews/"};
    const auto fileServers = "<servers><a type=\"license-cabinet\">https://files.example/pkg/</a>"
                             "<b type=\"preview-cabinet\">\n  https://files.example/prev/ \n</b>"
                             "<c type=\"cabinet-info\"> https://files.example/<i>info</i>/</c></servers>";
    const juce::String customUsed = "   Custom Store server configuration used";

    struct Case
    {
        const char* label;
        std::optional<juce::String> file;
        std::function<void (LocalStoreServer&)> prepare;
        // Requests expected from the first loadServers() alone: 0 when the file supplies the
        // servers, otherwise 1.
        size_t servicesRequests;
        bool loaded;
        juce::StringArray addresses; // info, package, preview
        juce::StringArray lines;
    };
    const auto nothing = [] (LocalStoreServer&) {};
    // The inner lambda keeps its own copy of the XML, because it runs later, in the loop, when the
    // parameter is gone.
    const auto services = [] (juce::String xml)
    { return [xml] (LocalStoreServer& s) { s.writeDataFile ("services.xml", xml); }; };
    // Makes the services request itself go wrong, where the helper above changes only the content
    // of a good reply. The captured pointers are to string literals, so they stay valid.
    const auto fault = [] (const char* kind, const char* text, int status) {
        return [=] (LocalStoreServer& s) { s.addFault ({"api:services", kind, text, status}); };
    };

    // With a type missing, all three addresses stay empty. With all three types present but one
    // address blank or not https, that one is empty and the others are kept, yet the configuration
    // does not count as loaded. The type must match in letter case, and the first of two equal
    // types wins. A refused address is logged without its query, so "?login=someone" does not
    // reach the log.
    const Case cases[] = {
        {"no file", std::nullopt, nothing, 1, true, announced, {}},
        {"a file with servers",
         "<cfg>" + juce::String (fileServers) + "</cfg>",
         nothing,
         0,
         true,
         {"https://files.example/info/", "https://files.example/pkg/", "https://files.example/prev/"},
         {customUsed}},
        // The services request goes to the built-in root even when the file
        // points the store elsewhere.
        {"a file without servers",
         juce::String ("<cfg><store-server>https://127.0.0.1:9/</store-server></cfg>"),
         nothing,
         1,
         true,
         announced,
         {customUsed}},
        {"a file that does not parse", juce::String ("<cfg>") + fileServers, nothing, 1, true, announced, {}},
        {"servers with two of the three",
         std::nullopt,
         services (
             serversXml ("<s type=\"cabinet-info\">https://x/i/</s><s type=\"preview-cabinet\">https://x/p/</s>")),
         1,
         false,
         {"", "", ""},
         {}},
        {"a type in other letter case",
         std::nullopt,
         services (serversXml ("<s type=\"Cabinet-Info\">https://x/i/</s><s type=\"preview-cabinet\">https://x/p/</s>"
                               "<s type=\"license-cabinet\">https://x/l/</s>")),
         1,
         false,
         {"", "", ""},
         {}},
        {"two of a type",
         std::nullopt,
         services (
             serversXml ("<s type=\"cabinet-info\">https://first/</s><s type=\"cabinet-info\">https://second/</s>"
                         "<s type=\"preview-cabinet\">https://x/p/</s><s type=\"license-cabinet\">https://x/l/</s>")),
         1,
         true,
         {"https://first/", "https://x/l/", "https://x/p/"},
         {}},
        {"an address of blanks",
         std::nullopt,
         services (serversXml ("<s type=\"cabinet-info\"> \n </s><s type=\"preview-cabinet\">https://x/p/</s>"
                               "<s type=\"license-cabinet\">https://x/l/</s>")),
         1,
         false,
         {"", "https://x/l/", "https://x/p/"},
         {}},
        {"an address that is not https",
         std::nullopt,
         services (
             serversXml ("<s type=\"cabinet-info\">http://x/i/?login=someone</s>"
                         "<s type=\"preview-cabinet\">https://x/p/</s><s type=\"license-cabinet\">https://x/l/</s>")),
         1,
         false,
         {"", "https://x/l/", "https://x/p/"},
         {"   Store server address refused (not https): http://x/i/"}},
        {"an empty reply", std::nullopt, fault ("empty", "", 0), 1, false, {"", "", ""}, {}},
        {"a reply that does not parse",
         std::nullopt,
         fault ("body", "<response><servers>", 0),
         1,
         false,
         {"", "", ""},
         {}},
        {"a reply of false", std::nullopt, fault ("body", "false", 0), 1, false, {"", "", ""}, {}},
        {"a status 500", std::nullopt, fault ("status", "", 500), 1, false, {"", "", ""}, {}},
        {"a reply without servers",
         std::nullopt,
         fault ("body", "<response><other/></response>", 0),
         1,
         false,
         {"", "", ""},
         {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The server is shared by all the cases, so faults, the replaced reply and the request
        // list are cleared before prepare() sets up the new case. Clearing them afterwards would
        // undo it.
        server().clearFaults();
        // Without this the "services.xml" of an earlier case would answer in place of the server's
        // own reply.
        server().getDataFolder().getChildFile ("services.xml").deleteFile();
        server().clearRequests();
        writeConfig (c.file);
        c.prepare (server());

        // A new object for each case, because the loaded flag and the addresses live in it.
        StoreConfig config;
        const LogMark mark;
        config.loadServers();
        EXPECT_EQ (config.mbLoaded.load(), c.loaded);
        EXPECT_EQ (config.msCabinetInfoServer, c.addresses[0]);
        EXPECT_EQ (config.msCabinetPackageServer, c.addresses[1]);
        EXPECT_EQ (config.msPreviewCabinetServer, c.addresses[2]);
        // Also checks for silence: a case with an empty list must log nothing about the store
        // server.
        EXPECT_EQ (configLines (mark), c.lines);

        const auto requests = server().getRequestsTo ("api:services");
        ASSERT_EQ (requests.size(), c.servicesRequests);
        for (const auto& request : requests)
        {
            EXPECT_EQ (request.path, "/modules/pmLicenses/api.php");
            // The whole query: the device, the version and any extra parameters belong to the API
            // address and are not sent here.
            EXPECT_EQ (request.rawQuery, "opt=services");
        }

        // Loaded: never asked again; not loaded: the whole attempt again.
        config.getPreviewCabinetServer();
        config.loadServers();
        // A configuration that is not loaded has tried three times by now: the first
        // loadServers(), the getter, which loads on demand, and the second loadServers(), so 3 * 1
        // requests. A loaded one stays at its first count, 1 from the store or 0 from the file.
        const size_t again = c.loaded ? c.servicesRequests : 3 * c.servicesRequests;
        EXPECT_EQ (server().getRequestsTo ("api:services").size(), again);
    }
}

TEST_F (StoreConfigTest, AFolderOfThatNameIsNoFile)
{
    // A folder must be treated like a missing file: the servers come from the store and nothing is
    // logged about a custom configuration.
    configFile().createDirectory();
    StoreConfig config;
    const LogMark mark;
    // No loadServers() call comes before this, so the getter has to do the loading itself, with
    // the one request checked below.
    EXPECT_EQ (config.getCabinetInfoServer(), server().getBaseUrl() + "cabinet-info/");
    EXPECT_TRUE (configLines (mark).isEmpty());
    EXPECT_EQ (server().getRequestsTo ("api:services").size(), 1u);
}

TEST_F (StoreConfigTest, TheStoreAddressesAreComposedFromTheRootAndTheFile)
{
    struct Case
    {
        std::optional<juce::String> file;
        juce::String root;
        juce::String api;
        juce::StringArray lines;
    };
    const auto builtIn = server().getBaseUrl();
    // The part that follows the root in each API address; extra parameters from the file come
    // after it, joined with "&".
    const juce::String version = "modules/pmLicenses/api.php?device=obl&ver=4.4.4";
    // The root is joined exactly as written, so the file has to supply the final slash itself. An
    // empty parameter attribute adds nothing, not even an "&". A root that is not https, or a file
    // that does not parse, leaves the built-in root in use; the first is logged without its query,
    // the second is not logged.
    const Case cases[] = {
        {std::nullopt, builtIn, builtIn + version, {}},
        {"<cfg><store-server url-extra-parameters=\"a=1&amp;b=2\">https://r.invalid/</store-server></cfg>",
         "https://r.invalid/",
         "https://r.invalid/" + version + "&a=1&b=2",
         {"   Custom Store server configuration: https://r.invalid/ with params:a=1&b=2"}},
        {"<cfg><store-server url-extra-parameters=\"\">https://r.invalid</store-server></cfg>",
         "https://r.invalid",
         "https://r.invalid" + version,
         {"   Custom Store server configuration: https://r.invalid"}},
        // Blanks and line breaks stay in the address; the log line shows them escaped.
        {"<cfg><store-server>\n https://r.invalid/ </store-server></cfg>",
         "\n https://r.invalid/ ",
         "\n https://r.invalid/ " + version,
         {"   Custom Store server configuration: \\n https://r.invalid/ "}},
        {"<cfg><store-server url-extra-parameters=\"a=1\">http://r.invalid/?login=someone</store-server></cfg>",
         builtIn,
         builtIn + version,
         {"   Custom Store server refused (not https): http://r.invalid/"}},
        {"<cfg><store-server>ftp://r.invalid/</store-server></cfg>",
         builtIn,
         builtIn + version,
         {"   Custom Store server refused (not https): ftp://r.invalid/"}},
        {"<cfg><store-server>https://r.invalid/", builtIn, builtIn + version, {}},
    };

    // composeStoreAddresses() writes process-wide strings, so the root is kept to check at the end
    // that it was put back.
    const auto savedRoot = gsStoreRootUrl.get();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.value_or ("no file"));
        writeConfig (c.file);
        const LogMark mark;
        StoreConfig::composeStoreAddresses();
        EXPECT_EQ (gsStoreRootUrl.get(), c.root);
        // The modules address never has the version or the extra parameters, whatever the file
        // says.
        EXPECT_EQ (gsStoreModulesUrl.get(), c.root + "modules/pmLicenses/");
        EXPECT_EQ (gsStoreApiUrl.get(), c.api);
        EXPECT_EQ (configLines (mark), c.lines);
    }
    // Composing once more without a file puts the built-in addresses back; otherwise later tests
    // would inherit those of the last case.
    writeConfig (std::nullopt);
    StoreConfig::composeStoreAddresses();
    EXPECT_EQ (gsStoreRootUrl.get(), savedRoot);
}

TEST_F (StoreConfigTest, TheServicesRequestAlwaysUsesTheBuiltInRoot)
{
    // Checked before and after the file takes effect, so the second check shows that the new root
    // made no difference.
    EXPECT_EQ (getServicesRequestUrl(), server().getBaseUrl() + "modules/pmLicenses/api.php?opt=services");
    // A store root from the file changes the API address, not the services request.
    writeConfig (juce::String ("<cfg><store-server>https://127.0.0.1:9/</store-server></cfg>"));
    StoreConfig::composeStoreAddresses();
    EXPECT_EQ (getServicesRequestUrl(), server().getBaseUrl() + "modules/pmLicenses/api.php?opt=services");
    // Removing the file is not enough: the global addresses change only when they are composed
    // again.
    writeConfig (std::nullopt);
    StoreConfig::composeStoreAddresses();
}
} // namespace
