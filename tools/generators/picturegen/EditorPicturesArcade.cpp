// The Arcade page: its rooms, the flight case in the middle, the controls'
// faces, knobs and scales, its meters, switches and buttons, and the browser
// panels' frames. Every strip stacks its frames top to bottom.
//
// clang-format off
// file                                size          frames  frame order                     used by
// arcade_room_a_0.png .. _7.png       1099 x 1260   1       reverb room 0..7                side A's room
// arcade_room_b_0.png .. _7.png       1100 x 1260   1       reverb room 0..7                side B's room
// arcade_case.png                     2199 x 1260   1       (alpha: rooms show around it)   "Fly case Image Component"
// arcade_store_sign.png               240 x 70      6       unlit normal, over, down,       "Vendaria Button"
//                                                           then lit normal, over, down
// arcade_preset_panel.png             279 x 225     1                                       "Preset block image", "Search Image"
// arcade_convert_button.png           125 x 50      2       normal, down                    "Convert"
// arcade_save_button.png              125 x 50      2       normal, down                    "Save Button"
// arcade_room_button.png              177 x 52      1       off                             "Change Room Button"
// arcade_room_button_on.png           170 x 50      1       on                              "Change Room Button"
// arcade_flycase_empty.png            356 x 881     1                                       browser panel
// arcade_flycase_info.png             356 x 881     1                                       cabinet information
// arcade_flycase_mask.png             356 x 881     1       (alpha: the rows show through)  panel mask
// arcade_info_back.png                15 x 15       1                                       "Info back button"
// arcade_flycase_up.png, _down.png    42 x 27       3       normal, over, down              panel up and down
// arcade_flycase_close.png            106 x 59      3       normal, over, down              "Close Rack Button"
// arcade_mic_cab_plate.png            68 x 82       1                                       "mic cab label image component"
// arcade_mic_stand_0.png .. _2.png    281 x 334     1       stand pictures 0, 1 (also 3), 2 "mic and stand menu Component"
// arcade_arrow_left.png, _right.png   49 x 42       3       normal, over, down              "Arrows A/B " + i
// arcade_input_meter_a.png            355 x 114     1                                       "Input Vu Meter Image A"
// arcade_input_meter_b.png            355 x 112     1                                       "Input Vu Meter Image B"
// arcade_input_knob.png               67 x 67       121     value 0..120                    "Input boost volume"
// arcade_switch.png                   48 x 103      2       dark LED, lit LED               "Link", "Mute"
// arcade_output_level.png             353 x 194     1                                       "Output level Image"
// arcade_output_meter_face.png        171 x 123     1                                       "Output vu meter Image"
// arcade_output_meter_face_muted.png  171 x 123     1                                       the same, muted
// arcade_tube_0.png .. _4.png         246 x 183     15      glow 1..15                      power amp tubes
// arcade_tone_scale.png               352 x 111     45      value 0..44                     "Tone Slider"
// arcade_tone_knob.png                89 x 89       45      value 0..44                     "Tone Slider"
// arcade_contour_scale.png            352 x 111     41      value 0..40                     "Contour Slider"
// arcade_contour_knob.png             100 x 100     41      value 0..40                     "Contour Slider"
// arcade_harmonics_scale.png          352 x 111     45      value 0..44                     "Harmonics Slider"
// arcade_harmonics_destroy_scale.png  352 x 111     45      value 0..44 (destroy on)        "Harmonics Slider"
// arcade_harmonics_knob.png           88 x 88       45      value 0..44                     "Harmonics Slider"
// arcade_compression_scale.png        352 x 111     36      value 0..35                     "Compression Slider"
// arcade_compression_knob.png         90 x 90       36      value 0..35                     "Compression Slider"
// arcade_makeup_knob.png              90 x 90       37      make-up 0..36 dB                "Compression Makeup Slider"
// arcade_screws_a.png, _b.png         336/337 x 870 1       (alpha)                         "Screw Image A/B"
// arcade_destroy_button.png           56 x 76       2       off, on                         "Destroy"
// arcade_needle.png                   173 x 127     50      level frames                    "Output Vu Meter"
// arcade_clip_led.png                 17 x 29       1                                       "Output Vu Meter"
// arcade_output_knob.png              73 x 73       108     value 0..95 (and up)            "output volume"
// arcade_pan_knob.png                 73 x 73       108     pan 0..126 over the strip       "output pan"
// arcade_search_idle.png              19 x 19       1                                       "clear Button", empty field
// arcade_search_clear.png             30 x 24       1                                       "clear Button", with text
// clang-format on
//
// Sizes the page leaves open and chosen here: the store sign (240 x 70) and
// the muted output meter face (as the normal face).
#include "EditorPictureStyle.h"

#include <cmath>

namespace editorpictures
{
using juce::Colour;
using juce::Rectangle;
namespace ps = picturestyle;

namespace
{
    constexpr float kPi = juce::MathConstants<float>::pi;

    // The third and fourth numbers are a width and a height, not a right and bottom edge; the
    // fixed positions below are written in this order.
    Rectangle<float> r (float x, float y, float w, float h)
    {
        return {x, y, w, h};
    }

    // One frame's area with its corner at 0, 0. The drawing functions reckon from this corner, so
    // they know nothing of a frame's place in its strip.
    Rectangle<float> whole (int w, int h)
    {
        return {(float)w, (float)h};
    }

    //==========================================================================
    // Rooms. Each is a lit room in perspective around the cabinet's place
    // (x = cx, the floor line at y = 945): back wall, floor, ceiling, and the
    // room's own features; a pool of light falls where the cabinet stands.
    struct RoomLook
    {
        // Opaque colours. The wall runs from wallTop down to wallBottom, and most features derive
        // their own colours from these two; light tints the pool on the floor as well as lamps,
        // candles and spots.
        Colour wallTop, wallBottom, floor, floorLine, ceiling, light;
        // Chooses the case in drawRoomFeature. A number without a case gives a bare wall, not an
        // error.
        int feature; // 0 diffusers, 1 foam, 2 bricks, 3 white bricks and beams, 4 curtains, 5 wood slats,
                     // 6 stone arches, 7 tall arches and a rose window
    };

    // Indexed by room number with no range check, so the room loop in addArcadePictures must not
    // count past the last row. In this table feature equals the row number, but drawRoomFeature
    // goes by feature alone, so two rooms may share one.
    const RoomLook kRooms[8] = {
        {Colour (0xff6b4a33), Colour (0xff3f2a1d), Colour (0xff5a3b24), Colour (0xff3a2414), Colour (0xff2a1d14),
         Colour (0xffffc98a), 0},
        {Colour (0xff3d4756), Colour (0xff262d38), Colour (0xff2f3136), Colour (0xff1c1d21), Colour (0xff1e232b),
         Colour (0xffb8d4ff), 1},
        {Colour (0xff6e4b3c), Colour (0xff3e2a22), Colour (0xff4a4a48), Colour (0xff333331), Colour (0xff241a16),
         Colour (0xffffd9a0), 2},
        {Colour (0xffcfcac2), Colour (0xff9d978d), Colour (0xff7a5c40), Colour (0xff5a4028), Colour (0xff5b4a3a),
         Colour (0xfffff3dc), 3},
        {Colour (0xff6a1f24), Colour (0xff3a1014), Colour (0xff6b4526), Colour (0xff47301a), Colour (0xff1f0c0e),
         Colour (0xffffd08a), 4},
        {Colour (0xff314a5e), Colour (0xff1b2a37), Colour (0xff4b3a2a), Colour (0xff33271b), Colour (0xff111a22),
         Colour (0xffa9d8ff), 5},
        {Colour (0xff4c4a45), Colour (0xff24231f), Colour (0xff3a3935), Colour (0xff262522), Colour (0xff161513),
         Colour (0xffffb870), 6},
        {Colour (0xff8c8170), Colour (0xff4e4538), Colour (0xff5e564a), Colour (0xff413b32), Colour (0xff2a251e),
         Colour (0xfffff0c8), 7},
    };

    // Where wall and floor meet. With kCeilingY the wall is 945 - 150 = 795 high, and on a 1260
    // high picture the floor takes the lower 315.
    constexpr float kFloorY = 945.0f;
    constexpr float kCeilingY = 150.0f;

    // Lays rows of 92 x 34 cells over the wall and fills a brick in each. The joints are left
    // unpainted, so whatever was drawn before shows between the bricks: here the wall's gradient,
    // which has to be there first.
    void drawBricks (juce::Graphics& g, Rectangle<float> wall, Colour mortar, Colour brick, int seed)
    {
        const float bh = 34.0f, bw = 92.0f;
        int row = 0;
        // Odd rows start half a cell, 46, further left to give the running bond. The row count
        // goes up together with y, as it decides the shift and also feeds the brick's shade.
        for (float y = wall.getY(); y < wall.getBottom(); y += bh, ++row)
            for (float x = wall.getX() - (row % 2 == 0 ? 0.0f : bw * 0.5f); x < wall.getRight(); x += bw)
            {
                // The shade is looked up by the brick's place and the room's seed, so a different
                // seed gives another pattern on the same grid.
                const float v = grain ((int)x, row, seed);
                g.setColour (brick.brighter (v * 0.25f - 0.1f));
                // Two pixels off each side leave an 88 x 30 brick and joints of 4. The
                // intersection cuts the bricks that hang over the edge: in room 2 the last row
                // starts at 190 + 22 * 34 = 938 and keeps only 940 to 945.
                g.fillRect (r (x + 2.0f, y + 2.0f, bw - 4.0f, bh - 4.0f).getIntersection (wall));
            }
        g.setColour (mortar.withAlpha (0.0f));
    }

    // Builds one closed outline, two upright sides under a half circle, then fills and strokes it.
    // The half circle's radius is half the width, so the area must be at least that high; a 200
    // wide arch starts to curve 100 below its top.
    void drawArch (juce::Graphics& g, Rectangle<float> area, Colour stone, Colour inside)
    {
        juce::Path arch;
        arch.startNewSubPath (area.getX(), area.getBottom());
        arch.lineTo (area.getX(), area.getY() + area.getWidth() * 0.5f);
        // JUCE measures these angles clockwise from twelve o'clock, so the arc runs from nine over
        // the top to three. It starts where the left side ended, which keeps the outline in one
        // piece.
        arch.addCentredArc (area.getCentreX(), area.getY() + area.getWidth() * 0.5f, area.getWidth() * 0.5f,
                            area.getWidth() * 0.5f, 0.0f, -kPi * 0.5f, kPi * 0.5f);
        arch.lineTo (area.getRight(), area.getBottom());
        // Closing adds a line along the base, and the stone stroke follows it too. In the rooms
        // the floor is painted later and hides the half of that stroke below the floor line.
        arch.closeSubPath();
        // The opening is filled before the stone is stroked, because the 14 wide stroke is centred
        // on the outline and must cover the fill's outer 7 pixels.
        g.setColour (inside);
        g.fillPath (arch);
        g.setColour (stone);
        g.strokePath (arch, juce::PathStrokeType (14.0f));
        g.setColour (juce::Colours::black.withAlpha (0.35f));
        // The same outline again as a thin dark line. Moved 4 to the right it still lies on the
        // upright stones, whose stroke reaches 7 to either side, and gives them depth.
        g.strokePath (arch, juce::PathStrokeType (3.0f), juce::AffineTransform::translation (4.0f, 6.0f));
    }

    // Called by drawRoom after the wall and ceiling and before the skirting and floor. A feature
    // may therefore reach up over the ceiling and stay visible, while what falls below the floor
    // line is painted over.
    void drawRoomFeature (juce::Graphics& g, const RoomLook& look, Rectangle<float> wall, float cx, int seed)
    {
        switch (look.feature)
        {
            case 0: // wooden diffusers in a row, with slots
                // The limit stops short of the right edge so that no panel is started in a narrow
                // rest. On the 1099 wide wall panels start at 30, 200 and so on to 880, and the
                // last one ends at 1020.
                for (float x = wall.getX() + 30.0f; x < wall.getRight() - 120.0f; x += 170.0f)
                {
                    const auto panel = r (x, wall.getY() + 120.0f, 140.0f, 420.0f);
                    // Adding x to the seed gives neighbouring panels different numbers, so they
                    // need not share one surface pattern.
                    drawPlate (g, panel, 4.0f, look.wallTop.brighter (0.25f), look.wallBottom.brighter (0.1f),
                               seed + (int)x, true);
                    // Seven slots, 10 wide and 18 apart, start 10 inside the panel. The last one
                    // covers 118 to 128 of the 140, so a similar margin remains on the right.
                    for (int k = 0; k < 7; ++k)
                    {
                        // A slot's darkness stands for its depth: the shade starts at 0.25 and the
                        // looked-up value adds up to 0.35 per unit, so the row looks uneven.
                        const float depth = grain ((int)x, k, seed);
                        g.setColour (juce::Colours::black.withAlpha (0.25f + 0.35f * depth));
                        g.fillRect (panel.getX() + 10.0f + (float)k * 18.0f, panel.getY() + 14.0f, 10.0f,
                                    panel.getHeight() - 28.0f);
                    }
                }
                break;
            case 1: // acoustic foam tiles
                // Tiles are 64 apart but their stripes only 60 long, which leaves a 4 pixel seam.
                // Rows start at y = 210 and stop before 825, so the last begins at 786.
                for (float y = wall.getY() + 60.0f; y < wall.getBottom() - 120.0f; y += 64.0f)
                    for (float x = wall.getX() + 10.0f; x < wall.getRight(); x += 64.0f)
                    {
                        // Turns every other tile like a chessboard. The first tile at 10, 210 has
                        // indices 0 and 3, an odd sum, so its stripes stand upright; one step of
                        // 64 in either direction raises one index by one and flips the result.
                        const bool across = ((int)(x / 64.0f) + (int)(y / 64.0f)) % 2 == 0;
                        for (int k = 0; k < 4; ++k)
                        {
                            // Faint white and black stripes alternate with bare gaps of the same
                            // width, 8 pixels, so the wall's own colour still carries the tile.
                            g.setColour ((k % 2 == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (0.08f));
                            if (across)
                                g.fillRect (x, y + (float)k * 16.0f, 60.0f, 8.0f);
                            else
                                g.fillRect (x + (float)k * 16.0f, y, 8.0f, 60.0f);
                        }
                    }
                break;
            case 2: // old brick and a hanging bulb
                // The top 40 pixels of the wall stay plain, a band between the bricks and the
                // ceiling.
                drawBricks (g, wall.withTrimmedTop (40.0f), look.wallBottom, look.wallTop.darker (0.1f), seed);
                g.setColour (juce::Colours::black.withAlpha (0.5f));
                // The cord ends at 320 and the bulb begins at 318, so the two overlap and no gap
                // shows.
                g.drawLine (cx, kCeilingY, cx, kCeilingY + 170.0f, 3.0f);
                // The glow goes down before the bulb, which is then filled solid on top; the other
                // way round the halo would wash over the bulb's edge.
                ps::drawGlow (g, r (cx - 160.0f, kCeilingY + 30.0f, 320.0f, 300.0f), look.light, 0.9f);
                g.setColour (look.light);
                g.fillEllipse (cx - 16.0f, kCeilingY + 168.0f, 32.0f, 40.0f);
                break;
            case 3: // white bricks, a tall window, timber beams
                // Unlike room 2 the bricks reach up to the ceiling line. The window and the beams
                // are painted over them, so the bricks must come first.
                drawBricks (g, wall, look.wallBottom, look.wallTop.darker (0.05f), seed);
                {
                    const auto window = r (wall.getX() + 60.0f, wall.getY() + 90.0f, 300.0f, 520.0f);
                    g.setGradientFill (juce::ColourGradient (Colour (0xffdceaf5), window.getX(), window.getY(),
                                                             Colour (0xff9fb8cc), window.getX(), window.getBottom(),
                                                             false));
                    g.fillRect (window);
                    g.setColour (Colour (0xff2b2b2b));
                    g.drawRect (window, 10.0f);
                    // Two upright bars at one and two thirds of the width, each moved back by half
                    // its thickness: for the 300 wide window they cover 96 to 104 and 196 to 204.
                    for (int k = 1; k < 3; ++k)
                        g.fillRect (window.getX() + window.getWidth() * (float)k / 3.0f - 4.0f, window.getY(), 8.0f,
                                    window.getHeight());
                    g.fillRect (window.getX(), window.getCentreY() - 4.0f, window.getWidth(), 8.0f);
                }
                // Beams come down to y = 170, 20 past the ceiling line, so their ends stand out
                // against the bricks. Starting at -40 lets the picture's edge cut the first beam,
                // which shows 20 of its 60 pixels.
                for (float x = -40.0f; x < wall.getRight() + 200.0f; x += 260.0f)
                {
                    g.setColour (Colour (0xff4a3320));
                    g.fillRect (x, 0.0f, 60.0f, kCeilingY + 20.0f);
                }
                break;
            case 4: // stage curtains
                for (float x = wall.getX(); x < wall.getRight(); x += 46.0f)
                {
                    // The gradient is placed in picture coordinates, so it is set anew for each
                    // fold. It falls from light to dark over 46 pixels, and the jump back to light
                    // at the next fold makes the crease.
                    g.setGradientFill (juce::ColourGradient (look.wallTop.brighter (0.3f), x, 0.0f,
                                                             look.wallBottom.darker (0.3f), x + 46.0f, 0.0f, false));
                    g.fillRect (x, wall.getY(), 46.0f, wall.getHeight());
                }
                // The spot starts 40 above the wall's top and is centred on cx, so it points at
                // the cabinet's place and not at the middle of the picture.
                ps::drawGlow (g, r (cx - 380.0f, wall.getY() - 40.0f, 760.0f, 520.0f), look.light, 0.45f);
                break;
            case 5: // wooden slats and ceiling lights
                for (float x = wall.getX(); x < wall.getRight(); x += 36.0f)
                {
                    // The slats are partly transparent and vary in strength with their x, so the
                    // wall's gradient comes through them; the 12 pixel gaps show it bare.
                    g.setColour (Colour (0xff8a6a48).withAlpha (0.35f + 0.2f * grain ((int)x, 3, seed)));
                    g.fillRect (x, wall.getY() + 80.0f, 24.0f, wall.getHeight() - 80.0f);
                }
                // The glows are 90 high around y = 155, so they straddle the ceiling line at 150
                // and light both surfaces. That works because the ceiling is already painted.
                for (float x = wall.getX() + 80.0f; x < wall.getRight(); x += 220.0f)
                    ps::drawGlow (g, r (x - 60.0f, kCeilingY - 40.0f, 120.0f, 90.0f), look.light, 0.9f);
                break;
            case 6: // a row of stone arches and candles
                // Four arches fit, at 20, 270, 520 and 770. The next would start at 1020, past the
                // limit of 999 on the 1099 wide picture.
                for (float x = wall.getX() + 20.0f; x < wall.getRight() - 100.0f; x += 250.0f)
                {
                    drawArch (g, r (x, wall.getY() + 140.0f, 200.0f, wall.getHeight() - 140.0f),
                              look.wallTop.brighter (0.2f), juce::Colours::black.withAlpha (0.55f));
                    // A candle is only a glow, with no body drawn. It is 60 wide at x + 70, thus
                    // centred in the 200 wide arch, and ends 50 above the floor line.
                    ps::drawGlow (g, r (x + 70.0f, wall.getBottom() - 130.0f, 60.0f, 80.0f), look.light, 1.0f);
                }
                break;
            case 7: // tall arches and a rose window
                // Narrower and closer than in room 6: five arches from 10 to 930. The last one
                // ends at 1100, so the right edge of the picture cuts its outer stone.
                for (float x = wall.getX() + 10.0f; x < wall.getRight() - 100.0f; x += 230.0f)
                    drawArch (g, r (x, wall.getY() + 80.0f, 170.0f, wall.getHeight() - 80.0f),
                              look.wallTop.brighter (0.15f), Colour (0xff2a2620).withAlpha (0.6f));
                {
                    // Drawn after the arches because it covers their tops: the window spans y =
                    // 140 to 400 while the arches begin at 230. Its upper 10 pixels, and more with
                    // the rim, lie on the ceiling.
                    const auto rose = r (cx - 130.0f, wall.getY() - 10.0f, 260.0f, 260.0f);
                    g.setColour (Colour (0xff2a2218));
                    g.fillEllipse (rose.expanded (10.0f));
                    // Twelve petals of 30 degrees take three glass colours in turn. Twelve divides
                    // by three, so the colours also differ where the last petal meets the first;
                    // another count may need checking there.
                    for (int k = 0; k < 12; ++k)
                    {
                        const float a = (float)k * kPi / 6.0f;
                        const Colour glass[3] = {Colour (0xffc0392b), Colour (0xff2e86c1), Colour (0xfff1c40f)};
                        g.setColour (glass[k % 3].withAlpha (0.85f));
                        juce::Path petal;
                        // Each petal stops 0.04 radians short of the next and starts at 0.3 of the
                        // radius. The dark disc underneath shows through as the bars between the
                        // panes and as the hub.
                        petal.addPieSegment (rose, a, a + kPi / 6.0f - 0.04f, 0.3f);
                        g.fillPath (petal);
                    }
                    ps::drawGlow (g, rose.expanded (80.0f), look.light, 0.5f);
                }
                break;
            default:
                break;
        }
    }

    // Paints from back to front, so the order of the steps is what hides and reveals things. cx is
    // the cabinet's centre in this picture's own coordinates; the floor boards, lights, shadow and
    // vignette are built around it. room must be a valid index into kRooms.
    void drawRoom (juce::Graphics& g, int w, int h, int room, float cx, int seed)
    {
        const auto& look = kRooms[room];
        const float width = (float)w, height = (float)h;
        // The back wall and the ceiling.
        const auto wall = r (0.0f, kCeilingY, width, kFloorY - kCeilingY);
        g.setGradientFill (
            juce::ColourGradient (look.wallTop, 0.0f, wall.getY(), look.wallBottom, 0.0f, wall.getBottom(), false));
        g.fillRect (wall);
        // The ceiling is darkest at the top of the picture and reaches its own colour at the wall,
        // which makes it seem to come forward over the viewer.
        g.setGradientFill (
            juce::ColourGradient (look.ceiling.darker (0.4f), 0.0f, 0.0f, look.ceiling, 0.0f, kCeilingY, false));
        g.fillRect (0.0f, 0.0f, width, kCeilingY);
        // Has to stand here: the features need the finished wall and ceiling under them, and they
        // count on the floor to cover whatever they draw below its line.
        drawRoomFeature (g, look, wall, cx, seed);
        // Skirting.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        // Translucent, so the foot of the room's feature still shows through the skirting, only
        // darker.
        g.fillRect (0.0f, kFloorY - 18.0f, width, 18.0f);

        // The floor, boards running towards the back wall.
        g.setGradientFill (
            juce::ColourGradient (look.floor.darker (0.3f), 0.0f, kFloorY, look.floor, 0.0f, height, false));
        g.fillRect (0.0f, kFloorY, width, height - kFloorY);
        g.setColour (look.floorLine.withAlpha (0.7f));
        for (int k = -12; k <= 12; ++k)
        {
            const float xBack = cx + (float)k * 70.0f;
            const float xFront = cx + (float)k * 190.0f;
            g.drawLine (xBack, kFloorY, xFront, height, 2.0f);
        }
        // The old step is added to y before the step grows by 1.35, so the gaps widen towards the
        // viewer. The lines fall at about 975, 1001, 1036, 1083, 1147 and 1234.
        for (float y = kFloorY + 30.0f, step = 26.0f; y < height; y += step, step *= 1.35f)
            g.drawLine (0.0f, y, width, y, 1.2f);

        // The light where the cabinet stands and the shadow it casts.
        ps::drawGlow (g, r (cx - 420.0f, kFloorY - 520.0f, 840.0f, 760.0f), look.light.withAlpha (0.55f), 0.6f);
        // The shadow follows the pool of light, since a glow painted over it would lift it again.
        // It is centred 5 below the floor line.
        g.setColour (juce::Colours::black.withAlpha (0.45f));
        g.fillEllipse (cx - 230.0f, kFloorY - 30.0f, 460.0f, 70.0f);

        // Vignette.
        juce::ColourGradient vignette (juce::Colours::transparentBlack, cx, height * 0.55f,
                                       juce::Colours::black.withAlpha (0.65f), cx + width * 0.85f, height * 0.55f,
                                       true);
        // Comes last so that it darkens everything, lamps included. It spreads from cx and not
        // from the picture's middle, so the side further from the cabinet gets darker.
        g.setGradientFill (vignette);
        g.fillRect (whole (w, h));
    }

    //==========================================================================
    // The flight case in the middle: aluminium edges, corner caps, a dark
    // lining under the controls of both channels, and a translucent side bar
    // behind the preset and filter controls on the left.
    void drawCase (juce::Graphics& g, int w, int h)
    {
        // The case is 755 wide and its centre, 1099.5, is the middle of the 2199 wide picture.
        // Many positions below are fixed numbers that suit this width only; the height is taken
        // from h.
        const float left = 722.0f, right = 1477.0f;
        const auto body = r (left, 0.0f, right - left, (float)h);
        // Shadow on the rooms.
        for (int i = 8; i >= 1; --i)
        {
            // Eight layers from 24 down to 3 pixels beyond the case add up to a soft edge: the
            // outermost 3 pixels get one layer of 6 percent, those next to the case all eight,
            // about 39 percent. They widen sideways only, as the case fills the full height.
            g.setColour (juce::Colours::black.withAlpha (0.06f));
            g.fillRect (body.expanded ((float)i * 3.0f, 0.0f));
        }
        // Covers the part of the shadow layers that lies under the case, so it must follow them.
        // Beyond the case most of the picture stays unpainted, and that is where the rooms show.
        fillBrushedMetal (g, body, Colour (0xff2a2d33), Colour (0xff17191c), 301, 0.7f);
        // Aluminium extrusions along both sides and the middle divider.
        for (float x : {left, right - 18.0f})
        {
            // The two rails cover 722 to 740 and 1459 to 1477, flush with the outer edges of the
            // case. The dark line below takes the last pixel of each.
            fillBrushedMetal (g, r (x, 0.0f, 18.0f, (float)h), Colour (0xffb9bec6), Colour (0xff7d838c), 302, 1.5f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            g.fillRect (x + 17.0f, 0.0f, 1.0f, (float)h);
        }
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        // The divider sits on the case's centre, 1098 to 1101, with a faint light line to its
        // right that makes it look like a groove. It starts at 300, well below the tube window,
        // which ends at 154.
        g.fillRect (1098.0f, 300.0f, 3.0f, (float)h - 300.0f);
        g.setColour (juce::Colours::white.withAlpha (0.06f));
        g.fillRect (1101.0f, 300.0f, 1.0f, (float)h - 300.0f);
        // The tube window across the top.
        drawWell (g, r (left + 26.0f, 8.0f, right - left - 52.0f, 146.0f), 8.0f, Colour (0xff0b0b0d));
        // Corner caps.
        for (float y : {0.0f, (float)h - 64.0f})
            for (float x : {left - 6.0f, right - 58.0f})
            {
                // The caps stick out 6 pixels past the case on either side, at 716 and 1419. They
                // are drawn after the rails and the tube window because they overlap both: the
                // window's left edge at 748 runs under a cap that ends at 780.
                const auto cap = r (x, y, 64.0f, 64.0f);
                drawPlate (g, cap, 6.0f, Colour (0xffd5d9df), Colour (0xff8d939b), 303 + (int)x, true);
                drawScrew (g, cap.getCentre(), 6.0f, x * 0.01f);
            }
        // Handles on the sides of the divider.
        for (float y : {310.0f, 1150.0f})
        {
            // Centred on x = 1100 over the divider, so the handles must be drawn after it.
            const auto handle = r (1062.0f, y, 76.0f, 20.0f);
            drawPlate (g, handle, 8.0f, Colour (0xff4a4e55), Colour (0xff24272b), 304 + (int)y, true);
        }
        drawText (g, "A", r (1052.0f, 440.0f, 40.0f, 30.0f), 22.0f, colours::labelDim, 4);
        drawText (g, "B", r (1108.0f, 440.0f, 40.0f, 30.0f), 22.0f, colours::labelDim, 4);
        drawText (g, "LINK", r (990.0f, 436.0f, 70.0f, 16.0f), 12.0f, colours::label, 4);

        // The left bar behind the preset block and the filters.
        const auto bar = r (0.0f, 0.0f, 290.0f, 530.0f);
        // Only the alpha changes, from 0xe0 to 0; the colour is the same at both ends, so the bar
        // thins out downwards without a shift in tone. Its right edge at 290 stays sharp.
        g.setGradientFill (
            juce::ColourGradient (Colour (0xe0121316), 0.0f, 0.0f, Colour (0x00121316), 0.0f, bar.getBottom(), false));
        g.fillRect (bar);
        g.setColour (colours::accentBright.withAlpha (0.5f));
        g.fillRect (0.0f, 108.0f, 286.0f, 1.0f);
        (void)w;
    }

    //==========================================================================
    void drawStoreSign (juce::Graphics& g, int frame, int w, int h)
    {
        // Splits the frame number into light and button state: 0 to 2 are unlit, 3 to 5 lit, and
        // the remainder gives normal, over, down. Frame 4 is thus lit with the pointer over it.
        const bool lit = frame >= 3;
        const int state = frame % 3;
        const auto area = whole (w, h).reduced (3.0f);
        drawPlate (g, area, 10.0f, Colour (0xff2c2f35), Colour (0xff16181b), 401, true);
        const auto tube = area.reduced (8.0f);
        g.setColour ((lit ? colours::accentBright : Colour (0xff3a2f52)).withAlpha (0.9f));
        g.drawRoundedRectangle (tube, 8.0f, 3.0f);
        // Pressing turns the glow down from 0.9 to 0.6, on top of the shade laid over the whole
        // plate at the end.
        if (lit)
            ps::drawGlow (g, tube.expanded (6.0f), colours::accentBright.withAlpha (0.6f), state == 2 ? 0.6f : 0.9f);
        const auto text = lit ? colours::label : colours::labelDim;
        drawText (g, "LA VENDARIA", tube.withTrimmedBottom (18.0f).translated (0.0f, 6.0f), 22.0f,
                  state == 1 ? text.brighter (0.3f) : text, 5, juce::Justification::centred, !lit, 0.08f);
        drawText (g, lit ? "CABINET STORE  -  OPEN" : "CABINET STORE", tube.withTrimmedTop (34.0f), 11.0f,
                  lit ? colours::accentBright.brighter (0.4f) : colours::labelDim, 4);
        // Last, so that it dims the tube, the glow and both lines of text together.
        if (state == 2)
        {
            g.setColour (juce::Colours::black.withAlpha (0.2f));
            g.fillRoundedRectangle (area, 10.0f);
        }
    }

    // The unnamed parameter is the frame number. A single picture has no use for it, but with it
    // the function has the form addPicture takes and can be handed over without a lambda; the same
    // holds for the other functions here that leave it unnamed.
    void drawPresetPanel (juce::Graphics& g, int, int w, int h)
    {
        const auto area = whole (w, h).reduced (6.0f, 8.0f);
        drawPlate (g, area, 8.0f, Colour (0xff2f3238), Colour (0xff1b1d21), 402, true);
        drawEngravedLine (g, area.getX() + 12.0f, area.getY() + 24.0f, area.getRight() - 12.0f, area.getY() + 24.0f);
        // The x is measured from the plate, but y = 34 from the picture's top. That puts the well
        // 2 below the engraved line at 32; if the plate's margin changes, only the x follows.
        drawWell (g, r (area.getX() + 94.0f, 34.0f, 130.0f, 30.0f), 4.0f);
        for (float x : {area.getX() + 8.0f, area.getRight() - 8.0f})
            for (float y : {area.getY() + 8.0f, area.getBottom() - 8.0f})
                drawScrew (g, {x, y}, 3.5f, x * 0.1f + y);
    }

    // The strip has two frames, normal and down, while drawButtonFace counts normal, over, down as
    // the three-frame buttons do. Frame 1 is therefore passed on as state 2, and the caption moves
    // down a pixel with it.
    void drawWideButton (juce::Graphics& g, int frame, int w, int h, const juce::String& caption, bool accent)
    {
        const auto area = whole (w, h).reduced (4.0f, 5.0f);
        drawButtonFace (g, area, 6.0f, frame == 1 ? 2 : 0, accent, colours::accentBright);
        drawText (g, caption, area.translated (0.0f, frame == 1 ? 1.0f : 0.0f), 15.0f, colours::label, 4,
                  juce::Justification::centred, true, 0.1f);
    }

    // The off and on pictures differ in size, 177 x 52 and 170 x 50, so everything is placed from
    // w and h. The word stays in the top 20 pixel band and leaves the rest of the plate blank.
    void drawRoomButton (juce::Graphics& g, int w, int h, bool on)
    {
        const auto area = whole (w, h).reduced (3.0f);
        drawPlate (g, area, 8.0f, on ? Colour (0xff3d3550) : Colour (0xff30333a), Colour (0xff17191d), 403, true);
        drawText (g, "ROOM", area.withHeight (20.0f).translated (0.0f, 4.0f), 12.0f,
                  on ? colours::accentBright.brighter (0.5f) : colours::labelDim, 4, juce::Justification::centred, true,
                  0.2f);
    }

    // The browser panel: a flight-case drawer with rails top and bottom.
    void drawPanel (juce::Graphics& g, int w, int h, bool info)
    {
        const auto area = whole (w, h);
        // The two panels use different numbers, 404 and 405, so that their metal need not look the
        // same.
        fillBrushedMetal (g, area, Colour (0xff2b2e34), Colour (0xff16181b), info ? 405 : 404, 0.8f);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRect (area, 2.0f);
        // The rails have the same place, colours and number as those in drawPanelMask. Change both
        // together, or the drawer's rails will no longer match when the mask lies over them.
        for (float y : {0.0f, (float)h - 40.0f})
            fillBrushedMetal (g, r (0.0f, y, (float)w, 40.0f), Colour (0xffaeb3bb), Colour (0xff6f757d), 406, 1.5f);
        if (info)
        {
            drawWell (g, r (26.0f, 100.0f, (float)w - 52.0f, 130.0f), 6.0f);
            drawWell (g, r (26.0f, 260.0f, (float)w - 52.0f, 360.0f), 6.0f);
        }
        else
            for (int i = 1; i <= 3; ++i)
            {
                // Gives row positions of 75, 325 and 575. Each well starts 12 above its row and is
                // 174 high, so the first covers 63 to 237 and 76 pixels of metal stay between two
                // wells.
                const float y = -175.0f + 250.0f * (float)i;
                drawWell (g, r (22.0f, y - 12.0f, (float)w - 44.0f, 174.0f), 8.0f, Colour (0xff121316));
            }
    }

    // Paints the two rails, their shadow lines and four screws and nothing else. The middle must
    // stay unpainted, as its transparency is what lets the rows show.
    void drawPanelMask (juce::Graphics& g, int w, int h)
    {
        // The rails over the rows that slide out of the drawer.
        for (float y : {0.0f, (float)h - 40.0f})
        {
            fillBrushedMetal (g, r (0.0f, y, (float)w, 40.0f), Colour (0xffaeb3bb), Colour (0xff6f757d), 406, 1.5f);
            g.setColour (juce::Colours::black.withAlpha (0.5f));
            // The shadow line belongs on the inner side of a rail: at 40 just under the top one,
            // at y - 1 = 840 just above the bottom one. The comparison with 0 is exact because y
            // is that very literal.
            g.fillRect (0.0f, y == 0.0f ? 40.0f : y - 1.0f, (float)w, 1.0f);
        }
        for (float x : {10.0f, (float)w - 10.0f})
            for (float y : {20.0f, (float)h - 20.0f})
                drawScrew (g, {x, y}, 5.0f, x + y);
    }

    void drawSmallArrowButton (juce::Graphics& g, int frame, int w, int h, bool up)
    {
        const auto area = whole (w, h).reduced (1.0f);
        // The strip's frames are already in the order normal, over, down, so the frame number
        // serves as the state unchanged.
        drawButtonFace (g, area, 5.0f, frame, false);
        juce::Path p;
        const auto c = area.getCentre();
        // The two triangles mirror each other about the centre. The tip is 6 away and the base 5,
        // which makes the arrow 11 high and 18 wide.
        if (up)
            p.addTriangle (c.x - 9.0f, c.y + 5.0f, c.x + 9.0f, c.y + 5.0f, c.x, c.y - 6.0f);
        else
            p.addTriangle (c.x - 9.0f, c.y - 5.0f, c.x + 9.0f, c.y - 5.0f, c.x, c.y + 6.0f);
        // Only the over frame changes colour; when pressed the arrow goes back to the normal one
        // and the button's face alone shows the state.
        g.setColour (frame == 1 ? colours::accentBright.brighter (0.4f) : colours::label);
        g.fillPath (p);
    }

    void drawCloseButton (juce::Graphics& g, int frame, int w, int h)
    {
        const auto area = whole (w, h).reduced (3.0f);
        drawButtonFace (g, area, 8.0f, frame, false);
        // The cross covers x = 15 to 33, and the caption's area begins at 33 as well, so moving or
        // widening one means changing the other.
        fillIcon (g, crossIcon(), r (area.getX() + 12.0f, area.getCentreY() - 9.0f, 18.0f, 18.0f),
                  frame == 1 ? colours::red : colours::label);
        drawText (g, "CLOSE", area.withTrimmedLeft (30.0f), 14.0f, colours::label, 4);
    }

    // No plate is drawn, only a translucent disc and ring, so what lies behind the button shows
    // around and through it.
    void drawArrowButton (juce::Graphics& g, int frame, int w, int h, bool right)
    {
        const auto area = whole (w, h).reduced (2.0f);
        g.setColour (juce::Colours::black.withAlpha (frame == 2 ? 0.7f : 0.5f));
        g.fillEllipse (area.reduced (2.0f));
        g.setColour (frame == 1 ? colours::accentBright : juce::Colours::white.withAlpha (0.55f));
        g.drawEllipse (area.reduced (3.0f), 2.0f);
        // The pressed arrow moves one pixel to the right whichever way it points, so the left
        // arrow shifts towards its tail.
        fillIcon (g, arrowIcon (right), area.reduced (12.0f, 10.0f).translated (frame == 2 ? 1.0f : 0.0f, 0.0f),
                  frame == 1 ? juce::Colours::white : colours::label);
    }

    void drawMicPlate (juce::Graphics& g, int w, int h)
    {
        const auto area = whole (w, h).reduced (3.0f);
        drawPlate (g, area, 6.0f, Colour (0xff34373d), Colour (0xff1b1d21), 407, true);
        // The two words take 18 pixel bands at 8 and 44, which leaves blank bands under them at 26
        // to 44 and from 62 to the plate's edge.
        drawText (g, "CAB", r (0.0f, 8.0f, (float)w, 18.0f), 12.0f, colours::labelDim, 4);
        drawText (g, "MIC", r (0.0f, 44.0f, (float)w, 18.0f), 12.0f, colours::labelDim, 4);
    }

    // The foot is measured from the bottom edge and the head from the top, so a taller picture
    // only lengthens the pole. kind is handed on to drawMicrophone and changes nothing else.
    void drawMicStand (juce::Graphics& g, int w, int h, int kind)
    {
        const float cx = (float)w * 0.5f;
        g.setColour (juce::Colours::black.withAlpha (0.4f));
        g.fillEllipse (cx - 90.0f, (float)h - 26.0f, 180.0f, 22.0f);
        // Tripod and pole.
        g.setColour (Colour (0xff1c1d20));
        for (float dx : {-80.0f, 0.0f, 80.0f})
            g.drawLine (cx, (float)h - 90.0f, cx + dx, (float)h - 14.0f, 6.0f);
        g.setGradientFill (
            juce::ColourGradient (Colour (0xff5a5e66), cx - 5.0f, 0.0f, Colour (0xff202226), cx + 5.0f, 0.0f, false));
        // The pole's lower end is 150 + h - 240 = h - 90, exactly where the three legs meet. Both
        // numbers have to change together or the stand comes apart.
        g.fillRect (cx - 4.0f, 150.0f, 8.0f, (float)h - 240.0f);
        // Boom clamp and the microphone.
        g.setColour (Colour (0xff2c2e33));
        g.fillRoundedRectangle (cx - 12.0f, 140.0f, 24.0f, 26.0f, 4.0f);
        // The microphone reaches down to 156 and the clamp starts at 140, so it is drawn last to
        // sit in front of the clamp.
        drawMicrophone (g, r (cx - 60.0f, 6.0f, 120.0f, 150.0f), kind);
    }

    // The input face: the boost knob's scale and the LED column's window;
    // side B's is the mirror of side A's.
    void drawInputMeterFace (juce::Graphics& g, int w, int h, float knobCentreX, float ledX)
    {
        const auto area = whole (w, h).reduced (2.0f);
        drawPlate (g, area, 6.0f, Colour (0xff30333a), Colour (0xff1a1c20), 408, false);
        // The height is fixed for both sides although their pictures are 114 and 112 high, so the
        // knob's centre is at the same distance from the top on each.
        const juce::Point<float> knob (knobCentreX, 73.5f);
        // The knob's picture is 67 wide, so half of it is 33.5; a scale beginning at 36 stays
        // clear of it.
        ps::drawKnobScale (g, knob, 36.0f, 41.0f, 13);
        drawText (g, "INPUT BOOST", r (knob.x - 70.0f, 6.0f, 140.0f, 14.0f), 11.0f, colours::label, 4,
                  juce::Justification::centred, true, 0.15f);
        drawText (g, "0", r (knob.x - 46.0f, 98.0f, 14.0f, 12.0f), 9.0f, colours::labelDim, 2);
        drawText (g, "24", r (knob.x + 32.0f, 98.0f, 16.0f, 12.0f), 9.0f, colours::labelDim, 2);
        // ledX lies 4 inside the window's left edge, so side A's 204 gives a window from 200 to
        // 237. The window ends 8 above the bottom whatever the height.
        drawWell (g, r (ledX - 4.0f, 12.0f, 37.0f, (float)h - 20.0f), 4.0f);
        drawText (g, "dB", r (ledX - 4.0f, (float)h - 10.0f, 37.0f, 9.0f), 8.0f, colours::labelDim, 2);
    }

    // Draws one position of a turning knob. frames must equal the count given to addPicture for
    // the same strip, since knobAngle places the frame within that range; with another number the
    // strip would not match the knob's full turn.
    void drawRotary (juce::Graphics& g, int frame, int frames, int w, int h, Colour pointer)
    {
        ps::drawKnob (g, whole (w, h).reduced (3.0f), ps::knobAngle (frame, frames), pointer);
    }

    void drawSwitch (juce::Graphics& g, int frame, int w, int h)
    {
        // One frame number drives both signs: frame 1 lights the LED and puts the lever up, frame
        // 0 darkens it and puts the lever down.
        const bool lit = frame == 1;
        const auto area = whole (w, h).reduced (2.0f);
        drawPlate (g, area, 6.0f, Colour (0xff34373d), Colour (0xff1b1d21), 409, true);
        drawLed (g, {area.getCentreX(), area.getY() + 16.0f}, 7.0f, colours::green, lit);
        const auto slot = r (area.getCentreX() - 9.0f, area.getY() + 34.0f, 18.0f, 56.0f);
        drawWell (g, slot, 8.0f, Colour (0xff08090a));
        // The lever is 24 high and stops 2 from either end of the slot. With the slot at 36 to 92
        // it covers 38 to 62 when lit and 66 to 90 when dark.
        const float leverY = lit ? slot.getY() + 2.0f : slot.getBottom() - 26.0f;
        drawPlate (g, r (slot.getX() - 3.0f, leverY, slot.getWidth() + 6.0f, 24.0f), 6.0f, Colour (0xffe1e4e8),
                   Colour (0xff9aa0a8), 410, true);
    }

    // The output face: the mute switch at the left, pan and level knobs
    // above each other, the needle meter's window at the right.
    void drawOutputLevelFace (juce::Graphics& g, int w, int h)
    {
        const auto area = whole (w, h).reduced (2.0f);
        drawPlate (g, area, 6.0f, Colour (0xff30333a), Colour (0xff1a1c20), 411, false);
        drawText (g, "PAN", r (55.0f, 3.0f, 80.0f, 14.0f), 10.0f, colours::labelDim, 4);
        drawText (g, "LEVEL", r (140.0f, 172.0f, 80.0f, 14.0f), 10.0f, colours::labelDim, 4,
                  juce::Justification::centredLeft);
        drawText (g, "OUTPUT", r (140.0f, 14.0f, 166.0f, 16.0f), 12.0f, colours::label, 4, juce::Justification::centred,
                  true, 0.15f);
        drawText (g, "MUTE", r (0.0f, 136.0f, 52.0f, 14.0f), 9.0f, colours::labelDim, 4);
        // The scales are 94 apart and reach 42 from their centres, so 10 pixels stay free between
        // them. They begin at 38, just outside half of the 73 wide knob pictures.
        ps::drawKnobScale (g, {95.0f, 62.0f}, 38.0f, 42.0f, 13);
        ps::drawKnobScale (g, {95.0f, 156.0f}, 38.0f, 42.0f, 13);
        drawText (g, "L", r (50.0f, 96.0f, 12.0f, 12.0f), 9.0f, colours::labelDim, 2);
        drawText (g, "R", r (128.0f, 96.0f, 12.0f, 12.0f), 9.0f, colours::labelDim, 2);
        // The window is 175 x 127 and the meter's face 171 x 123, which leaves a 2 pixel border on
        // each side if the face is centred in it.
        drawWell (g, r (133.0f, 38.0f, 175.0f, 127.0f), 6.0f);
    }

    // The muted face changes only the colours and the word. The scale is drawn by the same lines
    // in the same place, so the two pictures can be swapped without the marks moving.
    void drawOutputMeterFace (juce::Graphics& g, int w, int h, bool muted)
    {
        const auto area = whole (w, h).reduced (3.0f);
        // A radial gradient centred at the middle of the lower edge and ending at the top, so the
        // face looks lit by a lamp from below.
        g.setGradientFill (juce::ColourGradient (muted ? Colour (0xff6b6258) : Colour (0xfff7dfa6), area.getCentreX(),
                                                 area.getBottom(), muted ? Colour (0xff3b3630) : Colour (0xffd9a954),
                                                 area.getCentreX(), area.getY(), true));
        g.fillRoundedRectangle (area, 6.0f);
        // The scale's centre lies 20 below the face, which flattens the arc. drawNeedle has its
        // own pivot below its picture and the same sweep of 0.75 radians to each side; change them
        // together or the needle will miss the marks.
        const juce::Point<float> pivot (area.getCentreX(), area.getBottom() + 20.0f);
        g.setColour (juce::Colour (0xff2a1c0c).withAlpha (0.8f));
        // Eleven marks, 0.15 radians apart. Angle 0 points straight up, as x goes with the sine
        // and y with minus the cosine. Marks 0, 5 and 10 are longer and thicker.
        for (int k = 0; k <= 10; ++k)
        {
            const float a = -0.75f + 1.5f * (float)k / 10.0f;
            const float r1 = 92.0f, r2 = k % 5 == 0 ? 108.0f : 102.0f;
            g.drawLine (pivot.x + r1 * std::sin (a), pivot.y - r1 * std::cos (a), pivot.x + r2 * std::sin (a),
                        pivot.y - r2 * std::cos (a), k % 5 == 0 ? 2.0f : 1.2f);
        }
        g.setColour (colours::red.withAlpha (0.8f));
        juce::Path redZone;
        // JUCE also measures arcs clockwise from the top, so the marks' angles can be used as they
        // are: 0.45 is mark 8 and 0.75 is mark 10. At radius 105 and 4 wide the band lies between
        // the ends of the short marks, 102, and the long ones, 108.
        redZone.addCentredArc (pivot.x, pivot.y, 105.0f, 105.0f, 0.0f, 0.45f, 0.75f, true);
        g.strokePath (redZone, juce::PathStrokeType (4.0f));
        drawText (g, muted ? "MUTED" : "VU", r (0.0f, area.getBottom() - 34.0f, (float)w, 18.0f), 14.0f,
                  Colour (0xff2a1c0c), 4, juce::Justification::centred, false);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (area, 6.0f, 2.0f);
    }

    void drawNeedle (juce::Graphics& g, int frame, int w, int h)
    {
        // The divisor is the number of steps, one less than the 50 frames registered for this
        // strip: frame 0 gives -0.75 and frame 49 gives 0.75. A new frame count must be changed
        // here too.
        const float a = -0.75f + 1.5f * (float)frame / 49.0f;
        // On the 127 high picture this is y = 143, 16 below the edge, so the lower end of the
        // needle is cut off. Upright, the tip reaches y = 39; at full swing it stays within the
        // width, about 71 to either side of the middle.
        const juce::Point<float> pivot ((float)w * 0.5f, (float)h - 4.0f + 20.0f);
        const float length = 104.0f;
        g.setColour (juce::Colours::black.withAlpha (0.25f));
        // The shadow is the same line moved 3 to the right and goes first, so the needle lies on
        // top where they cross.
        g.drawLine (pivot.x + 3.0f, pivot.y, pivot.x + 3.0f + length * std::sin (a), pivot.y - length * std::cos (a),
                    2.5f);
        g.setColour (Colour (0xff1a1208));
        g.drawLine (pivot.x, pivot.y, pivot.x + length * std::sin (a), pivot.y - length * std::cos (a), 2.0f);
        g.setColour (Colour (0xff2b2e33));
        // Drawn last to cover the foot of the needle. Of its 24 pixels only the upper 14 fall
        // inside the picture.
        g.fillEllipse (pivot.x - 12.0f, (float)h - 14.0f, 24.0f, 24.0f);
    }

    // A strip slider's face with its lit scale (352 x 111): the knob sits at
    // its own place; the caption and a row of bars, lit up to the frame, take
    // the wider side beside it.
    struct StripLook
    {
        // The three texts are bare pointers. The look is copied into the drawing lambdas, which
        // does not copy the text, so they must point to string literals or something else that
        // lives as long.
        const char* caption;
        const char* low;
        const char* high;
        // Read only while destroy is false; otherwise the bars run from amber to red by
        // themselves.
        Colour lit;
        // The knob's square within the scale's picture. addArcadePictures also uses knobSize as
        // the size of the knob's own picture, so the space left here and the knob always agree.
        int knobX, knobY, knobSize;
        int seed;
        bool destroy;
        int barsFrom = 10; // the left side's start: the harmonics leave room for the destroy button
    };

    // Places the knob's square first, gives the bars the wider space beside it and then fills them
    // up to the frame. frames must be at least 2, as the frame is divided by frames - 1.
    void drawStripScale (juce::Graphics& g, int frame, int frames, int w, int h, const StripLook& look)
    {
        const auto area = whole (w, h).reduced (1.0f);
        fillBrushedMetal (g, area, Colour (0xff2c2f35), Colour (0xff191b1f), look.seed, 0.8f);
        g.setColour (juce::Colours::black.withAlpha (0.5f));
        g.drawRoundedRectangle (area, 6.0f, 1.5f);

        const auto knob = r ((float)look.knobX, (float)look.knobY, (float)look.knobSize, (float)look.knobSize);
        // The ring runs from 1 to 5 pixels outside the knob's square, so the knob's picture does
        // not cover it: for the 89 wide knob from 45.5 to 49.5.
        ps::drawKnobScale (g, knob.getCentre(), knob.getWidth() * 0.5f + 1.0f, knob.getWidth() * 0.5f + 5.0f, 11);
        // The space on either side, less a margin of 14. For the tone strip it is 142 - 14 = 128
        // on the left and 352 - 14 - 231 = 107 on the right, so the bars go left and take x = 10
        // to 132. On either side they stop 10 short of the knob.
        const float leftRoom = knob.getX() - 14.0f;
        const float rightRoom = (float)w - 14.0f - knob.getRight();
        const auto side = leftRoom >= rightRoom
                              ? r ((float)look.barsFrom, 8.0f, leftRoom + 4.0f - (float)look.barsFrom, (float)h - 16.0f)
                              : r (knob.getRight() + 10.0f, 8.0f, rightRoom - 6.0f, (float)h - 16.0f);
        // withLeft moves the left edge and keeps the right one. The harmonics bars start at 100,
        // but their caption is still pulled out to 10 and so lines up with the other strips'
        // captions.
        const auto captionArea = side.withHeight (16.0f).withLeft (juce::jmin (side.getX(), 10.0f));
        drawText (g, look.caption, captionArea, 12.0f, look.destroy ? colours::red : colours::label, 4,
                  juce::Justification::centredLeft, true, 0.15f);
        const auto well = r (side.getX(), side.getY() + 22.0f, side.getWidth(), side.getHeight() - 42.0f);
        drawWell (g, well, 4.0f);
        // Both end labels use the same rectangle and differ only in their justification, so long
        // words would run into each other.
        drawText (g, look.low, r (side.getX(), side.getBottom() - 14.0f, side.getWidth(), 12.0f), 9.0f,
                  colours::labelDim, 4, juce::Justification::centredLeft);
        drawText (g, look.high, r (side.getX(), side.getBottom() - 14.0f, side.getWidth(), 12.0f), 9.0f,
                  colours::labelDim, 4, juce::Justification::centredRight);

        // About one bar per 7 pixels, held between 8 and 24: the tone strip's 122 wide well gets
        // 17. The lower limit also keeps bars - 1 from becoming zero in the height's division
        // below.
        const int bars = juce::jlimit (8, 24, (int)(well.getWidth() / 7.0f));
        const float gap = 2.0f;
        // Shares out what is left after 4 pixels at each end and the gaps. For the tone strip that
        // is (122 - 8 - 32) / 17, about 4.8 per bar, so the row fills the well exactly.
        const float barWidth = (well.getWidth() - 8.0f - gap * (float)(bars - 1)) / (float)bars;
        // A fraction, not a whole number. Frame 0 lights nothing and the last frame lights all
        // bars; frame 1 of the tone strip gives 0.39, which already lights bar 0 because 0 is less
        // than that.
        const float litBars = (float)frame / (float)(frames - 1) * (float)bars;
        for (int i = 0; i < bars; ++i)
        {
            const float x = well.getX() + 4.0f + (float)i * (barWidth + gap);
            // Heights rise evenly from 6 to the well's height less 6. The bars stand 3 above the
            // well's floor, so the tallest also ends 3 below its top.
            const float barHeight = 6.0f + (well.getHeight() - 12.0f) * (float)i / (float)(bars - 1);
            const auto bar = r (x, well.getBottom() - 3.0f - barHeight, barWidth, barHeight);
            const bool on = (float)i < litBars;
            const auto colour =
                look.destroy ? colours::amber.interpolatedWith (colours::red, (float)i / (float)bars) : look.lit;
            g.setColour (on ? colour : Colour (0xff2d3036));
            g.fillRoundedRectangle (bar, 1.5f);
            if (on)
            {
                // A halo of the bar's own colour. It reaches 1.5 out and the gap is 2, so it does
                // not touch the neighbouring bar; a smaller gap would let it tint the one before.
                g.setColour (colour.withAlpha (0.22f));
                g.fillRoundedRectangle (bar.expanded (1.5f), 2.0f);
            }
        }
    }

    void drawScrews (juce::Graphics& g, int w, int h)
    {
        // Ten screws on an otherwise unpainted picture. The outer columns and the bottom row
        // follow the picture's size, while the rows at 222, 450 and 664 are fixed.
        for (float x : {8.0f, (float)w - 8.0f})
            for (float y : {10.0f, 222.0f, 450.0f, 664.0f, (float)h - 10.0f})
                drawScrew (g, {x, y}, 5.0f, x * 0.3f + y * 0.01f);
    }

    void drawDestroyButton (juce::Graphics& g, int frame, int w, int h)
    {
        const bool on = frame == 1;
        const auto area = whole (w, h).reduced (3.0f);
        drawPlate (g, area, 8.0f, on ? Colour (0xff5a1a1a) : Colour (0xff34373d), Colour (0xff1a1b1f), 412, true);
        // This square is not painted; it only gives the LED its centre, 26 below the top of the
        // plate.
        const auto cap = r (area.getCentreX() - 18.0f, area.getY() + 8.0f, 36.0f, 36.0f);
        drawLed (g, cap.getCentre(), 16.0f, colours::red, on);
        drawText (g, "DESTROY", r (0.0f, area.getBottom() - 22.0f, (float)w, 14.0f), 9.0f,
                  on ? colours::red.brighter (0.4f) : colours::labelDim, 4);
    }

    void drawClipLed (juce::Graphics& g, int, int w, int h)
    {
        // The lamp is drawn lit, as this picture has no dark frame. Its diameter of 13 leaves 2
        // pixels free at the sides of the 17 wide picture.
        drawLed (g, {(float)w * 0.5f, (float)h * 0.5f}, 6.5f, colours::red, true);
    }

    void drawSearchIdle (juce::Graphics& g, int, int w, int h)
    {
        fillIcon (g, magnifierIcon(), whole (w, h).reduced (2.0f), colours::labelDim, false);
    }

    void drawSearchClear (juce::Graphics& g, int, int w, int h)
    {
        const auto area = whole (w, h).reduced (3.0f, 2.0f);
        g.setColour (Colour (0xff5a5d63));
        // A corner radius of half the height turns the rectangle into a pill.
        g.fillRoundedRectangle (area, area.getHeight() * 0.5f);
        fillIcon (g, crossIcon(), area.withSizeKeepingCentre (10.0f, 10.0f), colours::label, false);
    }

    void drawInfoBack (juce::Graphics& g, int, int w, int h)
    {
        fillIcon (g, arrowIcon (false), whole (w, h).reduced (1.0f), colours::label, false);
    }
} // namespace

// Registers name, size of one frame, frame count and drawing function for each picture. The
// functions get the frame and the size handed back, so a size is stated only here; frame counts
// that a function needs for its own sums are repeated in its lambda and must agree.
void addArcadePictures (std::vector<PictureSpec>& pictures)
{
    // The loop's bound must match the rows of kRooms. The lambdas capture room by value, as the
    // loop variable is gone or changed by the time they may run.
    for (int room = 0; room < 8; ++room)
    {
        addPicture (pictures, "arcade_room_a_" + juce::String (room) + ".png", 1099, 1260, 1,
                    [room] (juce::Graphics& g, int, int w, int h) { drawRoom (g, w, h, room, 444.0f, 500 + room); });
        // Side B's cabinet stands at 1830 on the whole page; less the 1099 of side A's room that
        // is 731 in this picture. The seeds start at 600 instead of 500, so the same room need not
        // show the same grain on both sides.
        addPicture (pictures, "arcade_room_b_" + juce::String (room) + ".png", 1100, 1260, 1,
                    [room] (juce::Graphics& g, int, int w, int h)
                    { drawRoom (g, w, h, room, 1830.0f - 1099.0f, 600 + room); });
    }
    // As wide as the two rooms together, 1099 + 1100 = 2199. Side by side their seam falls at
    // 1099, under the case.
    addPicture (pictures, "arcade_case.png", 2199, 1260, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawCase (g, w, h); });
    // Passed without a lambda, since it already takes the frame, the width and the height in the
    // expected order.
    addPicture (pictures, "arcade_store_sign.png", 240, 70, 6, drawStoreSign);
    addPicture (pictures, "arcade_preset_panel.png", 279, 225, 1, drawPresetPanel);
    addPicture (pictures, "arcade_convert_button.png", 125, 50, 2,
                [] (juce::Graphics& g, int f, int w, int h) { drawWideButton (g, f, w, h, "CONVERT", true); });
    addPicture (pictures, "arcade_save_button.png", 125, 50, 2,
                [] (juce::Graphics& g, int f, int w, int h) { drawWideButton (g, f, w, h, "SAVE", false); });
    addPicture (pictures, "arcade_room_button.png", 177, 52, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawRoomButton (g, w, h, false); });
    addPicture (pictures, "arcade_room_button_on.png", 170, 50, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawRoomButton (g, w, h, true); });
    addPicture (pictures, "arcade_flycase_empty.png", 356, 881, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawPanel (g, w, h, false); });
    addPicture (pictures, "arcade_flycase_info.png", 356, 881, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawPanel (g, w, h, true); });
    addPicture (pictures, "arcade_flycase_mask.png", 356, 881, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawPanelMask (g, w, h); });
    addPicture (pictures, "arcade_info_back.png", 15, 15, 1, drawInfoBack);
    addPicture (pictures, "arcade_flycase_up.png", 42, 27, 3,
                [] (juce::Graphics& g, int f, int w, int h) { drawSmallArrowButton (g, f, w, h, true); });
    addPicture (pictures, "arcade_flycase_down.png", 42, 27, 3,
                [] (juce::Graphics& g, int f, int w, int h) { drawSmallArrowButton (g, f, w, h, false); });
    addPicture (pictures, "arcade_flycase_close.png", 106, 59, 3, drawCloseButton);
    addPicture (pictures, "arcade_mic_cab_plate.png", 68, 82, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawMicPlate (g, w, h); });
    // k ends up both in the file name and as the kind of microphone, so the two keep the same
    // numbering.
    for (int k = 0; k < 3; ++k)
        addPicture (pictures, "arcade_mic_stand_" + juce::String (k) + ".png", 281, 334, 1,
                    [k] (juce::Graphics& g, int, int w, int h) { drawMicStand (g, w, h, k); });
    addPicture (pictures, "arcade_arrow_left.png", 49, 42, 3,
                [] (juce::Graphics& g, int f, int w, int h) { drawArrowButton (g, f, w, h, false); });
    addPicture (pictures, "arcade_arrow_right.png", 49, 42, 3,
                [] (juce::Graphics& g, int f, int w, int h) { drawArrowButton (g, f, w, h, true); });
    addPicture (pictures, "arcade_input_meter_a.png", 355, 114, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawInputMeterFace (g, w, h, 94.5f, 204.0f); });
    // Side B's places are numbers of their own, not worked out from side A's; moving something on
    // one side does not move it on the other.
    addPicture (pictures, "arcade_input_meter_b.png", 355, 112, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawInputMeterFace (g, w, h, 262.5f, 134.0f); });
    // The 121 stands twice, once for the strip's length and once for the knob's angle. Keep the
    // two equal, here and for the other knobs below.
    addPicture (pictures, "arcade_input_knob.png", 67, 67, 121,
                [] (juce::Graphics& g, int f, int w, int h) { drawRotary (g, f, 121, w, h, colours::amber); });
    addPicture (pictures, "arcade_switch.png", 48, 103, 2, drawSwitch);
    addPicture (pictures, "arcade_output_level.png", 353, 194, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawOutputLevelFace (g, w, h); });
    addPicture (pictures, "arcade_output_meter_face.png", 171, 123, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawOutputMeterFace (g, w, h, false); });
    addPicture (pictures, "arcade_output_meter_face_muted.png", 171, 123, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawOutputMeterFace (g, w, h, true); });
    // Five pictures but k % 4, so the last tube is drawn with the same kind as the first. Frame 0
    // already glows at 1/15 and frame 14 is full; there is no dark frame in the strip.
    for (int k = 0; k < 5; ++k)
        addPicture (pictures, "arcade_tube_" + juce::String (k) + ".png", 246, 183, 15,
                    [k] (juce::Graphics& g, int f, int w, int)
                    { drawTube (g, r ((float)w * 0.5f - 34.0f, 4.0f, 68.0f, 140.0f), k % 4, (float)(f + 1) / 15.0f); });

    const Colour purple = colours::accentBright.brighter (0.3f);
    // One row describes a scale and the knob that belongs to it. They share one frame count, so
    // the same frame number shows the same value on both.
    struct Strip
    {
        const char* scale;
        // Null where no knob picture is to be made for this scale.
        const char* knob;
        int frames;
        StripLook look;
        Colour pointer;
    };
    // The two harmonics rows have the same frame count, knob place, size and metal number, so one
    // scale can replace the other under the same knob. Only the first names a knob picture, which
    // would otherwise be added twice. Their last number, 100, starts the bars further right; the
    // other rows keep the default of 10.
    const Strip strips[] = {
        {"arcade_tone_scale.png",
         "arcade_tone_knob.png",
         45,
         {"TONE", "DARK", "BRIGHT", purple, 142, 20, 89, 420, false},
         colours::label},
        {"arcade_contour_scale.png",
         "arcade_contour_knob.png",
         41,
         {"CONTOUR", "SCOOP", "PUNCH", purple, 176, 6, 100, 421, false},
         colours::label},
        {"arcade_harmonics_scale.png",
         "arcade_harmonics_knob.png",
         45,
         {"HARMONICS", "CLEAN", "RICH", colours::amber, 217, 20, 88, 422, false, 100},
         colours::amber},
        {"arcade_harmonics_destroy_scale.png",
         nullptr,
         45,
         {"HARMONICS", "CLEAN", "DESTROY", colours::red, 217, 20, 88, 422, true, 100},
         colours::amber},
        {"arcade_compression_scale.png",
         "arcade_compression_knob.png",
         36,
         {"COMPRESSION", "OFF", "SQUASH", colours::green, 159, 10, 90, 423, false},
         colours::label},
    };
    for (const auto& strip : strips)
    {
        // Copies for the lambdas to capture by value. The table is local to this function, so a
        // reference into it would dangle once the function returns.
        const auto look = strip.look;
        const int frames = strip.frames;
        addPicture (pictures, strip.scale, 352, 111, frames,
                    [look, frames] (juce::Graphics& g, int f, int w, int h)
                    { drawStripScale (g, f, frames, w, h, look); });
        if (strip.knob != nullptr)
        {
            const auto pointer = strip.pointer;
            // Square and exactly knobSize wide, the space that drawStripScale keeps free for it.
            addPicture (pictures, strip.knob, look.knobSize, look.knobSize, frames,
                        [pointer, frames] (juce::Graphics& g, int f, int w, int h)
                        { drawRotary (g, f, frames, w, h, pointer); });
        }
    }
    addPicture (pictures, "arcade_makeup_knob.png", 90, 90, 37,
                [] (juce::Graphics& g, int f, int w, int h) { drawRotary (g, f, 37, w, h, colours::green); });
    addPicture (pictures, "arcade_screws_a.png", 336, 870, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawScrews (g, w, h); });
    // One pixel wider than side A's. The right column is placed from the width, so it moves along,
    // from 328 to 329.
    addPicture (pictures, "arcade_screws_b.png", 337, 870, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawScrews (g, w, h); });
    addPicture (pictures, "arcade_destroy_button.png", 56, 76, 2, drawDestroyButton);
    // drawNeedle divides by 49, which is tied to the 50 frames given here.
    addPicture (pictures, "arcade_needle.png", 173, 127, 50, drawNeedle);
    addPicture (pictures, "arcade_clip_led.png", 17, 29, 1, drawClipLed);
    // The level and pan knobs have the same size and frame count and differ only in the pointer's
    // colour.
    addPicture (pictures, "arcade_output_knob.png", 73, 73, 108,
                [] (juce::Graphics& g, int f, int w, int h) { drawRotary (g, f, 108, w, h, colours::label); });
    addPicture (pictures, "arcade_pan_knob.png", 73, 73, 108,
                [] (juce::Graphics& g, int f, int w, int h) { drawRotary (g, f, 108, w, h, colours::accentBright); });
    addPicture (pictures, "arcade_search_idle.png", 19, 19, 1, drawSearchIdle);
    addPicture (pictures, "arcade_search_clear.png", 30, 24, 1, drawSearchClear);
}
} // namespace editorpictures
