// How an editor shows a dialog and hears its result. The editor owns the
// window shown last (it stays a hidden child once closed, and goes when the
// next replaces it or with the editor); the framework owns the callback and
// deletes it after calling it with the value the window left its modal state
// with. The simulation, store and Arcade editors all do it this way.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PellamarDialogWindow;
class EditorModalComponentManager;

// What an editor that shows dialogs is.
class EditorDialogOwner
{
public:
    virtual ~EditorDialogOwner();

    // A dialog of that type ended with result (-1 included; the editors ignore it).
    virtual void modalResult (int windowType, int result) = 0;

    // The window shown last, and the callback of its modal state while the
    // framework has not called it yet (not owned).
    std::unique_ptr<PellamarDialogWindow> mpCurrentWindow;
    EditorModalComponentManager* mpModalManager = nullptr;
};

class EditorModalComponentManager : public juce::ModalComponentManager::Callback
{
public:
    EditorModalComponentManager (EditorDialogOwner* editor, int windowType);
    ~EditorModalComponentManager() override;

    // Hands the result to the editor unless the callback was cancelled.
    void modalStateFinished (int result) override;

    EditorDialogOwner* mpEditor;
    int miWindowType;
    bool mbCancelled = false;
};

// The steps every editor takes to show a dialog: the window replaces the one
// shown before (whose pending callback is cancelled first, so the old
// window's end never reaches the editor as an answer of the new one), is
// made visible as a child of the editor, centred with centreAndFit (0.5,
// 0.5), told windowShown, and made modal with keyboard focus and a callback
// {editor, type}, not deleted on dismissal.
void showEditorDialog (juce::Component& editorComponent, EditorDialogOwner& editor,
                       std::unique_ptr<PellamarDialogWindow> window, int windowType);
