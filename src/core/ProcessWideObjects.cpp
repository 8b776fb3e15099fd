// The process-wide objects, defined here in the order in which they must be
// built when the library loads (and are destroyed in reverse when it unloads).
#include "core/ProcessWideObjects.h"

#include "cabinets/CabinetCatalogue.h"
#include "core/EventHandlers.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "core/UserMessages.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/toolkit/AlertMessagePresenter.h"

namespace
{
// Every live processor takes a copy of the catalogue (its channels keep their
// cabinets, by name), gives it to its filter thread (rescanning when that asks
// for it) and makes its channels' browser items follow it. Message thread.
void handCatalogueToProcessors()
{
    for (auto* processor : gProcessorInstances)
    {
        processor->followCabinetCatalogue();
        {
            auto view = processor->mFilterThread.lockResults();
            if (processor->mFilterThread.setLocalCabinets (gOfficialCabinets))
                processor->mFilterThread.requestUpdate (false);
        }
        for (int c = 0; c < juce::jmin (processor->miNumChannels, kMaxChannels); ++c)
            processor->findCabSelectedToLoad (c);
    }
}

// What the lower layers call back into, installed once the objects above
// exist: the processors take each new catalogue, and user messages are shown
// in a message window.
struct ProcessWideHooks
{
    ProcessWideHooks()
    {
        setCatalogueHandOver (&handCatalogueToProcessors);
        setUserMessagePresenter (&presentAlertMessage);
    }

    ~ProcessWideHooks()
    {
        setUserMessagePresenter (nullptr);
        setCatalogueHandOver (nullptr);
    }
};
} // namespace

std::atomic<int> giNumOfInstancesRunning{0};
std::atomic<int> giUserImpulseAlignMode{1};
bool gbCryptoLibraryInitialised = false;
const char* const gsUsersFolderName = "Vendaria";

LockedString gsRequestLogin;
LockedString gsRequestPassword;
LockedString gsRequestPwdR;
LockedString gsStoreRootUrl;
LockedString gsStoreModulesUrl;
LockedString gsStoreApiUrl;
juce::Array<CabinetDescription> gCabinetList;
LockedString gsMakerFolder;
LockedString gsProductDataFolder;
LockedString gsCabinetDataFolder;
LockedString gsCacheFolder;
LockedString gsCabinetFolder;
LockedString gsUsersFolder;
LockedString gsCommonFilesFolder;
LockedString gsUsersFilePath;
juce::String gsUserFirstName;
juce::String gsUserLastName;
juce::String gsUserLogin;
juce::String gsUserPassword;
int giUserId = -1;
juce::String gsLogText;
std::list<VandrelProcess*> gProcessorInstances;
ConnectThread gConnectThread;
SyncEventHandler gSyncEventHandler;
InternetInfosThread gInternetInfosThread;
DownloadUpdateThread gDownloadUpdateThread;
std::mutex gAccountMutex;
juce::Array<CabinetListItem> gFavouriteCabinets;
EventLoopCaller gEventLoopCaller;

namespace
{
ProcessWideHooks gProcessWideHooks;
} // namespace
