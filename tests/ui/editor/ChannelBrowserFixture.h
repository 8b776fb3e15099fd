// The channel editor's browser tests' fixture: the editor in a window of its
// own with the editors' look and feel, the browser's filter thread fed with
// cabinets made up for a test (and user impulse files on the disk), and a
// wait for the thread's next finished pass.
#pragma once

#include "ui/support/GuiFixture.h"

#include "cabinets/CabinetCatalogue.h"
#include "cabinets/FilterThread.h"
#include "core/ProcessFolders.h"
#include "ui/editor/VandrelEditor.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace browsertest
{
// The size index of a size label ("4x12"), -1 when the table has none.
inline int sizeIndexOf (const juce::String& label)
{
    for (int i = 0; i < 30; ++i)
        if (label == gCabinetSizeNames[i])
            return i;
    return -1;
}

inline CabinetDescription makeCabinet (const juce::String& name, int type, const juce::String& size)
{
    CabinetDescription record;
    record.CabName = name;
    record.CabType = type;
    record.CabSize = sizeIndexOf (size);
    record.Hauteur = 300;
    record.HauteurCm = 60;
    return record;
}

// A picture of one colour, as PNG bytes.
inline juce::MemoryBlock pngOf (juce::Colour colour, int w = 24, int h = 20)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream (image, out);
    return out.getMemoryBlock();
}

// A short mono WAV file: the user impulses the browser lists.
inline void writeWav (const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), 48000.0, 1, 16, {}, 0));
    if (writer == nullptr)
        return;
    juce::AudioBuffer<float> buffer (1, 64);
    buffer.clear();
    buffer.setSample (0, 0, 0.8f);
    buffer.setSample (0, 3, -0.3f);
    writer->writeFromAudioSampleBuffer (buffer, 0, 64);
}

// Counts the filter thread's finished passes.
class PassCounter : public FilterThread::Listener
{
public:
    void filterThreadUpdated (FilterThread*) override { ++miPasses; }
    std::atomic<int> miPasses{0};
};

// The editor as the simulation page shows it: in a window, at a scale.
class EditorWindow : public juce::Component
{
public:
    EditorWindow (VandrelProcess& processor, float scale)
    {
        processor.mfGuiSizeRatio = scale;
        mpLook = VandrelLookAndFeel::createForEditor (*this, scale);
        mpEditor = std::make_unique<VandrelEditor> (processor);
        addAndMakeVisible (*mpEditor);
        const int w = juce::roundToInt (1990.0f * scale), h = juce::roundToInt (790.0f * scale);
        setBounds (0, 0, w, h);
        mpEditor->setBounds (getLocalBounds());
        setVisible (true);
        addToDesktop (0);
    }
    ~EditorWindow() override
    {
        mpEditor.reset();
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b1c1f)); }

    VandrelEditor& editor() { return *mpEditor; }

private:
    std::shared_ptr<VandrelLookAndFeel> mpLook;
    std::unique_ptr<VandrelEditor> mpEditor;
};

class BrowserTest : public guitest::GuiTest
{
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        if (HasFatalFailure())
            return;
        processor().setParameter (kDescArcadeMode, 0.0f);
        processor().mFilterThread.addListener (&mPasses);
        mUserFolder = mRoot.getChildFile ("user impulses");
        mUserFolder.createDirectory();
    }

    void TearDown() override
    {
        juce::VandPopupMenu::dismissAllActiveMenus();
        mpWindow.reset();
        processor().mFilterThread.removeListener (&mPasses);
        {
            const std::lock_guard<std::recursive_mutex> lock (gFavouritesLock);
            gFavouriteCabinets.clear();
        }
        GuiTest::TearDown();
    }

    // The built-in cabinets and these as the catalogue, the browser and the
    // user impulse folder rescanned; false when the pass did not come.
    bool useCabinets (const juce::Array<CabinetDescription>& installed)
    {
        clearCabinetCatalogue();
        seedOfficialCabinets();
        for (const auto& record : installed)
            addOfficialCabinet (record);
        processor().copyCabinetCatalogue();
        processor().setUserImpulseFolder (mUserFolder.getFullPathName());
        auto& thread = processor().mFilterThread;
        thread.setUserImpulseFolder (mUserFolder.getFullPathName());
        {
            auto view = thread.lockResults();
            thread.setLocalCabinets (gOfficialCabinets);
        }
        return update (false);
    }

    // Posts a refilter (or rescan) and waits for its pass.
    bool update (bool filterOnly)
    {
        const int before = mPasses.miPasses;
        processor().mFilterThread.requestUpdate (filterOnly);
        return waitForPass (before);
    }

    // Waits for the pass a command of the editor asked for: a notice after
    // before, and every pass asked for so far published (a notice alone may
    // be that of a pass that began before the request).
    bool waitForPass (int before)
    {
        auto& thread = processor().mFilterThread;
        return pumpUntil ([this, before, &thread]
                          { return mPasses.miPasses > before && thread.getPassesDone() >= thread.getPassesAsked(); });
    }

    // The filter flags: type Guitar, Bass, User; location Computer, Online.
    bool setFilters (bool guitar, bool bass, bool user, bool computer = true, bool online = true)
    {
        auto& thread = processor().mFilterThread;
        thread.setTypeFilter (0, guitar);
        thread.setTypeFilter (1, bass);
        thread.setTypeFilter (2, user);
        thread.setLocationFilter (0, computer);
        thread.setLocationFilter (1, online);
        return update (true);
    }

    // The browser item of this name (first in the master list).
    CabinetListItem itemNamed (const juce::String& name)
    {
        auto view = processor().mFilterThread.lockResults();
        for (const auto& item : *view.mpAllItems)
            if (item.name == name)
                return item;
        ADD_FAILURE() << "no browser item " << name;
        return {};
    }

    void select (const juce::String& name) { processor().setCabSelected (itemNamed (name), 0); }

    VandrelEditor& open (float scale = 1.0f)
    {
        mpWindow.reset();
        mpWindow = std::make_unique<EditorWindow> (processor(), scale);
        pumpMessages (20);
        return mpWindow->editor();
    }

    VandrelEditor& editor() { return mpWindow->editor(); }

    // A menu stays open only while its editor's window is the active one.
    bool focusWindow()
    {
        juce::Desktop::setMousePosition ({1800, 1000});
        mpWindow->setWantsKeyboardFocus (true);
        mpWindow->grabKeyboardFocus();
        return pumpUntil ([this] { return mpWindow->hasKeyboardFocus (true); });
    }

    // The browser's visible items, as the editor's ids count them.
    juce::Array<CabinetListItem> visibleItems()
    {
        auto view = processor().mFilterThread.lockResults();
        return *view.mpFilteredItems;
    }

    juce::File mUserFolder;
    PassCounter mPasses;
    std::unique_ptr<EditorWindow> mpWindow;
};
} // namespace browsertest
