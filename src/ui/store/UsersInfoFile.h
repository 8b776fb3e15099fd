// The local users file of stored store accounts with their favourites, and
// the account the process signs in with. So far only the current user in
// memory and the file's path exist: the file is neither read nor written. One
// process-wide object, created on first use and kept for the life of the
// library.
#pragma once

#include "cabinets/CabinetDescription.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

// One stored account.
struct UserForm
{
    juce::int64 id = 0;
    juce::String firstName;
    juce::String lastName;
    juce::String login;
    juce::String password;                   // in its stored form
    juce::Array<CabinetListItem> favourites; // name, type and path filled
};

// Not built yet: reading and writing the users file (its accounts and favourites, scrambled).
class UsersInfoFile
{
public:
    static UsersInfoFile& getInstance();

    // The user whose account and favourites the process uses, or null.
    UserForm* getCurrentUser() const { return mpCurrentUser.get(); }
    void setCurrentUser (std::unique_ptr<UserForm> user) { mpCurrentUser = std::move (user); }
    void deleteCurrentUser() { mpCurrentUser.reset(); }

    // Replaces the current user's favourites (nothing without a current user).
    void setFavourites (const juce::Array<CabinetListItem>& favourites);

    juce::File getFile() const { return mFile; }

private:
    UsersInfoFile();

    std::unique_ptr<UserForm> mpCurrentUser;
    juce::File mFile;

    JUCE_DECLARE_NON_COPYABLE (UsersInfoFile)
};

// The object once it exists, else null.
extern UsersInfoFile* gpUsersInfoFile;

// The signed-in account's values, guarded by gUserAccountMutex.
struct CurrentAccount
{
    juce::String firstName;
    juce::String lastName;
    juce::String login;
    juce::String password;
};
extern CurrentAccount gCurrentAccount;
extern std::mutex gUserAccountMutex;

// The users file's name inside gsUsersFolder.
extern const char* const gsUsersFileName;

// Meant to read the default user of the users file into the current account
// and into gsRequestLogin and gsRequestPassword. It reads nothing yet: it logs
// "readPrestashopInfosFile ret = <code>" (2 no file, 12 no default user) and
// returns false.
bool readPrestashopInfosFile();

// Clears the stored account and the request values, stops and resets the
// store information worker and resets the sign-in worker's run stage.
void logOutUser();
