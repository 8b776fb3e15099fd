// The list of listeners of a worker or an event handler: no null entries, no
// duplicates, guarded by its own lock, so that any thread may add, remove or
// count. A call walks a snapshot taken under the lock and calls each entry
// outside it, so a listener may add or remove listeners (itself included)
// from inside its call: one removed during the walk is not called, one added
// is told next time, and nobody is told twice.
// (Unlike juce::ListenerList, it is locked and keeps both walking orders.)
#pragma once

#include <juce_core/juce_core.h>

template <typename ListenerType>
class ListenerList
{
public:
    ListenerList() = default;

    // Null and a listener already present are ignored.
    void add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;
        const juce::ScopedLock lock (mLock);
        mListeners.addIfNotAlreadyThere (listener);
    }

    // An absent listener changes nothing.
    void remove (ListenerType* listener)
    {
        const juce::ScopedLock lock (mLock);
        mListeners.removeFirstMatchingValue (listener);
    }

    // The listener at index in the order of adding, or null.
    ListenerType* get (int index) const
    {
        const juce::ScopedLock lock (mLock);
        return juce::isPositiveAndBelow (index, mListeners.size()) ? mListeners.getUnchecked (index) : nullptr;
    }

    int size() const
    {
        const juce::ScopedLock lock (mLock);
        return mListeners.size();
    }

    // call (listener&) on each listener, the first added first.
    template <typename Call>
    void callInOrder (Call&& call) const
    {
        walk (false, call);
    }

    // call (listener&) on each listener, the last added first.
    template <typename Call>
    void callFromLast (Call&& call) const
    {
        walk (true, call);
    }

private:
    bool contains (ListenerType* listener) const
    {
        const juce::ScopedLock lock (mLock);
        return mListeners.contains (listener);
    }

    template <typename Call>
    void walk (bool fromLast, Call& call) const
    {
        juce::Array<ListenerType*> snapshot;
        {
            const juce::ScopedLock lock (mLock);
            snapshot = mListeners;
        }
        const int count = snapshot.size();
        for (int i = 0; i < count; ++i)
        {
            auto* listener = snapshot.getUnchecked (fromLast ? count - 1 - i : i);
            if (contains (listener))
                call (*listener);
        }
    }

    juce::CriticalSection mLock;
    juce::Array<ListenerType*> mListeners;

    JUCE_DECLARE_NON_COPYABLE (ListenerList)
};
