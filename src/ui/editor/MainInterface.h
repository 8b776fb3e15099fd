// The editor the host gets: a frame holding exactly one page at a time (0 the
// full simulation, 1 the Arcade editor, 2 the store), chosen by the processor.
// A page never replaces itself: it asks the processor, whose 100 ms editor
// timer calls setContent on the message thread after the page's own handlers
// have returned.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class VandrelProcess;

class MainInterface : public juce::AudioProcessorEditor
{
public:
    // The frame's nominal size at scale 1.0 and its resize limits (at every scale).
    static constexpr int kNominalWidth = 1990;
    static constexpr int kNominalHeight = 1020;
    static constexpr int kMinimumWidth = 616;
    static constexpr int kMinimumHeight = 475;

    // Sized 1990 x 1020 times the processor's GUI scale, each truncated; the
    // page comes with the processor's first editor tick.
    explicit MainInterface (VandrelProcess& processor);
    ~MainInterface() override;

    // Deletes the page shown, then builds the page for the processor (an
    // unknown page number builds none and is logged) and takes its size,
    // keeping the frame's position.
    void setContent (int page);
    juce::Component* getContent() const noexcept { return mpContent; }
    // Whether a page was built in this frame before: a page built later
    // replaces one (a mode switch, a preset or compare slot loaded).
    bool hasShownPage() const noexcept { return mbHasShownPage; }

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    void deleteChildren();

    VandrelProcess* processor;
    juce::Component* mpContent = nullptr; // owned: the page, deleted by deleteChildren
    bool mbHasShownPage = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainInterface)
};
