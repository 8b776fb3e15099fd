/*
 * Draws cabinets from numbers alone: a scene function takes a point in full-size picture pixels
 * and answers the premultiplied colour and coverage there, and render samples it on a grid and
 * packs the averages into 8-bit pixels. frontAt and backAt paint in layers, from the ground shadow
 * up to the metal corners, so a solid layer replaces what lies beneath it. Box, cloth, plate and
 * handle find their edges through the signed distance of roundedRect. The public draw functions
 * choose the size, the sample count and the scene.
 */
#include "cabinetgen/CabinetPictures.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace cabinetgen
{
namespace
{
    constexpr double kPiPictures = 3.14159265358979323846;

    // Premultiplied colour with coverage.
    struct Rgba
    {
        double r = 0.0, g = 0.0, b = 0.0, a = 0.0;
    };

    // Lays the unmultiplied colour c with coverage dAlpha on top of below. With dAlpha 1 the
    // factor k is 0 and nothing of below remains, which is how the solid layers replace the
    // shadow.
    Rgba over (const Rgba& below, const Colour& c, double dAlpha)
    {
        const double k = 1.0 - dAlpha;
        return {c.r * dAlpha + below.r * k, c.g * dAlpha + below.g * k, c.b * dAlpha + below.b * k,
                dAlpha + below.a * k};
    }

    Colour scaled (const Colour& c, double f)
    {
        // The clamp matters because shading factors go above 1: a tolex channel of 0.84 with grain
        // 1.12 and light 1.1 would reach about 1.03.
        return {std::clamp (c.r * f, 0.0, 1.0), std::clamp (c.g * f, 0.0, 1.0), std::clamp (c.b * f, 0.0, 1.0)};
    }

    Colour mix (const Colour& a, const Colour& b, double t)
    {
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
    }

    // A fixed hash of two integers in 0..1, for the materials' grain.
    double hash (long i, long j)
    {
        auto h = (uint32_t)(i * 73856093L) ^ (uint32_t)(j * 19349663L);
        // The shifts fold high bits into the low 24, which alone form the result, so it is at
        // least 0 and stays below 1.
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return (double)(h & 0xffffffu) / 16777216.0;
    }

    // Signed distance to a rounded rectangle, negative inside.
    double roundedRect (double x, double y, double l, double t, double r, double b, double radius)
    {
        // qx and qy measure how far the point lies beyond the rectangle shrunk by radius, so
        // radius must not exceed half the width or height. For l = 66, r = 274 and radius 7, a
        // point at x = 280 level with the middle has qx = 110 - 97 = 13, and 13 - 7 leaves a
        // distance of 6.
        const double qx = std::abs (x - (l + r) / 2.0) - ((r - l) / 2.0 - radius);
        const double qy = std::abs (y - (t + b) / 2.0) - ((b - t) / 2.0 - radius);
        const double outside = std::hypot (std::max (qx, 0.0), std::max (qy, 0.0));
        // Within the shrunk rectangle outside is 0, and the larger of the two negative values
        // gives the depth from the nearest side.
        return outside + std::min (std::max (qx, qy), 0.0) - radius;
    }

    //==============================================================================
    // Five-by-seven letters for the logo plates, one string per row.
    struct Glyph
    {
        char c;
        const char* rows[7];
    };

    // Holds just the letters that CALDORA and MORVENNA use. A logo with another letter needs a new
    // entry here, or that letter stays blank.
    const Glyph kGlyphs[] = {
        {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
        {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
        {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
        {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
        {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
        {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
        {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
        {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
        {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
        {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    };

    bool glyphDot (char c, int column, int row)
    {
        for (const auto& glyph : kGlyphs)
            if (glyph.c == c)
                return glyph.rows[row][column] == '#';
        return false;
    }

    //==============================================================================
    struct LogoPlate
    {
        double l, t, r, b, dDot;
    };

    LogoPlate logoPlateOf (const CabinetLook& look)
    {
        const double dDot = look.dLogoHeight * 0.62 / 7.0;
        // A letter takes five dots and a gap of one, with no gap after the last. CALDORA has 7 * 6
        // - 1 = 41 dots, or 36.3 px at a plate height of 10, and the margins add 8.4 px.
        const double dTextWidth = ((double)look.sLogo.size() * 6.0 - 1.0) * dDot;
        const double dWidth = dTextWidth + 2.2 * look.dLogoHeight * 0.38;
        return {look.dLogoX - dWidth / 2.0, look.dLogoY - look.dLogoHeight / 2.0, look.dLogoX + dWidth / 2.0,
                look.dLogoY + look.dLogoHeight / 2.0, dDot};
    }

    bool logoTextAt (const CabinetLook& look, const LogoPlate& plate, double x, double y)
    {
        const double dTextWidth = ((double)look.sLogo.size() * 6.0 - 1.0) * plate.dDot;
        const double u = (x - (look.dLogoX - dTextWidth / 2.0)) / plate.dDot;
        const double v = (y - (look.dLogoY - 3.5 * plate.dDot)) / plate.dDot;
        if (u < 0.0 || v < 0.0 || v >= 7.0)
            return false;
        const auto cell = (int)std::floor (u);
        // Cell 13, for example, is column 1 of letter 2, counted from 0. Column 5 is the gap
        // between letters and must not reach the five-character rows.
        const int letter = cell / 6, column = cell % 6;
        if (letter >= (int)look.sLogo.size() || column == 5)
            return false;
        return glyphDot (look.sLogo[(size_t)letter], column, (int)std::floor (v));
    }

    // The grille cloth: a plain weave whose threads catch the light, with
    // flecks of a second yarn, darkened where the speakers and the baffle lie
    // behind it and in the shadow of the frame.
    Colour clothAt (const CabinetLook& look, double x, double y, double dInside)
    {
        constexpr double kThread = 1.5;
        const auto i = (long)std::floor (x / kThread), j = (long)std::floor (y / kThread);
        const double fx = x / kThread - (double)i, fy = y / kThread - (double)j;
        const bool bAcross = ((i + j) & 1) == 0;
        // The sine is 0 at a thread's edges and 1 along its middle, so dShade starts out between
        // 0.8 and 1.08.
        const double dProfile = std::sin (kPiPictures * (bAcross ? fy : fx));
        const Colour yarn = hash (i, j) < 0.16 ? mix (look.cloth, look.clothFleck, 0.6) : look.cloth;
        double dShade = 0.8 + 0.28 * dProfile;

        double dBehind = 0.86; // the baffle board behind the cloth
        for (const auto& s : look.speakers)
        {
            // Distance as a share of the speaker's radius. With a radius of 37 the cap ends at
            // 9.25 px, the dark ring at 10.7 and the cone at 31.8. Where speakers overlap, the
            // later one in the list wins.
            const double r = std::hypot (x - s.dX, y - s.dY) / s.dRadius;
            if (r >= 1.0)
                continue;
            // The cone's sine makes 28 whole turns round the centre, so its ribs meet without a
            // seam where atan2 jumps from pi to -pi.
            if (r < 0.25)
                dBehind = 0.7 + 0.15 * (1.0 - r / 0.25); // dust cap dome
            else if (r < 0.29)
                dBehind = 0.42;
            else if (r < 0.86)
                dBehind = 0.5 + 0.12 * r + 0.02 * std::sin (28.0 * std::atan2 (y - s.dY, x - s.dX));
            else
                dBehind = 0.4; // surround
        }
        dShade *= dBehind;
        // dInside is the depth into the cloth from its edge. The factor is 0.62 at the edge and
        // 0.81 at 2.5 px, and from 5 px on the frame's shadow is gone.
        if (dInside < 5.0)
            dShade *= 0.62 + 0.38 * dInside / 5.0;
        return scaled (yarn, dShade);
    }

    Colour tolexAt (const CabinetLook& look, double x, double y, double dBox)
    {
        const double dGrain = 0.88 + 0.24 * hash ((long)std::floor (x * 1.6), (long)std::floor (y * 1.6));
        const double dLight = 1.1 - 0.2 * (y - look.dTop) / (look.dBottom - look.dTop);
        Colour c = scaled (look.tolex, dGrain * dLight);
        // The dark rim is tested first, so the light strip along the top shows only from about 1.8
        // to 3.5 px below the edge.
        if (dBox > -1.8)
            c = scaled (c, 0.55); // the rounded edge turning away
        else if (y - look.dTop < 3.5)
            c = mix (c, {1.0, 1.0, 1.0}, 0.12);
        return c;
    }

    // Metal corner protectors on the four corners of the box, with a rivet.
    bool cornerAt (const CabinetLook& look, double x, double y, Colour& out)
    {
        const double u = std::min (x - look.dLeft, look.dRight - x);
        const double v = std::min (y - look.dTop, look.dBottom - y);
        // u and v run from the nearest corner, so one shape serves all four. The last test cuts it
        // off along a diagonal: (15, 6) belongs to the metal, (15, 15) does not. On false, out is
        // left as it was.
        if (u < 0.0 || v < 0.0 || u > 15.0 || v > 15.0 || u + v > 21.0)
            return false;
        const double dShade = 1.15 - 0.35 * (u + v) / 21.0;
        out = scaled (look.corners, dShade);
        if (std::hypot (u - 6.0, v - 6.0) < 1.6)
            out = scaled (look.corners, 0.45);
        return true;
    }

    // Paints a grip that reaches from 9 px above the box to 2 px below its top edge. The lower
    // part is hidden, because both views draw the box after it.
    bool handleAt (const CabinetLook& look, double x, double y, Colour& out)
    {
        if (!look.bTopHandle)
            return false;
        const double cx = (look.dLeft + look.dRight) / 2.0;
        const double d = roundedRect (x, y, cx - 34.0, look.dTop - 9.0, cx + 34.0, look.dTop + 2.0, 4.0);
        if (d >= 0.0)
            return false;
        const bool bCap = std::abs (x - cx) > 28.0;
        out = bCap ? Colour{0.72, 0.72, 0.74}
                   : scaled ({0.11, 0.09, 0.08}, 1.0 + 0.5 * (look.dTop - 9.0 - y + 4.0) / 9.0);
        return true;
    }

    // A flat ellipse centred 2 px below the box's bottom edge, 9 px in half-height and reaching 16
    // px past the box on each side. Coverage is 0.45 at its centre and falls with the square of 1
    // - d, so it is 0.11 at d = 0.5 and fades out at the rim without a visible edge.
    Rgba shadowUnder (const CabinetLook& look, double x, double y)
    {
        const double cx = (look.dLeft + look.dRight) / 2.0;
        const double ex = (x - cx) / ((look.dRight - look.dLeft) / 2.0 + 16.0);
        const double ey = (y - (look.dBottom + 2.0)) / 9.0;
        const double d = ex * ex + ey * ey;
        Rgba out;
        if (d < 1.0)
            out = over (out, {0.0, 0.0, 0.0}, 0.45 * (1.0 - d) * (1.0 - d));
        return out;
    }

    //==============================================================================
    Rgba frontAt (const CabinetLook& look, double x, double y)
    {
        Rgba out = shadowUnder (look, x, y);
        Colour c;
        if (handleAt (look, x, y, c))
            out = over (out, c, 1.0);

        const double dBox = roundedRect (x, y, look.dLeft, look.dTop, look.dRight, look.dBottom, look.dCornerRadius);
        // This return also clips everything below to the rounded outline, the metal corners
        // included.
        if (dBox >= 0.0)
            return out;

        const double dGrille = roundedRect (x, y, look.dLeft + look.dBorder, look.dTop + look.dBorder,
                                            look.dRight - look.dBorder, look.dBottom - look.dBorder, 3.0);
        // The piping is a ring 1.6 px wide just outside the cloth, and the tolex fills the rest of
        // the box.
        if (dGrille < 0.0)
            c = clothAt (look, x, y, -dGrille);
        else if (dGrille < 1.6)
            c = look.piping;
        else
            c = tolexAt (look, x, y, dBox);

        const LogoPlate plate = logoPlateOf (look);
        const double dPlate = roundedRect (x, y, plate.l, plate.t, plate.r, plate.b, 2.0);
        if (dPlate < 0.0)
        {
            c = logoTextAt (look, plate, x, y) ? look.plateText : scaled (look.plate, dPlate > -1.0 ? 0.7 : 1.0);
        }
        Colour corner;
        if (cornerAt (look, x, y, corner))
            c = corner;
        return over (out, c, 1.0);
    }

    // x arrives already mirrored by drawBack, so jack and label positions are given in the front's
    // coordinates. A label at x = 104 on a box from 66 to 274 appears at 340 - 104 = 236 in the
    // picture.
    Rgba backAt (const CabinetLook& look, double x, double y)
    {
        Rgba out = shadowUnder (look, x, y);
        Colour c;
        if (handleAt (look, x, y, c))
            out = over (out, c, 1.0);

        const double dBox = roundedRect (x, y, look.dLeft, look.dTop, look.dRight, look.dBottom, look.dCornerRadius);
        if (dBox >= 0.0)
            return out;

        constexpr double kInset = 10.0;
        const double pl = look.dLeft + kInset, pt = look.dTop + kInset;
        const double pr = look.dRight - kInset, pb = look.dBottom - kInset;
        const double dPanel = roundedRect (x, y, pl, pt, pr, pb, 3.0);
        c = tolexAt (look, x, y, dBox);
        if (dPanel < 0.0)
        {
            c = scaled (c, 0.9);
            if (dPanel > -1.2)
                c = scaled (c, 0.45); // the groove round the panel
        }

        // Screws round the panel, 6 px in from its edge.
        const double sl = pl + 6.0, st = pt + 6.0, sr = pr - 6.0, sb = pb - 6.0;
        // Paints into c when the sample lies on a screw head of radius 2.4. dSlot is the distance
        // from the 45 degree line through the centre, which gives a slot 0.9 px wide.
        auto screwAt = [&] (double sx, double sy)
        {
            const double d = std::hypot (x - sx, y - sy);
            if (d >= 2.4)
                return false;
            const double dSlot = std::abs ((x - sx) - (y - sy)) / std::sqrt (2.0);
            c = dSlot < 0.45 ? Colour{0.25, 0.25, 0.27} : scaled ({0.78, 0.78, 0.8}, 1.1 - 0.25 * d / 2.4);
            return true;
        };
        // Number of gaps, chosen so that the spacing is near 32 px. A row of 176 px gives 5.5,
        // which lround takes to 6, so the screws sit 29.3 px apart. The minimum of 2 keeps the
        // divisions below away from zero.
        const int iAcross = std::max (2, (int)std::lround ((sr - sl) / 32.0));
        const int iDown = std::max (2, (int)std::lround ((sb - st) / 32.0));
        for (int k = 0; k <= iAcross; ++k)
        {
            const double sx = sl + (sr - sl) * k / iAcross;
            screwAt (sx, st);
            screwAt (sx, sb);
        }
        // Starts at 1 and stops before iDown because the rows above have already set the corner
        // screws.
        for (int k = 1; k < iDown; ++k)
        {
            const double sy = st + (sb - st) * k / iDown;
            screwAt (sl, sy);
            screwAt (sr, sy);
        }

        // The jack plate with two sockets and four screws.
        const double jw = 24.0, jh = 10.0;
        if (std::abs (x - look.dJackX) < jw && std::abs (y - look.dJackY) < jh)
        {
            c = scaled ({0.74, 0.74, 0.76}, 0.92 + 0.12 * hash (0, (long)std::floor (y * 3.0)));
            if (std::abs (x - look.dJackX) > jw - 1.0 || std::abs (y - look.dJackY) > jh - 1.0)
                c = scaled (c, 0.6);
            for (double jx : {look.dJackX - 9.0, look.dJackX + 9.0})
            {
                const double d = std::hypot (x - jx, y - look.dJackY);
                if (d < 4.2)
                    c = d < 2.3 ? Colour{0.05, 0.05, 0.05} : Colour{0.86, 0.86, 0.88};
            }
            for (double fx : {-1.0, 1.0})
                for (double fy : {-1.0, 1.0})
                    if (std::hypot (x - (look.dJackX + fx * (jw - 3.5)), y - (look.dJackY + fy * (jh - 3.5))) < 1.4)
                        c = {0.35, 0.35, 0.37};
        }

        // A paper label with ruled lines.
        if (std::abs (x - look.dLabelX) < 20.0 && std::abs (y - look.dLabelY) < 9.0)
        {
            c = {0.9, 0.87, 0.78};
            const double row = y - (look.dLabelY - 9.0);
            if (std::abs (x - look.dLabelX) < 16.0 &&
                (std::abs (row - 5.0) < 0.6 || std::abs (row - 9.0) < 0.6 || std::abs (row - 13.0) < 0.6))
                c = {0.45, 0.43, 0.4};
        }

        Colour corner;
        if (cornerAt (look, x, y, corner))
            c = corner;
        return over (out, c, 1.0);
    }

    // Puts the front view over an opaque backdrop. Both are premultiplied, so front is added as it
    // is and only the backdrop is weighted by 1 - front.a; alpha comes out as 1.
    Rgba darkBackgroundAt (const CabinetLook& look, double x, double y)
    {
        const double cx = (look.dLeft + look.dRight) / 2.0, cy = (look.dTop + look.dBottom) / 2.0;
        const double dGlow = std::exp (-(std::pow (x - cx, 2.0) + std::pow (y - cy, 2.0)) / (2.0 * 130.0 * 130.0));
        const double dBase = 0.06 + 0.05 * y / kPictureHeight;
        Rgba out;
        out = over (out, {dBase + 0.1 * dGlow, dBase + 0.1 * dGlow, dBase + 0.11 * dGlow}, 1.0);
        const Rgba front = frontAt (look, x, y);
        return {front.r + out.r * (1.0 - front.a), front.g + out.g * (1.0 - front.a), front.b + out.b * (1.0 - front.a),
                front.a + out.a * (1.0 - front.a)};
    }

    // Renders a scene given in full-size picture pixels into a picture of the
    // given size, with n x n samples per pixel.
    Picture render (int iWidth, int iHeight, int n, const std::function<Rgba (double, double)>& scene)
    {
        Picture picture;
        picture.iWidth = iWidth;
        picture.iHeight = iHeight;
        picture.rgba.resize ((size_t)iWidth * (size_t)iHeight * 4);
        const double dScaleX = (double)kPictureWidth / iWidth, dScaleY = (double)kPictureHeight / iHeight;
        for (int py = 0; py < iHeight; ++py)
            for (int px = 0; px < iWidth; ++px)
            {
                Rgba sum;
                for (int sy = 0; sy < n; ++sy)
                    for (int sx = 0; sx < n; ++sx)
                    {
                        // Samples sit at the centres of the n x n sub-cells; for n = 4 these are
                        // 0.125, 0.375, 0.625 and 0.875 of a pixel. n must be at least 1, as the
                        // sums are divided by n * n.
                        const Rgba s = scene ((px + (sx + 0.5) / n) * dScaleX, (py + (sy + 0.5) / n) * dScaleY);
                        sum.r += s.r;
                        sum.g += s.g;
                        sum.b += s.b;
                        sum.a += s.a;
                    }
                const double dCount = (double)(n * n);
                const double a = sum.a / dCount;
                uint8_t* out = picture.rgba.data() + ((size_t)py * (size_t)iWidth + (size_t)px) * 4;
                // Undoes the premultiplication; a pixel without coverage becomes 0 instead of
                // dividing by zero. If half the samples are solid white and the rest empty, the
                // average is 0.5 with a = 0.5, so the colour is 255 and alpha rounds from 127.5 to
                // 128.
                auto channel = [a] (double premultiplied)
                { return (uint8_t)std::lround (std::clamp (a > 0.0 ? premultiplied / a : 0.0, 0.0, 1.0) * 255.0); };
                out[0] = channel (sum.r / dCount);
                out[1] = channel (sum.g / dCount);
                out[2] = channel (sum.b / dCount);
                out[3] = (uint8_t)std::lround (std::clamp (a, 0.0, 1.0) * 255.0);
            }
        return picture;
    }
} // namespace

// Caldora: a 4x12 of 208 px (76 cm) height standing on y = 265, black tolex,
// salt-and-pepper cloth, white piping, a gold plate. The miked lower left
// speaker is centred on (120, 200), which is (220, 200) seen from behind.
const CabinetLook& caldoraLook()
{
    static const CabinetLook look = []
    {
        CabinetLook l;
        l.sLogo = "CALDORA";
        l.dLeft = 66.0;
        l.dTop = 57.0;
        l.dRight = 274.0;
        l.dBottom = 265.0;
        l.dCornerRadius = 7.0;
        l.dBorder = 13.0;
        l.speakers = {{120.0, 104.0, 37.0}, {220.0, 104.0, 37.0}, {120.0, 200.0, 37.0}, {220.0, 200.0, 37.0}};
        l.tolex = {0.075, 0.072, 0.07};
        l.cloth = {0.5, 0.48, 0.44};
        l.clothFleck = {0.12, 0.12, 0.12};
        l.piping = {0.86, 0.85, 0.8};
        l.plate = {0.82, 0.67, 0.3};
        l.plateText = {0.08, 0.07, 0.05};
        l.corners = {0.78, 0.78, 0.8};
        l.dLogoX = 170.0;
        // The plate covers y 240.5 to 250.5, below the speakers, which end at 237, and above the
        // cloth's lower edge at 265 - 13 = 252.
        l.dLogoY = 245.5;
        l.dLogoHeight = 10.0;
        l.bTopHandle = false;
        l.dJackX = 170.0;
        l.dJackY = 90.0;
        l.dLabelX = 104.0;
        l.dLabelY = 238.0;
        return l;
    }();
    return look;
}

// Morvenna: a 2x12 of 132 px (52 cm) height standing on y = 253, cream tolex,
// oxblood cloth with gold flecks, gold piping, a black plate and a top
// handle. The miked left speaker is centred on (132, 190), (210, 190) from behind.
const CabinetLook& morvennaLook()
{
    static const CabinetLook look = []
    {
        CabinetLook l;
        l.sLogo = "MORVENNA";
        l.dLeft = 82.0;
        l.dTop = 121.0;
        l.dRight = 260.0;
        l.dBottom = 253.0;
        l.dCornerRadius = 6.0;
        l.dBorder = 12.0;
        l.speakers = {{132.0, 190.0, 33.0}, {210.0, 190.0, 33.0}};
        l.tolex = {0.84, 0.79, 0.66};
        l.cloth = {0.34, 0.13, 0.11};
        l.clothFleck = {0.62, 0.5, 0.26};
        l.piping = {0.8, 0.66, 0.32};
        l.plate = {0.1, 0.09, 0.08};
        l.plateText = {0.88, 0.84, 0.72};
        l.corners = {0.16, 0.15, 0.14};
        l.dLogoX = 171.0;
        l.dLogoY = 145.0;
        l.dLogoHeight = 9.0;
        l.bTopHandle = true;
        l.dJackX = 171.0;
        l.dJackY = 151.0;
        l.dLabelX = 116.0;
        l.dLabelY = 226.0;
        return l;
    }();
    return look;
}

Picture drawFront (const CabinetLook& look)
{
    return render (kPictureWidth, kPictureHeight, 4, [&look] (double x, double y) { return frontAt (look, x, y); });
}

Picture drawThumbnail (const CabinetLook& look)
{
    // Eight samples a side keep the spacing near 0.31 scene pixels, close to the 0.25 of the
    // full-size pictures, although each pixel spans about 2.5 scene pixels.
    return render (kThumbnailWidth, kThumbnailHeight, 8, [&look] (double x, double y) { return frontAt (look, x, y); });
}

Picture drawBack (const CabinetLook& look)
{
    // Seen from behind, left and right change places.
    const double dMirror = look.dLeft + look.dRight;
    // dMirror - x swaps the box's two sides and leaves its centre in place: with sides at 66 and
    // 274, 66 becomes 274 and 170 stays 170.
    return render (kPictureWidth, kPictureHeight, 4,
                   [&look, dMirror] (double x, double y) { return backAt (look, dMirror - x, y); });
}

Picture drawOnDarkBackground (const CabinetLook& look)
{
    return render (kPictureWidth, kPictureHeight, 4,
                   [&look] (double x, double y) { return darkBackgroundAt (look, x, y); });
}
} // namespace cabinetgen
