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
