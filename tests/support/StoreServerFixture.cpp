/*
 * Runs a local store server script as a child process and points the process-wide network settings
 * and store addresses at it until it is stopped. The two sides talk through files: the child
 * announces itself in server.json and logs requests to requests.jsonl, while this side hands it
 * faults, accounts, versions and data files. Start-up saves the settings it replaces, and the
 * destructor ends the child before putting them back and deleting the work folder. Accounts and
 * faults are kept in memory as full lists, and each change rewrites the whole file.
 */
#include "support/StoreServerFixture.h"

#include "core/ProcessWideObjects.h"
#include "network/StoreConfig.h"
#include "support/TestHelpers.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <map>

#include <unistd.h>

namespace storetest
{
namespace
{
    // The server's script: tools/storeserver beside this file's tree, unless
    // VANDREL_STORE_SERVER names another.
    juce::File findServerScript()
    {
        // A variable that is set but empty still counts as set; start() then finds no script at
        // that path and reports it.
        if (const char* custom = std::getenv ("VANDREL_STORE_SERVER"))
            return juce::File (juce::String::fromUTF8 (custom));
        // The three parent steps go from this source file to support, to tests, and to the folder
        // that holds tests and tools. The path is fixed at compile time, so the source tree has to
        // stay where it was built.
        return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory().getChildFile (
            "tools/storeserver/storeserver.py");
    }

    // Turns a JSON list of two-element lists into pairs, keeping order and repeated names, which
    // an object would lose. Anything that is not an array gives an empty result, and items of
    // another shape are skipped.
    std::vector<std::pair<juce::String, juce::String>> pairsOf (const juce::var& list)
    {
        std::vector<std::pair<juce::String, juce::String>> pairs;
        if (const auto* items = list.getArray())
            for (const auto& item : *items)
                if (const auto* pair = item.getArray(); pair != nullptr && pair->size() == 2)
                    pairs.emplace_back ((*pair)[0].toString(), (*pair)[1].toString());
        return pairs;
    }

    // Returns the first match, so for a=1 followed by a=2 the value of a is 1. The pointer leads
    // into pairs and lasts only as long as that vector is unchanged; nullptr means the name is
    // absent.
    const juce::String* findValue (const std::vector<std::pair<juce::String, juce::String>>& pairs,
                                   const juce::String& name)
    {
        for (const auto& [key, value] : pairs)
            if (key == name)
                return &value;
        return nullptr;
    }

    // JUCE writes the text to a temporary file and then moves it over the target, so a server
    // reading at that moment doesn't get half a file. The parent folder is made first because
    // control/ may not exist yet.
    bool writeAtomically (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        return file.replaceWithText (text, false, false, "\n");
    }
} // namespace

// An absent name and an empty value both give an empty string; hasQuery tells them apart.
juce::String RecordedRequest::queryValue (const juce::String& name) const
{
    const auto* value = findValue (query, name);
    return value != nullptr ? *value : juce::String();
}

juce::String RecordedRequest::formValue (const juce::String& name) const
{
    const auto* value = findValue (form, name);
    return value != nullptr ? *value : juce::String();
}

bool RecordedRequest::hasQuery (const juce::String& name) const
{
    return findValue (query, name) != nullptr;
}

struct LocalStoreServer::Impl
{
    juce::File workFolder;
    juce::ChildProcess process;
    // Set from the result of start(), so true means that the previous settings were saved and
    // replaced. stop() relies on this to know whether there is anything to restore.
    bool bRunning = false;
    int port = 0;
    juce::String baseUrl;
    juce::File caFile, privateKeyFile, dataFolder;
    juce::String publicKeyPem;
    NetworkSettings settings;

    // What the server changed, restored at the end.
    NetworkSettings previousSettings;
    juce::String previousRoot, previousModules, previousApi;

    // The complete set the server should apply, not just the latest addition, since writeFaults()
    // replaces the file with it.
    std::vector<Fault> faults;
    std::map<juce::String, juce::String> accounts;

    // Each failure return comes before the global settings are touched, so a failed start leaves
    // only a child process and a work folder for stop() to clear up.
    bool start()
    {
        const auto script = findServerScript();
        if (!script.existsAsFile())
        {
            ADD_FAILURE() << "no store server script at " << script.getFullPathName();
            return false;
        }

        workFolder = testhelpers::makeUniqueTempFolder ("vandrel-store-server-");
        if (!workFolder.isDirectory())
        {
            ADD_FAILURE() << "cannot make " << workFolder.getFullPathName();
            return false;
        }

        // The server ends with this process, also when it crashes.
        const juce::StringArray command{"/usr/bin/python3",
                                        "-B",
                                        script.getFullPathName(),
                                        "--work",
                                        workFolder.getFullPathName(),
                                        "--parent",
                                        juce::String (static_cast<int> (getpid()))};
        // Stream flags of 0 collect no output, so the child cannot stall on a full pipe that
        // nobody reads.
        if (!process.start (command, 0))
        {
            ADD_FAILURE() << "the store server did not start";
            return false;
        }

        // It writes server.json once it listens.
        const auto serverFile = workFolder.getChildFile ("server.json");
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        while (!serverFile.existsAsFile())
        {
            // Checking the process as well as the clock ends the wait at once when the script
            // exits early, instead of after the full 30 seconds.
            if (!process.isRunning() || juce::Time::getMillisecondCounter() > deadline)
            {
                ADD_FAILURE() << "the store server did not come up: "
                              << workFolder.getChildFile ("server-error.txt").loadFileAsString();
                return false;
            }
            juce::Thread::sleep (10);
        }

        // Text that doesn't parse gives a void var, whose properties all fall back to the defaults
        // here. The port then stays 0 and the check below catches it.
        const auto info = juce::JSON::parse (serverFile.loadFileAsString());
        port = static_cast<int> (info.getProperty ("port", 0));
        baseUrl = info.getProperty ("base_url", {}).toString();
        caFile = juce::File (info.getProperty ("ca_file", {}).toString());
        privateKeyFile = juce::File (info.getProperty ("rsa_private_key_file", {}).toString());
        dataFolder = juce::File (info.getProperty ("data_dir", {}).toString());
        publicKeyPem = juce::File (info.getProperty ("rsa_public_key_file", {}).toString()).loadFileAsString();
        if (port <= 0 || baseUrl.isEmpty() || publicKeyPem.isEmpty())
        {
            ADD_FAILURE() << "unreadable server.json: " << serverFile.loadFileAsString();
            return false;
        }

        // These have to be read before setNetworkSettings() and composeStoreAddresses() below
        // replace them.
        previousSettings = getNetworkSettings();
        previousRoot = gsStoreRootUrl.get();
        previousModules = gsStoreModulesUrl.get();
        previousApi = gsStoreApiUrl.get();

        // Starting from the current settings keeps every field that the server has no say in.
        settings = previousSettings;
        settings.msStoreRoot = baseUrl;
        settings.msCaFile = caFile.getFullPathName();
        settings.msRsaPublicKeyPem = publicKeyPem;
        settings.miConnectTimeoutMs = 2000;
        settings.miRequestTimeoutMs = 5000;
        setNetworkSettings (settings);
        StoreConfig::composeStoreAddresses();
        return true;
    }

    // Can be called more than once: the constructor calls it after a failed start and the
    // destructor calls it again, when there is nothing left to do.
    void stop()
    {
        // Destroying a juce::ChildProcess doesn't end the process, so it is killed here. Waiting
        // for it also keeps it from writing into the work folder while that is being deleted.
        if (process.isRunning())
        {
            process.kill();
            process.waitForProcessToFinish (5000);
        }
        if (bRunning)
        {
            setNetworkSettings (previousSettings);
            gsStoreRootUrl.set (previousRoot);
            gsStoreModulesUrl.set (previousModules);
            gsStoreApiUrl.set (previousApi);
            bRunning = false;
        }
        if (workFolder.isDirectory())
            workFolder.deleteRecursively();
    }

    void writeFaults()
    {
        juce::Array<juce::var> list;
        for (const auto& fault : faults)
        {
            // The object is reference counted; the var made from it below takes ownership, so
            // there is no delete.
            auto* object = new juce::DynamicObject();
            object->setProperty ("route", fault.route);
            object->setProperty ("kind", fault.kind);
            object->setProperty ("text", fault.text);
            object->setProperty ("status", fault.status);
            object->setProperty ("delay_ms", fault.delayMs);
            object->setProperty ("chunk_bytes", fault.chunkBytes);
            object->setProperty ("times", fault.times);
            list.add (juce::var (object));
        }
        // With no faults this writes an empty array, which is how clearFaults() takes back earlier
        // ones.
        writeAtomically (workFolder.getChildFile ("control/faults.json"), juce::JSON::toString (juce::var (list)));
    }

    // Replaces whatever accounts.json held, so after the first setAccount() only accounts set
    // through this object remain in it.
    void writeAccounts()
    {
        auto* object = new juce::DynamicObject();
        for (const auto& [login, password] : accounts)
            object->setProperty (login, password);
        writeAtomically (dataFolder.getChildFile ("accounts.json"), juce::JSON::toString (juce::var (object)));
    }
};

LocalStoreServer::LocalStoreServer() : mpImpl (std::make_unique<Impl>())
{
    mpImpl->bRunning = mpImpl->start();
    if (!mpImpl->bRunning)
        mpImpl->stop();
}

LocalStoreServer::~LocalStoreServer()
{
    mpImpl->stop();
}

// Unlike bRunning alone, this turns false when the child exits in the middle of a test.
bool LocalStoreServer::isRunning() const
{
    return mpImpl->bRunning && mpImpl->process.isRunning();
}

int LocalStoreServer::getPort() const
{
    return mpImpl->port;
}

juce::String LocalStoreServer::getBaseUrl() const
{
    return mpImpl->baseUrl;
}

// The path is appended directly, so the base_url given by the server has to end in a slash; the
// same holds for the two addresses below.
juce::String LocalStoreServer::getCabinetInfoServer() const
{
    return mpImpl->baseUrl + "cabinet-info/";
}

juce::String LocalStoreServer::getCabinetPackageServer() const
{
    return mpImpl->baseUrl + "packages/";
}

juce::String LocalStoreServer::getPreviewCabinetServer() const
{
    return mpImpl->baseUrl + "previews/";
}

juce::File LocalStoreServer::getWorkFolder() const
{
    return mpImpl->workFolder;
}

juce::File LocalStoreServer::getDataFolder() const
{
    return mpImpl->dataFolder;
}

juce::File LocalStoreServer::getCaFile() const
{
    return mpImpl->caFile;
}

juce::File LocalStoreServer::getRsaPrivateKeyFile() const
{
    return mpImpl->privateKeyFile;
}

juce::String LocalStoreServer::getRsaPublicKeyPem() const
{
    return mpImpl->publicKeyPem;
}

const NetworkSettings& LocalStoreServer::getSettings() const
{
    return mpImpl->settings;
}

juce::File LocalStoreServer::writeDataFile (const juce::String& relativePath, const juce::MemoryBlock& content)
{
    const auto file = mpImpl->dataFolder.getChildFile (relativePath);
    file.getParentDirectory().createDirectory();
    // The temporary file sits beside its target, so the final move stays within one folder and
    // replaces the old content in one step.
    juce::TemporaryFile temporary (file);
    // A failed write fails the test without stopping it, and the file is returned all the same.
    if (!temporary.getFile().replaceWithData (content.getData(), content.getSize()) ||
        !temporary.overwriteTargetFileWithTemporary())
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return file;
}

juce::File LocalStoreServer::writeDataFile (const juce::String& relativePath, const juce::String& text)
{
    const auto file = mpImpl->dataFolder.getChildFile (relativePath);
    if (!writeAtomically (file, text))
        ADD_FAILURE() << "cannot write " << file.getFullPathName();
    return file;
}

// Setting a login again replaces its password.
void LocalStoreServer::setAccount (const juce::String& login, const juce::String& password)
{
    mpImpl->accounts[login] = password;
    mpImpl->writeAccounts();
}

void LocalStoreServer::removeAccounts()
{
    mpImpl->accounts.clear();
    mpImpl->writeAccounts();
}

// All three values are written at each call; none is carried over from an earlier one.
void LocalStoreServer::setVersions (const juce::String& gbv, const juce::String& gcv, const juce::String& gmv)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("gbv", gbv);
    object->setProperty ("gcv", gcv);
    object->setProperty ("gmv", gmv);
    writeAtomically (mpImpl->dataFolder.getChildFile ("versions.json"), juce::JSON::toString (juce::var (object)));
}

void LocalStoreServer::addFault (const Fault& fault)
{
    mpImpl->faults.push_back (fault);
    mpImpl->writeFaults();
}

void LocalStoreServer::clearFaults()
{
    mpImpl->faults.clear();
    mpImpl->writeFaults();
}

// Reads the log afresh at each call, so the result is a snapshot in the order of the lines and
// doesn't grow with later requests.
std::vector<RecordedRequest> LocalStoreServer::getRequests() const
{
    std::vector<RecordedRequest> requests;
    juce::StringArray lines;
    lines.addLines (mpImpl->workFolder.getChildFile ("requests.jsonl").loadFileAsString());
    for (const auto& line : lines)
    {
        if (line.trim().isEmpty())
            continue;
        // A line that doesn't parse still yields an entry, with its fields empty.
        const auto entry = juce::JSON::parse (line);
        RecordedRequest request;
        request.method = entry.getProperty ("method", {}).toString();
        request.path = entry.getProperty ("path", {}).toString();
        request.route = entry.getProperty ("route", {}).toString();
        request.rawQuery = entry.getProperty ("raw_query", {}).toString();
        request.query = pairsOf (entry.getProperty ("query", {}));
        request.form = pairsOf (entry.getProperty ("form", {}));
        if (auto* headers = entry.getProperty ("headers", {}).getDynamicObject())
            for (const auto& property : headers->getProperties())
                request.headers.set (property.name.toString(), property.value.toString());
        requests.push_back (std::move (request));
    }
    return requests;
}

// Compares the route recorded by the server, not the request path.
std::vector<RecordedRequest> LocalStoreServer::getRequestsTo (const juce::String& route) const
{
    std::vector<RecordedRequest> matching;
    for (auto& request : getRequests())
        if (request.route == route)
            matching.push_back (std::move (request));
    return matching;
}

void LocalStoreServer::clearRequests()
{
    // The server appends; emptying the file in place keeps its handle valid.
    mpImpl->workFolder.getChildFile ("requests.jsonl").replaceWithText ({});
}

// Decrypts one RSA block with the server's private key. The content of plain means something only
// when this returns true, as it may already have been resized before a failure.
bool LocalStoreServer::decryptsBlock (const juce::MemoryBlock& block, juce::MemoryBlock& plain) const
{
    const auto pem = mpImpl->privateKeyFile.loadFileAsString().toStdString();
    // The BIO reads straight from pem without copying it, so pem has to outlive it; locals are
    // destroyed in reverse order, which ensures that.
    std::unique_ptr<BIO, decltype (&BIO_free)> bio (BIO_new_mem_buf (pem.data(), static_cast<int> (pem.size())),
                                                    &BIO_free);
    if (bio == nullptr)
        return false;
    std::unique_ptr<EVP_PKEY, decltype (&EVP_PKEY_free)> key (
        PEM_read_bio_PrivateKey (bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (key == nullptr)
        return false;
    std::unique_ptr<EVP_PKEY_CTX, decltype (&EVP_PKEY_CTX_free)> context (
        EVP_PKEY_CTX_new_from_pkey (nullptr, key.get(), nullptr), &EVP_PKEY_CTX_free);
    if (context == nullptr || EVP_PKEY_decrypt_init (context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding (context.get(), RSA_PKCS1_PADDING) != 1)
        return false;

    const auto* input = static_cast<const unsigned char*> (block.getData());
    size_t length = 0;
    // Without an output buffer this call only reports the largest size the result can have.
    if (EVP_PKEY_decrypt (context.get(), nullptr, &length, input, block.getSize()) != 1)
        return false;
    plain.setSize (length);
    if (EVP_PKEY_decrypt (context.get(), static_cast<unsigned char*> (plain.getData()), &length, input,
                          block.getSize()) != 1)
        return false;
    // The second call sets length to the real size, which is smaller once the padding is gone; for
    // a 64-byte block at most 53 bytes remain.
    plain.setSize (length);
    return true;
}

// Reverses a password sent as lowercase hex blocks placed one after another. An empty result
// stands for malformed input or a failed block, and also for an empty password.
juce::String LocalStoreServer::decryptPwdR (const juce::String& pwdR) const
{
    // Two hex digits make a byte, so a block is 64 bytes, the length of one RSA block under a
    // 512-bit key. A pwdR of 256 digits is cut at 0 and 128 and gives two blocks.
    constexpr int blockHexDigits = 128;
    if (pwdR.isEmpty() || pwdR.length() % blockHexDigits != 0 || !pwdR.containsOnly ("0123456789abcdef"))
        return {};

    juce::MemoryBlock password;
    for (int start = 0; start < pwdR.length(); start += blockHexDigits)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (pwdR.substring (start, start + blockHexDigits));
        juce::MemoryBlock plain;
        if (!decryptsBlock (block, plain))
            return {};
        password.append (plain.getData(), plain.getSize());
    }
    // The bytes are decoded only after all blocks are joined, because a multi-byte UTF-8 character
    // may be split across two blocks.
    return juce::String::fromUTF8 (static_cast<const char*> (password.getData()),
                                   static_cast<int> (password.getSize()));
}

// Each test gets a server of its own, so requests, accounts and faults don't carry over. The fatal
// assertion keeps the test body from running without a server.
void StoreServerTest::SetUp()
{
    mpServer = std::make_unique<LocalStoreServer>();
    ASSERT_TRUE (mpServer->isRunning());
}

// GoogleTest calls this even after a fatal failure in SetUp, and destroying the server restores
// the network settings for the next test.
void StoreServerTest::TearDown()
{
    mpServer.reset();
}
} // namespace storetest
