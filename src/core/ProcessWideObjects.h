// What exists in the process before any processor: the shared folder,
// server-address and account strings, the list of live processors and the
// counters that tell the first and the last instance. All are built when the
// library loads, in one place (ProcessWideObjects.cpp), in a fixed order, and
// are touched by processors on the message thread only, except the
// LockedStrings, which any thread may read. The folders, which the lower
// layers read too, are declared on their own (core/ProcessFolders.h).
#pragma once

#include "core/LockedString.h"
#include "core/ProcessFolders.h"

#include <atomic>
#include <list>

class VandrelProcess;

// Store account values sent with store requests.
extern LockedString gsRequestLogin;    // account e-mail, sent as "login"
extern LockedString gsRequestPassword; // plain password, encrypted before it is sent
extern LockedString gsRequestPwdR;     // encrypted password, sent as "pwdR"

// Store addresses, composed by every processor construction.
extern LockedString gsStoreRootUrl;
extern LockedString gsStoreModulesUrl;
extern LockedString gsStoreApiUrl;

// One entry per live processor, in creation order (message thread only).
extern std::list<VandrelProcess*> gProcessorInstances;
extern std::atomic<int> giNumOfInstancesRunning;

// Alignment of user audio impulses: 0 "Min. phase", 1 "Min. IR latency", 2 "Original".
extern std::atomic<int> giUserImpulseAlignMode;

// Set once the cryptographic library has been initialised for the process.
extern bool gbCryptoLibraryInitialised;

// The name of the users-file folder inside the maker folder.
extern const char* const gsUsersFolderName;
