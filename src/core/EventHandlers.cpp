/*
 * Carries notices by two routes: a posted event waits in the message queue and reaches its own
 * handler's listeners later, while a sync call has walked the process-wide list by the time it
 * returns.
 */
#include "core/EventHandlers.h"

//==============================================================================
void AsyncEventHandler::postEvent (int type, int argument)
{
    // The message queue takes over the new object and frees it after delivery, so it must not be
    // deleted here.
    postMessage (new EventMessage (type, argument));
}

void AsyncEventHandler::addListener (Listener* listener)
{
    mListeners.add (listener);
}

void AsyncEventHandler::removeListener (Listener* listener)
{
    mListeners.remove (listener);
}

AsyncEventHandler::Listener* AsyncEventHandler::getListener (int index) const
{
    return mListeners.get (index);
}

int AsyncEventHandler::getNumListeners() const
{
    return mListeners.size();
}

void AsyncEventHandler::handleMessage (const juce::Message& message)
{
    mListeners.callFromLast ([&message] (Listener& l) { l.eventReceived (message); });
}

//==============================================================================
void SyncEventHandler::addListener (Listener* listener)
{
    // Static calls use the global object's list, so one added through any other instance lands
    // there too.
    gSyncEventHandler.mListeners.add (listener);
}

void SyncEventHandler::removeListener (Listener* listener)
{
    gSyncEventHandler.mListeners.remove (listener);
}

SyncEventHandler::Listener* SyncEventHandler::getListener (int index)
{
    return gSyncEventHandler.mListeners.get (index);
}

int SyncEventHandler::getNumListeners()
{
    return gSyncEventHandler.mListeners.size();
}

void SyncEventHandler::callListeners()
{
    gSyncEventHandler.mListeners.callFromLast ([] (Listener& l) { l.handleSyncEvent(); });
}
