// The Arcade page in its frame, as a host shows it, with the process-wide
// state it reads put back after every test.
#pragma once

#include "ui/support/GuiFixture.h"

#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "network/InternetInfosThread.h"
#include "platform/UrlOpener.h"
#include "ui/arcade/ArcadeEditor.h"
#include "ui/editor/MainInterface.h"

#include <gtest/gtest.h>

#include <cmath>

namespace arcadetest
{
inline int sizeIndexOf (float scale)
{
    return scale == 0.5f ? 0 : (scale == 0.75f ? 1 : 2);
}

// round (v x s), the product in single precision, a tie to the even integer.
inline int scaled (int v, float s)
{
    // In the default rounding mode ties go to the even neighbour: 125 x 0.5 = 62.5 gives 62, while
    // 111 x 0.5 = 55.5 gives 56.
    return (int)std::nearbyint ((float)v * s);
}

// The four values are rounded one by one, so the right edge can differ from the scaled sum: x = 1
// and w = 1 at 0.5 both give 0, although scaled (2) is 1.
inline juce::Rectangle<int> scaledRect (int x, int y, int w, int h, float s)
{
    return {scaled (x, s), scaled (y, s), scaled (w, s), scaled (h, s)};
}

class ArcadeEditorTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A failed ASSERT leaves just the function it stands in, so the base's failure has to be
        // asked for here.
        if (HasFatalFailure())
            return;
        mSavedStoreState = gInternetInfosThread.giStoreInfoState.load();
        mSavedStoreLoaded = gInternetInfosThread.mbStoreInfoLoaded;
        mSavedReachable = gbServerReachable.load();
        mSavedSignedIn = gbSignedIn.load();
        mSavedStoreItems = gInternetInfosThread.gaStoreCabItems;
        // Links are collected in mOpened and no browser starts. The lambda holds this, so TearDown
        // has to replace it before the fixture goes.
        platform::setUrlOpener ([this] (const juce::String& url) { mOpened.add (url); });
        ArcadeEditor::setMonitorAreaOverride (juce::Rectangle<int> (0, 0, 2560, 1440));
        processor().setParameter (kDescArcadeMode, 1.0f);
    }

    void TearDown() override
    {
        // The editor goes first, while the overrides and the state it reads are still in place.
        mpEditor.reset();
        pumpMessages (20);
        ArcadeEditor::setMonitorAreaOverride (std::nullopt);
        ArcadeEditor::setConnectionCheckOverride ({});
        ArcadeEditor::setStoreWindows ({});
        platform::setUrlOpener ({});
        gInternetInfosThread.giStoreInfoState = mSavedStoreState;
        gInternetInfosThread.mbStoreInfoLoaded = mSavedStoreLoaded;
        gInternetInfosThread.gaStoreCabItems = mSavedStoreItems;
        gbServerReachable = mSavedReachable;
        gbSignedIn = mSavedSignedIn;
        GuiTest::TearDown();
    }

    // The scale and its size index are set before the editor is built. An earlier editor has to be
    // reset by the caller first, because JUCE returns the active one instead of making another.
    ArcadeEditor& open (float scale = 0.75f)
    {
        processor().mfGuiSizeRatio = scale;
        processor().miGuiSize = sizeIndexOf (scale);
        mpEditor.reset (processor().createEditorIfNeeded());
        mpEditor->addToDesktop (0);
        mpEditor->setVisible (true);
        EXPECT_TRUE (pumpUntil ([this] { return page() != nullptr; }, 3000)) << "no Arcade page";
        pumpMessages (60);
        return *page();
    }

    MainInterface* frame() const { return dynamic_cast<MainInterface*> (mpEditor.get()); }
    // Null without an editor and also while the frame shows a different page, which is what open()
    // polls on.
    ArcadeEditor* page() const
    {
        return frame() != nullptr ? dynamic_cast<ArcadeEditor*> (frame()->getContent()) : nullptr;
    }

    float hostValue (int index)
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        return processor().getParameter (index);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
    }

    // Every component below the page with that name, depth first.
    std::vector<juce::Component*> allNamed (const juce::String& name)
    {
        // The walk goes on below a match, so nested components of the same name are found too. The
        // page itself is not compared, and without a page the list stays empty.
        std::vector<juce::Component*> found;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (child->getName() == name)
                    found.push_back (child);
                walk (*child);
            }
        };
        if (page() != nullptr)
            walk (*page());
        return found;
    }

    std::unique_ptr<juce::AudioProcessorEditor> mpEditor;
    juce::StringArray mOpened;

private:
    int mSavedStoreState = 0;
    bool mSavedStoreLoaded = false;
    bool mSavedReachable = false;
    bool mSavedSignedIn = false;
    juce::Array<StoreCabItem> mSavedStoreItems;
};
} // namespace arcadetest
