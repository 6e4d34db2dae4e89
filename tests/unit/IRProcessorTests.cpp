#include <gtest/gtest.h>

#include "Identifiers.h"
#include "IRProcessor.h"
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

namespace
{
constexpr int N = IRProcessor::fftSize;

double toDb (double gain) { return 20.0 * std::log10 (gain); }

void prepareWith (IRProcessor& ir, IRProcessor::ProcessingCallback cb, double rate = 48000.0)
{
    ir.prepare ({ rate, 512, 1 });
    ir.setProcessingCallback (std::move (cb));
}

// The hold tests' clock: it only moves when a test moves it, so a slow
// machine cannot run a hold out between two lines of a test.
std::atomic<juce::uint32> testNowMs { 1000 };
juce::uint32 testClock() noexcept { return testNowMs.load(); }
} // namespace

//==============================================================================
TEST (IRProcessor, ReadinessNeedsACompletePrepare)
{
    IRProcessor ir;
    EXPECT_FALSE (ir.isReady());
    EXPECT_TRUE (ir.getMagnitudes().empty());

    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { juce::dsp::ProcessSpec spec; bool ready; };
    for (const auto& k : { Case { { 0.0, 512, 1 }, false }, Case { { 48000.0, 0, 1 }, false },
                           Case { { 48000.0, 512, 0 }, false }, Case { { nan, 512, 1 }, true },
                           Case { { 48000.0, 512, 1 }, true } })
    {
        IRProcessor fresh;
        fresh.prepare (k.spec);
        EXPECT_EQ (fresh.isReady(), k.ready) << k.spec.sampleRate << " " << k.spec.maximumBlockSize << " "
                                             << k.spec.numChannels;
    }
}

TEST (IRProcessor, MagnitudesAreZeroUntilTheFirstMeasurement)
{
    IRProcessor ir;
    ir.prepare ({ 44100.0, 256, 1 });
    const auto m = ir.getMagnitudes();
    ASSERT_EQ (m.size(), (size_t) N / 2);
    for (double v : m)
        ASSERT_EQ (v, 0.0);
}

TEST (IRProcessor, FlatAndScaledCallbacks)
{
    for (const double g : { 1.0, 0.5, -2.0 })
    {
        SCOPED_TRACE (g);
        IRProcessor ir;
        prepareWith (ir, [g] (juce::AudioBuffer<double>& b) { b.applyGain (g); });
        ir.measure();
        const auto m = ir.getMagnitudes();
        ASSERT_EQ (m.size(), 4096u);
        for (size_t k = 0; k < m.size(); ++k)
            ASSERT_NEAR (m[k], std::abs (g), 1e-6 * std::abs (g)) << "bin " << k;
    }
}

// Every read gives the magnitudes of the latest measurement, also when it
// is read again without one in between and after a new prepare.
TEST (IRProcessor, EachReadGivesTheLatestMeasurement)
{
    double gain = 1.0;
    IRProcessor ir;
    prepareWith (ir, [&gain] (juce::AudioBuffer<double>& b) { b.applyGain (gain); });

    const auto allNear = [] (const std::vector<double>& m, double value)
    {
        if (m.size() != (size_t) N / 2)
            return false;
        for (double v : m)
            if (std::abs (v - value) > 1e-6)
                return false;
        return true;
    };

    ir.measure();
    EXPECT_TRUE (allNear (ir.getMagnitudes(), 1.0));
    ir.measure();  // nothing changed: no new measurement
    EXPECT_TRUE (allNear (ir.getMagnitudes(), 1.0));

    gain = 0.5;
    ir.requestMeasurement();
    ir.measure();
    EXPECT_TRUE (allNear (ir.getMagnitudes(), 0.5));

    ir.prepare ({ 48000.0, 512, 1 });
    EXPECT_TRUE (allNear (ir.getMagnitudes(), 0.5));  // the last transform stands until the next one
    gain = 2.0;
    ir.measure();  // once after every prepare
    EXPECT_TRUE (allNear (ir.getMagnitudes(), 2.0));
}

// A peaking biquad measured through the component against its analytic
// response, at two sample rates (the bin frequencies follow the rate).
TEST (IRProcessor, MatchesTheAnalyticResponseOfABiquad)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        auto coeffs = juce::dsp::IIR::Coefficients<double>::makePeakFilter (rate, 1000.0, 0.7, 2.0);
        juce::dsp::IIR::Filter<double> filter (coeffs);

        IRProcessor ir;
        prepareWith (ir, [&] (juce::AudioBuffer<double>& b)
        {
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (0, i, filter.processSample (b.getSample (0, i)));
        }, rate);
        ir.measure();
        const auto m = ir.getMagnitudes();
        ASSERT_EQ (m.size(), (size_t) N / 2);

        for (const int bin : { 1, 20, 100, 186, 400, 1500, 4000 })
        {
            const double f = bin * rate / N;
            EXPECT_NEAR (toDb (m[(size_t) bin]), toDb (coeffs->getMagnitudeForFrequency (f, rate)), 0.01)
                << f << " Hz";
        }
    }
}

//==============================================================================
// What a measurement waits for: once after each prepare, then while a change
// is recent, and never faster than the result is read.
TEST (IRProcessor, MeasuresAfterChangesAndNotEndlessly)
{
    IRProcessor ir (30, testClock);
    int runs = 0;
    prepareWith (ir, [&] (juce::AudioBuffer<double>&) { ++runs; });

    ir.measure();
    EXPECT_EQ (runs, 1);  // the first measurement after a prepare
    ir.measure();
    EXPECT_EQ (runs, 1);  // result not read yet
    ir.getMagnitudes();
    ir.measure();
    EXPECT_EQ (runs, 1);  // nothing changed: the result stands

    ir.requestMeasurement();
    EXPECT_TRUE (ir.isMeasurementRequested());
    for (int i = 0; i < 3; ++i)
    {
        ir.measure();
        ir.measure();
        ir.getMagnitudes();
    }
    EXPECT_EQ (runs, 4);  // once per read while the change is recent
    EXPECT_TRUE (ir.isTimerRunning());

    testNowMs += 29;
    ir.timerCallback();  // early: the hold time has not passed
    EXPECT_TRUE (ir.isMeasurementRequested());
    EXPECT_EQ (ir.getTimerInterval(), 1);  // re-armed for what is left of it

    testNowMs += 1;
    ir.timerCallback();
    EXPECT_FALSE (ir.isMeasurementRequested());
    ir.measure();
    ir.getMagnitudes();
    ir.measure();
    EXPECT_EQ (runs, 4);

    ir.prepare ({ 44100.0, 256, 1 });
    ir.measure();
    EXPECT_EQ (runs, 5);
}

TEST (IRProcessor, ARequestFromAnotherThreadHoldsLikeOneFromTheMessageThread)
{
    IRProcessor ir (30, testClock);
    int runs = 0;
    prepareWith (ir, [&] (juce::AudioBuffer<double>&) { ++runs; });
    ir.measure();
    ir.getMagnitudes();

    std::thread ([&] { ir.requestMeasurement(); }).join();
    testNowMs += 29;
    ir.measure();
    EXPECT_EQ (runs, 2);
    EXPECT_TRUE (ir.isTimerRunning());  // started by the measurement
    ir.timerCallback();
    EXPECT_TRUE (ir.isMeasurementRequested());
}

//==============================================================================
// The processor's "IIR" chain: the response that the component measures agrees
// with a sine measured directly through the same chain, with the equaliser
// set away from flat. Both sides are averaged over the chain's random
// component drift; the 0.25 dB tolerance leaves room for what remains of it
// and for the gentle colouration stages (the impulse is at full scale, the
// sines at half scale).
TEST (IRProcessor, ChainResponseMatchesADirectSineMeasurement)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    PluginProcessor p;
    p.prepareToPlay (rate, blockSize);
    ASSERT_TRUE (p.irProcessor.isReady());

    auto set = [&] (const juce::String& id, float v)
    {
        auto* param = p.apvts.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (param->convertTo0to1 (v));
    };
    set (ids::eq2gain, 6.0f);
    set (ids::eq3gain, -5.0f);
    set (ids::eq4gain, 3.0f);
    EXPECT_TRUE (p.irProcessor.isMeasurementRequested());

    // Let the chain's glides settle the way the graph would: measure, read, wait.
    std::vector<double> magnitudes;
    for (int i = 0; i < 20; ++i)
    {
        p.irProcessor.measure();
        magnitudes = p.irProcessor.getMagnitudes();
        juce::Thread::sleep (15);
    }
    ASSERT_EQ (magnitudes.size(), (size_t) N / 2);

    // The chain's components drift at random (a new draw every block), so one
    // impulse sees one draw while a sine sees many: average the response over
    // as many measurements as the sine below spans blocks.
    std::vector<double> meanDb (magnitudes.size(), 0.0);
    constexpr int measurements = 32;
    for (int i = 0; i < measurements; ++i)
    {
        p.irProcessor.requestMeasurement();
        p.irProcessor.measure();
        magnitudes = p.irProcessor.getMagnitudes();
        for (size_t k = 0; k < magnitudes.size(); ++k)
            meanDb[k] += toDb (magnitudes[k]) / measurements;
    }

    for (const int bin : { 34, 119, 341, 853, 2048 })  // about 200 Hz, 700 Hz, 2 kHz, 5 kHz, 12 kHz
    {
        const double f = bin * rate / N;
        constexpr double amplitude = 0.5;
        const double w = juce::MathConstants<double>::twoPi * f / rate;

        // Run the sine for half a second, then take its gain over N samples
        // (bin frequencies make N a whole number of periods).
        juce::AudioBuffer<double> block (1, blockSize);
        double re = 0.0, im = 0.0;
        const int settle = 48 * blockSize, total = settle + 4 * N;
        for (int start = 0; start < total; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
                block.setSample (0, i, amplitude * std::sin (w * (start + i)));
            internals (p).iirChain.process (block);
            for (int i = 0; i < blockSize; ++i)
            {
                const int n = start + i - settle;
                if (n < 0)
                    continue;
                re += block.getSample (0, i) * std::cos (w * (start + i));
                im += block.getSample (0, i) * std::sin (w * (start + i));
            }
        }
        const double sineGain = 2.0 * std::hypot (re, im) / (4 * N) / amplitude;

        EXPECT_NEAR (meanDb[(size_t) bin], toDb (sineGain), 0.25) << f << " Hz";
    }
}
