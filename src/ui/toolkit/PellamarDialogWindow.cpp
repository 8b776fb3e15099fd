/*
 * Builds the frame that the concrete dialogs share and answers its link buttons. The constructor
 * loads the pictures first, derives the layout from their sizes, creates the two banners and the
 * main area, and then puts buttons and labels into them. Subclass constructors run afterwards and
 * fill the main area through the add functions, keeping the returned pointers because a parent
 * component does not own its children. Clicks reach the virtual buttonClicked; what a subclass
 * does not recognise it passes down to the link table here.
 */
#include "ui/toolkit/PellamarDialogWindow.h"

#include "core/InterfaceResources.h"
#include "core/Logging.h"
#include "platform/UrlOpener.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

namespace
{
constexpr int kMediumFontId = 2;
constexpr int kHeavyFontId = 3;
// Used only when a banner picture is missing, so the frame keeps its size.
constexpr int kUpperBannerHeight = 95;
// Together with the upper fallback this leaves 453 - 95 - 48 = 310 pixels for the main area.
constexpr int kBottomBannerHeight = 48;

// The addresses behind the frame's links.
constexpr const char* kSupportSite = "https://support.pellamar.com/";
constexpr const char* kHomePage = "https://www.pellamar.com/";
// The order must match Link::social1 to Link::social4, because getLinkTarget picks the entries by
// fixed index.
constexpr const char* kSocialPages[] = {
    "https://www.facebook.com/pellamar",
    "https://www.youtube.com/@pellamar",
    "https://www.instagram.com/pellamar",
    "https://soundcloud.com/pellamar",
};

// A null image reports a width of 0, which would collapse the frame, so the fallback stands in for
// it.
int widthOr (const juce::Image& image, int fallback)
{
    return image.isValid() ? image.getWidth() : fallback;
}

int heightOr (const juce::Image& image, int fallback)
{
    return image.isValid() ? image.getHeight() : fallback;
}

// The caller owns the button and still has to place it and add it to a parent. The listener is
// held as a plain pointer and must stay alive as long as the button can be clicked.
std::unique_ptr<juce::TextButton> makeHelpButton (const juce::String& text, juce::Button::Listener* listener)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setColour (juce::TextButton::buttonColourId, juce::Colour (VandrelLookAndFeel::kTextButtonColour));
    // A text button has one text colour for each toggle state; both are set so the caption is
    // white in either.
    button->setColour (juce::TextButton::textColourOnId, juce::Colours::white);
    button->setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    button->addListener (listener);
    return button;
}
} // namespace

juce::String PellamarDialogWindow::getLinkTarget (Link link)
{
    switch (link)
    {
        case Link::support:
            // Passing true to toString keeps the query, here a=add; with false the parameter would
            // be missing from the result.
            return juce::URL (kSupportSite).getChildURL ("index.php").withParameter ("a", "add").toString (true);
        case Link::knowledgeBase:
            return juce::URL (kSupportSite)
                .getChildURL ("knowledgebase.php")
                .withParameter ("category", "29")
                .toString (true);
        case Link::home:
            return kHomePage;
        case Link::social1:
            return kSocialPages[0];
        case Link::social2:
            return kSocialPages[1];
        case Link::social3:
            return kSocialPages[2];
        case Link::social4:
            return kSocialPages[3];
    }
    // Reached only by a value that is no enumerator. With no default case in the switch, a
    // compiler can warn when a new Link is not handled.
    return {};
}

PellamarDialogWindow::PellamarDialogWindow (const juce::String& name) : juce::Component (name)
{
    writeLog (gsLogText, 1, "PellamarDialogWindow :: PellamarDialogWindow");

    // The pictures come first because the sizes of the banners and the main area below are taken
    // from them.
    mBottomBanner = getInterfacePicture ("dialog_bottom_banner.png");
    mUpperBanner = getInterfacePicture ("dialog_upper_banner.png");
    mLogo = getInterfacePicture ("dialog_logo.png");
    mSocial1 = getInterfacePicture ("dialog_social_1.png");
    mSocial2 = getInterfacePicture ("dialog_social_2.png");
    mSocial3 = getInterfacePicture ("dialog_social_3.png");
    mSocial4 = getInterfacePicture ("dialog_social_4.png");
    mMainBackground = getInterfacePicture ("dialog_main_background.png");

    mTitleFont = getEmbeddedFont (kHeavyFontId, false).withHeight (23.0f);
    mTextFont = getEmbeddedFont (kMediumFontId, false).withHeight (18.0f);
    mSmallFont = getEmbeddedFont (kMediumFontId, false).withHeight (15.0f);
    mHelpFont = getEmbeddedFont (kMediumFontId, true).withHeight (18.0f);

    // The width follows the upper banner and falls back to 610, while the height is fixed.
    // Subclasses place their components by kWidth, so a banner of another width would shift them
    // off centre.
    const int width = widthOr (mUpperBanner, kWidth);
    const int upperHeight = heightOr (mUpperBanner, kUpperBannerHeight);
    const int bottomHeight = heightOr (mBottomBanner, kBottomBannerHeight);
    setSize (width, kHeight);

    mpUpperComponent = std::make_unique<juce::ImageComponent> ("Upper banner");
    mpUpperComponent->setImage (mUpperBanner);
    mpUpperComponent->setBounds (0, 0, width, upperHeight);
    addAndMakeVisible (*mpUpperComponent);

    mpBottomComponent = std::make_unique<juce::ImageComponent> ("Bottom banner");
    mpBottomComponent->setImage (mBottomBanner);
    // Anchored to the lower edge: with the fallback height of 48 it starts at y = 405.
    mpBottomComponent->setBounds (0, kHeight - bottomHeight, width, bottomHeight);
    addAndMakeVisible (*mpBottomComponent);

    const int mainHeight = kHeight - upperHeight - bottomHeight;
    mpMainComponent = std::make_unique<juce::ImageComponent> ("Main area");
    // The background is laid out in coordinates of the whole dialog, so the part below the upper
    // banner is cut out. Without the picture the component stays empty but still serves as the
    // parent for the subclass components.
    if (mMainBackground.isValid())
        mpMainComponent->setImage (mMainBackground.getClippedImage ({0, upperHeight, width, mainHeight}));
    // Keeps the picture at its own size in the upper left corner, so it is not stretched when its
    // size differs from the component's.
    mpMainComponent->setImagePlacement (juce::RectanglePlacement::xLeft | juce::RectanglePlacement::yTop |
                                        juce::RectanglePlacement::doNotResize);
    mpMainComponent->setBounds (0, upperHeight, width, mainHeight);
    addAndMakeVisible (*mpMainComponent);

    // makeImageButton adds to mpUpperComponent, so these calls must come after that component is
    // created. The positions are relative to the upper banner; the social buttons stand 40 pixels
    // apart.
    mpLogoButton = makeImageButton ("Logo", mLogo, 10, 10);
    mpSocialButton1 = makeImageButton ("Social 1", mSocial1, 450, 30);
    mpSocialButton3 = makeImageButton ("Social 3", mSocial3, 530, 30);
    mpSocialButton2 = makeImageButton ("Social 2", mSocial2, 490, 30);
    mpSocialButton4 = makeImageButton ("Social 4", mSocial4, 570, 30);

    mpSupportButton = makeHelpButton ("Create a support ticket", this);
    // Relative to the lower banner, as for the other help parts, so they move with it if its
    // height changes.
    mpSupportButton->setBounds (410, 12, 180, 24);
    mpBottomComponent->addAndMakeVisible (*mpSupportButton);
    mpKnowledgeBaseButton = makeHelpButton ("Search the Pellamar knowledge base", this);
    mpKnowledgeBaseButton->setBounds (130, 12, 260, 24);
    mpBottomComponent->addAndMakeVisible (*mpKnowledgeBaseButton);

    mpHelpLabel = std::make_unique<juce::Label> ("Need Help", "Need Help?");
    mpHelpLabel->setBounds (30, 12, 80, 20);
    mpHelpLabel->setFont (mHelpFont);
    mpHelpLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    mpHelpLabel->setEditable (false);
    mpBottomComponent->addAndMakeVisible (*mpHelpLabel);

    // The prefix is made a juce::String so that + joins text; two plain character literals cannot
    // be added.
    mpVersionLabel = std::make_unique<juce::Label> ("mVersionLabel", juce::String ("v.") + VANDREL_VERSION_TEXT);
    mpVersionLabel->setBounds (42, 31, 50, 15);
    // withHeight returns a changed copy, so mTextFont keeps its height of 18 for the labels of the
    // subclasses.
    mpVersionLabel->setFont (mTextFont.withHeight (12.0f));
    mpVersionLabel->setJustificationType (juce::Justification::topLeft);
    mpVersionLabel->setColour (juce::Label::textColourId, juce::Colours::white);
    mpVersionLabel->setEditable (false);
    mpBottomComponent->addAndMakeVisible (*mpVersionLabel);

    setVisible (true);
    // The frame itself does not take the keyboard focus; components inside it still can.
    setWantsKeyboardFocus (false);
}

PellamarDialogWindow::~PellamarDialogWindow()
{
    writeLog (gsLogText, 1, "PellamarDialogWindow :: ~PellamarDialogWindow");
}

// Makes a picture button in the upper banner with this window as its listener. The caller must
// keep the returned pointer, as destroying the button also takes it out of the banner.
std::unique_ptr<juce::ImageButton> PellamarDialogWindow::makeImageButton (const juce::String& name,
                                                                          const juce::Image& image, int x, int y)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    const auto none = juce::Colours::transparentBlack;
    // The first true sizes the button to its picture, which is why only a position is set
    // afterwards. The normal, hover and pressed states use the same picture at full opacity with a
    // transparent overlay, so the cursor is the visible hint that it can be clicked.
    button->setImages (true, false, true, image, 1.0f, none, image, 1.0f, none, image, 1.0f, none);
    button->setTopLeftPosition (x, y);
    button->setWantsKeyboardFocus (false);
    // A click leaves the focus where it was, for example in a text editor of the main area.
    button->setMouseClickGrabsKeyboardFocus (false);
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    button->addListener (this);
    mpUpperComponent->addAndMakeVisible (*button);
    return button;
}

std::unique_ptr<juce::Label> PellamarDialogWindow::addTitleLabel (const juce::String& title)
{
    // The width comes from the main area, so the centred title follows the real frame width.
    auto label =
        addTextLabel ("Title", title, {0, 23, getMainComponent().getWidth(), 23}, juce::Justification::centred);
    // Must follow addTextLabel, which has already set the smaller text font.
    label->setFont (mTitleFont);
    return label;
}

// Bounds are relative to the main area, not to the dialog: y = 0 is just below the upper banner.
// The label is owned by the returned pointer; letting go of it removes the label from the window.
std::unique_ptr<juce::Label> PellamarDialogWindow::addTextLabel (const juce::String& name, const juce::String& text,
                                                                 juce::Rectangle<int> bounds,
                                                                 juce::Justification justification)
{
    auto label = std::make_unique<juce::Label> (name, text);
    label->setFont (mTextFont);
    label->setJustificationType (justification);
    label->setEditable (false);
    label->setColour (juce::Label::textColourId, juce::Colours::black);
    label->setBounds (bounds);
    mpMainComponent->addAndMakeVisible (*label);
    return label;
}

// Because the listener is this window, a click arrives at the most derived buttonClicked. The
// subclass has to compare the pointer with its own button there, or the click ends in the link
// table without effect. Ownership is as in addTextLabel.
std::unique_ptr<juce::TextButton> PellamarDialogWindow::addTextButton (const juce::String& text,
                                                                       juce::Rectangle<int> bounds)
{
    auto button = std::make_unique<juce::TextButton> (text);
    button->setBounds (bounds);
    button->addListener (this);
    mpMainComponent->addAndMakeVisible (*button);
    return button;
}

void PellamarDialogWindow::buttonClicked (juce::Button* button)
{
    // Pairs each frame button with its target by pointer, so captions and component names play no
    // part. A new link button needs a row here as well as a case in getLinkTarget.
    const std::pair<juce::Button*, Link> links[] = {
        {mpSupportButton.get(), Link::support}, {mpKnowledgeBaseButton.get(), Link::knowledgeBase},
        {mpLogoButton.get(), Link::home},       {mpSocialButton1.get(), Link::social1},
        {mpSocialButton2.get(), Link::social2}, {mpSocialButton3.get(), Link::social3},
        {mpSocialButton4.get(), Link::social4},
    };
    for (const auto& [linkButton, link] : links)
        if (button != nullptr && button == linkButton)
        {
            // Opening a link does not end the modal state; the dialog stays open behind the
            // browser.
            platform::openUrlInBrowser (getLinkTarget (link));
            return;
        }
}

void PellamarDialogWindow::centreAndFit (float relativeX, float relativeY)
{
    setCentreRelative (relativeX, relativeY);

    const auto& displays = juce::Desktop::getInstance().getDisplays();
    // Read after the centring above, since the tests below need the new position.
    const auto onScreen = getScreenBounds();
    // Without a parent, the width of the display under the dialog takes its place. It stays 0 if
    // there is no display either, which leads to the reset below.
    int parentWidth = 0;
    if (auto* parent = getParentComponent())
        parentWidth = parent->getWidth();
    else if (auto* display = displays.getDisplayForRect (onScreen))
        parentWidth = display->totalArea.getWidth();

    // Example: with a usable area ending at x = 1920, a dialog whose left edge is at 1400 would
    // reach 2010, so it counts as outside. With no display found it stays false.
    bool outside = false;
    if (auto* display = displays.getDisplayForPoint (onScreen.getTopLeft()))
        outside =
            onScreen.getRight() > display->userArea.getRight() || onScreen.getBottom() > display->userArea.getBottom();

    if (parentWidth <= 0 || outside)
        setTopLeftPosition (0, 0);
}

// The parts are only made invisible and still exist, so the pointers compared in buttonClicked
// stay valid. The lower banner itself remains.
void PellamarDialogWindow::hideHelpLinks()
{
    mpHelpLabel->setVisible (false);
    mpVersionLabel->setVisible (false);
    mpSupportButton->setVisible (false);
    mpKnowledgeBaseButton->setVisible (false);
}

void PellamarDialogWindow::hideSocialLinks()
{
    mpSocialButton1->setVisible (false);
    mpSocialButton2->setVisible (false);
    mpSocialButton3->setVisible (false);
    mpSocialButton4->setVisible (false);
}
