// Page 1 of the editor frame: the Arcade editor, the simplified two-channel
// face of the simulation. Its left half (side A) drives mixer channel 0, its
// right half (side B) mixer channel 1. Every picture is a child component;
// the page itself draws nothing.
//
// Files: ArcadeEditor.cpp (bases, construction, scale, destruction),
// ArcadeEditorComponents.cpp (the children and their layout),
// ArcadeEditorControls.cpp (what the knobs, boxes and buttons write, the menu,
// presets, store access, cart, favourites and filters),
// ArcadeEditorPanels.cpp (the browser panels, their rows and the mouse),
// ArcadeEditorCabinets.cpp (each side's cabinet list, loading and pictures),
// ArcadeEditorEvents.cpp (timer, processor events, keys and dialogs).
//
// Everything runs on the message thread.
#pragma once

#include "cabinets/CabinetDescription.h"
#include "core/ChannelTypes.h"
#include "core/EventHandlers.h"
#include "core/ParameterTables.h"
#include "ui/toolkit/EditorModalComponentManager.h"
#include "ui/toolkit/PopupParam.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/VandPopupMenu.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class VandrelProcess;
class MainTreatment;
class VandrelLookAndFeel;
class VandrelDrawableButton;
class VandrelComboBox;
class SubMenuComboBox;
class BackgroundSlider;
class PowerAmpSlider;
class VandrelVUMeter;
class VandrelRotaryVuMeter;
class VandrelTextLabel;
class VandrelAnimImage;
class UpdateDialogComponent;
class PellamarDialogWindow;

class ArcadeEditor : public juce::AudioProcessorEditor,
                     public juce::KeyListener,
                     public juce::ChangeListener,
                     public juce::Button::Listener,
                     public juce::ComboBox::Listener,
                     public ResizableEditor,
                     public juce::TextEditor::Listener,
                     public juce::Slider::Listener,
                     public juce::Timer,
                     public AsyncEventHandler::Listener,
                     public EditorDialogOwner
{
public:
    // Channel A's and channel B's room pictures side by side, at scale 1.0.
    static constexpr int kDesignWidth = 2199;
    static constexpr int kDesignHeight = 1260;
    static constexpr int kRoomWidthA = 1099;
    static constexpr int kRoomWidthB = 1100;
    static constexpr int kNumRooms = 8;
    static constexpr int kNumMainControls = 19;
    static constexpr int kNumRowPanelEntries = 13;
    static constexpr int kNumCabPanelEntries = 33;
    static constexpr int kNumFilterBarEntries = 12;
    static constexpr int kNumRows = 5;
    static constexpr int kNumArrows = 6;
    static constexpr int kTimerIntervalMs = 50;

    // The callback of the page's dialogs is the toolkit's.
    using EditorModalComponentManager = ::EditorModalComponentManager;

    // The types the page's dialogs are shown with; modalResult acts on them.
    enum WindowType
    {
        kWindowPlain = 0,
        kWindowLogOut = 1,
        kWindowCheckOut = 2,
        kWindowNoConnection = 6,
        kWindowConnectionError = 7,
        kWindowMissingCabinets = 9,
        kWindowCabinetNotice = 12,
        kWindowStoreWait = 13,
        kWindowSizeQuestion = 16 // the GUI-size warning, answered without a blocking loop
    };

    // The editor menu's item ids.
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
        kMenuSizeSmall = 20, // "S", "M", "XL": GUI sizes 0, 1, 2
        kMenuSizeMedium = 21,
        kMenuSizeLarge = 22
    };

    explicit ArcadeEditor (VandrelProcess& processor);
    ~ArcadeEditor() override;

    //==============================================================================
    // Frame (ArcadeEditor.cpp).
    // Stores the scale, hides the pan knobs of a mono output and sizes the page
    // and the frame around it; linked, only side A's half is shown. A scale
    // other than 0.5, 0.75 or 1.0 keeps the size.
    void setGuiScale (float scale);
    // The store button's signed-in or signed-out pictures, after the sign-in state.
    void updateStoreButtonImages();
    int getWindowWidth() const noexcept { return miWindowWidth; }
    int getWindowHeight() const noexcept { return miWindowHeight; }
    float getGuiScale() const noexcept { return mfGuiScale; }
    VandrelLookAndFeel* getEditorLookAndFeel() const noexcept { return mpLookAndFeel.get(); }

    void paint (juce::Graphics& g) override;
    void eventReceived (const juce::Message& message) override;

    //==============================================================================
    // Components and layout (ArcadeEditorComponents.cpp).
    void buildComponents();
    void resized() override;
    // The widget bound to a descriptor on a side, or null.
    juce::Component* getParamWidget (int side, int descriptor) const;
    // The Wait label of a side ("Connecting to server...", "Loading cabinet...").
    juce::Label* getWaitLabel (int side) const noexcept { return mpWaitLabel[side & 1]; }
    // Where the LED meters stand at a scale; nothing for another scale.
    static std::optional<juce::Point<int>> ledMeterPosition (int side, float scale);

    //==============================================================================
    // Controls and their parameters (ArcadeEditorControls.cpp).
    void sliderValueChanged (juce::Slider* slider) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void buttonClicked (juce::Button* button) override;
    // The processor's normalised value of a descriptor on a side (descriptors
    // below 3 are the globals, the same on both sides).
    float getChannelParameter (int side, int descriptor) const;
    // The host index of a descriptor on a side.
    static int hostIndexFor (int side, int descriptor);
    void fadeRoomPicture (int side);
    void handOverCabinetPicture (int side, const CabinetDescription& description);
    bool isPresetModified() const;
    void updatePresetModifiedMark();
    void onStoreInfoLoaded();
    // The editor menu and what its choice does (0, a dismissed menu, does nothing).
    juce::PopupMenu buildMenu() const;
    void showMenu();
    void handleMenuChoice (int itemId);
    // The GUI-size choice: the warning when the page would not fit, then the scale.
    void chooseGuiSize (int index);
    void applyGuiSize (int index);
    // Whether the page at a size index, linked or not, needs the warning on a display of that area.
    static bool guiSizeNeedsWarning (int index, bool linked, juce::Rectangle<int> area);
    // The display area the warning is measured against (replaceable for tests).
    static void setMonitorAreaOverride (std::optional<juce::Rectangle<int>> area);
    // The file name of a preset path without folder and extension.
    static juce::String presetDisplayName (const juce::String& path);
    // The "Miking Cabinet" value of a catalogue index, within 0..1.
    static float mikingCabinetValue (int catalogueIndex);
    // The address the check-out opens: the basket with the account and the cart's ids.
    juce::String basketAddress() const;

    // The connection check the store button, the check-out and the "Online"
    // filter run; tests replace it (an empty function restores checkConnection).
    using ConnectionCheck = std::function<bool()>;
    static void setConnectionCheckOverride (ConnectionCheck check);

    // The store's sign-in, wait and check-out windows; tests put makers of
    // their own in (an empty maker gives the store's window).
    struct StoreWindows
    {
        std::function<std::unique_ptr<PellamarDialogWindow>()> makeLoginWindow;
        std::function<std::unique_ptr<PellamarDialogWindow>()> makeWaitWindow;
        std::function<std::unique_ptr<PellamarDialogWindow>()> makeCheckOutWindow;
    };
    static void setStoreWindows (StoreWindows windows);
    // One of them: 0 sign-in, 1 wait, 2 check-out (null when a test's maker gives none).
    static std::unique_ptr<PellamarDialogWindow> makeStoreWindow (int kind);

    //==============================================================================
    // ---- browser panels, cabinet list, commands and events
    // Browser panels, rows and mouse (ArcadeEditorPanels.cpp).
    void showBrowserPanel (int side, int state);
    void updateBrowserList (int side, int kind);
    void scrollRoomList (int side, int steps);
    void scrollMicrophoneList (int side, int steps);
    void scrollCabinetList (int side, int steps);
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void updateOutputMeterFaces();
    int getPanelState (int side) const noexcept { return miPanelState[side & 1]; }
    // One side's row components of one kind, row 0 to row 4.
    using RowComponents = std::array<juce::Component*, kNumRows>;
    // Slides the given rows by one row (steps +1 down, -1 up); the callers rotate their arrays.
    void slideRows (int steps, std::initializer_list<RowComponents> rows);
    // Rows 1 and 3 take clicks and the pointing hand, the others neither.
    void setRowClickable (std::initializer_list<juce::Component*> parts, bool clickable);
    // 1 or 3 when c is a picture or text of row 1 or 3 of one of the side's lists, else -1.
    int clickableRowOf (int side, const juce::Component* c) const;
    // Hint 0, 1 the cabinet hints of sides A, B; 2, 3 the microphone hints.
    void fadeHint (int hint, bool in);
    // The microphone pictures of the microphone rows, by picture index 0..3.
    static juce::Image rowMicrophonePicture (int index);

    // Cabinet list and loading (ArcadeEditorCabinets.cpp).
    void updateCabinetRows (int side);
    void selectListPosition (int side, int position);
    void loadCabinet (int side, const CabinetListItem& entry);
    void showCabinetPicture (int side, bool relayout);
    void buildCabinetMenu (int side);
    void updateCartButtons (int side);
    void syncSideWithLists (int side);
    void showMicrophoneControls (int side);
    bool refreshMicrophoneMenu (int side);
    void fillMicrophoneMenu (int side);
    void showMicrophonePicture (int side, int slot);
    void textEditorTextChanged (juce::TextEditor& editor) override;
    int getListPosition (int side) const noexcept { return miListPosition[side & 1]; }
    // Gives the preview download worker the side's online cabinet.
    void startCabinetDownload (int side, const CabinetListItem& entry);

    // Timer, events, keys and dialogs (ArcadeEditorEvents.cpp).
    void timerCallback() override;
    void handleAsyncEvent (int type, int argument);
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    bool showCommandWindow (int code);
    void modalResult (int windowType, int result) override;
    void showConnectionState();
    bool checkConnection();
    void showUpdateOrMissingCabinets();
    void showCheckOutWindow();
    void showDownloadMissingCabWindow();
    // The tick's parameter sync; false when "Arcade Mode" went off and the page is leaving.
    bool followHostParameters();
    // The tick's view of a side's cabinet: host value, wait label, box and microphones.
    void updateCabinetDisplay (int side);
    void updateWaitLabel (int side, const CabinetListItem& entry);
    void showNextCabinetNotice();
    void showConnectionWindow (int status);
    bool isDialogModal() const;
    bool isDialogVisible() const;
    // Cancels the answer of the dialog on show (a replaced or hidden one answers nothing).
    void forgetUnansweredWindow();
    void hideCurrentWindow();
    // Tests: the automatic update offer and the missing-cabinet window may come again.
    static void resetOncePerProcessOffers();
    // Per side: a download was started and its end not yet seen; the name
    // whose download failed, shown until the entry changes.
    bool mbDownloadWatched[2] = {};
    juce::String msFailedDownload[2];
    // ---- end of the browser block

    // Shows a dialog as every editor does, with the window type for its result.
    void showDialog (std::unique_ptr<PellamarDialogWindow> window, int windowType);

private:
    //==============================================================================
    // Controls' helpers (ArcadeEditorControls.cpp).
    // Writes a host value the way the editors do: a change bracketed by begin
    // and end gestures (not for a host that asks for none).
    void writeHostParameter (int hostIndex, float value);
    bool runConnectionCheck();
    void linkClicked();
    void saveClicked();
    void presetSaved();
    void presetChosen();
    void storeClicked();
    void queueStoreActions();
    void cartClicked (int side);
    void checkOutClicked();
    void cabinetInfoClicked (int side, int row);
    void favouriteClicked (int side, int row);
    void filterClicked (juce::Button* button);
    void clearSearchClicked();
    void convertClicked();
    void arrowClicked (int side, int arrow);
    void reverbBoxChanged (int side);
    void microphoneBoxChanged (int side);
    void answerGuiSizeWarning (int result);
    juce::Rectangle<int> monitorArea() const;
    // Side and index of an arrow button, false for another button.
    bool findArrow (juce::Button* button, int& side, int& arrow) const;

    // Components' helpers (ArcadeEditorComponents.cpp).
    void buildPresetAndStoreControls();
    void buildRoomControls (int side);
    void buildPanelFrames (int side);
    void buildCabinetArea (int side);
    void buildMicrophoneArea();
    void buildArrows();
    void buildHintLabels();
    void buildInputSection (int side);
    void buildOutputFaces();
    void buildSoundControls();
    void buildMixerControls();
    void buildStoreButtons();
    void buildFilterBar();
    void buildPanelRows (int side);
    void fillPanelLists();
    void fillMainControlLists();
    void layOutPanels();
    void layOutControls();
    void layOutCabinetArea();
    void layOutFilterBar();

    template <typename T, typename... Args>
    T* addChild (juce::Component& parent, bool visible, Args&&... args);

public:
    //==============================================================================
    // Members in declaration order.
    bool mbStoreButtonLit = false;
    bool mbConnectionCheckPending = false;
    VandrelProcess* mpProcessor = nullptr;
    juce::Image mUpdatePanelPicture;
    juce::SharedResourcePointer<juce::TooltipWindow> mTooltipWindow;
    int miWindowWidth = 0, miWindowHeight = 0;
    juce::String msPresetFolder;
    PresetPopupParam mPresetPopupParam;
    MainTreatment* mpPresetManager = nullptr;
    bool mbCompareSlot = false;
    std::shared_ptr<VandrelLookAndFeel> mpLookAndFeel;
    juce::Font mPanelFont;
    juce::Image mRoomPictureA, mRoomPictureB;
    juce::Image maRoomPicturesA[kNumRooms], maRoomPicturesB[kNumRooms];
    // Hover state of the browser: the hint labels' fades (cabinet A, B,
    // microphone A, B; fading out, fading in), the cabinet pictures' hit
    // rectangles and the cabinet picture scale.
    bool mbHintFadingOut[4] = {}, mbHintFadingIn[4] = {};
    juce::Rectangle<float> mCabBaseRect[2], mCabActiveRect[2], mCabOpaqueBox[2];
    bool mbCabRectEnlarged[2] = {};
    float mfCabPictureScale = 0.0f;
    juce::Image maMicPictures[4];
    juce::ComponentAnimator mAnimator;
    int miPanelState[2] = {};
    juce::Component* maMainControls[2][kNumMainControls] = {};
    juce::Component* maMicPanel[2][kNumRowPanelEntries] = {};
    juce::Component* maRoomPanel[2][kNumRowPanelEntries] = {};
    juce::Component* maFilterBar[kNumFilterBarEntries] = {};
    juce::Component* maCabPanel[2][kNumCabPanelEntries] = {};
    juce::GlowEffect* mpGlowLight = nullptr;
    juce::GlowEffect* mpGlowShadow = nullptr;
    // Browser menus and positions: per side the cabinet menus by instrument
    // (guitar, bass) and size, the list position and the rows 1 and 3.
    std::unique_ptr<juce::OwnedArray<juce::VandPopupMenu>> mpCabinetMenus[2][2];
    int miListPosition[2] = {-1, -1};
    int miRow1Position[2] = {-1, -1};
    int miRow3Position[2] = {-1, -1};
    juce::Component* maParamWidgets[2][kNumDescriptors] = {};
    // mpModalWindow is EditorDialogOwner::mpCurrentWindow; mpModalManager likewise.

    // Further state of the controls, panels, cabinets and events.
    bool mbPresetLoading = false;
    bool mbPresetMarkShown = false;
    bool mbPresetChosen = false;
    bool mbWaitWindowOpen = false;
    int miConnectionCheckReason = -1;
    bool mbUpdateCheckPending = false;
    bool mbNoticeWindowShown = false;
    int miTimerTicks = 0;
    bool mbOnlineCabinet[2] = {};
    int miPendingGuiSize = -1;
    juce::Component* mpFrontRoomPicture[2] = {};
    bool mbTimerStoppedForConversion = false;
    // The store wait window while it is the one this page showed.
    juce::Component::SafePointer<juce::Component> mWaitWindow;

    //==============================================================================
    // Children, in creation order (owned through the component tree).
    juce::ImageComponent* mpRoomPictureComponent[2][2] = {}; // per side: front, back
    juce::ImageComponent* mpFlyCaseImage = nullptr;
    VandrelDrawableButton* mpCompareButton = nullptr;
    VandrelDrawableButton* mpInfosButton = nullptr;
    VandrelDrawableButton* mpVendariaButton = nullptr;
    VandrelDrawableButton* mpStudioVendariaHelp = nullptr;
    juce::ImageComponent* mpPresetBlockImage = nullptr;
    juce::Label* mpPresetBlockLabel = nullptr;
    VandrelComboBox* mpPresetComboBox = nullptr;
    VandrelDrawableButton* mpConvertButton = nullptr;
    VandrelDrawableButton* mpSaveButton = nullptr;
    UpdateDialogComponent* mpUpdatePanel = nullptr; // stays null until the update panel exists
    VandrelDrawableButton* mpChangeRoomButton[2] = {};
    juce::Label* mpReverbTypeLabel[2] = {};
    VandrelComboBox* mpReverbTypeBox[2] = {};
    juce::ImageComponent* mpFlyCaseEmpty[2] = {};
    juce::ImageComponent* mpFlyCaseInfos[2] = {};
    juce::Label* mpInfoCabTitle[2] = {};
    juce::Label* mpInfoCabStudio[2] = {};
    VandrelTextLabel* mpInfoDescription[2] = {};
    VandrelDrawableButton* mpInfoBackButton[2] = {};
    juce::ImageComponent* mpFlyCaseMask[2] = {};
    VandrelDrawableButton* mpFlyCaseUp[2] = {};
    VandrelDrawableButton* mpFlyCaseDown[2] = {};
    VandrelDrawableButton* mpCloseRackButton[2] = {};
    juce::ImageComponent* mpCabMenuComponent[2][2] = {}; // per side: "0", "1"
    int miCabPictureShown[2] = {};                       // which of the two shows the cabinet now
    juce::Component* mpCabZoneButton[2] = {};
    SubMenuComboBox* mpCabBox[2] = {};
    juce::Label* mpWaitLabel[2] = {};
    juce::ImageComponent* mpMicCabLabelImage[2] = {};
    juce::ImageComponent* mpMicAndStand[2] = {};
    juce::Component* mpMicZoneButton[2] = {};
    VandrelComboBox* mpMicBox[2] = {};
    VandrelDrawableButton* mpArrows[2][kNumArrows] = {};
    juce::Label* mpCabHintLabel[2] = {};
    juce::Label* mpMicHintLabel[2] = {};
    juce::ImageComponent* mpInputVuMeterImage[2] = {};
    BackgroundSlider* mpInputBoost[2] = {};
    VandrelVUMeter* mpInputLedMeter[2] = {};
    VandrelDrawableButton* mpLinkButton = nullptr;
    juce::ImageComponent* mpOutputLevelImage[2] = {};
    juce::ImageComponent* mpOutputVuMeterImage[2] = {};
    PowerAmpSlider* mpPowerAmpSlider[2] = {};
    BackgroundSlider* mpDistanceSlider[2] = {};
    BackgroundSlider* mpToneSlider[2] = {};
    BackgroundSlider* mpContourSlider[2] = {};
    BackgroundSlider* mpHarmonicsSlider[2] = {};
    BackgroundSlider* mpCompressionSlider[2] = {};
    BackgroundSlider* mpCompressionMakeupSlider[2] = {};
    juce::ImageComponent* mpScrewImage[2] = {};
    VandrelDrawableButton* mpDestroyButton[2] = {};
    VandrelRotaryVuMeter* mpOutputVuMeter[2] = {};
    BackgroundSlider* mpOutputVolume[2] = {};
    VandrelDrawableButton* mpMuteButton[2] = {};
    BackgroundSlider* mpOutputPan[2] = {};
    VandrelDrawableButton* mpCartButton[2] = {};
    VandrelDrawableButton* mpCheckOutButton = nullptr;
    VandrelDrawableButton* mpViewCartButton = nullptr;
    juce::ImageComponent* mpSearchImage = nullptr;
    juce::TextEditor* mpSearchField = nullptr;
    juce::Label* mpSearchLabel = nullptr;
    juce::Label* mpFilterTypeLabel = nullptr;
    juce::Label* mpFilterLocationLabel = nullptr;
    juce::ImageComponent* mpFilterSeparationImage = nullptr;
    VandrelDrawableButton* mpClearButton = nullptr;
    VandrelAnimImage* mpWaitIcon = nullptr;
    juce::ToggleButton* mpGuitarToggle = nullptr;
    juce::ToggleButton* mpBassToggle = nullptr;
    juce::ToggleButton* mpComputerToggle = nullptr;
    juce::ToggleButton* mpOnlineToggle = nullptr;
    // Rows of the browser panels, per side and row, children of the side's empty panel.
    juce::ImageComponent* mpFlycaseMicImage[2][kNumRows] = {};
    juce::Label* mpFlycaseMicLabel[2][kNumRows] = {};
    juce::ImageComponent* mpFlycaseRoomImage[2][kNumRows] = {};
    juce::Label* mpFlycaseRoomLabel[2][kNumRows] = {};
    juce::ImageComponent* mpFlycaseCabImage[2][kNumRows] = {};
    juce::Label* mpFlycaseCabLabel[2][kNumRows] = {};
    juce::Label* mpFlycaseCabInstrumentLabel[2][kNumRows] = {};
    juce::Label* mpFlycaseCabTypeLabel[2][kNumRows] = {};
    VandrelDrawableButton* mpFlycaseInfoButton[2][kNumRows] = {};
    VandrelDrawableButton* mpFlycaseFavButton[2][kNumRows] = {};

    // The harmonics knobs' two scales: normal and destroyed.
    juce::Image mHarmonicsScale, mHarmonicsDestroyScale;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArcadeEditor)
};
