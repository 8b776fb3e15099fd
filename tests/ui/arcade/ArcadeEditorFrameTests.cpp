/*
 * Checks the page as a whole inside its frame: its size at the three scales, what an unlisted
 * scale changes, the order of deletion on closing, and what a new page takes from the process's
 * state. The tests set the processor or the global state first and then open the page, because
 * much of what they check is decided at creation. The closing test depends on its order: what it
 * reads from the dialog's callback has to be read before messages are pumped again.
 */
#include "ArcadeEditorFixture.h"

#include "core/Logging.h"
#include "ui/toolkit/BackgroundSlider.h"
#include "ui/toolkit/PellamarMessageWindow.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"
#include "ui/toolkit/VandrelLookAndFeel.h"
#include "ui/toolkit/VandrelVUMeter.h"

namespace
{
using arcadetest::ArcadeEditorTest;
using arcadetest::scaledRect;

TEST_F (ArcadeEditorTest, ThePageAndItsFrameTakeTheRoomPicturesSizeAtEveryScaleHalfWidthWhileLinked)
{
    struct Case
    {
        float scale;
        bool linked;
        int width, height, fullWidth;
    };
    // The picture is 2199 x 1260: 2199 x 0.5 = 1099.5 rounds to the even 1100, and x 0.75 gives
    // 1649. The linked width is half of the scaled one with the remainder dropped, so 1649 gives
    // 824, while getWindowWidth still reports the full width.
    const Case cases[] = {
        {0.5f, false, 1100, 630, 1100}, {0.75f, false, 1649, 945, 1649}, {1.0f, false, 2199, 1260, 2199},
        {0.5f, true, 550, 630, 1100},   {0.75f, true, 824, 945, 1649},   {1.0f, true, 1099, 1260, 2199},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scale) + (c.linked ? " linked" : ""));
        processor().setPairLinked (0, c.linked);
        auto& page = open (c.scale);
        EXPECT_EQ (page.getWindowWidth(), c.fullWidth);
        EXPECT_EQ (page.getWidth(), c.width);
        EXPECT_EQ (page.getHeight(), c.height);
        EXPECT_EQ (frame()->getWidth(), c.width);
        EXPECT_EQ (frame()->getHeight(), c.height);
        mpEditor.reset();
        pumpMessages (10);
    }
}

TEST_F (ArcadeEditorTest, AScaleOutsideTheThreeSizesKeepsTheWindowAndTheLedMetersButPlacesTheRest)
{
    auto& page = open (0.75f);
    auto* meter = findChild<VandrelVUMeter> (page, "Input Led Meter A");
    ASSERT_NE (meter, nullptr);
    const auto meterBounds = meter->getBounds();
    EXPECT_EQ (meterBounds, scaledRect (945, 332, 29, 120, 0.75f));

    // The LED meters have positions for the three sizes alone, so at 0.6 they stay put. Other
    // children do move: "Convert" goes from design x 98 to 98 x 0.6 = 58.8, so 59.
    page.setGuiScale (0.6f);
    EXPECT_EQ (page.getWidth(), 1649);
    EXPECT_EQ (page.getHeight(), 945);
    EXPECT_EQ (meter->getBounds(), meterBounds);
    auto* convert = findChild (page, "Convert");
    ASSERT_NE (convert, nullptr);
    EXPECT_EQ (convert->getBounds(), scaledRect (98, 193, 125, 50, 0.6f));
}

TEST_F (ArcadeEditorTest, ClosingThePageWithADialogOpenDeletesTheDialogFirstAndLeavesNoCallbackOrListener)
{
    auto& page = open (0.5f);
    auto window =
        std::make_unique<PellamarMessageWindow> ("Probe", "Probe", "text", "OK", juce::Justification::centred);
    // The pointer turns null when the dialog is deleted, which can be checked after the page has
    // gone.
    juce::Component::SafePointer<juce::Component> shown (window.get());
    page.showDialog (std::move (window), ArcadeEditor::kWindowPlain);
    ASSERT_TRUE (pumpUntil ([&] { return topModal() == shown.getComponent(); }, 2000));
    auto* look = page.getEditorLookAndFeel();
    // The framework calls the dialog's callback after the page has gone, from its queue.
    auto* callback = page.mpModalManager;
    ASSERT_NE (callback, nullptr);

    // Deletions in order: the dialog, then the page's children from the last to the first.
    struct DeletionOrder : juce::ComponentListener
    {
        juce::StringArray names;
        void componentBeingDeleted (juce::Component& c) override { names.add (c.getName()); }
    } order;
    // The names stand in creation order, so the expected deletions are the same list backwards,
    // with the dialog in front. The loop insists on direct children because it is the page's own
    // order that is tested.
    const char* const watched[] = {"Fly case Image Component", "Convert", "Search Image", "Online"};
    for (const char* name : watched)
    {
        auto* child = findChild (page, name);
        ASSERT_NE (child, nullptr) << name;
        ASSERT_EQ (child->getParentComponent(), &page) << name;
        child->addComponentListener (&order);
    }
    shown->addComponentListener (&order);

    // The log's length is noted so that the search covers just what closing adds, and the level is
    // set before the page goes because the line wanted comes from its destructor.
    const int logStart = gsLogText.length();
    giLogLevel = 3;
    mpEditor.reset();
    EXPECT_EQ (shown.getComponent(), nullptr);
    // The callback is still alive because the queue that ends its life has not run since the
    // reset; after the pump below this pointer must not be used.
    EXPECT_TRUE (callback->mbCancelled);
    EXPECT_EQ (callback->mpEditor, nullptr);
    EXPECT_EQ (order.names.joinIntoString ("|"), "Probe|Online|Search Image|Convert|Fly case Image Component");
    // The late modal callback and a later event reach nothing.
    processor().mEventHandler.postMessage (new EventMessage (4, 0));
    pumpMessages (50);
    const auto log = gsLogText.substring (logStart);
    EXPECT_TRUE (log.contains ("~ArcadeEditor()"));
    // The look and feel stays the framework's default after the page.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), look);
}

TEST_F (ArcadeEditorTest, TheUserImpulseTypeFilterIsSwitchedOffWhenThePageOpens)
{
    auto& filter = processor().mFilterThread;
    filter.setTypeFilter (2, true);
    ASSERT_TRUE (pumpUntil ([&] { return filter.getTypeFilter (2); }, 3000));
    // Counted after the filter has been seen switched on, so a higher count later shows that
    // opening the page asked for another pass.
    const int asked = filter.getPassesAsked();
    open (0.5f);
    EXPECT_TRUE (pumpUntil ([&] { return !filter.getTypeFilter (2); }, 3000));
    EXPECT_GT (filter.getPassesAsked(), asked);
}

TEST_F (ArcadeEditorTest, TheStoreSignIsLitFromTheStartOnlyWhenSignedInWithTheCatalogueLoaded)
{
    struct Case
    {
        bool signedIn, loaded, lit;
    };
    // Opened once for the frame; each case then swaps in a new page with setContent. open() cannot
    // be used in the loop because it pumps messages, and the first tick would change what decides
    // the sign.
    open (0.5f);
    for (const auto& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}})
    {
        SCOPED_TRACE (juce::String ((int)c.signedIn) + " " + juce::String ((int)c.loaded));
        gbSignedIn = c.signedIn;
        gInternetInfosThread.giStoreInfoState = c.loaded ? 2 : 0;
        gInternetInfosThread.mbStoreInfoLoaded = c.loaded;
        // A new page, read before its first tick (from then on the sign follows the sign-in alone).
        frame()->setContent (1);
        ASSERT_NE (page(), nullptr);
        EXPECT_EQ (page()->mbStoreButtonLit, c.lit);
    }
}
} // namespace
