/*
 * Draws a button from pictures by wrapping each one in a drawable and handing the set to the
 * framework, which chooses by toggle, hover and press state. The shorter image setters all go
 * through setAllImages and differ only in which picture they put in which slot. The value is the
 * toggle state seen as a number, and the caption is a child label kept above the pictures.
 */
#include "ui/toolkit/VandrelDrawableButton.h"

namespace
{
// A drawable of the picture, or none for an empty picture.
std::unique_ptr<juce::Drawable> drawableOf (const juce::Image& image)
{
    if (!image.isValid())
        return nullptr;
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage (image);
    return drawable;
}
} // namespace

VandrelDrawableButton::VandrelDrawableButton (const juce::String& name)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted)
{
    // Without an indent and with both backgrounds fully transparent, the fitted picture can use
    // the whole button and nothing is painted behind it.
    setEdgeIndent (0);
    setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
    setClickingTogglesState (true);
}

// The caption is a child: it goes before the button's own members do.
VandrelDrawableButton::~VandrelDrawableButton()
{
    mpCaption.reset();
}

void VandrelDrawableButton::setValue (double value, juce::NotificationType notification)
{
    // Any value other than 0 switches the button on, so writing 0.3 reads back as 1.
    setToggleState (value != 0.0, notification);
}

void VandrelDrawableButton::setCaption (const juce::String& labelName, const juce::String& captionText)
{
    if (mpCaption == nullptr)
    {
        mpCaption = std::make_unique<juce::Label>();
        mpCaption->setJustificationType (juce::Justification::centred);
        mpCaption->setInterceptsMouseClicks (false, false);
        // The framework adds the picture for the present state as a child of the button; without
        // this flag a newly added one would cover the caption.
        mpCaption->setAlwaysOnTop (true);
        addAndMakeVisible (*mpCaption);
    }
    mpCaption->setName (labelName);
    mpCaption->setText (captionText, juce::dontSendNotification);
}

void VandrelDrawableButton::setCaptionText (const juce::String& captionText)
{
    if (mpCaption != nullptr)
        mpCaption->setText (captionText, juce::dontSendNotification);
}

void VandrelDrawableButton::setAllImages (const juce::Image& normal, const juce::Image& over, const juce::Image& down,
                                          const juce::Image& normalOn, const juce::Image& overOn,
                                          const juce::Image& downOn)
{
    // The framework needs a normal drawable; an empty picture gives an empty one.
    auto normalDrawable = drawableOf (normal);
    if (normalDrawable == nullptr)
        normalDrawable = std::make_unique<juce::DrawableImage>();
    const auto overDrawable = drawableOf (over);
    const auto downDrawable = drawableOf (down);
    const auto normalOnDrawable = drawableOf (normalOn);
    const auto overOnDrawable = drawableOf (overOn);
    const auto downOnDrawable = drawableOf (downOn);
    // setImages copies the drawables and picks the one for the present state.
    setImages (normalDrawable.get(), overDrawable.get(), downDrawable.get(), nullptr, normalOnDrawable.get(),
               overOnDrawable.get(), downOnDrawable.get(), nullptr);
}

void VandrelDrawableButton::setButtonImages (const juce::Image& normal, const juce::Image& over,
                                             const juce::Image& down)
{
    setAllImages (normal, over, down, {}, {}, {});
}

void VandrelDrawableButton::setToggleImages (const juce::Image& off, const juce::Image& on,
                                             const juce::Image& offPressed, const juce::Image& onPressed)
{
    // The off and on pictures also serve as their own hover pictures, so only pressing or toggling
    // changes the look.
    setAllImages (off, off, offPressed, on, on, onPressed);
}

void VandrelDrawableButton::setOffOnImages (const juce::Image& off, const juce::Image& on)
{
    // The mode is read at the time of the call, so setClickingTogglesState has to be called before
    // this. When toggling, both pressed slots repeat the resting picture, and the look changes
    // only with the state. Otherwise the on picture goes into the down slot and shows only during
    // a press.
    if (getClickingTogglesState())
        setAllImages (off, off, off, on, on, on);
    else
        setAllImages (off, off, on, {}, {}, {});
}
