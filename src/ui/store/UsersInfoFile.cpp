#include "ui/store/UsersInfoFile.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"

const char* const gsUsersFileName = "UsersInfo.xfg";
UsersInfoFile* gpUsersInfoFile = nullptr;

namespace
{
// Reader codes.
constexpr int kNoUsersFile = 2;
constexpr int kNoDefaultUser = 12;
} // namespace

UsersInfoFile& UsersInfoFile::getInstance()
{
    static UsersInfoFile instance;
    gpUsersInfoFile = &instance;
    return instance;
}

UsersInfoFile::UsersInfoFile()
{
    const auto path = gsUsersFilePath.get();
    if (path.isNotEmpty())
        mFile = juce::File (path);
}

void UsersInfoFile::setFavourites (const juce::Array<CabinetListItem>& favourites)
{
    if (mpCurrentUser != nullptr)
        mpCurrentUser->favourites = favourites;
}

// No default user is read, even from an existing file.
bool readPrestashopInfosFile()
{
    // Not built yet: reading the accounts (the file is scrambled with a key derived from the machine).
    const std::lock_guard<std::mutex> lock (gUserAccountMutex);
    const auto path = gsUsersFilePath.get();
    const int code = (path.isEmpty() || !juce::File (path).existsAsFile()) ? kNoUsersFile : kNoDefaultUser;
    writeLog (gsLogText, 1, "readPrestashopInfosFile ret = %i", code);
    return false;
}

void logOutUser()
{
    {
        const std::lock_guard<std::mutex> lock (gUserAccountMutex);
        gCurrentAccount = {};
    }
    gsRequestLogin.set ({});
    gsRequestPassword.set ({});
    gsRequestPwdR.set ({});
    gInternetInfosThread.stopAndReset();
    gConnectThread.miRunStage = 0;
}
