// The two cabinets that are part of the plug-in itself, Caldora (a closed
// 4x12 guitar cabinet) and Morvenna (a closed 2x12 guitar cabinet). Their
// records are built by VandrelProcess::makeBuiltInCabinet.
#pragma once

constexpr const char* kBuiltInCabinetCaldora = "Caldora";
constexpr const char* kBuiltInCabinetMorvenna = "Morvenna";
