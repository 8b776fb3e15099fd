// The microphone positioner: the nine reverb rooms it shows behind the
// cabinet, the overlay over them, the stand and its microphones.
#include "EditorPictureStyle.h"

#include <cmath>

namespace editorpictures
{
using juce::Colour;
using juce::Path;
using juce::Point;
using juce::Rectangle;

namespace
{
    // The room is seen in one-point perspective towards the positioner's centre
    // line (x 356); the cabinet stands where the back wall meets the floor.
    constexpr float kVanishX = 356.0f;
    // The floor lines meet at this row. It must differ from kFloorY, since floorLineX divides by
    // the difference, which is 122 here.
    constexpr float kVanishY = 170.0f;
    // The wall ends and the floor starts at this row; drawWall and drawFloorAndSides both build on
    // it, so they meet without a gap.
    constexpr float kFloorY = 292.0f;
    constexpr float kWallLeft = 34.0f;
    // The wall is not centred on kVanishX: it reaches 322 pixels to the left of it and 144 to the
    // right, so the floor spreads further on the left.
    constexpr float kWallRight = 500.0f;

    struct RoomLook
    {
        // The dark tones are the far ends of the gradients: wallDark at the top of the wall,
        // floorDark where the floor meets it. The light colour tints the glow over the room, the
        // panel edges and the grid lines.
        Colour wall, wallDark, floor, floorDark, light;
        // Picks the case in drawWall. 2 and 3 share the bricks, 6 and 7 share the stone blocks,
        // and 8 has no case of its own, so it lands in the default.
        int wallPattern;  // 0 slats, 1 foam, 2 brick, 3 window brick, 4 panels, 5 curtain, 6 stone arch, 7 gothic, 8
                          // grid
        int floorPattern; // 0 planks, 1 carpet, 2 concrete, 3 tiles, 4 grid
    };

    // One row per room, indexed by room number, in the same order as the names in
    // addPositionerPictures. A new room needs a row here, a name there and a higher loop bound.
    const RoomLook kRooms[] = {
        {Colour (0xff7a5232), Colour (0xff3a2616), Colour (0xff6b4a2e), Colour (0xff2e1f12), Colour (0xffffd9a0), 0, 0},
        {Colour (0xff4a5260), Colour (0xff1f242c), Colour (0xff2d3038), Colour (0xff15171b), Colour (0xffc8d8ff), 1, 1},
        {Colour (0xff6e3f2e), Colour (0xff2e1811), Colour (0xff5a5a5a), Colour (0xff242424), Colour (0xffffc98a), 2, 2},
        {Colour (0xffc9c3b8), Colour (0xff6e685e), Colour (0xff8a6a48), Colour (0xff3c2b1c), Colour (0xfffff4dc), 3, 0},
        {Colour (0xffa07446), Colour (0xff4d3520), Colour (0xff8b5e34), Colour (0xff3a2614), Colour (0xffffe2b0), 4, 0},
        {Colour (0xff7a1c22), Colour (0xff2a070a), Colour (0xff2a2420), Colour (0xff0e0c0a), Colour (0xffffc27a), 5, 0},
        {Colour (0xff4e4a44), Colour (0xff1a1816), Colour (0xff3c3934), Colour (0xff151412), Colour (0xffb0a890), 6, 3},
        {Colour (0xff8c8578), Colour (0xff3a362f), Colour (0xff6a655c), Colour (0xff2a2824), Colour (0xffd8e4ff), 7, 3},
        {Colour (0xff2a3140), Colour (0xff10141c), Colour (0xff222836), Colour (0xff0c0f14), Colour (0xff8fb4ff), 8, 4},
    };

    float wallTint (float x, float y, int seed)
    {
        // A brightness factor: a grain of 0 gives 0.85, 0.5 leaves the colour as it is and 1 gives
        // 1.15. Callers pass the corner of a slat, brick or block, so each one gets a single flat
        // shade.
        return 0.85f + 0.3f * grain ((int)x, (int)y, seed);
    }

    void drawWall (juce::Graphics& g, const RoomLook& look, int seed)
    {
        const auto wall = Rectangle<float> (kWallLeft, 0.0f, kWallRight - kWallLeft, kFloorY);
        g.setGradientFill (juce::ColourGradient (look.wallDark, 0.0f, 0.0f, look.wall, 0.0f, kFloorY, false));
        g.fillRect (wall);
        // Some patterns start left of the wall or run past its right and lower ends, and the clip
        // set next cuts them off. It ends with this scope, so the floor and side walls drawn later
        // are not cut to the wall.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (wall.toNearestInt());

        switch (look.wallPattern)
        {
            case 0: // wooden slats with dark gaps
                // Each step of 18 is a gap of 2, a slat of 14 and 2 more pixels where the gradient
                // shows. The tint takes y as 0 because a slat runs the full height.
                for (float x = kWallLeft; x < kWallRight; x += 18.0f)
                {
                    g.setColour (look.wall.withMultipliedBrightness (wallTint (x, 0.0f, seed)).withAlpha (0.6f));
                    g.fillRect (x + 2.0f, 0.0f, 14.0f, kFloorY);
                    g.setColour (look.wallDark.withAlpha (0.9f));
                    g.fillRect (x, 0.0f, 2.0f, kFloorY);
                }
                break;
            case 1: // acoustic foam wedges
                for (float y = 6.0f; y < kFloorY; y += 40.0f)
                    for (float x = kWallLeft + 4.0f; x < kWallRight; x += 40.0f)
                    {
                        // Makes a checkerboard: both steps are 40, so cell numbers rise by one and
                        // neighbours differ in parity. The cell at (38, 6) gives 0 + 0 and upright
                        // strips, the one at (78, 6) gives 1 + 0 and flat strips.
                        const bool turn = ((int)(x / 40.0f) + (int)(y / 40.0f)) % 2 == 0;
                        for (int k = 0; k < 5; ++k)
                        {
                            g.setColour ((k % 2 == 0 ? look.wall.brighter (0.15f) : look.wallDark).withAlpha (0.8f));
                            if (turn)
                                g.fillRect (x + (float)k * 7.0f, y, 5.0f, 36.0f);
                            else
                                g.fillRect (x, y + (float)k * 7.0f, 36.0f, 5.0f);
                        }
                    }
                break;
            case 2:
            case 3: // brick courses
                // Rows go on while their top lies above the floor. The last is row 20 at y 280,
                // and the clip takes off what hangs below 292.
                for (int row = 0; row * 14 < (int)kFloorY; ++row)
                {
                    const float y = (float)row * 14.0f;
                    // Odd rows start 16 further left, half a brick, which staggers the joints.
                    // Each brick is inset by 1 on every side, so seams of 2 show the gradient as
                    // mortar.
                    for (float x = kWallLeft - (row % 2 == 0 ? 0.0f : 16.0f); x < kWallRight; x += 32.0f)
                    {
                        g.setColour (look.wall.withMultipliedBrightness (wallTint (x, y, seed)));
                        g.fillRect (x + 1.0f, y + 1.0f, 30.0f, 12.0f);
                    }
                }
                if (look.wallPattern == 3)
                {
                    // A tall factory window letting daylight in.
                    const auto window = Rectangle<float> (150.0f, 24.0f, 170.0f, 190.0f);
                    g.setColour (Colour (0xff2b2d30));
                    g.fillRect (window.expanded (6.0f));
                    g.setGradientFill (juce::ColourGradient (Colour (0xffe8f1ff), 0.0f, window.getY(),
                                                             Colour (0xff9fb4cc), 0.0f, window.getBottom(), false));
                    g.fillRect (window);
                    g.setColour (Colour (0xff2b2d30));
                    // The bars split the window into 4 by 5 panes. Taking off 2 centres a 4 pixel
                    // bar on its division, so the first upright starts at 150 + 42.5 - 2 = 190.5.
                    for (int k = 1; k < 4; ++k)
                        g.fillRect (window.getX() + window.getWidth() * (float)k / 4.0f - 2.0f, window.getY(), 4.0f,
                                    window.getHeight());
                    for (int k = 1; k < 5; ++k)
                        g.fillRect (window.getX(), window.getY() + window.getHeight() * (float)k / 5.0f - 2.0f,
                                    window.getWidth(), 4.0f);
                }
                break;
            case 4: // wooden panels with mouldings
                // This gives six panels, at x 42 to 432; the last ends at 498, two pixels short of
                // the wall's end.
                for (float x = kWallLeft + 8.0f; x < kWallRight - 20.0f; x += 78.0f)
                {
                    for (float y : {20.0f, 150.0f})
                    {
                        const auto panel = Rectangle<float> (x, y, 66.0f, 116.0f);
                        g.setColour (look.wallDark.withAlpha (0.6f));
                        g.drawRect (panel, 2.0f);
                        g.setColour (look.light.withAlpha (0.15f));
                        g.drawRect (panel.reduced (3.0f), 1.0f);
                    }
                }
                break;
            case 5: // stage curtain folds
                for (float x = kWallLeft; x < kWallRight; x += 22.0f)
                {
                    // Both ends are dark, so neighbouring folds meet without a step. The lighter
                    // tone at 45% puts the crest a little left of the middle.
                    juce::ColourGradient fold (look.wallDark, x, 0.0f, look.wallDark, x + 22.0f, 0.0f, false);
                    fold.addColour (0.45, look.wall.brighter (0.25f));
                    g.setGradientFill (fold);
                    g.fillRect (x, 0.0f, 22.0f, kFloorY);
                }
                break;
            case 6:
            case 7: // stone blocks, with an arch or gothic windows
            {
                for (int row = 0; row * 26 < (int)kFloorY; ++row)
                {
                    const float y = (float)row * 26.0f;
                    for (float x = kWallLeft - (row % 2 == 0 ? 0.0f : 30.0f); x < kWallRight; x += 60.0f)
                    {
                        g.setColour (look.wall.withMultipliedBrightness (wallTint (x, y, seed) * 0.95f));
                        g.fillRect (x + 1.5f, y + 1.5f, 57.0f, 23.0f);
                    }
                }
                // Pattern 6 gets one opening, 190 wide on the vanishing line and open down to the
                // floor. Pattern 7 gets three windows, 64 wide, centred at 160, 290 and 420 and
                // ending at 210.
                const int count = look.wallPattern == 6 ? 1 : 3;
                for (int k = 0; k < count; ++k)
                {
                    const float w = look.wallPattern == 6 ? 190.0f : 64.0f;
                    const float cx = look.wallPattern == 6 ? kVanishX : 160.0f + (float)k * 130.0f;
                    const float top = look.wallPattern == 6 ? 60.0f : 30.0f;
                    const float bottom = look.wallPattern == 6 ? kFloorY : 210.0f;
                    Path arch;
                    arch.startNewSubPath (cx - w * 0.5f, bottom);
                    // The straight side stops half a width below top, where the curve takes over.
                    // For pattern 6 that is 60 + 95 = 155, so a half circle of radius 95 peaks
                    // exactly at 60.
                    arch.lineTo (cx - w * 0.5f, top + w * 0.5f);
                    if (look.wallPattern == 6)
                        arch.addCentredArc (cx, top + w * 0.5f, w * 0.5f, w * 0.5f, 0.0f,
                                            -juce::MathConstants<float>::halfPi, juce::MathConstants<float>::halfPi);
                    else
                        arch.quadraticTo (cx - w * 0.5f, top + w * 0.1f, cx, top - w * 0.2f);
                    // The right half of the pointed top mirrors the left one. The tip lies at 30 -
                    // 12.8 = 17.2, and both curves meet their straight sides at 62.
                    if (look.wallPattern != 6)
                        arch.quadraticTo (cx + w * 0.5f, top + w * 0.1f, cx + w * 0.5f, top + w * 0.5f);
                    arch.lineTo (cx + w * 0.5f, bottom);
                    arch.closeSubPath();
                    if (look.wallPattern == 6)
                    {
                        g.setColour (Colour (0xff070707));
                        g.fillPath (arch);
                    }
                    else
                    {
                        g.setGradientFill (juce::ColourGradient (Colour (0xff6a8ed8), cx, top, Colour (0xffc06a3a), cx,
                                                                 bottom, false));
                        g.fillPath (arch);
                        g.setColour (Colour (0xff2a2622));
                        g.fillRect (cx - 2.0f, top, 4.0f, bottom - top);
                        g.fillRect (cx - w * 0.5f, (top + bottom) * 0.55f, w, 4.0f);
                    }
                    // The outline comes last so that it covers the edge of the fill and the ends
                    // of the crossbar.
                    g.setColour (look.wallDark);
                    g.strokePath (arch, juce::PathStrokeType (6.0f));
                }
                break;
            }
            default: // a drafting grid: the custom room
                g.setColour (look.light.withAlpha (0.12f));
                for (float x = kWallLeft; x < kWallRight; x += 20.0f)
                    g.fillRect (x, 0.0f, 1.0f, kFloorY);
                for (float y = 0.0f; y < kFloorY; y += 20.0f)
                    g.fillRect (kWallLeft, y, kWallRight - kWallLeft, 1.0f);
                // This pass starts at the same x with five times the step, so it brightens every
                // fifth upright line.
                g.setColour (look.light.withAlpha (0.3f));
                for (float x = kWallLeft; x < kWallRight; x += 100.0f)
                    g.fillRect (x, 0.0f, 1.0f, kFloorY);
                break;
        }
        // Skirting.
        g.setColour (look.wallDark.darker (0.5f));
        // Painted after the pattern, from 284 to 292, so it covers the pattern's lower ends.
        g.fillRect (kWallLeft, kFloorY - 8.0f, kWallRight - kWallLeft, 8.0f);
    }

    // x on the picture's lower edge of a floor line that starts at x0 on the wall foot.
    float floorLineX (float x0, float y)
    {
        // Scales the distance from the vanishing line by the depth below the vanishing point. At y
        // 292 the factor is 1 and x0 comes back unchanged; at y 405 it is 235 / 122, about 1.93,
        // so 34 moves to about -264 and 500 to about 633.
        return kVanishX + (x0 - kVanishX) * (y - kVanishY) / (kFloorY - kVanishY);
    }

    void drawFloorAndSides (juce::Graphics& g, const RoomLook& look, int width, int height)
    {
        const float w = (float)width, h = (float)height;
        Path floor;
        floor.startNewSubPath (kWallLeft, kFloorY);
        floor.lineTo (kWallRight, kFloorY);
        floor.lineTo (floorLineX (kWallRight, h), h);
        floor.lineTo (floorLineX (kWallLeft, h), h);
        floor.closeSubPath();
        g.setGradientFill (juce::ColourGradient (look.floorDark, 0.0f, kFloorY, look.floor, 0.0f, h, false));
        g.fillPath (floor);

        {
            // The inner block ends the floor clip before the side walls are drawn, as they lie
            // outside the floor shape.
            juce::Graphics::ScopedSaveState save (g);
            g.reduceClipRegion (floor);
            const bool grid = look.floorPattern == 4 || look.floorPattern == 3;
            if (look.floorPattern == 0 || grid)
            {
                // Lines towards the vanishing point.
                const float step = look.floorPattern == 0 ? 22.0f : 40.0f;
                g.setColour (look.floorDark.withAlpha (look.floorPattern == 4 ? 0.0f : 0.8f));
                if (look.floorPattern == 4)
                    g.setColour (look.light.withAlpha (0.25f));
                // Both ends come from the same x0, so planks 22 apart at the wall are about 42
                // apart at the lower edge of a 405 high picture. The clip drops whatever falls
                // beside the floor.
                for (float x0 = kWallLeft - 400.0f; x0 < kWallRight + 400.0f; x0 += step)
                    g.drawLine (x0, kFloorY, floorLineX (x0, h), h, 1.2f);
            }
            if (grid)
            {
                // Cross lines, closer together towards the wall.
                for (int k = 1; k < 12; ++k)
                {
                    // Squaring t bunches the lines at the wall: with 113 rows of floor the first
                    // lies less than a pixel below it, the sixth about 28 and the eleventh about
                    // 95.
                    const float t = (float)k / 12.0f;
                    const float y = kFloorY + (h - kFloorY) * t * t;
                    // Relies on the colour set in the block above, which also runs for both grid
                    // floors. The line spans the picture and the clip trims it to the floor.
                    g.drawLine (0.0f, y, w, y, 1.0f);
                }
            }
            if (look.floorPattern == 1 || look.floorPattern == 2)
            {
                for (int i = 0; i < 3000; ++i)
                {
                    // The second argument, 5, 6 or 7, asks for separate grain values for x, y and
                    // colour of the same speck. Values from 0 to 1 spread the specks over the full
                    // width and depth of the floor.
                    const float x = grain (i, 5, look.floorPattern) * w;
                    const float y = kFloorY + grain (i, 6, look.floorPattern) * (h - kFloorY);
                    g.setColour (
                        (grain (i, 7, 3) > 0.5f ? juce::Colours::white : juce::Colours::black).withAlpha (0.07f));
                    g.fillRect (x, y, 2.0f, 1.0f);
                }
            }
        }

        // Side walls.
        for (int side = 0; side < 2; ++side)
        {
            const float edge = side == 0 ? kWallLeft : kWallRight;
            // Far outside the picture, so the outer edge stays out of sight and the visible
            // borders are the wall's end and the floor's slope.
            const float outer = side == 0 ? -200.0f : w + 200.0f;
            Path p;
            p.startNewSubPath (edge, 0.0f);
            p.lineTo (edge, kFloorY);
            p.lineTo (floorLineX (edge, h), h);
            p.lineTo (outer, h);
            p.lineTo (outer, 0.0f);
            p.closeSubPath();
            // The right side is darkened twice as much as the left, which sets the two walls
            // apart.
            g.setColour (look.wallDark.darker (side == 0 ? 0.2f : 0.4f));
            g.fillPath (p);
        }
    }

    void drawRoom (juce::Graphics& g, int room, int width, int height)
    {
        // There is no range check: room must be 0 to 8, which the loop in addPositionerPictures
        // keeps to.
        const auto& look = kRooms[room];
        g.fillAll (look.wallDark);
        // The seed differs per room, so rooms 2 and 3, which share the brick layout, ask for their
        // tints with 502 and 503.
        drawWall (g, look, 500 + room);
        drawFloorAndSides (g, look, width, height);
        // A warm light on the cabinet's place and darker corners.
        g.setGradientFill (juce::ColourGradient (look.light.withAlpha (0.28f), kVanishX, 200.0f,
                                                 look.light.withAlpha (0.0f), kVanishX + 300.0f, 200.0f, true));
        g.fillRect (0, 0, width, height);
        // Laid over the light, so it dims the glow too. The darkness grows from nothing at x 356
        // to 60% at 420 pixels away; the left edge, 356 away, gets about 51% and the nearer right
        // edge of a 524 wide picture 24%.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, kVanishX, 230.0f,
                                                 juce::Colours::black.withAlpha (0.6f), kVanishX + 420.0f, 230.0f,
                                                 true));
        g.fillRect (0, 0, width, height);
    }

    // Every layer is translucent, so a picture beneath stays visible; an opaque fill here would
    // hide the room.
    void drawOverlay (juce::Graphics& g, int width, int height)
    {
        const float w = (float)width, h = (float)height;
        // Edge vignette and a faint reflection of the window glass.
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, w * 0.5f, h * 0.45f,
                                                 juce::Colours::black.withAlpha (0.5f), w * 1.05f, h * 0.45f, true));
        // The gradient's radius is 0.55 of the width, about 288 pixels for 524. The corners lie
        // beyond it and take the full 50% black, while the middle of each side edge gets about
        // 45%.
        g.fillRect (0.0f, 0.0f, w, h);
        Path glare;
        glare.startNewSubPath (0.0f, 0.0f);
        glare.lineTo (w * 0.45f, 0.0f);
        glare.lineTo (w * 0.2f, h * 0.55f);
        glare.lineTo (0.0f, h * 0.55f);
        glare.closeSubPath();
        // The glare fades along the diagonal, so its slanted edge is faint near the top and gone
        // at the lower end.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.07f), 0.0f, 0.0f,
                                                 juce::Colours::transparentWhite, w * 0.3f, h * 0.4f, false));
        g.fillPath (glare);
        g.setColour (juce::Colours::black.withAlpha (0.8f));
        g.drawRect (0.0f, 0.0f, w, h, 2.0f);
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        g.drawRect (2.0f, 2.0f, w - 4.0f, h - 4.0f, 1.0f);
    }

    // The stand is drawn in three slices: rows 0..62 (boom and clamp), row 63
    // stretched for the height, rows 64..108 (the tripod).
    void drawStand (juce::Graphics& g, int, int)
    {
        // All coordinates are fixed for a picture of 129 by 109 and the size parameters are
        // ignored, so a new size at the registration would not scale the stand.
        const float poleX = 40.0f;
        // Runs across the pole, not along it: dark at both edges with a highlight at 40%, which
        // makes it look round. Each row of the pole is therefore alike.
        juce::ColourGradient chrome (Colour (0xff3a3d42), poleX - 3.0f, 0.0f, Colour (0xff2a2c30), poleX + 3.0f, 0.0f,
                                     false);
        chrome.addColour (0.4, Colour (0xffc9ced5));
        // Pole through the stretched row.
        g.setGradientFill (chrome);
        // Covers rows 40 to 79 and so crosses row 63. Nothing but the pole may touch that row, or
        // it would be smeared when stretched; the boom parts end above it and the tripod hub
        // starts at 74.
        g.fillRect (poleX - 3.0f, 40.0f, 6.0f, 40.0f);
        // Boom arm from the clutch up to the microphone clip at the upper right.
        g.setColour (juce::Colours::black.withAlpha (0.3f));
        g.drawLine (poleX + 2.0f, 46.0f, 124.0f, 8.0f, 4.0f);
        g.setGradientFill (
            juce::ColourGradient (Colour (0xffb8bdc4), 0.0f, 0.0f, Colour (0xff4a4e55), 0.0f, 50.0f, false));
        // The lower end at (10, 55) sits in the counterweight and the upper end at (122, 5) in the
        // middle of the clip. Those parts and the clutch are filled later and hide the line's ends
        // and its crossing with the pole.
        g.drawLine (poleX - 30.0f, 55.0f, 122.0f, 5.0f, 3.5f);
        // Counterweight and clutch.
        g.setColour (Colour (0xff1c1d20));
        g.fillRoundedRectangle (poleX - 38.0f, 49.0f, 14.0f, 10.0f, 3.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff6a6f77), poleX - 7.0f, 36.0f, Colour (0xff1e2023),
                                                 poleX + 7.0f, 50.0f, false));
        g.fillRoundedRectangle (poleX - 7.0f, 38.0f, 14.0f, 14.0f, 3.0f);
        // Clip.
        g.setColour (Colour (0xff1c1d20));
        g.fillRoundedRectangle (116.0f, 0.0f, 12.0f, 10.0f, 3.0f);
        // Tripod.

        g.setColour (Colour (0xff1a1b1e));
        g.fillRoundedRectangle (poleX - 6.0f, 74.0f, 12.0f, 10.0f, 2.0f);
        g.setColour (Colour (0xff2b2d31));
        // The middle foot stops at 100 and the outer two at 104, which gives the tripod some
        // depth. The exact float comparison works because foot holds the same literal.
        for (float foot : {4.0f, 40.0f, 86.0f})
            g.drawLine (poleX, 80.0f, foot, foot == 40.0f ? 100.0f : 104.0f, 3.5f);
        g.setColour (Colour (0xff0c0c0d));
        // Rubber ends for the outer feet, centred on the ends of their legs at row 104; the middle
        // leg gets none.
        for (float foot : {4.0f, 86.0f})
            g.fillEllipse (foot - 4.0f, 101.0f, 8.0f, 6.0f);
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // The ground shadow is translucent and drawn over the feet. It ends at row 109, the full
        // height of the picture.
        g.fillEllipse (2.0f, 102.0f, 92.0f, 7.0f);
    }
} // namespace

void addPositionerPictures (std::vector<PictureSpec>& pictures)
{
    // Same order as kRooms: the index picks the look and also goes into the file name, so room 2
    // becomes room_2_basement.png. Swapping names alone would put them on the wrong pictures.
    const char* const rooms[] = {"studio_a", "studio_b", "basement",  "loft",  "hall_a",
                                 "hall_b",   "crypt",    "cathedral", "custom"};
    for (int room = 0; room < 9; ++room)
        addPicture (pictures, "room_" + juce::String (room) + "_" + rooms[room] + ".png", 524, 405, 1,
                    [room] (juce::Graphics& g, int, int w, int h) { drawRoom (g, room, w, h); });
    // Same size as the rooms, so it covers them edge to edge.
    addPicture (pictures, "positioner_overlay.png", 524, 405, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawOverlay (g, w, h); });
    // The height of 109 gives rows 0 to 108, which the three slices of drawStand rely on.
    addPicture (pictures, "mic_stand.png", 129, 109, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawStand (g, w, h); });

    // The positioner's microphones by its index: 0, 2, 4 small, 1, 3 and 5 (which
    // also serves 6) large.
    const int kinds[] = {0, 1, 2, 3, 4, 5};
    for (int index = 0; index < 6; ++index)
    {
        // Even indices get the small picture and odd ones the large. The painter's inset of 5% on
        // each side leaves 54 of 60 pixels or about 115 of 128 for the microphone.
        const int size = index % 2 == 0 ? 60 : 128;
        addPicture (pictures, "positioner_mic_" + juce::String (index) + ".png", size, size, 1,
                    [kind = kinds[index]] (juce::Graphics& g, int, int w, int h)
                    { drawMicrophone (g, Rectangle<float> ((float)w, (float)h).reduced ((float)w * 0.05f), kind); });
    }
}
} // namespace editorpictures
