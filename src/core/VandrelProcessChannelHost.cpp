#include "core/VandrelProcess.h"

#include "dsp/ConvolutionScratch.h"

#include <algorithm>
#include <mutex>

namespace
{
// Guards the first weak reference to a processor: its master is made on
// first use, and impulse threads of several channels may ask at once.
std::mutex gWeakReferenceLock;
} // namespace

double VandrelProcess::getHostRate() const noexcept
{
    return getSampleRate();
}

int VandrelProcess::getHostBlockSize() const noexcept
{
    return getBlockSize();
}

bool VandrelProcess::copyCabinetRecord (int c, int index, CabinetDescription& record) const
{
    return visitCabinetRecord (c, index, [&record] (const CabinetDescription& found, bool) { record = found; });
}

void VandrelProcess::cabinetSelected (int c, const CabinetDescription& record)
{
    updateCabInfo (c, record);
}

void VandrelProcess::cabinetNotFound (int c)
{
    // The cabinet menu of the selected channel shows the value again.
    postMicSlotsChanged (c);
}

void VandrelProcess::setImpulseUnavailable (int c, bool unavailable) noexcept
{
    if (juce::isPositiveAndBelow (c, kMaxChannels))
        mbImpulseUnavailable[c].store (unavailable, std::memory_order_relaxed);
}

bool VandrelProcess::isOverloadOnInAnyChannel()
{
    const int numChannels = std::min (miNumChannels, kMaxChannels);
    for (int c = 0; c < numChannels; ++c)
        if (getParameter (kDescMikingOverload + kParamsPerChannel * c) != 0.0f)
            return true;
    return false;
}

void VandrelProcess::channelImpulseUpdated (int c)
{
    // Runs later on the message thread and touches no engine; the weak
    // reference makes it a no-op once this processor is gone.
    juce::WeakReference<VandrelProcess> self;
    {
        const std::lock_guard<std::mutex> lock (gWeakReferenceLock);
        self = this;
    }
    juce::MessageManager::callAsync (
        [self, c]
        {
            if (auto* processor = self.get())
                processor->callImpulseUpdatedListeners (c);
        });
}

void VandrelProcess::ensureConvolutionScratch (int fftSize)
{
    for (const auto& scratch : mConvolutionScratches)
    {
        if (scratch->covers (fftSize))
        {
            mpConvolutionScratch = scratch.get();
            return;
        }
    }
    auto scratch = std::make_unique<ConvolutionScratch> (fftSize);
    if (!scratch->covers (fftSize))
        return; // the engines then keep their own
    mpConvolutionScratch = scratch.get();
    mConvolutionScratches.push_back (std::move (scratch));
}
