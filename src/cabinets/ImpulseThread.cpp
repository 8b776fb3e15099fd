#include "cabinets/ImpulseThread.h"

ImpulseThread::ImpulseThread (VandrelSimulationHP* owner, const juce::String& name)
    : juce::Thread (name), mpOwner (owner)
{
    mRequests.reserve (1);
}

ImpulseThread::~ImpulseThread()
{
    stop();
}

float ImpulseThread::getKernelGain (int kernel) const
{
    return kernel >= 0 && kernel < ImpulseRequest::kNumKernels ? mFields.mfKernelGains[kernel] : 0.0f;
}

void ImpulseThread::postRequest()
{
    const std::lock_guard<std::mutex> lock (mRequestMutex);
    mRequests.clear();
    mRequests.push_back (mFields);
    mRequests.back().miSumA = 0;
    mRequests.back().miSumB = 0;
    mbRequestWaiting = true;
    mRequestCondition.notify_one();
}

void ImpulseThread::setFftSize (int fftSize)
{
    stop();
    miFftSize = fftSize;
    startThread (juce::Thread::Priority::normal);
}

bool ImpulseThread::stop (int timeoutMs)
{
    {
        const std::lock_guard<std::mutex> lock (mRequestMutex);
        signalThreadShouldExit();
        mbRequestWaiting = true;
        mRequestCondition.notify_all();
    }
    return stopThread (timeoutMs);
}

void ImpulseThread::run()
{
    juce::ignoreUnused (mpOwner);
    while (!threadShouldExit())
    {
        std::unique_lock<std::mutex> lock (mRequestMutex);
        mRequestCondition.wait (lock, [this] { return !mRequests.empty() || threadShouldExit(); });
        if (mRequests.empty())
            continue;

        // Taken and set aside: the impulse computation is not part of this form.
        mRequests.clear();
        mbRequestWaiting = false;
    }
}
