#include "SpectrumEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// One analyser block on the message thread: slide the window, transform it,
// and turn the frame into a smoothed path of 1024 points.
static void BM_SpectrumEngineBlock (benchmark::State& state)
{
    SpectrumEngine engine (nullptr);
    juce::AudioBuffer<float> block (1, 512);
    for (int i = 0; i < block.getNumSamples(); ++i)
        block.setSample (0, i, (float) std::sin (0.05 * i));

    std::vector<float> frame;
    const juce::Rectangle<float> bounds (0.0f, 0.0f, 800.0f, 400.0f);
    const int size = engine.getFftSize();

    for (auto _ : state)
    {
        engine.appendToWindow (block);
        engine.computeFrame (-90.0f);
        engine.pullFrame (frame);
        engine.buildPath (frame, bounds, size, 48000.0f / (float) size, -90.0f, 48000);
        engine.takeNewestPath();
        benchmark::DoNotOptimize (engine.getCurrentPath());
    }
}
BENCHMARK (BM_SpectrumEngineBlock)->Unit (benchmark::kMicrosecond);
