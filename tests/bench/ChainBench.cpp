// The chain in the setting used to compare it with a lean four-band
// parametric equaliser: bands at 100, 500, 2000 and 8000 Hz with +6, -4, +3
// and -5 dB ("Peak" type), pink noise, 48 kHz stereo, 512-sample blocks, in
// the three Hammer settings. "time/frame" is the time per stereo frame.
//
// fil4Match runs the whole processor as a host does; chainStages runs the
// chain's stages in their order (without drift) and reports each stage's
// share in ns per stereo frame. fil4 itself: q738_fil4_bench (fil4/).

#include <benchmark/benchmark.h>

#include "ChainModel.h"
#include "Identifiers.h"
#include "PluginProcessor.h"

namespace
{
constexpr int blockSize = 512;
const float bandFrequencies[4] = { 100.0f, 500.0f, 2000.0f, 8000.0f };
const float bandGains[4] = { 6.0f, -4.0f, 3.0f, -5.0f };

void setFrameCounter (benchmark::State& state)
{
    // The rate is blockSize times iterations over elapsed time, and kInvert turns it into seconds
    // per frame: a block that takes 51.2 us shows as 100 ns.
    state.counters["time/frame"] = benchmark::Counter ((double) blockSize,
                                                       benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Takes the value in the parameter's own units, such as Hz or dB, and normalises it, because
// setValueNotifyingHost expects 0 to 1. The id must name an existing parameter.
void set (PluginProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

void fil4Match (benchmark::State& state, chainmodel::Hammer hammer)
{
    PluginProcessor p;
    p.prepareToPlay (chainmodel::rate, blockSize);

    const juce::String* freqs[] = { &ids::eq1freq, &ids::eq2freq, &ids::eq3freq, &ids::eq4freq };
    const juce::String* gains[] = { &ids::eq1gain, &ids::eq2gain, &ids::eq3gain, &ids::eq4gain };
    const juce::String* types[] = { &ids::lbtype, &ids::lmbtype, &ids::mhbtype, &ids::hbtype };
    for (int k = 0; k < 4; ++k)
    {
        set (p, *types[k], 2.0f);
        set (p, *freqs[k], bandFrequencies[k]);
        set (p, *gains[k], bandGains[k]);
    }
    // The three settings become two switches: off gives 0 and 0, on gives 1 and 0, oversampled
    // gives 1 and 1.
    set (p, ids::hammeractv, hammer != chainmodel::Hammer::off ? 1.0f : 0.0f);
    set (p, ids::os, hammer == chainmodel::Hammer::oversampled ? 1.0f : 0.0f);

    const auto noise = chainmodel::pinkNoise (2, 48000, 0.5);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    auto next = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, (float) noise[(size_t) ch][(size_t) (position + i)]);
        // The modulus keeps a whole block inside the 48000 samples: the start stays below 47488,
        // so the last index read is at most 47998. After 47104 comes 47616 - 47488 = 128, so
        // successive passes cut the noise at different places.
        position = (position + blockSize) % (48000 - blockSize);
    };

    // About half a second of sound goes through untimed, so start-up work stays out of the result.
    for (int i = 0; i < 50; ++i)
    {
        next();
        p.processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        // processBlock writes its output over the input, so each pass needs fresh noise. The clock
        // stops meanwhile to keep the conversion to float out of the time.
        state.PauseTiming();
        next();
        state.ResumeTiming();
        p.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    setFrameCounter (state);
}

void chainStages (benchmark::State& state, chainmodel::Hammer hammer)
{
    using namespace chainmodel;
    const Setting setting { "fil4", hammer, 2, { bandGains[0], bandGains[1], bandGains[2], bandGains[3] },
                            0.0f, 0.0f, 0.0f, 0.0f, 2 };
    ChainModel model (setting, blockSize);
    const auto noise = pinkNoise (2, 48000, 0.5);
    juce::AudioBuffer<double> a (2, blockSize), b (2, blockSize);
    int position = 0;

    auto next = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            a.copyFrom (ch, 0, noise[(size_t) ch].data() + position, blockSize);
        position = (position + blockSize) % (48000 - blockSize);
    };

    for (int i = 0; i < 50; ++i)
    {
        next();
        model.process (a, b);
    }

    // Switched on only after the warm-up, because the division below counts just the frames of the
    // timed loop.
    model.timing = true;
    for (auto _ : state)
    {
        // The clock keeps running during this copy, so the benchmark's overall time includes it;
        // the stage counters are the figures to read.
        next();
        model.process (a, b);
        benchmark::DoNotOptimize (a.getReadPointer (0));
    }

    // For example, 1000 iterations make 512000 frames, and a stage that took 5.12 ms in total is
    // reported as 10 ns per frame. Stages with no recorded time get no counter.
    const auto frames = (double) state.iterations() * blockSize;
    for (size_t k = 0; k < (size_t) Stage::count; ++k)
        if (model.stageSeconds[k] > 0.0)
            state.counters[stageName ((Stage) k)] = model.stageSeconds[k] * 1.0e9 / frames;
}
} // namespace

BENCHMARK_CAPTURE (fil4Match, HammerOff, chainmodel::Hammer::off);
BENCHMARK_CAPTURE (fil4Match, HammerOn, chainmodel::Hammer::on);
BENCHMARK_CAPTURE (fil4Match, HammerOversampled, chainmodel::Hammer::oversampled);
BENCHMARK_CAPTURE (chainStages, HammerOff, chainmodel::Hammer::off);
BENCHMARK_CAPTURE (chainStages, HammerOn, chainmodel::Hammer::on);
BENCHMARK_CAPTURE (chainStages, HammerOversampled, chainmodel::Hammer::oversampled);
