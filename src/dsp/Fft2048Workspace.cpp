#include "dsp/Fft2048Workspace.h"

#include "core/SharedHelpers.h"

Fft2048Workspace::Fft2048Workspace() : mFft (kSize)
{
    allocFloatBuffer (mpBuffer, kSize);
}

Fft2048Workspace::~Fft2048Workspace()
{
    freeFloatBuffer (mpBuffer);
}

void inverseFft2048 (Fft2048Workspace& workspace, const float* spectrum, float* output) noexcept
{
    workspace.getFft().inverseTransform (spectrum, output);
}
