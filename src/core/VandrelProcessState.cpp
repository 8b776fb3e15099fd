// The host state chunk's entry points and the scopes that suspend processing
// or mark a state load.
#include "core/VandrelProcess.h"

#include "core/StateChunk.h"

//==============================================================================
juce::MemoryBlock VandrelProcess::writeExtraStateInfo()
{
    return StateChunk::writeTrailer (*this);
}

void VandrelProcess::readExtraStateInfo (const juce::MemoryBlock& trailer)
{
    StateChunk::readTrailer (*this, trailer);
}

void VandrelProcess::getStateInformation (juce::MemoryBlock& destData)
{
    StateChunk::write (*this, destData);
}

void VandrelProcess::setStateInformation (const void* data, int sizeInBytes)
{
    StateChunk::restore (*this, data, sizeInBytes);
}

ScopedSuspendProcessing::ScopedSuspendProcessing (VandrelProcess& processor) : mProcessor (processor)
{
    // JUCE holds this lock around the audio callback, so a block in progress ends before the flag
    // is read and set.
    const juce::ScopedLock lock (mProcessor.getCallbackLock());
    mbSavedSuspended = mProcessor.isSuspended();
    mProcessor.suspendProcessing (true);
}

ScopedSuspendProcessing::~ScopedSuspendProcessing()
{
    // Restoring the saved value instead of false keeps processing suspended when an inner scope
    // ends within an outer one.
    const juce::ScopedLock lock (mProcessor.getCallbackLock());
    mProcessor.suspendProcessing (mbSavedSuspended);
}

namespace
{
// One count per thread, shared by all processors, so a scope must end on the thread that began it.
thread_local int tlLoadingDepth = 0;
}

ScopedLoadingFlag::ScopedLoadingFlag (VandrelProcess& processor) : mProcessor (processor)
{
    mbSavedLoading = mProcessor.isLoadingState();
    mProcessor.setLoadingState (true);
    ++tlLoadingDepth;
}

ScopedLoadingFlag::~ScopedLoadingFlag()
{
    // Two nested scopes take the depth from 2 to 1, still loading, then to 0.
    --tlLoadingDepth;
    mProcessor.setLoadingState (mbSavedLoading);
}

// Unlike the processor's own flag, this ignores loads running on other threads.
bool ScopedLoadingFlag::isLoadingOnThisThread() noexcept
{
    return tlLoadingDepth > 0;
}
