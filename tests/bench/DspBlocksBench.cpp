// Cost of the chains' building blocks: each benchmark runs one 512-sample
// stereo block per iteration and counts samples per channel as items, so
// "items_per_second" reads as channel-samples per second and the ns-per-sample
// figure is 1e9 / items_per_second (also reported as the per_sample counter,
// in seconds with an SI prefix, e.g. "4.1n" for 4.1 ns).

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "dsp/API5500.h"
#include "dsp/EqBand.h"
#include "dsp/EqFilter.h"

namespace
{
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr double sampleRate = 48000.0;

// The filters own JUCE timers, which want a message manager to exist. It is
// left standing at exit: shutting JUCE down from a static destructor, after
// the benchmark library's own statics are gone, is not safe.
void ensureJuce()
{
    [[maybe_unused]] static auto* juce = new juce::ScopedJuceInitialiser_GUI();
}

juce::AudioBuffer<double> noiseBlock()
{
    juce::AudioBuffer<double> b (numChannels, blockSize);
    juce::Random r (42);
    for (int c = 0; c < numChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (c, i, 0.5 * (2.0 * r.nextDouble() - 1.0));
    return b;
}

juce::dsp::ProcessSpec spec() { return { sampleRate, static_cast<juce::uint32> (blockSize), static_cast<juce::uint32> (numChannels) }; }

void report (benchmark::State& state)
{
    const auto items = static_cast<int64_t> (state.iterations()) * blockSize * numChannels;
    state.SetItemsProcessed (items);
    state.counters["per_sample"] = benchmark::Counter (static_cast<double> (items),
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A fresh copy of the input every block keeps the signal level steady.
template <typename Processor>
void runBlocks (benchmark::State& state, Processor&& processBlock)
{
    const auto input = noiseBlock();
    juce::AudioBuffer<double> work (numChannels, blockSize);

    for (auto _ : state)
    {
        work.makeCopyOf (input, true);
        processBlock (work);
        benchmark::DoNotOptimize (work.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    report (state);
}
} // namespace

// Arg: mode (0 low-pass ... 5 bell); the gain glides (smoothing on) as in the chain.
static void BM_API5500 (benchmark::State& state)
{
    ensureJuce();
    API5500<double> f ("bench");
    f.mode = static_cast<int> (state.range (0));
    f.frequency = 1000.0;
    f.Q = 0.7;
    f.prepare (spec());
    f.updateCoefficients();
    f.gainSmoothing = true;
    f.driftPercent = 1.0;
    f.setGain (0.5);

    runBlocks (state, [&f] (juce::AudioBuffer<double>& b) { f.process (b); });
}
BENCHMARK (BM_API5500)->DenseRange (0, 5)->ArgName ("mode");

// Args: type (0 low-pass, 1 high-pass, 2 peak, 3 Nyquist peak), gliding (0/1).
// Gliding restarts a glide every 16 blocks so that most blocks recompute
// coefficients at their end, as while a parameter moves.
static void BM_EqFilter (benchmark::State& state)
{
    EqFilter f (static_cast<int> (state.range (0)));
    const auto gliding = state.range (1) != 0;
    f.prepare (spec());
    f.setFrequency (1000.0f, 1100.0f);
    f.setQ (0.9f, -1.0f);
    f.setGain (2.0f, -1.0f);
    int block = 0;

    runBlocks (state, [&] (juce::AudioBuffer<double>& b)
    {
        if (gliding && (block++ % 16) == 0)
        {
            const auto up = (block / 16) % 2 == 0;
            f.setFrequency (up ? 1000.0f : 1500.0f, up ? 1100.0f : 1600.0f);
            f.setGain (up ? 2.0f : 0.5f, -1.0f);
        }

        f.process (b);
    });
}
BENCHMARK (BM_EqFilter)->ArgsProduct ({ { 0, 1, 2, 3 }, { 0, 1 } })->ArgNames ({ "type", "gliding" });

// Args: band filter type (2 "LB", 3 "HB"), band mode (0 Punchx1, 1 Punchx2,
// 2 Peak), gain sign (-1 cut: lift runs, +1 boost). Timed updates run on the
// real clock at the HB interval with drift, as in the chain.
static void BM_EqBand (benchmark::State& state)
{
    const auto type = static_cast<int> (state.range (0));
    EqBand band (type, type == 2 ? "LB" : "HB");
    band.prepare (spec());
    band.setFrequency (type == 2 ? 120.0f : 6240.0f);
    band.setGain (6.0f * static_cast<float> (state.range (2)));
    band.setMode (static_cast<int> (state.range (1)));
    band.setUpdateTiming (0.001f, 7.0f);
    band.setGainDrift (0.001f, 0.002f);
    band.update();

    runBlocks (state, [&band] (juce::AudioBuffer<double>& b) { band.process (b); });
}
BENCHMARK (BM_EqBand)->ArgsProduct ({ { 2, 3 }, { 0, 1, 2 }, { -1, 1 } })->ArgNames ({ "type", "mode", "sign" });
