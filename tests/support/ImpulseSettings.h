// The microphone settings a cabinet test gives a channel, and the impulse
// request they make for a cabinet.
#pragma once

#include "cabinets/ImpulseRequest.h"

namespace CabinetFixtures
{
struct ImpulseSettings
{
    int microphone = 0;
    int position = 1; // front
    float distance = 1.0f;
    float centre = 0.0f;
    float phasmir = 0.0f;
    float overload = 0.5f;
};

inline ImpulseRequest makeImpulseRequest (const ImpulseSettings& s, const CabinetDescription& cabinet)
{
    ImpulseRequest request;
    request.mCabinet = cabinet;
    request.miMicrophone = s.microphone;
    request.miPosition = s.position;
    request.mfDistance = s.distance;
    request.mfCenter = s.centre;
    request.mfPhasmir = s.phasmir;
    request.setOverload (s.overload);
    return request;
}
} // namespace CabinetFixtures
