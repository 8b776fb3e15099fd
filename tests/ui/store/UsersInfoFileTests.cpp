// The local users file: files of earlier versions read, the sealed form
// written with owner-only modes and read back, unreadable files moved aside,
// the status codes and log lines of reading and saving, and the records,
// default user and favourites a save leaves.
#include "ui/store/UsersInfoFile.h"

#include "ui/store/UsersFileCipher.h"
#include "ui/store/UsersInfoFileFixtures.h"

#include "platform/PrivateFiles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <sys/stat.h>

namespace
{
using testhelpers::containsInOrder;
using testhelpers::LogMark;
using usersfiletest::UsersFileTest;

// The tests drive the users object that the whole process shares and check an outcome from several
// sides: the status returned, the log lines since a mark, the files in the folder, and the
// document that readBack decodes. Older files come from writeLegacy and sealed ones from a real
// save, so both reading paths are fed with complete files. The account lives in that object and in
// globals, so a test that starts over within its body calls forgetAccount first; otherwise
// initUser would copy the current user instead of reading the file. Small helpers build favourites
// and look up records in the decoded document.
class UsersInfoFileTest : public UsersFileTest
{
protected:
    // The key is fetched at each call, so the expected text follows the setting. The combining
    // itself is the fixtures' own, which keeps the expectation independent of makeStoredPassword.
    static juce::String stored (const juce::String& plain)
    {
        return usersfiletest::storedPassword (plain, getUsersPasswordKey());
    }

    // Ann is the default user with three favourites; Bob has a record and a list.
    void writeAnnAndBob() const
    {
        // Hexadecimal password text needs no XML escaping, so it can be pasted into the attribute.
        // The accented names go through fromUTF8 because a plain juce::String literal is meant for
        // ASCII. The third entry is deliberately odd: its element is not named Fav and it has no
        // type.
        writeLegacy ("<DefaultUser Email=\"ann@example.com\" Password=\"" + stored ("annpass") + "\"/>\n" +
                     juce::String::fromUTF8 ("<UsersForm>\n"
                                             "  <UserForm ID=\"0\" Login=\"ann@example.com\" "
                                             "FirstName=\"\xc3\x89milie\" LastName=\"Bront\xc3\xab\">\n") +
                     "    <FavList>\n"
                     "      <Fav name=\"Caldora\" type=\"0\"/>\n"
                     "      <Fav name=\"room.wav\" type=\"2\" user_path=\"/impulses/room.wav\"/>\n"
                     "      <Other name=\"NoType\"/>\n"
                     "    </FavList>\n"
                     "  </UserForm>\n"
                     "  <UserForm ID=\"1\" Login=\"bob@example.com\" FirstName=\"Bob\" LastName=\"Stone\">\n"
                     "    <FavList><Fav name=\"Bassline\" type=\"1\"/></FavList>\n"
                     "  </UserForm>\n"
                     "</UsersForm>");
    }

    // A path alone does not decide what a save writes: with cabinet false, location 0 leads to a
    // "user_path" attribute and location 1 does not, as the test of the first save shows.
    static CabinetListItem favourite (const juce::String& name, int type, bool cabinet, int location,
                                      const juce::String& path = {})
    {
        CabinetListItem item;
        item.name = name;
        item.instrumentType = type;
        item.isCabinet = cabinet;
        item.location = location;
        item.path = path;
        return item;
    }

    // The login is compared exactly, letter case included, so finding a record also proves how its
    // login is spelt. The pointer belongs to the document passed in and is valid only while that
    // document lives.
    static const juce::XmlElement* record (const juce::XmlElement& document, const juce::String& login)
    {
        if (const auto* users = document.getChildByName ("UsersForm"))
            for (const auto* child : users->getChildIterator())
                if (child->getStringAttribute ("Login") == login)
                    return child;
        return nullptr;
    }

    // A null record, a record without a FavList and an empty list all give an empty array. The
    // names are copied, so the result may outlive the document it came from.
    static juce::StringArray favouriteNames (const juce::XmlElement* userRecord)
    {
        juce::StringArray names;
        if (userRecord != nullptr)
            if (const auto* list = userRecord->getChildByName ("FavList"))
                for (const auto* fav : list->getChildIterator())
                    names.add (fav->getStringAttribute ("name"));
        return names;
    }
};

TEST_F (UsersInfoFileTest, AFileOfAnEarlierVersionIsReadWithItsDefaultUserAndFavourites)
{
    writeAnnAndBob();
    const LogMark mark;
    UserForm user;
    // One call does the whole start-up: it reads the file, takes the default user's email and
    // finds the record with that login. The two log lines below mark the reading and then the
    // selection.
    EXPECT_EQ (users().initUser (user), UsersInfoFile::kDefaultUserSelected);
    EXPECT_TRUE (containsInOrder (mark.lines(), {"Xgf log 2", "User init 8"}));
    // forgetAccount set this to 0 in SetUp, so the 2 comes from reading a file that has a default
    // user.
    EXPECT_EQ (giUserAsDefault, 2);
    EXPECT_EQ (users().getDefaultEmail(), "ann@example.com");

    EXPECT_EQ (user.login, "ann@example.com");
    EXPECT_EQ (user.id, 0);
    EXPECT_EQ (user.firstName, juce::String::fromUTF8 ("\xc3\x89milie"));
    EXPECT_EQ (user.lastName, juce::String::fromUTF8 ("Bront\xc3\xab"));
    // The user carries the password in its stored form, just as the file has it; callers need
    // readStoredPassword to get the plain text.
    EXPECT_EQ (user.password, stored ("annpass"));
    EXPECT_EQ (readStoredPassword (user.password), "annpass");

    // Every element of the list is a favourite, whatever its name.
    ASSERT_EQ (user.favourites.size(), 3);
    EXPECT_EQ (user.favourites[0].name, "Caldora");
    EXPECT_EQ (user.favourites[0].instrumentType, 0);
    EXPECT_EQ (user.favourites[0].path, "");
    EXPECT_EQ (user.favourites[1].instrumentType, 2);
    EXPECT_EQ (user.favourites[1].path, "/impulses/room.wav");
    EXPECT_EQ (user.favourites[2].name, "NoType");
    // A missing type becomes -1, not 0, because 0 is a real type, the one Caldora has.
    EXPECT_EQ (user.favourites[2].instrumentType, -1);

    // The current user is copied from now on, without reading the file.
    mFile.deleteFile();
    // With the file deleted, a second read could only fail, so a filled user here must have come
    // from memory, favourites included.
    UserForm again;
    EXPECT_EQ (users().initUser (again), UsersInfoFile::kCurrentUserCopied);
    EXPECT_EQ (again.login, "ann@example.com");
    EXPECT_EQ (again.favourites.size(), 3);
}

// openXfgs and initUser judge the same file differently: the first only asks whether there is a
// default user, the second also needs a usable record for it. A file can therefore open with 4 and
// still fail to give a user.
TEST_F (UsersInfoFileTest, ReadingAnswersTheStatusOfWhatTheFileHolds)
{
    const auto record = [] (const juce::String& login, const juce::String& names)
    { return "<UserForm ID=\"0\" Login=\"" + login + "\" " + names + "/>"; };
    struct Case
    {
        const char* what;
        // An absent value and an empty document are different cases: without a value no file is
        // written at all.
        std::optional<juce::String> content; // none: no file
        int open;
        int init;
        // The value expected straight after openXfgs: 0 when there is no file, 1 when the file has
        // no default user, 2 when it has one.
        int asDefault;
        // Lines expected from initUser alone, since the mark is taken after openXfgs has run.
        juce::StringArray log;
    };
    const juce::String names = "FirstName=\"A\" LastName=\"B\"";
    const juce::String ann = "<DefaultUser Email=\"ann@example.com\" Password=\"\"/>";
    // The statuses are written as numbers so that the table pins their values. Take the row with
    // only Bob's record: openXfgs sees the DefaultUser element and answers 4 with the setting at
    // 2; initUser then looks for Ann, finds no such login and answers 6, and no current user is
    // left. An incomplete record for the right login answers 10 instead, and letter case does not
    // prevent a match.
    const Case cases[] = {
        {"no file", std::nullopt, 2, 12, 0, {"Xgf log 1", "No default user"}},
        {"no default user",
         "<UsersForm>" + record ("ann@example.com", names) + "</UsersForm>",
         1,
         12,
         1,
         {"Xgf log 3", "No default user"}},
        {"no records", ann, 4, 6, 2, {"Xgf log 2", "User init 9"}},
        {"an empty list of records", ann + "<UsersForm/>", 4, 6, 2, {"Xgf log 2", "User init 9"}},
        {"the default user's record missing",
         ann + "<UsersForm>" + record ("bob@example.com", names) + "</UsersForm>",
         4,
         6,
         2,
         {"User init 9"}},
        {"a record without a last name",
         ann + "<UsersForm>" + record ("ann@example.com", "FirstName=\"A\"") + "</UsersForm>",
         4,
         10,
         2,
         {"Xgf log 2", "selectUser Error: UserCfgError", "User init 10"}},
        {"the record's login in other letter case",
         ann + "<UsersForm>" + record ("Ann@Example.COM", names) + "</UsersForm>",
         4,
         5,
         2,
         {"User init 8"}},
        {"a record without a login is passed over",
         ann + "<UsersForm><UserForm " + names + "/>" + record ("ann@example.com", names) + "</UsersForm>",
         4,
         5,
         2,
         {"User init 8"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A user selected by an earlier row would be copied by initUser and hide what this row's
        // file holds. The call also puts giUserAsDefault back to 0, which the row without a file
        // expects to find unchanged.
        forgetAccount();
        mFile.deleteFile();
        if (c.content.has_value())
            writeLegacy (*c.content);

        EXPECT_EQ (users().openXfgs(), c.open);
        EXPECT_EQ (giUserAsDefault, c.asDefault);
        const LogMark mark;
        UserForm user;
        EXPECT_EQ (users().initUser (user), c.init);
        EXPECT_TRUE (containsInOrder (mark.lines(), c.log));
        // A failed selection must leave no half-filled current user behind, whichever step failed.
        EXPECT_EQ (users().getCurrentUser() != nullptr, c.init == UsersInfoFile::kDefaultUserSelected);
        // A file that decodes but lacks a user or a record is still readable, so it stays in its
        // place.
        EXPECT_TRUE (movedAside().isEmpty());
    }
}

// Both ways of reading, openXfgs and selectUser, must treat a damaged file alike: answer
// kUnreadableFile, move the file whole and leave its old name free. Only the last part of the log
// line differs between them.
TEST_F (UsersInfoFileTest, AFileThatDoesNotReadIsMovedAsideWholeAndNeverDeleted)
{
    // A sealed file to damage: written by a save, then taken apart.
    users().saveCurrentUser ("ann@example.com", "annpass", "Ann", "Lee");
    juce::MemoryBlock sealed;
    ASSERT_TRUE (mFile.loadFileAsData (sealed));
    // The damage is done to a copy because the intact bytes are needed by later rows. Flipping the
    // lowest bit of one byte near the end leaves the marker and the length as they were.
    auto flipped = sealed;
    static_cast<char*> (flipped.getData())[flipped.getSize() - 5] ^= 0x01;
    const auto keyFile = mFolder.getChildFile (gsUsersKeyFileName);
    juce::MemoryBlock key;
    // The key is held in memory because one row deletes the key file, and the rows after it need
    // the same key back.
    ASSERT_TRUE (keyFile.loadFileAsData (key));

    struct Case
    {
        const char* what;
        juce::MemoryBlock content;
        // False removes the key file, so that intact sealed content has nothing to be opened with.
        bool withKey;
        bool select; // read by selectUser rather than openXfgs
    };
    const auto bytes = [] (const juce::String& text) { return usersfiletest::utf8Bytes (text); };
    // Puts any body behind a genuine marker line, so the content is taken for the sealed form and
    // it is the body that has to be refused.
    const auto withMarker = [] (const std::string& body)
    {
        auto content = std::string (usersfile::kSealedMarker) + "\n" + body;
        return juce::MemoryBlock (content.data(), content.size());
    };
    const auto sealedText = sealed.toString();
    // Everything after the marker line, trimmed, so that the row with added text differs from a
    // good file by those words alone.
    const std::string sealedBody = sealedText.fromFirstOccurrenceOf ("\n", false, false).trim().toStdString();
    // The rows cover both forms: older text under another key or not hexadecimal at all, and
    // sealed content that is changed, cut, extended or without its key. The byte-order mark row
    // splits its literal in two because a hexadecimal escape takes in every hexadecimal digit that
    // follows; joined up, the "ACa" would become part of the last \xff.
    const Case cases[] = {
        {"written on another machine",
         bytes (usersfiletest::legacyUsersFileText (usersfiletest::usersDocument ("<UsersForm/>"),
                                                    "00000000000000000000000000000000")),
         true, false},
        {"not hexadecimal text", bytes ("this is not a users file"), true, true},
        {"empty", {}, true, false},
        {"sealed, one byte changed", flipped, true, false},
        {"sealed, its key file gone", sealed, false, true},
        {"sealed, cut short", juce::MemoryBlock (sealed.getData(), sealed.getSize() / 2), true, false},
        {"sealed, with a byte-order mark for its body",
         withMarker ("\xfe\xff\xff\xff"
                     "ACaVVNcUpD4LREJ0nyf4yw8aGl7"),
         true, true},
        {"sealed, with text after its body", withMarker (sealedBody + " trailing words"), true, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Clearing the files kept from the previous row lets the count of exactly one below speak
        // for this row only.
        for (const auto& old : movedAside())
            old.deleteFile();
        ASSERT_TRUE (mFile.replaceWithData (c.content.getData(), c.content.getSize()) || c.content.isEmpty());
        // JUCE's replaceWithData deletes the file when given zero bytes, so the empty file has to
        // be created separately. Without this the row would test a missing file, which has another
        // status.
        if (c.content.isEmpty())
        {
            ASSERT_TRUE (mFile.create());
        }
        if (c.withKey)
            keyFile.replaceWithData (key.getData(), key.getSize());
        else
            keyFile.deleteFile();

        const LogMark mark;
        if (c.select)
        {
            EXPECT_EQ (users().selectUser ("ann@example.com", "", true), UsersInfoFile::kUnreadableFile);
            EXPECT_TRUE (
                containsInOrder (mark.lines(), {"Unreadable file kept as", "selectUser Error: File Corrupted"}));
        }
        else
        {
            EXPECT_EQ (users().openXfgs(), UsersInfoFile::kUnreadableFile);
            EXPECT_TRUE (containsInOrder (mark.lines(), {"Unreadable file kept as", "openXfgs Error: File Corrupted"}));
        }
        EXPECT_FALSE (mFile.exists());
        const auto aside = movedAside();
        // One reading makes one kept file; a second would mean that the same content was moved or
        // copied twice.
        ASSERT_EQ (aside.size(), 1);
        juce::MemoryBlock kept;
        aside[0].loadFileAsData (kept);
        // Compared as text: the framework's comparison of two empty blocks
        // hands memcmp a null pointer.
        EXPECT_EQ (juce::String::toHexString (kept.getData(), (int)kept.getSize()),
                   juce::String::toHexString (c.content.getData(), (int)c.content.getSize()))
            << "the moved file holds every byte";
        // The kept file can still hold account data, so it is held to the same mode as the live
        // one.
        EXPECT_EQ (platform::getPermissionBits (aside[0]), 0600);
        // With the file aside there is no file.
        EXPECT_EQ (users().openXfgs(), UsersInfoFile::kNoUsersFile);
    }

    // A save that meets an unreadable file moves it aside and starts afresh.
    for (const auto& old : movedAside())
        old.deleteFile();
    // Saving differs from reading here: the unreadable file does not stop it. The save still
    // answers kWritten, and the new document holds Bob but not Ann, who was only in the file saved
    // at the start of the test.
    mFile.replaceWithText ("not a users file");
    keyFile.replaceWithData (key.getData(), key.getSize());
    EXPECT_EQ (users().saveCurrentUser ("bob@example.com", "", "Bob", "Stone"), UsersInfoFile::kWritten);
    EXPECT_EQ (movedAside().size(), 1);
    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    EXPECT_NE (record (*document, "bob@example.com"), nullptr);
    EXPECT_EQ (record (*document, "ann@example.com"), nullptr);
}

// The link points at content that would decode well and name a default user, so following it would
// show as a successful open rather than kUnreadableFile.
TEST_F (UsersInfoFileTest, ALinkInTheUsersFilesPlaceIsMovedAsideUnfollowed)
{
    // A file elsewhere that would read as a users file with a default user.
    const auto outside = mRoot.getChildFile ("elsewhere.xfg");
    const auto legacy = usersfiletest::legacyUsersFileText (
        usersfiletest::usersDocument ("<DefaultUser Email=\"eve@example.com\" Password=\"\"/>"));
    ASSERT_TRUE (outside.replaceWithText (legacy));
    // The mode is set explicitly so that the later check does not depend on the process's umask
    // and would notice a mode changed through the link.
    ASSERT_EQ (::chmod (outside.getFullPathName().toRawUTF8(), 0644), 0);
    // SetUp only works out the paths; the folder must exist before a link can be placed in it.
    ASSERT_TRUE (mFolder.createDirectory());
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), mFile.getFullPathName().toRawUTF8()), 0);

    const LogMark mark;
    EXPECT_EQ (users().openXfgs(), UsersInfoFile::kUnreadableFile);
    EXPECT_TRUE (containsInOrder (mark.lines(), {"Unreadable file kept as", "openXfgs Error: File Corrupted"}));
    const auto aside = movedAside();
    ASSERT_EQ (aside.size(), 1);
    EXPECT_TRUE (aside[0].isSymbolicLink()) << "the link itself is moved";
    EXPECT_EQ (outside.loadFileAsString(), legacy);
    EXPECT_EQ (platform::getPermissionBits (outside), 0644) << "the linked file keeps its mode";

    // A link in the key file's place is neither read nor written through.
    const auto keyFile = mFolder.getChildFile (gsUsersKeyFileName);
    // This target is never created, so the link dangles. A key written through it would bring the
    // target into being, which is what the exists check looks for.
    const auto keyTarget = mRoot.getChildFile ("elsewhere.key");
    ASSERT_EQ (::symlink (keyTarget.getFullPathName().toRawUTF8(), keyFile.getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (users().saveCurrentUser ("ann@example.com", "pw", "Ann", "Lee"), UsersInfoFile::kWritten);
    EXPECT_FALSE (keyTarget.exists());
    // After the save a regular file stands where the link was, and readBack below can open the
    // users file with the key in it.
    EXPECT_FALSE (keyFile.isSymbolicLink());
    EXPECT_EQ (platform::getPermissionBits (keyFile), 0600);
    EXPECT_NE (readBack(), nullptr);
}

TEST_F (UsersInfoFileTest, ASaveWritesTheSealedFormWithOwnerOnlyModesAndReadsBack)
{
    // The folder exists with the usual mode, as an earlier version left it.
    ASSERT_TRUE (mFolder.createDirectory());
    // Makes sure the folder does not start with the expected mode; otherwise the 0700 found later
    // would prove nothing about the save.
    ASSERT_NE (platform::getPermissionBits (mFolder), 0700);
    setUserAsDefault (true);
    // The current user supplies only the favourites. The names and the password in the written
    // record and default user come from the arguments of saveCurrentUser.
    auto user = std::make_unique<UserForm>();
    user->login = "ann@example.com";
    user->favourites.add (favourite ("Caldora", 0, true, 0));
    users().setCurrentUser (std::move (user));

    // The literal is split because the "c" of "cret" is a hexadecimal digit and would otherwise be
    // read as part of the \xa9 escape.
    const auto password = juce::String::fromUTF8 ("s\xc3\xa9"
                                                  "cret pass");
    const auto firstName = juce::String::fromUTF8 ("Zo\xc3\xab");
    const LogMark mark;
    ASSERT_EQ (users().saveCurrentUser ("ann@example.com", password, firstName, "Lee"), UsersInfoFile::kWritten);
    EXPECT_TRUE (containsInOrder (mark.lines(), {"Save default user 2", "No existing default user"}));
    EXPECT_FALSE (mark.since().contains ("Reading existing user file")) << "there was no file";

    const auto keyFile = mFolder.getChildFile (gsUsersKeyFileName);
    EXPECT_EQ (platform::getPermissionBits (mFolder), 0700);
    EXPECT_EQ (platform::getPermissionBits (mFile), 0600);
    EXPECT_EQ (platform::getPermissionBits (keyFile), 0600);
    EXPECT_EQ (keyFile.getSize(), usersfile::kKeySize);

    juce::MemoryBlock content;
    ASSERT_TRUE (mFile.loadFileAsData (content));
    const auto text = content.toString();
    EXPECT_TRUE (text.startsWith (juce::String (usersfile::kSealedMarker) + "\n"));
    // The list includes an element name and the stored form of the password as well as plain
    // values, so content that was merely encoded with the old document text showing would fail
    // too.
    for (const auto& secret : {juce::String ("ann@example.com"), juce::String ("Lee"), juce::String ("Caldora"),
                               juce::String ("UsersInfo"), password, stored (password)})
        EXPECT_FALSE (text.contains (secret)) << secret;

    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("UsersInfo"));
    const auto* defaultUser = document->getChildByName ("DefaultUser");
    ASSERT_NE (defaultUser, nullptr);
    EXPECT_EQ (defaultUser->getStringAttribute ("Email"), "ann@example.com");
    EXPECT_EQ (readStoredPassword (defaultUser->getStringAttribute ("Password")), password);
    const auto* ann = record (*document, "ann@example.com");
    ASSERT_NE (ann, nullptr);
    EXPECT_EQ (ann->getStringAttribute ("ID"), "0");
    EXPECT_EQ (ann->getStringAttribute ("FirstName"), firstName);
    EXPECT_FALSE (ann->hasAttribute ("Password")) << "a record carries no password";
    EXPECT_EQ (favouriteNames (ann), juce::StringArray ("Caldora"));

    // The next start-up reads it; a second save keeps the key and draws a new nonce.
    forgetAccount();
    // forgetAccount has just removed the current user, so this has to go through the file and the
    // key on disk.
    UserForm read;
    EXPECT_EQ (users().initUser (read), UsersInfoFile::kDefaultUserSelected);
    EXPECT_EQ (readStoredPassword (read.password), password);
    EXPECT_EQ (read.favourites.size(), 1);
    juce::MemoryBlock key;
    keyFile.loadFileAsData (key);
    // The arguments are the same as in the first save, so a difference in the file's bytes does
    // not come from the values passed in.
    EXPECT_EQ (users().saveCurrentUser ("ann@example.com", password, firstName, "Lee"), UsersInfoFile::kWritten);
    juce::MemoryBlock keyAfter, contentAfter;
    keyFile.loadFileAsData (keyAfter);
    mFile.loadFileAsData (contentAfter);
    EXPECT_EQ (keyAfter, key);
    EXPECT_NE (contentAfter, content);
}

TEST_F (UsersInfoFileTest, AFileOfAnEarlierVersionIsWrittenSealedAtTheNextSaveWithEveryRecord)
{
    writeAnnAndBob();
    UserForm user;
    // Selecting Ann first matters twice: her favourites will be written from memory, and the
    // setting becomes 2, so the save writes a default user.
    ASSERT_EQ (users().initUser (user), UsersInfoFile::kDefaultUserSelected);
    const LogMark mark;
    EXPECT_EQ (users().saveCurrentUser ("ann@example.com", "annpass", user.firstName, user.lastName),
               UsersInfoFile::kWritten);
    EXPECT_TRUE (containsInOrder (mark.lines(), {"Reading existing user file", "Save default user 2"}));

    juce::MemoryBlock content;
    mFile.loadFileAsData (content);
    EXPECT_TRUE (usersfile::isSealed (content));
    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    // The entry that was not a Fav element survives the round trip, because reading accepted it as
    // a favourite and the save writes what the current user holds.
    EXPECT_EQ (favouriteNames (record (*document, "ann@example.com")),
               (juce::StringArray{"Caldora", "room.wav", "NoType"}));
    // Bob is not the current user, so his list can only have been carried over from the old file.
    EXPECT_EQ (favouriteNames (record (*document, "bob@example.com")), juce::StringArray ("Bassline"))
        << "another account's list stays as it was";
    EXPECT_EQ (record (*document, "bob@example.com")->getStringAttribute ("ID"), "1");
}

TEST_F (UsersInfoFileTest, ASaveTreatsTheDefaultUserAsTheSettingSays)
{
    struct Case
    {
        int asDefault;
        bool defaultBefore;
        bool defaultAfter;
        // Looked at only where a default user is expected to remain.
        juce::String emailAfter;
    };
    const Case cases[] = {
        {0, false, false, {}}, {0, true, true, "ann@example.com"},  {1, false, false, {}},
        {1, true, false, {}},  {2, false, true, "ann@example.com"}, {2, true, true, "ann@example.com"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.asDefault) + (c.defaultBefore ? " with" : " without") + " a default user");
        forgetAccount();
        writeLegacy (juce::String (c.defaultBefore ? "<DefaultUser Email=\"old@example.com\" Password=\"00\"/>" : "") +
                     "<UsersForm/>");
        // This has to come after forgetAccount, which resets the setting to 0 and would turn every
        // row into one of the first two.
        giUserAsDefault = c.asDefault;
        const LogMark mark;
        ASSERT_EQ (users().saveCurrentUser ("ann@example.com", "pw", "Ann", "Lee"), UsersInfoFile::kWritten);
        EXPECT_TRUE (mark.since().contains ("Save default user " + juce::String (c.asDefault)));
        // The line is logged on the strength of what the file held before the save, whatever the
        // setting then does.
        EXPECT_EQ (mark.since().contains ("No existing default user"), !c.defaultBefore);
        const auto document = readBack();
        ASSERT_NE (document, nullptr);
        const auto* defaultUser = document->getChildByName ("DefaultUser");
        // A fatal check, since the attributes below are read through this pointer only when it is
        // not null.
        ASSERT_EQ (defaultUser != nullptr, c.defaultAfter);
        if (defaultUser != nullptr)
        {
            EXPECT_EQ (defaultUser->getStringAttribute ("Email"), c.emailAfter);
            EXPECT_EQ (defaultUser->getStringAttribute ("Password"), stored ("pw"));
        }
    }

    // Without a default user the next start-up finds none.
    forgetAccount();
    writeLegacy ("<DefaultUser Email=\"ann@example.com\" Password=\"\"/><UsersForm/>");
    // The order matters again: forgetAccount leaves 0, under which the save would keep Ann as the
    // default user. Passing false selects removal, so the next open finds none.
    setUserAsDefault (false);
    users().saveCurrentUser ("ann@example.com", "", "Ann", "Lee");
    EXPECT_EQ (users().openXfgs(), UsersInfoFile::kNoDefaultUserInFile);
    UserForm user;
    EXPECT_EQ (users().initUser (user), UsersInfoFile::kNoDefaultUser);
}

TEST_F (UsersInfoFileTest, OneAccountKeepsOneRecordWhateverTheLetterCaseOfItsLogin)
{
    writeLegacy ("<UsersForm><UserForm ID=\"0\" Login=\"Ann@Example.com\" FirstName=\"Ann\" LastName=\"Lee\">"
                 "<FavList><Fav name=\"Caldora\" type=\"0\"/></FavList></UserForm></UsersForm>");
    ASSERT_EQ (users().selectUser ("ann@example.com", "pw", false), UsersInfoFile::kUserSelected);
    EXPECT_EQ (users().getCurrentUser()->password, stored ("pw"));
    ASSERT_EQ (users().saveCurrentUser ("ann@example.com", "pw", "Ann", "Lee"), UsersInfoFile::kWritten);
    // Ann is still the current user here, so Carl's save has to add a record of its own with the
    // next ID and leave hers alone.
    ASSERT_EQ (users().saveCurrentUser ("carl@example.com", "pw", "Carl", "Berg"), UsersInfoFile::kWritten);

    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    const auto* list = document->getChildByName ("UsersForm");
    // Two saves and one record at the start give two records; a match that minded letter case
    // would have made a third.
    ASSERT_EQ (list->getNumChildElements(), 2);
    EXPECT_EQ (list->getChildElement (0)->getStringAttribute ("Login"), "ann@example.com") << "the login as last used";
    EXPECT_EQ (list->getChildElement (0)->getStringAttribute ("ID"), "0");
    EXPECT_EQ (favouriteNames (list->getChildElement (0)), juce::StringArray ("Caldora"));
    EXPECT_EQ (list->getChildElement (1)->getStringAttribute ("Login"), "carl@example.com");
    EXPECT_EQ (list->getChildElement (1)->getStringAttribute ("ID"), "1");
}

TEST_F (UsersInfoFileTest, TheCurrentUsersFavouritesAreWrittenFromItsFirstSave)
{
    auto user = std::make_unique<UserForm>();
    // The capital letter differs from the login passed to the save below, so the favourites are
    // written only if the two are matched without regard to case.
    user->login = "Ann@example.com";
    user->favourites.add (favourite ("Caldora", 0, true, 0));
    user->favourites.add (favourite ("Store Cab", 1, true, 1));
    user->favourites.add (favourite ("room.wav", 2, false, 0, "/impulses/room.wav"));
    user->favourites.add (favourite ("far.wav", 2, false, 1, "/impulses/far.wav"));
    // Ownership passes to the users object; the local pointer is empty from here on.
    users().setCurrentUser (std::move (user));
    ASSERT_EQ (users().saveCurrentUser ("ann@example.com", "", "Ann", "Lee"), UsersInfoFile::kWritten);

    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    const auto* ann = record (*document, "ann@example.com");
    ASSERT_NE (ann, nullptr);
    ASSERT_NE (ann->getChildByName ("FavList"), nullptr);
    const auto* list = ann->getChildByName ("FavList");
    ASSERT_EQ (list->getNumChildElements(), 4);
    struct Expected
    {
        const char* name;
        const char* type;
        const char* path; // nullptr: no "user_path"
    };
    // The last two rows isolate the rule for the path: room.wav and far.wav both have type 2, are
    // not cabinets and carry a path, but only room.wav, with location 0, gets the attribute. The
    // rows also fix the order, which is the order in which the favourites were added.
    const Expected expected[] = {{"Caldora", "0", nullptr},
                                 {"Store Cab", "1", nullptr},
                                 {"room.wav", "2", "/impulses/room.wav"},
                                 {"far.wav", "2", nullptr}};
    for (int i = 0; i < 4; ++i)
    {
        const auto* fav = list->getChildElement (i);
        EXPECT_TRUE (fav->hasTagName ("Fav"));
        EXPECT_EQ (fav->getStringAttribute ("name"), expected[i].name);
        EXPECT_EQ (fav->getStringAttribute ("type"), expected[i].type);
        EXPECT_EQ (fav->hasAttribute ("user_path"), expected[i].path != nullptr) << expected[i].name;
        if (expected[i].path != nullptr)
        {
            EXPECT_EQ (fav->getStringAttribute ("user_path"), expected[i].path);
        }
    }

    // Toggled favourites reach the file with the next save.
    users().setFavourites ({});
    users().saveCurrentUser ("ann@example.com", "", "Ann", "Lee");
    // The temporary document lives to the end of the full expression, long enough for
    // favouriteNames to copy what it needs.
    EXPECT_TRUE (favouriteNames (record (*readBack(), "ann@example.com")).isEmpty());
}

TEST_F (UsersInfoFileTest, WithoutACurrentUserNoStoredListIsLost)
{
    writeAnnAndBob();
    // With no current user there is nowhere to put this list, so the call must neither create a
    // user nor let "Ghost" turn up in a later save.
    users().setFavourites ({favourite ("Ghost", 0, true, 0)});
    EXPECT_EQ (users().getCurrentUser(), nullptr);
    // An existing record gets its new first name while its stored list is kept, because there is
    // no list in memory to replace it with.
    ASSERT_EQ (users().saveCurrentUser ("bob@example.com", "", "Robert", "Stone"), UsersInfoFile::kWritten);
    ASSERT_EQ (users().saveCurrentUser ("dan@example.com", "", "Dan", "Moor"), UsersInfoFile::kWritten);

    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (record (*document, "bob@example.com")->getStringAttribute ("FirstName"), "Robert");
    EXPECT_EQ (favouriteNames (record (*document, "bob@example.com")), juce::StringArray ("Bassline"));
    EXPECT_EQ (favouriteNames (record (*document, "ann@example.com")).size(), 3);
    // A new record without known favourites has no FavList element at all, which is not the same
    // as an empty one.
    EXPECT_EQ (record (*document, "dan@example.com")->getChildByName ("FavList"), nullptr);

    // Another user's favourites never go into a record.
    ASSERT_EQ (users().selectUser ("ann@example.com", "", true), UsersInfoFile::kUserSelected);
    users().saveCurrentUser ("bob@example.com", "", "Robert", "Stone");
    EXPECT_EQ (favouriteNames (record (*readBack(), "bob@example.com")), juce::StringArray ("Bassline"));
}

TEST_F (UsersInfoFileTest, WithoutALoginASaveOnlyRemovesTheDefaultUser)
{
    writeAnnAndBob();
    setUserAsDefault (false);
    // An empty login still leads to a write, since the default user has to go, but it adds no
    // record to the two already there.
    ASSERT_EQ (users().saveCurrentUser ("", "", "", ""), UsersInfoFile::kWritten);
    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildByName ("DefaultUser"), nullptr);
    EXPECT_EQ (document->getChildByName ("UsersForm")->getNumChildElements(), 2) << "no empty record";

    // Even when the setting asks for a default user, an empty login gives nothing to write one
    // from.
    setUserAsDefault (true);
    users().saveCurrentUser ("", "", "", "");
    EXPECT_EQ (readBack()->getChildByName ("DefaultUser"), nullptr);
}

TEST_F (UsersInfoFileTest, AFailedWriteAnswers14AndSaysSo)
{
    // The users file's place is taken by a folder.
    ASSERT_TRUE (mFile.createDirectory());
    const LogMark mark;
    EXPECT_EQ (users().saveCurrentUser ("ann@example.com", "pw", "Ann", "Lee"), UsersInfoFile::kNotWritten);
    EXPECT_TRUE (mark.since().contains ("saveCurrentUser Error: eFileWriteError"));
    // What occupies the name is left where it is: a folder is not moved aside as an unreadable
    // file is, and for reading it counts as no users file.
    EXPECT_TRUE (mFile.isDirectory());
    EXPECT_EQ (users().selectUser ("ann@example.com", "", true), UsersInfoFile::kNoUsersFile);
}

TEST_F (UsersInfoFileTest, ADamagedKeyFileIsKeptAsideAndReplaced)
{
    const auto keyFile = mFolder.getChildFile (gsUsersKeyFileName);
    mFolder.createDirectory();
    // Five bytes stand in the place of a key. The save must not use them: it keeps them under
    // another name, makes a new key of the full size and still succeeds.
    keyFile.replaceWithText ("short");
    ASSERT_EQ (users().saveCurrentUser ("ann@example.com", "", "Ann", "Lee"), UsersInfoFile::kWritten);
    EXPECT_EQ (keyFile.getSize(), usersfile::kKeySize);
    // movedAside searches by the users file's name, so the key file needs a search of its own with
    // the same suffix.
    const auto aside =
        mFolder.findChildFiles (juce::File::findFiles, false, juce::String (gsUsersKeyFileName) + ".unreadable-*");
    ASSERT_EQ (aside.size(), 1);
    EXPECT_EQ (aside[0].loadFileAsString(), "short");
    EXPECT_NE (readBack(), nullptr);

    // A key file that others may read is narrowed back when it is used.
    ASSERT_EQ (::chmod (keyFile.getFullPathName().toRawUTF8(), 0644), 0);
    ASSERT_EQ (platform::getPermissionBits (keyFile), 0644);
    // Selecting a user only reads, yet reading uses the key and so is enough to narrow its mode.
    EXPECT_EQ (users().selectUser ("ann@example.com", "", true), UsersInfoFile::kUserSelected);
    EXPECT_EQ (platform::getPermissionBits (keyFile), 0600);
}

TEST_F (UsersInfoFileTest, ThePasswordsStoredFormCombinesItsBytesWithThePasswordKey)
{
    // The blanks would expose trimming. The accented password mixes a precomposed letter, a
    // combining mark and a three-byte character, so bytes and characters differ in number. The
    // last one has 55 bytes, so the key starts again: byte 12, an "o", is combined with the key's
    // first character.
    const char* const passwords[] = {"secret", "trailing blank ", " leading blank",
                                     "p\xc3\xa4sswo\xcc\x88rd\xe2\x82\xac",
                                     "a password longer than the twelve characters of the key"};
    for (const auto* plainUtf8 : passwords)
    {
        const auto plain = juce::String::fromUTF8 (plainUtf8);
        SCOPED_TRACE (plain);
        EXPECT_EQ (makeStoredPassword (plain), stored (plain));
        EXPECT_TRUE (makeStoredPassword (plain).containsOnly ("0123456789abcdef"));
        EXPECT_EQ (readStoredPassword (makeStoredPassword (plain)), plain);
    }
    EXPECT_EQ (makeStoredPassword (""), "");
    EXPECT_EQ (readStoredPassword (""), "");

    // The key is a setting; its default has 12 characters of the allowed kinds.
    const auto key = getUsersPasswordKey();
    EXPECT_EQ (key.length(), 12);
    EXPECT_TRUE (key.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_"));
    setUsersPasswordKey ("ABCDEFGHIJKL");
    // Worked through: "s" is 73 and "A" is 41 in hexadecimal, which combine to 32; "e" with "B"
    // gives 27, and the whole password becomes 322720362032, two digits for each byte.
    EXPECT_EQ (makeStoredPassword ("secret"), usersfiletest::storedPassword ("secret", "ABCDEFGHIJKL"));
    setUsersPasswordKey (key);
}

TEST_F (UsersInfoFileTest, TheContentKeyIsTheDigestOfTheMachinesIdentifier)
{
    // The expected digest is a constant worked out outside the program, so this does not compare
    // the code with itself.
    EXPECT_EQ (getMachineIdHash(), usersfiletest::kMachineContentKey);
    EXPECT_EQ (buildUsersFileKey (0), usersfiletest::kMachineContentKey);
    // Candidates 1 to 8 are within range but have no key and answer with empty text. Only numbers
    // outside 0 to 8, such as -1 and 9 below, also log the error.
    for (int candidate = 1; candidate <= 8; ++candidate)
        EXPECT_EQ (buildUsersFileKey (candidate), "") << candidate;
    for (int candidate : {-1, 9})
    {
        const LogMark mark;
        EXPECT_EQ (buildUsersFileKey (candidate), "");
        EXPECT_TRUE (mark.since().contains ("Err 1001"));
    }

    // A machine without an identifier uses the fallback setting, of the same form.
    platform::setMachineIdOverride (juce::String());
    const auto fallback = getUsersFallbackContentKey();
    EXPECT_EQ (getMachineIdHash(), fallback);
    EXPECT_EQ (fallback.length(), 32);
    EXPECT_TRUE (fallback.containsOnly ("0123456789abcdef"));
    // The file is written with the fallback key, so the status for a readable file without a
    // default user shows that the reader falls back to the same key.
    writeLegacy ("<UsersForm/>", fallback);
    EXPECT_EQ (users().openXfgs(), UsersInfoFile::kNoDefaultUserInFile);
}
} // namespace
