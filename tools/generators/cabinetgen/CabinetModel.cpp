#include "cabinetgen/CabinetModel.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace cabinetgen
{
namespace
{
    // The time (in samples) at which a path of length zero would arrive. The
    // impulse computation reads a block from sample 90 on, so every impulse
    // starts a little after that.
    constexpr double kOnset = 100.0;
    constexpr int kWorkLength = 4096; // filters run past the block, then the tail is faded

    constexpr double kGrilleGap = 0.03;       // grille cloth to the cone's radiating plane (m)
    constexpr double kNearestDistance = 0.01; // microphone grille to the cabinet at distance 0
    constexpr double kFarthestDistance = 0.45;
    constexpr double kConeRadiatorSize = 0.12;           // a 12-inch cone's radius (m)
    constexpr double kNearFieldSize = kConeRadiatorSize; // the smallest source the proximity effect sees
    constexpr double kFloorReflection = 0.7;             // wooden floor
    constexpr double kFloorResonance = 110.0;            // of its boards on the joists (Hz)
    constexpr double kBeamingFrequency = 2500.0;         // off-axis low-pass at 90 degrees

    // The loudest kernel-0 impulse of each microphone peaks here. The impulse
    // computation evens out loudness by the impulse's energy; at this level
    // the banks sit where that levelling still lets a distant microphone
    // sound distant.
    constexpr double kBankPeak = 0.5;

    constexpr int kFadeStart = 1400;
    constexpr int kFadeEnd = 1850;

    struct Vector3
    {
        double x, y, z;
    };

    double length (const Vector3& v)
    {
        return std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    }

    double levelAt (double dDistance, double dRadiatorSize)
    {
        return dRadiatorSize / std::sqrt (dDistance * dDistance + dRadiatorSize * dRadiatorSize);
    }

    // On the axis of a piston of radius a in a baffle the pressure of the
    // lows follows sqrt (r^2 + a^2) - r, which stays finite at the piston and
    // falls as a^2 / 2r far away: faster with distance, close up, than a
    // plain radiator of that size. Scaled to a / r far away.
    double pistonLevelAt (double dDistance, double dRadius)
    {
        return 2.0 * (std::sqrt (dDistance * dDistance + dRadius * dRadius) - dDistance) / dRadius;
    }

    double angular (double dFrequency)
    {
        return 2.0 * kPi * dFrequency;
    }

    void addButterworthFourth (FilterChain& chain, double dFrequency)
    {
        chain.push_back (Biquad::lowPass (dFrequency, 0.5412));
        chain.push_back (Biquad::lowPass (dFrequency, 1.3066));
    }

    // The speaker's response towards a point dAngle off its axis.
    FilterChain speakerChain (const CabinetModel& cabinet, double dAngle)
    {
        FilterChain chain;
        chain.push_back (Biquad::highPass (cabinet.dBoxResonance, cabinet.dBoxQ));
        for (const auto& p : cabinet.coneResponse)
            chain.push_back (Biquad::peak (p.dFrequency, p.dQ, p.dGainDb));
        const double dOnAxis = std::pow (std::cos (dAngle), 4.0);
        chain.push_back (
            Biquad::peak (cabinet.dustCap.dFrequency, cabinet.dustCap.dQ, cabinet.dustCap.dGainDb * dOnAxis));
        addButterworthFourth (chain, cabinet.dRollOff);
        chain.push_back (Biquad::lowPass (cabinet.dRollOffUpper, 0.7071));
        // Standing waves behind the cone: alternate small peaks and dips.
        double dSign = -1.0;
        for (double dMode : cabinet.interiorModes)
        {
            chain.push_back (Biquad::peak (dMode, 8.0, 1.0 * dSign));
            dSign = -dSign;
        }
        const double dBeaming = kBeamingFrequency / std::max (std::sin (dAngle), 0.05);
        if (dBeaming < 20000.0)
            chain.push_back (Biquad::lowPass (dBeaming, 0.6));
        return chain;
    }

    // A resonance added to the signal it is fed from, with a weight.
    struct WeightedMode
    {
        Biquad resonance;
        double dWeight;
    };
    using ModeSet = std::vector<WeightedMode>;

    // x + sum of the weighted resonances of x: the modes act in parallel to
    // the motion they are driven by.
    void applyModes (const ModeSet& modes, std::vector<double>& buffer)
    {
        if (modes.empty())
            return;
        std::vector<double> sum = buffer;
        for (const auto& mode : modes)
        {
            std::vector<double> part = buffer;
            mode.resonance.process (part);
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] += mode.dWeight * part[i];
        }
        buffer.swap (sum);
    }

    // The cone's bending modes as heard dAngle off its axis: a mode with n
    // nodal circles radiates lobes whose sign turns n times over a quarter
    // circle, so every place of the microphone hears its own pattern of
    // peaks and notches.
    ModeSet breakUpModes (const CabinetModel& cabinet, double dAngle)
    {
        ModeSet modes;
        for (const auto& m : cabinet.breakUpModes)
            modes.push_back ({Biquad::bandPass (m.dFrequency, m.dQ), m.dWeight * std::cos (m.iOrder * dAngle)});
        return modes;
    }

    // What the back panel radiates for the cone's motion: the enclosed air's
    // pressure follows the cone's displacement rather than its acceleration,
    // a second-order fall that the standing waves hold off up to a little
    // above the lowest of them, and rings at the axial modes. The panel
    // passes it through its mass, and its own bending modes carry the mids.
    FilterChain interiorChain (const CabinetModel& cabinet)
    {
        FilterChain chain;
        chain.push_back (Biquad::highPass (cabinet.dBoxResonance, cabinet.dBoxQ));
        chain.push_back (Biquad::lowPass (cabinet.interiorModes.front() * 2.5, 0.7));
        double dGain = 6.0;
        for (double dMode : cabinet.interiorModes)
        {
            chain.push_back (Biquad::peak (dMode, 6.0, dGain));
            dGain = std::max (2.0, dGain - 1.5);
        }
        for (const auto& p : cabinet.panelModes)
            chain.push_back (Biquad::peak (p.dFrequency, p.dQ, p.dGainDb));
        const double dMass = angular (900.0);
        chain.push_back (Biquad::firstOrder (0.0, dMass, dMass));
        return chain;
    }

    // The microphone's first-order capsule for one arrival: pressure share p,
    // gradient share weighted by the arrival angle. The diaphragm is held by
    // its suspension, so below the capsule's resonance w0 the whole capsule
    // rolls off, (p + g) s / (s + w0), far away; close to a source the
    // gradient part's near-field (proximity) rise, g (c / r) / (s + w0), fills
    // that in and lifts the lows. The distance r is that of a radiator of the
    // source's size, at least kNearFieldSize.
    Biquad capsuleSection (const MicrophoneModel& microphone, double dCosArrival, double dDistance, double dSourceSize)
    {
        const double p = microphone.dPressureShare;
        const double dGradient = (1.0 - p) * dCosArrival;
        const double dCorner = angular (microphone.dCapsuleCorner);
        const double dSize = std::max (dSourceSize, kNearFieldSize);
        const double dNearField = kSpeedOfSound / std::sqrt (dDistance * dDistance + dSize * dSize);
        return Biquad::firstOrder (p + dGradient, dGradient * dNearField, dCorner);
    }

    // Below the frequency whose wavelength spans the baffle the front no
    // longer holds the sound in the half space before it: in the far field the
    // lows spread into the whole space and lose up to 6 dB, close to the cone
    // its near field is untouched. A first-order shelf whose depth grows with
    // the distance against that to the nearest edge, where the lows bend away.
    Biquad baffleStep (const CabinetModel& cabinet, double dDistance)
    {
        const double dLowGain = 1.0 - 0.5 * dDistance / (dDistance + cabinet.dSideEdge);
        const double dCorner = angular (kSpeedOfSound / (kPi * cabinet.dBaffleWidth));
        return Biquad::firstOrder (1.0, dLowGain * dCorner, dCorner);
    }

    struct Path
    {
        Vector3 source;
        double dExtraLength; // travelled before the source point (diffraction)
        double dLevel;       // polarity and losses
        double dRadiatorSize;
        bool bPiston = false; // a cone in the baffle rather than a panel or an edge
        FilterChain chain;    // everything before the microphone
        ModeSet modes;        // resonances in parallel to the chain's input
    };

    void addPath (std::vector<double>& sum, const Path& path, const Vector3& microphonePosition,
                  const MicrophoneModel& microphone)
    {
        const Vector3 v{microphonePosition.x - path.source.x, microphonePosition.y - path.source.y,
                        microphonePosition.z - path.source.z};
        const double dDirect = length (v);
        const double dTotal = dDirect + path.dExtraLength;
        // The microphone is aimed straight at the cabinet: arrivals come in at
        // the angle the path leaves the cabinet's face.
        const double dCosArrival = v.z / dDirect;

        std::vector<double> buffer ((size_t)kWorkLength, 0.0);
        addBandLimitedImpulse (buffer, kOnset + dTotal / kSpeedOfSound * kSampleRate,
                               path.dLevel * (path.bPiston ? pistonLevelAt (dTotal, path.dRadiatorSize)
                                                           : levelAt (dTotal, path.dRadiatorSize)));
        applyModes (path.modes, buffer);
        applyChain (path.chain, buffer);
        capsuleSection (microphone, dCosArrival, dTotal, path.dRadiatorSize).process (buffer);
        for (size_t i = 0; i < buffer.size(); ++i)
            sum[i] += buffer[i];
    }

    double distanceOfCorner (int corner)
    {
        return corner < 2 ? 1.0 : 0.0;
    }
    double centreOfCorner (int corner)
    {
        return (corner % 2) == 1 ? 1.0 : 0.0;
    }

    std::vector<double> frontImpulse (const CabinetModel& cabinet, const MicrophoneModel& microphone, double dDistance,
                                      double dCentre)
    {
        const double dGrille = kNearestDistance + (kFarthestDistance - kNearestDistance) * dDistance;
        const double dSideways = dCentre * (0.11 + 0.30 * dDistance);
        const Vector3 microphonePosition{-dSideways, 0.0, kGrilleGap + dGrille + microphone.dCapsuleSetBack};

        std::vector<double> sum ((size_t)kWorkLength, 0.0);
        for (const auto& speaker : cabinet.speakers)
            for (int image = 0; image < 2; ++image)
            {
                Path path;
                path.source = {speaker.dX, image == 0 ? speaker.dY : -2.0 * cabinet.dFloorHeight - speaker.dY, 0.0};
                path.dExtraLength = 0.0;
                path.dLevel = image == 0 ? 1.0 : kFloorReflection;
                path.dRadiatorSize = kConeRadiatorSize;
                path.bPiston = true;
                const Vector3 v{microphonePosition.x - path.source.x, microphonePosition.y - path.source.y,
                                microphonePosition.z};
                const double dAngle = std::acos (v.z / length (v));
                path.chain = speakerChain (cabinet, dAngle);
                path.modes = breakUpModes (cabinet, dAngle);
                path.chain.push_back (baffleStep (cabinet, length (v)));
                if (image == 1)
                {
                    // The boards give under the lows: a wooden floor on joists
                    // is a membrane absorber round its own resonance.
                    path.chain.push_back (Biquad::peak (kFloorResonance, 0.5, -14.0));
                    path.chain.push_back (Biquad::lowPass (5000.0, 0.5));
                }
                addPath (sum, path, microphonePosition, microphone);
            }
        applyChain (microphone.response, sum);
        return sum;
    }

    std::vector<double> backImpulse (const CabinetModel& cabinet, const MicrophoneModel& microphone, double dDistance,
                                     double dCentre)
    {
        const double dPanelDistance = kNearestDistance + (kFarthestDistance - kNearestDistance) * dDistance;
        const double dSideways = dCentre * (0.11 + 0.30 * dDistance);
        const Vector3 microphonePosition{dSideways, 0.0, dPanelDistance + microphone.dCapsuleSetBack};

        std::vector<double> sum ((size_t)kWorkLength, 0.0);

        Path behindSpeaker;
        behindSpeaker.source = {0.0, 0.0, 0.0};
        behindSpeaker.dExtraLength = 0.0;
        behindSpeaker.dLevel = -0.9;
        behindSpeaker.dRadiatorSize = 0.2;
        behindSpeaker.chain = interiorChain (cabinet);
        addPath (sum, behindSpeaker, microphonePosition, microphone);

        Path panelCentre;
        panelCentre.source = {cabinet.panelCentre.dX, cabinet.panelCentre.dY, 0.0};
        panelCentre.dExtraLength = 0.0;
        panelCentre.dLevel = -0.7;
        panelCentre.dRadiatorSize = 0.25;
        panelCentre.chain = interiorChain (cabinet);
        panelCentre.chain.push_back (Biquad::peak (cabinet.dPanelResonance, 2.0, 4.0));
        addPath (sum, panelCentre, microphonePosition, microphone);

        // The front sound bending round the nearest side of the cabinet.
        Path aroundSide;
        aroundSide.source = {-cabinet.dSideEdge, 0.0, 0.0};
        aroundSide.dExtraLength = cabinet.dSideEdge + cabinet.dDepth;
        aroundSide.dLevel = 0.3;
        aroundSide.dRadiatorSize = kConeRadiatorSize;
        aroundSide.chain = speakerChain (cabinet, 80.0 * kPi / 180.0);
        aroundSide.chain.push_back (Biquad::lowPass (350.0, 0.5));
        addPath (sum, aroundSide, microphonePosition, microphone);

        applyChain (microphone.response, sum);
        return sum;
    }

    // The overload kernels from the linear one (see the header).
    std::vector<double> overloadKernel (const CabinetModel& cabinet, const std::vector<double>& linear, int kernel)
    {
        std::vector<double> result = linear;
        if (kernel == 1)
        {
            Biquad::highPass (120.0, 0.7071).process (result);
            Biquad::peak (2600.0, 1.0, 6.0).process (result);
            for (double& x : result)
                x *= 0.45 * cabinet.dExcursion;
            return result;
        }
        std::vector<double> compression = linear;
        Biquad::lowPass (450.0, 0.7071).process (compression);
        std::vector<double> buzz = linear;
        Biquad::bandPass (3200.0, 1.2).process (buzz);
        const double dScale = cabinet.dExcursion * cabinet.dExcursion;
        for (size_t i = 0; i < result.size(); ++i)
            result[i] = dScale * (-0.8 * compression[i] + 0.35 * buzz[i]);
        return result;
    }

    void fadeAndCut (std::vector<double>& impulse)
    {
        for (int i = kFadeStart; i < kFadeEnd; ++i)
            impulse[(size_t)i] *= 0.5 * (1.0 + std::cos (kPi * (i - kFadeStart) / (double)(kFadeEnd - kFadeStart)));
        impulse.resize ((size_t)kBlockSamples);
        std::fill (impulse.begin() + kFadeEnd, impulse.end(), 0.0);
    }

    MicrophoneModel makeMicrophone (const char* pName, double dPressureShare, double dCapsuleCorner,
                                    double dCapsuleSetBack, FilterChain response)
    {
        return {pName, dPressureShare, dCapsuleCorner, dCapsuleSetBack, std::move (response)};
    }

    std::vector<MicrophoneModel> makeMicrophones()
    {
        using B = Biquad;
        std::vector<MicrophoneModel> mics;
        // The capsules' top end follows from how each diaphragm moves. A
        // condenser's light, stretched diaphragm is stiffness-controlled up to
        // its resonance near 10 kHz, and its large head builds up pressure in
        // front of it once the wavelength nears its size: it is the
        // brightest. A moving coil's heavier diaphragm is mass-controlled:
        // the cavity before it gives a presence peak, then the coil's mass
        // rolls the highs off. A ribbon hears the pressure difference between
        // its two faces, which falls once the path round the ribbon nears a
        // half wavelength: the darkest.
        //
        // A large-diaphragm tube condenser: warm low mids, a soft lift on top.
        mics.push_back (
            makeMicrophone ("Vozerurere", 0.5, 120.0, 0.02,
                            {B::highPass (25.0, 0.7071), B::peak (200.0, 0.8, 1.5), B::peak (800.0, 1.0, -1.0),
                             B::highShelf (3500.0, 5.0), B::peak (10000.0, 1.2, 3.0), B::lowPass (19000.0, 0.7071)}));
        // A large-diaphragm condenser: flat, with its broad lift round 8.5 kHz.
        mics.push_back (makeMicrophone ("Cnd 87", 0.5, 120.0, 0.02,
                                        {B::highPass (30.0, 0.7071), B::highShelf (3500.0, 6.0),
                                         B::peak (8500.0, 1.0, 4.0), B::lowPass (20000.0, 0.7071)}));
        // A figure-of-eight ribbon: strong proximity effect, soft highs.
        mics.push_back (
            makeMicrophone ("Rbn 121", 0.0, 30.0, 0.025,
                            {B::highPass (22.0, 0.7071), B::lowPass (6500.0, 0.6), B::lowPass (14000.0, 0.7071)}));
        // A hypercardioid ribbon: brighter, a fuller low mid.
        mics.push_back (
            makeMicrophone ("Rbn 160", 0.25, 90.0, 0.02,
                            {B::highPass (30.0, 0.7071), B::peak (300.0, 0.9, 1.5), B::peak (2800.0, 1.5, 1.5),
                             B::lowPass (6500.0, 0.6), B::lowPass (11000.0, 0.7071)}));
        // A large dynamic, supercardioid: forward mids and presence.
        mics.push_back (makeMicrophone ("Dyn 421", 0.37, 150.0, 0.015,
                                        {B::highPass (45.0, 0.7071), B::peak (1100.0, 0.8, 2.0),
                                         B::peak (4800.0, 2.0, 3.0), B::lowPass (9000.0, 0.8)}));
        // A small dynamic cardioid: thin far away, a strong presence peak.
        mics.push_back (makeMicrophone ("Dyn 57", 0.5, 180.0, 0.012,
                                        {B::highPass (50.0, 0.7071), B::peak (2400.0, 2.0, 1.0),
                                         B::peak (5200.0, 1.8, 4.0), B::lowPass (8000.0, 0.8)}));
        // A large-diaphragm dynamic for bass: lows, scooped mids, presence.
        mics.push_back (
            makeMicrophone ("Dyn Bass20", 0.5, 60.0, 0.02,
                            {B::highPass (25.0, 0.7071), B::lowShelf (110.0, 2.0), B::peak (800.0, 0.9, -3.0),
                             B::peak (4000.0, 1.5, 3.0), B::lowPass (9000.0, 0.7071)}));
        // A kick-drum dynamic: a low resonance, deeply scooped mids, an attack peak.
        mics.push_back (
            makeMicrophone ("Dyn Bass52", 0.5, 65.0, 0.025,
                            {B::highPass (25.0, 0.7071), B::peak (95.0, 1.2, 3.0), B::peak (1900.0, 0.7, -6.0),
                             B::peak (4300.0, 1.6, 4.0), B::lowPass (8500.0, 0.7071)}));
        return mics;
    }
} // namespace

// The closed 4x12: four speakers 36.5 cm apart, the lower left one miked, a
// large box (resonance 92 Hz), speakers with a mid hump and a dark top.
const CabinetModel& caldoraModel()
{
    static const CabinetModel model = []
    {
        CabinetModel m;
        m.sName = "Caldora";
        m.speakers = {{0.0, 0.0}, {0.365, 0.0}, {0.0, 0.365}, {0.365, 0.365}};
        m.dFloorHeight = 0.24;
        m.dSideEdge = 0.20;
        m.dDepth = 0.36;
        m.panelCentre = {0.18, 0.18};
        m.dBoxResonance = 92.0;
        m.dBoxQ = 1.05;
        m.coneResponse = {{250.0, 1.0, 1.0}};
        // The surround's anti-resonance near 1 kHz, then modes crowding round
        // 2 kHz (the mid hump) and thinning out towards the roll-off.
        m.breakUpModes = {{1050.0, 9.0, -0.5, 1},  {1420.0, 12.0, 0.75, 1}, {1780.0, 10.0, 1.0, 2},
                          {2150.0, 14.0, -0.6, 2}, {2450.0, 11.0, 1.1, 2},  {2900.0, 16.0, -0.65, 3},
                          {3300.0, 12.0, 1.1, 3},  {3800.0, 18.0, -0.7, 3}, {4350.0, 14.0, 0.9, 4},
                          {4800.0, 20.0, -0.6, 4}};
        m.dustCap = {4200.0, 3.0, 3.0};
        m.dRollOff = 4200.0;
        m.dRollOffUpper = 6000.0;
        m.interiorModes = {245.0, 490.0, 572.0, 735.0}; // 70 x 70 x 30 cm inside
        m.dPanelResonance = 125.0;
        m.panelModes = {{380.0, 5.0, 4.0}, {640.0, 6.0, 5.0}, {1020.0, 7.0, 4.0}};
        m.dExcursion = 0.7;
        m.dBaffleWidth = 0.76;
        return m;
    }();
    return model;
}

// The closed 2x12: two speakers 30.7 cm apart, the left one miked, a smaller
// box (resonance 112 Hz, more Q), scooped low mids and a higher presence.
const CabinetModel& morvennaModel()
{
    static const CabinetModel model = []
    {
        CabinetModel m;
        m.sName = "Morvenna";
        m.speakers = {{0.0, 0.0}, {0.307, 0.0}};
        m.dFloorHeight = 0.25;
        m.dSideEdge = 0.19;
        m.dDepth = 0.28;
        m.panelCentre = {0.15, 0.0};
        m.dBoxResonance = 112.0;
        m.dBoxQ = 1.3;
        m.coneResponse = {{500.0, 0.9, -2.0}};
        // A lighter cone: the surround's dip higher up, the strongest modes
        // between 2.7 and 4.1 kHz (the brighter presence).
        m.breakUpModes = {{1180.0, 10.0, -0.5, 1}, {1600.0, 13.0, 0.55, 1}, {1950.0, 15.0, -0.5, 2},
                          {2350.0, 11.0, 0.7, 2},  {2750.0, 13.0, 0.9, 2},  {3150.0, 17.0, -0.6, 3},
                          {3600.0, 12.0, 0.9, 3},  {4100.0, 16.0, 0.8, 3},  {4500.0, 19.0, -0.6, 4},
                          {5000.0, 15.0, 0.6, 4}};
        m.dustCap = {4800.0, 3.0, 3.0};
        m.dRollOff = 4800.0;
        m.dRollOffUpper = 6500.0;
        m.interiorModes = {260.0, 390.0, 520.0, 686.0}; // 66 x 44 x 25 cm inside
        m.dPanelResonance = 170.0;
        m.panelModes = {{450.0, 5.0, 4.0}, {760.0, 6.0, 5.0}, {1180.0, 7.0, 4.0}};
        m.dExcursion = 1.0;
        m.dBaffleWidth = 0.68;
        return m;
    }();
    return model;
}

const MicrophoneModel& microphoneModel (int slot)
{
    static const std::vector<MicrophoneModel> mics = makeMicrophones();
    return mics.at ((size_t)slot);
}

std::vector<double> computeBlockImpulse (const CabinetModel& cabinet, const MicrophoneModel& microphone, int position,
                                         int corner, int kernel)
{
    const double dDistance = distanceOfCorner (corner);
    const double dCentre = centreOfCorner (corner);
    std::vector<double> impulse = position == 1 ? frontImpulse (cabinet, microphone, dDistance, dCentre)
                                                : backImpulse (cabinet, microphone, dDistance, dCentre);
    if (kernel > 0)
        impulse = overloadKernel (cabinet, impulse, kernel);
    fadeAndCut (impulse);
    return impulse;
}

std::vector<std::vector<double>> computeBank (const CabinetModel& cabinet)
{
    constexpr int kBlocksPerMicrophone = 24;
    std::vector<std::vector<double>> blocks ((size_t)(kNumMicrophones * kBlocksPerMicrophone));
    for (int mic = 0; mic < kNumMicrophones; ++mic)
    {
        double dPeak = 0.0;
        for (int position = 0; position < 2; ++position)
            for (int corner = 0; corner < 4; ++corner)
                for (int kernel = 0; kernel < 3; ++kernel)
                {
                    auto& block = blocks[(size_t)(mic * 24 + position * 12 + corner * 3 + kernel)];
                    block = computeBlockImpulse (cabinet, microphoneModel (mic), position, corner, kernel);
                    if (kernel == 0)
                        for (double x : block)
                            dPeak = std::max (dPeak, std::abs (x));
                }
        const double dScale = kBankPeak / dPeak;
        for (int b = 0; b < kBlocksPerMicrophone; ++b)
            for (double& x : blocks[(size_t)(mic * kBlocksPerMicrophone + b)])
            {
                x *= dScale;
                if (std::abs (x) >= 0.999)
                    throw std::runtime_error (cabinet.sName + ": an overload kernel of " + microphoneModel (mic).sName +
                                              " would clip");
            }
    }
    return blocks;
}
} // namespace cabinetgen
