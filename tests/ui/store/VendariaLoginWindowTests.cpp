// The store's sign-in window: its components, the sign-in of a known
// account and of a first one against the local store server (right, wrong
// and unknown logins, a store that fails), its keys and its reminder link.
#include "ui/store/VendariaLoginWindow.h"

#include "ui/store/UsersInfoFile.h"
#include "ui/store/UsersInfoFileFixtures.h"
#include "ui/toolkit/DialogTestEditor.h"

#include "network/ConnectThread.h"
#include "support/StoreServerFixture.h"

#include <gtest/gtest.h>

namespace
{
using dialogtest::Result;

// The one account that server() sets up on each new server.
constexpr const char* kAnn = "ann@example.com";
constexpr const char* kAnnPassword = "right pass";

// Sets a fixed machine id and clears the account globals around each test, so that no sign-in
// leaks into the next one. Tests start the store server only when they need it, and a finished
// window reports its type and result in mResults.
class VendariaLoginWindowTest : public dialogtest::DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        platform::setMachineIdOverride (juce::String (usersfiletest::kMachineId));
        // Read after the base set-up, so that the path is the one in force for the test.
        mUsersFile = juce::File (gsUsersFilePath.get());
        forget();
    }

    // Undoes SetUp in reverse order, with the server stopped first and the base class last.
    void TearDown() override
    {
        mpServer.reset();
        forget();
        platform::setMachineIdOverride (std::nullopt);
        DialogTest::TearDown();
    }

    // Clears the signed-in account from memory only. The users file stays, which is what lets a
    // test save a record, forget it and read it back as a new start-up would.
    static void forget()
    {
        UsersInfoFile::getInstance().deleteCurrentUser();
        giUserAsDefault = 0;
        gsUserFirstName = gsUserLastName = gsUserLogin = gsUserPassword = {};
        giUserId = -1;
        gsRequestLogin.set ({});
        gsRequestPassword.set ({});
        gsRequestPwdR.set ({});
        gbSignedIn = false;
    }

    // Starts the server on first use, so the layout test runs without one. After mpServer is
    // reset, another call would start a new server; a test that wants none must not call this
    // again.
    storetest::LocalStoreServer& server()
    {
        if (mpServer == nullptr)
        {
            mpServer = std::make_unique<storetest::LocalStoreServer>();
            mpServer->setAccount (kAnn, kAnnPassword);
        }
        return *mpServer;
    }

    // Ann signed in at start-up from her stored record, as after a processor's construction.
    void signInAnnFromTheFile (const juce::String& storedPassword = "old pass")
    {
        setUserAsDefault (true);
        auto user = std::make_unique<UserForm>();
        user->login = kAnn;
        user->firstName = "Ann";
        user->lastName = "Lee";
        CabinetListItem favourite;
        favourite.name = "Caldora";
        user->favourites.add (favourite);
        // The record is handed over to UsersInfoFile here, and user is null from now on.
        UsersInfoFile::getInstance().setCurrentUser (std::move (user));
        ASSERT_EQ (UsersInfoFile::getInstance().saveCurrentUser (kAnn, storedPassword, "Ann", "Lee"),
                   UsersInfoFile::kWritten);
        // Drops the record in memory, so the values read next must come from the file.
        UsersInfoFile::getInstance().deleteCurrentUser();
        ASSERT_TRUE (readPrestashopInfosFile());
        ASSERT_EQ (gsRequestLogin.get(), kAnn);
    }

    // The document in the users file.
    std::unique_ptr<juce::XmlElement> usersDocument() const
    {
        juce::MemoryBlock content, key;
        mUsersFile.loadFileAsData (content);
        mUsersFile.getSiblingFile (gsUsersKeyFileName).loadFileAsData (key);
        return UsersInfoFile::readContent (content, &key);
    }

    // Opens the window in the welcome mode. What is known of the account must be set before this
    // call, as the tests expect the e-mail field filled or empty from the start.
    VendariaLoginWindow& showLogin()
    {
        return show (std::make_unique<VendariaLoginWindow> (VendariaLoginWindow::kModeWelcome), kLoginType);
    }

    // Fills a field as typing does (the read-only e-mail field too, for the refusal cases).
    static void type (juce::TextEditor& field, const juce::String& text) { field.setText (text, false); }

    // Passed to show() and reported back with the result, so a test can tell which window was
    // answered.
    static constexpr int kLoginType = 21;
    juce::File mUsersFile;
    std::unique_ptr<storetest::LocalStoreServer> mpServer;
};

TEST_F (VendariaLoginWindowTest, TheWindowShowsItsComponentsAsLaidOut)
{
    struct Expected
    {
        const char* name;
        juce::Rectangle<int> bounds;
        const char* text;
    };
    const Expected labels[] = {
        {"Title", {0, 23, 610, 23}, "Welcome To Your Vendaria"},
        {"Description", {90, 72, 430, 160}, "Please enter your login and password to access the vendaria"},
        {"Login Label", {90, 117, 430, 80}, "E-mail"},
        {"Password Label", {90, 147, 430, 80}, "Password"},
        {"Error label", {180, 175, 180, 50}, ""},
    };
    // Mode 3 stands for the windows without a welcome text: title and description must be empty
    // there, while the other labels keep theirs.
    for (int mode : {VendariaLoginWindow::kModeWelcome, 3})
    {
        SCOPED_TRACE (mode);
        // Built directly and never shown as a modal window, because only the components are looked
        // at.
        VendariaLoginWindow window (mode);
        EXPECT_EQ (window.getName(), "Vendaria Login Window");
        for (const auto& e : labels)
        {
            auto* label = findChild<juce::Label> (window, e.name);
            ASSERT_NE (label, nullptr) << e.name;
            EXPECT_EQ (label->getBounds(), e.bounds) << e.name;
            const bool byMode = juce::String (e.name) == "Title" || juce::String (e.name) == "Description";
            EXPECT_EQ (label->getText(), mode != 0 && byMode ? "" : e.text) << e.name;
            EXPECT_FALSE (label->isEditableOnSingleClick() || label->isEditableOnDoubleClick()) << e.name;
            EXPECT_FALSE (label->getWantsKeyboardFocus()) << e.name;
        }
        EXPECT_EQ (findChild<juce::Label> (window, "Error label")->findColour (juce::Label::textColourId),
                   juce::Colours::red);
        // A minimum scale of 1 keeps the long description from being squeezed to fit.
        EXPECT_EQ (findChild<juce::Label> (window, "Description")->getMinimumHorizontalScale(), 1.0f);

        auto* email = window.getEmailField();
        EXPECT_EQ (email->getName(), "Login Text Editor");
        EXPECT_EQ (email->getBounds(), juce::Rectangle<int> (180, 115, 220, 24));
        EXPECT_FALSE (email->isMultiLine());
        EXPECT_TRUE (email->getText().isEmpty()) << "no account is known";
        EXPECT_FALSE (email->isReadOnly());
        auto* password = window.getPasswordField();
        EXPECT_EQ (password->getName(), "Password Text Editor");
        EXPECT_EQ (password->getBounds(), juce::Rectangle<int> (180, 145, 220, 24));
        EXPECT_EQ (password->getPasswordCharacter(), (juce::juce_wchar)0x25cf);
        for (auto* field : {email, password})
            EXPECT_EQ (field->findColour (juce::TextEditor::outlineColourId), juce::Colours::black);

        auto* help = findChild<juce::ImageComponent> (window, "Help Tooltip");
        ASSERT_NE (help, nullptr);
        EXPECT_EQ (help->getBounds(), juce::Rectangle<int> (500, 115, 24, 24));
        EXPECT_TRUE (help->getTooltip().startsWith ("You need to be logged in and have an active connection"));

        auto* link = window.getReminderLink();
        EXPECT_EQ (link->getName(), "I forgot my password");
        EXPECT_EQ (link->getButtonText(), "I forgot my password");
        EXPECT_EQ (link->getTooltip(), "") << "the address is not shown";
        EXPECT_EQ (link->getPosition(), juce::Point<int> (90, 205));
        EXPECT_EQ (link->getHeight(), 18);
        // Only a lower bound is checked, since the width of a text depends on the font.
        EXPECT_GT (link->getWidth(), 60);

        EXPECT_EQ (window.getCancelButton()->getBounds(), juce::Rectangle<int> (130, 270, 100, 24));
        EXPECT_EQ (window.getLoginButton()->getBounds(), juce::Rectangle<int> (380, 270, 100, 24));
        // This shortcut makes Return act as a click on the button, whichever field has the focus.
        EXPECT_TRUE (window.getLoginButton()->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));
    }
}

TEST_F (VendariaLoginWindowTest, AKnownAccountIsAskedOnlyForItsPassword)
{
    // Has to come before the window, which then opens for a known account.
    signInAnnFromTheFile();
    auto& window = showLogin();
    auto* email = window.getEmailField();
    EXPECT_EQ (email->getText(), kAnn);
    EXPECT_TRUE (email->isReadOnly());
    EXPECT_FALSE (email->getWantsKeyboardFocus());
    snapshot (window, "users_login_window.png");
}

TEST_F (VendariaLoginWindowTest, AKnownAccountSignsInWithItsRightPasswordOnly)
{
    struct Case
    {
        const char* what;
        juce::String email;
        juce::String password;
        bool requestSent;
        bool accepted;
    };
    // The accepted case must stay last, because the refused ones compare against "old pass" and an
    // accepted sign-in replaces it. An e-mail that differs from the known one, even in letter case
    // only, is refused without asking the store. Blanks around the e-mail are dropped, but a blank
    // after the password is part of it and is sent.
    const Case cases[] = {
        {"a wrong password", kAnn, "wrong pass", true, false},
        {"the password with a blank after it", kAnn, juce::String (kAnnPassword) + " ", true, false},
        {"the e-mail in other letter case", "Ann@example.com", kAnnPassword, false, false},
        {"another e-mail", "bob@example.com", kAnnPassword, false, false},
        {"the right password, the e-mail with blanks around it", " ann@example.com ", kAnnPassword, true, true},
    };
    server();
    signInAnnFromTheFile();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Requests and results are cleared in each pass, so the counts below belong to one
        // attempt.
        server().clearRequests();
        mResults.clear();
        auto& window = showLogin();
        type (*window.getEmailField(), c.email);
        type (*window.getPasswordField(), c.password);
        click (*window.getLoginButton());
        pumpMessages (20);

        const auto requests = server().getRequestsTo ("api:iul");
        ASSERT_EQ (requests.size(), c.requestSent ? 1u : 0u);
        if (c.requestSent)
        {
            // The login arrives without the blanks typed around it in the last case.
            EXPECT_EQ (requests[0].queryValue ("login"), kAnn);
            EXPECT_EQ (server().decryptPwdR (requests[0].queryValue ("pwdR")), c.password) << "sent as typed";
        }
        EXPECT_TRUE (window.getPasswordField()->getText().isEmpty()) << "the typed password is not kept";
        if (c.accepted)
        {
            EXPECT_EQ (mResults, (std::vector<Result>{{kLoginType, VendariaLoginWindow::kResultSignedIn}}));
            continue;
        }
        EXPECT_TRUE (mResults.empty());
        EXPECT_EQ (topModal(), &window) << "a refused window stays open";
        EXPECT_TRUE (window.getErrorLabel()->isVisible());
        EXPECT_EQ (window.getErrorLabel()->getText(), "Wrong login or password!");
        EXPECT_EQ (gsUserPassword, "old pass") << "a refused attempt changes no account value";
        EXPECT_EQ (gsRequestPassword.get(), "old pass");
        // In the two cases with a differing e-mail c.password is the right password, and even that
        // must not reach the values used for later requests.
        EXPECT_NE (server().decryptPwdR (gsRequestPwdR.get()), c.password);
        // A refused window is still modal, so it is closed here before the next pass opens
        // another.
        answerModal (VendariaLoginWindow::kResultCancelled);
        pumpMessages (20);
    }

    // Accepted: the new password is kept for the store's requests and saved.
    EXPECT_EQ (gsUserPassword, kAnnPassword);
    EXPECT_EQ (gsRequestPassword.get(), kAnnPassword);
    EXPECT_EQ (server().decryptPwdR (gsRequestPwdR.get()), kAnnPassword);
    // The trimmed e-mail is kept, not the text with blanks that was typed.
    EXPECT_EQ (gsUserLogin, kAnn);
    EXPECT_EQ (gsUserFirstName, "Ann");
    const auto document = usersDocument();
    ASSERT_NE (document, nullptr);
    ASSERT_NE (document->getChildByName ("DefaultUser"), nullptr);
    // The attribute goes through readStoredPassword before it is compared, as the file does not
    // hold the password as typed.
    EXPECT_EQ (readStoredPassword (document->getChildByName ("DefaultUser")->getStringAttribute ("Password")),
               kAnnPassword);
    // The record in memory must agree with the file, or the old password would come back from it.
    EXPECT_EQ (readStoredPassword (UsersInfoFile::getInstance().getCurrentUser()->password), kAnnPassword)
        << "a later processor takes the new password";
}

TEST_F (VendariaLoginWindowTest, AFirstAccountSignsInAndIsRemembered)
{
    server().setAccount ("carl@example.com", "carl pass");
    // Carl signed in on this computer before: his record keeps his names and favourites.
    mUsersFile.getParentDirectory().createDirectory();
    mUsersFile.replaceWithText (usersfiletest::legacyUsersFileText (usersfiletest::usersDocument (
        "<UsersForm><UserForm ID=\"0\" Login=\"carl@example.com\" FirstName=\"Carl\" LastName=\"Berg\">"
        "<FavList><Fav name=\"Bassline\" type=\"1\"/></FavList></UserForm></UsersForm>")));

    struct Case
    {
        const char* what;
        juce::String email;
        juce::String password;
        bool requestSent;
        bool accepted;
        const char* firstName;
        int favourites;
    };
    // The users file lives on through all passes, since forget() leaves it alone. Ann's accepted
    // sign-in therefore writes to the file that holds Carl's record, and the last case proves that
    // his name and his one favourite survive that. Ann has no record here, so she starts with an
    // empty name and no favourites.
    const Case cases[] = {
        {"no e-mail", "", kAnnPassword, false, false, "", 0},
        {"an account the store does not know", "nobody@example.com", "any", true, false, "", 0},
        {"a known account with a wrong password", kAnn, "wrong", true, false, "", 0},
        {"an account new on this computer", kAnn, kAnnPassword, true, true, "", 0},
        {"an account that signed in here before", "carl@example.com", "carl pass", true, true, "Carl", 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Without this, the account accepted in the pass before would be the known one and its
        // e-mail could not be changed.
        forget();
        server().clearRequests();
        mResults.clear();
        auto& window = showLogin();
        EXPECT_FALSE (window.getEmailField()->isReadOnly());
        type (*window.getEmailField(), c.email);
        type (*window.getPasswordField(), c.password);
        click (*window.getLoginButton());
        pumpMessages (20);

        EXPECT_EQ (server().getRequestsTo ("api:iul").size(), c.requestSent ? 1u : 0u);
        if (!c.accepted)
        {
            EXPECT_TRUE (mResults.empty());
            EXPECT_EQ (window.getErrorLabel()->getText(), "Wrong login or password!");
            // A refused first sign-in must leave no trace: the request login stays empty and no
            // current user is created.
            EXPECT_EQ (gsRequestLogin.get(), "");
            EXPECT_EQ (UsersInfoFile::getInstance().getCurrentUser(), nullptr);
            answerModal (VendariaLoginWindow::kResultCancelled);
            pumpMessages (20);
            // The checks below need an account, which a refused attempt does not have.
            continue;
        }
        EXPECT_EQ (mResults, (std::vector<Result>{{kLoginType, VendariaLoginWindow::kResultSignedIn}}));
        EXPECT_EQ (gsUserLogin, c.email);
        EXPECT_EQ (gsRequestLogin.get(), c.email);
        EXPECT_EQ (gsUserPassword, c.password);
        EXPECT_EQ (gsRequestPassword.get(), c.password);
        EXPECT_EQ (server().decryptPwdR (gsRequestPwdR.get()), c.password);
        EXPECT_EQ (gsUserFirstName, c.firstName);
        // forget() set this to 0 at the start of the pass, so the value comes from the sign-in
        // itself.
        EXPECT_EQ (giUserAsDefault, 2);
        ASSERT_NE (UsersInfoFile::getInstance().getCurrentUser(), nullptr);
        EXPECT_EQ (UsersInfoFile::getInstance().getCurrentUser()->favourites.size(), c.favourites);

        // The next start-up signs in with it by itself.
        const auto document = usersDocument();
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getChildByName ("DefaultUser")->getStringAttribute ("Email"), c.email);
        // Forgets the record in memory, so that initUser has to find the account in the file.
        UsersInfoFile::getInstance().deleteCurrentUser();
        UserForm next;
        EXPECT_EQ (UsersInfoFile::getInstance().initUser (next), UsersInfoFile::kDefaultUserSelected);
        // Carl's favourite is found again after the restart, giving 1, and Ann's list is still
        // empty, giving 0.
        EXPECT_EQ (next.favourites.size(), c.favourites);
    }
}

TEST_F (VendariaLoginWindowTest, AStoreThatFailsRefusesTheSignIn)
{
    struct Case
    {
        const char* what;
        storetest::Fault fault;
    };
    // The right password is typed in each case, so only the fault can cause the refusal. An empty
    // body, status 500 and an unknown word all count as a refusal with the same message as a wrong
    // password.
    const Case cases[] = {
        {"an empty reply", {"api:iul", "empty"}},
        {"an error page", {"api:iul", "status", {}, 500}},
        {"an unexpected reply", {"api:iul", "body", "maybe"}},
    };
    server();
    signInAnnFromTheFile();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Removes the fault of the pass before, so that one fault acts at a time.
        server().clearFaults();
        server().addFault (c.fault);
        mResults.clear();
        auto& window = showLogin();
        // The e-mail needs no typing, because the known account already fills it.
        type (*window.getPasswordField(), kAnnPassword);
        click (*window.getLoginButton());
        pumpMessages (20);
        EXPECT_TRUE (mResults.empty());
        EXPECT_EQ (window.getErrorLabel()->getText(), "Wrong login or password!");
        EXPECT_EQ (gsRequestPassword.get(), "old pass");
        answerModal (VendariaLoginWindow::kResultCancelled);
        pumpMessages (20);
    }

    // No server at all: the same.
    mpServer.reset();
    auto& window = showLogin();
    type (*window.getPasswordField(), kAnnPassword);
    click (*window.getLoginButton());
    pumpMessages (20);
    EXPECT_EQ (window.getErrorLabel()->getText(), "Wrong login or password!");
}

TEST_F (VendariaLoginWindowTest, ReturnSignsInAndEscapeOrCancelEndsWithZero)
{
    server();
    // The sign-in below accepts this same account, so it is still the known one when the two
    // cancelled windows open.
    signInAnnFromTheFile();
    {
        auto& window = showLogin();
        type (*window.getPasswordField(), kAnnPassword);
        window.getPasswordField()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        // Checked before any message is pumped: the key only queues the click, so no request may
        // have gone out while the key handler was running.
        EXPECT_TRUE (server().getRequestsTo ("api:iul").empty()) << "the click comes after the key handler";
        // Waits for the result and not for a fixed time, since the click and the request both run
        // from the message loop.
        ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
        EXPECT_EQ (mResults.back().result, VendariaLoginWindow::kResultSignedIn);
    }
    for (bool byEscape : {true, false})
    {
        SCOPED_TRACE (byEscape ? "Escape" : "Cancel");
        mResults.clear();
        auto& window = showLogin();
        if (byEscape)
        {
            // Sent to the password field, because that is where the keyboard focus is while a user
            // types.
            window.getPasswordField()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
            EXPECT_EQ (mResults.back().result, VendariaLoginWindow::kResultCancelled);
        }
        else
        {
            // The button must give the same result as Escape, so callers need not tell the two
            // apart.
            EXPECT_EQ (answerByClick (*window.getCancelButton()), VendariaLoginWindow::kResultCancelled);
        }
    }
}

TEST_F (VendariaLoginWindowTest, TheReminderLinkOpensTheStoresPasswordPage)
{
    // Started before the window opens, since the link is expected to lead to this server's own
    // base address.
    server();
    auto& window = showLogin();
    click (*window.getReminderLink());
    pumpMessages (20);
    // The address is recorded in mOpened, and exactly one entry is expected for the one click.
    EXPECT_EQ (mOpened, juce::StringArray (server().getBaseUrl() + "mot-de-passe-oublie"));
    EXPECT_TRUE (mResults.empty()) << "the window stays open";
    EXPECT_EQ (topModal(), &window);
}
} // namespace
