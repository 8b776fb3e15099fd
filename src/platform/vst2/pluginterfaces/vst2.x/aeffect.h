// Forwarding header: the plug-in adapter asks for the VST 2 interface under this
// path; on this platform it comes from the free FST header (package fst-dev).
//
// FST gives the opcodes and flags it has not identified placeholder values. The
// adapter relies on some of them (bypass, tail size, latency changes, pin
// properties), so they are renamed out of FST's enums here and defined below
// with the values of the VST 2.4 ABI.
#pragma once

#define effSetBypass vandrel_fst_unknown_effSetBypass
#define effGetTailSize vandrel_fst_unknown_effGetTailSize
#define effKeysRequired vandrel_fst_unknown_effKeysRequired
#define effGetNumMidiInputChannels vandrel_fst_unknown_effGetNumMidiInputChannels
#define effGetNumMidiOutputChannels vandrel_fst_unknown_effGetNumMidiOutputChannels
#define audioMasterIOChanged vandrel_fst_unknown_audioMasterIOChanged
#define audioMasterVendorSpecific vandrel_fst_unknown_audioMasterVendorSpecific
#define audioMasterUpdateDisplay vandrel_fst_unknown_audioMasterUpdateDisplay
#define kVstPinIsActive vandrel_fst_unknown_kVstPinIsActive
#define kVstPinIsStereo vandrel_fst_unknown_kVstPinIsStereo
#define kVstPinUseSpeaker vandrel_fst_unknown_kVstPinUseSpeaker

#include <pluginterfaces/fst/aeffect.h>
#include <pluginterfaces/fst/aeffectx.h>

#undef effSetBypass
#undef effGetTailSize
#undef effKeysRequired
#undef effGetNumMidiInputChannels
#undef effGetNumMidiOutputChannels
#undef audioMasterIOChanged
#undef audioMasterVendorSpecific
#undef audioMasterUpdateDisplay
#undef kVstPinIsActive
#undef kVstPinIsStereo
#undef kVstPinUseSpeaker

#ifndef VANDREL_VST2_ABI_VALUES
#define VANDREL_VST2_ABI_VALUES
enum
{
    effSetBypass = 44,
    effGetTailSize = 52,
    effKeysRequired = 57,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79,

    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

// Host opcodes keep the type of FST's host-opcode enum, as the adapter stores them in it.
constexpr t_fstHostOpcode audioMasterIOChanged = static_cast<t_fstHostOpcode> (13);
constexpr t_fstHostOpcode audioMasterVendorSpecific = static_cast<t_fstHostOpcode> (35);
constexpr t_fstHostOpcode audioMasterUpdateDisplay = static_cast<t_fstHostOpcode> (42);
#endif
