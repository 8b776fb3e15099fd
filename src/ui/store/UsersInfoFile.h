// The local users file: the store accounts that have signed in on this
// computer, the favourite cabinets of each, and the account signed in
// automatically when a processor starts (the default user). One file in the
// users folder, shared by every instance of the process and by later runs,
// and one process-wide object that knows its place, the current user and the
// default user last read. Everything here runs on the message thread.
//
// The content is an XML document:
//   <UsersInfo>
//     <DefaultUser Email="..." Password="(stored form)"/>   only while an account signs in by itself
//     <UsersForm>
//       <UserForm ID="0" Login="..." FirstName="..." LastName="...">
//         <FavList><Fav name="..." type="0" user_path="(user impulses on the computer only)"/></FavList>
//       </UserForm>
//     </UsersForm>
//   </UsersInfo>
// It is written sealed (AES-256-GCM, UsersFileCipher.h) under a random key
// kept in its own file beside it, both readable by their owner only, in a
// folder of mode 0700. Files of earlier versions, the hexadecimal text of the
// document combined with a key derived from the machine, are still read and
// are written sealed at the next save. A file that cannot be read is moved
// aside under a time-stamped name, never deleted.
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
    juce::String password; // in its stored form (makeStoredPassword)
    juce::Array<CabinetListItem> favourites;
};

// The account record that is saved: built from the account values below.
class UserAccount
{
public:
    UserAccount (const juce::String& firstName, const juce::String& lastName, const juce::String& login,
                 const juce::String& password, int id);

    // The signed-in account as the process-wide values hold it.
    static UserAccount fromAccountValues();

    // Writes the account into the users file (the id is not written): 13
    // written, 14 not written.
    int save() const;

    juce::String msFirstName;
    juce::String msLastName;
    juce::String msLogin;
    juce::String msPassword; // plain
    int miId = -1;
};

class UsersInfoFile
{
public:
    // Status codes of the operations.
    static constexpr int kCurrentUserCopied = 0;
    static constexpr int kNoDefaultUserInFile = 1;
    static constexpr int kNoUsersFile = 2;
    static constexpr int kUnreadableFile = 3;
    static constexpr int kDefaultUserRead = 4;
    static constexpr int kDefaultUserSelected = 5;
    static constexpr int kDefaultUserNotFound = 6;
    static constexpr int kUserSelected = 8;
    static constexpr int kUserNotFound = 9;
    static constexpr int kUserIncomplete = 10;
    static constexpr int kNoDefaultUser = 12;
    static constexpr int kWritten = 13;
    static constexpr int kNotWritten = 14;

    // The most bytes a users file may have; a larger one counts as unreadable.
    static constexpr juce::int64 kMaxFileSize = 4 * 1024 * 1024;

    // The process-wide object, created on first use. It follows the users
    // file path of the process (gsUsersFilePath), which a processor sets.
    static UsersInfoFile& getInstance();

    // Reads the default user of the file: 1 none, 2 no file, 3 unreadable
    // (moved aside), 4 read.
    int openXfgs();

    // Makes the user with this login (letter case ignored) the current one:
    // 2 no file, 3 unreadable (moved aside), 8 selected, 9 no such user, 10
    // its record lacks a name. The password is taken as it is when
    // passwordIsStored, else turned into its stored form.
    int selectUser (const juce::String& login, const juce::String& password, bool passwordIsStored);

    // Copies the current user, or makes the file's default user the current
    // one and copies it: 0, 5 copied; 2, 3, 6, 10, 12 nothing copied.
    int initUser (UserForm& out);

    // Writes the account into the file: the default user as giUserAsDefault
    // says, the user's record with its names and, while the user is the
    // current one, its favourites. 13 written, 14 not written.
    int saveCurrentUser (const juce::String& login, const juce::String& plainPassword, const juce::String& firstName,
                         const juce::String& lastName);

    // Replaces the current user's favourites; without a current user nothing
    // changes (the file keeps every stored list).
    void setFavourites (const juce::Array<CabinetListItem>& favourites);

    // The user whose account and favourites the process uses, or null.
    UserForm* getCurrentUser() const { return mpCurrentUser.get(); }
    void setCurrentUser (std::unique_ptr<UserForm> user) { mpCurrentUser = std::move (user); }
    // Releases the current user (log-out, the last processor's end).
    void deleteCurrentUser() { mpCurrentUser.reset(); }

    // The default user last read by openXfgs (password in its stored form).
    juce::String getDefaultEmail() const { return msDefaultEmail; }
    juce::String getDefaultPassword() const { return msDefaultPassword; }

    juce::File getFile() const { return mFile; }
    // The sealing key's file, beside the users file.
    juce::File getKeyFile() const;

    // The document in a users file's content, sealed (with sealKey, when
    // given) or of an earlier version; null when none reads.
    static std::unique_ptr<juce::XmlElement> readContent (const juce::MemoryBlock& content,
                                                          const juce::MemoryBlock* sealKey);

    // Fills the user from the document's record of this login (letter case
    // ignored): its id, names and, when it has a list, favourites. 8 found,
    // 9 no such record, 10 the record lacks a name (the user unchanged).
    static int readUser (const juce::XmlElement& document, const juce::String& login, UserForm& user);

private:
    UsersInfoFile();

    enum class Load
    {
        noFile,
        unreadable,
        document
    };
    // Loads and reads the file; an unreadable one is moved aside.
    Load loadDocument (std::unique_ptr<juce::XmlElement>& document);
    bool hasFile() const;
    bool readKey (juce::MemoryBlock& key) const;
    bool writeKey (juce::MemoryBlock& key) const;
    void moveAside (const juce::File& file) const;

    std::unique_ptr<UserForm> mpCurrentUser;
    juce::File mFile;
    juce::String msDefaultEmail;
    juce::String msDefaultPassword;

    JUCE_DECLARE_NON_COPYABLE (UsersInfoFile)
};

// The object once it exists, else null.
extern UsersInfoFile* gpUsersInfoFile;

// The users file's name inside gsUsersFolder, and its key file's.
extern const char* const gsUsersFileName;
extern const char* const gsUsersKeyFileName;

// Whether the signed-in account is the file's default user: 0 undecided, 1
// not, 2 it is. Saves act on it.
extern int giUserAsDefault;

// Sets giUserAsDefault to 2 (remember) or 1 and logs it.
void setUserAsDefault (bool remember);

// The signed-in store account (empty, id -1, when there is none). Filled
// from the users file when a processor is built, replaced by a store login,
// emptied by the log-out; gAccountMutex is held while they are filled or
// emptied. The request values (gsRequestLogin, ...) follow them.
extern juce::String gsUserFirstName;
extern juce::String gsUserLastName;
extern juce::String gsUserLogin;
extern juce::String gsUserPassword; // plain, only while an account is signed in
extern int giUserId;
extern std::mutex gAccountMutex;

// The keys of the file's two scrambles of earlier versions, settings with
// their defaults: the password key (12 characters: letters, digits, "_")
// and the content key used when the machine has no identifier (32
// lower-case hexadecimal digits).
juce::String getUsersPasswordKey();
void setUsersPasswordKey (const juce::String& key);
juce::String getUsersFallbackContentKey();
void setUsersFallbackContentKey (const juce::String& key);

// The content key of this machine: the MD5 of its identifier's UTF-8 bytes
// and a zero byte in lower-case hexadecimal, or the fallback key.
juce::String getMachineIdHash();
// Candidate content keys when reading: 0 is getMachineIdHash; 1 to 8, the
// derivations of older versions, are empty here (skipped); any other number
// logs "Err 1001" and gives the empty text.
juce::String buildUsersFileKey (int candidate);

// The password's stored form inside the document: its UTF-8 bytes combined
// with the password key, as lower-case hexadecimal; and back. Blanks stay.
juce::String makeStoredPassword (const juce::String& plainPassword);
juce::String readStoredPassword (const juce::String& storedPassword);

// Fills the account values from the users file's current or default user;
// false (logged as "readPrestashopInfosFile ret = <status>") when none is read.
bool readPrestashopInfosFile();

// Saves the account as no longer the default user, releases the current
// user, empties the account and request values, resets the store
// information and update workers and lets the next processor sign in again.
void logOutUser();

// The favourites' path: the current user takes the browser's favourites and
// the account is saved at once. Message thread.
void saveFavouritesOfCurrentAccount (const juce::Array<CabinetListItem>& favourites);
