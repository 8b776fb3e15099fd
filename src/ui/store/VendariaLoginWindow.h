// The store's sign-in dialog. With an account known to the process it asks
// only for that account's password (the e-mail is shown and cannot be
// changed); with none it asks for e-mail and password and signs the new
// account in. "Login" (or Return) signs in synchronously; refused, the
// window says "Wrong login or password!" and stays open; accepted, it keeps
// the password for the store's requests, saves the account and ends with 1.
// "Cancel" (or Escape) ends it with 0. The reminder link opens the store's
// password page in the browser.
#pragma once

#include "ui/toolkit/PellamarDialogWindow.h"

#include <memory>

class VendariaLoginWindow : public PellamarDialogWindow
{
public:
    static constexpr int kModeWelcome = 0;
    static constexpr int kResultCancelled = 0;
    static constexpr int kResultSignedIn = 1;

    // The message shown for every refused attempt.
    static const char* const kRefusedText;

    explicit VendariaLoginWindow (int mode);
    ~VendariaLoginWindow() override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;

    // The address of the store's password-reminder page.
    static juce::String getReminderAddress();

    juce::TextButton* getLoginButton() const noexcept { return mpLoginButton.get(); }
    juce::TextButton* getCancelButton() const noexcept { return mpCancelButton.get(); }
    juce::TextEditor* getEmailField() const noexcept { return mpEmailField.get(); }
    juce::TextEditor* getPasswordField() const noexcept { return mpPasswordField.get(); }
    juce::Label* getErrorLabel() const noexcept { return mpErrorLabel.get(); }
    juce::HyperlinkButton* getReminderLink() const noexcept { return mpReminderLink.get(); }

private:
    void signIn();
    void showRefused();
    void clearPassword();
    // Makes e-mail and password the process's account after the store accepted them.
    static void takeAccount (const juce::String& email, const juce::String& password, bool knownAccount);

    std::unique_ptr<juce::Label> mpTitleLabel;
    std::unique_ptr<juce::Label> mpDescriptionLabel;
    std::unique_ptr<juce::Label> mpEmailLabel;
    std::unique_ptr<juce::Label> mpPasswordLabel;
    std::unique_ptr<juce::Label> mpErrorLabel;
    std::unique_ptr<juce::TextButton> mpCancelButton;
    std::unique_ptr<juce::TextButton> mpLoginButton;
    std::unique_ptr<juce::TextEditor> mpEmailField;
    std::unique_ptr<juce::TextEditor> mpPasswordField;
    std::unique_ptr<juce::ImageComponent> mpHelpPicture;
    std::unique_ptr<juce::HyperlinkButton> mpReminderLink;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VendariaLoginWindow)
};
