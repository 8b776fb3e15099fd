// The built-in cabinets' pictures, drawn from a description of the cabinet's
// look: a front view (tolex box, grille cloth with the speakers showing
// through, piping, logo plate, corners), a back view (panel, screws, jack
// plate, label), a thumbnail of the front and the front on a dark background.
//
// Geometry is in pixels of the full-size 341 x 360 picture. The cabinet's
// bottom edge, height and miked speaker match the record's picture geometry
// (OffsetY, Hauteur, CrdMicX/CrdMicY and the mirrored back coordinates), so
// the microphone positioner sets the microphone on the miked speaker. Every
// shape is sampled on a fine grid per pixel, so edges are smooth and the
// output is the same on every run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cabinetgen
{
struct Colour
{
    double r, g, b;
};

struct Speaker
{
    double dX, dY, dRadius;
};

struct CabinetLook
{
    std::string sLogo;                                           // upper-case letters on the logo plate
    double dLeft = 0.0, dTop = 0.0, dRight = 0.0, dBottom = 0.0; // the box
    double dCornerRadius = 0.0;
    double dBorder = 0.0; // tolex frame around the grille
    std::vector<Speaker> speakers;
    Colour tolex{}, cloth{}, clothFleck{}, piping{}, plate{}, plateText{}, corners{};
    double dLogoX = 0.0, dLogoY = 0.0, dLogoHeight = 0.0; // centre and height of the logo plate
    bool bTopHandle = false;
    double dJackX = 0.0, dJackY = 0.0;   // centre of the back's jack plate
    double dLabelX = 0.0, dLabelY = 0.0; // centre of the back's paper label
};

struct Picture
{
    int iWidth = 0, iHeight = 0;
    std::vector<uint8_t> rgba; // 8-bit, not premultiplied, rows top to bottom
};

constexpr int kPictureWidth = 341;
constexpr int kPictureHeight = 360;
constexpr int kThumbnailWidth = 136;
constexpr int kThumbnailHeight = 144;

const CabinetLook& caldoraLook();
const CabinetLook& morvennaLook();

Picture drawFront (const CabinetLook& look);            // 341 x 360, transparent around the cabinet
Picture drawThumbnail (const CabinetLook& look);        // 136 x 144
Picture drawBack (const CabinetLook& look);             // 341 x 360, seen from behind (mirrored)
Picture drawOnDarkBackground (const CabinetLook& look); // 341 x 360, opaque
} // namespace cabinetgen
