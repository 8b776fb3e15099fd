// The store preview's impulse thread: the channel thread's computation for
// the one store cabinet being previewed, whose bank the preview holds in
// memory. A record that is not such a cabinet, a wrong data size or a damaged
// block silences the preview rather than playing part of the cabinet.
// Results go straight to the preview engine's handleMessage, as a channel's
// go to its engine.
#pragma once

#include "cabinets/ImpulseThread.h"

class PreviewImpulseThread : public ImpulseThread
{
public:
    PreviewImpulseThread (juce::MessageListener& owner, std::function<double()> hostSampleRate)
        : ImpulseThread (PreviewMode{}, owner, std::move (hostSampleRate), "Preview Impulse Thread")
    {
    }

    // Stopped here, before this object's part of it is gone under a running thread.
    ~PreviewImpulseThread() override { stop(); }
};
