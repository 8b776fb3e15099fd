// The stored store account: a processor signs in with the users file's
// default user when it is built, the favourites follow the account into the
// file, and the log-out empties the account but keeps its record.
#include "ui/store/UsersInfoFile.h"

#include "ui/store/UsersInfoFileFixtures.h"

#include "cabinets/FilterThread.h"
#include "network/ConnectThread.h"

#include <gtest/gtest.h>

namespace
{
using testhelpers::containsInOrder;
using testhelpers::LogMark;

// Fixture for tests that build real processors against a users file on disk. The account lives in
// process-wide globals and in the UsersInfoFile singleton, so the file has to be written before
// create() is called: building the processor is what triggers the sign-in. Tests then compare the
// globals, the log and the file read back.
class StoredAccount : public usersfiletest::UsersFileTest
{
protected:
    void TearDown() override
    {
        // Members outlive the body of TearDown, so without this the processors would still be
        // alive while the base fixture cleans up.
        mProcessors.clear();
        UsersFileTest::TearDown();
    }

    // The reference survives later create() calls, because growing the vector moves only the
    // pointers. It ends with mProcessors.clear().
    VandrelProcess& create()
    {
        mProcessors.push_back (std::make_unique<VandrelProcess>());
        return *mProcessors.back();
    }

    // Ann signs in by herself, with a favourite; Bob only has a record.
    void writeAnnAsDefault() const
    {
        // The Email of DefaultUser equals the Login of Ann's record, which ties the two together.
        // The password is encoded with the key from getUsersPasswordKey(), and its trailing blank
        // is deliberate: a reader that trims would fail the sign-in test.
        writeLegacy ("<DefaultUser Email=\"ann@example.com\" Password=\"" +
                     usersfiletest::storedPassword ("ann pass ", getUsersPasswordKey()) +
                     "\"/>"
                     "<UsersForm>"
                     "<UserForm ID=\"0\" Login=\"ann@example.com\" FirstName=\"Ann\" LastName=\"Lee\">"
                     "<FavList><Fav name=\"Caldora\" type=\"0\"/></FavList></UserForm>"
                     "<UserForm ID=\"1\" Login=\"bob@example.com\" FirstName=\"Bob\" LastName=\"Stone\"/>"
                     "</UsersForm>");
    }

    // The view stays in scope for the whole loop, and the names are copied out so the result can
    // be used after it is gone.
    static juce::StringArray storedFavouriteNames (VandrelProcess& p)
    {
        juce::StringArray names;
        auto view = p.mFilterThread.lockResults();
        for (const auto& item : *view.mpStoredFavourites)
            names.add (item.name);
        return names;
    }

    // The login comparison is case-sensitive. An unknown login, a record without FavList and an
    // empty FavList all give an empty array, so an empty result does not tell them apart. The
    // document must contain UsersForm.
    static juce::StringArray fileFavouriteNames (const juce::XmlElement& document, const juce::String& login)
    {
        juce::StringArray names;
        for (const auto* record : document.getChildByName ("UsersForm")->getChildIterator())
            if (record->getStringAttribute ("Login") == login)
                if (const auto* list = record->getChildByName ("FavList"))
                    for (const auto* fav : list->getChildIterator())
                        names.add (fav->getStringAttribute ("name"));
        return names;
    }

    std::vector<std::unique_ptr<VandrelProcess>> mProcessors;
};

TEST_F (StoredAccount, AProcessorSignsInWithTheDefaultUserWithoutAsking)
{
    writeAnnAsDefault();
    auto& p = create();

    EXPECT_EQ (gsUserLogin, "ann@example.com");
    EXPECT_EQ (gsUserPassword, "ann pass ") << "the password keeps its blank";
    EXPECT_EQ (gsUserFirstName, "Ann");
    EXPECT_EQ (gsUserLastName, "Lee");
    // Ann's record has ID 0, so reading the id from the file would give 0 here instead of -1.
    EXPECT_EQ (giUserId, -1) << "the id is not taken from the file";
    EXPECT_EQ (gsRequestLogin.get(), "ann@example.com");
    EXPECT_EQ (gsRequestPassword.get(), "ann pass ");
    EXPECT_EQ (storedFavouriteNames (p), juce::StringArray ("Caldora"));
    EXPECT_EQ (gConnectThread.msLogin, "ann@example.com");
}

TEST_F (StoredAccount, WithoutADefaultUserAProcessorStartsWithoutAnAccount)
{
    const juce::String noDefault = "<UsersForm><UserForm ID=\"0\" Login=\"ann@example.com\" FirstName=\"Ann\" "
                                   "LastName=\"Lee\"/></UsersForm>";
    struct Case
    {
        const char* what;
        bool withFile;
        juce::String innerXml;
        int status;
    };
    // Status 12 covers both a missing file and a file naming no default user. Status 6 needs a
    // default user whose record is absent: Carl is named, but only Ann is listed.
    const Case cases[] = {
        {"no users file", false, {}, 12},
        {"a file without a default user", true, noDefault, 12},
        {"a default user without a record", true, "<DefaultUser Email=\"carl@example.com\" Password=\"\"/>" + noDefault,
         6},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The processors go first, then the account and the file, so no case inherits a sign-in
        // from the one before.
        mProcessors.clear();
        forgetAccount();
        mFile.deleteFile();
        if (c.withFile)
            writeLegacy (c.innerXml);
        // Marked anew in each case, since the first two expect the same status 12 and an older log
        // line could otherwise satisfy the second.
        const LogMark mark;
        create();
        EXPECT_TRUE (mark.since().contains ("readPrestashopInfosFile ret = " + juce::String (c.status)));
        EXPECT_EQ (gsUserLogin, "");
        EXPECT_EQ (gsRequestLogin.get(), "");
        EXPECT_EQ (gsRequestPassword.get(), "");
    }
}

TEST_F (StoredAccount, ALaterProcessorTakesTheCurrentUserOfTheProcess)
{
    writeAnnAsDefault();
    create();
    // The file goes; the process still knows the account.
    mFile.deleteFile();
    // Emptied by hand so that the login check below passes only if the second processor fills it
    // in again.
    gsUserLogin = {};
    const LogMark mark;
    create();
    EXPECT_FALSE (mark.since().contains ("readPrestashopInfosFile ret"));
    EXPECT_EQ (gsUserLogin, "ann@example.com");
}

TEST_F (StoredAccount, AFavouriteIsInTheFileAtOnce)
{
    writeAnnAsDefault();
    create();
    CabinetListItem item;
    item.name = "Bassline";
    item.instrumentType = 1;
    // The list passed in replaces the stored one: Caldora is gone afterwards and only Bassline
    // remains.
    saveFavouritesOfCurrentAccount ({item});
    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (fileFavouriteNames (*document, "ann@example.com"), juce::StringArray ("Bassline"));
    EXPECT_NE (document->getChildByName ("DefaultUser"), nullptr);

    // Without an account nothing is written and no list changes.
    logOutUser();
    // An empty list would erase Bassline if it still reached Ann's record.
    saveFavouritesOfCurrentAccount ({});
    EXPECT_EQ (fileFavouriteNames (*readBack(), "ann@example.com"), juce::StringArray ("Bassline"));
}

TEST_F (StoredAccount, LoggingOutEmptiesTheAccountAndKeepsItsRecordAndFavourites)
{
    writeAnnAsDefault();
    create();
    // The sign-in the processor started ends first.
    ASSERT_TRUE (
        testhelpers::pumpUntil ([] { return gConnectThread.miRunStage == 2 && !gConnectThread.isThreadRunning(); }));
    // Both values differ from the cleared state, so the checks after the log-out prove a real
    // reset. They are set once the thread has stopped, so it cannot overwrite them.
    gsRequestPwdR.set ("00ff");
    giUserId = 7;
    ASSERT_EQ (gsUserLogin, "ann@example.com");

    const LogMark mark;
    logOutUser();
    EXPECT_TRUE (
        containsInOrder (mark.lines(), {"UserAsDefault: 1", "Reading existing user file", "Save default user 1"}));
    // The flag is 1 even though the file no longer has a DefaultUser element, as checked below.
    EXPECT_EQ (giUserAsDefault, 1);
    EXPECT_EQ (UsersInfoFile::getInstance().getCurrentUser(), nullptr);
    for (const auto& value : {gsUserFirstName, gsUserLastName, gsUserLogin, gsUserPassword, gsRequestLogin.get(),
                              gsRequestPassword.get(), gsRequestPwdR.get()})
        EXPECT_EQ (value, "");
    EXPECT_EQ (giUserId, -1);
    EXPECT_EQ (gConnectThread.miRunStage.load(), 0) << "the next processor signs in again";

    const auto document = readBack();
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getChildByName ("DefaultUser"), nullptr);
    EXPECT_EQ (fileFavouriteNames (*document, "ann@example.com"), juce::StringArray ("Caldora"));
    // Ann and Bob both keep their records.
    EXPECT_EQ (document->getChildByName ("UsersForm")->getNumChildElements(), 2);

    // The next processor reads no account and signs in with empty credentials.
    const LogMark next;
    create();
    EXPECT_TRUE (next.since().contains ("readPrestashopInfosFile ret = 12"));
    EXPECT_EQ (gsUserLogin, "");
    // Compared with 0 only, because the sign-in runs on its own thread and may already have moved
    // to a later stage.
    EXPECT_NE (gConnectThread.miRunStage.load(), 0);
    EXPECT_EQ (gConnectThread.msLogin, "");
    EXPECT_EQ (gConnectThread.msPassword, "");

    // Selecting the account again brings its favourites back.
    ASSERT_EQ (UsersInfoFile::getInstance().selectUser ("ann@example.com", "ann pass ", false),
               UsersInfoFile::kUserSelected);
    // The size is asserted before the first element is read. The current user was null after the
    // log-out, so this relies on the selection above having succeeded.
    ASSERT_EQ (UsersInfoFile::getInstance().getCurrentUser()->favourites.size(), 1);
    EXPECT_EQ (UsersInfoFile::getInstance().getCurrentUser()->favourites[0].name, "Caldora");
}
} // namespace
