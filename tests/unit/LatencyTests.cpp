// Oversampling choice, latency, its report to the host and the compensation
// delays of the dry and bypass paths.

#include <gtest/gtest.h>

#include "ChainTesting.h"

using namespace chaintest;

namespace
{
// Counts only those processor-changed notices whose details flag the latency, so other changes a
// host would hear about, parameter moves included, leave the count alone.
struct LatencyCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        if (details.latencyChanged)
            ++changes;
    }
    int changes = 0;
};

// One row of the table: the rate and two switches to set, and the stage count whose latency must
// then be reported.
struct LatencyCase
{
    double rate;
    bool os, hammer;
    int stages;   // -1: no latency
};

// Crosses six rates with both switches, 24 cases. A rate's stage count survives only with OS and
// Hammer both on: 48000 Hz gives 2 then, and -1 with either one off. 96100 Hz sits just above the
// limit, where even both switches give no latency.
std::vector<LatencyCase> latencyCases()
{
    std::vector<LatencyCase> cases;
    // clang-format off
    const std::pair<double, int> rates[] = { { 44100.0, 2 }, { 48000.0, 2 }, { 88200.0, 1 }, { 96000.0, 1 },
                                             { 96100.0, -1 }, { 192000.0, -1 } };
    // clang-format on
    for (const auto& [rate, stages] : rates)
        for (int os = 0; os < 2; ++os)
            for (int hammer = 0; hammer < 2; ++hammer)
                cases.push_back ({ rate, os != 0, hammer != 0, (os && hammer) ? stages : -1 });
    return cases;
}
} // namespace

TEST (Latency, ReportedLatencyFollowsOversamplingHammerAndRate)
{
    for (const auto& k : latencyCases())
    {
        PluginProcessor p;
        p.prepareToPlay (k.rate, 512);
        setParameter (p, ids::os, k.os ? 1.0f : 0.0f);
        setParameter (p, ids::hammeractv, k.hammer ? 1.0f : 0.0f);
        // The switches were set after prepareToPlay, so the reported latency is brought up to date
        // only by this tick.
        p.timerCallback (11);

        // A stage count of -1 must not reach oversamplerLatency, so it is turned into 0 samples
        // here.
        const int expected = k.stages < 0 ? 0 : oversamplerLatency (k.stages);
        EXPECT_EQ (p.getLatencySamples(), expected) << k.rate << " Hz, OS " << k.os << ", Hammer " << k.hammer;
        EXPECT_EQ (p.mainChain.getLatencySamples(), expected);

        // The chain applies the same choice from its next block on.
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.mainChain.getAppliedLatency(), expected);
        // The selection depends on OS and the rate but not on Hammer: at 48000 Hz with OS on and
        // Hammer off, index 2 is selected while the latency stays 0.
        const int selected = ! k.os || k.rate > 96000.0 ? 0 : (k.rate < 88200.0 ? 2 : 1);
        EXPECT_EQ (p.mainChain.getSelectedOversampler(), selected);
    }
}

TEST (Latency, OversamplerLatenciesAreThoseOfTheirFactor)
{
    PluginProcessor p;
    EXPECT_GT (oversamplerLatency (2), oversamplerLatency (1));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ ((int) p.mainChain.getOversamplerLatency (i), oversamplerLatency (i));
}

TEST (Latency, HostLearnsAChangeOnceAtTheNextTimerTick)
{
    PluginProcessor p;
    LatencyCounter counter;
    p.addListener (&counter);
    p.prepareToPlay (48000.0, 512);
    // Ticks once before the baseline is taken, so that a report still pending from the prepare is
    // not counted as one caused by the switches.
    p.timerCallback (11);
    const int before = counter.changes;

    setParameter (p, ids::os, 1.0f);
    setParameter (p, ids::hammeractv, 1.0f);
    EXPECT_EQ (counter.changes, before);
    EXPECT_EQ (p.getLatencySamples(), 0);

    p.timerCallback (11);
    // Two switches moved between ticks, yet they make a single report.
    EXPECT_EQ (counter.changes, before + 1);
    EXPECT_EQ (p.getLatencySamples(), oversamplerLatency (2));

    p.timerCallback (11);
    p.timerCallback (11);
    EXPECT_EQ (counter.changes, before + 1);

    // OS stays on here; losing Hammer alone is enough to bring the latency back to 0.
    setParameter (p, ids::hammeractv, 0.0f);
    p.timerCallback (11);
    EXPECT_EQ (counter.changes, before + 2);
    EXPECT_EQ (p.getLatencySamples(), 0);

    // The counter is declared after the processor and so destroyed first; it has to be
    // unregistered while both exist.
    p.removeListener (&counter);
}

TEST (Latency, ActivationOfARestoredSessionReportsItsLatencyAtOnce)
{
    // A session saved with OS and Hammer on, restored and activated: the
    // latency that the host reads straight after prepareToPlay, before any
    // timer could tick, is the chain's, and a bypassed impulse shows it.
    juce::MemoryBlock session;
    {
        PluginProcessor saved;
        setParameter (saved, ids::os, 1.0f);
        setParameter (saved, ids::hammeractv, 1.0f);
        saved.getStateInformation (session);
    }

    const std::pair<double, int> rates[] = { { 44100.0, 2 }, { 48000.0, 2 }, { 88200.0, 1 }, { 96000.0, 1 }, { 192000.0, -1 } };
    for (const auto& [rate, stages] : rates)
    {
        PluginProcessor p;
        LatencyCounter counter;
        p.addListener (&counter);
        // The state goes in before prepareToPlay, so the prepare already finds both switches on.
        p.setStateInformation (session.getData(), (int) session.getSize());
        p.prepareToPlay (rate, 256);

        const int expected = stages < 0 ? 0 : oversamplerLatency (stages);
        EXPECT_EQ (p.getLatencySamples(), expected) << rate << " Hz";
        EXPECT_EQ (p.getLatencySamples(), p.mainChain.getLatencySamples()) << rate << " Hz";

        // Timer 11 has nothing left to report.
        const int reports = counter.changes;
        p.timerCallback (11);
        EXPECT_EQ (counter.changes, reports) << rate << " Hz";

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int delay = -1;
        // A delay of -1 means nothing found yet and keeps both loops going. If 8 blocks, 2048
        // samples, stay silent, it remains -1 and fails the comparison below.
        for (int block = 0; block < 8 && delay < 0; ++block)
        {
            // The block is processed in place, so the last output must be wiped before the buffer
            // serves as input again.
            buffer.clear();
            if (block == 0)
                buffer.setSample (0, 0, 1.0f);
            p.processBlockBypassed (buffer, midi);
            // The first non-zero sample marks the delay, counted across blocks: sample 10 of block
            // 1 gives 266.
            for (int i = 0; i < 256 && delay < 0; ++i)
                if (! juce::exactlyEqual (buffer.getSample (0, i), 0.0f))
                    delay = block * 256 + i;
        }
        EXPECT_EQ (delay, expected) << rate << " Hz";
        p.removeListener (&counter);
    }
}

TEST (Latency, BypassOutputIsTheInputDelayedByTheLatency)
{
    // Chain bypass (the parameter) and host bypass (processBlockBypassed) both
    // keep the signal aligned with the reported latency.
    for (double rate : { 44100.0, 96000.0 })
        for (bool hostBypass : { false, true })
            for (bool osAndHammer : { false, true })
            {
                PluginProcessor p;
                p.prepareToPlay (rate, 256);
                setParameter (p, ids::os, osAndHammer ? 1.0f : 0.0f);
                setParameter (p, ids::hammeractv, osAndHammer ? 1.0f : 0.0f);
                // Host bypass is tested with the bypass parameter untouched, so each run exercises
                // one kind of bypass.
                if (! hostBypass)
                    setParameter (p, ids::bypass, 1.0f);
                p.timerCallback (11);
                const int latency = p.getLatencySamples();
                EXPECT_EQ (latency, osAndHammer ? oversamplerLatency (rate < 88200.0 ? 2 : 1) : 0);

                const auto x = noise<float> (4096, 3);
                std::vector<float> y;
                juce::AudioBuffer<float> buffer (2, 256);
                juce::MidiBuffer midi;
                // The 4096 samples make exactly 16 blocks, so no read runs past the end of x.
                for (size_t start = 0; start < x.size(); start += 256)
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 256; ++i)
                            buffer.setSample (ch, i, x[start + (size_t) i]);
                    if (hostBypass)
                        p.processBlockBypassed (buffer, midi);
                    else
                        p.processBlock (buffer, midi);
                    // Both channels carry the same input, so reading the right one is enough to
                    // compare with x.
                    for (int i = 0; i < 256; ++i)
                        y.push_back (buffer.getSample (1, i));
                }

                // The match is exact: bypass may delay but not scale or round. Testing i against
                // the latency first also keeps the unsigned index from wrapping below zero.
                for (size_t i = 0; i < y.size(); ++i)
                    ASSERT_EQ (y[i], i < (size_t) latency ? 0.0f : x[i - (size_t) latency])
                        << rate << " Hz, host bypass " << hostBypass << ", sample " << i;
            }
}

TEST (Latency, DryPathOfTheMixIsDelayedLikeTheOversampledPath)
{
    // Fully dry (Mix 100) with the Hammer oversampled: the output is the input
    // delayed by exactly the reported latency.
    Chain c ("Main", 48000.0, 512);
    c.set (ids::os, 1.0f);
    c.set (ids::hammeractv, 1.0f);
    c.set (ids::mix, 100.0f);
    const int latency = c.chain->getLatencySamples();
    ASSERT_EQ (latency, oversamplerLatency (2));

    const auto x = noise (48000, 11);
    const auto y = c.run (x);
    // Starts half a second in, leaving the chain's start-up out of the comparison.
    for (size_t i = 24000; i < x.size(); ++i)
        ASSERT_NEAR (y[i], x[i - (size_t) latency], 1e-12) << i;
}
