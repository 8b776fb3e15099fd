/*
 * Loads and saves the users' XML document, which holds an optional DefaultUser and a UsersForm
 * list with one record per login. At the start readPrestashopInfosFile() goes through initUser(),
 * openXfgs() and selectUser(), then fills the global account values. Saving goes from
 * UserAccount::save() to saveCurrentUser(), which reads the document again, edits it and replaces
 * the whole file. Older scrambled files can still be read, but only the sealed form is written.
 * giUserAsDefault carries the choice about the default user between these paths, and mpCurrentUser
 * the selected user with its favourites.
 */
#include "ui/store/UsersInfoFile.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "core/SafeXml.h"
#include "core/SharedHelpers.h"
#include "network/ConnectThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "platform/FileReplacement.h"
#include "platform/MachineId.h"
#include "platform/PrivateFiles.h"
#include "ui/store/UsersFileCipher.h"

#include <openssl/crypto.h>

#include <cstdio>
#include <optional>

const char* const gsUsersFileName = "UsersInfo.xfg";
const char* const gsUsersKeyFileName = "UsersInfo.key";
// Null until getInstance() has run for the first time.
UsersInfoFile* gpUsersInfoFile = nullptr;
// Steers what saveCurrentUser() does with the DefaultUser element: 0 updates one that exists but
// adds none, 1 removes it, 2 updates or adds it.
int giUserAsDefault = 0;

namespace
{
constexpr int kNumCandidateKeys = 9;

// The settings' defaults.
constexpr const char* kDefaultPasswordKey = "Vnd_0rb4lune";
constexpr const char* kDefaultFallbackContentKey = "5f0c9e2a7b14d3c86e21a9f4b07d3e58";

// Guards the two strings below. Their getters return copies, so no caller holds a reference to a
// string that a setter may be changing.
std::mutex gSettingsLock;
juce::String gsPasswordKey (kDefaultPasswordKey);
juce::String gsFallbackContentKey (kDefaultFallbackContentKey);

juce::String toLowerHex (const void* data, size_t size)
{
    // The group size 0 leaves out the spaces JUCE would otherwise put between bytes, which the
    // hexadecimal reader is not meant to meet.
    return juce::String::toHexString (data, (int)size, 0).toLowerCase();
}

// The UTF-8 text of the bytes, or nothing when they are not UTF-8.
std::optional<juce::String> utf8Text (const juce::MemoryBlock& bytes)
{
    const auto* text = static_cast<const char*> (bytes.getData());
    const int size = (int)bytes.getSize();
    if (size == 0 || !isWellFormedUtf8 (text, (size_t)size))
        return std::nullopt;
    return juce::String::fromUTF8 (text, size);
}

// A file of an earlier version: the hexadecimal text of the document's
// bytes combined with one of the candidate keys.
std::unique_ptr<juce::XmlElement> readScrambled (const juce::MemoryBlock& content)
{
    // Two digits make a byte, and an odd last character is ignored: 101 characters give 50 bytes.
    // The block gets one zeroed byte more, so it is never empty while being filled, and is cut to
    // size afterwards.
    const int numBytes = (int)(content.getSize() / 2);
    juce::MemoryBlock decoded ((size_t)numBytes + 1, true);
    hexToBytes (static_cast<const char*> (content.getData()), numBytes * 2,
                static_cast<std::uint8_t*> (decoded.getData()));
    decoded.setSize ((size_t)numBytes);

    // Only a document with the UsersInfo root ends the loop early. Otherwise the result of the
    // last key tried is returned, which is null when its text was no XML.
    std::unique_ptr<juce::XmlElement> last;
    for (int candidate = 0; candidate < kNumCandidateKeys; ++candidate)
    {
        const auto key = buildUsersFileKey (candidate);
        if (key.isEmpty())
            continue;
        // Each candidate works on a fresh copy, because xorWithKey() changes the bytes in place.
        auto bytes = decoded;
        xorWithKey (bytes, key);
        const auto text = utf8Text (bytes);
        // The copy may now hold the readable document, so it is wiped before the next candidate or
        // the return.
        if (bytes.getSize() > 0)
            OPENSSL_cleanse (bytes.getData(), bytes.getSize());
        last = text.has_value() ? parseSafeXml (*text) : nullptr;
        if (last != nullptr && last->hasTagName ("UsersInfo"))
            break;
    }
    return last;
}

// Logins are e-mail addresses: they match ignoring letter case, when read
// and when written alike, so that one account never gets two records.
bool sameLogin (const juce::String& a, const juce::String& b)
{
    return a.equalsIgnoreCase (b);
}

CabinetListItem favouriteFrom (const juce::XmlElement& fav)
{
    CabinetListItem item;
    item.name = fav.getStringAttribute ("name");
    // A missing type reads as -1, so that it differs from a stored 0.
    item.instrumentType = fav.getIntAttribute ("type", -1);
    const auto path = fav.getStringAttribute ("user_path");
    // A relative path is resolved against the working directory, an absolute one stays as it is.
    // Without the attribute the item keeps its initial path.
    if (path.isNotEmpty())
        item.path = juce::File::getCurrentWorkingDirectory().getChildFile (path).getFullPathName();
    return item;
}

void writeFavourites (juce::XmlElement& record, const juce::Array<CabinetListItem>& favourites)
{
    // Replaces the whole list instead of merging, so favourites the user has removed vanish from
    // the file as well. An empty array leaves an empty FavList, which readUser() takes as "no
    // favourites", unlike a missing one.
    auto* list = record.getChildByName ("FavList");
    if (list == nullptr)
        list = record.createNewChildElement ("FavList");
    list->deleteAllChildElements();
    for (const auto& item : favourites)
    {
        auto* fav = list->createNewChildElement ("Fav");
        fav->setAttribute ("name", item.name);
        fav->setAttribute ("type", juce::String (item.instrumentType));
        // Only items that are not cabinets and have location 0 get a path; the others are stored
        // by name and type alone.
        if (!item.isCabinet && item.location == 0)
            fav->setAttribute ("user_path", item.path);
    }
}

// Sends the account with the store's requests from now on (or none).
void setRequestValues (const juce::String& login, const juce::String& password)
{
    gsRequestLogin.set (login);
    gsRequestPassword.set (password);
}
} // namespace

//==============================================================================
juce::String getUsersPasswordKey()
{
    const std::lock_guard<std::mutex> lock (gSettingsLock);
    return gsPasswordKey;
}

void setUsersPasswordKey (const juce::String& key)
{
    const std::lock_guard<std::mutex> lock (gSettingsLock);
    gsPasswordKey = key;
}

juce::String getUsersFallbackContentKey()
{
    const std::lock_guard<std::mutex> lock (gSettingsLock);
    return gsFallbackContentKey;
}

void setUsersFallbackContentKey (const juce::String& key)
{
    const std::lock_guard<std::mutex> lock (gSettingsLock);
    gsFallbackContentKey = key;
}

juce::String getMachineIdHash()
{
    const auto id = platform::getMachineId();
    if (id.isEmpty())
        return getUsersFallbackContentKey();
    // The zero byte is part of what is hashed. Without it the digest, and with it the key for
    // scrambled files, would be a different one.
    juce::MemoryBlock bytes (id.toRawUTF8(), id.getNumBytesAsUTF8() + 1); // with its zero byte
    const juce::MD5 digest (bytes);
    return digest.toHexString().toLowerCase();
}

juce::String buildUsersFileKey (int candidate)
{
    // Candidate 0 is the only one that yields a key. Candidates 1 to 8 give an empty string, which
    // readScrambled() skips; anything outside 0 to 8 is logged as an error.
    if (candidate == 0)
        return getMachineIdHash();
    if (candidate > 0 && candidate < kNumCandidateKeys)
        return {}; // older derivations from data this system does not give
    writeLogAlways (gsLogText, "Err 1001");
    return {};
}

// Gives the form in which a password is kept in the document and in UserForm: its UTF-8 bytes
// combined with the password key, as two lowercase digits per byte, so 8 bytes become 16 digits.
// readStoredPassword() reverses it and needs the same key, so changing that key leaves passwords
// stored earlier unreadable.
juce::String makeStoredPassword (const juce::String& plainPassword)
{
    if (plainPassword.isEmpty())
        return {};
    juce::MemoryBlock bytes (plainPassword.toRawUTF8(), plainPassword.getNumBytesAsUTF8());
    xorWithKey (bytes, getUsersPasswordKey());
    const auto stored = toLowerHex (bytes.getData(), bytes.getSize());
    OPENSSL_cleanse (bytes.getData(), bytes.getSize());
    return stored;
}

juce::String readStoredPassword (const juce::String& storedPassword)
{
    // An odd last digit is dropped, and fewer than two digits give an empty password.
    const int numBytes = storedPassword.length() / 2;
    if (numBytes == 0)
        return {};
    juce::MemoryBlock bytes ((size_t)numBytes + 1, true);
    hexToBytes (storedPassword.substring (0, numBytes * 2), static_cast<std::uint8_t*> (bytes.getData()));
    bytes.setSize ((size_t)numBytes);
    xorWithKey (bytes, getUsersPasswordKey());
    // Up to a zero byte, as a text; nothing when the bytes are not UTF-8.
    const auto* data = static_cast<const char*> (bytes.getData());
    int length = 0;
    while (length < numBytes && data[length] != 0)
        ++length;
    juce::String plain;
    if (length > 0 && isWellFormedUtf8 (data, (size_t)length))
        plain = juce::String::fromUTF8 (data, length);
    OPENSSL_cleanse (bytes.getData(), bytes.getSize());
    return plain;
}

void setUserAsDefault (bool remember)
{
    // Only records the choice; the file changes with the next saveCurrentUser().
    giUserAsDefault = remember ? 2 : 1;
    writeLogAlways (gsLogText, "UserAsDefault: %i", giUserAsDefault);
}

//==============================================================================
UserAccount::UserAccount (const juce::String& firstName, const juce::String& lastName, const juce::String& login,
                          const juce::String& password, int id)
    : msFirstName (firstName), msLastName (lastName), msLogin (login), msPassword (password), miId (id)
{
}

UserAccount UserAccount::fromAccountValues()
{
    return UserAccount (gsUserFirstName, gsUserLastName, gsUserLogin, gsUserPassword, giUserId);
}

int UserAccount::save() const
{
    // The id is not passed on: an existing record keeps its ID attribute and a new one gets its
    // number in saveCurrentUser(). The password goes over in plain form and is encoded there.
    return UsersInfoFile::getInstance().saveCurrentUser (msLogin, msPassword, msFirstName, msLastName);
}

//==============================================================================
UsersInfoFile& UsersInfoFile::getInstance()
{
    static UsersInfoFile instance;
    gpUsersInfoFile = &instance;
    // The path is the process's: it changes only where a test gives each of
    // its processors a data tree of its own.
    const auto path = gsUsersFilePath.get();
    // An empty path leaves mFile as it is, so until a path has been set hasFile() stays false.
    if (path.isNotEmpty() && path != instance.mFile.getFullPathName())
        instance.mFile = juce::File (path);
    return instance;
}

UsersInfoFile::UsersInfoFile()
{
    // Construction resets the choice, so getInstance() must have run once before
    // setUserAsDefault() is called, or the choice is overwritten by the first access.
    giUserAsDefault = 0;
}

juce::File UsersInfoFile::getKeyFile() const
{
    if (mFile == juce::File())
        return {};
    return mFile.getSiblingFile (gsUsersKeyFileName);
}

bool UsersInfoFile::hasFile() const
{
    return mFile != juce::File() && mFile.existsAsFile();
}

// Chooses the reader by the marker line. A sealed file without a key, or with the wrong one, gives
// null and is not tried as a scrambled one.
std::unique_ptr<juce::XmlElement> UsersInfoFile::readContent (const juce::MemoryBlock& content,
                                                              const juce::MemoryBlock* sealKey)
{
    if (content.getSize() > (size_t)kMaxFileSize)
        return nullptr;
    if (usersfile::isSealed (content))
    {
        if (sealKey == nullptr)
            return nullptr;
        const auto text = usersfile::unseal (content, *sealKey);
        return text.has_value() ? parseSafeXml (*text) : nullptr;
    }
    return readScrambled (content);
}

// Succeeds only with a key of exactly 32 bytes. In the other cases key is wiped and left empty, so
// callers can test its size to see whether there is anything to clean up.
bool UsersInfoFile::readKey (juce::MemoryBlock& key) const
{
    key.reset();
    const auto file = getKeyFile();
    if (!platform::readPrivateFileContent (file, key, usersfile::kKeySize) ||
        key.getSize() != (size_t)usersfile::kKeySize)
    {
        if (key.getSize() > 0)
            OPENSSL_cleanse (key.getData(), key.getSize());
        key.reset();
        return false;
    }
    // Someone widened its mode: back to its owner alone.
    if (platform::getPermissionBits (file) != 0600 && platform::makeFilePrivate (file))
        writeLogAlways (gsLogText, "Users key file made private again");
    return true;
}

// Makes a new key, and is called only after readKey() has failed. A file sealed with a former key
// cannot be opened with the new one, so the document must have been loaded before this runs, as
// saveCurrentUser() does.
bool UsersInfoFile::writeKey (juce::MemoryBlock& key) const
{
    const auto file = getKeyFile();
    // A damaged key (or whatever else has its name) goes aside with the file
    // it belonged to.
    if (file.exists() || file.isSymbolicLink())
        moveAside (file);
    if (!usersfile::makeKey (key))
        return false;
    // The file is created, not overwritten. If two processes get here together one sees "exists"
    // and drops its own key; otherwise each would seal with a key the other does not have.
    switch (platform::createPrivateFile (file, key.getData(), key.getSize()))
    {
        case platform::CreateResult::created:
            return true;
        case platform::CreateResult::exists:
            // Another process has just made one: every file is sealed with that one.
            OPENSSL_cleanse (key.getData(), key.getSize());
            return readKey (key);
        // The unused key stays in the caller's buffer, and saveCurrentUser() wipes it.
        case platform::CreateResult::failed:
            break;
    }
    return false;
}

// Keeps a file that cannot be used under a new name instead of deleting it. Afterwards the old
// name is free, so the next save starts a new file.
void UsersInfoFile::moveAside (const juce::File& file) const
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + stamp);
    // rename() would silently replace an existing file, so a free name is looked for first: a
    // second file in the same second ends in "-2", a third in "-3". exists() follows links, so a
    // link whose target is gone needs the separate test.
    for (int i = 2; aside.exists() || aside.isSymbolicLink(); ++i)
        aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + stamp + "-" + juce::String (i));
    // Renamed as it is: a link is moved, not what it names.
    if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) == 0)
    {
        platform::makeFilePrivate (aside);
        writeLogAlways (gsLogText, "Unreadable file kept as \"%s\"", aside.getFileName().toRawUTF8());
    }
    else
    {
        writeLogAlways (gsLogText, "Unreadable file \"%s\" could not be moved aside", file.getFileName().toRawUTF8());
    }
}

// Reads the document from disk and has a side effect: a file that exists but yields no document is
// moved aside. A second call then returns noFile, not unreadable, so the first result has to be
// acted upon.
UsersInfoFile::Load UsersInfoFile::loadDocument (std::unique_ptr<juce::XmlElement>& document)
{
    document.reset();
    if (!hasFile())
        return Load::noFile;

    juce::MemoryBlock content;
    if (platform::readPrivateFileContent (mFile, content, kMaxFileSize))
    {
        juce::MemoryBlock key;
        // A missing key is no failure yet, because a scrambled file is read without one.
        // readContent() turns it down only for a sealed file.
        const bool haveKey = readKey (key);
        document = readContent (content, haveKey ? &key : nullptr);
        if (key.getSize() > 0)
            OPENSSL_cleanse (key.getData(), key.getSize());
    }
    if (document != nullptr)
        return Load::document;
    moveAside (mFile);
    return Load::unreadable;
}

// Reads the default user's login and password into the members and sets giUserAsDefault to what
// the file shows: 2 with a DefaultUser element, 1 without. With no file or an unreadable one, the
// choice stays as it was.
int UsersInfoFile::openXfgs()
{
    if (!hasFile())
    {
        writeLogAlways (gsLogText, "Xgf log 1");
        return kNoUsersFile;
    }
    std::unique_ptr<juce::XmlElement> document;
    if (loadDocument (document) != Load::document)
    {
        writeLogAlways (gsLogText, "openXfgs Error: File Corrupted");
        return kUnreadableFile;
    }
    if (const auto* defaultUser = document->getChildByName ("DefaultUser"))
    {
        msDefaultEmail = defaultUser->getStringAttribute ("Email");
        // This is the encoded form, which is why initUser() passes it to selectUser() as already
        // stored.
        msDefaultPassword = defaultUser->getStringAttribute ("Password");
        giUserAsDefault = 2;
        writeLogAlways (gsLogText, "Xgf log 2");
        return kDefaultUserRead;
    }
    giUserAsDefault = 1;
    writeLogAlways (gsLogText, "Xgf log 3");
    return kNoDefaultUserInFile;
}

// Makes the record with this login the current user. All changes are made on a copy that is moved
// into place at the end, so the early returns have nothing to undo.
int UsersInfoFile::selectUser (const juce::String& login, const juce::String& password, bool passwordIsStored)
{
    if (!hasFile())
        return kNoUsersFile;
    std::unique_ptr<juce::XmlElement> document;
    if (loadDocument (document) != Load::document)
    {
        writeLogAlways (gsLogText, "selectUser Error: File Corrupted");
        return kUnreadableFile;
    }

    // A user that is not found, or found incomplete, leaves the current one as it was.
    UserForm user = mpCurrentUser != nullptr ? *mpCurrentUser : UserForm();
    const int status = readUser (*document, login, user);
    if (status == kUserIncomplete)
        writeLogAlways (gsLogText, "selectUser Error: UserCfgError");
    if (status != kUserSelected)
        return status;
    user.login = login;
    // The records hold no password, only DefaultUser does, so the caller's is taken and encoded
    // first when it is plain.
    user.password = passwordIsStored ? password : makeStoredPassword (password);
    if (mpCurrentUser == nullptr)
        mpCurrentUser = std::make_unique<UserForm> (std::move (user));
    else
        *mpCurrentUser = std::move (user);
    return kUserSelected;
}

int UsersInfoFile::readUser (const juce::XmlElement& document, const juce::String& login, UserForm& user)
{
    const auto* users = document.getChildByName ("UsersForm");
    if (users == nullptr || users->getNumChildElements() == 0)
        return kUserNotFound;
    const juce::XmlElement* record = nullptr;
    // The first record that matches wins, the same rule saveCurrentUser() follows, so both work on
    // the same record.
    for (const auto* child : users->getChildIterator())
        if (child->hasAttribute ("Login") && sameLogin (child->getStringAttribute ("Login"), login))
        {
            record = child;
            break;
        }
    if (record == nullptr)
        return kUserNotFound;
    // Only the presence of the names counts; empty ones are accepted.
    if (!record->hasAttribute ("FirstName") || !record->hasAttribute ("LastName"))
        return kUserIncomplete;

    // A missing ID reads as 0.
    user.id = record->getStringAttribute ("ID").getLargeIntValue();
    user.firstName = record->getStringAttribute ("FirstName");
    user.lastName = record->getStringAttribute ("LastName");
    // Without a list the user keeps the favourites it had.
    if (const auto* list = record->getChildByName ("FavList"))
    {
        user.favourites.clearQuick();
        for (const auto* fav : list->getChildIterator())
            user.favourites.add (favouriteFrom (*fav));
    }
    return kUserSelected;
}

// Finds the user to start with: the one already in memory, or else the default user of the file.
// out is written only with the results kCurrentUserCopied and kDefaultUserSelected.
int UsersInfoFile::initUser (UserForm& out)
{
    if (mpCurrentUser != nullptr)
    {
        out = *mpCurrentUser;
        return kCurrentUserCopied;
    }
    if (openXfgs() != kDefaultUserRead)
    {
        writeLogAlways (gsLogText, "No default user");
        return kNoDefaultUser;
    }
    const int status = selectUser (msDefaultEmail, msDefaultPassword, true);
    writeLogAlways (gsLogText, "User init %i", status);
    if (status == kUserSelected)
    {
        out = *mpCurrentUser;
        return kDefaultUserSelected;
    }
    // "Not found" gets a code of its own here, so that a default user without a record can be told
    // from a failed lookup by login. Other failures pass through unchanged.
    return status == kUserNotFound ? kDefaultUserNotFound : status;
}

// Reads the document, changes the default user and one record, and writes it all back, so other
// users' records survive. Two saves at the same time are not merged: the later one replaces the
// file with what it had read plus its own change.
int UsersInfoFile::saveCurrentUser (const juce::String& login, const juce::String& plainPassword,
                                    const juce::String& firstName, const juce::String& lastName)
{
    std::unique_ptr<juce::XmlElement> document;
    if (hasFile())
    {
        writeLogAlways (gsLogText, "Reading existing user file");
        loadDocument (document); // an unreadable file is moved aside: start afresh
    }
    const auto storedPassword = makeStoredPassword (plainPassword);
    if (document == nullptr)
        document = std::make_unique<juce::XmlElement> ("UsersInfo");

    // Without a login there is no account: only a default user is removed.
    const bool hasLogin = login.isNotEmpty();
    auto* defaultUser = document->getChildByName ("DefaultUser");
    writeLogAlways (gsLogText, "Save default user %i", giUserAsDefault);
    if (defaultUser == nullptr)
        writeLogAlways (gsLogText, "No existing default user");
    if (giUserAsDefault == 1)
    {
        // Passing true also deletes the element, so defaultUser must not be used after this line.
        // This branch needs no login, unlike the next one.
        if (defaultUser != nullptr)
            document->removeChildElement (defaultUser, true);
    }
    else if (hasLogin && (defaultUser != nullptr || giUserAsDefault == 2))
    {
        if (defaultUser == nullptr)
            defaultUser = document->createNewChildElement ("DefaultUser");
        defaultUser->setAttribute ("Email", login);
        defaultUser->setAttribute ("Password", storedPassword);
    }

    auto* users = document->getChildByName ("UsersForm");
    if (users == nullptr)
        users = document->createNewChildElement ("UsersForm");

    if (hasLogin)
    {
        juce::XmlElement* record = nullptr;
        for (auto* child : users->getChildIterator())
            if (sameLogin (child->getStringAttribute ("Login"), login))
            {
                record = child;
                break;
            }
        if (record == nullptr)
        {
            // The number of records before the new one is added becomes its id: the first gets 0,
            // and with three present the next gets 3. This holds as long as records are only
            // added.
            const int id = users->getNumChildElements();
            record = users->createNewChildElement ("UserForm");
            record->setAttribute ("ID", id);
        }
        // An existing record takes over the login's letter case as given now, since the match
        // above ignored it.
        record->setAttribute ("Login", login);
        record->setAttribute ("FirstName", firstName);
        record->setAttribute ("LastName", lastName);
        // Only the current user's favourites are known; another record keeps its list.
        if (mpCurrentUser != nullptr && sameLogin (mpCurrentUser->login, login))
            writeFavourites (*record, mpCurrentUser->favourites);
    }

    // The document is complete as text from here on, so the tree is released before sealing.
    const auto text = document->toString();
    document.reset();

    juce::MemoryBlock key, sealed;
    // Each step runs only if those before it succeeded. The folder comes first because the key
    // file lies in it too, and the users file is replaced last, so a failure in an earlier step
    // leaves its old content in place.
    bool written = platform::makePrivateFolder (mFile.getParentDirectory());
    // An existing key is reused, and a new one is made only when none can be read.
    written = written && (readKey (key) || writeKey (key));
    written = written && usersfile::seal (text, key, sealed);
    written = written && platform::replacePrivateFileContent (mFile, sealed.getData(), sealed.getSize()) ==
                             platform::ReplaceResult::written;
    // Runs after success and failure alike, since a failed step can leave a key in the buffer.
    if (key.getSize() > 0)
        OPENSSL_cleanse (key.getData(), key.getSize());
    if (!written)
    {
        writeLogAlways (gsLogText, "saveCurrentUser Error: eFileWriteError");
        return kNotWritten;
    }
    return kWritten;
}

void UsersInfoFile::setFavourites (const juce::Array<CabinetListItem>& favourites)
{
    // Changes memory only; the list reaches the file with the next save for the same login.
    // Without a current user the call does nothing.
    if (mpCurrentUser != nullptr)
        mpCurrentUser->favourites = favourites;
}

//==============================================================================
bool readPrestashopInfosFile()
{
    // Held for the whole function, so others who take the mutex never see half of an account. It
    // is not recursive: nothing called from here may lock it again.
    const std::lock_guard<std::mutex> lock (gAccountMutex);
    UserForm user;
    const int status = UsersInfoFile::getInstance().initUser (user);
    // Only these two results mean that user was filled in. The account values are left untouched
    // in the other cases.
    if (status != UsersInfoFile::kCurrentUserCopied && status != UsersInfoFile::kDefaultUserSelected)
    {
        writeLogAlways (gsLogText, "readPrestashopInfosFile ret = %i", status);
        return false;
    }
    // The document's form is decoded here; the global value and the store's requests use the plain
    // password.
    gsUserPassword = readStoredPassword (user.password);
    gsUserFirstName = user.firstName;
    gsUserLastName = user.lastName;
    gsUserLogin = user.login;
    setRequestValues (gsUserLogin, gsUserPassword);
    return true;
}

void logOutUser()
{
    // The order matters. The choice is set first, so that the save removes DefaultUser. The save
    // needs the account values and the current user, so both are cleared only afterwards.
    setUserAsDefault (false);
    UserAccount::fromAccountValues().save();
    // Without this, the next initUser() would find the old user in memory and sign it in again
    // without looking at the file.
    UsersInfoFile::getInstance().deleteCurrentUser();
    {
        // The lock ends with this block, so the mutex is not held while the network threads below
        // are stopped and reset.
        const std::lock_guard<std::mutex> lock (gAccountMutex);
        gsUserFirstName = {};
        gsUserLastName = {};
        gsUserLogin = {};
        gsUserPassword = {};
        giUserId = -1;
        setRequestValues ({}, {});
        gsRequestPwdR.set ({});
    }
    gInternetInfosThread.stopAndReset();
    gConnectThread.miRunStage = 0;
    gDownloadUpdateThread.resetRequests();
}

void saveFavouritesOfCurrentAccount (const juce::Array<CabinetListItem>& favourites)
{
    auto& usersFile = UsersInfoFile::getInstance();
    // The list must be in memory before the save, because saveCurrentUser() takes the favourites
    // from the current user and not from its arguments.
    usersFile.setFavourites (favourites);
    if (usersFile.getCurrentUser() != nullptr)
        UserAccount::fromAccountValues().save();
}
