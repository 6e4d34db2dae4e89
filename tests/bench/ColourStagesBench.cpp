/*
 * Times the colour stages one at a time through a shared harness. A benchmark function builds and
 * configures its unit, then hands run() a lambda that processes one block in place; run() owns the
 * timing loop, the refresh and the counters. Setup happens before the loop, so it stays out of the
 * figures. Units that need an stk::DSPContext share the single one from context(), while GainRamp,
 * DryWetMix and CompensationDelay take none.
 */
#include <benchmark/benchmark.h>

#include "dsp/CascadeDrive.h"
#include "dsp/ColourStage.h"
#include "dsp/CompensationDelay.h"
#include "dsp/DrivePair.h"
#include "dsp/DryWetMix.h"
#include "dsp/GainRamp.h"
#include "dsp/HarmonicStage.h"
#include "dsp/Q_615.h"
#include "dsp/ShaperPair.h"
#include "dsp/VoicingDrive.h"

#include <cmath>
#include <functional>

// Each benchmark runs one stage, set up as the chain uses it, on a 512-sample
// stereo block at 48 kHz. Items are samples (all channels); the "time/sample/ch"
// counter gives the time per sample per channel (n = nanoseconds). The block is refreshed from
// a source copy every iteration (included in the figures) so that levels stay put.
namespace
{
constexpr int blockSize = 512;
constexpr int numChannels = 2;
constexpr double sampleRate = 48000.0;
// Feeds the saturator, VoicingDrive and ColourStage settings alike, so changing it shifts all
// three figures.
constexpr float voicing = 40.0f;

// The fixed seed yields identical samples on every call, which keeps runs comparable. Channel 0
// carries 440 Hz and channel 1 880 Hz; the noise adds at most 0.05 either way, so samples stay
// within 0.75 of zero.
juce::AudioBuffer<double> makeSource()
{
    juce::AudioBuffer<double> b (numChannels, blockSize);
    juce::Random rng (1);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < blockSize; ++i)
            b.setSample (ch, i, 0.7 * std::sin (6.283185307179586 * 440.0 * (ch + 1) * i / sampleRate)
                                    + 0.1 * (rng.nextDouble() - 0.5));
    return b;
}

juce::dsp::ProcessSpec spec() { return { sampleRate, (juce::uint32) blockSize, (juce::uint32) numChannels }; }

// Taking a std::function costs one indirect call per block, spread over 1024 samples, so it hardly
// shows in the per-sample figure.
void run (benchmark::State& state, const std::function<void (juce::AudioBuffer<double>&)>& process)
{
    const auto source = makeSource();
    juce::AudioBuffer<double> block (numChannels, blockSize);

    for (auto _ : state)
    {
        for (int ch = 0; ch < numChannels; ++ch)
            block.copyFrom (ch, 0, source, ch, 0, blockSize);

        process (block);
        // Nothing reads the processed block afterwards, so these two calls make the compiler treat
        // it as used and actually write it to memory; otherwise it could drop part of the work
        // being timed.
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const auto samples = (double) state.iterations() * blockSize * numChannels;
    state.SetItemsProcessed ((int64_t) samples);
    // Rate plus invert turns samples per second into seconds per sample: 1000 iterations cover
    // 1,024,000 samples, and if they take 10.24 ms the counter shows 10n.
    state.counters["time/sample/ch"] = benchmark::Counter (samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

stk::DSPContext& context()
{
    // Built on the first call and alive until exit, so it outlasts every unit that is given its
    // address.
    static stk::DSPContext ctx;
    ctx.setSampleRate (sampleRate);
    return ctx;
}

// Walks the whole of one channel before starting the next, passing the channel index with each
// sample.
void perSample (Q_615& unit, juce::AudioBuffer<double>& b)
{
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
    {
        auto* d = b.getWritePointer (ch);
        for (int i = 0; i < b.getNumSamples(); ++i)
            unit.processSample (d[i], ch);
    }
}

void BM_Q615_PassThrough (benchmark::State& state)
{
    auto unit = makeQ_615 (&context());
    unit->setAmount (0.0f);
    run (state, [&] (auto& b) { perSample (*unit, b); });
}

void BM_Q615_SoftClip (benchmark::State& state)
{
    auto unit = makeQ_615 (&context());
    unit->prepare (spec());
    unit->setMode (0);
    unit->setAmount (0.57f);
    run (state, [&] (auto& b) { perSample (*unit, b); });
}

void BM_Q615_Saturator (benchmark::State& state)
{
    auto unit = makeQ_615 (&context());
    unit->prepare (spec());
    unit->setMode (1);
    unit->setCutoff (11.0f);
    // With voicing at 40 the sum 46 is clamped to 36, giving 0.075 + 0.025 = 0.1. Any voicing from
    // 30 upwards gives the same amount, and the minimum, 0.025, falls at -6.
    unit->setAmount (std::abs (juce::jlimit (-36.0f, 36.0f, voicing + 6.0f)) * 0.075f / 36.0f + 0.025f);
    run (state, [&] (auto& b) { perSample (*unit, b); });
}

void BM_DrivePair (benchmark::State& state)
{
    DrivePair pair (&context());
    pair.prepare (spec(), -100.0f);
    pair.setPreset (1);
    pair.setCutoff (25.0f);
    pair.setValue (-30.0f);
    run (state, [&] (auto& b) { pair.process (b); });
}

void BM_CascadeDrive (benchmark::State& state)
{
    CascadeDrive cascade (&context());
    cascade.prepare (spec());
    cascade.setAmount (1.3f);
    run (state, [&] (auto& b) { cascade.process (b); });
}

void BM_HarmonicStage (benchmark::State& state)
{
    HarmonicStage harmonics (&context());
    harmonics.prepare (spec());
    harmonics.setUp (0.019f, 0.023f, 0.023f);
    run (state, [&] (auto& b) { harmonics.process (b); });
}

void BM_ShaperPair (benchmark::State& state)
{
    ShaperPair shapers (&context());
    shapers.prepare (spec());
    shapers.setAmounts (0.023f, 0.023f);
    run (state, [&] (auto& b) { shapers.process (b); });
}

void BM_VoicingDrive (benchmark::State& state)
{
    VoicingDrive drive (&context());
    drive.prepare (spec(), -100.0f);
    // Works out at 40 * 0.0495 / 100 + 0.0005 = 0.0203.
    drive.setParameter (2, voicing * 0.0495f / 100.0f + 0.0005f);
    drive.setCutoff (25.0f);
    drive.setParameter (0, voicing);
    run (state, [&] (auto& b) { drive.process (b); });
}

void BM_ColourStage (benchmark::State& state)
{
    ColourStage colour (&context());
    colour.prepare (spec(), -100.0f);
    colour.setParameter (2, 0.0f);
    colour.setCutoff (25.0f);
    colour.setParameter (0, voicing);
    // Maps -100..100 onto 0..1, so a voicing of 40 becomes 0.7.
    colour.setParameter (1, (voicing + 100.0f) / 200.0f);
    run (state, [&] (auto& b) { colour.process (b); });
}

void BM_GainRamp (benchmark::State& state)
{
    GainRamp ramp;
    bool up = false;
    run (state, [&] (auto& b)
    {
        // The flag lives outside the lambda and flips before use: the first block asks for 2.0,
        // the second for 0.5, and so on. No block repeats the previous target.
        ramp.setTarget ((up = ! up) ? 2.0 : 0.5);
        ramp.apply (b);
    });
}

void BM_DryWetMix (benchmark::State& state)
{
    DryWetMix mix;
    mix.prepare (spec());
    mix.setDryAmount (0.3);
    // Built once, since it is const and needs no refresh. It holds the same samples as the block
    // that run() passes in.
    const auto wet = makeSource();
    run (state, [&] (auto& b) { mix.process (b, wet); });
}

void BM_CompensationDelay (benchmark::State& state)
{
    CompensationDelay delay (500);
    delay.prepare (spec());
    delay.setDelay (63.0);
    run (state, [&] (auto& b) { delay.process (b); });
}
} // namespace

BENCHMARK (BM_Q615_PassThrough);
BENCHMARK (BM_Q615_SoftClip);
BENCHMARK (BM_Q615_Saturator);
BENCHMARK (BM_DrivePair);
BENCHMARK (BM_CascadeDrive);
BENCHMARK (BM_HarmonicStage);
BENCHMARK (BM_ShaperPair);
BENCHMARK (BM_VoicingDrive);
BENCHMARK (BM_ColourStage);
BENCHMARK (BM_GainRamp);
BENCHMARK (BM_DryWetMix);
BENCHMARK (BM_CompensationDelay);
