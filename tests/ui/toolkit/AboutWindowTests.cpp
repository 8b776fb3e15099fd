// The about and hotkeys windows: their fixed texts and their one answer.
#include "ui/toolkit/AboutWindow.h"

#include "ui/toolkit/DialogTestEditor.h"
#include "ui/toolkit/HotkeysWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstring>

namespace
{
using dialogtest::DialogTest;

// The notice ends with its own blank line. When a test cuts it off the middle of the text, the
// credits before it must still end with theirs.
constexpr const char* kVstNotice =
    "VST is a trademark of Steinberg Media Technologies GmbH\nVST Plug-In Technology by Steinberg\n\n";

// Each text is taken apart from both ends: the version line is cut off the front, the part after
// the last blank line is the closing, and what lies between is the middle. The years are passed
// in, so the result doesn't depend on the clock.
TEST (AboutWindow, TheTextNamesTheVersionTheVstNoticeAndTheYearItIsGiven)
{
    struct Case
    {
        bool asVst;
        int year;
    };
    for (const auto c : {Case{true, 2031}, Case{false, 1999}, Case{true, 2026}})
    {
        const auto text = AboutWindow::buildAboutText (c.asVst, c.year);
        SCOPED_TRACE (text);
        const juce::String version ("Vandrel Orbalune Version:  4.4.4\n\n");
        // Fatal on failure, because the middle is cut out below by the length of this prefix.
        ASSERT_TRUE (text.startsWith (version));

        // The closing line comes last, alone, with the year.
        const auto closing = text.fromLastOccurrenceOf ("\n\n", false, false);
        EXPECT_TRUE (closing.contains (juce::String (c.year)));
        // Holds by the way closing is cut only for blank lines, so this also rules out a single
        // line break within the closing line.
        EXPECT_FALSE (closing.containsChar ('\n'));

        // Between them the credits, then the notice as a VST plug-in only.
        auto middle = text.substring (version.length()).dropLastCharacters (closing.length());
        if (c.asVst)
        {
            EXPECT_TRUE (middle.endsWith (kVstNotice));
            middle = middle.dropLastCharacters ((int)std::strlen (kVstNotice));
        }
        // With the notice cut off, no second mention may be left over. For a text built with asVst
        // false nothing was cut, so the same check proves that the notice is absent.
        EXPECT_FALSE (middle.contains ("VST"));
        // The closing was taken from after the last blank line, so that blank line still belongs
        // to the middle and has to show up here.
        EXPECT_TRUE (middle.endsWith ("\n\n"));
        EXPECT_TRUE (middle.trim().isNotEmpty());
    }
}

// The wrapper type is a static that all tests in the process share. The fixture remembers it on
// construction, before a test body can change it, and puts it back in TearDown, also when an
// assertion ended the test early.
class AboutWindowTest : public DialogTest
{
protected:
    void TearDown() override
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = mSavedWrapper;
        DialogTest::TearDown();
    }
    const juce::AudioProcessor::WrapperType mSavedWrapper = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
};

TEST_F (AboutWindowTest, TheWindowShowsThisYearAndTheVstNoticeOnlyAsAVstPlugIn)
{
    const int year = juce::Time::getCurrentTime().getYear();
    for (const auto wrapper : {juce::AudioProcessor::wrapperType_VST, juce::AudioProcessor::wrapperType_Undefined,
                               juce::AudioProcessor::wrapperType_VST3})
    {
        // Set before the window is built, so that a type read during construction is already the
        // one of this round.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = wrapper;
        AboutWindow window;
        EXPECT_EQ (window.getName(), "About");
        EXPECT_EQ (findChild<juce::Label> (window, "Title")->getText(), "About");
        auto* label = findChild<juce::Label> (window, "About Label");
        ASSERT_NE (label, nullptr);
        // VST3 and Undefined both expect the text without the notice; wrapperType_VST alone brings
        // it in.
        const bool asVst = wrapper == juce::AudioProcessor::wrapperType_VST;
        // The expected text comes from the same builder, whose parts the test above checks. What
        // is tested here is which flag and year the window passes to it.
        EXPECT_EQ (label->getText(), AboutWindow::buildAboutText (asVst, year)) << (int)wrapper;
        EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (70, 70, 470, 180));
        EXPECT_EQ (label->getJustificationType(), juce::Justification::topLeft);
        EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colours::black);
    }
}

TEST_F (DialogTest, TheHotkeysWindowListsTheShortcuts)
{
    HotkeysWindow window;
    EXPECT_EQ (window.getName(), "Hotkeys");
    EXPECT_EQ (findChild<juce::Label> (window, "Title")->getText(), "Hotkeys");
    auto* label = findChild<juce::Label> (window, "Hotkeys Label");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(),
               "Direction arrows: Change channel focus\nSHIFT + C: Copy the selected channel\nSHIFT + V: Paste to "
               "the selected channel\nSHIFT + change parameter: Link, change the counterpart parameter on the "
               "opposite channel\nCTRL + change parameter: Fine control\nALT + click on a parameter: Set default "
               "value");
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (150, 80, 310, 180));
    // The whole frame stays.
    EXPECT_TRUE (findChild (window, "Social 1")->isVisible());
    EXPECT_TRUE (findChild (window, "Need Help")->isVisible());
}

// "OK" by a click, or by Return (its shortcut, or the text-field callback), gives 0.
TEST_F (DialogTest, OkEndsTheAboutAndHotkeysWindowsWithZero)
{
    // Two ways to answer times two windows make four rounds, each with a newly built window.
    for (const bool byReturn : {false, true})
    {
        for (int which = 0; which < 2; ++which)
        {
            // The button is fetched through the concrete type before the window is handed over as
            // its base. Moving the unique_ptr leaves the window where it is, so ok stays valid.
            std::unique_ptr<PellamarDialogWindow> made;
            juce::TextButton* ok = nullptr;
            if (which == 0)
            {
                auto about = std::make_unique<AboutWindow>();
                ok = about->getOkButton();
                made = std::move (about);
            }
            else
            {
                auto hotkeys = std::make_unique<HotkeysWindow>();
                ok = hotkeys->getOkButton();
                made = std::move (hotkeys);
            }
            EXPECT_EQ (ok->getButtonText(), "OK");
            EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (255, 270, 100, 24));
            EXPECT_TRUE (ok->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::returnKey)));

            auto& window = show (std::move (made), 0);
            // Drops the answers of earlier rounds. Otherwise the wait for a non-empty list would
            // end at once on an old result.
            mResults.clear();
            if (byReturn)
            {
                juce::TextEditor field;
                // Calls the text-field callback directly with a bare editor, so no key event or
                // focus is needed.
                window.textEditorReturnKeyPressed (field);
                ASSERT_TRUE (pumpUntil ([this] { return !mResults.empty(); }));
                EXPECT_EQ (mResults.back().result, 0);
            }
            else
            {
                EXPECT_EQ (answerByClick (*ok), 0);
            }
            EXPECT_EQ (topModal(), nullptr);
        }
    }
}
} // namespace
