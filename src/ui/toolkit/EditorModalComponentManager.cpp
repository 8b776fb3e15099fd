/*
 * Shows an editor's dialogs and links each one's modal callback to that editor. Editor and
 * callback point at each other, and whichever goes first clears the other's pointer, so neither is
 * left with a dangling one.
 */
#include "ui/toolkit/EditorModalComponentManager.h"

#include "ui/toolkit/PellamarDialogWindow.h"

EditorDialogOwner::~EditorDialogOwner()
{
    // A window deleted with its editor still ends its modal state later, from
    // the framework's queue, when nobody is there to hear it.
    if (mpModalManager != nullptr)
    {
        mpModalManager->mbCancelled = true;
        mpModalManager->mpEditor = nullptr;
    }
}

EditorModalComponentManager::EditorModalComponentManager (EditorDialogOwner* editor, int windowType)
    : mpEditor (editor), miWindowType (windowType)
{
}

EditorModalComponentManager::~EditorModalComponentManager()
{
    // The identity test keeps a callback that dies late from wiping the link to a newer one.
    if (mpEditor != nullptr && mpEditor->mpModalManager == this)
        mpEditor->mpModalManager = nullptr;
}

void EditorModalComponentManager::modalStateFinished (int result)
{
    if (!mbCancelled && mpEditor != nullptr)
        mpEditor->modalResult (miWindowType, result);
}

void showEditorDialog (juce::Component& editorComponent, EditorDialogOwner& editor,
                       std::unique_ptr<PellamarDialogWindow> window, int windowType)
{
    if (window == nullptr)
        return;
    // This must come before the move below, which destroys the previous window and may thereby end
    // its modal state.
    if (editor.mpModalManager != nullptr)
    {
        editor.mpModalManager->mbCancelled = true;
        editor.mpModalManager->mpEditor = nullptr;
        editor.mpModalManager = nullptr;
    }
    editor.mpCurrentWindow = std::move (window);
    auto& shown = *editor.mpCurrentWindow;
    shown.setVisible (true);
    editorComponent.addChildComponent (shown);
    // Centring needs the parent's size, so the window is already a child by now.
    shown.centreAndFit (0.5f, 0.5f);
    shown.windowShown();

    auto* callback = new EditorModalComponentManager (&editor, windowType);
    editor.mpModalManager = callback;
    // The last argument is false because mpCurrentWindow owns the window; deletion on dismissal
    // would free it twice.
    shown.enterModalState (true, callback, false);
}
