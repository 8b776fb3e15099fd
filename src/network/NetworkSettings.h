// The settings every network request is built from, kept in one place: the
// built-in store root, the store's RSA public key for the account password,
// the CA file that verifies the servers, and the time-outs. Each has a default
// (the store root and the key from the build, VANDREL_STORE_ROOT and
// VANDREL_STORE_PUBLIC_KEY); the environment may override them for a run
// (VANDREL_STORE_ROOT, VANDREL_STORE_PUBLIC_KEY_FILE, VANDREL_CA_FILE), and
// tests replace them with setNetworkSettings. No secret is kept here: the key
// is a public one and the plug-in holds no private key.
#pragma once

#include <juce_core/juce_core.h>

struct NetworkSettings
{
    // The store root (an https address ending with "/").
    juce::String msStoreRoot;
    // The store's RSA public key as PEM text ("BEGIN PUBLIC KEY" or
    // "BEGIN RSA PUBLIC KEY"); empty: no password can be encrypted.
    juce::String msRsaPublicKeyPem;
    // A CA bundle file that verifies the servers' certificates; empty: the
    // system's bundle. Verification is never turned off.
    juce::String msCaFile;
    // Connection time-out of every request.
    int miConnectTimeoutMs = 10000;
    // Whole-request bound of the text requests (store API, services, update
    // script), so that no wait for them is unbounded.
    int miRequestTimeoutMs = 20000;
    // Whole-request bound of file downloads; 0: none (a stop still ends them).
    int miDownloadTimeoutMs = 0;
    // A download that moves fewer than miLowSpeedBytes per second for this
    // long is given up; 0: never.
    int miLowSpeedTimeMs = 30000;
    int miLowSpeedBytes = 1;
};

// A copy of the current settings (any thread).
NetworkSettings getNetworkSettings();

// Replaces the current settings (tests, and a host that configures the
// plug-in); any thread. Requests already running keep the copy they took.
void setNetworkSettings (const NetworkSettings& settings);

// The settings of the build and the environment, as a fresh process has them.
NetworkSettings getDefaultNetworkSettings();

// Restores the settings of the build and the environment.
void resetNetworkSettings();

// Sets the settings for a scope and restores the previous ones at its end.
class ScopedNetworkSettings
{
public:
    explicit ScopedNetworkSettings (const NetworkSettings& settings);
    ~ScopedNetworkSettings();

private:
    NetworkSettings mPrevious;

    JUCE_DECLARE_NON_COPYABLE (ScopedNetworkSettings)
};
