// The local store server for the network and store tests: the project's own
// HTTPS server (tools/storeserver, Python 3) started as a child process on
// 127.0.0.1 with a random port, a throwaway CA and server certificate and a
// per-run RSA key pair. While a LocalStoreServer lives, the network settings
// point at it (store root, CA file, RSA public key, short time-outs) and the
// store addresses are composed from it; its destructor stops the server and
// restores the settings, also when a test fails.
//
// The server serves demo data from getDataFolder() (files written here by the
// tests with the project's fixture writers), records every request, and
// applies the faults set with addFault. See /work/notes/net-contract.md.
#pragma once

#include "network/NetworkSettings.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace storetest
{
// One request as the server saw it.
struct RecordedRequest
{
    juce::String method;                                      // "GET", "POST", "HEAD"
    juce::String path;                                        // without the query, not decoded
    juce::String route;                                       // "api:<opt>" for the store API, else the path
    std::vector<std::pair<juce::String, juce::String>> query; // decoded, in order
    std::vector<std::pair<juce::String, juce::String>> form;  // decoded POST fields, in order
    juce::StringPairArray headers;                            // names in lower case
    juce::String rawQuery;                                    // as sent

    // The first value of a query parameter or form field, empty when absent.
    juce::String queryValue (const juce::String& name) const;
    juce::String formValue (const juce::String& name) const;
    bool hasQuery (const juce::String& name) const;
};

// A fault applied to the requests whose route matches (a glob: "api:iul",
// "api:*", "/previews/*"). Several faults on one route all apply.
struct Fault
{
    Fault (juce::String routeToMatch, juce::String faultKind, juce::String faultText = {}, int faultStatus = 0,
           int faultDelayMs = 0, int faultChunkBytes = 0, int faultTimes = -1)
        : route (std::move (routeToMatch)), kind (std::move (faultKind)), text (std::move (faultText)),
          status (faultStatus), delayMs (faultDelayMs), chunkBytes (faultChunkBytes), times (faultTimes)
    {
    }

    juce::String route;
    // "body": reply with text (200 unless status is set); "empty": 200 with no
    // body; "status": that status with a short body; "no-last-modified";
    // "last-modified": that text as the header; "unknown-length": no
    // Content-Length, the connection closed after the body; "zero-length":
    // "Content-Length: 0" and no body; "truncated": the full Content-Length,
    // half the body, then the connection closed; "delay": wait delayMs before
    // answering; "slow": the body in pieces of chunkBytes with delayMs between;
    // "redirect": that status (302) with text as the Location.
    juce::String kind;
    juce::String text;
    int status = 0;
    int delayMs = 0;
    int chunkBytes = 0;
    int times = -1; // how many matching requests it applies to; -1 all
};

class LocalStoreServer
{
public:
    // Starts the server and waits until it listens (gtest failure when it
    // does not); then points the network settings and store addresses at it.
    LocalStoreServer();
    ~LocalStoreServer();

    bool isRunning() const;
    int getPort() const;
    // "https://127.0.0.1:<port>/", the store root.
    juce::String getBaseUrl() const;
    // The content servers the services request announces.
    juce::String getCabinetInfoServer() const;    // <base>cabinet-info/
    juce::String getCabinetPackageServer() const; // <base>packages/
    juce::String getPreviewCabinetServer() const; // <base>previews/

    juce::File getWorkFolder() const;
    // Files here are served under the same relative path.
    juce::File getDataFolder() const;
    juce::File getCaFile() const;
    juce::File getRsaPrivateKeyFile() const;
    juce::String getRsaPublicKeyPem() const;

    // Writes a data file (parent folders made), replacing it.
    juce::File writeDataFile (const juce::String& relativePath, const juce::MemoryBlock& content);
    juce::File writeDataFile (const juce::String& relativePath, const juce::String& text);

    // Accounts "&opt=iul" accepts (the server decrypts pwdR with the private key).
    void setAccount (const juce::String& login, const juce::String& password);
    void removeAccounts();
    // Replies of "&opt=gbv", "&opt=gcv", "&opt=gmv" (raw text; defaults "4.4.4", "1.0.0", "1.0.0").
    void setVersions (const juce::String& gbv, const juce::String& gcv, const juce::String& gmv);

    void addFault (const Fault& fault);
    void clearFaults();

    // Every request since the start or the last clearRequests, oldest first.
    std::vector<RecordedRequest> getRequests() const;
    std::vector<RecordedRequest> getRequestsTo (const juce::String& route) const;
    void clearRequests();

    // The password a "pwdR" value carries (hex of cipher blocks); empty when
    // any block fails to decrypt.
    juce::String decryptPwdR (const juce::String& pwdR) const;
    // Whether one cipher block decrypts (PKCS#1 v1.5) with the private key.
    bool decryptsBlock (const juce::MemoryBlock& block, juce::MemoryBlock& plain) const;

    // The settings the server set, to vary a copy in a test.
    const NetworkSettings& getSettings() const;

private:
    struct Impl;
    std::unique_ptr<Impl> mpImpl;

    JUCE_DECLARE_NON_COPYABLE (LocalStoreServer)
};

// A test with a fresh server for each case (server()).
class StoreServerTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    LocalStoreServer& server() { return *mpServer; }
    const LocalStoreServer& server() const { return *mpServer; }

private:
    std::unique_ptr<LocalStoreServer> mpServer;
};
} // namespace storetest
