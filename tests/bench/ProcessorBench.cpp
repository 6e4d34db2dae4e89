// processBlock of the whole processor at 48 kHz, stereo, 512-sample blocks.
// The "realtime" counter is the real-time factor: seconds of audio processed
// per second of CPU time.

#include <benchmark/benchmark.h>

#include <juce_events/juce_events.h>

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "TestHome.h"

namespace
{
void set (PluginProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void processorBlock (benchmark::State& state, bool hammer, bool os, bool bypass = false)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    PluginProcessor p;
    p.prepareToPlay (rate, blockSize);

    // A typical setting: all four bands working, shelves, voicing.
    set (p, ids::eq1gain, 4.0f);
    set (p, ids::eq2gain, -3.0f);
    set (p, ids::eq3gain, 2.5f);
    set (p, ids::eq4gain, 5.0f);
    set (p, ids::lsgain, 0.2f);
    set (p, ids::hsgain, 0.1f);
    set (p, ids::voicing, 10.0f);
    set (p, ids::hammeractv, hammer ? 1.0f : 0.0f);
    set (p, ids::os, os ? 1.0f : 0.0f);
    set (p, ids::bypass, bypass ? 1.0f : 0.0f);

    juce::AudioBuffer<float> source (2, blockSize), buffer (2, blockSize);
    juce::Random random (1);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (ch, i, 0.25f * (random.nextFloat() - 0.5f));
    juce::MidiBuffer midi;

    for (int i = 0; i < 20; ++i)
    {
        buffer.makeCopyOf (source, true);
        p.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.counters["realtime"] = benchmark::Counter ((double) blockSize / rate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
}
} // namespace

BENCHMARK_CAPTURE (processorBlock, HammerOff, false, false);
BENCHMARK_CAPTURE (processorBlock, HammerOn_OsOff, true, false);
BENCHMARK_CAPTURE (processorBlock, HammerOn_OsOn, true, true);
// The bypassed chain keeps running unheard, so that it comes back in step.
BENCHMARK_CAPTURE (processorBlock, HammerOn_OsOn_Bypassed, true, true, true);

// Every processor writes its presets folder under the user's documents: the
// benchmarks get a home of their own, and JUCE its message manager, for the
// whole run (so that JUCE shuts down before the program's statics go).
int main (int argc, char** argv)
{
    const testutil::TemporaryHome home ("q738-bench-home");

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
