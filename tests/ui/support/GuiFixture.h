// The editor tests' fixture: a fresh processor in a fresh data tree on a
// 1920 x 1080 display, the message loop pumped by hand, children found by name
// or by the parameter they drive, PNG snapshots for a person to look at, and a
// host that records what the editors tell it.
//
// Modal loops: the editors run modal windows with enterModalState and a
// callback, never a blocking loop. A test opens one, pumps the loop until
// topModal() shows it, answers with answerModal (or clicks the window's
// button) and pumps again to see the callback. Code that does block in
// runModalLoop is tested with scheduleModalAnswer, set up before the call: a
// timer on the message thread (which the blocking loop keeps dispatching)
// answers the first modal window it sees, and the test fails if none came.
// A test never calls runModalLoop itself.
#pragma once

#include "support/ProcessorFixture.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace guitest
{
// What the processor told its host: gestures and value changes, in order.
class RecordingHost : public juce::AudioProcessorListener
{
public:
    struct Event
    {
        enum Kind
        {
            kChange,
            kGestureBegin,
            kGestureEnd
        };
        Kind kind = kChange;
        int index = 0;
        float value = 0.0f;
    };

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override;

    // Events may come from any thread (a host automation thread in a test).
    std::vector<Event> events() const;
    // The events of one parameter.
    std::vector<Event> eventsOf (int index) const;
    // True when every change of index lies between a begin and an end gesture of it.
    bool changesInsideGestures (int index) const;
    void clear();

private:
    void add (Event event);
    mutable juce::CriticalSection mLock;
    std::vector<Event> mEvents;
};

class GuiTest : public processortest::ProcessorTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs the message loop for ms milliseconds (timers, async updates, repaints).
    static void pumpMessages (int ms);
    // Runs the message loop until the predicate holds; false when the time ran out.
    static bool pumpUntil (const std::function<bool()>& predicate, int timeoutMs = 5000);

    // The first component below root (root included), depth first, with this
    // name and type.
    template <typename T = juce::Component>
    static T* findChild (juce::Component& root, const juce::String& name)
    {
        T* found = nullptr;
        visit (root,
               [&] (juce::Component& c)
               {
                   if (found == nullptr && c.getName() == name)
                       found = dynamic_cast<T*> (&c);
                   return found == nullptr;
               });
        return found;
    }

    // Every component below root with this type.
    template <typename T>
    static std::vector<T*> findAll (juce::Component& root)
    {
        std::vector<T*> all;
        visit (root,
               [&] (juce::Component& c)
               {
                   if (auto* t = dynamic_cast<T*> (&c))
                       all.push_back (t);
                   return true;
               });
        return all;
    }

    // The first component below root whose "NumParam" property is numParam.
    static juce::Component* findByNumParam (juce::Component& root, int numParam);

    // Paints the component (and its children) and writes it as PNG into
    // <build>/gui-snapshots/fileName; returns the image for pixel checks.
    static juce::Image snapshot (juce::Component& component, const juce::String& fileName);
    static juce::File snapshotFolder();

    // Modal windows (see the top of this file).
    static juce::Component* topModal();
    static void answerModal (int result);
    // Answers the first modal window that is there after delayMs and before
    // timeoutMs, on the message thread, by calling answer with it (which ends
    // its modal state, by a click or by answerModal). Check modalWasAnswered() after.
    void scheduleModalAnswer (std::function<void (juce::Component&)> answer, int timeoutMs = 5000, int delayMs = 0);
    bool modalWasAnswered() const { return mbModalAnswered; }

    // The mouse as the window system brings it, through the component's
    // window (which must be on the desktop: addToDesktop or a shown editor):
    // a move to the point (the component's own coordinates), a press and a
    // release with the modifiers (the left button unless another is given);
    // the modifiers of the moment read the same meanwhile. A modal window
    // blocks the click as it blocks the user's.
    static void click (juce::Component& component, juce::Point<int> at, juce::ModifierKeys modifiers = {});
    static void click (juce::Component& component);
    // One wheel step at the point: deltaY 1.0 is a full step up.
    static void wheel (juce::Component& component, juce::Point<int> at, float deltaY);

    RecordingHost& host() { return mHost; }

private:
    static void visit (juce::Component& root, const std::function<bool (juce::Component&)>& f);

    RecordingHost mHost;
    std::unique_ptr<juce::Timer> mpModalAnswerer;
    bool mbModalAnswered = false;
};
} // namespace guitest
