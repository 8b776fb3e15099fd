// The process-wide objects, defined here in the order in which they must be
// built when the library loads (and are destroyed in reverse when it unloads).
#include "core/ProcessWideObjects.h"

#include "cabinets/CabinetCatalogue.h"
#include "core/EventHandlers.h"
#include "core/EventLoopCaller.h"
#include "core/Logging.h"
#include "network/ConnectThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "ui/store/UsersInfoFile.h"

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
CurrentAccount gCurrentAccount;
juce::String gsLogText;
std::list<VandrelProcess*> gProcessorInstances;
ConnectThread gConnectThread;
SyncEventHandler gSyncEventHandler;
InternetInfosThread gInternetInfosThread;
DownloadUpdateThread gDownloadUpdateThread;
std::mutex gUserAccountMutex;
juce::Array<CabinetListItem> gFavouriteCabinets;
EventLoopCaller gEventLoopCaller;
