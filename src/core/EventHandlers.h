// The notifications between the processor and its editors, and the record of
// the message meant for the store-preview engine.
//
// AsyncEventHandler: each processor owns one. The processor posts an
// EventMessage from any thread; the message queue delivers it later, on the
// message thread, to every subscribed editor, the last subscribed first. A
// message whose handler has gone with its processor is dropped.
//
// SyncEventHandler: one process-wide list through which an editor reaches
// every live processor at once, synchronously, on the message thread.
#pragma once

#include "core/ListenerList.h"

#include <juce_events/juce_events.h>

// Event types posted to the editors.
constexpr int kEventBrowserListsRebuilt = 2;
constexpr int kEventConnectionChanged = 3;
constexpr int kEventStoreInfoLoaded = 4;
constexpr int kEventCabinetDataReceived = 5; // argument: the channel, 20 the store preview
constexpr int kEventMicSlotsChanged = 6;
constexpr int kEventChannelCountChanged = 7;
constexpr int kEventUpdateCheckFinished = 8;

class EventMessage : public juce::Message
{
public:
    EventMessage (int eventType, int eventArgument) : type (eventType), argument (eventArgument) {}

    int type;
    int argument; // a channel index, or -1
};

//==============================================================================
class AsyncEventHandler : public juce::MessageListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // The message is an EventMessage.
        virtual void eventReceived (const juce::Message& message) = 0;
    };

    AsyncEventHandler() = default;

    // Any thread: queues an EventMessage for delivery on the message thread.
    void postEvent (int type, int argument);

    // Message thread. Null and a listener already present are ignored.
    void addListener (Listener* listener);
    // Message thread. Removes the first equal entry; an absent one changes nothing.
    void removeListener (Listener* listener);
    Listener* getListener (int index) const;
    int getNumListeners() const;

    // Delivers to every listener, last subscribed first. The lock is not held
    // during a call, so a listener may subscribe or unsubscribe from inside it;
    // one removed during the walk is skipped, one added is told next time.
    void handleMessage (const juce::Message& message) override;

private:
    ListenerList<Listener> mListeners;

    JUCE_DECLARE_NON_COPYABLE (AsyncEventHandler)
};

//==============================================================================
class SyncEventHandler
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void handleSyncEvent() = 0;
    };

    // The process-wide list (message thread for all but getListener).
    static void addListener (Listener* listener);
    static void removeListener (Listener* listener);
    static Listener* getListener (int index);
    static int getNumListeners();

    // Calls every listener, last registered first, outside the lock.
    static void callListeners();

    SyncEventHandler() = default;

private:
    ListenerList<Listener> mListeners;

    JUCE_DECLARE_NON_COPYABLE (SyncEventHandler)
};

// The process-wide list, built when the library loads.
extern SyncEventHandler gSyncEventHandler;

//==============================================================================
// The message from the store-preview impulse worker to the preview convolution
// engine. Only the record exists: nothing posts or handles it.
// Not built yet: the preview impulse worker that posts it and the preview engine that takes it.
class VandrelMessage : public juce::Message
{
public:
    explicit VandrelMessage (int messageArgument) : argument (messageArgument) {}

    int type = 0;
    int argument;
    juce::int64 value64 = 0;
};
