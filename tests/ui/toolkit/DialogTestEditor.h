// The dialog tests' editor: a window of an editor's size at a GUI scale,
// with the editors' look and feel, that shows dialogs as every editor does
// and records the results it is told; and a fixture that shows a window,
// answers it by a click from the pumped loop and catches link openings.
#pragma once

#include "platform/UrlOpener.h"
#include "ui/support/GuiFixture.h"
#include "ui/toolkit/EditorModalComponentManager.h"
#include "ui/toolkit/PellamarDialogWindow.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <memory>
#include <optional>
#include <vector>

namespace dialogtest
{
struct Result
{
    int type = 0;
    int result = 0;
    bool operator== (const Result& other) const { return type == other.type && result == other.result; }
};

class TestEditor : public juce::Component, public EditorDialogOwner
{
public:
    explicit TestEditor (float scale, std::vector<Result>& results) : mResults (results)
    {
        setBounds (0, 0, juce::roundToInt (1990.0f * scale), juce::roundToInt (1020.0f * scale));
        mpLook = VandrelLookAndFeel::createForEditor (*this, scale);
        // On the desktop, at the display's corner, so that clicks come as the user's do.
        setVisible (true);
        addToDesktop (0);
    }
    ~TestEditor() override
    {
        mpCurrentWindow.reset();
        setLookAndFeel (nullptr);
    }

    void modalResult (int windowType, int result) override { mResults.push_back ({windowType, result}); }

private:
    std::shared_ptr<VandrelLookAndFeel> mpLook;
    std::vector<Result>& mResults;
};

class DialogTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        platform::setUrlOpener ([this] (const juce::String& url) { mOpened.add (url); });
        mpEditor = std::make_unique<TestEditor> (0.75f, mResults);
    }

    void TearDown() override
    {
        mpEditor.reset();
        platform::setUrlOpener ({});
        GuiTest::TearDown();
    }

    // Shows the window in the editor as the editors do and waits until it is the modal one.
    template <typename Window>
    Window& show (std::unique_ptr<Window> window, int type = 0)
    {
        auto* shown = window.get();
        showEditorDialog (*mpEditor, *mpEditor, std::move (window), type);
        EXPECT_TRUE (pumpUntil ([shown] { return topModal() == shown; })) << "the window never became modal";
        return *shown;
    }

    // Clicks the button from the loop and returns the result the editor was
    // told, or nothing when none came.
    std::optional<int> answerByClick (juce::Button& button)
    {
        const auto before = mResults.size();
        click (button);
        if (!pumpUntil ([&] { return mResults.size() > before; }, 2000))
            return std::nullopt;
        return mResults.back().result;
    }

    std::vector<Result> mResults;
    std::unique_ptr<TestEditor> mpEditor;
    juce::StringArray mOpened;
};
} // namespace dialogtest
