// The base of every dialog: a fixed 610 x 453 frame (dark upper banner with
// the maker's logo and four social links, a white main area for the concrete
// window's components, a dark lower banner with the help links and the
// version). A dialog is never a desktop window of its own: an editor adds it
// as a child and runs it modally; the value it leaves the modal state with is
// its result. Dialog sizes do not follow the GUI scale.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PellamarDialogWindow : public juce::Component,
                             public juce::Button::Listener,
                             public juce::TextEditor::Listener,
                             public juce::ComboBox::Listener
{
public:
    static constexpr int kWidth = 610;
    static constexpr int kHeight = 453;

    // The link targets of the frame's buttons.
    enum class Link
    {
        support,
        knowledgeBase,
        home,
        social1,
        social2,
        social3,
        social4
    };
    static juce::String getLinkTarget (Link link);

    explicit PellamarDialogWindow (const juce::String& name);
    ~PellamarDialogWindow() override;

    // Opens the frame's links; any other button does nothing here. Subclasses
    // test their own buttons first and pass the rest on.
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override {}

    // An editor calls it right after it has made the dialog visible and centred it.
    virtual void windowShown() {}

    // Centres the dialog at that proportion of its parent, then moves it to
    // the parent's (0, 0) when the parent has no width or when the dialog's
    // rectangle on the screen reaches past the right or lower edge of the
    // usable area of the display its upper-left corner is on.
    void centreAndFit (float relativeX, float relativeY);

    // Hides the help label, the version and the two help buttons.
    void hideHelpLinks();
    // Hides the four social buttons; the logo stays.
    void hideSocialLinks();

    // The white area between the banners, where subclasses add their components.
    juce::Component& getMainComponent() noexcept { return *mpMainComponent; }

protected:
    // The parts the concrete windows share, each added to the main component:
    // the title label "Title" (title font, centred, black) at (0, 23, 610, 23),
    // a black text label in the text font, a text button with the window as
    // its listener.
    std::unique_ptr<juce::Label> addTitleLabel (const juce::String& title);
    std::unique_ptr<juce::Label> addTextLabel (const juce::String& name, const juce::String& text,
                                               juce::Rectangle<int> bounds, juce::Justification justification);
    std::unique_ptr<juce::TextButton> addTextButton (const juce::String& text, juce::Rectangle<int> bounds);

    juce::Font mTitleFont, mTextFont, mSmallFont, mHelpFont;

private:
    std::unique_ptr<juce::ImageButton> makeImageButton (const juce::String& name, const juce::Image& image, int x,
                                                        int y);

    std::unique_ptr<juce::ImageButton> mpLogoButton;
    std::unique_ptr<juce::ImageButton> mpSocialButton1;
    std::unique_ptr<juce::ImageButton> mpSocialButton3;
    std::unique_ptr<juce::ImageButton> mpSocialButton2;
    std::unique_ptr<juce::ImageButton> mpSocialButton4;
    std::unique_ptr<juce::TextButton> mpSupportButton;
    std::unique_ptr<juce::TextButton> mpKnowledgeBaseButton;
    std::unique_ptr<juce::Label> mpHelpLabel;
    std::unique_ptr<juce::Label> mpVersionLabel;
    std::unique_ptr<juce::ImageComponent> mpMainComponent;
    juce::Image mBottomBanner, mUpperBanner, mLogo, mSocial1, mSocial2, mSocial3, mSocial4, mMainBackground;
    std::unique_ptr<juce::ImageComponent> mpUpperComponent;
    std::unique_ptr<juce::ImageComponent> mpBottomComponent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PellamarDialogWindow)
};
