#include "core/EventHandlers.h"

namespace
{
template <typename ListenerType>
void addUnique (juce::CriticalSection& lock, juce::Array<ListenerType*>& listeners, ListenerType* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock sl (lock);
    listeners.addIfNotAlreadyThere (listener);
}

template <typename ListenerType>
void removeFirst (juce::CriticalSection& lock, juce::Array<ListenerType*>& listeners, ListenerType* listener)
{
    const juce::ScopedLock sl (lock);
    // The array gives back storage when fewer than half its entries are used,
    // but keeps at least 8.
    listeners.removeFirstMatchingValue (listener);
}

template <typename ListenerType>
ListenerType* listenerAt (const juce::CriticalSection& lock, const juce::Array<ListenerType*>& listeners, int index)
{
    const juce::ScopedLock sl (lock);
    return juce::isPositiveAndBelow (index, listeners.size()) ? listeners.getUnchecked (index) : nullptr;
}

// Walks the list from the end, taking each entry under the lock and calling
// it outside, so that a call may change the list.
template <typename ListenerType, typename Call>
void callFromLast (const juce::CriticalSection& lock, const juce::Array<ListenerType*>& listeners, Call&& call)
{
    int count = 0;
    {
        const juce::ScopedLock sl (lock);
        count = listeners.size();
    }
    for (int i = count - 1; i >= 0; --i)
        if (auto* listener = listenerAt (lock, listeners, i))
            call (*listener);
}
} // namespace

//==============================================================================
void AsyncEventHandler::postEvent (int type, int argument)
{
    postMessage (new EventMessage (type, argument));
}

void AsyncEventHandler::addListener (Listener* listener)
{
    addUnique (mLock, mListeners, listener);
}

void AsyncEventHandler::removeListener (Listener* listener)
{
    removeFirst (mLock, mListeners, listener);
}

AsyncEventHandler::Listener* AsyncEventHandler::getListener (int index) const
{
    return listenerAt (mLock, mListeners, index);
}

int AsyncEventHandler::getNumListeners() const
{
    const juce::ScopedLock sl (mLock);
    return mListeners.size();
}

void AsyncEventHandler::handleMessage (const juce::Message& message)
{
    callFromLast (mLock, mListeners, [&message] (Listener& l) { l.eventReceived (message); });
}

//==============================================================================
void SyncEventHandler::addListener (Listener* listener)
{
    addUnique (gSyncEventHandler.mLock, gSyncEventHandler.mListeners, listener);
}

void SyncEventHandler::removeListener (Listener* listener)
{
    removeFirst (gSyncEventHandler.mLock, gSyncEventHandler.mListeners, listener);
}

SyncEventHandler::Listener* SyncEventHandler::getListener (int index)
{
    return listenerAt (gSyncEventHandler.mLock, gSyncEventHandler.mListeners, index);
}

int SyncEventHandler::getNumListeners()
{
    const juce::ScopedLock sl (gSyncEventHandler.mLock);
    return gSyncEventHandler.mListeners.size();
}

void SyncEventHandler::callListeners()
{
    callFromLast (gSyncEventHandler.mLock, gSyncEventHandler.mListeners, [] (Listener& l) { l.handleSyncEvent(); });
}
