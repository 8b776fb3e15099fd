#include "dsp/VandrelPreviewSimuHP.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "cabinets/ImpulseReadyMessage.h"
#include "cabinets/PreviewImpulseThread.h"
#include "core/Logging.h"
#include "core/ParameterTables.h"
#include "dsp/FftSetBySize.h"

VandrelPreviewSimuHP::VandrelPreviewSimuHP (const RelaxedFloat* previewValues)
{
    for (int c = 0; c < kMaxOutputs; ++c)
        mpOutputs[c] =
            std::make_unique<VandrelSimulationHP> (nullptr, previewValues, c, VandrelSimulationHP::Role::previewOutput);
    mpImpulseThread = std::make_unique<PreviewImpulseThread> (*this, [this] { return (double)miSampleRate.load(); });
}

VandrelPreviewSimuHP::~VandrelPreviewSimuHP()
{
    // The thread first: a delivery under way finishes before the outputs go.
    mpImpulseThread.reset();
}

VandrelSimulationHP* VandrelPreviewSimuHP::getOutput (int c) const noexcept
{
    return juce::isPositiveAndBelow (c, kMaxOutputs) ? mpOutputs[c].get() : nullptr;
}

namespace
{
// A delivery holds the lock for microseconds; a polled try keeps the wait
// bounded without a timed mutex.
bool lockWithin (std::mutex& lock, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);
    while (!lock.try_lock())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }
    return true;
}
} // namespace

//==============================================================================
void VandrelPreviewSimuHP::setBlockSizeAndRate (int hostBlockSize, double hostSampleRate, int numOutputs)
{
    const std::lock_guard<std::mutex> setup (mSetupLock);
    miPendingBlockSize = hostBlockSize;
    miPendingSampleRate = (int)hostSampleRate;
    miPendingOutputs = juce::jlimit (1, kMaxOutputs, numOutputs);
}

void VandrelPreviewSimuHP::updateAllParameters()
{
    {
        // No cabinet is selected by a value: the outputs only read their miking values.
        const std::lock_guard<std::mutex> setup (mSetupLock);
        for (auto& output : mpOutputs)
            output->updateAllParameters();
    }
    prepare();
}

void VandrelPreviewSimuHP::prepare()
{
    const std::lock_guard<std::mutex> setup (mSetupLock);
    const int n = VandrelSimulationHP::fftSizeForBlock (miPendingBlockSize, miPendingSampleRate);
    {
        // A delivery under way ends within microseconds; one that does not
        // (a thread held up) leaves the outputs as they were, unprepared.
        if (!lockWithin (mDeliveryLock, kThreadWaitMs))
        {
            writeLogAlways (gsLogText, "Preview Impulse Thread :: busy, the preview is not prepared");
            miFftSize = 0;
            return;
        }
        const std::lock_guard<std::mutex> delivering (mDeliveryLock, std::adopt_lock);
        miBlockSize = miPendingBlockSize;
        miSampleRate = miPendingSampleRate;
        miNumOutputs = miPendingOutputs;
        releasePair (miPublishedPair.exchange (kNoPair));
        // An output beyond the count is left as it is and not used.
        bool ok = true;
        for (int c = 0; c < miPendingOutputs; ++c)
        {
            auto& output = *mpOutputs[c];
            output.setBlockSizeAndRate (miPendingBlockSize, miPendingSampleRate);
            output.prepare();
            ok = ok && output.getFftSize() == n;
        }
        miFftSize = ok ? n : 0;
    }
    if (miFftSize == 0)
        return;

    if (ensureThreadAtFftSize() && getCabinetName().isNotEmpty())
    {
        mpOutputs[0]->copyParametersToThread (*mpImpulseThread);
        mpImpulseThread->postRequest();
    }
}

bool VandrelPreviewSimuHP::ensureThreadAtFftSize()
{
    auto& thread = *mpImpulseThread;
    const int n = miFftSize;
    if (thread.isThreadRunning() && thread.getFftSize() == n)
        return true;
    // A computation stops at its next check; one that does not in time is
    // left to end on its own, and the next request tries again.
    if (thread.setFftSizeWithin (n, kThreadWaitMs))
        return true;
    writeLogAlways (gsLogText, "Preview Impulse Thread :: did not stop in time, its impulse follows later");
    return false;
}

//==============================================================================
bool VandrelPreviewSimuHP::needsNewImpulse (int descriptor) noexcept
{
    return descriptor >= kDescMikingMicrophone && descriptor <= kDescMikingOverload && descriptor != kDescMikingCabinet;
}

void VandrelPreviewSimuHP::parameterChanged (int descriptor)
{
    if (descriptor < kDescMikingOnOff || descriptor > kDescMikingDryWet || descriptor == kDescMikingCabinet)
        return;
    const std::lock_guard<std::mutex> setup (mSetupLock);
    for (auto& output : mpOutputs)
        output->parameterChanged (descriptor);
}

void VandrelPreviewSimuHP::setCabinet (const CabinetDescription& cabinet)
{
    {
        // Output 0 keeps the record the thread is given.
        const std::lock_guard<std::mutex> setup (mSetupLock);
        if (cabinet.CabName == mpOutputs[0]->getCabinetName())
            return;
        mpOutputs[0]->setCabinet (cabinet);
    }
    requestImpulse();
}

CabinetDescription VandrelPreviewSimuHP::getCabinet() const
{
    return mpOutputs[0]->getCabinet();
}

juce::String VandrelPreviewSimuHP::getCabinetName() const
{
    return mpOutputs[0]->getCabinetName();
}

void VandrelPreviewSimuHP::requestImpulse()
{
    const std::lock_guard<std::mutex> setup (mSetupLock);
    if (miBlockSize == 0 || miFftSize == 0 || !ensureThreadAtFftSize())
        return;
    // Every field is written under the thread's lock, and the post copies
    // them all under it: a request waiting is replaced by this one.
    mpOutputs[0]->copyParametersToThread (*mpImpulseThread);
    mpImpulseThread->postRequest();
}

//==============================================================================
void VandrelPreviewSimuHP::process (juce::AudioBuffer<float>& buffer, int numSamples)
{
    const int n = std::min (numSamples, buffer.getNumSamples());
    const int outputs = miNumOutputs.load (std::memory_order_relaxed);
    if (miFftSize.load (std::memory_order_relaxed) == 0 || n <= 0)
        return;

    // A published pair goes to every output in this block, convolved or not.
    const int pair = miPublishedPair.exchange (kNoPair, std::memory_order_acq_rel);
    if (pair != kNoPair)
        for (int c = 0; c < outputs; ++c)
            mpOutputs[c]->receiveBank (bankOf (pair, c));

    const int d = FftSetBySize::fftSizeFor (std::min (n, 1 << 28) + VandrelSimulationHP::kImpulseLength);
    const int sizeIndex = FftSetBySize::sizeIndexOf (d);
    const int count = std::min (buffer.getNumChannels(), outputs);
    for (int c = 0; c < count; ++c)
        processConvolution (buffer.getWritePointer (c), n, c, sizeIndex, d);
}

void VandrelPreviewSimuHP::processConvolution (float* samples, int n, int c, int sizeIndex, int fftSize)
{
    if (juce::isPositiveAndBelow (c, miNumOutputs.load (std::memory_order_relaxed)))
        mpOutputs[c]->process (samples, n, fftSize, sizeIndex);
}

void VandrelPreviewSimuHP::handleMessage (const juce::Message& message)
{
    const auto* ready = dynamic_cast<const ImpulseReadyMessage*> (&message);
    if (ready == nullptr)
        return;
    const std::lock_guard<std::mutex> delivering (mDeliveryLock);
    const int outputs = miNumOutputs.load();
    int pair = 0;
    int written[kMaxOutputs] = {-1, -1};
    for (int c = 0; c < kMaxOutputs; ++c)
    {
        if (c < outputs)
        {
            // Each output drops a result made for another transform size.
            written[c] = mpOutputs[c]->writeBank (*ready);
            if (written[c] < 0)
            {
                for (int k = 0; k < c; ++k)
                    mpOutputs[k]->releaseUnheardBank (written[k]);
                return;
            }
        }
        pair |= (c < outputs ? written[c] : kNoBank) << (8 * c);
    }
    // A pair nobody took yet is replaced: its banks were never heard.
    releasePair (miPublishedPair.exchange (pair, std::memory_order_acq_rel));
    ++muDeliveries;
}

void VandrelPreviewSimuHP::releasePair (int pair) noexcept
{
    if (pair == kNoPair)
        return;
    for (int c = 0; c < kMaxOutputs; ++c)
        if (bankOf (pair, c) != kNoBank)
            mpOutputs[c]->releaseUnheardBank (bankOf (pair, c));
}
