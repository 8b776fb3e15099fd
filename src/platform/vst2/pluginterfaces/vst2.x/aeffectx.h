// The whole VST 2 interface, with its mended constants, comes from aeffect.h.
#pragma once
#include "aeffect.h"
