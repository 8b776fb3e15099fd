/*
 * Fills the dialog with a title, one text and an OK button. The constructor looks up the plug-in
 * format and the current year and hands them to buildAboutText, which builds the text from these
 * and fixed strings, without needing a window.
 */
#include "ui/toolkit/AboutWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
constexpr int W = PellamarDialogWindow::kWidth;

constexpr const char* kCredits = "Acoustics and impulse measurements: the Pellamar studio team\n"
                                 "Signal processing and software: Pellamar Audio Instruments\n"
                                 "Typeface: Roboto, under the Apache License, Version 2.0\n\n";
constexpr const char* kVstNotice =
    "VST is a trademark of Steinberg Media Technologies GmbH\nVST Plug-In Technology by Steinberg\n\n";
// "%d" is the year.
constexpr const char* kClosingLine = "Copyright %d Pellamar Audio Instruments. All rights reserved.";
} // namespace

AboutWindow::AboutWindow() : PellamarDialogWindow ("About")
{
    // VST3 is a wrapper type of its own in JUCE, so it does not count here.
    const bool asVst = juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_VST;
    mpOkButton = addTextButton ("OK", {255, 270, 100, 24});
    mpOkButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    mpTitleLabel = addTitleLabel ("About");
    mpTextLabel = addTextLabel ("About Label", buildAboutText (asVst, juce::Time::getCurrentTime().getYear()),
                                {70, 70, W - 140, 180}, juce::Justification::topLeft);
}

AboutWindow::~AboutWindow() = default;

juce::String AboutWindow::buildAboutText (bool runsAsVstPlugin, int year)
{
    juce::String text ("Vandrel Orbalune Version:  ");
    text << VANDREL_VERSION_TEXT << "\n\n" << kCredits;
    if (runsAsVstPlugin)
        text << kVstNotice;
    // Only this line passes through the formatter; a percent sign in the other texts would stay as
    // it is.
    text << juce::String::formatted (kClosingLine, year);
    return text;
}

void AboutWindow::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == mpOkButton.get())
        exitModalState (0);
    else
        PellamarDialogWindow::buttonClicked (button);
}

void AboutWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    mpOkButton->triggerClick();
}
