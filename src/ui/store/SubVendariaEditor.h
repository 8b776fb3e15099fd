// The store page's preview panel: a compact one-channel simulation laid over
// the upper part of the store page. Input and output levels with their meters,
// the power amplifier, the previewed cabinet with its microphone positioner
// and menu, the miking knobs, and the cabinet browser's filter and search
// controls. While the store page is the page requested it writes the
// processor's store-preview values (channel 20); otherwise the selected
// channel's host parameters. It paints nothing itself: the page's picture
// shows through it.
//
// Where the code lives:
//   SubVendariaEditor.cpp          construction, parameter writes and reads, handlers
//   SubVendariaEditorCabinet.cpp   the previewed cabinet, its pictures and microphone menu
//   SubVendariaEditorLayout.cpp    layout, painting, the periodic refresh and the meters
//
// Message thread only. The panel never outlives its page or its processor.
#pragma once

#include "ui/editor/MicPositioner.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/VandrelEditorComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FilterThread;
class VandrelAnimImage;
class VandrelComboBox;
class VandrelDrawableButton;
class VandrelHideComponent;
class VandrelProcess;
class VandrelSlider;
class VandrelVUMeter;
class VendariaEditor;

class SubVendariaEditor : public juce::Component,
                          public juce::Slider::Listener,
                          public juce::Button::Listener,
                          public juce::ComboBox::Listener,
                          public MicPositioner::Listener,
                          public ResizableEditor,
                          public juce::TextEditor::Listener
{
public:
    // Descriptor numbers that may have a slot; only 0..17 hold a control.
    static constexpr int kNumParamSlots = 68;
    static constexpr int kLastPanelParam = 17;
    static constexpr int kNumModels = 8;
    static constexpr int kNumMicPictures = 4;
    static constexpr int kNumMicSlots = 8;
    static constexpr int kNumMeters = 4;
    static constexpr int kNumFilterToggles = 5;
    static constexpr juce::uint32 kShadeColour = 0xff808080;
    static constexpr float kShadeOpacity = 0.5f;

    enum ArrowIndex
    {
        kArrowModelPrevious = 0,
        kArrowModelNext = 1,
        kArrowMicPrevious = 2,
        kArrowMicNext = 3,
        kNumArrows = 4
    };

    // Meters by index in mpMeters, also the kind given to takeMeterPeak.
    enum MeterIndex
    {
        kMeterInputLeft = 0,
        kMeterInputRight = 1,
        kMeterOutputLeft = 2,
        kMeterOutputRight = 3
    };

    // Filter toggles by index in mpFilterToggles.
    enum FilterIndex
    {
        kFilterGuitar = 0,
        kFilterBass = 1,
        kFilterUser = 2,
        kFilterComputer = 3,
        kFilterOnline = 4
    };

    explicit SubVendariaEditor (VandrelProcess& processor);
    ~SubVendariaEditor() override;

    //==============================================================================
    // Called by the store page.

    // On every tick of the page's 50 ms timer: the controls follow the stored
    // values, the wait icon follows the filter thread, the meters take the
    // peaks of the last blocks (0 when no block came).
    void syncWithParameters();
    // Event 5 for the preview channel and the page's store-view refresh: the
    // preview cabinet's picture, name, positioner and microphone menu.
    void onPreviewChannelEvent();
    // The cabinet area shown with a preview cabinet, hidden without one.
    void updatePreviewCabinetVisibility();
    // "Online" enabled and set by the sign-in and store-information state.
    void updateOnlineCabinetText();
    void setMetersVisible (bool visible);
    // Once, at the end of the page's construction.
    void showSelectedCabinet();

    //==============================================================================
    // Parameters.

    // Descriptor k, normalised v: the preview value (or the shared global for
    // k <= 2) while the store page is requested, else the selected channel's
    // host parameter. A begin and end gesture around it on the host index,
    // except in a host whose program name contains "reaper".
    void setParameter (int k, float v);
    // The preview value for 3 <= k <= 17, else the host value.
    float getParameterValue (int k);
    // Host index of descriptor k for the selected channel.
    int hostIndexOf (int k) const;
    bool isPreviewMode() const;

    //==============================================================================
    // Building and the previewed cabinet.
    void buildComponents();
    void fillMicrophoneMenu();
    void updateMicrophonePicture (int slot);
    void showMicrophoneControls();
    void loadCabinetPictures();
    bool refreshMicrophoneMenu();

    // Model picture, model menu and its arrows visible iff on; the
    // power-amp shade iff off; then the presence shade for the stored model.
    void applyPowerAmpVisibility (bool on);
    // Hidden under the power-amp shade, else visible for the single-ended models (0..3).
    void applyPresenceShade (int modelIndex);
    // The magnifier (empty search text) or the smaller clear cross.
    void showSearchButtonPicture (bool clearCross);
    // The model id of a stored value: min (int (8 v + 1), 8), at least 1.
    static int menuIdOf (float value);

    //==============================================================================
    // Component and listener callbacks.
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void micPositionChanged (MicPositioner* positioner) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override {}

    //==============================================================================
    // Members. Children are owned by the panel (deleted in its destructor,
    // last child first); the pointers stay valid meanwhile.
    VandrelProcess* mpProcessor = nullptr;
    FilterThread* mpFilterThread = nullptr;
    // The page that contains the panel, set by the page right after adding it.
    VendariaEditor* mpParentEditor = nullptr;
    juce::Component* maParamComponents[kNumParamSlots] = {};
    VandrelEditorComponent* maParamValueComponents[kNumParamSlots] = {};

    VandrelSlider* mpInputVolume = nullptr;
    VandrelSlider* mpOutputVolume = nullptr;

    VandrelComboBox* mpPowerAmpModelBox = nullptr;
    juce::ImageComponent* mpPowerAmpModelImage = nullptr;
    VandrelSlider* mpPowerAmpVolume = nullptr;
    VandrelSlider* mpPowerAmpPresence = nullptr;
    VandrelSlider* mpPowerAmpDepth = nullptr;
    VandrelDrawableButton* mpPentodeSwitch = nullptr;
    VandrelHideComponent* mpPowerAmpShade = nullptr;
    VandrelHideComponent* mpPresenceShade = nullptr;
    VandrelDrawableButton* mpPowerAmpOnOff = nullptr;

    MicPositioner* mpMicPositioner = nullptr;
    juce::Label* mpCabPreviewLabel = nullptr;
    VandrelComboBox* mpMicBox = nullptr;
    juce::ImageComponent* mpMicImage = nullptr;
    VandrelDrawableButton* mpArrows[kNumArrows] = {};

    juce::ImageComponent* mpFilterSeparation = nullptr;
    juce::Label* mpFilterTypeLabel = nullptr;
    juce::Label* mpFilterLocationLabel = nullptr;
    juce::TextEditor* mpSearchField = nullptr;
    // The page writes the count of its store list into it.
    juce::Label* mpSearchLabel = nullptr;
    VandrelDrawableButton* mpClearButton = nullptr;
    VandrelAnimImage* mpWaitIcon = nullptr;
    juce::ToggleButton* mpFilterToggles[kNumFilterToggles] = {};
    juce::ImageComponent* mpCabImage = nullptr;

    VandrelSlider* mpDistanceSlider = nullptr;
    VandrelSlider* mpCenterSlider = nullptr;
    VandrelSlider* mpPhasmirSlider = nullptr;
    VandrelSlider* mpOverloadSlider = nullptr;
    VandrelSlider* mpDryWetSlider = nullptr;
    VandrelDrawableButton* mpFrontBackSwitch = nullptr;
    VandrelHideComponent* mpMikingShade = nullptr;
    VandrelDrawableButton* mpMikingOnOff = nullptr;

    VandrelVUMeter* mpMeters[kNumMeters] = {};

    // Pictures the panel keeps: the eight tube models and four microphones.
    juce::Image mModelPictures[kNumModels];
    juce::Image mMicPictures[kNumMicPictures];
    juce::Image mSearchPicture, mClearPicture;
    juce::Font mMediumFont;

private:
    // Value-box forcing of a slider after a change: on for 15 ticks.
    void forceValueBox (VandrelSlider* slider);
    void stepValueBox (VandrelSlider* slider);
    void syncSlider (int k, float x);
    // An arrow steps its menu (asynchronous notification); false for any other button.
    bool arrowClicked (juce::Button* button);
    // A filter toggle or the clear button; false for any other button.
    bool filterButtonClicked (juce::Button* button);
    // The begin and end gesture on host parameter 0 after a filter change.
    void sendFilterGesture();
    void layoutClearButton();
    void layoutMeters();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SubVendariaEditor)
};
