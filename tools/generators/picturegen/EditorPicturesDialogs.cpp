// The dialog frame's banners, logo and link icons, and the update dialog.
#include "EditorPictureStyle.h"

namespace editorpictures
{
using juce::Colour;
using juce::Path;
using juce::Rectangle;

namespace
{
    // The maker's mark: a ring cut by a speaker cone's arc, then the name.
    void drawLogo (juce::Graphics& g, Rectangle<float> area)
    {
        // Sizes and offsets below are fractions of the area's height, so the logo scales with
        // height alone; the width only bounds the text. It is drawn at 68 high for the dialog and
        // 48 high in the update header.
        const float h = area.getHeight();
        // The diameter is 0.78h and the centre lies 0.5h from the left, which leaves the same
        // 0.11h gap at the left, top and bottom. At h = 48 that is a 37.4 pixel disc with gaps of
        // about 5.3.
        const auto mark =
            Rectangle<float> (h * 0.78f, h * 0.78f).withCentre ({area.getX() + h * 0.5f, area.getCentreY()});
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (mark.translated (0.0f, 2.0f));
        g.setGradientFill (juce::ColourGradient (colours::accentBright, mark.getX(), mark.getY(), colours::accent,
                                                 mark.getRight(), mark.getBottom(), false));
        g.fillEllipse (mark);
        g.setColour (Colour (0xff15161a));
        // The ring is what remains visible of the gradient disc once this smaller dark disc covers
        // its middle, so the order of the two fills matters. The inset of 0.09h is the ring's
        // thickness.
        g.fillEllipse (mark.reduced (h * 0.09f));
        // Concentric cone rings.
        for (int k = 1; k <= 3; ++k)
        {
            // Opacity rises towards the centre: 0.45, 0.65, then 0.85.
            g.setColour (colours::label.withAlpha (0.25f + 0.2f * (float)k));
            // The mark's radius is 0.39h, so the three rings get radii of 0.235h, 0.17h and
            // 0.105h. The centre dot below has a radius of 0.05h and stays clear of the innermost
            // one; a fourth ring at this spacing would run into it.
            g.drawEllipse (mark.reduced (h * 0.09f + (float)k * h * 0.065f), 1.4f);
        }
        g.setColour (colours::label);
        g.fillEllipse (Rectangle<float> (h * 0.1f, h * 0.1f).withCentre (mark.getCentre()));

        // withLeft keeps the right edge fixed, so the text column narrows as the mark grows. It
        // starts 1.07h from the area's left.
        auto text = area.withLeft (mark.getRight() + h * 0.18f);
        drawText (g, "PELLAMAR", text.withHeight (h * 0.62f).withY (area.getY() + h * 0.1f), h * 0.5f, colours::label,
                  5, juce::Justification::centredLeft, true, 0.12f);
        // This box spans 0.64h to 0.88h, while the name's spans 0.1h to 0.72h. The boxes overlap
        // slightly, and both texts are centred vertically in their own box.
        drawText (g, "AUDIO INSTRUMENTS", text.withTrimmedTop (h * 0.64f).withHeight (h * 0.24f), h * 0.2f,
                  colours::labelDim, 2, juce::Justification::centredLeft, false, 0.35f);
    }

    // accentBelow picks the edge that carries the accent: true for the upper banner, whose bottom
    // meets the white area, and false for the bottom banner, whose top does.
    void drawDarkBanner (juce::Graphics& g, int width, int height, int seed, bool accentBelow)
    {
        const auto area = Rectangle<float> ((float)width, (float)height);
        fillBrushedMetal (g, area, Colour (0xff2b2e34), Colour (0xff17191c), seed, 1.3f);
        // The accent line where the banner meets the white area.
        const float y = accentBelow ? (float)height - 3.0f : 0.0f;
        g.setGradientFill (juce::ColourGradient (colours::accent.withAlpha (0.0f), 0.0f, y,
                                                 colours::accent.withAlpha (0.0f), (float)width, y, false));
        // Both end points share the same y, so the colour varies only across the width: faint at
        // the two ends and brightest at the stop added at 0.5.
        juce::ColourGradient line (colours::accent.withAlpha (0.2f), 0.0f, y, colours::accent.withAlpha (0.2f),
                                   (float)width, y, false);
        line.addColour (0.5, colours::accentBright);
        g.setGradientFill (line);
        g.fillRect (0.0f, y, (float)width, 3.0f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The one pixel dark line goes on the banner's side of the accent. For the 95 high upper
        // banner the accent covers rows 92 to 94 and this line row 91; with the accent on top it
        // covers row 3.
        g.fillRect (0.0f, accentBelow ? y - 1.0f : 3.0f, (float)width, 1.0f);
    }

    // Four round stickers: a speech bubble, a play button, a camera and a sound wave.
    void drawSocialIcon (juce::Graphics& g, int which, int size)
    {
        const float s = (float)size;
        // The one pixel inset leaves room for the shadow, which is shifted down by one and would
        // otherwise be clipped at the bottom edge.
        const auto disc = Rectangle<float> (s, s).reduced (1.0f);
        const Colour tints[] = {Colour (0xff5a7bd8), Colour (0xffd8463c), Colour (0xffb0479a), Colour (0xff2fa6a0)};
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.fillEllipse (disc.translated (0.0f, 1.0f));
        g.setGradientFill (juce::ColourGradient (tints[which].brighter (0.35f), 0.0f, 0.0f, tints[which].darker (0.35f),
                                                 0.0f, s, false));
        g.fillEllipse (disc);
        g.setColour (juce::Colours::white.withAlpha (0.35f));
        g.drawEllipse (disc.reduced (0.6f), 1.0f);

        const auto icon = disc.reduced (s * 0.26f);
        g.setColour (juce::Colours::white);
        Path p;
        switch (which)
        {
            case 0:
                p.addRoundedRectangle (icon.getX(), icon.getY(), icon.getWidth(), icon.getHeight() * 0.72f, s * 0.08f);
                // The tail starts at 68% of the height while the bubble ends at 72%, so the two
                // shapes overlap and no seam shows between them.
                p.addTriangle (icon.getX() + icon.getWidth() * 0.2f, icon.getY() + icon.getHeight() * 0.68f,
                               icon.getX() + icon.getWidth() * 0.45f, icon.getY() + icon.getHeight() * 0.68f,
                               icon.getX() + icon.getWidth() * 0.15f, icon.getBottom());
                g.fillPath (p);
                // Three dots in the disc's own tint look like holes through the white bubble.
                g.setColour (tints[which]);
                for (int k = 0; k < 3; ++k)
                    g.fillEllipse (icon.getX() + icon.getWidth() * (0.2f + 0.25f * (float)k),
                                   icon.getY() + icon.getHeight() * 0.28f, s * 0.08f, s * 0.08f);
                break;
            case 1:
                // With its left side moved in by 22%, the triangle's centroid lies at about 48% of
                // the width, so it looks centred in the disc.
                p.addTriangle (icon.getX() + icon.getWidth() * 0.22f, icon.getY(), icon.getRight(), icon.getCentreY(),
                               icon.getX() + icon.getWidth() * 0.22f, icon.getBottom());
                g.fillPath (p);
                break;
            case 2:
            {
                // A camera body with its lens and viewfinder hump.
                const auto body = icon.withTrimmedTop (icon.getHeight() * 0.22f);
                p.addRoundedRectangle (body, s * 0.05f);
                // The hump runs from 6% to 36% of the icon's height and the body begins at 22%, so
                // they merge into one silhouette.
                p.addRoundedRectangle (body.getX() + body.getWidth() * 0.3f, icon.getY() + icon.getHeight() * 0.06f,
                                       body.getWidth() * 0.4f, icon.getHeight() * 0.3f, s * 0.03f);
                g.fillPath (p);
                g.setColour (tints[which].darker (0.3f));
                // The lens is a dark disc with a smaller white one on top, and must follow the
                // body fill to be seen.
                g.fillEllipse (
                    Rectangle<float> (body.getHeight() * 0.7f, body.getHeight() * 0.7f).withCentre (body.getCentre()));
                g.setColour (juce::Colours::white);
                g.fillEllipse (Rectangle<float> (body.getHeight() * 0.36f, body.getHeight() * 0.36f)
                                   .withCentre (body.getCentre()));
                break;
            }
            default:
                for (int k = 0; k < 5; ++k)
                {
                    const float heights[] = {0.35f, 0.75f, 1.0f, 0.6f, 0.3f};
                    const float bw = icon.getWidth() / 8.0f;
                    const float bh = icon.getHeight() * heights[k];
                    // Bars are an eighth of the icon wide and 1.6 bar widths apart. The first
                    // starts at 0.5 and the last ends at 7.9 of the 8 widths, so all five fit. A
                    // corner radius of half the width rounds their ends.
                    g.fillRoundedRectangle (icon.getX() + bw * (0.5f + 1.6f * (float)k), icon.getCentreY() - bh * 0.5f,
                                            bw, bh, bw * 0.5f);
                }
                break;
        }
    }

    void drawUpdateBackground (juce::Graphics& g, int width, int height)
    {
        const auto area = Rectangle<float> ((float)width, (float)height);
        fillBrushedMetal (g, area, Colour (0xff2c2f35), Colour (0xff181a1e), 31, 1.2f);
        // Header: title and the maker's mark; drawn at half size in the editor, so
        // everything here is twice as large as it appears.
        drawLogo (g, {36.0f, 6.0f, 330.0f, 48.0f});
        // The box spans from the left edge and overlaps the logo's; right justification is what
        // keeps the title apart from it.
        drawText (g, "SOFTWARE UPDATE", {0.0f, 6.0f, (float)width - 40.0f, 48.0f}, 30.0f, colours::labelDim, 4,
                  juce::Justification::centredRight, true, 0.18f);
        // The light content area behind the status text, notes and buttons.
        const auto content = area.reduced (120.0f, 0.0f).withTrimmedTop (58.0f).withTrimmedBottom (24.0f);
        // The well is four pixels larger on all sides and is painted first, so it remains as a
        // dark rim around the light panel.
        drawWell (g, content.expanded (4.0f), 14.0f, Colour (0xff0e0f11));
        g.setGradientFill (juce::ColourGradient (Colour (0xfff4f5f7), 0.0f, content.getY(), Colour (0xffdfe2e7), 0.0f,
                                                 content.getBottom(), false));
        g.fillRoundedRectangle (content, 12.0f);
        // A rule between the notes and the progress and button row.
        g.setColour (Colour (0xffbfc4cc));
        // The two rules use fixed heights, unlike the panel, which follows the picture's size. At
        // 1108 by 868 the panel spans 58 to 844 vertically, so changing the height means moving
        // these as well.
        g.fillRect (content.getX() + 30.0f, 630.0f, content.getWidth() - 60.0f, 2.0f);
        g.fillRect (content.getX() + 30.0f, 758.0f, content.getWidth() - 60.0f, 2.0f);
        // Screws in the corners.
        for (int k = 0; k < 4; ++k)
            drawScrew (g, {k % 2 == 0 ? 60.0f : (float)width - 60.0f, k < 2 ? 100.0f : (float)height - 60.0f}, 12.0f,
                       0.4f + (float)k);
    }

    void drawUpdateButton (juce::Graphics& g, int frame, int width, int height)
    {
        // Drawn at half size: a pale plate with a purple rim; lit when highlighted.
        const auto area = Rectangle<float> ((float)width, (float)height).reduced (1.0f);
        // Frame 1 is the highlighted state; other values draw the resting one.
        const bool lit = frame == 1;
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        g.fillRoundedRectangle (area.translated (0.0f, 1.0f), 6.0f);
        g.setGradientFill (juce::ColourGradient (lit ? Colour (0xffffffff) : Colour (0xfff0f1f4), 0.0f, area.getY(),
                                                 lit ? Colour (0xffd9cdf5) : Colour (0xffc9cdd4), 0.0f,
                                                 area.getBottom(), false));
        g.fillRoundedRectangle (area, 6.0f);
        g.setColour (lit ? colours::accentBright : colours::accent.withAlpha (0.8f));
        // The stroke is centred on its path, so the lit rim of 2 pixels reaches half a pixel
        // outside the plate, still within the one pixel margin.
        g.drawRoundedRectangle (area.reduced (0.5f), 6.0f, lit ? 2.0f : 1.2f);
        g.setColour (juce::Colours::white.withAlpha (0.8f));
        // The highlight stops 6 pixels short of both sides, matching the corner radius, so it
        // stays on the straight part of the top edge.
        g.drawLine (area.getX() + 6.0f, area.getY() + 2.0f, area.getRight() - 6.0f, area.getY() + 2.0f, 1.0f);
    }
} // namespace

void addDialogPictures (std::vector<PictureSpec>& pictures)
{
    addPicture (pictures, "dialog_upper_banner.png", 610, 95, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawDarkBanner (g, w, h, 11, true); });
    addPicture (pictures, "dialog_bottom_banner.png", 610, 48, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawDarkBanner (g, w, h, 12, false); });
    addPicture (pictures, "dialog_main_background.png", 1000, 1000, 1,
                [] (juce::Graphics& g, int, int, int) { g.fillAll (juce::Colours::white); });
    addPicture (pictures, "dialog_logo.png", 300, 80, 1,
                [] (juce::Graphics& g, int, int w, int h)
                { drawLogo (g, Rectangle<float> ((float)w, (float)h).reduced (4.0f, 6.0f)); });
    // File names count from 1 but the drawing index from 0, so dialog_social_1.png is the speech
    // bubble. Capturing i by value gives each callback its own index.
    for (int i = 0; i < 4; ++i)
        addPicture (pictures, "dialog_social_" + juce::String (i + 1) + ".png", 32, 32, 1,
                    [i] (juce::Graphics& g, int, int w, int) { drawSocialIcon (g, i, w); });

    addPicture (pictures, "update_dialog_background.png", 1108, 868, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawUpdateBackground (g, w, h); });
    // The function is passed directly because its parameters match the lambdas' above, and unlike
    // them it makes use of the frame number.
    addPicture (pictures, "update_button.png", 112, 26, 2, drawUpdateButton);
}
} // namespace editorpictures
