/*
 * Gives the editor pages their common dialog, menu and file-choosing steps, keeping no state of
 * its own: it works on the page, treatment and processor passed in. Windows are built here but
 * returned to the caller, who owns and shows them. Helpers that answer later hold a safe pointer
 * to the page and drop the answer once the page is gone. The user impulse folder and log choosers
 * instead hold a blocking guard on the processor until they return.
 */
#include "ui/editor/PageCommon.h"

#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "presets/MainTreatment.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"

#include <utility>

namespace pagecommon
{
//==============================================================================
bool isDialogModal (const EditorDialogOwner& page)
{
    // Compares with the topmost modal component, so a dialog of the page beneath another modal
    // window gives false here while isDialogVisible can still give true.
    return page.mpCurrentWindow != nullptr &&
           juce::Component::getCurrentlyModalComponent() == page.mpCurrentWindow.get();
}

bool isDialogVisible (const EditorDialogOwner& page)
{
    return page.mpCurrentWindow != nullptr && page.mpCurrentWindow->isVisible();
}

int cancelUnansweredWindow (EditorDialogOwner& page)
{
    // The page lets go of the manager first, so a second call finds nothing and returns -1. The
    // manager is not deleted here, only marked cancelled and cut off from the page.
    auto* manager = std::exchange (page.mpModalManager, nullptr);
    if (manager == nullptr)
        return -1;
    manager->mbCancelled = true;
    manager->mpEditor = nullptr;
    return manager->miWindowType;
}

void hideCurrentWindow (EditorDialogOwner& page, const std::function<void()>& forgetUnanswered)
{
    // With no window, forgetUnanswered is not called either. A hidden window stays in
    // mpCurrentWindow, so a non-null pointer does not mean a dialog is on show.
    if (page.mpCurrentWindow == nullptr)
        return;
    forgetUnanswered();
    page.mpCurrentWindow->setVisible (false);
}

//==============================================================================
bool isLogWindowKey (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    const auto c = key.getTextCharacter();
    const bool allHeld = mods.isCtrlDown() && mods.isShiftDown() && mods.isAltDown();
    // With Ctrl held, the text character may be a control code instead of the letter, so the
    // description, built from the key code, serves as a second test.
    return ((c == 'l' || c == 'L') && allHeld) || key.getTextDescription() == "ctrl + shift + alt + L";
}

//==============================================================================
void addMainMenuItems (juce::PopupMenu& menu, const MainMenuIds& ids)
{
    // The ids must not be 0, which JUCE reports for a menu closed without a choice.
    menu.addItem (ids.about, "About");
    menu.addItem (ids.hotkeys, "Hotkeys");
    menu.addItem (ids.userManual, "User Manual");
    menu.addSeparator();
    menu.addItem (ids.checkForUpdates, "Check for updates");
    menu.addItem (ids.myAccount, "Go to my Pellamar account...");
    menu.addItem (ids.logOut, "Log out");
    menu.addSeparator();
    menu.addItem (ids.presetFolder, "Select preset directory...");
    menu.addItem (ids.userImpulseFolder, "Select user impulse directory...");
}

void showMenuAsync (juce::PopupMenu menu, juce::Component& page, std::function<void (int)> choose)
{
    juce::Component::SafePointer<juce::Component> alive (&page);
    menu.showMenuAsync (juce::PopupMenu::Options().withMousePosition(),
                        [alive, choose = std::move (choose)] (int itemId)
                        {
                            // choose also receives 0 when the menu is dismissed, so it has to
                            // accept an id that matches no item.
                            if (alive != nullptr)
                                choose (itemId);
                        });
}

void startSignInForCheck()
{
    if (!gConnectThread.isThreadRunning())
        gConnectThread.startSignIn();
}

std::unique_ptr<PellamarDialogWindow> makeLogOutQuestion()
{
    return std::make_unique<PellamarYesNoMessageWindow> ("Log Out", "Log Out", "Are you sure you want to log out?",
                                                         "No", "Yes");
}

void choosePresetFolder (juce::Component& page, MainTreatment& treatment, VandrelProcess& processor,
                         juce::String& pageFolder, std::function<void (const juce::String&)> showNewFolder)
{
    // pageFolder is the page's: written only while the page still exists.
    juce::Component::SafePointer<juce::Component> alive (&page);
    treatment.choosePresetFolder (
        [alive, &treatment, &processor, &pageFolder, showNewFolder = std::move (showNewFolder)] (bool chosen)
        {
            // This test comes before any captured reference is used. pageFolder lives in the page,
            // and treatment and processor must last as long as the page does.
            if (alive == nullptr || !chosen)
                return;
            // Saved even when the same folder was chosen again; only the page's update below is
            // skipped then.
            processor.saveConfig();
            const auto folder = treatment.getPresetFolder();
            if (folder == pageFolder)
                return;
            // Stored before the callback, so showNewFolder already sees the new value in the page.
            pageFolder = folder;
            showNewFolder (folder);
        });
}

void chooseUserImpulseFolder (VandrelProcess& processor)
{
    // The guard covers the whole chooser call and ends when this function returns.
    const VandrelProcess::ScopedBlockingModalLoop blocking (processor);
    processor.chooseUserImpulseFolder();
}

void saveLogFileAs (VandrelProcess& processor)
{
    const VandrelProcess::ScopedBlockingModalLoop blocking (processor);
    processor.saveLogFileAs();
}

//==============================================================================
std::unique_ptr<PellamarMessageWindow> makeSaveRefusalWindow (const juce::String& text)
{
    auto window = std::make_unique<PellamarMessageWindow> ("Save Preset", "You can't save this preset");
    window->setMessageText (text);
    SimulationInterface::justifyMessageText (*window);
    window->addButton ("OK");
    window->hideHelpLinks();
    window->hideSocialLinks();
    return window;
}

void savePresetAs (juce::Component& page, MainTreatment& treatment, std::function<void()> onSaved)
{
    juce::Component::SafePointer<juce::Component> alive (&page);
    treatment.savePresetAs (
        [alive, onSaved = std::move (onSaved)] (bool saved)
        {
            // A save that did not happen ends silently: onSaved is not run and the page is told
            // nothing.
            if (alive != nullptr && saved)
                onSaved();
        });
}
} // namespace pagecommon
