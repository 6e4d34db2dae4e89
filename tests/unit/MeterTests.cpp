#include <gtest/gtest.h>

#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <vector>

namespace
{
using Signal = std::function<double (int channel, int sample)>;

juce::AudioBuffer<double> makeBlock (int channels, int samples, const Signal& signal)
{
    juce::AudioBuffer<double> block (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            block.setSample (c, i, signal (c, i));
    return block;
}

juce::AudioBuffer<float> toFloat (const juce::AudioBuffer<double>& block)
{
    juce::AudioBuffer<float> out (block.getNumChannels(), block.getNumSamples());
    for (int c = 0; c < block.getNumChannels(); ++c)
        for (int i = 0; i < block.getNumSamples(); ++i)
            out.setSample (c, i, (float) block.getSample (c, i));
    return out;
}

const Signal silence = [] (int, int) { return 0.0; };

Signal dc (double left, double right)
{
    return [=] (int c, int) { return c == 0 ? left : right; };
}

double dbToGain (double db) { return std::pow (10.0, db / 20.0); }

// The meters' clock in the hold tests: it moves only when a test moves it,
// so the time a frame waits in the ring is the test's, not the machine's.
std::atomic<juce::uint32> testNowMs { 5000 };
juce::uint32 testClock() noexcept { return testNowMs.load(); }

double value (PluginProcessor& p, juce::SmoothedValue<double> MeterBank::* meter)
{
    internals (p).meters.drain();
    return (internals (p).meters.*meter).getCurrentValue();
}

void ticks (PluginProcessor& p, int n)
{
    for (int i = 0; i < n; ++i)
        p.timerCallback (8);
}

struct Prepared
{
    explicit Prepared (double rate = 44100.0, int block = 512)
    {
        p.prepareToPlay (rate, block);
        internals (p).meters.drain();
    }
    PluginProcessor p;
};
} // namespace

//==============================================================================
// Levels of known signals, through the whole block path (input meters).
TEST (Meters, LevelsOfKnownSignals)
{
    constexpr double pi = juce::MathConstants<double>::pi;
    struct Case
    {
        const char* name;
        Signal signal;
        double rmsL, peakL, fastL;
    };
    const std::vector<Case> cases {
        { "full-scale DC", dc (1.0, 0.0), 0.0, 0.0, 0.0 },
        { "full-scale sine", [=] (int c, int i) { return c == 0 ? std::sin (2.0 * pi * i / 64.0) : 0.0; },
          -3.0103, 0.0, -3.0103 },
        { "half-scale DC", dc (0.5, 0.0), -6.0206, -6.0206, -6.0206 },
        { "silence", silence, -60.0, -60.0, -60.0 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (k.name);
        Prepared s;
        auto block = toFloat (makeBlock (2, 512, k.signal));
        juce::MidiBuffer midi;
        s.p.processBlock (block, midi);

        EXPECT_NEAR (value (s.p, &MeterBank::rmsHoldInL), k.rmsL, 1e-3);
        EXPECT_NEAR (value (s.p, &MeterBank::peakHoldInL), k.peakL, 1e-3);
        EXPECT_NEAR (value (s.p, &MeterBank::fastInL), k.fastL, 1e-3);

        // The silent right channel: the hold meters stay at their floor, the
        // fast meter falls to silence within four ticks.
        EXPECT_DOUBLE_EQ (value (s.p, &MeterBank::rmsHoldInR), -60.0);
        EXPECT_DOUBLE_EQ (value (s.p, &MeterBank::peakHoldInR), -60.0);
        ticks (s.p, 4);
        EXPECT_DOUBLE_EQ (value (s.p, &MeterBank::fastInR), -100.0);
        EXPECT_DOUBLE_EQ (value (s.p, &MeterBank::rmsHoldInR), -60.0);
    }
}

TEST (Meters, OutputMetersUseTheProcessedBlock)
{
    Prepared s;
    s.p.updateOutputMeters (makeBlock (2, 256, dc (0.5, 0.25)));
    EXPECT_NEAR (value (s.p, &MeterBank::peakHoldOutL), -6.0206, 1e-3);
    EXPECT_NEAR (value (s.p, &MeterBank::peakHoldOutR), -12.0412, 1e-3);
    EXPECT_NEAR (value (s.p, &MeterBank::rmsHoldOutR), -12.0412, 1e-3);
    EXPECT_NEAR (value (s.p, &MeterBank::fastOutL), -6.0206, 1e-3);
    EXPECT_DOUBLE_EQ (value (s.p, &MeterBank::peakHoldInL), -60.0);
}

TEST (Meters, EmptyBlockDropsEveryMeterToTheFloor)
{
    Prepared s;
    s.p.updateInputMeters (makeBlock (2, 64, dc (1.0, 1.0)));
    s.p.updateOutputMeters (makeBlock (2, 64, dc (1.0, 1.0)));

    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    s.p.processBlock (empty, midi);

    internals (s.p).meters.drain();
    for (auto m : { &MeterBank::rmsHoldInL, &MeterBank::rmsHoldInR, &MeterBank::rmsHoldOutL, &MeterBank::rmsHoldOutR,
                    &MeterBank::peakHoldInL, &MeterBank::peakHoldInR, &MeterBank::peakHoldOutL, &MeterBank::peakHoldOutR,
                    &MeterBank::fastInL, &MeterBank::fastInR, &MeterBank::fastOutL, &MeterBank::fastOutR })
    {
        EXPECT_DOUBLE_EQ ((internals (s.p).meters.*m).getCurrentValue(), -60.0);
        EXPECT_FALSE ((internals (s.p).meters.*m).isSmoothing());
    }
}

TEST (Meters, NonFiniteAudioReadsAsSilence)
{
    Prepared s;
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    s.p.updateInputMeters (makeBlock (2, 64, [=] (int, int i) { return i == 3 ? nan : 0.5; }));
    ticks (s.p, 4);
    EXPECT_TRUE (std::isfinite (s.p.getPeakLevel (0)));
    EXPECT_TRUE (std::isfinite (s.p.getFastLevel (0)));
    EXPECT_DOUBLE_EQ (value (s.p, &MeterBank::rmsHoldInL), -60.0);
}

//==============================================================================
// Hold, release and the timed fall: 40 ticks (peak), 20 ticks (RMS with
// hold), 4 ticks (fast), at two sample rates.
TEST (Meters, HoldThenFallInFixedTicks)
{
    for (const double rate : { 44100.0, 48000.0 })
    {
        SCOPED_TRACE (rate);
        Prepared s (rate);
        auto& p = s.p;
        internals (p).meters.setClock (testClock);
        EXPECT_EQ (internals (p).meters.samplesPerTick(), rate < 45000.0 ? 4410 : 4800);

        // One loud block on both channels, then silence.
        juce::MidiBuffer midi;
        auto loud = toFloat (makeBlock (2, 512, dc (1.0, 1.0)));
        p.processBlock (loud, midi);
        EXPECT_FLOAT_EQ (p.getPeakLevel (0), 0.0f);

        // The rise restarted both hold timers with their full period.
        for (int id : { 9, 10 })
        {
            EXPECT_TRUE (p.isTimerRunning (id));
            EXPECT_EQ (p.getTimerInterval (id), MeterBank::holdTimeMs);
        }

        auto quiet = toFloat (makeBlock (2, 512, silence));
        for (int i = 0; i < 30; ++i)
        {
            { auto q = quiet; p.processBlock (q, midi); }   // processing works in place
            p.timerCallback (8);
            if (i == 2)
            {
                EXPECT_GT (value (p, &MeterBank::fastInL), -100.0);
            }
        }

        // Not released yet: the hold meters keep their level, the fast one fell.
        EXPECT_DOUBLE_EQ (value (p, &MeterBank::peakHoldInL), 0.0);
        EXPECT_DOUBLE_EQ (value (p, &MeterBank::rmsHoldInL), 0.0);
        EXPECT_DOUBLE_EQ (value (p, &MeterBank::fastInL), -100.0);

        // The left hold time runs out; the fall starts with the next block.
        p.timerCallback (9);
        EXPECT_TRUE (internals (p).meters.releaseLeft.load());
        ticks (p, 3);
        EXPECT_DOUBLE_EQ (value (p, &MeterBank::peakHoldInL), 0.0);
        { auto q = quiet; p.processBlock (q, midi); }

        for (int tick = 1; tick <= 40; ++tick)
        {
            p.timerCallback (8);
            const double peak = value (p, &MeterBank::peakHoldInL);
            const double rms = value (p, &MeterBank::rmsHoldInL);
            EXPECT_NEAR (peak, juce::jmax (-60.0, -1.5 * tick), 1e-9) << "tick " << tick;
            EXPECT_NEAR (rms, juce::jmax (-60.0, -3.0 * tick), 1e-9) << "tick " << tick;
            if (tick == 39)
            {
                EXPECT_GT (peak, -60.0);
            }
            if (tick == 19)
            {
                EXPECT_GT (rms, -60.0);
            }
        }

        // The right channel was never released.
        EXPECT_DOUBLE_EQ (value (p, &MeterBank::peakHoldInR), 0.0);
        EXPECT_DOUBLE_EQ (value (p, &MeterBank::rmsHoldInR), 0.0);
    }
}

TEST (Meters, FastMeterFallsTowardsThePresentLevel)
{
    Prepared s;
    auto& p = s.p;
    p.updateInputMeters (makeBlock (2, 512, dc (1.0, 1.0)));
    p.updateInputMeters (makeBlock (2, 512, dc (dbToGain (-20.0), 1.0)));
    p.timerCallback (8);
    EXPECT_NEAR (value (p, &MeterBank::fastInL), -5.0, 1e-6);  // 20 dB over 4 ticks
    ticks (p, 3);
    EXPECT_NEAR (value (p, &MeterBank::fastInL), -20.0, 1e-4);
    // A louder block lifts it at once.
    p.updateInputMeters (makeBlock (2, 512, dc (dbToGain (-3.0), 1.0)));
    EXPECT_NEAR (p.getFastLevel (0), (-3.0 + 0.0) / 2.0, 1e-4);
}

TEST (Meters, BeforePrepareTheMetersRiseButHaveNoTick)
{
    PluginProcessor p;
    EXPECT_FALSE (p.isTimerRunning (8));
    EXPECT_FLOAT_EQ (p.getPeakLevel (0), -60.0f);
    p.updateInputMeters (makeBlock (2, 128, dc (0.5, 0.5)));
    EXPECT_NEAR (p.getPeakLevel (0), -6.0206f, 1e-3f);

    p.prepareToPlay (48000.0, 256);
    EXPECT_TRUE (p.isTimerRunning (8));
    EXPECT_FLOAT_EQ (p.getPeakLevel (0), -60.0f);  // prepared again: reset
}

//==============================================================================
// A channel's release and hold timer are shared by its four hold meters: a new
// maximum of the right output delays the right input meters, not the left ones.
TEST (Meters, ReleaseIsSharedWithinAChannelOnly)
{
    Prepared s;
    auto& p = s.p;
    std::vector<int> restarts;
    internals (p).meters.onHoldRestart = [&] (int channel, int delayMs)
    {
        restarts.push_back (channel);
        p.startTimer (channel == 0 ? 9 : 10, delayMs);
    };

    const double quiet = dbToGain (-20.0);
    p.updateInputMeters (makeBlock (2, 512, dc (quiet, quiet)));
    p.updateOutputMeters (makeBlock (2, 512, dc (quiet, quiet)));
    internals (p).meters.drain();
    EXPECT_EQ (restarts, (std::vector<int> { 0, 1 }));

    // Later: a new maximum of the right output only.
    restarts.clear();
    p.updateInputMeters (makeBlock (2, 512, dc (quiet, quiet)));
    p.updateOutputMeters (makeBlock (2, 512, dc (quiet, dbToGain (-6.0))));
    internals (p).meters.drain();
    EXPECT_EQ (restarts, (std::vector<int> { 1 }));

    // The left hold time (from the first block) runs out; the right one was
    // restarted and has not.
    p.timerCallback (9);
    for (int i = 0; i < 10; ++i)
    {
        p.updateInputMeters (makeBlock (2, 512, silence));
        p.updateOutputMeters (makeBlock (2, 512, silence));
        p.timerCallback (8);
    }

    EXPECT_LT (value (p, &MeterBank::peakHoldInL), -20.0);
    EXPECT_LT (value (p, &MeterBank::peakHoldOutL), -20.0);
    EXPECT_LT (value (p, &MeterBank::rmsHoldOutL), -20.0);
    EXPECT_NEAR (value (p, &MeterBank::peakHoldInR), -20.0, 1e-4);
    EXPECT_NEAR (value (p, &MeterBank::rmsHoldInR), -20.0, 1e-4);
    EXPECT_NEAR (value (p, &MeterBank::peakHoldOutR), -6.0, 1e-4);

    // Now the right hold runs out as well.
    p.timerCallback (10);
    p.updateInputMeters (makeBlock (2, 512, silence));
    p.updateOutputMeters (makeBlock (2, 512, silence));
    p.timerCallback (8);
    EXPECT_LT (value (p, &MeterBank::peakHoldInR), -20.0);
    EXPECT_LT (value (p, &MeterBank::peakHoldOutR), -6.0);
}

TEST (Meters, ARiseAfterTheHoldTimerWasDueCancelsTheRelease)
{
    // A rise still waiting in the ring when the hold timer fires restarts the
    // hold instead of releasing the channel.
    Prepared s;
    auto& p = s.p;
    p.updateInputMeters (makeBlock (2, 512, dc (0.25, 0.25)));
    internals (p).meters.drain();
    p.updateInputMeters (makeBlock (2, 512, dc (0.5, 0.25)));
    p.timerCallback (9);
    EXPECT_FALSE (internals (p).meters.releaseLeft.load());
    EXPECT_TRUE (p.isTimerRunning (9));
}

// The hold ends 1000 ms after the block that rose, however long its frame
// waited in the ring before the message thread drained it.
TEST (Meters, AHoldRestartIsShortenedByTheTimeTheRiseWaitedInTheRing)
{
    struct Case { int waitedMs, expectedIntervalMs; };
    for (const auto& c : { Case { 0, 1000 }, Case { 250, 750 }, Case { 999, 1 }, Case { 1500, 1 } })
    {
        SCOPED_TRACE (c.waitedMs);
        Prepared s;
        auto& p = s.p;
        internals (p).meters.setClock (testClock);
        p.updateInputMeters (makeBlock (2, 512, dc (0.5, 0.25)));
        testNowMs += (juce::uint32) c.waitedMs;
        internals (p).meters.drain();
        for (int id : { 9, 10 })
        {
            EXPECT_TRUE (p.isTimerRunning (id));
            EXPECT_EQ (p.getTimerInterval (id), c.expectedIntervalMs);
        }
    }
}

//==============================================================================
TEST (Meters, GettersTakeTheMeanOfTheDecibelValues)
{
    Prepared s;
    auto& p = s.p;
    p.updateInputMeters (makeBlock (2, 512, dc (dbToGain (-6.0), dbToGain (-12.0))));
    p.updateOutputMeters (makeBlock (2, 512, dc (dbToGain (-3.0), dbToGain (-9.0))));

    EXPECT_NEAR (p.getPeakLevel (0), -9.0f, 1e-4f);
    EXPECT_NEAR (p.getFastLevel (0), -9.0f, 1e-4f);
    EXPECT_NEAR (p.getPeakLevel (1), -6.0f, 1e-4f);
    EXPECT_NEAR (p.getFastLevel (1), -6.0f, 1e-4f);

    for (int which : { 2, -1, 100 })
    {
        EXPECT_FLOAT_EQ (p.getPeakLevel (which), -60.0f);
        EXPECT_FLOAT_EQ (p.getFastLevel (which), -100.0f);
    }
}

TEST (Meters, MonoLayoutMetersTheLeftChannelOnly)
{
    PluginProcessor p;
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    ASSERT_TRUE (p.setBusesLayout (mono));
    p.prepareToPlay (44100.0, 512);

    auto block = toFloat (makeBlock (1, 512, dc (0.5, 0.0)));
    juce::MidiBuffer midi;
    p.processBlock (block, midi);
    ticks (p, 5);

    EXPECT_NEAR (p.getPeakLevel (0), -6.0206f, 1e-3f);
    EXPECT_NEAR (p.getFastLevel (0), -6.0206f, 1e-3f);
    EXPECT_NEAR (value (p, &MeterBank::rmsHoldInL), -6.0206, 1e-3);

    // The right meters are left alone: not even the fast one falls.
    for (auto m : { &MeterBank::rmsHoldInR, &MeterBank::peakHoldInR, &MeterBank::fastInR,
                    &MeterBank::rmsHoldOutR, &MeterBank::peakHoldOutR, &MeterBank::fastOutR })
        EXPECT_DOUBLE_EQ (value (p, m), -60.0);
}

//==============================================================================
// The ring between the audio thread and the message thread: a burst far longer
// than the ring keeps its loudest rise and its order.
TEST (Meters, BurstLongerThanTheRingKeepsTheRise)
{
    Prepared s;
    auto& p = s.p;
    const auto small = makeBlock (2, 16, dc (0.1, 0.1));
    const auto big = makeBlock (2, 16, dc (0.9, 0.1));

    for (int i = 0; i < 3 * MeterBank::ringFrames; ++i)
        p.updateInputMeters (i == 2 * MeterBank::ringFrames ? big : small);

    // The first drain finds the blocks that fitted; the rest waited on the
    // audio side, merged, and follow with the next block.
    EXPECT_NEAR (p.getPeakLevel (0), -20.0f, 1e-3f);
    p.updateInputMeters (small);
    EXPECT_NEAR (p.getPeakLevel (0), (20.0 * std::log10 (0.9) + 20.0 * std::log10 (0.1)) / 2.0, 1e-3);
    // Once drained, later blocks flow normally again.
    p.updateInputMeters (makeBlock (2, 16, dc (1.0, 1.0)));
    EXPECT_NEAR (p.getPeakLevel (0), 0.0f, 1e-5f);
}
