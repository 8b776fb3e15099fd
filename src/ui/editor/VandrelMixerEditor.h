// The mixer of the simulation page: one line per processor channel, the
// lines in pairs (channel A on the left, B on the right of a pair row), each
// with its on/off, mute, solo, six stage switches, volume and pan, the names
// of its cabinet and microphone, and per pair the insert, delete and link
// buttons. The page places it in its mixer viewport and calls refresh from
// its 50 ms timer; a click on a line selects the channel the channel editor
// shows. Every line control carries "NumParam" = the global host index of
// its parameter (70 x channel + descriptor).
#pragma once

#include "core/ParameterTables.h"
#include "ui/toolkit/ResizableEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class VandrelProcess;
class SimulationInterface;
class VandrelDrawableButton;
class VandrelSlider;
class VandrelHideComponent;

class VandrelMixerEditor : public juce::Component,
                           public juce::Slider::Listener,
                           public juce::Button::Listener,
                           public juce::KeyListener,
                           public ResizableEditor
{
public:
    static constexpr int kMaxLines = kMaxChannels;
    static constexpr int kMaxPairs = kMaxChannels / 2;
    // Line control kinds: 0..5 the stage switches, 6 volume, 7 pan, 8 the pan
    // cover, 9..11 on/off, mute and solo, 12 and 13 volume and pan again.
    static constexpr int kNumControlKinds = 14;
    static constexpr int kNumStages = 6;
    static constexpr int kKindVolume = 6;
    static constexpr int kKindPan = 7;
    static constexpr int kKindPanCover = 8;
    static constexpr int kKindOnOff = 9;
    static constexpr int kKindMute = 10;
    static constexpr int kKindSolo = 11;
    static constexpr int kKindVolumeAgain = 12;
    static constexpr int kKindPanAgain = 13;
    // One pair row in nominal pixels.
    static constexpr int kPairRowHeight = 120;
    // Names longer than this scroll in the selected line.
    static constexpr int kLabelChars = 10;
    // Refreshes a slider's value box stays up after an outside change.
    static constexpr int kValueBoxTicks = 15;

    // interface may be null (a mixer on its own, in tests): the layout then
    // uses the mixer's own size rules and no viewport is scrolled.
    VandrelMixerEditor (VandrelProcess& processor, SimulationInterface* simulationInterface);
    ~VandrelMixerEditor() override;

    // The GUI scale (the ResizableEditor part) and a new layout.
    void setScale (float scale);

    // Lines.
    void addLine (int line);
    void removeLine (int line);
    void updateLineLabels (int line);
    // Width = the page's width - 35, height from the page's mixer area and the pair count.
    void updateViewportBounds();
    // 70 x line plus the stage's descriptor for kinds 0..5, 70 x line otherwise.
    static int lineParameterIndex (int kind, int line);
    // The other channel's host index of a channel parameter of the same pair.
    static int partnerIndex (int globalIndex);

    void resized() override;
    void paint (juce::Graphics& g) override;

    // Behaviour: called by the page's timer; keeps the lines equal to the
    // processor's channels and values.
    void refresh();
    // The page's answer to a new channel count: lines follow, line 0 selected.
    void setLineCount (int count);
    // Selects the line a line component ("NumParam" or "SelectInstance") belongs to.
    void selectInstance (juce::Component* component);
    // The selected line into the processor, the selected pair into view.
    void selectLine();
    bool addLinePair();
    bool removeLinePair();
    // The host parameter path with a global index: gestures around the value
    // unless the host is a "reaper".
    void setParameter (int globalIndex, float value);

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    bool keyStateChanged (bool isKeyDown, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;
    using juce::Component::keyStateChanged;
    void mouseDown (const juce::MouseEvent& event) override;

    // Read access for the page and tests.
    int getSelectedLine() const noexcept { return miSelectedLine; }
    int getLineCount() const noexcept { return miLineCount; }
    int getPairCount() const noexcept { return miPairCount; }
    juce::Component* getLineControl (int kind, int line) const;
    juce::Label* getCabinetLabel (int line) const;
    juce::Label* getMicrophoneLabel (int line) const;
    juce::Component* getSelectArea (int line) const;
    VandrelDrawableButton* getInsertButton (int pair) const;
    VandrelDrawableButton* getDeleteButton (int pair) const;
    VandrelDrawableButton* getLinkButton (int pair) const;
    bool isMarqueeActive (int line) const;

    // The host program's name decides whether gestures are sent.
    static bool hostSkipsGestures();

private:
    void setUpLabel (juce::Label& label);
    void setUpSlider (VandrelSlider& slider);
    void refreshLabels (int line);
    void refreshSlider (VandrelSlider* slider, int descriptor, int line);
    juce::String marqueeWindow (const juce::String& name);
    void insertPairAfter (int pair);
    void deletePair (int pair);
    // Lines added or removed until they match the processor's channel count.
    void followChannelCount();
    void followSelectionAfterShrink();
    juce::Viewport* findViewport() const;
    void loadPictures();

    VandrelProcess* processor;
    std::array<juce::Component*, kMaxLines> mpSelectAreas{};
    std::array<juce::Label*, kMaxLines> mpCabinetLabels{};
    std::array<juce::Label*, kMaxLines> mpMicrophoneLabels{};
    std::array<VandrelDrawableButton*, kMaxPairs> mpLinkButtons{};
    std::array<VandrelDrawableButton*, kMaxPairs> mpInsertButtons{};
    std::array<VandrelDrawableButton*, kMaxPairs> mpDeleteButtons{};
    std::array<VandrelDrawableButton*, kMaxLines> mpOnOffButtons{};
    std::array<VandrelDrawableButton*, kMaxLines> mpMuteButtons{};
    std::array<VandrelDrawableButton*, kMaxLines> mpSoloButtons{};
    std::array<std::array<juce::Component*, kMaxLines>, kNumControlKinds> mpLineControls{};
    int miSelectedLine = 0;
    int miLineCount = 2;
    int miPairCount = 1;
    juce::Typeface::Ptr mTypeface;
    SimulationInterface* mpInterface = nullptr;
    int miMarqueeStep = 0;
    int miMarqueePosition = 0;
    std::array<bool, kMaxLines> mbMarqueeActive{};
    juce::String msMarqueeText;

    // The mixer's pictures, one set for every line.
    struct Pictures
    {
        juce::Image pairBackground[3];
        juce::Image selection, lineNumber;
        juce::Image onOff[4], mute[4], solo[4], stage[kNumStages][4];
        juce::Image insert[2], remove[2], link[2];
    };
    Pictures mPictures;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VandrelMixerEditor)
};
