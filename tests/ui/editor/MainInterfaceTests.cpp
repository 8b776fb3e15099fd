#include "ui/support/GuiFixture.h"

#include "network/InternetInfosThread.h"
#include "ui/arcade/ArcadeEditor.h"
#include "ui/editor/MainInterface.h"
#include "ui/editor/SimulationInterface.h"
#include "ui/store/VendariaEditor.h"
#include "ui/toolkit/InterfacePictures.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
enum Page
{
    kSimulation = 0,
    kArcade = 1,
    kStore = 2
};

const char* pageName (int page)
{
    return page == kSimulation ? "simulation" : (page == kArcade ? "arcade" : "store");
}

int pageOf (const juce::Component* content)
{
    if (dynamic_cast<const SimulationInterface*> (content) != nullptr)
        return kSimulation;
    if (dynamic_cast<const ArcadeEditor*> (content) != nullptr)
        return kArcade;
    if (dynamic_cast<const VendariaEditor*> (content) != nullptr)
        return kStore;
    return -1;
}

// The scale index of a GUI scale, as the processor keeps both.
int sizeIndexOf (float scale)
{
    return scale == 0.5f ? 0 : (scale == 0.75f ? 1 : 2);
}

// The editor as a host holds it: created through the processor's editor
// factory, closed by deleting it. The pages log their constructors at level 1,
// which the tests count.
class MainInterfaceTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        mSavedLogLevel = giLogLevel.load();
        giLogLevel = 1;
    }

    void TearDown() override
    {
        mpEditor.reset();
        giLogLevel = mSavedLogLevel;
        GuiTest::TearDown();
    }

    MainInterface& open()
    {
        mpEditor.reset (processor().createEditorIfNeeded());
        auto* frame = dynamic_cast<MainInterface*> (mpEditor.get());
        EXPECT_NE (frame, nullptr);
        return *frame;
    }

    void close() { mpEditor.reset(); }

    MainInterface* frame() const { return dynamic_cast<MainInterface*> (mpEditor.get()); }

    // Runs the loop until no rebuild is pending (the editor timer ticked with a frame).
    bool waitForRebuild()
    {
        return pumpUntil ([this] { return !processor().mbEditorRebuildPending; }, 2000);
    }

    // The mode before the editor opens, as a host restoring a session sets it.
    void useMode (int page)
    {
        processor().setParameter (kDescArcadeMode, page == kArcade ? 1.0f : 0.0f);
        processor().requestEditorPage (page == kStore);
    }

    void useScale (float scale)
    {
        processor().mfGuiSizeRatio = scale;
        processor().miGuiSize = sizeIndexOf (scale);
    }

    static int firstLineWith (const juce::StringArray& lines, const juce::String& text)
    {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains (text))
                return i;
        return -1;
    }

    static int countLines (const juce::StringArray& lines, const juce::String& text)
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.contains (text) ? 1 : 0;
        return n;
    }

    std::unique_ptr<juce::AudioProcessorEditor> mpEditor;
    int mSavedLogLevel = 0;
};

TEST_F (MainInterfaceTest, TheProcessorOffersAnEditor)
{
    EXPECT_TRUE (processor().hasEditor());
    auto& f = open();
    EXPECT_TRUE (processor().hasEditorFrame());
    EXPECT_EQ (processor().getActiveEditor(), &f);
    close();
    EXPECT_FALSE (processor().hasEditorFrame());
}

// Each page at each scale: the frame's first size and its limits, the frame
// empty until the first tick, then the page's own size, the frame following it
// where the host put the frame. A snapshot of each goes to the build folder.
TEST_F (MainInterfaceTest, TheFrameTakesThePageOfTheModeAtEachScale)
{
    struct Case
    {
        float scale;
        int frameWidth, frameHeight;
        int pageWidth[3], pageHeight[3];
    };
    const Case cases[] = {
        {0.5f, 995, 510, {995, 1100, 976}, {510, 630, 475}},
        {0.75f, 1492, 765, {1492, 1649, 1464}, {765, 945, 713}},
        {1.0f, 1990, 1020, {1990, 2199, 1951}, {1020, 1260, 950}},
    };
    for (const auto& c : cases)
        for (int page : {kSimulation, kArcade, kStore})
        {
            SCOPED_TRACE (juce::String (pageName (page)) + " at " + juce::String (c.scale));
            useScale (c.scale);
            useMode (page);
            // The request above ran with no frame: the rebuild waits for one.
            pumpMessages (150);
            EXPECT_TRUE (processor().mbEditorRebuildPending);

            auto& f = open();
            EXPECT_EQ (f.getWidth(), c.frameWidth);
            EXPECT_EQ (f.getHeight(), c.frameHeight);
            auto* limits = f.getConstrainer();
            ASSERT_NE (limits, nullptr);
            EXPECT_EQ (limits->getMinimumWidth(), 616);
            EXPECT_EQ (limits->getMinimumHeight(), 475);
            EXPECT_EQ (limits->getMaximumWidth(), 1990);
            EXPECT_EQ (limits->getMaximumHeight(), 1020);
            EXPECT_EQ (f.getNumChildComponents(), 0);
            EXPECT_EQ (f.getContent(), nullptr);

            f.setTopLeftPosition (7, 9);
            ASSERT_TRUE (waitForRebuild());
            ASSERT_EQ (pageOf (f.getContent()), page);
            EXPECT_EQ (processor().miShownPage, page);
            EXPECT_EQ (f.getNumChildComponents(), 1);
            auto& content = *f.getContent();
            EXPECT_TRUE (content.isVisible());
            EXPECT_EQ (content.getBounds(), juce::Rectangle<int> (0, 0, c.pageWidth[page], c.pageHeight[page]));
            EXPECT_EQ (f.getBounds(), juce::Rectangle<int> (7, 9, c.pageWidth[page], c.pageHeight[page]));

            const auto image = snapshot (f, juce::String ("main-") + pageName (page) + "-" +
                                                juce::String (c.scale).replaceCharacter ('.', '_') + ".png");
            EXPECT_EQ (image.getWidth(), c.pageWidth[page]);
            if (page == kSimulation && c.scale == 1.0f)
            {
                // At full size the page draws its background picture pixel for
                // pixel wherever no child of it covers the page.
                const auto background = getInterfacePicture ("simulation_background.png");
                ASSERT_TRUE (background.isValid());
                int compared = 0;
                for (auto at : {juce::Point<int> (4, 4), {995, 510}, {1985, 1015}, {300, 900}, {1950, 900}, {5, 1018}})
                {
                    bool covered = false;
                    for (auto* child : content.getChildren())
                        covered = covered || (child->isVisible() && child->getBounds().contains (at));
                    if (covered)
                        continue;
                    ++compared;
                    EXPECT_EQ (image.getPixelAt (at.x, at.y).getARGB(), background.getPixelAt (at.x, at.y).getARGB())
                        << at.toString();
                }
                EXPECT_GT (compared, 0) << "every sample point is covered";
            }
            close();
        }
}

// A page switch asked for several times before the timer fires is built once,
// from the state when it fires; every page build deletes the old page first.
TEST_F (MainInterfaceTest, PageRequestsWithinOneTickMakeOneRebuildOfTheLastState)
{
    struct Case
    {
        const char* what;
        std::function<void (VandrelProcess&)> requests;
        int page;
    };
    const Case cases[] = {
        {"store, then the mode's page",
         [] (VandrelProcess& p)
         {
             p.requestEditorPage (true);
             p.requestEditorPage (false);
         },
         kSimulation},
        {"the mode's page, then the store",
         [] (VandrelProcess& p)
         {
             p.requestEditorPage (false);
             p.requestEditorPage (true);
         },
         kStore},
        {"Arcade on, then the mode's page",
         [] (VandrelProcess& p)
         {
             p.setArcadeMode (true, false);
             p.requestEditorPage (false);
         },
         kArcade},
        {"Arcade on and off again",
         [] (VandrelProcess& p)
         {
             p.setArcadeMode (true, false);
             p.setArcadeMode (false, false);
         },
         kSimulation},
        {"the store, then Arcade on",
         [] (VandrelProcess& p)
         {
             p.requestEditorPage (true);
             p.setArcadeMode (true, false);
         },
         kStore},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        useMode (kSimulation);
        auto& f = open();
        ASSERT_TRUE (waitForRebuild());
        ASSERT_EQ (pageOf (f.getContent()), kSimulation);

        testhelpers::LogMark mark;
        c.requests (processor());
        EXPECT_TRUE (processor().mbEditorRebuildPending);
        // Nothing changes inside the calls: the page asking may be on the stack.
        EXPECT_EQ (pageOf (f.getContent()), kSimulation);
        ASSERT_TRUE (waitForRebuild());
        pumpMessages (250);
        EXPECT_EQ (pageOf (f.getContent()), c.page);
        EXPECT_EQ (processor().miShownPage, c.page);

        const auto lines = mark.lines();
        const int built = countLines (lines, "SimulationInterface constructor") +
                          countLines (lines, "ArcadeEditor constructor") +
                          countLines (lines, "VendariaEditor constructor");
        EXPECT_EQ (built, 1) << lines.joinIntoString ("\n");
        const int oldGone = firstLineWith (lines, "~SimulationInterface()");
        EXPECT_GE (oldGone, 0);
        EXPECT_GT (firstLineWith (lines, "constructor"), oldGone) << "a page was built before the old one went";
        close();
        processor().setArcadeMode (false, false);
        pumpMessages (150);
    }
}

// With no frame a rebuild stays pending; the next frame shows the state of
// that time at its first tick, and the frame that went is never touched.
TEST_F (MainInterfaceTest, ClosingWithARebuildPendingShowsTheRequestedPageOnReopening)
{
    useMode (kSimulation);
    open();
    ASSERT_TRUE (waitForRebuild());

    testhelpers::LogMark mark;
    processor().requestEditorPage (true);
    close();
    pumpMessages (300);
    EXPECT_TRUE (processor().mbEditorRebuildPending);
    EXPECT_FALSE (processor().hasEditorFrame());
    EXPECT_FALSE (mark.since().contains ("VendariaEditor constructor"));

    auto& f = open();
    EXPECT_EQ (f.getContent(), nullptr);
    ASSERT_TRUE (waitForRebuild());
    EXPECT_EQ (pageOf (f.getContent()), kStore);
    EXPECT_EQ (processor().miShownPage, kStore);
}

// A page subscribes to the processor in its constructor and leaves in its
// destructor: at any time exactly the page shown listens, and none once the
// editor is closed.
TEST_F (MainInterfaceTest, OnlyThePageShownListensToTheProcessor)
{
    useMode (kSimulation);
    auto& f = open();
    ASSERT_TRUE (waitForRebuild());
    auto* page = f.getContent();
    ASSERT_EQ (processor().mEventHandler.getNumListeners(), 1);
    EXPECT_EQ (dynamic_cast<juce::Component*> (processor().mEventHandler.getListener (0)), page);
    EXPECT_EQ (processor().mImpulseUpdatedListeners.size(), 1);

    for (int next : {kStore, kArcade, kSimulation})
    {
        SCOPED_TRACE (pageName (next));
        if (next == kArcade)
        {
            processor().requestEditorPage (false);
            processor().setArcadeMode (true, false);
        }
        else if (next == kStore)
            processor().requestEditorPage (true);
        else
        {
            processor().setArcadeMode (false, false);
            processor().requestEditorPage (false);
        }
        ASSERT_TRUE (waitForRebuild());
        ASSERT_EQ (pageOf (f.getContent()), next);
        ASSERT_EQ (processor().mEventHandler.getNumListeners(), 1);
        EXPECT_EQ (dynamic_cast<juce::Component*> (processor().mEventHandler.getListener (0)), f.getContent());
        // Only the simulation page follows the impulses.
        EXPECT_EQ (processor().mImpulseUpdatedListeners.size(), next == kSimulation ? 1 : 0);
    }

    // An event the processor posts reaches the page without trouble.
    processor().mEventHandler.postEvent (kEventBrowserListsRebuilt, -1);
    processor().callImpulseUpdatedListeners (0);
    pumpMessages (20);

    close();
    EXPECT_EQ (processor().mEventHandler.getNumListeners(), 0);
    EXPECT_EQ (processor().mImpulseUpdatedListeners.size(), 0);
}

// setArcadeMode to the mode in force does nothing unless forced; a real or
// forced switch goes through the host, rebuilds the page and keeps the choice
// in the configuration file.
TEST_F (MainInterfaceTest, ArcadeModeSwitchesThroughTheHostAndRebuildsThePage)
{
    useMode (kArcade);
    auto& f = open();
    ASSERT_TRUE (waitForRebuild());
    ASSERT_EQ (pageOf (f.getContent()), kArcade);
    const auto config = VandrelProcess::getConfigFile();
    config.deleteFile();
    host().clear();

    processor().setArcadeMode (true, false);
    EXPECT_FALSE (processor().mbEditorRebuildPending);
    EXPECT_TRUE (host().eventsOf (kDescArcadeMode).empty());
    EXPECT_FALSE (config.existsAsFile());

    processor().setArcadeMode (true, true);
    EXPECT_TRUE (processor().mbEditorRebuildPending);
    ASSERT_EQ (host().eventsOf (kDescArcadeMode).size(), 1u);
    EXPECT_EQ (host().eventsOf (kDescArcadeMode)[0].value, 1.0f);
    EXPECT_TRUE (config.existsAsFile());
    ASSERT_TRUE (waitForRebuild());
    EXPECT_EQ (pageOf (f.getContent()), kArcade);

    host().clear();
    processor().setArcadeMode (false, false);
    EXPECT_FALSE (processor().isArcadeMode());
    ASSERT_EQ (host().eventsOf (kDescArcadeMode).size(), 1u);
    EXPECT_EQ (host().eventsOf (kDescArcadeMode)[0].value, 0.0f);
    ASSERT_TRUE (waitForRebuild());
    EXPECT_EQ (pageOf (f.getContent()), kSimulation);
    EXPECT_TRUE (config.loadFileAsString().contains ("<ArcadeMode value=\"0\""));
}

// A store that needs a newer plug-in than this one is not shown: the mode's
// page is, and the command for the store access error waits for the editor.
TEST_F (MainInterfaceTest, AStoreNeedingANewerPluginLeavesItsCommandAndShowsTheModesPage)
{
    struct Case
    {
        const char* minimumVersion;
        int page, command;
    };
    const Case cases[] = {{"", kStore, 0}, {"4.4.4", kStore, 0}, {"4.4.5", kSimulation, 4}, {"99.0.0", kSimulation, 4}};
    const auto saved = gInternetInfosThread.gsStoreMinimumVersion;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.minimumVersion);
        gInternetInfosThread.gsStoreMinimumVersion = c.minimumVersion;
        processor().miPendingCommand = 0;
        useMode (kSimulation);
        auto& f = open();
        ASSERT_TRUE (waitForRebuild());
        processor().requestEditorPage (true);
        EXPECT_EQ (processor().miPendingCommand, c.command);
        EXPECT_EQ (processor().mbStorePageRequested.load(), c.page == kStore);
        ASSERT_TRUE (waitForRebuild());
        EXPECT_EQ (pageOf (f.getContent()), c.page);
        close();
    }
    gInternetInfosThread.gsStoreMinimumVersion = saved;
}

// A host that asks for a second editor before deleting the first: the older
// frame's destructor must not take the newer frame from the processor.
TEST_F (MainInterfaceTest, AnOlderFrameGoingLeavesTheNewerOne)
{
    useMode (kSimulation);
    std::unique_ptr<juce::AudioProcessorEditor> first (processor().createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor().createEditor());
    first.reset();
    EXPECT_TRUE (processor().hasEditorFrame());
    ASSERT_TRUE (waitForRebuild());
    EXPECT_EQ (pageOf (dynamic_cast<MainInterface&> (*second).getContent()), kSimulation);
    second.reset();
    EXPECT_FALSE (processor().hasEditorFrame());
}

// State loads ask for a rebuild from the host's threads.
// A component another owner put on the frame (a dialog, a resize corner)
// is neither deleted by a page change nor by the frame: only the page is.
TEST_F (MainInterfaceTest, APageChangeDeletesOnlyThePage)
{
    auto& f = open();
    ASSERT_TRUE (waitForRebuild());
    auto foreign = std::make_unique<juce::Component>();
    juce::Component::SafePointer<juce::Component> alive (foreign.get());
    f.addAndMakeVisible (*foreign);
    processor().requestEditorPage (true);
    ASSERT_TRUE (waitForRebuild());
    EXPECT_NE (alive, nullptr);
    EXPECT_EQ (foreign->getParentComponent(), &f);
    ASSERT_NE (f.getContent(), nullptr);
    EXPECT_NE (f.getContent(), foreign.get());
    close();
    EXPECT_NE (alive, nullptr);
    EXPECT_EQ (foreign->getParentComponent(), nullptr);
}

TEST_F (MainInterfaceTest, RebuildRequestsFromSeveralThreadsMakeOneRebuild)
{
    useMode (kSimulation);
    auto& f = open();
    ASSERT_TRUE (waitForRebuild());
    testhelpers::LogMark mark;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back (
            [this]
            {
                for (int i = 0; i < 100; ++i)
                    processor().requestEditorRebuild();
            });
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE (waitForRebuild());
    pumpMessages (250);
    EXPECT_EQ (pageOf (f.getContent()), kSimulation);
    EXPECT_EQ (countLines (mark.lines(), "SimulationInterface constructor"), 1);
}

// A page that waits in a blocking modal loop (a sign-in dialog) is not
// deleted by a page change asked for meanwhile: the change comes once the
// loop has returned. The dialog is answered from inside the loop, as a user
// would answer it, three editor ticks after the request.
TEST_F (MainInterfaceTest, APageInABlockingModalLoopOutlivesItUntilTheLoopReturns)
{
    useMode (kSimulation);
    auto& f = open();
    ASSERT_TRUE (waitForRebuild());
    juce::Component::SafePointer<juce::Component> page (f.getContent());

    juce::Component dialog;
    dialog.setSize (200, 100);
    processor().requestEditorPage (true);
    bool pageAliveInLoop = false, stillPendingInLoop = false;
    scheduleModalAnswer (
        [&] (juce::Component& modal)
        {
            pageAliveInLoop = page != nullptr;
            stillPendingInLoop = processor().mbEditorRebuildPending;
            modal.exitModalState (1);
        },
        5000, 350);
    int result = 0;
    {
        VandrelProcess::ScopedBlockingModalLoop blocking (processor());
        dialog.addToDesktop (0);
        result = dialog.runModalLoop();
    }
    EXPECT_TRUE (modalWasAnswered());
    EXPECT_EQ (result, 1);
    EXPECT_TRUE (pageAliveInLoop);
    EXPECT_TRUE (stillPendingInLoop);
    EXPECT_NE (page, nullptr);

    ASSERT_TRUE (waitForRebuild());
    EXPECT_EQ (page, nullptr);
    EXPECT_EQ (pageOf (f.getContent()), kStore);
}

// The page in a real window on the desktop, as a host shows it.
TEST_F (MainInterfaceTest, TheFrameShowsOnTheDesktop)
{
    useScale (0.5f);
    useMode (kSimulation);
    auto& f = open();
    f.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    f.setVisible (true);
    ASSERT_TRUE (waitForRebuild());
    ASSERT_NE (f.getPeer(), nullptr);
    EXPECT_EQ (f.getPeer()->getBounds().getWidth(), 995);
    EXPECT_EQ (f.getPeer()->getBounds().getHeight(), 510);
    pumpMessages (50);
    close();
}
} // namespace
