// The processor tests' fixtures: a fresh data tree and plug-in folder for every
// test, one processor in it with helpers that feed it blocks of audio, or as
// many processors as a test creates, and the browser filled with the built-in
// cabinets.
#pragma once

#include "support/AllocationGuard.h"
#include "support/TestHelpers.h"

#include "cabinets/CabinetCatalogue.h"
#include "core/ProcessWideObjects.h"
#include "core/VandrelProcess.h"
#include "network/ConnectThread.h"
#include "platform/MainDisplay.h"
#include "platform/PluginLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace processortest
{
// Every test starts with no live processor, a fresh data tree and a plug-in
// folder of its own (where the plug-in looks for its files), on a 1920 x 1080
// display. The tests create the processors they need.
class FreshDataTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ (giNumOfInstancesRunning.load(), 0);
        mRoot = testhelpers::useFreshDataRoot();
        mPluginFolder = mRoot.getChildFile ("plugins");
        mPluginFolder.createDirectory();
        mPluginFolder.getChildFile ("Vandrel Orbalune.so").create();
        platform::setPluginLibraryFileOverride (mPluginFolder.getChildFile ("Vandrel Orbalune.so"));
        platform::setMainDisplayUsableAreaOverride (juce::Rectangle<int> (0, 0, 1920, 1080));
    }

    // Fixtures built on this one call it once their processors are gone.
    void TearDown() override
    {
        clearCabinetCatalogue();
        platform::setPluginLibraryFileOverride ({});
        platform::setMainDisplayUsableAreaOverride (std::nullopt);
    }

    // A file below the data root with some content (the framework deletes a
    // file given none).
    juce::File makeFile (const juce::String& relativePath, const juce::MemoryBlock& content = {"RIFF", 4}) const
    {
        auto file = mRoot.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithData (content.getData(), content.getSize());
        return file;
    }

    juce::File mRoot, mPluginFolder;
};

// Gives the processor's browser the built-in cabinets as its local list and
// waits until the browser's thread has built its master list from them, as
// after a rescan. False when the list did not come in time.
inline bool showBuiltInCabinetsInBrowser (VandrelProcess& p)
{
    {
        auto view = p.mFilterThread.lockResults();
        p.mFilterThread.setLocalCabinets (gOfficialCabinets);
    }
    p.mFilterThread.requestUpdate (false);
    return testhelpers::pumpUntil (
        [&p]
        {
            auto view = p.mFilterThread.lockResults();
            return p.mFilterThread.getPassState() == 2 && view.mpAllItems->size() == 2;
        });
}

// One processor, created for every test in its fresh data tree.
class ProcessorTest : public FreshDataTreeTest
{
protected:
    void SetUp() override
    {
        FreshDataTreeTest::SetUp();
        if (HasFatalFailure())
            return;
        mpProcessor = std::make_unique<VandrelProcess>();
    }

    void TearDown() override
    {
        mpProcessor.reset();
        FreshDataTreeTest::TearDown();
    }

    VandrelProcess& processor() { return *mpProcessor; }

    // A new processor in place of the current one, as a host that reloads the plug-in.
    void recreateProcessor()
    {
        mpProcessor.reset();
        mpProcessor = std::make_unique<VandrelProcess>();
    }

    // The two built-in cabinets as the processor's catalogue, so that the
    // channels' "Miking Cabinet" value 0 selects Caldora.
    void useBuiltInCatalogue()
    {
        clearCabinetCatalogue();
        seedOfficialCabinets();
        processor().copyCabinetCatalogue();
    }

    // Every stage of channels 0 .. count - 1 off: power amplifier, cabinet,
    // equaliser, exciter, compressor and reverb.
    void switchStagesOff (int count = 2)
    {
        for (int c = 0; c < count; ++c)
            for (int d : {kDescPowerAmpOnOff, kDescMikingOnOff, kDescEqOnOff, kDescExciterOnOff, kDescCompOnOff,
                          kDescReverbOnOff})
                processor().setParameter (hostIndexOf (c, d), 0.0f);
    }

    // Processes signal (one vector per channel) in host blocks whose lengths
    // come from blockLength (called with the block number) and returns the output.
    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& signal,
                                            const std::function<int (int)>& blockLength)
    {
        const int numChannels = (int)signal.size();
        const int total = (int)signal[0].size();
        std::vector<std::vector<float>> out (signal);
        juce::MidiBuffer midi;
        int at = 0;
        for (int block = 0; at < total; ++block)
        {
            const int n = juce::jmin (blockLength (block), total - at);
            std::vector<float*> pointers;
            for (auto& channel : out)
                pointers.push_back (channel.data() + at);
            juce::AudioBuffer<float> buffer (pointers.data(), numChannels, n);
            processor().processBlock (buffer, midi);
            at += n;
        }
        return out;
    }

    std::vector<std::vector<float>> render (const std::vector<std::vector<float>>& signal, int blockLength)
    {
        return render (signal, [blockLength] (int) { return blockLength; });
    }

    // One block of constant left and right values; returns the output block.
    std::vector<std::vector<float>> renderConstant (float left, float right, int n)
    {
        return render ({std::vector<float> ((size_t)n, left), std::vector<float> ((size_t)n, right)}, n);
    }

    // Sets a host parameter from a thread of its own, as a host's audio or
    // automation thread does; returns how many allocations the call made there.
    long setParameterOnAHostThread (int index, float value)
    {
        long allocations = -1;
        std::thread host (
            [&]
            {
                AllocationGuard guard;
                processor().setParameter (index, value);
                allocations = guard.getNumAllocations();
            });
        host.join();
        return allocations;
    }

    // Removes channels as the channel management does: under the callback lock.
    void setChannelCount (int count)
    {
        const juce::ScopedLock lock (processor().getCallbackLock());
        processor().miNumChannels = count;
    }

    std::unique_ptr<VandrelProcess> mpProcessor;
};

// One processor whose catalogue holds the two built-in cabinets.
class BuiltInCatalogueTest : public ProcessorTest
{
protected:
    void SetUp() override
    {
        ProcessorTest::SetUp();
        if (!HasFatalFailure())
            useBuiltInCatalogue();
    }
};

// Processors created by the test, as a host creates instances: any number,
// alive at once, destroyed in any order; whatever is left goes before the data
// tree does.
class ProcessorInstancesTest : public FreshDataTreeTest
{
protected:
    void TearDown() override
    {
        destroyAll();
        FreshDataTreeTest::TearDown();
    }

    VandrelProcess& create()
    {
        mProcessors.push_back (std::make_unique<VandrelProcess>());
        return *mProcessors.back();
    }

    // The first processor starts a sign-in in the background, whose log lines
    // would land among those a test reads: this waits for the attempt to end.
    static void waitForTheSignIn()
    {
        EXPECT_TRUE (testhelpers::pumpUntil ([] { return !gConnectThread.isThreadRunning(); }, 30000));
    }

    void destroy (VandrelProcess& processor)
    {
        const auto it = std::find_if (mProcessors.begin(), mProcessors.end(),
                                      [&processor] (const auto& p) { return p.get() == &processor; });
        if (it != mProcessors.end())
            mProcessors.erase (it);
    }

    // A processor in the full simulation whose catalogue and browser hold the
    // two built-in cabinets, every channel showing the cabinet its value names.
    VandrelProcess& createWithBrowser()
    {
        auto& p = create();
        if (gOfficialCabinets.isEmpty())
            seedOfficialCabinets();
        p.copyCabinetCatalogue();
        EXPECT_TRUE (showBuiltInCabinetsInBrowser (p));
        p.setParameter (kDescArcadeMode, 0.0f);
        for (int c = 0; c < p.miNumChannels; ++c)
            p.findCabSelectedToLoad (c);
        return p;
    }

    // In the order they were created.
    void destroyAll()
    {
        while (!mProcessors.empty())
            mProcessors.erase (mProcessors.begin());
    }

private:
    std::vector<std::unique_ptr<VandrelProcess>> mProcessors;
};

// A few sines well inside the passband of every channel rate (below 0.08
// cycles per host sample, 3.5 kHz at 44.1 kHz).
inline std::vector<float> bandLimitedSignal (int n, double phase = 0.0)
{
    const double cycles[] = {0.0031, 0.0127, 0.0291, 0.0533, 0.0781};
    std::vector<float> x ((size_t)n, 0.0f);
    for (int k = 0; k < 5; ++k)
        for (int i = 0; i < n; ++i)
            x[(size_t)i] += 0.15f * (float)std::sin (2.0 * M_PI * cycles[k] * i + phase + k);
    return x;
}
} // namespace processortest
