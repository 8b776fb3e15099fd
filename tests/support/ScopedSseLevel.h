// Forces giSseLevel for the life of the object and restores the previous level
// afterwards, so a test can run the plain (non-vectorised) paths on a machine
// that has SSE2.
#pragma once

#include "core/SharedHelpers.h"

class ScopedSseLevel
{
public:
    explicit ScopedSseLevel (int level) : miSavedLevel (giSseLevel) { giSseLevel = level; }
    ~ScopedSseLevel() { giSseLevel = miSavedLevel; }

    ScopedSseLevel (const ScopedSseLevel&) = delete;
    ScopedSseLevel& operator= (const ScopedSseLevel&) = delete;

private:
    int miSavedLevel;
};

// Forces gbAvxAvailable off (or back to what the processor has) for the life
// of the object, so a test can run the four-wide forms on an AVX machine.
class ScopedAvx
{
public:
    explicit ScopedAvx (bool allowed) : mbSaved (gbAvxAvailable) { gbAvxAvailable = allowed && hasAvx(); }
    ~ScopedAvx() { gbAvxAvailable = mbSaved; }

    ScopedAvx (const ScopedAvx&) = delete;
    ScopedAvx& operator= (const ScopedAvx&) = delete;

private:
    bool mbSaved;
};
