/*
 * Puts a given text into a scrolling editor with one closing button, on top of the shared frame.
 * The text is handed over once in the constructor, so lines logged while the window is open do not
 * appear in it.
 */
#include "ui/toolkit/PellamarLogWindow.h"

#include "core/Logging.h"

PellamarLogWindow::PellamarLogWindow (const juce::String& name, const juce::String& title, const juce::String& text,
                                      const juce::String& buttonText)
    : PellamarDialogWindow (name)
{
    mpTitleLabel = addTitleLabel (title);

    mpTextEditor = std::make_unique<juce::TextEditor> ("About Label");
    // The second true turns on word wrap, so long lines need no sideways scrolling.
    mpTextEditor->setMultiLine (true, true);
    mpTextEditor->setScrollbarsShown (true);
    mpTextEditor->setFont (mTextFont);
    mpTextEditor->setColour (juce::TextEditor::outlineColourId, juce::Colours::black);
    mpTextEditor->setBorder (juce::BorderSize<int> (1));
    mpTextEditor->setBounds (30, 68, kWidth - 60, 180);
    // The false suppresses the change message, as filling the editor is not an edit by the user.
    mpTextEditor->setText (text, false);
    // setFont applies to text inserted later; this call covers whatever the editor already holds.
    mpTextEditor->applyFontToAllText (mTextFont);
    getMainComponent().addAndMakeVisible (*mpTextEditor);

    hideSocialLinks();

    mpButton = addTextButton (buttonText, {255, 270, 100, 24});
    // Lets Return press the button when the key reaches the window rather than a component that
    // uses it up.
    mpButton->addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
}

PellamarLogWindow::~PellamarLogWindow() = default;

std::unique_ptr<PellamarLogWindow> PellamarLogWindow::createForPluginLog()
{
    return std::make_unique<PellamarLogWindow> ("Log Window", "Log file", getLogTextCopy(), "Close");
}

void PellamarLogWindow::buttonClicked (juce::Button* button)
{
    if (button != nullptr && button == mpButton.get())
        exitModalState (0);
    else
        PellamarDialogWindow::buttonClicked (button);
}

void PellamarLogWindow::textEditorReturnKeyPressed (juce::TextEditor&)
{
    mpButton->triggerClick();
}
