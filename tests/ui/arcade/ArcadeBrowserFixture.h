// The Arcade page with cabinet lists a test makes up: the filter thread is
// let finish every pass asked for, then its result lists are replaced, so
// the page reads exactly what the test put there.
#pragma once

#include "ArcadeEditorFixture.h"

#include "cabinets/FilterThread.h"
#include "ui/toolkit/SubMenuComboBox.h"
#include "ui/toolkit/VandrelComboBox.h"
#include "ui/toolkit/VandrelDrawableButton.h"

namespace arcadetest
{
inline CabinetListItem listEntry (const juce::String& name, int instrument = 0, const juce::String& size = "4x12",
                                  int location = 0, int catalogueIndex = 0, bool favourite = false)
{
    CabinetListItem e;
    e.valid = true;
    e.name = name;
    e.isCabinet = true;
    e.sizeIndex = size == "1x12" ? 0 : 1;
    e.sizeLabel = size;
    e.instrumentType = instrument;
    e.location = location;
    e.catalogueIndex = catalogueIndex;
    e.storeId = location == 1 ? 500 + catalogueIndex : -1;
    e.favourite = favourite;
    e.studio = "Studio " + name;
    e.description = "About " + name;
    return e;
}

// Entries "Cab 0" .. "Cab n-1", all guitar 4x12 on the computer.
inline juce::Array<CabinetListItem> numberedEntries (int n)
{
    juce::Array<CabinetListItem> entries;
    for (int i = 0; i < n; ++i)
        entries.add (listEntry ("Cab " + juce::String (i), 0, "4x12", 0, i % 2));
    return entries;
}

class ArcadeBrowserTest : public ArcadeEditorTest
{
protected:
    bool settle()
    {
        auto& f = processor().mFilterThread;
        return pumpUntil ([&f] { return f.getPassState() == 2 && f.getPassesDone() >= f.getPassesAsked(); }, 8000);
    }

    void setLists (const juce::Array<CabinetListItem>& master, const juce::Array<CabinetListItem>& favourites = {},
                   const juce::StringArray& sizes = {"1x12", "4x12"})
    {
        EXPECT_TRUE (settle()) << "the filter thread did not settle";
        auto view = processor().mFilterThread.lockResults();
        *view.mpFilteredItems = master;
        *view.mpFilteredFavourites = favourites;
        *view.mpAllItems = master;
        view.mpAllItems->addArray (favourites);
        *view.mpSizeLabels = sizes;
    }

    juce::StringArray rowNames (ArcadeEditor& page, int side)
    {
        juce::StringArray names;
        for (int i = 0; i < ArcadeEditor::kNumRows; ++i)
            names.add (page.mpFlycaseCabLabel[side][i]->getText());
        return names;
    }

    // Lets fades and slides end.
    void settleAnimations (ArcadeEditor& page)
    {
        pumpUntil ([&page] { return !page.mAnimator.isAnimating(); }, 3000);
        pumpMessages (30);
    }
};
} // namespace arcadetest
