// The store page: its page picture at the three GUI scales (with the preview
// panel's plates behind the panel), the list and cabinet view pictures
// painted behind the cabinet area, and the pictures of its lists and buttons.
//
// file                                size        frames  frame order                        used by
// store_page_50.png                   976 x 475   1       the page at GUI scale 0.5          store page
// store_page_75.png                   1464 x 713  1       the page at GUI scale 0.75         store page
// store_page_100.png                  1951 x 950  1       the page at GUI scale 1.0          store page
// store_list_view.png                 413 x 830   1       the category with its cabinets     cabinet area
// store_cabinet_view.png              413 x 830   1       one cabinet: picture, description  cabinet area
// store_band.png                      335 x 33    1       the description's heading          cabinet view
// store_star.png                      28 x 26     1       a star lit under the pointer       rating stars 1..5
// store_star_filled.png               28 x 26     1       one point of the current rating    cabinet view
// store_try_button.png                103 x 2945  31      progress 0 (white ring) .. 30      "Download", the try
//                                                         (ring filled purple)               button of a list row
// store_bought_mark.png               22 x 28     1       a ticked box                       list row, bought
// store_in_cart_mark.png              24 x 28     1       a cart                             list row, in the cart
// store_add_mark.png                  54 x 30     1       an add label on purple             list row, to buy
// store_remove_button.png             19 x 19     1       a circled cross                    cart row
// store_add_button.png                119 x 30    2       off, on                            "Add", "Add Pack"
// store_empty_cart_button.png         111 x 32    2       off, on                            "Empty Cart"
// store_checkout_button.png           113 x 67    2       off, on                            "Check Out"
//
// Taken from the other pages: compare_button, save_button, online_indicator,
// offline_indicator, gui_size_button_0..2, menu_button, vendaria_button(_pressed),
// update_dialog_background (simulation); search_magnifier (the rows' details
// icon), store_help ("Discount Help Button"), cab_default_front (a cabinet
// without a picture of its own) (channel editor).
#include "EditorPictureStyle.h"

namespace editorpictures
{
// The preview panel's plates, in page units (EditorPicturesStorePreview.cpp).
void drawStorePreviewArea (juce::Graphics& g);

using juce::Colour;
using juce::Point;
using juce::Rectangle;

namespace
{
    // The page is laid out once in these units, which equal pixels at GUI scale 1.0. The smaller
    // page pictures use the same coordinates under a scale transform.
    constexpr int kPageWidth = 1951, kPageHeight = 950;
    // The size of both view pictures. The bay on the page is cut to fit them and the rows of the
    // list view add up to this height, so a change here has to be carried into both.
    constexpr int kViewWidth = 413, kViewHeight = 830;

    const Colour kPlateTop (0xff33363d), kPlateBottom (0xff1f2125);
    const Colour kScreen (0xff14161b);
    const Colour kScreenLine (0xff2a2e37);

    Rectangle<float> r (float x, float y, float w, float h)
    {
        return {x, y, w, h};
    }

    // Local to this file, like the other small helpers here. The simulation pictures have their
    // own functions of the same names, so a change of style has to be made in both places to keep
    // the pages alike.
    void sectionTitle (juce::Graphics& g, const juce::String& text, Rectangle<float> area,
                       juce::Justification j = juce::Justification::centred)
    {
        drawText (g, text, area, 13.0f, colours::label, 4, j, true, 0.16f);
    }

    void smallLabel (juce::Graphics& g, const juce::String& text, Rectangle<float> area,
                     juce::Justification j = juce::Justification::centred)
    {
        drawText (g, text, area, 11.0f, colours::labelDim, 4, j, true, 0.1f);
    }

    void rackEar (juce::Graphics& g, Rectangle<float> area, int seed)
    {
        drawPlate (g, area, 3.0f, Colour (0xff3a3e45), Colour (0xff262a2f), seed);
        // Three slots per ear, the middle one at half height. The left ear, y 4 to 946, has them
        // at 44, 475 and 906; the shorter right ear, y 84 to 946, at 124, 515 and 906.
        for (float y : {area.getY() + 40.0f, area.getCentreY(), area.getBottom() - 40.0f})
        {
            auto slot = Rectangle<float> (26.0f, 14.0f).withCentre ({area.getCentreX(), y});
            drawWell (g, slot, 7.0f, Colour (0xff08090a));
            drawScrew (g, slot.getCentre(), 6.0f, y * 0.1f);
        }
    }

    // A list's screen: the dark face the rows are drawn on, with faint row lines.
    void listScreen (juce::Graphics& g, Rectangle<float> area, int rows)
    {
        // The area passed in is exactly the space of the rows; the dark well reaches 3 units
        // further on all sides, so the frame takes nothing from them.
        drawWell (g, area.expanded (3.0f), 5.0f, kScreen);
        g.setColour (kScreenLine);
        // The rows share the height evenly: 185 units and 5 rows give 37 each, with lines at 37,
        // 74, 111 and 148 below the top. Lines are drawn only between rows, so a single row gets
        // none.
        const float rowHeight = area.getHeight() / (float)rows;
        for (int k = 1; k < rows; ++k)
            g.fillRect (area.getX() + 4.0f, area.getY() + rowHeight * (float)k, area.getWidth() - 30.0f, 1.0f);
    }

    // Paints from back to front in page units, whatever the output size; the caller has already
    // scaled the graphics context. The order carries the layout: the preview panel's plates come
    // after the metal, and the page's own plates then cover the parts of them they need. Each
    // plate's wells and labels follow that plate, since it would hide them otherwise.
    void drawPage (juce::Graphics& g)
    {
        const auto all = r (0.0f, 0.0f, (float)kPageWidth, (float)kPageHeight);
        fillBrushedMetal (g, all, Colour (0xff26292e), Colour (0xff1a1c20), 301, 0.8f);

        // Top bar: the product and the store's name.
        fillBrushedMetal (g, r (0.0f, 0.0f, (float)kPageWidth, 80.0f), Colour (0xff33363c), Colour (0xff202327), 302,
                          1.2f);
        g.setColour (juce::Colours::black.withAlpha (0.7f));
        g.fillRect (0.0f, 80.0f, (float)kPageWidth, 1.0f);
        g.setColour (juce::Colours::white.withAlpha (0.07f));
        g.fillRect (0.0f, 81.0f, (float)kPageWidth, 1.0f);
        drawText (g, "VANDREL ORBALUNE", r (100.0f, 12.0f, 600.0f, 40.0f), 34.0f, colours::label, 5,
                  juce::Justification::centredLeft, true, 0.14f);
        drawText (g, "LA VENDARIA  /  CABINET STORE", r (102.0f, 50.0f, 600.0f, 18.0f), 13.0f,
                  colours::accentBright.brighter (0.3f), 2, juce::Justification::centredLeft, true, 0.42f);
        g.setColour (colours::accentBright);
        g.fillRect (100.0f, 70.0f, 58.0f, 2.0f);
        drawText (g, "BROWSE  /  TRY  /  BUY", r (1100.0f, 22.0f, 560.0f, 36.0f), 18.0f, colours::labelDim, 4,
                  juce::Justification::centredRight, true, 0.5f);
        // At 186 x 77 this holds the 182 x 75 indicator picture with 2 units beside it and 1 above
        // and below.
        drawWell (g, r (1687.0f, 1.0f, 186.0f, 77.0f), 6.0f);

        rackEar (g, r (4.0f, 4.0f, 84.0f, 942.0f), 303);
        // Unlike the left ear, which starts at y 4 and covers the end of the top bar, this one
        // starts at 84, just below the bar and its two edge lines.
        rackEar (g, r ((float)kPageWidth - 70.0f, 84.0f, 66.0f, 862.0f), 304);

        // The preview panel's plates, then the page's own sections over the
        // parts of them its controls take.
        drawStorePreviewArea (g);

        // Presets, over the upper part of the input plate.
        drawPlate (g, r (100.0f, 84.0f, 145.0f, 218.0f), 6.0f, kPlateTop, kPlateBottom, 310);
        sectionTitle (g, "PRESET", r (100.0f, 88.0f, 145.0f, 18.0f));
        drawWell (g, r (119.0f, 106.0f, 115.0f, 37.0f), 5.0f);
        smallLabel (g, "A / B", r (100.0f, 146.0f, 145.0f, 12.0f));
        drawEngravedLine (g, 112.0f, 168.0f, 234.0f, 168.0f);
        smallLabel (g, "PRESET FILE", r (100.0f, 176.0f, 145.0f, 14.0f));
        drawWell (g, r (102.0f, 192.0f, 140.0f, 26.0f), 3.0f);
        drawWell (g, r (116.0f, 244.0f, 113.0f, 36.0f), 5.0f);
        smallLabel (g, "LOCKED IN THE STORE", r (100.0f, 284.0f, 145.0f, 12.0f));
        // This heading lies below the preset plate, which ends at 84 + 218 = 302, and so stands on
        // the part of the preview's input plate that stays visible. OUTPUT further down does the
        // same under the system plate, which ends at 320.
        sectionTitle (g, "INPUT", r (100.0f, 314.0f, 145.0f, 18.0f));

        // System: menu, size, store button, over the upper part of the output plate.
        drawPlate (g, r (1690.0f, 84.0f, 186.0f, 236.0f), 6.0f, kPlateTop, kPlateBottom, 311);
        sectionTitle (g, "SYSTEM", r (1690.0f, 98.0f, 186.0f, 18.0f));
        drawWell (g, r (1713.0f, 126.0f, 127.0f, 35.0f), 5.0f);
        drawWell (g, r (1714.0f, 174.0f, 125.0f, 33.0f), 5.0f);
        smallLabel (g, "GUI SIZE", r (1714.0f, 209.0f, 125.0f, 12.0f));
        drawWell (g, r (1692.0f, 228.0f, 174.0f, 76.0f), 8.0f);
        sectionTitle (g, "OUTPUT", r (1704.0f, 322.0f, 145.0f, 18.0f));

        // The cabinet area: the view pictures go on the dark bay.
        drawPlate (g, r (640.0f, 84.0f, 442.0f, 858.0f), 6.0f, kPlateTop, kPlateBottom, 312);
        // The view pictures are 413 x 830 and this bay is 421 x 838, so a centred one shows 4
        // units of dark rim on each side. Placed that way, its top left corner is at (654, 98).
        drawWell (g, r (650.0f, 94.0f, 421.0f, 838.0f), 6.0f, Colour (0xff0c0d10));
        for (auto p : {Point<float> (648.0f, 90.0f), Point<float> (1074.0f, 90.0f), Point<float> (648.0f, 936.0f),
                       Point<float> (1074.0f, 936.0f)})
            drawScrew (g, p, 4.0f, p.x * 0.02f);

        // Categories.
        drawPlate (g, r (95.0f, 704.0f, 533.0f, 238.0f), 6.0f, kPlateTop, kPlateBottom, 313);
        sectionTitle (g, "CATEGORIES", r (105.0f, 708.0f, 300.0f, 18.0f), juce::Justification::centredLeft);
        // The left edges of three columns 40 units apart, paired by index with the names below.
        // Each label area is 48 wide and starts 4 units earlier, which centres it on its column:
        // 468 - 4 + 24 = 488, the middle of 468 to 508.
        static constexpr float kColumnX[] = {468.0f, 508.0f, 548.0f};
        static const char* const kColumnNames[] = {"CABS", "OWNED", "CART"};
        for (int i = 0; i < 3; ++i)
            smallLabel (g, kColumnNames[i], r (kColumnX[i] - 4.0f, 724.0f, 48.0f, 13.0f));
        listScreen (g, r (105.0f, 741.0f, 507.0f, 185.0f), 5);

        // Cart with its discount and total.
        drawPlate (g, r (1096.0f, 704.0f, 780.0f, 238.0f), 6.0f, kPlateTop, kPlateBottom, 314);
        sectionTitle (g, "YOUR CART", r (1109.0f, 708.0f, 300.0f, 18.0f), juce::Justification::centredLeft);
        smallLabel (g, "CABINET", r (1109.0f, 724.0f, 160.0f, 13.0f), juce::Justification::centredLeft);
        smallLabel (g, "REMOVE", r (1430.0f, 724.0f, 70.0f, 13.0f));
        // The same five rows of 37 units as the category list, at the same height on the page, so
        // the lines of both lists run level. The lines stop 26 units before the right edge of the
        // screen.
        listScreen (g, r (1109.0f, 741.0f, 410.0f, 185.0f), 5);
        smallLabel (g, "DISCOUNT", r (1530.0f, 716.0f, 150.0f, 13.0f), juce::Justification::centredRight);
        drawWell (g, r (1528.0f, 743.0f, 186.0f, 51.0f), 5.0f, kScreen);
        drawEngravedLine (g, 1530.0f, 808.0f, 1714.0f, 808.0f);
        smallLabel (g, "TOTAL", r (1530.0f, 814.0f, 180.0f, 13.0f), juce::Justification::centredRight);
        drawWell (g, r (1524.0f, 834.0f, 190.0f, 86.0f), 5.0f, kScreen);
        // The wells of the cart's two buttons leave a rim of 3 units: 117 x 38 around the 111 x 32
        // empty cart button, and 119 x 73 around the 113 x 67 checkout button.
        drawWell (g, r (1739.0f, 793.0f, 117.0f, 38.0f), 5.0f);
        drawWell (g, r (1739.0f, 867.0f, 119.0f, 73.0f), 7.0f);
        smallLabel (g, "PAY ONLINE", r (1724.0f, 740.0f, 150.0f, 12.0f));
        smallLabel (g, "TAXES INCLUDED", r (1724.0f, 756.0f, 150.0f, 12.0f));
    }

    // The header every view picture shares: a lit strip for the title.
    void viewHeader (juce::Graphics& g)
    {
        const auto header = r (0.0f, 0.0f, (float)kViewWidth, 56.0f);
        // The gradient ends at y 56 because the strip is 56 high; if the strip's height changes,
        // the end point and the bright line at y 55 have to follow.
        g.setGradientFill (
            juce::ColourGradient (Colour (0xff2b2140), 0.0f, 0.0f, Colour (0xff17141f), 0.0f, 56.0f, false));
        g.fillRect (header);
        g.setColour (colours::accentBright);
        g.fillRect (0.0f, 55.0f, (float)kViewWidth, 1.5f);
    }

    // Has to be the first call of a view, since it paints over the whole picture. The header comes
    // last in it because the background gradient also covers the strip at the top.
    void viewBase (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (Colour (0xff1a1c22), 0.0f, 0.0f, Colour (0xff101115), 0.0f,
                                                 (float)kViewHeight, false));
        // Without an argument this fills the whole clip area with the current fill, here the
        // gradient set just before, so the two calls belong together.
        g.fillAll();
        viewHeader (g);
    }

    // The sections are stacked from top to bottom: header to y 56, description 60 to 236, pack
    // button 249 to 285 with its caption, list header 300 to 318, then the rows. A taller section
    // pushes into the next one, as nothing here is computed from its neighbour.
    void drawListView (juce::Graphics& g)
    {
        viewBase (g);
        drawText (g, "CATEGORY", r (8.0f, 6.0f, 70.0f, 14.0f), 10.0f, colours::accentBright.brighter (0.4f), 4,
                  juce::Justification::centredLeft, false, 0.2f);
        // The category's description.
        drawWell (g, r (6.0f, 60.0f, 401.0f, 176.0f), 5.0f, Colour (0xff15171c));
        // "Add Pack" and its caption.
        drawWell (g, r (144.0f, 249.0f, 125.0f, 36.0f), 5.0f);
        smallLabel (g, "ADD THE WHOLE CATEGORY", r (6.0f, 286.0f, 401.0f, 12.0f));
        // The cabinet list's header.
        g.setColour (Colour (0xff22252d));
        g.fillRect (0.0f, 300.0f, (float)kViewWidth, 18.0f);
        drawText (g, "CABINET", r (6.0f, 302.0f, 120.0f, 14.0f), 10.0f, colours::label, 4,
                  juce::Justification::centredLeft, false, 0.16f);
        drawText (g, "INFO", r (248.0f, 302.0f, 44.0f, 14.0f), 10.0f, colours::label, 4, juce::Justification::centred,
                  false, 0.16f);
        drawText (g, "TRY", r (286.0f, 302.0f, 44.0f, 14.0f), 10.0f, colours::label, 4, juce::Justification::centred,
                  false, 0.16f);
        drawText (g, "CART", r (332.0f, 302.0f, 54.0f, 14.0f), 10.0f, colours::label, 4, juce::Justification::centred,
                  false, 0.16f);
        g.setColour (kScreenLine);
        // Eight rows of 64 fill the rest of the picture exactly: 318 + 8 * 64 = 830. Only the
        // seven lines between them are drawn, at y 382 to 766, and they stop 28 units before the
        // right edge.
        for (int k = 1; k < 8; ++k)
            g.fillRect (4.0f, 318.0f + 64.0f * (float)k, (float)kViewWidth - 32.0f, 1.0f);
    }

    // The bay of the picture is drawn early because the wells for the add button and the price tag
    // overlap its lower corners. The bay covers x 38 to 375 and y 60 to 404, the add well reaches
    // to x 129 from y 372, and the price tag starts at x 326, y 366.
    void drawCabinetView (juce::Graphics& g)
    {
        viewBase (g);
        // Back to the list.
        drawWell (g, r (6.0f, 8.0f, 58.0f, 30.0f), 5.0f);
        fillIcon (g, arrowIcon (false), r (12.0f, 15.0f, 12.0f, 16.0f), colours::accentBright.brighter (0.4f));
        drawText (g, "LIST", r (26.0f, 12.0f, 36.0f, 22.0f), 12.0f, colours::label, 4, juce::Justification::centred,
                  false, 0.1f);
        // The picture's bay and the arrows to the neighbours.
        drawWell (g, r (38.0f, 60.0f, 337.0f, 344.0f), 8.0f, Colour (0xff08090b));
        // One pass per side, with the flag choosing both the place and the direction of the arrow.
        // The two wells have the same size and height; the left one ends at x 38, where the bay
        // begins, and the right one starts 2 units after the bay's end at 375.
        for (bool right : {false, true})
        {
            const auto area = right ? r (377.0f, 164.0f, 34.0f, 93.0f) : r (4.0f, 164.0f, 34.0f, 93.0f);
            drawWell (g, area, 6.0f);
            fillIcon (g, arrowIcon (right), area.withSizeKeepingCentre (16.0f, 26.0f), colours::label);
        }
        // "Add" on the left, the price tag on the right.
        drawWell (g, r (4.0f, 372.0f, 125.0f, 36.0f), 5.0f);
        drawWell (g, r (326.0f, 366.0f, 86.0f, 30.0f), 5.0f, Colour (0xff2b2140));
        // The description, then the rating row.
        drawWell (g, r (10.0f, 458.0f, 397.0f, 288.0f), 5.0f, Colour (0xff15171c));
        drawEngravedLine (g, 10.0f, 770.0f, 403.0f, 770.0f);
        drawText (g, "RATE THIS CABINET", r (14.0f, 786.0f, 240.0f, 30.0f), 13.0f, colours::label, 4,
                  juce::Justification::centredLeft, true, 0.16f);
        // The left edges of the five stars, 28 or 29 units apart, just enough for the 28 wide star
        // pictures to stand side by side without overlapping.
        static constexpr float kStarX[] = {266.0f, 294.0f, 323.0f, 351.0f, 380.0f};
        for (float x : kStarX)
        {
            // A fresh path for every star: applyTransform changes the path itself, so reusing one
            // would scale and move it again on each pass.
            auto star = starIcon();
            // Scales first and moves afterwards; the other way round the offset would be scaled
            // too. The 3 units added to x are half the difference between the star picture's width
            // of 28 and the scale of 22, so the outline and the picture share a centre.
            star.applyTransform (juce::AffineTransform::scale (22.0f, 21.0f).translated (x + 3.0f, 790.0f));
            g.setColour (colours::labelDim.withAlpha (0.8f));
            g.strokePath (star, juce::PathStrokeType (1.4f));
        }
    }

    void drawBand (juce::Graphics& g, int width, int height)
    {
        const auto area = r (0.0f, 0.0f, (float)width, (float)height);
        // The colour fades from 90 percent at the left edge to nothing at the right, so the band
        // has no visible end there and blends into whatever lies behind it.
        g.setGradientFill (juce::ColourGradient (colours::accent.withAlpha (0.9f), 0.0f, 0.0f,
                                                 colours::accent.withAlpha (0.0f), (float)width, 0.0f, false));
        // Only the bar is inset by 4 at the top and bottom, 25 of the 33 pixels; the text keeps
        // the full height and stays centred on the bar.
        g.fillRoundedRectangle (area.reduced (0.0f, 4.0f), 4.0f);
        drawText (g, "ABOUT THIS CABINET", area.reduced (12.0f, 0.0f), 14.0f, juce::Colours::white, 4,
                  juce::Justification::centredLeft, false, 0.2f);
    }

    // Both star pictures come from here with the same size and margin and differ only in colour,
    // so one can replace the other without the shape jumping.
    void drawStar (juce::Graphics& g, int width, int height, Colour colour)
    {
        fillIcon (g, starIcon(), r (2.0f, 2.0f, (float)width - 4.0f, (float)height - 4.0f), colour);
    }

    // A play sign in a ring that fills with purple as the download goes.
    void drawTryFrame (juce::Graphics& g, int frame, int width, int height)
    {
        const auto centre = Point<float> ((float)width / 2.0f, (float)height / 2.0f);
        // Half the smaller side less 6: for 103 x 95 this is 41.5. The progress arc is 7 thick and
        // reaches 3.5 further out, to 45, which stays inside the 47.5 available.
        const float radius = (float)juce::jmin (width, height) / 2.0f - 6.0f;
        // The picture has 31 frames, 0 to 30, so the divisor is one less than the count: frame 15
        // is half and frame 30 a full ring. Changing the number of frames means changing this 30
        // and the one in the colour test below.
        const float progress = (float)frame / 30.0f;

        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre));
        g.setColour (juce::Colours::white.withAlpha (0.9f));
        g.drawEllipse (Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), 4.0f);
        // At frame 0 there is no arc and the white ring stands alone.
        if (progress > 0.0f)
        {
            juce::Path arc;
            // The angle runs clockwise from the top, so frame 15 ends at the bottom of the ring.
            // The arc has the ring's radius but a stroke of 7 against 4, which hides the white
            // completely where it has passed.
            arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f,
                               juce::MathConstants<float>::twoPi * progress, true);
            g.setColour (colours::accentBright);
            g.strokePath (arc,
                          juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
        // Moved right by a tenth of the radius because a triangle's weight lies a third of the way
        // from its upright side. With a radius of 41.5 its centre of gravity is then about 2
        // pixels left of the middle instead of about 6.
        const auto triangle =
            Rectangle<float> (radius * 0.9f, radius * 1.0f).withCentre (centre.translated (radius * 0.1f, 0.0f));
        juce::Path play;
        play.addTriangle (triangle.getX(), triangle.getY(), triangle.getX(), triangle.getBottom(), triangle.getRight(),
                          triangle.getCentreY());
        // The play sign turns purple only in the last frame, so a finished download can be told
        // from a nearly finished one.
        g.setColour (frame >= 30 ? colours::accentBright : juce::Colours::white);
        g.fillPath (play);
    }

    // Shared by the add, empty cart and checkout buttons. The face is lit in both frames; frame 1
    // stands for pressed, which is state 2 plus a shift of 1 pixel down for the text and the cart.
    void drawPushButton (juce::Graphics& g, int width, int height, int frame, const juce::String& caption,
                         float textHeight, bool withCart)
    {
        const auto area = r (0.0f, 0.0f, (float)width, (float)height).reduced (1.0f);
        const int state = frame == 1 ? 2 : 0;
        drawButtonFace (g, area, 5.0f, state, true, colours::accentBright);
        const float dy = state == 2 ? 1.0f : 0.0f;
        auto text = area.translated (0.0f, dy);
        if (withCart)
        {
            // The icon is placed from the unshifted area and so adds dy itself, while the text
            // area already contains it.
            fillIcon (g, cartIcon(), r (area.getX() + 8.0f, area.getCentreY() - 10.0f + dy, 22.0f, 20.0f),
                      juce::Colours::white);
            // The cart covers 8 to 30 pixels from the left edge of the face, so the caption is
            // centred in what remains to the right of it.
            text = text.withTrimmedLeft (30.0f);
        }
        drawText (g, caption, text, textHeight, juce::Colours::white, 4, juce::Justification::centred, true, 0.1f);
    }
} // namespace

void addStorePictures (std::vector<PictureSpec>& pictures)
{
    struct PageSize
    {
        const char* name;
        int width, height;
        float scale;
    };
    // Width and height are the page's 1951 x 950 times the scale, rounded up to whole pixels: 1951
    // * 0.75 = 1463.25 gives 1464, and 950 * 0.75 = 712.5 gives 713. If the page size changes, all
    // three rows have to be worked out again.
    static constexpr PageSize kPages[] = {{"store_page_50.png", 976, 475, 0.5f},
                                          {"store_page_75.png", 1464, 713, 0.75f},
                                          {"store_page_100.png", 1951, 950, 1.0f}};
    for (const auto& page : kPages)
        addPicture (pictures, page.name, page.width, page.height, 1,
                    [scale = page.scale] (juce::Graphics& g, int, int, int)
                    {
                        // Must come before drawPage. The page is drawn anew at each scale instead
                        // of shrinking a finished picture, so text and edges are rendered for
                        // their final size; x 640 on the page lands on 320 in the half size
                        // picture.
                        g.addTransform (juce::AffineTransform::scale (scale));
                        drawPage (g);
                    });

    addPicture (pictures, "store_list_view.png", kViewWidth, kViewHeight, 1,
                [] (juce::Graphics& g, int, int, int) { drawListView (g); });
    addPicture (pictures, "store_cabinet_view.png", kViewWidth, kViewHeight, 1,
                [] (juce::Graphics& g, int, int, int) { drawCabinetView (g); });
    addPicture (pictures, "store_band.png", 335, 33, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawBand (g, w, h); });
    addPicture (pictures, "store_star.png", 28, 26, 1,
                [] (juce::Graphics& g, int, int w, int h)
                { drawStar (g, w, h, colours::accentBright.brighter (0.3f)); });
    addPicture (pictures, "store_star_filled.png", 28, 26, 1,
                [] (juce::Graphics& g, int, int w, int h) { drawStar (g, w, h, colours::amber); });
    // The size given is that of one frame; 31 frames of 95 pixels make the 2945 pixel height
    // listed for the finished file.
    addPicture (pictures, "store_try_button.png", 103, 95, 31,
                [] (juce::Graphics& g, int frame, int w, int h) { drawTryFrame (g, frame, w, h); });

    addPicture (pictures, "store_bought_mark.png", 22, 28, 1,
                [] (juce::Graphics& g, int, int w, int h)
                {
                    // The box keeps a fixed height of 18 and is centred in the picture, at y 5 to
                    // 23 of 28. The space above it is needed by the tick.
                    const auto box = r (2.0f, (float)h / 2.0f - 9.0f, (float)w - 4.0f, 18.0f);
                    g.setColour (Colour (0xff4ab2c5));
                    g.drawRoundedRectangle (box, 3.0f, 2.0f);
                    juce::Path tick;
                    tick.startNewSubPath (box.getX() + 4.0f, box.getCentreY());
                    tick.lineTo (box.getCentreX() - 1.0f, box.getBottom() - 4.0f);
                    // The long stroke of the tick ends outside the box, 1 pixel beyond its right
                    // side and 3 above its top, at (21, 2) in the 22 x 28 picture.
                    tick.lineTo (box.getRight() + 1.0f, box.getY() - 3.0f);
                    g.strokePath (
                        tick, juce::PathStrokeType (2.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
                });
    addPicture (
        pictures, "store_in_cart_mark.png", 24, 28, 1,
        [] (juce::Graphics& g, int, int w, int h)
        { fillIcon (g, cartIcon(), r (1.0f, (float)h / 2.0f - 10.0f, (float)w - 2.0f, 20.0f), Colour (0xff8260b4)); });
    addPicture (pictures, "store_add_mark.png", 54, 30, 1,
                [] (juce::Graphics& g, int, int w, int h)
                {
                    // The label is 22 high in a 30 high picture, leaving 4 clear pixels above and
                    // below it.
                    const auto area = r (1.0f, 4.0f, (float)w - 2.0f, (float)h - 8.0f);
                    g.setColour (colours::accent);
                    g.fillRoundedRectangle (area, 4.0f);
                    g.setColour (colours::accentBright);
                    g.drawRoundedRectangle (area, 4.0f, 1.0f);
                    drawText (g, "+ ADD", area, 12.0f, juce::Colours::white, 4, juce::Justification::centred, false,
                              0.1f);
                });
    addPicture (pictures, "store_remove_button.png", 19, 19, 1,
                [] (juce::Graphics& g, int, int w, int h)
                {
                    // The margin of 1 pixel makes room for the outline, which is 1.2 thick and
                    // lies half outside the circle. The cross inside is inset by a further 5,
                    // which leaves it 7 x 7.
                    const auto area = r (1.0f, 1.0f, (float)w - 2.0f, (float)h - 2.0f);
                    g.setColour (Colour (0xff3a2f4f));
                    g.fillEllipse (area);
                    g.setColour (colours::accentBright);
                    g.drawEllipse (area, 1.2f);
                    fillIcon (g, crossIcon(), area.reduced (5.0f), juce::Colours::white, false);
                });

    addPicture (pictures, "store_add_button.png", 119, 30, 2,
                [] (juce::Graphics& g, int frame, int w, int h)
                { drawPushButton (g, w, h, frame, "ADD TO CART", 12.0f, false); });
    addPicture (pictures, "store_empty_cart_button.png", 111, 32, 2,
                [] (juce::Graphics& g, int frame, int w, int h)
                { drawPushButton (g, w, h, frame, "EMPTY CART", 12.0f, false); });
    // The only one of the three push buttons with the cart icon, so its caption sits to the right
    // of the middle.
    addPicture (pictures, "store_checkout_button.png", 113, 67, 2,
                [] (juce::Graphics& g, int frame, int w, int h)
                { drawPushButton (g, w, h, frame, "CHECK OUT", 12.0f, true); });
}
} // namespace editorpictures
