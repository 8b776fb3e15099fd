/*
 * Drives JUCE editors from a test without a user: it prepares Xlib during static initialization,
 * records what a processor reports to its listeners, searches component trees and feeds mouse
 * events and modal answers to windows. SetUp attaches the recorder once the processor exists, and
 * TearDown detaches it after open modal windows have been cancelled. Mouse input enters through
 * the window's peer rather than a component's own handlers, so hit testing and modal blocking take
 * part. Recorded events sit in one locked vector, and the queries work on copies of it.
 */
#include "ui/support/GuiFixture.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

namespace guitest
{
namespace
{
    // The test binary is the editors' host, and a host owns Xlib's process-wide
    // settings (the framework leaves them alone inside a plug-in): thread support
    // before any other X call, and an error handler, without which a refused
    // request ends the process. Xlib is reached the way the framework reaches it,
    // through the loader. Errors are counted, not fatal: without a window manager
    // the framework asks for atoms that no one has made.
    std::atomic<int> giXErrors{0};

    // Takes untyped pointers in place of Xlib's display and event types, so no X header is needed.
    // Xlib ignores the return value; returning at all is what keeps the process alive.
    int countXError (void*, void*)
    {
        ++giXErrors;
        return 0;
    }

    // The initializer of a namespace-scope constant runs the setup before the tests start. The
    // library handle is never closed, so the installed handler stays in force for the whole run.
    const bool gbXlibPrepared = []
    {
        void* xlib = dlopen ("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
        if (xlib == nullptr)
            return false;
        using InitThreads = int (*)();
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);
        if (auto initThreads = reinterpret_cast<InitThreads> (dlsym (xlib, "XInitThreads")))
            initThreads();
        if (auto setErrorHandler = reinterpret_cast<SetErrorHandler> (dlsym (xlib, "XSetErrorHandler")))
            setErrorHandler (countXError);
        return true;
    }();
} // namespace

//==============================================================================
void RecordingHost::audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value)
{
    add ({Event::kChange, index, value});
}

void RecordingHost::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index)
{
    add ({Event::kGestureBegin, index, 0.0f});
}

void RecordingHost::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index)
{
    add ({Event::kGestureEnd, index, 0.0f});
}

void RecordingHost::add (Event event)
{
    const juce::ScopedLock lock (mLock);
    mEvents.push_back (event);
}

// Returns a copy made under the lock, so a caller can walk it while other threads go on adding
// events.
std::vector<RecordingHost::Event> RecordingHost::events() const
{
    const juce::ScopedLock lock (mLock);
    return mEvents;
}

std::vector<RecordingHost::Event> RecordingHost::eventsOf (int index) const
{
    std::vector<Event> found;
    for (const auto& e : events())
        if (e.index == index)
            found.push_back (e);
    return found;
}

// Replays the events of one parameter with a single open flag. Begin, change, end gives true;
// change, begin, end fails at the first event, and a second begin before an end fails too. With no
// events at all the answer is true.
bool RecordingHost::changesInsideGestures (int index) const
{
    bool open = false;
    for (const auto& e : eventsOf (index))
    {
        if (e.kind == Event::kGestureBegin)
        {
            if (open)
                return false; // a begin without its end
            open = true;
        }
        else if (e.kind == Event::kGestureEnd)
        {
            if (!open)
                return false;
            open = false;
        }
        else if (!open)
        {
            return false;
        }
    }
    // A gesture still open after the last event counts as a failure.
    return !open;
}

void RecordingHost::clear()
{
    const juce::ScopedLock lock (mLock);
    mEvents.clear();
}

//==============================================================================
void GuiTest::SetUp()
{
    ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "the editor tests need an X display: run them under xvfb-run, "
                                                    "as scripts/test does";
    ProcessorTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so it has to be checked
    // here before processor() is used.
    if (HasFatalFailure())
        return;
    processor().addListener (&mHost);
}

void GuiTest::TearDown()
{
    // The answerer goes first, so that its timer cannot answer a window while the loop is pumped
    // below.
    mpModalAnswerer.reset();
    // A modal window a failed test left open must not outlive its processor.
    if (auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating())
        manager->cancelAllModalComponents();
    // Cancelling only posts the end of the modal state; this lets the callbacks run while the
    // processor still exists.
    pumpMessages (10);
    // GoogleTest calls TearDown even when SetUp failed, so there may be no processor to detach
    // from.
    if (mpProcessor != nullptr)
        processor().removeListener (&mHost);
    ProcessorTest::TearDown();
}

void GuiTest::pumpMessages (int ms)
{
    testhelpers::pumpFor (ms);
}

bool GuiTest::pumpUntil (const std::function<bool()>& predicate, int timeoutMs)
{
    return testhelpers::pumpUntil (predicate, timeoutMs);
}

// Visits parents before children. A false from f skips only the children of that component; its
// siblings are still visited, so a search has to keep its first match itself, by testing whether
// it has already found one.
void GuiTest::visit (juce::Component& root, const std::function<bool (juce::Component&)>& f)
{
    if (!f (root))
        return;
    for (int i = 0; i < root.getNumChildComponents(); ++i)
        if (auto* child = root.getChildComponent (i))
            visit (*child, f);
}

juce::Component* GuiTest::findByNumParam (juce::Component& root, int numParam)
{
    juce::Component* found = nullptr;
    visit (root,
           [&] (juce::Component& c)
           {
               const auto* value = c.getProperties().getVarPointer ("NumParam");
               // A void value converts to 0, so without the isVoid test it would match a search
               // for parameter 0.
               if (found == nullptr && value != nullptr && !value->isVoid() && (int)*value == numParam)
                   found = &c;
               return found == nullptr;
           });
    return found;
}

juce::File GuiTest::snapshotFolder()
{
    return juce::File (VANDREL_GUI_SNAPSHOT_DIR);
}

juce::Image GuiTest::snapshot (juce::Component& component, const juce::String& fileName)
{
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    auto folder = snapshotFolder();
    folder.createDirectory();
    auto file = folder.getChildFile (fileName);
    // FileOutputStream appends to an existing file, so a picture left from an earlier run has to
    // go first.
    file.deleteFile();
    juce::PNGImageFormat png;
    juce::FileOutputStream out (file);
    if (!out.openedOk() || !png.writeImageToStream (image, out))
        ADD_FAILURE() << "could not write the snapshot " << file.getFullPathName();
    return image;
}

juce::Component* GuiTest::topModal()
{
    auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getNumModalComponents() > 0 ? manager->getModalComponent (0) : nullptr;
}

// Only requests the end of the modal state; the window's callback runs once the loop is pumped
// again.
void GuiTest::answerModal (int result)
{
    if (auto* modal = topModal())
        modal->exitModalState (result);
    else
        ADD_FAILURE() << "no modal window to answer";
}

namespace
{
    // Polls every 5 ms for a modal window. Both limits count from construction: with a delay of
    // 200 and a timeout of 5000 it can answer from 200 to 5000 ms, not to 5200. The flag is a
    // reference to the fixture's member, so the fixture must outlive the timer.
    class ModalAnswerer : public juce::Timer
    {
    public:
        ModalAnswerer (std::function<void (juce::Component&)> answer, int timeoutMs, int delayMs, bool& answered)
            : mAnswer (std::move (answer)), mStart (juce::Time::getMillisecondCounter() + (juce::uint32)delayMs),
              mEnd (juce::Time::getMillisecondCounter() + (juce::uint32)timeoutMs), mbAnswered (answered)
        {
            startTimer (5);
        }

        void timerCallback() override
        {
            const auto now = juce::Time::getMillisecondCounter();
            if (now > mEnd)
            {
                stopTimer();
                return;
            }
            if (now < mStart)
                return;
            if (auto* manager = juce::ModalComponentManager::getInstanceWithoutCreating())
                if (manager->getNumModalComponents() > 0)
                    if (auto* modal = manager->getModalComponent (0))
                    {
                        // The timer stops and the flag is set before the answer runs, because the
                        // answer may dispatch messages itself and must not be called a second
                        // time.
                        stopTimer();
                        mbAnswered = true;
                        mAnswer (*modal);
                    }
        }

    private:
        std::function<void (juce::Component&)> mAnswer;
        juce::uint32 mStart, mEnd;
        bool& mbAnswered;
    };
} // namespace

void GuiTest::scheduleModalAnswer (std::function<void (juce::Component&)> answer, int timeoutMs, int delayMs)
{
    // Cleared on each call, so that an earlier answer cannot pass for this one. The new answerer
    // also replaces and destroys the previous one.
    mbModalAnswered = false;
    mpModalAnswerer = std::make_unique<ModalAnswerer> (std::move (answer), timeoutMs, delayMs, mbModalAnswered);
}

namespace
{
    // The window the component is in and the point in it; null, with a test
    // failure, when the component is not on the desktop.
    juce::ComponentPeer* peerPoint (juce::Component& component, juce::Point<int> at, juce::Point<float>& inPeer)
    {
        auto* peer = component.getPeer();
        if (peer == nullptr)
        {
            ADD_FAILURE() << "\"" << component.getName()
                          << "\" is not on the desktop: the mouse reaches only shown windows (addToDesktop)";
            return nullptr;
        }
        // The peer expects coordinates of its top component. A point (50, 12) in a button placed
        // at (255, 270) directly inside that component becomes (305, 282).
        inPeer = peer->getComponent().getLocalPoint (&component, at.toFloat());
        return peer;
    }

    juce::int64 nowMs()
    {
        return juce::Time::currentTimeMillis();
    }
} // namespace

void GuiTest::click (juce::Component& component, juce::Point<int> at, juce::ModifierKeys modifiers)
{
    juce::Point<float> position;
    auto* peer = peerPoint (component, at, position);
    if (peer == nullptr)
        return;
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    const auto pressure = juce::MouseInputSource::defaultPressure;
    const auto keys = modifiers.withoutMouseButtons();
    // A button given by the caller is kept, otherwise the left one is added: shift alone becomes
    // shift with left. The move and the release use keys, which holds no button, and that change
    // is what makes a press and a release.
    const auto down =
        modifiers.isAnyMouseButtonDown() ? modifiers : modifiers.withFlags (juce::ModifierKeys::leftButtonModifier);
    // Handlers that read the modifiers of the moment see the same keys.
    const auto saved = juce::ModifierKeys::currentModifiers;
    juce::ModifierKeys::currentModifiers = keys;
    // The move first, as a real pointer comes, so that the component is the one under the mouse.
    peer->handleMouseEvent (mouse, position, keys, pressure, 0.0f, nowMs());
    // Even the move can run handlers that destroy the window, so the peer is checked again before
    // each further event.
    if (juce::ComponentPeer::isValidPeer (peer))
        peer->handleMouseEvent (mouse, position, down, pressure, 0.0f, nowMs());
    // A handler may have closed the window.
    if (juce::ComponentPeer::isValidPeer (peer))
        peer->handleMouseEvent (mouse, position, keys, pressure, 0.0f, nowMs());
    juce::ModifierKeys::currentModifiers = saved;
}

void GuiTest::wheel (juce::Component& component, juce::Point<int> at, float deltaY)
{
    juce::Point<float> position;
    auto* peer = peerPoint (component, at, position);
    if (peer == nullptr)
        return;
    // A move without buttons first puts the pointer over the component, as in click.
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, {},
                            juce::MouseInputSource::defaultPressure, 0.0f, nowMs());
    // Value initialization leaves the horizontal delta at zero and the flags false, so only the
    // vertical step is sent.
    juce::MouseWheelDetails details{};
    details.deltaY = deltaY;
    if (juce::ComponentPeer::isValidPeer (peer))
        peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, position, nowMs(), details);
}

void GuiTest::click (juce::Component& component)
{
    // Uses local bounds, because the point is taken in the component's own coordinates; a 100 x 24
    // button is hit at (50, 12).
    click (component, component.getLocalBounds().getCentre());
}
} // namespace guitest
