// Page 0 of the editor frame: the full simulation editor. The channel editor
// fills its upper area, the mixer scrolls in a viewport below it, and around
// them sit the preset controls (compare, save, preset box), the conversion to
// Arcade mode, the online indicator, the main menu, the store button and the
// three GUI-size buttons.
//
// The page follows the processor without locks, on the message thread: the
// processor's events and impulse notifications, and a 50 ms timer that shows
// the pending command and the cabinet notices (one window at a time), drives
// the channel editor's and the mixer's periodic updates, snaps the mixer's
// scroll position to whole pair rows and runs the compare button's long press.
//
// Files: SimulationInterface.cpp (children, layout, lifetime),
// SimulationInterfaceEvents.cpp (events, timer, dialogs and their results),
// SimulationInterfaceControls.cpp (buttons, main menu, keys, GUI size, presets).
#pragma once

#include "core/ChannelTypes.h"
#include "core/EventHandlers.h"
#include "ui/toolkit/EditorModalComponentManager.h"
#include "ui/toolkit/PopupParam.h"
#include "ui/toolkit/ResizableEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <optional>

class VandrelProcess;
class MainTreatment;
class VandrelLookAndFeel;
class VandrelMixerEditor;
class VandrelEditor;
class VandrelViewport;
class VandrelDrawableButton;
class VandrelComboBox;
class UpdateDialogComponent;
class PellamarMessageWindow;

class SimulationInterface : public juce::AudioProcessorEditor,
                            public juce::KeyListener,
                            public juce::Button::Listener,
                            public juce::ComboBox::Listener,
                            public juce::Timer,
                            public AsyncEventHandler::Listener,
                            public ImpulseUpdatedListener,
                            public ResizableEditor,
                            public EditorDialogOwner
{
public:
    // The background picture's size at scale 1.0.
    static constexpr int kBackgroundWidth = 1990;
    static constexpr int kBackgroundHeight = 1020;
    static constexpr int kTimerIntervalMs = 50;
    // One pair row of the mixer, nominal pixels: the scroll step.
    static constexpr int kMixerRowHeight = 120;

    // The types the page's dialogs are shown with; the result handler acts on them.
    enum WindowType
    {
        kWindowPlain = 0,        // about, hotkeys, store access error, log, save refusal
        kWindowLogOut = 1,       // "Log Out" question
        kWindowCheckOut = 2,     // the store check-out window (opened by the channel editor)
        kWindowNoConnection = 6, // CheckInternetWindow, no connection
        kWindowConnectionError = 7,
        kWindowMissingCabinets = 9,
        kWindowCabinetNotice = 12,
        kWindowStoreWait = 13,
        kWindowConvertArcade = 15,
        kWindowSizeQuestion = 16 // the GUI-size question, answered without a blocking loop
    };

    // The processor's command codes the page shows.
    static constexpr int kCommandStoreAccessError = 4;
    static constexpr int kCommandAbout = 9;
    static constexpr int kCommandHotkeys = 10;
    static constexpr int kCommandLogOut = 12;
    static constexpr int kCommandConvertArcade = 14;

    // The main menu's item ids.
    enum MenuItem
    {
        kMenuAbout = 1,
        kMenuHotkeys = 2,
        kMenuUserManual = 3,
        kMenuCheckForUpdates = 4,
        kMenuMyAccount = 5,
        kMenuLogOut = 10,
        kMenuPresetFolder = 11,
        kMenuUserImpulseFolder = 12,
        kMenuSaveLogs = 13,
        kMenuAlignMinPhase = 14,
        kMenuAlignMinLatency = 15,
        kMenuAlignOriginal = 16
    };

    // Addresses the page's messages and menu give.
    static const char* const kUserManualUrl;
    static const char* const kDownloadPageAddress;
    static const char* const kSupportAddress;

    explicit SimulationInterface (VandrelProcess& processor);
    ~SimulationInterface() override;

    //==============================================================================
    // Layout (SimulationInterface.cpp).
    // Takes the scale (0.5, 0.75 or 1.0) and the sizes that follow from it,
    // sizes itself to the drawn background and the frame around it to the same.
    void setScale (float scale);

    int getEditorWidth() const noexcept { return miEditorWidth; }
    int getChannelEditorWidth() const noexcept { return miChannelEditorWidth; }
    int getChannelEditorHeight() const noexcept { return miChannelEditorHeight; }
    int getMixerAreaHeight() const noexcept { return miMixerAreaHeight; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The children, for the channel editor, the mixer and tests.
    VandrelEditor* getChannelEditor() const noexcept { return mpChannelEditor.get(); }
    VandrelMixerEditor* getMixerEditor() const noexcept { return mpMixerEditor.get(); }
    VandrelViewport* getMixerViewport() const noexcept { return mpMixerViewport.get(); }
    VandrelDrawableButton* getVendariaButton() const noexcept { return mpVendariaButton.get(); }
    VandrelDrawableButton* getCompareButton() const noexcept { return mpCompareButton.get(); }
    VandrelDrawableButton* getSaveButton() const noexcept { return mpSaveButton.get(); }
    VandrelDrawableButton* getConvertButton() const noexcept { return mpConvertButton.get(); }
    VandrelDrawableButton* getMenuButton() const noexcept { return mpMenuButton.get(); }
    VandrelDrawableButton* getGuiSizeButton (int index) const noexcept;
    VandrelComboBox* getPresetComboBox() const noexcept { return mpPresetComboBox.get(); }
    juce::ImageComponent* getOnlineIcon() const noexcept { return mpOnlineIcon.get(); }
    bool isShowingOnlinePicture() const noexcept { return mbShowingOnline; }

    //==============================================================================
    // Events, timer and dialogs (SimulationInterfaceEvents.cpp).
    void timerCallback() override;
    // The processor's EventMessage, by its type.
    void eventReceived (const juce::Message& message) override;
    void handleAsyncEvent (int type, int argument);
    void impulseUpdated (int channel) override;

    // Shows the window of a command code, unless a dialog of the page is the
    // modal one: then the processor's command waits for a later tick.
    void showCommandWindow (int code);
    // The page's answer to a dialog that ended; -1 is ignored.
    void modalResult (int windowType, int result) override;
    // Shows a dialog as every editor does, with the window type for its result.
    void showDialog (std::unique_ptr<PellamarDialogWindow> window, int windowType);
    // A dialog of the page is the framework's current modal component.
    bool isDialogModal() const;
    // A dialog of the page is on show.
    bool isDialogVisible() const;

    void showConnectionState();
    // The synchronous connection test of the store button; false when the
    // store cannot be reached (a window says why).
    bool checkConnection();
    void onOnlineInfoLoaded();
    void showUpdateOrMissingCabinets();
    // A message window's text justified to both edges.
    static void justifyMessageText (PellamarDialogWindow& window);
    void setOnlinePicture (bool online);

    // The texts of a cabinet notice (empty for an unknown code).
    static juce::String cabinetNoticeText (const CabinetNotice& notice);
    // The window of the processor's first cabinet notice (closeButton names its
    // close button), or null: no notice, or one without a text, which is
    // dropped with a log line so that it holds back no later one.
    // The window a failed connection check shows (the error window for an
    // unexpected reply, else the no-connection window); windowType takes its type.
    static std::unique_ptr<PellamarDialogWindow> makeConnectionWindow (int status, int& windowType);
    static std::unique_ptr<PellamarMessageWindow> makeNextCabinetNoticeWindow (VandrelProcess& processor,
                                                                               const juce::String& closeButton);
    static juce::String storeAccessErrorText();
    static juce::String connectionErrorText();

    // The synchronous store sign-in test: a ConnectThread status (0 no reply,
    // 1 error reply, 2 refused, 3 signed in); built in, the last sign-in's
    // result. Replaceable for tests; an empty function restores the built-in one.
    using ConnectionTest = std::function<int()>;
    static void setConnectionTest (ConnectionTest test);

    //==============================================================================
    // Controls, main menu, keys and GUI size (SimulationInterfaceControls.cpp).
    void buttonClicked (juce::Button* button) override;
    void buttonStateChanged (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* comboBox) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;

    // The main menu with the alignment mode ticked, and what its choice does
    // (0, a dismissed menu, does nothing).
    static juce::PopupMenu buildMainMenu (int alignMode);
    void handleMainMenuChoice (int itemId);

    // The GUI-size buttons' toggles from the processor's size index again.
    void updateGuiSizeButtons();
    // The size buttons' choice: the question past the monitor's size, then the new scale.
    void chooseGuiSize (int index);
    void applyGuiSize (int index);
    // The size question's answer: 1 applies the size asked for, anything else
    // puts the buttons back (after the click that toggled them has finished).
    void answerGuiSizeQuestion (int result);
    // Whether a size would need the question on a monitor of that area.
    static bool guiSizeNeedsQuestion (int index, juce::Rectangle<int> monitorArea);
    // The monitor area the question is measured against (replaceable for tests).
    static void setMonitorAreaOverride (std::optional<juce::Rectangle<int>> area);

    // The name the preset box shows for a path: the file name after the last
    // separator (either solidus), without its extension.
    static juce::String presetDisplayName (const juce::String& path);
    // A tooltip for a preset name: the name from 16 characters on, else empty.
    static juce::String presetTooltip (const juce::String& name);
    // Whether a channel in use plays a store cabinet (saving is then refused).
    bool isOnlineCabinetLoaded() const;

    bool isCompareOn() const noexcept { return mbCompareOn; }
    bool wasComparePressedLong() const noexcept { return mbComparePressedLong; }
    bool isNoticeShown() const noexcept { return mbNoticeShown; }
    bool isWaitingForStore() const noexcept { return mbWaitingForStore; }
    int getUpdateCheckMode() const noexcept { return miUpdateCheckMode; }
    bool isUpdateCheckRequested() const noexcept { return mbUpdateCheckRequested; }
    const juce::String& getPresetFolder() const noexcept { return msPresetFolder; }

private:
    void buildComponents();
    void layOutMixerViewport();
    // The compare button's long press, one timer tick: now in milliseconds.
    void runCompareLongPress (juce::uint32 now);
    void snapMixerScroll();
    void showNextCabinetNotice();
    // The window shown is taken away unanswered: its callback is cancelled, a
    // notice in it comes again later, a size question counts as "No".
    // hideCurrentWindow also hides it.
    void forgetUnansweredWindow();
    void hideCurrentWindow();
    // The compare button, the save button, the convert button, the store button.
    void compareClicked();
    void saveClicked();
    void presetSaved();
    void convertClicked();
    void vendariaClicked();
    void presetChosen();
    void showLogWindow();
    void queueStoreActions();
    juce::Rectangle<int> monitorArea() const;

    bool mbUpdateCheckRequested = false;
    VandrelProcess* processor;
    juce::Image mBackground;
    std::shared_ptr<VandrelLookAndFeel> mpLookAndFeel;
    std::unique_ptr<VandrelMixerEditor> mpMixerEditor;
    std::unique_ptr<VandrelEditor> mpChannelEditor;
    std::unique_ptr<VandrelViewport> mpMixerViewport;
    juce::SharedResourcePointer<juce::TooltipWindow> mTooltipWindow;
    int miEditorWidth = 0, miMixerAreaHeight = 0, miChannelEditorWidth = 0, miChannelEditorHeight = 0;
    int miBackgroundDrawnWidth = 0, miBackgroundDrawnHeight = 0;
    juce::Image mUpdateDialogPicture;
    juce::Font mHeavyFont;
    std::unique_ptr<VandrelDrawableButton> mpGuiSizeButtons[3];
    // Not built yet: the update dialog; its entries fall back to the
    // connection window and log lines while this stays null.
    UpdateDialogComponent* mpUpdateDialog = nullptr;
    std::unique_ptr<VandrelDrawableButton> mpMenuButton;
    std::unique_ptr<VandrelDrawableButton> mpVendariaButton;
    std::unique_ptr<juce::ImageComponent> mpOnlineIcon;
    juce::Image mOfflinePicture, mOnlinePicture;
    bool mbShowingOnline = false;
    std::unique_ptr<VandrelDrawableButton> mpCompareButton;
    juce::String msPresetFolder;
    PresetPopupParam mPresetPopupParam;
    std::unique_ptr<VandrelComboBox> mpPresetComboBox;
    std::unique_ptr<VandrelDrawableButton> mpSaveButton;
    std::unique_ptr<VandrelDrawableButton> mpConvertButton;
    // The compare button's long press: elapsed since the last blink, the
    // stamp of the last blink (both from the press), and the press time.
    int miLongPressElapsed = 0, miLongPressStamp = 0;
    std::optional<juce::uint32> mCompareDownSince;
    MainTreatment* mpMainTreatment;
    bool mbComparePressedLong = false, mbCompareOn = false;
    int miUpdateCheckMode = -1;
    bool mbNoticeShown = false;
    bool mbWaitingForStore = false;
    bool mbShowNoUpdate = false;
    int miPendingGuiSize = -1; // the size the open size question asks about

    JUCE_DECLARE_WEAK_REFERENCEABLE (SimulationInterface)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimulationInterface)
};
