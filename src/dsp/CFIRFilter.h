// The half-band FIR family: single-rate filters and the twofold resamplers
// built from them, each in a plain (_fpu) and a vectorised (_sse) form.
#pragma once

#include "dsp/CFIRFilter_Polyphase_fpu.h"
#include "dsp/CFIRFilter_Polyphase_gen.h"
#include "dsp/CFIRFilter_Polyphase_sse.h"
#include "dsp/CFIRFilter_Simplified_fpu.h"
#include "dsp/CFIRFilter_Simplified_sse.h"
#include "dsp/CFIRFilter_fpu.h"
#include "dsp/CFIRFilter_gen.h"
#include "dsp/CFIRFilter_sse.h"
#include "dsp/HalfBandTable.h"

#include <memory>

// A new resampler of the form giSseLevel selects: _sse from level 1 on, else _fpu.
std::unique_ptr<CFIRFilter_Polyphase_gen> createHalfBandResampler();
