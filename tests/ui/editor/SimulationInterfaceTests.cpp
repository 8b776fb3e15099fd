/*
 * Drives the simulation page inside its real editor frame and checks layout, size changes, events,
 * dialogs, sound comparison, menu, store access and presets. The fixture opens an editor through
 * the processor, finds the page in the frame, clicks it or calls its handlers, and runs the
 * message loop until the effect shows. Process-wide state is saved in SetUp() and put back in
 * TearDown() once the editor has gone. Several tests wait for the sign-in thread to end before
 * they set the connection status. A loaded preset or compare slot replaces the page, so earlier
 * references to it end there.
 */
#include "ui/support/GuiFixture.h"

#include "core/Logging.h"
#include "network/ConnectThread.h"
#include "network/DownloadUpdateThread.h"
#include "network/InternetInfosThread.h"
#include "platform/SaveFileDialog.h"
#include "platform/UrlOpener.h"
#include "presets/MainTreatment.h"
#include "ui/editor/MainInterface.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/editor/VandrelEditor.h"
#include "ui/editor/VandrelMixerEditor.h"
#include "ui/store/UsersInfoFile.h"
#include "ui/toolkit/AboutWindow.h"
#include "ui/toolkit/CheckInternetWindow.h"
#include "ui/toolkit/ConvertArcadeWindow.h"
#include "ui/toolkit/HotkeysWindow.h"
#include "ui/toolkit/PellamarLogWindow.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/PellamarYesNoMessageWindow.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelViewport.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>

namespace
{
// Turns a scale into the index of its size button: 0.5 gives 0, 0.75 gives 1, anything else 2.
// Comparing floats with == works here because these scales are exact in binary.
int sizeIndexOf (float scale)
{
    return scale == 0.5f ? 0 : (scale == 0.75f ? 1 : 2);
}

// round (v x s), the product in single precision, a tie to the even integer.
int scaled (int v, float s)
{
    // std::nearbyint follows the current rounding mode, by default ties to even: 109 at 0.5 is
    // 54.5 and gives 54, while 43 at 0.5 is 21.5 and gives 22. std::round would turn the first
    // into 55 and shift the expected bounds by a pixel.
    return (int)std::nearbyint ((float)v * s);
}

// Position and size are rounded separately, not the right and bottom edges. At 0.5 "Size Button0"
// has x 877.5, so 878, and width 21.5, so 22: its right edge is 900, not the 899 that half of 1798
// would give.
juce::Rectangle<int> scaledRect (int x, int y, int w, int h, float s)
{
    return {scaled (x, s), scaled (y, s), scaled (w, s), scaled (h, s)};
}

// The text of a dialog's label by name ("Title", "Label").
juce::String labelText (juce::Component& window, const juce::String& name)
{
    juce::String text;
    // A std::function rather than auto, since the lambda calls itself by name for the children of
    // each child.
    std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            // The search is depth first and the first label of that name with a text wins; later
            // ones are visited but change nothing. Without a match the result is an empty string.
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getName() == name)
                if (text.isEmpty())
                    text = label->getText();
            walk (*child);
        }
    };
    walk (window);
    return text;
}

// The page in its frame, as a host shows it, with the process-wide state it
// reads put back after every test.
class SimulationInterfaceTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A fatal failure in the base SetUp() only leaves that function, so it is asked for here
        // before processor() is used.
        if (HasFatalFailure())
            return;
        mSavedStatus = gConnectThread.miStatus.load();
        mSavedStoreState = gInternetInfosThread.giStoreInfoState.load();
        mSavedStoreLoaded = gInternetInfosThread.mbStoreInfoLoaded;
        mSavedReachable = gbServerReachable.load();
        mSavedSignedIn = gbSignedIn.load();
        mSavedAlignMode = giUserImpulseAlignMode.load();
        mSavedLogLevel = giLogLevel.load();
        platform::setUrlOpener ([this] (const juce::String& url) { mOpened.add (url); });
        // A fixed monitor keeps the size question independent of the machine: on 1920 x 1080 size
        // 2 asks first, sizes 0 and 1 do not.
        SimulationInterface::setMonitorAreaOverride (juce::Rectangle<int> (0, 0, 1920, 1080));
        processor().setParameter (kDescArcadeMode, 0.0f);
    }

    void TearDown() override
    {
        // The editor goes first, while the hooks and the shared state its page uses are still
        // those of the test. The messages it leaves behind are handled before the rest is taken
        // away.
        mpEditor.reset();
        pumpMessages (20);
        SimulationInterface::setMonitorAreaOverride (std::nullopt);
        SimulationInterface::setConnectionTest ({});
        // The hooks hold lambdas that capture the fixture or locals of a test; left in place they
        // would be called with dangling references in the next one.
        platform::setUrlOpener ({});
        platform::setAsyncFolderChooser ({});
        platform::setAsyncSaveFileChooser ({});
        platform::setSaveFileChooser ({});
        platform::setFileRevealer ({});
        gConnectThread.miStatus = mSavedStatus;
        gInternetInfosThread.giStoreInfoState = mSavedStoreState;
        gInternetInfosThread.mbStoreInfoLoaded = mSavedStoreLoaded;
        gbServerReachable = mSavedReachable;
        gbSignedIn = mSavedSignedIn;
        giUserImpulseAlignMode = mSavedAlignMode;
        giLogLevel = mSavedLogLevel;
        gDownloadUpdateThread.mCabUpdateList.clear();
        GuiTest::TearDown();
    }

    SimulationInterface& open (float scale = 0.75f)
    {
        processor().mfGuiSizeRatio = scale;
        processor().miGuiSize = sizeIndexOf (scale);
        // Reset mpEditor before a second open() in the same test: createEditorIfNeeded() returns
        // an editor that already exists, and this reset would delete the very object it had just
        // stored.
        mpEditor.reset (processor().createEditorIfNeeded());
        mpEditor->addToDesktop (0);
        mpEditor->setVisible (true);
        EXPECT_TRUE (pumpUntil ([this] { return page() != nullptr; }, 3000)) << "no simulation page";
        // The sign-in the processor started at its creation has reported by now.
        pumpMessages (60);
        return *page();
    }

    // Clicks, then waits for the page rebuild a loaded preset or compare slot
    // asks for; returns the page shown after it.
    SimulationInterface& clickAndSettle (juce::Button& button)
    {
        click (button);
        // The short run lets the click be handled and the rebuild be asked for. Without it the
        // wait below could find nothing pending and return the old page. The button belongs to
        // that page and may be gone afterwards, so callers go on with the returned reference.
        pumpMessages (20);
        EXPECT_TRUE (pumpUntil ([this] { return !processor().mbEditorRebuildPending && page() != nullptr; }, 2000));
        pumpMessages (20);
        return *page();
    }

    MainInterface* frame() const { return dynamic_cast<MainInterface*> (mpEditor.get()); }
    SimulationInterface* page() const
    {
        // Null while there is no editor, and also when the frame holds another page, such as after
        // a conversion or on the way to the store. That is why open() and clickAndSettle() can
        // wait on it.
        return frame() != nullptr ? dynamic_cast<SimulationInterface*> (frame()->getContent()) : nullptr;
    }

    // Waits until a window of the page of that type is the modal one.
    template <typename Window>
    Window* waitForModal()
    {
        Window* found = nullptr;
        pumpUntil (
            [&]
            {
                // Each poll overwrites found, so it is null again if the time runs out, and the
                // callers' check against nullptr reports that.
                found = dynamic_cast<Window*> (topModal());
                return found != nullptr;
            },
            2000);
        return found;
    }

    // The notice is only put in the list; the page finds it in its own time and no event is sent.
    // The list is shared, so it is touched under its lock here and in noticeCount().
    void queueNotice (const juce::String& name, int code)
    {
        const juce::ScopedLock lock (processor().mCabinetNoticesLock);
        processor().mCabinetNotices.add ({name, code});
    }

    int noticeCount()
    {
        const juce::ScopedLock lock (processor().mCabinetNoticesLock);
        return processor().mCabinetNotices.size();
    }

    // Every child's bounds at a scale, against the page's nominal coordinates.
    void expectLayoutAt (SimulationInterface& p, float s)
    {
        struct Place
        {
            const char* name;
            int x, y, w, h;
        };
        // Coordinates at scale 1, relative to the page. At 0.75 "Compare" is expected at 91.5, 81,
        // 81.75 and 24.75, rounded to 92, 81, 82 and 25.
        const Place places[] = {
            {"Compare", 122, 108, 109, 33},          {"Save Button", 119, 288, 109, 32},
            {"Preset Combo Box", 104, 240, 136, 20}, {"Convert", 113, 199, 124, 26},
            {"Online Component", 1725, 2, 182, 75},  {"Infos Button", 1755, 128, 123, 31},
            {"Size Button0", 1755, 176, 43, 29},     {"Size Button1", 1794, 176, 43, 29},
            {"Size Button2", 1833, 176, 43, 29},     {"Vendaria Button", 1734, 283, 167, 70},
        };
        for (const auto& place : places)
        {
            auto* c = findChild (p, place.name);
            ASSERT_NE (c, nullptr) << place.name;
            EXPECT_EQ (c->getParentComponent(), &p) << place.name;
            EXPECT_EQ (c->getBounds(), scaledRect (place.x, place.y, place.w, place.h, s)) << place.name;
            EXPECT_TRUE (c->isVisible()) << place.name;
        }

        struct Sizes
        {
            float scale;
            juce::Rectangle<int> page, channelEditor, viewport;
            int barThickness, step;
        };
        // These are written out because they do not follow scaled() throughout: the viewport keeps
        // x 10 at each scale, and its width of 1896 becomes 1419 at 0.75, not 1422. The scroll
        // step is the height of one pair row, 120 times the scale.
        const Sizes sizes[] = {
            {0.5f, {0, 0, 995, 510}, {0, 0, 995, 385}, {10, 385, 943, 122}, 15, 60},
            {0.75f, {0, 0, 1492, 765}, {0, 0, 1492, 578}, {10, 579, 1419, 184}, 22, 90},
            {1.0f, {0, 0, 1990, 1020}, {0, 0, 1990, 770}, {10, 771, 1896, 244}, 30, 120},
        };
        for (const auto& row : sizes)
        {
            // Picks the row of the current scale by exact comparison; a new scale needs a row of
            // its own here.
            if (row.scale != s)
                continue;
            EXPECT_EQ (p.getBounds(), row.page);
            ASSERT_NE (p.getChannelEditor(), nullptr);
            EXPECT_EQ (p.getChannelEditor()->getBounds(), row.channelEditor);
            EXPECT_EQ (p.getChannelEditor()->mfGuiScale, s);
            ASSERT_NE (p.getMixerViewport(), nullptr);
            EXPECT_EQ (p.getMixerViewport()->getBounds(), row.viewport);
            EXPECT_TRUE (p.getMixerViewport()->isVisible());
            EXPECT_EQ (p.getMixerViewport()->getScrollBarThickness(), row.barThickness);
            EXPECT_EQ (p.getMixerViewport()->getVerticalScrollBar().getSingleStepSize(), (double)row.step);
            EXPECT_EQ (p.getMixerViewport()->getViewedComponent(), p.getMixerEditor());
            EXPECT_EQ (p.getMixerEditor()->mfGuiScale, s);
            EXPECT_FALSE (p.getMixerViewport()->isHorizontalScrollBarShown());
            if (frame() != nullptr && frame()->getContent() == &p)
            {
                EXPECT_EQ (frame()->getBounds().withZeroOrigin(), row.page);
            }
        }
    }

    std::unique_ptr<juce::AudioProcessorEditor> mpEditor;
    juce::StringArray mOpened;

private:
    int mSavedStatus = 0, mSavedStoreState = 0, mSavedAlignMode = 0, mSavedLogLevel = 0;
    bool mSavedStoreLoaded = false, mSavedReachable = false, mSavedSignedIn = false;
};

//==============================================================================
// Layout.

TEST_F (SimulationInterfaceTest, ChildrenSitAtTheirCoordinatesAtEachScale)
{
    for (float s : {0.5f, 0.75f, 1.0f})
    {
        SCOPED_TRACE (s);
        auto& p = open (s);
        expectLayoutAt (p, s);
        // Exactly one channel editor and one mixer, both the page's.
        EXPECT_EQ (findAll<VandrelEditor> (p).size(), 1u);
        EXPECT_EQ (findAll<VandrelMixerEditor> (p).size(), 1u);
        EXPECT_EQ (p.getChannelEditor()->getParentComponent(), &p);
        EXPECT_EQ (p.getChannelEditor()->mpSimulationInterface, &p);
        EXPECT_EQ (p.getGuiSizeButton (sizeIndexOf (s))->getToggleState(), true);
        snapshot (p, "simulation_page_" + juce::String (s, 2) + ".png");
        mpEditor.reset();
    }
}

TEST_F (SimulationInterfaceTest, PresetNamesAndTooltipsFollowTheirRules)
{
    struct Case
    {
        const char* path;
        const char* shown;
    };
    // Both kinds of slash separate folders. Just the last extension goes, so "My.Preset.vdr" keeps
    // its first dot; a name that is nothing but ".vdr" stays whole; and the dot in the folder
    // "a.b" is not taken for an extension.
    const Case cases[] = {
        {"C:\\Presets\\My.Preset.vdr", "My.Preset"},
        {"C:\\Presets\\.vdr", ".vdr"},
        {"Preset", "Preset"},
        {"/home/user/Presets/Clean Chorus.vdr", "Clean Chorus"},
        {"/home/user/Presets/.vdr", ".vdr"},
        {"", ""},
        {"C:\\a.b\\noext", "noext"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (SimulationInterface::presetDisplayName (c.path), juce::String (c.shown)) << c.path;

    EXPECT_EQ (SimulationInterface::presetTooltip ("123456789012345"), "");
    EXPECT_EQ (SimulationInterface::presetTooltip ("1234567890123456"), "1234567890123456");
}

TEST_F (SimulationInterfaceTest, ThePresetBoxShowsTheCurrentPresetFileAtOpening)
{
    const auto folder = mRoot.getChildFile ("Presets here");
    folder.createDirectory();
    const auto file = folder.getChildFile ("A rather long preset name.vdr");
    ASSERT_TRUE (processor().mpMainTreatment->saveFile (file));
    // The path is set directly, without loading the file, and before open(), because the box takes
    // its text and tooltip when the page is built. The name has 25 characters, enough for a
    // tooltip, which starts at 16.
    processor().mpMainTreatment->msPresetFile = file.getFullPathName();
    processor().mpMainTreatment->setPresetFolder (folder.getFullPathName());

    auto& p = open();
    auto* box = p.getPresetComboBox();
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "A rather long preset name");
    EXPECT_EQ (box->getTooltip(), "A rather long preset name");
    EXPECT_EQ (box->getFolder(), folder.getFullPathName());
    EXPECT_TRUE (box->getPaths().contains (file.getFullPathName()));
    EXPECT_EQ (box->getTextWhenNothingSelected(), "(no choices)");
}

//==============================================================================
// GUI size.

TEST_F (SimulationInterfaceTest, TheSizeQuestionComesOnlyPastTheMonitor)
{
    struct Case
    {
        int index, width, height;
        bool asks;
    };
    // The limits lie between neighbouring rows: size 1 needs a width of 1642 and a height of 842.
    // That fits its page of 1492 x 765 plus a tenth, 1641.2 x 841.5. Size 0 does not ask even on
    // 100 x 100.
    const Case cases[] = {
        {2, 1920, 1080, true}, {2, 2190, 1123, false}, {2, 2188, 1200, true}, {1, 1920, 1080, false},
        {1, 1641, 1080, true}, {1, 1642, 1080, false}, {1, 1920, 841, true},  {1, 1920, 842, false},
        {0, 100, 100, false},  {0, 1920, 1080, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ (SimulationInterface::guiSizeNeedsQuestion (c.index, {0, 0, c.width, c.height}), c.asks)
            << c.index << " on " << c.width << " x " << c.height;
}

// A size change lays out every child again, sizes the frame, rewrites the
// configuration and tells the host with a gesture on parameter 0; "No" to the
// question changes nothing, and the active size does nothing at all.
TEST_F (SimulationInterfaceTest, TheSizeButtonsRescaleThePageAndKeepTheChoice)
{
    auto& p = open (0.75f);
    const auto config = VandrelProcess::getConfigFile();
    host().clear();

    click (*p.getGuiSizeButton (0));
    pumpMessages (30);
    EXPECT_EQ (processor().miGuiSize, 0);
    EXPECT_EQ (processor().mfGuiSizeRatio, 0.5f);
    expectLayoutAt (p, 0.5f);
    EXPECT_EQ (frame()->getWidth(), 995);
    EXPECT_TRUE (config.loadFileAsString().contains ("<GUISize value=\"0.5\""));
    // Parameter 0 gets a begin and an end and nothing between them: the host hears of a change
    // without a new value.
    const auto gestures = host().eventsOf (0);
    ASSERT_EQ (gestures.size(), 2u);
    EXPECT_EQ (gestures[0].kind, guitest::RecordingHost::Event::kGestureBegin);
    EXPECT_EQ (gestures[1].kind, guitest::RecordingHost::Event::kGestureEnd);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (p.getGuiSizeButton (i)->getToggleState(), i == 0) << i;

    // Full size on a 1920 x 1080 monitor asks; "No" puts the buttons back.
    host().clear();
    // Kept as text, so that the comparison after "No" shows that the content of the configuration
    // is still the same.
    const auto savedConfig = config.loadFileAsString();
    click (*p.getGuiSizeButton (2));
    auto* question = waitForModal<PellamarYesNoMessageWindowLongButtons>();
    ASSERT_NE (question, nullptr);
    EXPECT_EQ (question->getName(), "Size change warning");
    EXPECT_EQ (labelText (*question, "Title"), "Size change warning");
    EXPECT_EQ (question->getFirstButton()->getButtonText(), "No");
    EXPECT_EQ (question->getSecondButton()->getButtonText(), "Yes");
    click (*question->getFirstButton());
    pumpMessages (50);
    EXPECT_EQ (processor().miGuiSize, 0);
    expectLayoutAt (p, 0.5f);
    EXPECT_EQ (config.loadFileAsString(), savedConfig);
    EXPECT_TRUE (host().eventsOf (0).empty());
    // The click asked for size 2, but "No" must leave button 0 lit alone, the size still in use.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (p.getGuiSizeButton (i)->getToggleState(), i == 0) << i;

    // "Yes" takes it.
    click (*p.getGuiSizeButton (2));
    question = waitForModal<PellamarYesNoMessageWindowLongButtons>();
    ASSERT_NE (question, nullptr);
    click (*question->getSecondButton());
    pumpMessages (50);
    EXPECT_EQ (processor().miGuiSize, 2);
    expectLayoutAt (p, 1.0f);
    EXPECT_TRUE (config.loadFileAsString().contains ("<GUISize value=\"1\""));
    EXPECT_EQ (host().eventsOf (0).size(), 2u);

    // The active size again: no question, no change.
    host().clear();
    click (*p.getGuiSizeButton (2));
    pumpMessages (50);
    EXPECT_EQ (topModal(), nullptr);
    EXPECT_TRUE (host().eventsOf (0).empty());
    // A click on a lit toggle button could switch it off; the button of the active size must stay
    // lit.
    EXPECT_TRUE (p.getGuiSizeButton (2)->getToggleState());
}

//==============================================================================
// Events.

// Each event reaches the child the routing names, and nothing else happens
// for a channel other than the selected one.
TEST_F (SimulationInterfaceTest, EventsReachTheirChildren)
{
    useBuiltInCatalogue();
    // Fills the browser with cabinets before the page opens, so that event 2 has something to put
    // back into the menu that its row empties.
    ASSERT_TRUE (processortest::showBuiltInCabinetsInBrowser (processor()));
    auto& p = open();
    auto& channelEditor = *p.getChannelEditor();
    auto& mixer = *p.getMixerEditor();

    // Where an event should act, arrange first puts the page in the opposite state, so that done
    // cannot be true by itself. Where it should not, done checks that nothing has moved.
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        int type, argument;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"2 rebuilds the cabinet menus", [&] { channelEditor.mpCabComboBox->clear (juce::dontSendNotification); },
         kEventBrowserListsRebuilt, -1, [&] { return channelEditor.mpCabComboBox->getNumItems() > 0; }},
        {"3 signed in shows online",
         [&]
         {
             p.setOnlinePicture (false);
             gConnectThread.miStatus = ConnectThread::kStatusSignedIn;
         },
         kEventConnectionChanged, -1, [&] { return p.isShowingOnlinePicture(); }},
        {"3 no reply shows offline",
         [&]
         {
             p.setOnlinePicture (true);
             gConnectThread.miStatus = ConnectThread::kStatusNoReply;
         },
         kEventConnectionChanged, -1, [&] { return !p.isShowingOnlinePicture() && p.mpCurrentWindow == nullptr; }},
        {"4 store loaded shows the server's state",
         [&]
         {
             p.setOnlinePicture (false);
             gInternetInfosThread.giStoreInfoState = 2;
             gInternetInfosThread.mbStoreInfoLoaded = true;
             gbServerReachable = true;
         },
         kEventStoreInfoLoaded, -1, [&] { return p.isShowingOnlinePicture(); }},
        {"5 for another channel changes nothing", [&] { channelEditor.mpWaitLabel->setVisible (true); },
         kEventCabinetDataReceived, 1, [&] { return channelEditor.mpWaitLabel->isVisible(); }},
        {"5 for the selected channel hides the wait label", [&] { channelEditor.mpWaitLabel->setVisible (true); },
         kEventCabinetDataReceived, 0, [&] { return !channelEditor.mpWaitLabel->isVisible(); }},
        {"6 asks the channel editor for the cabinet again", [&] { channelEditor.mbNewCabInfoToLoad = false; },
         kEventMicSlotsChanged, -1, [&] { return channelEditor.mbNewCabInfoToLoad; }},
        {"7 gives the mixer the channel count",
         [&]
         {
             // Changing the count in the processor does not reach the mixer by itself, which still
             // has 2 lines; the event makes it 6 lines, or 3 pairs.
             processor().setNumChannels (6, false);
             ASSERT_EQ (mixer.getLineCount(), 2);
         },
         kEventChannelCountChanged, -1, [&] { return mixer.getLineCount() == 6 && mixer.getPairCount() == 3; }},
        {"an unknown event does nothing", [] {}, 99, 0, [&] { return p.mpCurrentWindow == nullptr; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        p.stopTimer(); // the periodic updates would repair what the events do
        c.arrange();
        p.handleAsyncEvent (c.type, c.argument);
        EXPECT_TRUE (c.done());
        p.startTimer (SimulationInterface::kTimerIntervalMs);
    }
}

// Event 8 waits while cabinet notices are queued; an impulse update of the
// selected channel (only) asks the channel editor to show its cabinet again.
TEST_F (SimulationInterfaceTest, UpdateResultsWaitForNoticesAndImpulseUpdatesFollowTheSelectedChannel)
{
    auto& p = open();
    // With the timer stopped the notice stays queued during the whole test, which is what makes
    // event 8 hold back its report.
    p.stopTimer();
    giLogLevel = 0;

    UpdateInfo someCabinet;
    someCabinet.name = "Some cabinet";
    gDownloadUpdateThread.mCabUpdateList.add (someCabinet);
    queueNotice ("Lost", CabinetNotice::kCabinetMissing);
    testhelpers::LogMark mark;
    p.handleAsyncEvent (kEventUpdateCheckFinished, -1);
    EXPECT_FALSE (mark.since().contains ("Cabinet updates available"));

    // Channel 1 comes first and must leave the flag false; channel 0, the selected one, must then
    // set it.
    for (int channel : {1, 0})
    {
        p.getChannelEditor()->mbNewCabInfoToLoad = false;
        p.impulseUpdated (channel);
        EXPECT_EQ (p.getChannelEditor()->mbNewCabInfoToLoad, channel == 0) << channel;
    }
}

//==============================================================================
// Commands and notices.

// Each command shows its window; a command that comes while a dialog of the
// page is modal waits in the processor until that dialog has closed.
TEST_F (SimulationInterfaceTest, CommandsShowTheirWindowsAndWaitWhileADialogIsModal)
{
    struct Case
    {
        int code;
        // topModal() may be null while the window is awaited; dynamic_cast turns null into null,
        // so the predicate then answers false.
        std::function<bool (juce::Component*)> isExpected;
        const char* title;
    };
    const Case cases[] = {
        {4, [] (juce::Component* c) { return dynamic_cast<PellamarMessageWindow*> (c) != nullptr; },
         "Vendaria access error!"},
        {9, [] (juce::Component* c) { return dynamic_cast<AboutWindow*> (c) != nullptr; }, nullptr},
        {10, [] (juce::Component* c) { return dynamic_cast<HotkeysWindow*> (c) != nullptr; }, nullptr},
        {12, [] (juce::Component* c) { return dynamic_cast<PellamarYesNoMessageWindow*> (c) != nullptr; }, "Log Out"},
        {14, [] (juce::Component* c) { return dynamic_cast<ConvertArcadeWindow*> (c) != nullptr; }, nullptr},
    };
    auto& p = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.code);
        // The command is left in the processor, not passed to the page. The page picks it up by
        // itself and sets the field back to 0, which makes room for the next one.
        processor().miPendingCommand = c.code;
        ASSERT_TRUE (pumpUntil ([&] { return c.isExpected (topModal()); }, 2000));
        EXPECT_EQ (processor().miPendingCommand, 0);
        EXPECT_EQ (topModal(), p.mpCurrentWindow.get());
        EXPECT_EQ (p.mpCurrentWindow->getParentComponent(), &p);
        if (c.title != nullptr)
        {
            EXPECT_EQ (labelText (*topModal(), "Title"), c.title);
        }

        // Another command waits, untouched, while this window is modal.
        processor().miPendingCommand = 10;
        pumpMessages (200);
        EXPECT_EQ (processor().miPendingCommand, 10);
        EXPECT_TRUE (c.isExpected (topModal()));

        // The window closes (Cancel, No or OK: 0): the waiting command comes next.
        answerModal (0);
        ASSERT_NE (waitForModal<HotkeysWindow>(), nullptr);
        EXPECT_EQ (processor().miPendingCommand, 0);
        answerModal (0);
        pumpMessages (60);
        EXPECT_EQ (topModal(), nullptr);
    }
    EXPECT_TRUE (SimulationInterface::storeAccessErrorText().startsWith (
        "Your plugin's version requires an update to access the vendaria.\t\t\t\n\n Go to \"Menu\"->\"Check for "
        "updates\""));
}

// The conversion to Arcade mode: asked unless "Don't Show again" was ticked
// before; each answer reaches the processor and the configuration file.
TEST_F (SimulationInterfaceTest, TheConversionQuestionsAnswersReachTheProcessor)
{
    struct Case
    {
        // Despite the name, true means that the question is no longer asked.
        bool alertsBefore;
        int answer;
        bool converts, alertsAfter;
    };
    const Case cases[] = {{false, ConvertArcadeWindow::kResultCancel, false, false},
                          {false, ConvertArcadeWindow::kResultConvert, true, false},
                          {false, ConvertArcadeWindow::kResultConvertAndStopAsking, true, true},
                          {true, -1, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int)c.alertsBefore) + " " + juce::String (c.answer));
        // An earlier row may have converted the processor, and open() waits for the simulation
        // page, so Arcade mode is switched off before the editor is opened.
        processor().setArcadeMode (false, true);
        processor().mbConvertArcadeAlerts = c.alertsBefore;
        auto& p = open();
        // Deleted after open(), so that what is found in the file later was written by this click.
        VandrelProcess::getConfigFile().deleteFile();
        click (*p.getConvertButton());
        if (c.alertsBefore)
        {
            pumpMessages (60);
            EXPECT_EQ (dynamic_cast<ConvertArcadeWindow*> (topModal()), nullptr);
        }
        else
        {
            ASSERT_NE (waitForModal<ConvertArcadeWindow>(), nullptr);
            answerModal (c.answer);
            pumpMessages (60);
        }
        EXPECT_EQ (processor().isArcadeMode(), c.converts);
        EXPECT_EQ (processor().mbConvertArcadeAlerts, c.alertsAfter);
        // The setting must be in the file exactly when the conversion happened. After Cancel there
        // is no file, its text reads as empty and nothing is found; after
        // kResultConvertAndStopAsking the file has the value 1.
        EXPECT_EQ (VandrelProcess::getConfigFile().loadFileAsString().contains (
                       "<ConvertArcadeAlerts Value=\"" + juce::String (c.alertsAfter ? 1 : 0) + "\""),
                   c.converts);
        if (c.converts)
        {
            EXPECT_TRUE (pumpUntil ([this] { return processor().miShownPage == 1; }));
        }
        mpEditor.reset();
    }
}

TEST_F (SimulationInterfaceTest, LogOutHappensOnlyOnYes)
{
    for (int answer : {0, 1})
    {
        SCOPED_TRACE (answer);
        auto& p = open();
        {
            const std::lock_guard<std::mutex> lock (gAccountMutex);
            gsUserLogin = "someone@example.com";
        }
        gsRequestLogin.set ("someone@example.com");
        p.handleMainMenuChoice (SimulationInterface::kMenuLogOut);
        auto* question = waitForModal<PellamarYesNoMessageWindow>();
        ASSERT_NE (question, nullptr);
        EXPECT_EQ (labelText (*question, "Label"), "Are you sure you want to log out?");
        // A SafePointer turns null if the page deletes the window after the answer; a plain
        // pointer could not be asked afterwards. Deleted or just hidden, both are accepted.
        const juce::Component::SafePointer<juce::Component> answered (question);
        answerModal (answer);
        pumpMessages (30);
        EXPECT_TRUE (answered == nullptr || !answered->isVisible());
        EXPECT_EQ (gsRequestLogin.get().isEmpty(), answer == 1);
        mpEditor.reset();
    }
}

// Notices come one window at a time, oldest first, with their texts; a
// window that ends with -1 answers nothing and stays the page's.
TEST_F (SimulationInterfaceTest, CabinetNoticesComeOneAtATime)
{
    auto& p = open();
    queueNotice ("Bassman.wav", CabinetNotice::kUserImpulseMissing);
    queueNotice ("Caldora 2", CabinetNotice::kCabinetMissing);

    const char* const texts[] = {
        "The \"Bassman.wav\" user impulse file cannot be found on your computer.\n\nA default Pellamar cabinet "
        "has been loaded instead.\n",
        "The \"Caldora 2\" Pellamar cabinet cannot be found on your computer.\n\nA default Pellamar cabinet has "
        "been loaded instead.\n"};
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        auto* window = waitForModal<PellamarMessageWindow>();
        ASSERT_NE (window, nullptr);
        EXPECT_EQ (window->getName(), "Warning");
        EXPECT_EQ (labelText (*window, "Title"), "Warning");
        EXPECT_EQ (labelText (*window, "Label"), texts[i]);
        ASSERT_NE (window->getButton(), nullptr);
        EXPECT_EQ (window->getButton()->getButtonText(), "OK");
        EXPECT_TRUE (p.isNoticeShown());
        // The next one waits for this window.
        pumpMessages (200);
        EXPECT_EQ (topModal(), window);
        // A notice stays in the list while its window is open and leaves it with the answer. So
        // the count is 2 during the first window and 1 during the second.
        EXPECT_EQ (noticeCount(), 2 - i);

        if (i == 0)
        {
            // -1 is no answer: the notice stays queued and no other window comes.
            window->exitModalState (-1);
            pumpMessages (200);
            // Ending with -1 takes the modal state away but leaves the window visible and owned by
            // the page, which is why topModal() is null below while mpCurrentWindow is unchanged.
            EXPECT_EQ (p.mpCurrentWindow.get(), window);
            EXPECT_TRUE (window->isVisible());
            EXPECT_EQ (noticeCount(), 2);
            EXPECT_EQ (topModal(), nullptr);
            // Back to modal, as it was, for the real answer.
            window->enterModalState (
                true, new EditorModalComponentManager (&p, SimulationInterface::kWindowCabinetNotice), false);
        }
        // The answered window may be deleted by the page at once.
        const juce::Component::SafePointer<juce::Component> answered (window);
        click (*window->getButton());
        pumpMessages (30);
        EXPECT_TRUE (answered == nullptr || !answered->isVisible());
    }
    pumpMessages (200);
    EXPECT_EQ (noticeCount(), 0);
    EXPECT_FALSE (p.isNoticeShown());
    EXPECT_EQ (topModal(), nullptr);

    // A notice of an unknown kind is dropped rather than holding back the next.
    queueNotice ("Odd", 7);
    queueNotice ("Next.wav", CabinetNotice::kUserImpulseMissing);
    auto* window = waitForModal<PellamarMessageWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (labelText (*window, "Label").startsWith ("The \"Next.wav\""));
    // The count is 1 although two were queued: "Odd" has been dropped, and "Next.wav" stays listed
    // until its window is answered.
    EXPECT_EQ (noticeCount(), 1);
}

// A connection report that lands while a dialog is open either puts its own
// window in the dialog's place or clears the page for the update worker.
// Neither is the user's answer: a notice is neither dropped unseen nor held
// back for good but comes again once the page is free, and a size question
// counts as "No".
TEST_F (SimulationInterfaceTest, ADialogTakenAwayByAConnectionReportLosesNothing)
{
    auto& p = open();
    // The sign-in started at opening must have finished, or its result could overwrite the status
    // set below.
    ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }));
    // An update check whose report is still awaited (no network here).
    p.handleMainMenuChoice (SimulationInterface::kMenuCheckForUpdates);
    ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }));
    pumpMessages (100);
    // Closes the windows the failed check brings, at most three, so that a window that kept coming
    // back would fail the assertion below and not hang the test.
    for (int i = 0; i < 3 && topModal() != nullptr; ++i)
    {
        answerModal (0);
        pumpMessages (30);
    }
    ASSERT_EQ (topModal(), nullptr);
    ASSERT_TRUE (p.isUpdateCheckRequested());

    auto noticeModal = []
    {
        auto* modal = topModal();
        return modal != nullptr && modal->getName() == "Warning" && modal->isVisible();
    };
    // Signed in last: that report ends the awaited check.
    for (int status :
         {ConnectThread::kStatusNoReply, ConnectThread::kStatusUnexpectedReply, ConnectThread::kStatusSignedIn})
    {
        SCOPED_TRACE (status);
        queueNotice ("Bassman.wav", CabinetNotice::kUserImpulseMissing);
        ASSERT_TRUE (pumpUntil (noticeModal, 2000));

        gConnectThread.miStatus = status;
        p.handleAsyncEvent (kEventConnectionChanged, -1);
        pumpMessages (30);
        // If the report brought a window of its own, it is answered first, since a notice waits
        // until the page is free.
        if (auto* modal = topModal(); modal != nullptr && modal->getName() != "Warning")
        {
            EXPECT_TRUE (modal->isVisible());
            answerModal (0);
            pumpMessages (30);
        }
        // A modal window that cannot be seen would block the page with nothing to click, so
        // whatever is modal here has to be visible.
        if (auto* modal = topModal())
        {
            EXPECT_TRUE (modal->isVisible());
        }

        ASSERT_TRUE (pumpUntil (noticeModal, 2000)) << "the interrupted notice never came back";
        // Exactly one: the interruption neither dropped the notice nor queued it a second time.
        EXPECT_EQ (noticeCount(), 1);
        auto* window = dynamic_cast<PellamarMessageWindow*> (topModal());
        ASSERT_NE (window, nullptr);
        click (*window->getButton());
        pumpMessages (60);
        EXPECT_EQ (noticeCount(), 0);
        EXPECT_FALSE (p.isNoticeShown());
        EXPECT_EQ (topModal(), nullptr);
    }

    // The size question taken away unanswered: the buttons show the size in use again.
    click (*p.getGuiSizeButton (2));
    ASSERT_NE (waitForModal<PellamarYesNoMessageWindowLongButtons>(), nullptr);
    gConnectThread.miStatus = ConnectThread::kStatusNoReply;
    p.handleAsyncEvent (kEventConnectionChanged, -1);
    pumpMessages (30);
    // The report has put its own window in the place of the question, which therefore brings no
    // answer; size 1 stays and its button is lit again.
    ASSERT_NE (dynamic_cast<CheckInternetWindow*> (topModal()), nullptr);
    answerModal (0);
    pumpMessages (50);
    EXPECT_EQ (processor().miGuiSize, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (p.getGuiSizeButton (i)->getToggleState(), i == 1) << i;
}

//==============================================================================
// The timer's scroll snap and the compare button's long press.

TEST_F (SimulationInterfaceTest, TheMixerScrollSnapsToWholePairRows)
{
    struct Case
    {
        float scale;
        int position, snapped;
    };
    // A position goes to the nearest multiple of 120 times the scale, and a half goes up. At 0.75
    // a row is 90 high: 44 gives 0, 45 gives 90, 130 is 1.44 rows and gives 90.
    const Case cases[] = {{0.75f, 50, 90}, {0.75f, 44, 0}, {0.75f, 45, 90}, {0.75f, 130, 90}, {0.75f, 180, 180},
                          {0.5f, 29, 0},   {0.5f, 30, 60}, {1.0f, 59, 0},   {1.0f, 60, 120},  {1.0f, 250, 240}};
    // Twenty channels make ten pair rows, tall enough for the farthest position in the table, 250
    // at scale 1.
    processor().setNumChannels (20, false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + " at " + juce::String (c.position));
        auto& p = open (c.scale);
        auto& viewport = *p.getMixerViewport();
        viewport.setViewPosition (0, c.position);
        // setViewPosition() limits the position to what the content allows, so it is read back at
        // once, before the timer can move it.
        ASSERT_EQ (viewport.getViewPositionY(), c.position) << "the mixer is not tall enough";
        // Two ticks of the page's timer at least, however slow the build.
        pumpMessages (120);
        // The fixed wait above matters for 180 at 0.75, which is snapped already: there this wait
        // would succeed at once and could not show that the position stays.
        pumpUntil ([&] { return viewport.getViewPositionY() == c.snapped; }, 3000);
        EXPECT_EQ (viewport.getViewPositionY(), c.snapped);
        mpEditor.reset();
    }
}

// Held for a second the compare button blinks, held for two it goes off;
// let go after a long press it keeps the current sound as A and loads
// nothing, so the next click loads A (the same sound).
TEST_F (SimulationInterfaceTest, ALongPressOnCompareKeepsTheSoundAsA)
{
    auto& p = open();
    auto& compare = *p.getCompareButton();
    auto& treatment = *processor().mpMainTreatment;
    const int volume = hostIndexOf (0, kDescChannelVolume);

    // A short press does nothing special.
    compare.setState (juce::Button::buttonDown);
    pumpMessages (300);
    EXPECT_FALSE (p.wasComparePressedLong());
    compare.setState (juce::Button::buttonNormal);

    processor().setParameter (volume, 0.25f);
    compare.setState (juce::Button::buttonDown);
    bool sawOn = false, sawOff = false;
    const auto start = juce::Time::getMillisecondCounter();
    // Samples are taken from 1100 to 1900 ms, clear of the limits at one and two seconds, so a
    // slow tick does not count as a failure. sawOn and sawOff collect both states of the blinking.
    while (juce::Time::getMillisecondCounter() - start < 1900)
    {
        pumpMessages (20);
        if (juce::Time::getMillisecondCounter() - start > 1100)
            (compare.getToggleState() ? sawOn : sawOff) = true;
    }
    EXPECT_TRUE (p.wasComparePressedLong());
    EXPECT_TRUE (sawOn && sawOff) << "no blinking between one and two seconds";
    pumpMessages (300);
    EXPECT_FALSE (compare.getToggleState());

    compare.setState (juce::Button::buttonNormal);
    // A real release also sends a click, so the test lets go and then clicks. triggerClick() works
    // through the message loop, hence the run after it. This click ends the long press and must
    // not switch compare on.
    compare.triggerClick();
    pumpMessages (50);
    EXPECT_FALSE (p.wasComparePressedLong());
    EXPECT_FALSE (p.isCompareOn());
    EXPECT_FALSE (compare.getToggleState());
    EXPECT_FLOAT_EQ (processor().getParameter (volume), 0.25f);
    EXPECT_FLOAT_EQ (treatment.mComparePresetA.values[0][kDescChannelVolume], 0.25f);

    // The next click stores the sound as B and loads A: still the same sound.
    auto& after = clickAndSettle (compare);
    // The page has been rebuilt, so p and compare must not be used from here on; after is the new
    // page.
    EXPECT_TRUE (after.isCompareOn());
    EXPECT_TRUE (treatment.mbCompareA);
    EXPECT_FLOAT_EQ (processor().getParameter (volume), 0.25f);
}

// Plain clicks swap the two sounds: on stores B and loads A, off stores A
// and loads B. Both slots start with the sound of the editor's opening, and
// keep their sounds through the page rebuild every load brings.
TEST_F (SimulationInterfaceTest, CompareClicksSwapTwoSounds)
{
    const int volume = hostIndexOf (0, kDescChannelVolume);
    // Set before open(), since the opening copies the sound into both slots: A and B start at 0.2.
    processor().setParameter (volume, 0.2f);
    // A pointer, as each click on compare brings a new page and p must follow it.
    auto* p = &open();

    processor().setParameter (volume, 0.6f);
    // Stores 0.6 as B and loads A, 0.2.
    p = &clickAndSettle (*p->getCompareButton());
    EXPECT_TRUE (p->isCompareOn());
    EXPECT_TRUE (p->getCompareButton()->getToggleState());
    EXPECT_FLOAT_EQ (processor().getParameter (volume), 0.2f) << "A is the opening sound";

    processor().setParameter (volume, 0.3f);
    // Stores the 0.3 just set as A and loads B, which has held 0.6 since the first click.
    p = &clickAndSettle (*p->getCompareButton());
    EXPECT_FALSE (p->isCompareOn());
    EXPECT_FALSE (p->getCompareButton()->getToggleState());
    EXPECT_FLOAT_EQ (processor().getParameter (volume), 0.6f) << "B came back";

    // Stores 0.6 as B again and loads A, now 0.3.
    p = &clickAndSettle (*p->getCompareButton());
    EXPECT_TRUE (p->isCompareOn());
    EXPECT_FLOAT_EQ (processor().getParameter (volume), 0.3f) << "A is what was there before B came back";

    // A new editor starts both slots again from the sound of its opening.
    mpEditor.reset();
    processor().setParameter (volume, 0.45f);
    p = &open();
    // Both slots have 0.45, so neither the 0.3 in A nor the 0.6 in B has survived the opening of
    // the new editor.
    EXPECT_FLOAT_EQ (processor().mpMainTreatment->mComparePresetA.values[0][kDescChannelVolume], 0.45f);
    EXPECT_FLOAT_EQ (processor().mpMainTreatment->mComparePresetB.values[0][kDescChannelVolume], 0.45f);
}

//==============================================================================
// Main menu and keys.

TEST_F (SimulationInterfaceTest, TheMainMenuListsItsItemsWithTheAlignmentTicked)
{
    for (int mode : {0, 1, 2})
    {
        SCOPED_TRACE (mode);
        auto menu = SimulationInterface::buildMainMenu (mode);
        juce::StringArray texts;
        juce::Array<int> ids;
        // The iterator stays on the top level, so the items of "Align IR" are visited by a second
        // one below.
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            auto& item = it.getItem();
            if (item.isSeparator)
            {
                texts.add ("-");
                ids.add (0);
                continue;
            }
            texts.add (item.text);
            ids.add (item.itemID);
            if (item.subMenu != nullptr)
            {
                int k = 0;
                for (juce::PopupMenu::MenuItemIterator sub (*item.subMenu); sub.next(); ++k)
                {
                    // The items of the submenu take the ids 14, 15 and 16 for the modes 0, 1 and
                    // 2, so the mode is the id less 14, and exactly one item is ticked.
                    EXPECT_EQ (sub.getItem().itemID, 14 + k);
                    EXPECT_EQ (sub.getItem().isTicked, k == mode) << sub.getItem().text;
                }
                // Without the count, a submenu with no items would pass the loop unchecked.
                EXPECT_EQ (k, 3);
            }
        }
        EXPECT_EQ (texts.joinIntoString ("|"),
                   "About|Hotkeys|User Manual|-|Check for updates|Go to my Pellamar account...|Log out|-|Select preset "
                   "directory...|Select user impulse directory...|Align IR|-|Save logs...");
        // Ids in the order of the texts above. Separators are entered as 0 by the loop; "Align IR"
        // has 0 itself, because it opens a submenu and is no choice.
        const juce::Array<int> expectedIds{1, 2, 3, 0, 4, 5, 10, 0, 11, 12, 0, 0, 13};
        EXPECT_EQ (ids, expectedIds);
    }
}

// Every menu choice reaches its processor, preset-manager or browser call;
// the effect is read back where it lands.
TEST_F (SimulationInterfaceTest, MenuChoicesReachTheirCalls)
{
    auto& p = open();
    const auto config = VandrelProcess::getConfigFile();

    struct Case
    {
        int id;
        const char* what;
        std::function<void()> arrange;
        std::function<void()> check;
    };
    const auto presetFolder = mRoot.getChildFile ("Chosen presets");
    const auto logCopy = mRoot.getChildFile ("copied.log");
    juce::File revealed;
    const Case cases[] = {
        {SimulationInterface::kMenuAbout, "About", [] {}, [&] { EXPECT_NE (waitForModal<AboutWindow>(), nullptr); }},
        {SimulationInterface::kMenuHotkeys, "Hotkeys", [] {},
         [&] { EXPECT_NE (waitForModal<HotkeysWindow>(), nullptr); }},
        {SimulationInterface::kMenuUserManual, "User Manual", [] {},
         [&] { EXPECT_EQ (mOpened, juce::StringArray (SimulationInterface::kUserManualUrl)); }},
        {SimulationInterface::kMenuMyAccount, "account", [] {},
         [&] { EXPECT_EQ (mOpened, juce::StringArray (gsStoreRootUrl.get() + "index.php?controller=my-account")); }},
        {SimulationInterface::kMenuLogOut, "Log out", [] {},
         [&] { EXPECT_NE (waitForModal<PellamarYesNoMessageWindow>(), nullptr); }},
        {SimulationInterface::kMenuPresetFolder, "preset folder",
         [&]
         {
             presetFolder.createDirectory();
             presetFolder.getChildFile ("One.vdr").replaceWithText ("<x/>");
             platform::setAsyncFolderChooser (
                 [&] (const platform::FolderRequest& request, platform::FileChoice done)
                 {
                     EXPECT_EQ (request.title, "Please select your preset folder");
                     done (presetFolder);
                 });
             config.deleteFile();
         },
         [&]
         {
             // The chosen folder has to arrive in four places: the preset manager, the page, its
             // preset box and the configuration file.
             EXPECT_EQ (processor().mpMainTreatment->getPresetFolder(), presetFolder.getFullPathName());
             EXPECT_EQ (p.getPresetFolder(), presetFolder.getFullPathName());
             EXPECT_EQ (p.getPresetComboBox()->getFolder(), presetFolder.getFullPathName());
             EXPECT_TRUE (config.loadFileAsString().contains ("Path=\"" + presetFolder.getFullPathName() + "\""));
         }},
        {SimulationInterface::kMenuSaveLogs, "save logs",
         [&]
         {
             platform::setSaveFileChooser ([&] (const platform::SaveFileRequest&) { return logCopy; });
             platform::setFileRevealer ([&] (const juce::File& f) { revealed = f; });
         },
         [&]
         {
             EXPECT_TRUE (logCopy.existsAsFile());
             EXPECT_EQ (revealed, logCopy);
         }},
        {SimulationInterface::kMenuAlignOriginal, "align original", [&] { config.deleteFile(); },
         [&]
         {
             EXPECT_EQ (giUserImpulseAlignMode.load(), 2);
             EXPECT_TRUE (config.loadFileAsString().contains ("<UserIROffet value=\"2\""));
         }},
        {SimulationInterface::kMenuAlignOriginal, "the same mode again", [&] { config.deleteFile(); },
         [&] { EXPECT_FALSE (config.existsAsFile()) << "the configuration was saved for nothing"; }},
        {SimulationInterface::kMenuAlignMinPhase, "align min phase", [&] { config.deleteFile(); },
         [&]
         {
             EXPECT_EQ (giUserImpulseAlignMode.load(), 0);
             EXPECT_TRUE (config.loadFileAsString().contains ("<UserIROffet value=\"0\""));
         }},
        {0, "a dismissed menu", [&] { config.deleteFile(); },
         [&]
         {
             EXPECT_FALSE (config.existsAsFile());
             EXPECT_EQ (topModal(), nullptr);
             EXPECT_TRUE (mOpened.isEmpty());
         }},
    };
    // The start mode 1 is neither of the two chosen in the table. The rows depend on their order:
    // "align original" changes 1 to 2, the same choice again finds 2 already and must not save,
    // "align min phase" changes 2 to 0.
    giUserImpulseAlignMode = 1;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        mOpened.clear();
        c.arrange();
        p.handleMainMenuChoice (c.id);
        pumpMessages (30);
        c.check();
        // About, hotkeys and log-out leave their window open; it has to be closed, or it would
        // still be there for the next row.
        if (topModal() != nullptr)
            answerModal (0);
        pumpMessages (30);
    }
}

// "Check for updates" without a network: the contacting window, then, once
// the sign-in has found no reply, the no-connection window.
TEST_F (SimulationInterfaceTest, CheckingForUpdatesWithoutANetworkSaysSo)
{
    auto& p = open();
    ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }));
    p.handleMainMenuChoice (SimulationInterface::kMenuCheckForUpdates);
    EXPECT_EQ (p.getUpdateCheckMode(), 0);
    ASSERT_TRUE (pumpUntil (
        [&]
        {
            // The contacting window comes first, so the title is compared as well as the type.
            auto* window = dynamic_cast<CheckInternetWindow*> (topModal());
            return window != nullptr && labelText (*window, "Title") == "No Internet connection found";
        },
        4000));
    EXPECT_FALSE (p.isShowingOnlinePicture());
    answerModal (0);
    pumpMessages (30);
    EXPECT_EQ (topModal(), nullptr);
}

// A check that reaches the store asks the update worker; its end (event 8)
// reports that there is no update, once.
TEST_F (SimulationInterfaceTest, AnUpdateCheckThatReachesTheStoreAsksTheUpdateWorker)
{
    auto& p = open();
    ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }));
    p.handleMainMenuChoice (SimulationInterface::kMenuCheckForUpdates);
    EXPECT_TRUE (p.isUpdateCheckRequested());
    ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }));
    pumpMessages (100);
    // Without a network the check may end in a window first. Closing it does not withdraw the
    // request, which still waits for the report delivered below.
    if (topModal() != nullptr)
        answerModal (0);
    pumpMessages (30);

    // The store answers after all.
    testhelpers::LogMark mark;
    gConnectThread.miStatus = ConnectThread::kStatusSignedIn;
    p.handleAsyncEvent (kEventConnectionChanged, -1);
    EXPECT_TRUE (p.isShowingOnlinePicture());
    // Reaching the store hands the check over to the update worker, so the request is no longer
    // open and no dialog is left.
    EXPECT_FALSE (p.isUpdateCheckRequested());
    EXPECT_FALSE (p.isDialogVisible());
    ASSERT_TRUE (pumpUntil ([&] { return mark.since().contains ("No update available"); }));
    pumpMessages (100);
    // First and last position being equal means the text occurs once; that it occurs at all was
    // shown by the wait above. The 100 ms give a second report time to appear.
    EXPECT_EQ (mark.since().indexOf ("No update available"), mark.since().lastIndexOf ("No update available"));
    EXPECT_EQ (p.getUpdateCheckMode(), 0);
}

// Opened while the store information is loaded, the page shows the server's
// state at once, without waiting for an event.
TEST_F (SimulationInterfaceTest, OpeningWithTheStoreLoadedShowsTheServerStateAtOnce)
{
    // The sign-in must have ended and its report been handled, or it could overwrite the state set
    // next.
    ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }));
    pumpMessages (100);
    gInternetInfosThread.giStoreInfoState = 2;
    gInternetInfosThread.mbStoreInfoLoaded = true;
    gbServerReachable = true;
    processor().mfGuiSizeRatio = 0.75f;
    processor().miGuiSize = 1;
    // open() is not used because its extra wait after the page appears would leave time for an
    // event to bring the picture; here the page is asked as soon as it exists.
    mpEditor.reset (processor().createEditorIfNeeded());
    ASSERT_TRUE (pumpUntil ([this] { return page() != nullptr; }, 3000));
    EXPECT_TRUE (page()->isShowingOnlinePicture());
}

TEST_F (SimulationInterfaceTest, TheLogKeyOpensTheLogUnlessADialogIsModal)
{
    struct Case
    {
        juce::KeyPress key;
        bool matches;
    };
    const auto all =
        juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier | juce::ModifierKeys::altModifier;
    const Case cases[] = {
        {juce::KeyPress ('l', all, 'l'), true},
        {juce::KeyPress ('L', all, 'L'), true},
        {juce::KeyPress ('L', all, 0), true},
        {juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 'l'), false},
        {juce::KeyPress ('l', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::altModifier, 'l'), false},
        {juce::KeyPress ('k', all, 'k'), false},
        {juce::KeyPress ('l', {}, 'l'), false},
    };
    auto& p = open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key.getTextDescription());
        EXPECT_EQ (p.keyPressed (c.key, &p), c.matches);
        pumpMessages (30);
        auto* log = dynamic_cast<PellamarLogWindow*> (topModal());
        EXPECT_EQ (log != nullptr, c.matches);
        if (log != nullptr)
        {
            EXPECT_EQ (log->getName(), "Log Window");
            EXPECT_EQ (labelText (*log, "Title"), "Log file");
            EXPECT_EQ (log->getButton()->getButtonText(), "Close");
            // Again while the log is modal: the key is taken, nothing new opens.
            auto* shown = p.mpCurrentWindow.get();
            EXPECT_TRUE (p.keyPressed (c.key, &p));
            pumpMessages (30);
            EXPECT_EQ (p.mpCurrentWindow.get(), shown);
            answerModal (0);
            pumpMessages (30);
        }
    }
}

//==============================================================================
// The store button and the save refusal.

TEST_F (SimulationInterfaceTest, TheStoreButtonOpensTheStoreOnlyWhenItCan)
{
    struct Case
    {
        const char* what;
        int connection;
        bool signedIn, loaded;
        bool storeRequested;
        const char* windowTitle;
    };
    const Case cases[] = {
        {"no reply", ConnectThread::kStatusNoReply, true, true, false, "No Internet connection found"},
        {"an error reply", ConnectThread::kStatusUnexpectedReply, true, true, false, "Internet Connection Error"},
        {"not signed in", ConnectThread::kStatusSignedIn, false, true, false, nullptr},
        {"signed in, store loaded", ConnectThread::kStatusSignedIn, true, true, true, nullptr},
        {"signed in, store loading", ConnectThread::kStatusSignedIn, true, false, true, nullptr},
        // Without a test of its own the page takes the last sign-in's result.
        {"never signed in", ConnectThread::kStatusNotTried, true, true, false, "No Internet connection found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& p = open();
        // A sign-in that is still running could write its own status over the one the row sets.
        ASSERT_TRUE (pumpUntil ([] { return !gConnectThread.isThreadRunning(); }));
        gConnectThread.miStatus = c.connection;
        // The lambda refers to the row, which must outlive the page's use of it: the array lasts
        // until the test ends, and the editor is closed within the loop.
        if (c.connection == ConnectThread::kStatusNotTried)
            SimulationInterface::setConnectionTest ({});
        else
            SimulationInterface::setConnectionTest ([&c] { return c.connection; });
        gbSignedIn = c.signedIn;
        gInternetInfosThread.mbStoreInfoLoaded = c.loaded;
        click (*p.getVendariaButton());
        pumpMessages (40);
        if (c.signedIn && !c.loaded && c.connection == ConnectThread::kStatusSignedIn)
        {
            // The page waits for the store information, then opens the store.
            EXPECT_TRUE (p.isWaitingForStore());
            EXPECT_FALSE (processor().mbStorePageRequested.load());
            // The thread that loads the store information has to be idle, or it could change the
            // two values set next.
            ASSERT_TRUE (pumpUntil ([] { return !gInternetInfosThread.isThreadRunning(); }));
            gInternetInfosThread.giStoreInfoState = 2;
            gInternetInfosThread.mbStoreInfoLoaded = true;
            p.handleAsyncEvent (kEventStoreInfoLoaded, -1);
            EXPECT_FALSE (p.isWaitingForStore());
        }
        EXPECT_EQ (processor().mbStorePageRequested.load(), c.storeRequested);
        if (c.windowTitle != nullptr)
        {
            ASSERT_NE (topModal(), nullptr);
            EXPECT_EQ (labelText (*topModal(), "Title"), c.windowTitle);
            answerModal (0);
        }
        if (!c.storeRequested)
        {
            // A refused click must not leave the store button lit, and the simulation page, page
            // 0, stays.
            EXPECT_FALSE (p.getVendariaButton()->getToggleState());
            EXPECT_EQ (processor().miShownPage, 0);
        }
        else
        {
            EXPECT_TRUE (pumpUntil ([this] { return processor().miShownPage == 2; }));
        }
        mpEditor.reset();
        // Two rows go on to the store page, page 2. The processor is sent back to the simulation
        // page before the next open(), which waits for it.
        processor().requestEditorPage (false);
        pumpMessages (150);
    }
}

TEST_F (SimulationInterfaceTest, SavingAPresetWithAStoreCabinetIsRefused)
{
    auto& p = open();
    // The item is a copy, so the changes count only once setCabSelected() has written it back.
    // With isCabinet set and location 1 it is taken for a store cabinet, which the page refuses to
    // save.
    auto item = processor().getCabSelected (1);
    item.isCabinet = true;
    item.location = 1;
    item.name = "Store cab";
    processor().setCabSelected (item, 1);
    bool chooserOpened = false;
    platform::setAsyncSaveFileChooser (
        [&] (const platform::SaveFileRequest&, platform::FileChoice done)
        {
            // Should the chooser open after all, it notes that and answers with no file, so the
            // test fails on the check below and does not wait.
            chooserOpened = true;
            done ({});
        });
    click (*p.getSaveButton());
    auto* window = waitForModal<PellamarMessageWindow>();
    ASSERT_NE (window, nullptr);
    EXPECT_FALSE (chooserOpened);
    EXPECT_EQ (window->getName(), "Save Preset");
    EXPECT_EQ (labelText (*window, "Title"), "You can't save this preset");
    EXPECT_TRUE (labelText (*window, "Label")
                     .startsWith ("You can't save this preset as it contains a 'Vendaria' "
                                  "cabinet."));
    EXPECT_EQ (window->getButton()->getButtonText(), "OK");
    snapshot (p, "simulation_page_dialog.png");
    const juce::Component::SafePointer<juce::Component> answered (window);
    click (*window->getButton());
    pumpMessages (30);
    EXPECT_TRUE (answered == nullptr || !answered->isVisible());
}
//==============================================================================
// End to end: a preset saved from the page, another sound dialled in on the
// mixer, the preset chosen back in the preset box: the sound is the first again.
TEST_F (SimulationInterfaceTest, APresetSavedAndLoadedBackGivesTheFirstSoundAgain)
{
    useBuiltInCatalogue();
    switchStagesOff (2);
    const int volume = hostIndexOf (0, kDescChannelVolume);
    const int pan = hostIndexOf (0, kDescChannelPan);
    // Values on the preset file's 127 steps, which the file keeps exactly.
    const float firstVolume = 89.0f / 127.0f, firstPan = 38.0f / 127.0f;
    processor().setParameter (volume, firstVolume);
    processor().setParameter (pan, firstPan);
    processor().prepareToPlay (44100.0, 512);

    const auto folder = mRoot.getChildFile ("My presets");
    folder.createDirectory();
    processor().mpMainTreatment->setPresetFolder (folder.getFullPathName());
    const auto file = folder.getChildFile ("First sound.vdr");
    platform::setAsyncSaveFileChooser (
        [&] (const platform::SaveFileRequest& request, platform::FileChoice done)
        {
            EXPECT_EQ (request.title, "save the preset as");
            done (file);
        });
    auto& p = open();

    const auto signal = processortest::bandLimitedSignal (8 * 512);
    // Renders eight blocks and keeps the last two, 1024 samples per side, so that the settling
    // after a parameter change in the first blocks is left out of the comparison.
    auto lastBlocks = [&]
    {
        const auto out = render ({signal, signal}, 512);
        return std::vector<std::vector<float>>{{out[0].end() - 1024, out[0].end()},
                                               {out[1].end() - 1024, out[1].end()}};
    };
    const auto first = lastBlocks();

    // Saving re-imports the file, which rebuilds the page.
    auto* q = &clickAndSettle (*p.getSaveButton());
    ASSERT_TRUE (file.existsAsFile());
    // A second wait, then page() again: if the import of the saved file rebuilds once more, q from
    // the click is no longer valid.
    pumpMessages (150);
    ASSERT_TRUE (pumpUntil ([this] { return !processor().mbEditorRebuildPending && page() != nullptr; }));
    q = page();
    EXPECT_EQ (q->getPresetComboBox()->getText(), "First sound");
    EXPECT_EQ (processor().mpMainTreatment->getPresetFile(), file.getFullPathName());

    // Another sound, through the mixer's line 0 controls.
    auto* volumeSlider =
        dynamic_cast<juce::Slider*> (q->getMixerEditor()->getLineControl (VandrelMixerEditor::kKindVolume, 0));
    auto* panSlider =
        dynamic_cast<juce::Slider*> (q->getMixerEditor()->getLineControl (VandrelMixerEditor::kKindPan, 0));
    ASSERT_NE (volumeSlider, nullptr);
    ASSERT_NE (panSlider, nullptr);
    // The volume goes to a quarter of the slider's range and the pan to its end, away from about
    // 0.70 and 0.30. sendNotificationSync runs the listeners inside the call.
    volumeSlider->setValue (volumeSlider->getMinimum() +
                                0.25 * (volumeSlider->getMaximum() - volumeSlider->getMinimum()),
                            juce::sendNotificationSync);
    panSlider->setValue (panSlider->getMaximum(), juce::sendNotificationSync);
    pumpMessages (60);
    // If the sliders did not reach the parameters, the reload below would prove nothing.
    ASSERT_NE (processor().getParameter (volume), firstVolume);
    ASSERT_NE (processor().getParameter (pan), firstPan);
    const auto second = lastBlocks();
    float difference = 0.0f;
    // Takes the largest difference between samples of the first output channel; 0.001 is a
    // thousand times the tolerance used for the reloaded sound, so the two results are clearly
    // apart.
    for (size_t i = 0; i < first[0].size(); ++i)
        difference = juce::jmax (difference, std::abs (first[0][i] - second[0][i]));
    EXPECT_GT (difference, 1.0e-3f) << "the second sound is not another sound";

    // The preset back through the preset box.
    auto& box = *q->getPresetComboBox();
    // The list is read again so that the file just saved is in it, and the index is looked up by
    // the full path, not by the name shown.
    box.refreshFileList();
    const int index = box.getPaths().indexOf (file.getFullPathName());
    ASSERT_GE (index, 0);
    box.setSelectedItemIndex (index, juce::sendNotificationSync);
    // The loading is over when the synchronous call returns. Exact equality is possible because
    // both values are 127ths, 89 and 38, which the file stores unchanged.
    EXPECT_EQ (processor().getParameter (volume), firstVolume);
    EXPECT_EQ (processor().getParameter (pan), firstPan);
    // Loading rebuilds the page; the new one names the preset too.
    ASSERT_TRUE (pumpUntil ([this] { return !processor().mbEditorRebuildPending && page() != nullptr; }));
    pumpMessages (100);
    // Asked through page(), since box and q belong to the page that was replaced.
    EXPECT_EQ (page()->getPresetComboBox()->getText(), "First sound");

    const auto again = lastBlocks();
    // ASSERT stops at the first sample that differs, so one wrong block does not fill the report
    // with thousands of lines.
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < first[ch].size(); ++i)
            ASSERT_NEAR (again[ch][i], first[ch][i], 1.0e-6f) << "channel " << ch << " sample " << i;
}
} // namespace
