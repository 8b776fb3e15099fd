/*
 * Builds the sign-in dialog and turns what is typed into the process's account. The Login button,
 * or Return in either field, leads to signIn, which empties the password field, has gConnectThread
 * check the pair and reads the outcome from gbSignedIn. An accepted pair goes on to takeAccount,
 * which writes the account globals, the current user of the users file and the saved account
 * before the modal state ends. An empty or filled gsRequestLogin decides how the constructor sets
 * up the e-mail field and which branch signIn and takeAccount follow.
 */
#include "ui/store/VendariaLoginWindow.h"

#include "core/Logging.h"
#include "core/ProcessWideObjects.h"
#include "network/ConnectThread.h"
#include "network/PasswordEncryption.h"
#include "platform/UrlOpener.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/toolkit/InterfacePictures.h"

const char* const VendariaLoginWindow::kRefusedText = "Wrong login or password!";

namespace
{
constexpr int W = PellamarDialogWindow::kWidth;
constexpr juce::juce_wchar kPasswordCharacter = 0x25cf;
constexpr const char* kReminderPage = "mot-de-passe-oublie";
constexpr const char* kHelpText =
    "You need to be logged in and have an active connection to access the Pellamar Vendaria. You will be able to "
    "test and choose the cabinets you like for your Vandrel device.";

// The link opens its page through the platform's checked opener.
class ReminderLink : public juce::HyperlinkButton
{
public:
    // The base class gets an empty URL: the address lives in msAddress and is opened by clicked()
    // alone.
    ReminderLink (const juce::String& linkText, const juce::String& address)
        : juce::HyperlinkButton (linkText, juce::URL()), msAddress (address)
    {
    }

    // Replaces the base class's own launch of its URL. A failed opening is only logged, and the
    // dialog stays as it is.
    void clicked() override
    {
        if (!platform::openUrlInBrowser (msAddress))
            writeLogAlways (gsLogText, "The password reminder page could not be opened");
    }

private:
    juce::String msAddress;
};

// The caller owns the field and still has to place it in the window and listen to it. Focus
// selects the whole text, so typing replaces it.
std::unique_ptr<juce::TextEditor> makeField (const juce::String& name, juce::Rectangle<int> bounds)
{
    auto field = std::make_unique<juce::TextEditor> (name);
    field->setMultiLine (false);
    field->setSelectAllWhenFocused (true);
    field->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    field->setBounds (bounds);
    return field;
}
} // namespace

juce::String VendariaLoginWindow::getReminderAddress()
{
    // Joined without a separator, so the root URL must end with its own slash.
    return gsStoreRootUrl.get() + kReminderPage;
}

// Any mode but kModeWelcome leaves title and description empty; the rest of the dialog is the
// same.
VendariaLoginWindow::VendariaLoginWindow (int mode) : PellamarDialogWindow ("Vendaria Login Window")
{
    const bool welcome = mode == kModeWelcome;
    auto& main = getMainComponent();

    mpTitleLabel = addTitleLabel (welcome ? "Welcome To Your Vendaria" : "");
    mpDescriptionLabel =
        addTextLabel ("Description", welcome ? "Please enter your login and password to access the vendaria" : "",
                      {90, 72, W - 180, 160}, juce::Justification::topLeft);
    // A minimum scale of 1 keeps the label from squeezing its letters to fit the text in.
    mpDescriptionLabel->setMinimumHorizontalScale (1.0f);
    mpEmailLabel = addTextLabel ("Login Label", "E-mail", {90, 117, W - 180, 80}, juce::Justification::topLeft);

    mpEmailField = makeField ("Login Text Editor", {180, 115, 220, 24});
    mpEmailField->setFont (mTextFont);
    mpEmailField->addListener (this);
    main.addAndMakeVisible (*mpEmailField);

    mpHelpPicture = std::make_unique<juce::ImageComponent> ("Help Tooltip");
    const auto help = getInterfacePicture ("dialog_help.png");
    mpHelpPicture->setImage (help, juce::RectanglePlacement::centred);
    mpHelpPicture->setTooltip (kHelpText);
    mpHelpPicture->setBounds (500, 115, help.getWidth(), help.getHeight());
    main.addAndMakeVisible (*mpHelpPicture);

    mpPasswordLabel = addTextLabel ("Password Label", "Password", {90, 147, W - 180, 80}, juce::Justification::topLeft);

    mpPasswordField = makeField ("Password Text Editor", {180, 145, 220, 24});
    mpPasswordField->setPasswordCharacter (kPasswordCharacter);
    mpPasswordField->addListener (this);
    main.addAndMakeVisible (*mpPasswordField);

    mpErrorLabel = addTextLabel ("Error label", {}, {180, 175, 180, 50}, juce::Justification::topLeft);
    mpErrorLabel->setColour (juce::Label::textColourId, juce::Colours::red);

    mpReminderLink = std::make_unique<ReminderLink> ("I forgot my password", getReminderAddress());
    mpReminderLink->setName ("I forgot my password");
    // The false keeps the font at its own size instead of fitting it to the button's height; the
    // width measured below relies on that.
    mpReminderLink->setFont (mTextFont.withStyle (juce::Font::underlined), false, juce::Justification::topLeft);
    mpReminderLink->setColour (juce::HyperlinkButton::textColourId, juce::Colours::black);
    mpReminderLink->setTooltip ({});
    mpReminderLink->setBounds (90, 205, 180, 18);
    // Narrows the link to its words, so that a click on the empty space beside them opens nothing.
    // A text 120.7 wide gives 120 + 6 = 126.
    mpReminderLink->setSize (
        (int)mTextFont.withStyle (juce::Font::underlined).getStringWidthFloat (mpReminderLink->getButtonText()) + 6,
        18);
    // A click therefore also reaches buttonClicked, which passes it to the base class; opening the
    // page is left to ReminderLink::clicked.
    mpReminderLink->addListener (this);
    main.addAndMakeVisible (*mpReminderLink);

    mpCancelButton = addTextButton ("Cancel", {130, 270, 100, 24});
    mpLoginButton = addTextButton ("Login", {380, 270, 100, 24});
    // Serves Return while no text field has the focus; a focused field reports the key through
    // textEditorReturnKeyPressed instead.
    mpLoginButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));

    // A known account: only its password is asked for.
    const auto knownLogin = gsRequestLogin.get();
    if (knownLogin.isNotEmpty())
    {
        mpEmailField->setText (knownLogin, juce::dontSendNotification);
        mpEmailField->setReadOnly (true);
        // A read-only field could still take the focus by Tab or by a click, so both ways are
        // switched off.
        mpEmailField->setWantsKeyboardFocus (false);
        mpEmailField->setMouseClickGrabsKeyboardFocus (false);
    }
}

// The body runs before the members are destroyed, so the password field still exists here. This
// also covers a password typed and then cancelled.
VendariaLoginWindow::~VendariaLoginWindow()
{
    // The typed password goes with the window.
    clearPassword();
}

void VendariaLoginWindow::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == mpLoginButton.get())
        signIn();
    else if (button == mpCancelButton.get())
        exitModalState (kResultCancelled);
    else
        PellamarDialogWindow::buttonClicked (button);
}

void VendariaLoginWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // The click is posted and handled later, so signIn does not run inside the field's own
    // callback.
    mpLoginButton->triggerClick();
}

void VendariaLoginWindow::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    mpCancelButton->triggerClick();
}

void VendariaLoginWindow::clearPassword()
{
    // Also empties the field's value, which holds a copy of the text.
    mpPasswordField->setText ({}, false);
}

void VendariaLoginWindow::showRefused()
{
    mpErrorLabel->setVisible (true);
    mpErrorLabel->setText (kRefusedText, juce::dontSendNotification);
}

void VendariaLoginWindow::signIn()
{
    // Spaces around the e-mail are dropped, but those in the password are kept, as they may belong
    // to it. The password has to be copied before clearPassword empties the field.
    const auto email = mpEmailField->getText().trim();
    const auto password = mpPasswordField->getText();
    // Each attempt is typed anew: the field keeps no password.
    clearPassword();

    // With a known account only its own e-mail, letter for letter, is sent;
    // without one any e-mail is, so that a first account can sign in.
    const auto knownLogin = gsRequestLogin.get();
    const bool knownAccount = knownLogin.isNotEmpty();
    // A wrong or empty e-mail is refused here, before any request goes out.
    if (knownAccount ? email != knownLogin : email.isEmpty())
    {
        showRefused();
        return;
    }

    // The outcome is read from gbSignedIn right after this call, so the check must have ended when
    // it returns. Whatever leaves the flag false gives the same message, and the window stays open
    // for another attempt.
    gConnectThread.verifyPrestashopInfosSync (email, password, ConnectThread::kQuickCheckTimeoutMs);
    if (!gbSignedIn.load())
    {
        showRefused();
        return;
    }

    // The account is in place before the modal state ends, so whoever receives kResultSignedIn can
    // use it at once.
    takeAccount (email, password, knownAccount);
    exitModalState (kResultSignedIn);
}

void VendariaLoginWindow::takeAccount (const juce::String& email, const juce::String& password, bool knownAccount)
{
    // The e-mail is already the account's own, so only the password's copies change: the plain
    // one, the user's stored form and the two request values.
    if (knownAccount)
    {
        gsUserPassword = password;
        // A later processor takes the account from the current user.
        if (auto* user = UsersInfoFile::getInstance().getCurrentUser())
            user->password = makeStoredPassword (password);
        // Set before gsRequestPwdR, which encrypts what is read back from here.
        gsRequestPassword.set (password);
        gsRequestPwdR.set (encryptPassword (gsRequestPassword.get()));
        UserAccount::fromAccountValues().save();
        return;
    }

    // A new account on this computer, or one signed in here before (its
    // record keeps its names and favourites); it signs in by itself from now on.
    auto& usersFile = UsersInfoFile::getInstance();
    // If no record can be selected, a new one with just login and stored password becomes the
    // current user; its names and id are then UserForm's initial values.
    if (usersFile.selectUser (email, password, false) != UsersInfoFile::kUserSelected)
    {
        auto user = std::make_unique<UserForm>();
        user->login = email;
        user->password = makeStoredPassword (password);
        usersFile.setCurrentUser (std::move (user));
    }
    setUserAsDefault (true);
    {
        // Held over the whole group, so that code taking the same mutex does not meet the new
        // login with the old password.
        const std::lock_guard<std::mutex> lock (gAccountMutex);
        // Read back from the users file because the new record was moved into it above. The
        // dereference relies on both paths having left a current user.
        const auto& user = *usersFile.getCurrentUser();
        gsUserLogin = email;
        gsUserPassword = password;
        gsUserFirstName = user.firstName;
        gsUserLastName = user.lastName;
        giUserId = (int)user.id;
        gsRequestLogin.set (email);
        gsRequestPassword.set (password);
        gsRequestPwdR.set (encryptPassword (password));
    }
    UserAccount::fromAccountValues().save();
}
