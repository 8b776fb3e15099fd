// The store's login, wait and check-out windows: pictures drawn for the
// dialogs' white area.
//
// file                                size        frames  frame order                        used by
// dialog_help.png                     24 x 24     1                                          "Help Tooltip" of the
//                                                                                            login window
// dialog_wait_spinner.png             64 x 64     31      one turn, frame 0 head at twelve   "Wait Icon" of the
//                                                                                            check-out window
#include "EditorPictureStyle.h"

#include <cmath>

namespace editorpictures
{
namespace
{
    juce::Rectangle<float> area (int width, int height)
    {
        return {(float)width, (float)height};
    }

    // A round purple badge with a white question mark and a soft shadow on white.
    void drawDialogHelp (juce::Graphics& g, int width, int height)
    {
        const auto disc = area (width, height).reduced (1.5f).withTrimmedBottom (0.5f);
        g.setColour (juce::Colours::black.withAlpha (0.18f));
        g.fillEllipse (disc.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (colours::accentBright, disc.getX(), disc.getY(), colours::accent,
                                                 disc.getRight(), disc.getBottom(), false));
        g.fillEllipse (disc);
        g.setColour (colours::accent.darker (0.5f));
        g.drawEllipse (disc.reduced (0.25f), 0.75f);
        drawText (g, "?", disc.translated (0.0f, -0.5f), 16.0f, juce::Colours::white, 5, juce::Justification::centred,
                  false);
    }

    // Twelve rounded bars on a ring; the bar at the head is the dialog's
    // purple and those behind it fade to a pale grey that still reads on white.
    void drawDialogWaitSpinner (juce::Graphics& g, int frame, int width, int height)
    {
        constexpr int kBars = 12;
        constexpr float kTwoPi = juce::MathConstants<float>::twoPi;
        const auto centre = area (width, height).getCentre();
        const float outer = (float)juce::jmin (width, height) * 0.46f;
        const float inner = outer * 0.5f;
        const float barWidth = outer * 0.22f;
        const float head = kTwoPi * (float)frame / 31.0f;
        const juce::Colour pale (0xffd9d6e0);
        for (int i = 0; i < kBars; ++i)
        {
            const float angle = kTwoPi * (float)i / (float)kBars;
            const float behind = std::fmod (head - angle + kTwoPi * 2.0f, kTwoPi) / kTwoPi;
            const float light = std::pow (1.0f - behind, 1.6f);
            juce::Path bar;
            bar.addRoundedRectangle (-barWidth / 2.0f, -outer, barWidth, outer - inner, barWidth / 2.0f);
            g.setColour (pale.interpolatedWith (colours::accent, light));
            g.fillPath (bar, juce::AffineTransform::rotation (angle).translated (centre));
        }
    }
} // namespace

void addAccountPictures (std::vector<PictureSpec>& pictures)
{
    addPicture (pictures, "dialog_help.png", 24, 24, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawDialogHelp (g, w, h); });
    addPicture (pictures, "dialog_wait_spinner.png", 64, 64, 31,
                [] (juce::Graphics& g, int frame, int w, int h) { drawDialogWaitSpinner (g, frame, w, h); });
}
} // namespace editorpictures
