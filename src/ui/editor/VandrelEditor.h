// The channel editor: the large panel of the simulation page with every
// control of the selected mixer channel (power amplifier, cabinet and
// microphone, six-band equaliser, exciter, compressor, reverb), the input and
// output levels with their meters, the cabinet browser and the cabinet
// information panel.
//
// Where the code lives:
//   VandrelEditor.cpp            construction and destruction
//   VandrelEditorParameters.cpp  parameter changes through the host and the control handlers
//   VandrelEditorDrawing.cpp     layout, covers, equaliser modes, painting
//   VandrelEditorBrowser.cpp, VandrelEditorCabinetPanel.cpp, VandrelEditorUpdate.cpp
//                                cabinet browser and menus, cabinet loading and panel, periodic update
//
// Message thread only. The editor never outlives its processor.
#pragma once

#include "cabinets/CabinetDescription.h"
#include "core/ParameterTables.h"
#include "ui/editor/MicPositioner.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/UserImpulsePopupParam.h"
#include "ui/toolkit/VandPopupMenu.h"
#include "ui/toolkit/VandrelEditorComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class FilterThread;
class SimulationInterface;
class VandrelAnimImage;
class VandrelComboBox;
class VandrelDrawableButton;
class VandrelHideComponent;
class VandrelImagesButton;
class VandrelProcess;
class VandrelSlider;
class VandrelTextLabel;
class VandrelVUMeter;

// A transparent component that only carries a tooltip.
class ToolTipComponent : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit ToolTipComponent (const juce::String& name = {}) : juce::Component (name) { setOpaque (false); }
    void paint (juce::Graphics&) override {}
};

class VandrelEditor : public juce::Component,
                      public juce::Slider::Listener,
                      public juce::Button::Listener,
                      public juce::ComboBox::Listener,
                      public MicPositioner::Listener,
                      public ResizableEditor,
                      public juce::TextEditor::Listener
{
public:
    // Descriptor numbers that may have a control in this editor.
    static constexpr int kNumParamSlots = 68;
    // The last descriptor the editor binds and synchronises.
    static constexpr int kLastEditorParam = 58;
    static constexpr int kNumArrows = 6;
    static constexpr int kNumMeters = 4;
    static constexpr int kNumBrowserComponents = 14;
    static constexpr int kNumModelPictures = 8;
    static constexpr int kNumRoomPictures = 9;
    static constexpr int kNumMicPictureTypes = 4;
    // The cover colour and opacity of every section cover.
    static constexpr juce::uint32 kCoverColour = 0xff808080;
    static constexpr float kCoverOpacity = 0.5f;

    // Arrow buttons: previous / next power-amplifier model, cabinet, microphone.
    enum ArrowIndex
    {
        kArrowModelPrevious = 0,
        kArrowModelNext = 1,
        kArrowCabinetPrevious = 2,
        kArrowCabinetNext = 3,
        kArrowMicPrevious = 4,
        kArrowMicNext = 5
    };

    // Level meters by index in mpMeters.
    enum MeterIndex
    {
        kMeterInputLeft = 0,
        kMeterOutputLeft = 1,
        kMeterInputRight = 2,
        kMeterOutputRight = 3
    };

    // Entries of mpBrowserComponents (12 stays empty).
    enum BrowserIndex
    {
        kBrowserGuitar = 0,
        kBrowserBass = 1,
        kBrowserUser = 2,
        kBrowserComputer = 3,
        kBrowserOnline = 4,
        kBrowserClearButton = 5,
        kBrowserSearchLabel = 6,
        kBrowserTypeLabel = 7,
        kBrowserLocationLabel = 8,
        kBrowserSeparation = 9,
        kBrowserSearchField = 10,
        kBrowserWaitIcon = 11,
        kBrowserWarningTip = 13
    };

    // The cabinet combo box: a folder-menu combo box that maps a file picked
    // in its user impulse menu to the browser item of that path.
    class CabMenuComboBox : public SubMenuComboBox
    {
    public:
        CabMenuComboBox (const juce::String& name, VandrelEditor& editor) : SubMenuComboBox (name), mEditor (editor) {}
        // The 1-based position of the first visible item whose path is the
        // current list text; -1 when none matches (VandrelEditorBrowser.cpp).
        int getListItemId() override;

    private:
        VandrelEditor& mEditor;
    };

    // The strip over the cabinet panel: one picture drawn over its bounds.
    class HeaderComponent : public juce::Component
    {
    public:
        explicit HeaderComponent (const juce::String& name);
        void paint (juce::Graphics& g) override;
        const juce::Image& getPicture() const { return mPicture; }

    private:
        juce::Image mPicture;
    };

    explicit VandrelEditor (VandrelProcess& processor);
    ~VandrelEditor() override;

    // The owning simulation page, called by it after adding the editor as its child.
    void setSimulationInterface (SimulationInterface* simulationInterface);

    //==============================================================================
    // Parameter changes (VandrelEditorParameters.cpp).

    // Descriptor k (0..72) of channel c (-1: the selected channel), value
    // normalised to 0..1, through the host: begin gesture, value, end
    // gesture on host index k (k <= 2) or k + 70 x c; no gestures in a host
    // whose program name contains "reaper".
    void setParameter (int k, float v, int c = -1);
    // The same rule for any processor and host index; the other editors use it.
    static void setHostParameter (juce::AudioProcessor& processor, int hostIndex, float value);
    // Whether the host program gets gesture calls (its name lacks "reaper").
    static bool hostWantsGestures();
    // The processor's value of descriptor k for the selected channel (k > 2).
    float getParameterValue (int k);
    // The shift key at this moment.
    static bool isLinkModifierHeld();

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void micPositionChanged (MicPositioner* positioner) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}
    // "Search Field" only (VandrelEditorBrowser.cpp).
    void textEditorTextChanged (juce::TextEditor& editor) override;

    // The presence knob follows its cover: covered means not usable.
    void setPresenceCovered (bool covered);
    // The presence cover after a change of the amplifier's state or model:
    // hidden under the amplifier cover, else visible for the single-ended models (0..3).
    void updatePresenceCover (int modelIndex);
    // Model picture, model box and the model arrows visible iff on; amplifier cover iff off.
    void showPowerAmpControls (bool on);

    //==============================================================================
    // Drawing and layout (VandrelEditorDrawing.cpp).
    void paint (juce::Graphics& g) override;
    void resized() override;
    // The model picture, the microphone picture and the cabinet thumbnail
    // step their boxes (VandrelEditorBrowser.cpp). The pictures have no mouse
    // listener: their wheel events reach the editor through the framework's
    // pass-up, with event.originalComponent the picture.
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // The cabinet name and type labels at their cabinet or user impulse places.
    void layoutCabinetLabels (bool userImpulse);
    void updateEqMode();
    void updateSectionCovers();
    void updateEqExpanded();
    // The cover of descriptor 3, 9, 18, 26, 29 or 35; null for any other.
    juce::Component* getSectionCover (int descriptorNumber);
    static void styleKnob (juce::Slider* knob);
    // The equaliser mode of a mode value (0 guitar, 1 bass, 2 parametric).
    static int eqModeOf (float modeValue);
    // The reverb room index of a room value, 0..8, or 9 when out of range.
    static int roomIndexOf (float roomValue);
    // The model / room box id of a value: min (int (v x 8 + 1), 8) and min (int (v x 9 + 1), 9).
    static int modelIdOf (float value);
    static int roomIdOf (float value);
    // Whether the curve of a user impulse file is drawn in the ".vur" colour.
    static bool isVurPath (const juce::String& path);

    //==============================================================================
    // Cabinet browser, cabinet panel and periodic update: see the block at the end.

    //==============================================================================
    // The editor's parts. Child components are owned by the editor (deleted in
    // its destructor, last child first); the pointers stay valid meanwhile.
    std::unique_ptr<juce::VandPopupMenu> mpCabinetFolderMenu;
    juce::OwnedArray<juce::VandPopupMenu> mpGroupSubMenus[2];
    int miNumGroups = 0;
    VandrelProcess* mpProcessor = nullptr;

    // Levels.
    VandrelSlider* mpInputVolume = nullptr;
    VandrelSlider* mpOutputVolume = nullptr;

    // Power amplifier.
    VandrelDrawableButton* mpPowerAmpOnOff = nullptr;
    juce::ImageComponent* mpPowerAmpModelImage = nullptr;
    VandrelComboBox* mpPowerAmpModelBox = nullptr;
    VandrelSlider* mpPowerAmpVolume = nullptr;
    VandrelSlider* mpPowerAmpPresence = nullptr;
    VandrelSlider* mpPowerAmpDepth = nullptr;
    VandrelDrawableButton* mpPentodeSwitch = nullptr;
    VandrelDrawableButton* mpPowerAmpLink = nullptr;
    VandrelHideComponent* mpPowerAmpCover = nullptr;
    VandrelHideComponent* mpPresenceCover = nullptr;
    bool mbPresenceCovered = false;

    // Miking.
    VandrelDrawableButton* mpMikingOnOff = nullptr;
    juce::ImageComponent* mpCabThumbnail = nullptr;
    CabMenuComboBox* mpCabComboBox = nullptr;
    juce::ImageComponent* mpMicImage = nullptr;
    VandrelComboBox* mpMicComboBox = nullptr;
    MicPositioner* mpMicPositioner = nullptr;
    VandrelSlider* mpDistanceSlider = nullptr;
    VandrelSlider* mpCenterSlider = nullptr;
    VandrelSlider* mpPhasmirSlider = nullptr;
    VandrelSlider* mpOverloadSlider = nullptr;
    VandrelSlider* mpDryWetSlider = nullptr;
    VandrelDrawableButton* mpFrontBackSwitch = nullptr;
    VandrelHideComponent* mpMikingCover = nullptr;

    // Equaliser.
    juce::ImageComponent* mpEqBackground = nullptr;
    juce::ImageComponent* mpEqExpandedImage = nullptr;
    VandrelSlider* mpEqGain[kNumEqBands] = {};
    juce::Array<int> mEqModeStates, mEqLowTypeStates, mEqHighTypeStates;
    VandrelImagesButton* mpEqModeSwitch = nullptr;
    VandrelImagesButton* mpEqLowTypeSwitch = nullptr;
    VandrelImagesButton* mpEqHighTypeSwitch = nullptr;
    VandrelSlider* mpEqFreq[kNumEqBands] = {};
    // The lowest frequency knob's place (scaled): y, and x in guitar/bass and in parametric mode.
    int miFreq0Y = 0, miFreq0XShelf = 0, miFreq0XParametric = 0;
    VandrelSlider* mpEqQ[4] = {}; // bands 1..4
    VandrelHideComponent* mpEqCover = nullptr;
    VandrelHideComponent* mpEqExpandedCover = nullptr;
    VandrelDrawableButton* mpEqOnOff = nullptr;
    VandrelDrawableButton* mpEqExpand = nullptr;
    VandrelHideComponent* mpBandCovers[kNumEqBands] = {};
    VandrelHideComponent* mpBandExpandedCovers[kNumEqBands] = {};
    VandrelDrawableButton* mpBandOnOff[kNumEqBands] = {};

    // Exciter, compressor, reverb.
    VandrelSlider* mpExciterLow = nullptr;
    VandrelSlider* mpExciterHigh = nullptr;
    VandrelHideComponent* mpExciterCover = nullptr;
    VandrelDrawableButton* mpExciterOnOff = nullptr;
    VandrelSlider* mpCompThreshold = nullptr;
    VandrelSlider* mpCompRatio = nullptr;
    VandrelSlider* mpCompAttack = nullptr;
    VandrelSlider* mpCompRelease = nullptr;
    VandrelSlider* mpCompMakeUp = nullptr;
    VandrelHideComponent* mpCompCover = nullptr;
    VandrelDrawableButton* mpCompOnOff = nullptr;
    VandrelComboBox* mpReverbRoomBox = nullptr;
    VandrelSlider* mpReverbDryWet = nullptr;
    VandrelSlider* mpReverbDelay = nullptr;
    VandrelSlider* mpReverbFeedback = nullptr;
    VandrelSlider* mpReverbLowPass = nullptr;
    VandrelHideComponent* mpReverbCover = nullptr;
    VandrelHideComponent* mpReverbCustomCover = nullptr;
    VandrelDrawableButton* mpReverbOnOff = nullptr;

    // Cabinet panel.
    HeaderComponent* mpHeader = nullptr;
    juce::Label* mpCabNameLabel = nullptr;
    juce::Label* mpCabTypeLabel = nullptr;
    VandrelDrawableButton* mpCartButton = nullptr;
    VandrelDrawableButton* mpCheckOutButton = nullptr;
    VandrelDrawableButton* mpViewCartButton = nullptr;
    VandrelDrawableButton* mpInfoButton = nullptr;
    VandrelDrawableButton* mpFavouriteButton = nullptr;
    juce::ImageComponent* mpDetailsBackground = nullptr;
    juce::ImageComponent* mpDetailsPicture = nullptr;
    VandrelDrawableButton* mpInfoBackButton = nullptr;
    VandrelTextLabel* mpCabDescription = nullptr;
    juce::Label* mpPreviewTitle = nullptr;
    juce::Label* mpStudioName = nullptr;
    std::unique_ptr<juce::GlowEffect> mpGlowEffect;
    juce::Label* mpWaitLabel = nullptr;

    VandrelDrawableButton* mArrowButtons[kNumArrows] = {};
    VandrelVUMeter* mpMeters[kNumMeters] = {};
    VandrelVUMeter* mpGainReductionMeter = nullptr;
    juce::Component* mpParamComponents[kNumParamSlots] = {};
    VandrelEditorComponent* mpParamEditorComponents[kNumParamSlots] = {};
    juce::Component* mpBrowserComponents[kNumBrowserComponents] = {};
    bool mbLoadingCabinet = false;
    int miChannel = 0;
    const int* mpImpulseDisplay = nullptr; // 200 points, the processor's
    UserImpulsePopupParam mUserImpulsePopupParam;
    juce::ImageComponent* mpStoreBadge = nullptr;
    VandrelDrawableButton* mpStoreHelpButton = nullptr;
    SimulationInterface* mpSimulationInterface = nullptr;
    bool mbNewCabInfoToLoad = false;
    FilterThread* mpFilterThread = nullptr;
    int miCabIndex = 0;
    juce::Image mBadgePictures[2];
    bool mbEqOn = false;
    bool mbBandOn[kNumEqBands] = {};
    bool mbExciterOn = false;
    bool mbCompOn = false;
    bool mbReverbOn = false;

    // Fonts and pictures the editor keeps.
    juce::Font mEditorFont, mWaitFont, mSecondFont;
    juce::Image mModelPictures[kNumModelPictures];
    juce::Image mRoomPictures[kNumRoomPictures];
    juce::Image mEqBackgrounds[3];
    juce::Image mMicLargePictures[kNumMicPictureTypes];
    juce::Image mImpulseRoomPicture;

    //==============================================================================
    // ---- cabinet browser, cabinet panel and upkeep (VandrelEditorBrowser.cpp, VandrelEditorCabinetPanel.cpp,
    // VandrelEditorUpdate.cpp)

    // Called first by buttonClicked / comboBoxChanged: true when the control
    // was one of the browser's, cart's or panel's and has been handled.
    bool browserButtonClicked (juce::Button* button);
    bool browserComboBoxChanged (juce::ComboBox* box);

    void refreshCabinetMenus();
    void initVsrCabListAndDisplayCab();
    void setNewCabInfos (int position);
    // A choice of the box (id 1..), taken as the entry the menu showed: the
    // filter thread may have published new lists since the menu was built.
    void chooseMenuEntry (int id);

    void loadCabinet (CabinetListItem item);
    void updateCabInfo();
    void updateOnlineCabinetText();
    void updateCabinetImages();
    void fillMicComboBox();
    bool fillMicComboBoxForCabinet();
    void selectMicrophonePicture (int slot);
    void showCabinetDetails (bool show);
    void showMicrophoneControls (bool show);

    void timerCallback();
    bool reloadChannel();
    void showMeters (bool show);
    void setNewCabInfoToLoad (bool pending) { mbNewCabInfoToLoad = pending; }

    // The browser's helpers (VandrelEditorBrowser.cpp).
    juce::ToggleButton* getFilterButton (int index) const; // kBrowserGuitar .. kBrowserOnline
    juce::TextEditor* getSearchField() const;
    bool browserFilterButtonClicked (juce::Button* button);
    // The begin and end gesture on host parameter 0 that a filter or search change sends.
    void sendBrowserGesture();
    // The clear cross (true) or the magnifier on the search field's button.
    void showSearchButtonPicture (bool clearCross);
    void toggleCurrentFavourite();
    // Gives the files of a root folder menu the ids of their browser items.
    static void mapRootFolderFiles (juce::VandPopupMenu& root, const juce::Array<CabinetListItem>& items);

    // The panel's helpers (VandrelEditorCabinetPanel.cpp).
    // A picture "<name><letter>" right inside the cabinet folder; null when
    // the name is no plain file name, the file is missing, leads out of the
    // folder or does not decode.
    static juce::Image readCabinetFolderPicture (const juce::String& cabinetName, const char* letter);
    static juce::Image cabinetPictureOrDefault (const juce::String& cabinetName, const char* letter,
                                                const char* defaultPicture);
    bool anyChannelHoldsOnlineCabinet() const;
    // The name of the selected channel's cabinet record.
    juce::String channelCabinetName() const;
    void setCabinetTooltips (const juce::String& name);
    void showCartButtons();
    void cartButtonClicked();
    void viewCartClicked();
    void checkOutClicked();
    // The store's basket page for the cart's cabinet ids: the store root, the
    // basket and the ids, no account values; empty for a root that is no
    // plain address.
    static juce::String makeCheckOutUrl (const juce::String& storeRoot, const juce::Array<int>& cartIds);
    // The preview package of a store cabinet: its name, escaped as one path
    // segment, below the preview server.
    static juce::URL makePreviewUrl (const juce::String& server, const juce::String& cabinetName);
    void startPreviewDownload (const CabinetListItem& item);

    // The periodic update's helpers (VandrelEditorUpdate.cpp).
    void synchroniseControl (int k);
    void synchroniseCabinet();

    // The two string lists the user impulse folder menu and its copies point
    // at; deleted with the editor, after the menus.
    struct FolderMenuLists
    {
        FolderMenuLists() = default;
        ~FolderMenuLists();
        juce::StringArray* mpPaths = nullptr;
        juce::StringArray* mpNames = nullptr;
        JUCE_DECLARE_NON_COPYABLE (FolderMenuLists)
    };
    FolderMenuLists mFolderMenuLists;

    // The visible items and then the visible favourites as the box's menu
    // and item ids were built from them; the first miMenuNumItems are items.
    juce::Array<CabinetListItem> mMenuEntries;
    int miMenuNumItems = 0;

    // ---- end of the cabinet browser block

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelEditor)
};
