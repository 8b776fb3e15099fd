// The channel editor as the simulation page holds it: on the page's
// background, with the page's look and feel, at a GUI scale, laid out. The
// host program is a plain one unless a test names another.
#pragma once

#include "ui/support/GuiFixture.h"

#include "core/VandrelProcess.h"
#include "platform/HostProgram.h"
#include "ui/editor/VandrelEditor.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <memory>

namespace channeleditortest
{
// The channel editor's height on the page at each scale.
inline int channelEditorHeight (float scale)
{
    return scale == 0.5f ? 385 : (scale == 0.75f ? 578 : 770);
}

class EditorHolder : public juce::Component
{
public:
    EditorHolder (VandrelProcess& processor, float scale)
    {
        processor.mfGuiSizeRatio = scale;
        mpLook = VandrelLookAndFeel::createForEditor (*this, scale);
        mBackground = getInterfacePicture ("simulation_background.png");
        mpEditor = std::make_unique<VandrelEditor> (processor);
        addAndMakeVisible (*mpEditor);
        setSize (scaleCoordinate (1990, scale), channelEditorHeight (scale));
        mpEditor->mfGuiScale = scale;
        mpEditor->setBounds (getLocalBounds());
        mpEditor->resized();
    }

    ~EditorHolder() override
    {
        mpEditor.reset();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        const float s = mpEditor != nullptr ? mpEditor->mfGuiScale : 1.0f;
        g.drawImage (mBackground, 0, 0, scaleCoordinate (1990, s), scaleCoordinate (1020, s), 0, 0,
                     mBackground.getWidth(), mBackground.getHeight());
    }

    VandrelEditor& editor() { return *mpEditor; }

private:
    std::shared_ptr<VandrelLookAndFeel> mpLook;
    juce::Image mBackground;
    std::unique_ptr<VandrelEditor> mpEditor;
};

class ChannelEditorTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        platform::setHostProgramNameForTests ("testhost");
    }

    void TearDown() override
    {
        mpHolder.reset();
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys();
        platform::setHostProgramNameForTests ({});
        GuiTest::TearDown();
    }

    VandrelEditor& open (float scale = 1.0f)
    {
        mpHolder.reset();
        mpHolder = std::make_unique<EditorHolder> (processor(), scale);
        return mpHolder->editor();
    }

    EditorHolder& holder() { return *mpHolder; }

    // The processor's normalised value of descriptor d on channel c.
    float valueOf (int d, int c = 0) { return processor().getParameter (hostIndexOf (c, d)); }
    void setValue (int d, float v, int c = 0) { processor().setParameter (hostIndexOf (c, d), v); }

    static void holdShift (bool held)
    {
        juce::ModifierKeys::currentModifiers =
            held ? juce::ModifierKeys (juce::ModifierKeys::shiftModifier) : juce::ModifierKeys();
    }

    std::unique_ptr<EditorHolder> mpHolder;
};
} // namespace channeleditortest
