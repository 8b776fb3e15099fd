// The message thread's work for 40 meters at one tick of their editors' 50 ms
// timer: every meter takes a new value (a mix of music-like peaks, silence
// and steady levels, so some change and some do not), then every meter whose
// picture changed is painted into its own area, as the window would repaint
// it. Reported per tick, with the share of the 50 ms period it costs.
#include <benchmark/benchmark.h>

#include "core/InterfaceResources.h"
#include "ui/toolkit/InterfacePictures.h"
#include "ui/toolkit/VandrelRotaryVuMeter.h"
#include "ui/toolkit/VandrelVUMeter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <memory>
#include <vector>

namespace
{
constexpr int kNumMeters = 40;
constexpr int kTickMs = 50;
constexpr int kNumLevels = 4096;

// Levels for every meter and tick: bursts with a decay, silences and
// plateaus, from a fixed seed.
std::vector<float> levelSequence()
{
    juce::Random random (20);
    std::vector<float> levels ((size_t)kNumLevels);
    float level = 0.0f;
    for (auto& l : levels)
    {
        const float r = random.nextFloat();
        if (r < 0.08f)
            level = 0.3f + 0.7f * random.nextFloat(); // a hit
        else if (r < 0.12f)
            level = 0.0f; // a rest
        else if (r < 0.5f)
            level *= 0.6f; // decay
        l = level;
    }
    return levels;
}

template <typename Meter>
struct MeterRack
{
    std::vector<std::unique_ptr<Meter>> meters;
    std::vector<float> levels = levelSequence();
    std::vector<juce::Image> canvases;
    size_t position = 0;

    void tick (bool paint)
    {
        for (size_t m = 0; m < meters.size(); ++m)
        {
            auto& meter = *meters[m];
            const auto before = shown (meter);
            meter.setLevel (levels[(position + m * 97) % levels.size()]);
            if (paint && shown (meter) != before)
            {
                juce::Graphics g (canvases[m]);
                meter.paintEntireComponent (g, true);
            }
        }
        position = (position + 1) % levels.size();
    }

    static int shown (VandrelVUMeter& meter) { return meter.getShownLevel(); }
    static int shown (VandrelRotaryVuMeter& meter) { return meter.getShownFrame(); }
};

// Channel meters: 10 LEDs, 28 x 33, spacing 20, at 0.75.
MeterRack<VandrelVUMeter> makeLedRack()
{
    MeterRack<VandrelVUMeter> rack;
    for (int m = 0; m < kNumMeters; ++m)
    {
        auto meter = std::make_unique<VandrelVUMeter> (0, 10);
        meter->setLedSpacing (20);
        for (int i = 0; i < 10; ++i)
            meter->setLedImage (i, getVuLedImage (i));
        meter->setScale (0.75f);
        meter->setBounds (0, 0, 21, 160);
        rack.canvases.emplace_back (juce::Image::ARGB, 21, 160, true);
        rack.meters.push_back (std::move (meter));
    }
    return rack;
}

// Needle meters: 50 frames of 173 x 127 at 0.75.
MeterRack<VandrelRotaryVuMeter> makeNeedleRack()
{
    MeterRack<VandrelRotaryVuMeter> rack;
    const auto strip = getInterfacePicture ("vu_needle.png");
    for (int m = 0; m < kNumMeters; ++m)
    {
        auto meter = std::make_unique<VandrelRotaryVuMeter> ("needle");
        meter->setNeedleStrip (strip);
        meter->setClipLedImage (getArcadeVuLedImage (0));
        meter->setRange (0.1f, 1.0f);
        meter->setScale (0.75f);
        meter->setBounds (0, 0, 130, 95);
        rack.canvases.emplace_back (juce::Image::ARGB, 130, 95, true);
        rack.meters.push_back (std::move (meter));
    }
    return rack;
}

template <typename Rack>
void runTicks (benchmark::State& state, Rack rack, bool paint)
{
    for (int i = 0; i < 200; ++i)
        rack.tick (paint);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        rack.tick (paint);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.SetItemsProcessed (state.iterations() * kNumMeters);
    // The share of one timer period that a tick takes, in percent.
    if (state.iterations() > 0)
        state.counters["period_pct"] = elapsed.count() / (double)state.iterations() / (kTickMs * 1.0e-3) * 100.0;
}

void BM_LedMeters40_Update (benchmark::State& state)
{
    runTicks (state, makeLedRack(), false);
}
void BM_LedMeters40_UpdateAndPaint (benchmark::State& state)
{
    runTicks (state, makeLedRack(), true);
}
void BM_NeedleMeters40_UpdateAndPaint (benchmark::State& state)
{
    runTicks (state, makeNeedleRack(), true);
}
} // namespace

BENCHMARK (BM_LedMeters40_Update);
BENCHMARK (BM_LedMeters40_UpdateAndPaint);
BENCHMARK (BM_NeedleMeters40_UpdateAndPaint);
