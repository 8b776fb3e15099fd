// The physical model behind the two built-in cabinets' impulse banks.
//
// Every bank block is the response, at 96 kHz, of one microphone in one place
// to the speaker cabinet driven by a unit impulse. The sound reaches the
// microphone along a few paths, each a delayed, distance-scaled and filtered
// copy of the source, and the sum is shaped by the microphone:
//
// Front position (microphone at the grille, aimed straight at it):
//  - one path from every speaker of the cabinet, and one from every speaker's
//    mirror image in the floor (a wooden floor reflecting 70 %, softer in the
//    highs and, as a membrane absorber on its joists, much less round 110 Hz).
//    Each path has the delay of its length at 343 m/s and the level on the
//    axis of a piston of a 12-inch cone's radius a, sqrt (r^2 + a^2) - r,
//    which stays finite at the grille and falls as 1 / r further away;
//  - each speaker: the closed box's second-order high-pass at the resonance of
//    cone and enclosed air; the cone's bending modes between 1 and 5 kHz,
//    resonances in parallel to the piston motion that add peaks and, where
//    they run against it, notches (the surround's anti-resonance among them),
//    each heard with a weight that turns with the angle the path leaves the
//    cone at; a dust-cap peak heard only near the axis; the mass-controlled
//    roll-off of the cone above break-up (fourth order, then a further second
//    order); small ripples from the standing waves inside the box that load
//    the back of the cone; a beaming low-pass that darkens the sound the
//    further the path is off the cone's axis, so the centre of the cone is
//    brighter than its edge; and the baffle step, a loss of the lows that
//    grows with the distance as the microphone leaves the baffle's near field;
//  - each path then meets the microphone: a first-order pressure-gradient
//    capsule, share p pressure (1 omnidirectional, 1/2 cardioid, 0 figure of
//    eight) and 1 - p gradient weighted by the cosine of the arrival angle.
//    Below the capsule's resonance w0 it rolls off, (p + g) s / (s + w0); the
//    gradient part adds g (c / r) / (s + w0), the near-field (proximity) boost
//    of a source at distance r, so the lows rise close up and fall away with
//    distance. The distance used is again that of a radiator of finite size;
//  - the sum goes through the microphone's own frequency response: a
//    condenser's stiff diaphragm is the brightest above 5 kHz, a moving coil's
//    mass rolls it off after a presence peak, a ribbon's pressure difference
//    falls off earliest.
//
// Back position (microphone behind the closed back panel): the cone's rear
// wave drives the air inside the box, whose pressure follows the cone's
// displacement rather than its acceleration (a further second-order fall,
// held off up to a little above the lowest axial standing wave), rings at the
// box's axial standing waves and moves the back panel, whose mass lets the
// highs through only weakly, whose fundamental mode rings at the panel
// resonance and whose bending modes carry the mids. Displacement inwards is
// pressure outwards at the front, so the back panel radiates with inverted
// polarity. Two panel paths (behind the miked speaker and at the panel's
// centre) and the front sound that bends around the cabinet's side
// (low-passed, not inverted, longer) reach the microphone, which shapes them
// as above; the panel is a large radiator, so its proximity boost is smaller
// than a cone's. The back is thus darker, fuller in the lows and
// polarity-inverted.
//
// Corners: corner 0 distance 1 centre 0, corner 1 distance 1 centre 1,
// corner 2 distance 0 centre 0, corner 3 distance 0 centre 1. Distance 0 puts
// the microphone's grille 1 cm from the cabinet, distance 1 at 45 cm; centre
// 0 on the miked speaker's axis, centre 1 moves it sideways, out to the edge
// of the cone close up and further at a distance (the positioner draws the
// microphone moving to the left of the speaker's axis: away from the
// cabinet's middle in the front view, towards it in the back view).
//
// Overload kernels: the bank's kernels 1 and 2 are convolved with the square
// and the cube of the signal. They model the speaker's own nonlinearity: an
// asymmetric suspension gives even harmonics, filtered through the same
// paths and emphasised in the break-up region where the cone's modes make
// them heard (kernel 1); the force factor falling off with large excursions
// compresses the lows and adds odd harmonics that buzz in the upper mids
// (kernel 2, negative in the lows). Both are scaled by the excursion the
// amplifier's power gives each cone: a 4x12 shares it among four speakers,
// so each moves less and breaks up later than in a 2x12.
//
// Caldora is a closed 4x12 (box resonance 92 Hz, darker speakers whose
// bending modes crowd round 2 kHz) and Morvenna a closed 2x12 (a smaller box
// resonating at 112 Hz with more Q, speakers with scooped low mids and their
// strongest modes higher up, a brighter presence region).
#pragma once

#include <string>
#include <vector>

#include "cabinetgen/Filters.h"

namespace cabinetgen
{
constexpr int kBlockSamples = 1992;

struct Peak
{
    double dFrequency, dQ, dGainDb;
};

// One bending mode of the cone. Above the piston range the cone no longer
// moves as a whole: each mode adds its own resonance to the piston motion,
// in phase (a peak) or against it (a notch next to the peak). iOrder is the
// number of nodal circles; the further off the cone's axis a path leaves,
// the more a higher mode's lobes turn its contribution round.
struct ConeMode
{
    double dFrequency, dQ, dWeight;
    int iOrder;
};

struct SpeakerPosition
{
    double dX, dY; // m from the miked speaker's centre: x towards the cabinet's middle, y up
};

struct CabinetModel
{
    std::string sName;
    std::vector<SpeakerPosition> speakers; // the miked speaker first, at (0, 0)
    double dFloorHeight = 0.0;             // the miked speaker's centre above the floor (m)
    double dSideEdge = 0.0;                // from the miked speaker's centre to the nearest side (m)
    double dDepth = 0.0;                   // cabinet depth (m)
    SpeakerPosition panelCentre{};         // the back panel's centre, same axes

    double dBoxResonance = 0.0, dBoxQ = 0.0; // closed-box resonance of cone and enclosed air
    std::vector<Peak> coneResponse;          // the cone's broad voicing below break-up
    std::vector<ConeMode> breakUpModes;      // bending modes of cone and surround
    Peak dustCap{};
    double dRollOff = 0.0;             // fourth-order cone roll-off (Hz)
    double dRollOffUpper = 0.0;        // further second-order roll-off (Hz)
    std::vector<double> interiorModes; // axial standing waves inside the box (Hz)
    double dPanelResonance = 0.0;      // back panel's fundamental (Hz)
    std::vector<Peak> panelModes;      // the back panel's bending modes above it
    double dBaffleWidth = 0.0;         // width of the front baffle (m)
    double dExcursion = 0.0;           // cone excursion for a given drive, relative to one speaker on its own
};

struct MicrophoneModel
{
    std::string sName;
    double dPressureShare;  // 1 omnidirectional, 0.5 cardioid, 0 figure of eight
    double dCapsuleCorner;  // Hz: the gradient capsule's resonance
    double dCapsuleSetBack; // m from the microphone's grille to its diaphragm
    FilterChain response;   // the capsule's own frequency response
};

const CabinetModel& caldoraModel();
const CabinetModel& morvennaModel();

// The eight microphones, in the order of the bank header's slots.
const MicrophoneModel& microphoneModel (int slot);
constexpr int kNumMicrophones = 8;

// Unnormalised impulse of one bank block: position 1 front, 0 back; corner
// 0..3; kernel 0..2. kBlockSamples samples, faded out at the end.
std::vector<double> computeBlockImpulse (const CabinetModel& cabinet, const MicrophoneModel& microphone, int position,
                                         int corner, int kernel);

// All 192 blocks of a cabinet's bank (block index microphone * 24 +
// position * 12 + corner * 3 + kernel), scaled per microphone so that its
// loudest kernel-0 impulse peaks at 0.5; the other kernels and positions keep
// their level relative to it.
std::vector<std::vector<double>> computeBank (const CabinetModel& cabinet);
} // namespace cabinetgen
