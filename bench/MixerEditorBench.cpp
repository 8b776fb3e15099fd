// The mixer's share of the message thread: 20 channels' lines refreshed at
// the simulation page's 50 ms timer. Each tick the host automates a few
// values (two volumes, a pan, a mute, a stage switch: some ticks change
// nothing) and the mixer refreshes against the processor; the painting
// variant then paints what the page's viewport shows of the mixer (two pair
// rows at 0.75, scrolled to a new pair every tick) after a change, as the
// window would. Reported per tick as the share of the 50 ms period; target:
// under 5 %.
#include <benchmark/benchmark.h>

#include "BenchProcessor.h"

#include "core/VandrelProcess.h"
#include "ui/editor/VandrelMixerEditor.h"
#include "ui/toolkit/ResizableEditor.h"
#include "ui/toolkit/VandrelLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>

namespace
{
constexpr int kChannels = 20;
constexpr int kTickMs = 50;
// The page's mixer viewport at 0.75: 188 - round (6 x 0.75) pixels high.
constexpr int kViewHeight = 184;

struct MixerRig
{
    std::unique_ptr<VandrelProcess> processor;
    juce::Component frame;
    std::shared_ptr<VandrelLookAndFeel> look;
    std::unique_ptr<VandrelMixerEditor> mixer;
    juce::Image canvas;
    juce::Random random{26};
    int tick = 0;

    MixerRig()
    {
        bench::useTemporaryDataTree();
        processor = std::make_unique<VandrelProcess>();
        processor->setParameter (kDescArcadeMode, 0.0f);
        processor->setNumChannels (kChannels, false);
        processor->mfGuiSizeRatio = 0.75f;
        look = VandrelLookAndFeel::createForEditor (frame, 0.75f);
        mixer = std::make_unique<VandrelMixerEditor> (*processor, nullptr);
        frame.addAndMakeVisible (*mixer);
        frame.setSize (mixer->getWidth(), mixer->getHeight());
        mixer->resized();
        canvas = juce::Image (juce::Image::ARGB, mixer->getWidth(), kViewHeight, true);
        for (int i = 0; i < 20; ++i)
            mixer->refresh();
    }

    ~MixerRig()
    {
        mixer.reset();
        frame.setLookAndFeel (nullptr);
        processor.reset();
    }

    // False on the ticks that change nothing (one in four).
    bool automate()
    {
        if (tick++ % 4 == 3)
            return false;
        const int c = random.nextInt (kChannels);
        processor->setParameter (hostIndexOf (c, kDescChannelVolume), random.nextFloat());
        processor->setParameter (hostIndexOf ((c + 7) % kChannels, kDescChannelVolume), random.nextFloat());
        processor->setParameter (hostIndexOf ((c + 3) % kChannels, kDescChannelPan), random.nextFloat());
        processor->setParameter (hostIndexOf ((c + 11) % kChannels, kDescChannelMute), random.nextBool() ? 1.0f : 0.0f);
        processor->setParameter (hostIndexOf ((c + 5) % kChannels, kDescReverbOnOff), random.nextBool() ? 1.0f : 0.0f);
        return true;
    }

    void paintView()
    {
        const int row = scaleCoordinate (VandrelMixerEditor::kPairRowHeight, 0.75f);
        const int y = juce::jmin ((tick % (kChannels / 2)) * row, mixer->getHeight() - kViewHeight);
        juce::Graphics g (canvas);
        g.setOrigin (0, -y);
        g.reduceClipRegion (0, y, mixer->getWidth(), kViewHeight);
        mixer->paintEntireComponent (g, true);
    }
};

void runTicks (benchmark::State& state, bool paint)
{
    MixerRig rig;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        const bool changed = rig.automate();
        rig.mixer->refresh();
        if (paint && changed)
            rig.paintView();
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0)
        state.counters["period_pct"] = elapsed.count() / (double)state.iterations() / (kTickMs * 1.0e-3) * 100.0;
    state.counters["target_pct"] = 5.0;
}

void BM_MixerEditor20_Refresh (benchmark::State& state)
{
    runTicks (state, false);
}
void BM_MixerEditor20_RefreshAndPaint (benchmark::State& state)
{
    runTicks (state, true);
}
} // namespace

BENCHMARK (BM_MixerEditor20_Refresh)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MixerEditor20_RefreshAndPaint)->Unit (benchmark::kMicrosecond);
