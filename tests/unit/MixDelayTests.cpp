/*
 * Checks the gain ramp, dry/wet mixer, compensation delay and buffer sum sample by sample against
 * results worked out with plain arithmetic. Constant blocks make a gain readable straight from the
 * output, while seeded noise exposes a swapped channel, a wrong offset or mixed-up inputs. The
 * processors carry state from one block to the next, so many tests first run blocks whose output
 * is ignored, to settle smoothing or fill a ring, and check what follows. Delays are compared
 * exactly because they only move samples; ramps and mixes get a small rounding tolerance.
 */
#include <gtest/gtest.h>

#include "dsp/AddBuffers.h"
#include "dsp/CompensationDelay.h"
#include "dsp/DryWetMix.h"
#include "dsp/GainRamp.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
juce::AudioBuffer<double> constantBlock (int channels, int samples, double value)
{
    juce::AudioBuffer<double> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}

// One generator runs through channel after channel, so the channels differ from each other while
// the same seed and size give the same block again. Tests use different seeds for signals that
// must be told apart.
juce::AudioBuffer<double> noiseBlock (int channels, int samples, unsigned seed)
{
    juce::AudioBuffer<double> b (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, dist (rng));
    return b;
}

//==============================================================================
TEST (GainRamp, RampsFromPreviousToTargetOverTheBlock)
{
    struct Step { double target; int samples; std::vector<double> factors; };
    // From construction the ramp starts at 0.
    const std::vector<Step> steps = {
        { 1.0, 4, { 0.0, 0.25, 0.5, 0.75 } },
        { 1.0, 3, { 1.0, 1.0, 1.0 } },
        { 2.0, 4, { 1.0, 1.25, 1.5, 1.75 } },
        { 2.0, 2, { 2.0, 2.0 } },
        { 0.5, 3, { 2.0, 1.5, 1.0 } },
        { 0.5, 1, { 0.5 } },
    };

    // One ramp serves all the steps, so their order matters: a row starts from the target of the
    // row before. Going from 2.0 to 0.5 over 3 samples moves by -0.5 a sample and gives 2.0, 1.5,
    // 1.0; the 0.5 itself first appears in the next block.
    GainRamp ramp;
    EXPECT_EQ (ramp.getScale(), 1.0);

    for (const auto& s : steps)
    {
        ramp.setTarget (s.target);
        auto b = constantBlock (2, s.samples, 1.0);
        ramp.apply (b);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < s.samples; ++i)
                EXPECT_NEAR (b.getSample (ch, i), s.factors[(size_t) i], 1e-12) << "target " << s.target << " ch " << ch << " i " << i;

        // The stored start of the next ramp is the target itself, not the last factor applied, so
        // neither the missing step nor rounding builds up over blocks.
        EXPECT_EQ (ramp.getPrevious(), s.target);
    }
}

TEST (GainRamp, ReachesTargetAtTheEndOfALongBlock)
{
    GainRamp ramp;
    // +12 dB as a factor, about 3.981. From 0 over 512 samples, the last sample gets 3.981 * 511 /
    // 512, about 3.973.
    ramp.setTarget (std::pow (10.0, 12.0 / 20.0));
    auto first = constantBlock (1, 512, 1.0);
    ramp.apply (first);
    // Sample j of n gets start + j (end - start) / n, so the last one is one step short.
    EXPECT_NEAR (first.getSample (0, 511), std::pow (10.0, 0.6) * 511.0 / 512.0, 1e-9);

    // No new target is set, so start and end are equal and the whole block sits at the target.
    auto next = constantBlock (1, 512, 1.0);
    ramp.apply (next);
    for (int i = 0; i < 512; ++i)
        ASSERT_NEAR (next.getSample (0, i), std::pow (10.0, 0.6), 1e-12);
}

TEST (GainRamp, ClearBlockStaysClearButTheRampMovesOn)
{
    // Skipping the multiplication on a cleared block must not skip the ramp's state: otherwise the
    // next audible block would start from the old gain, here 0 instead of 3.
    GainRamp ramp;
    ramp.setTarget (3.0);
    juce::AudioBuffer<double> silent (2, 64);
    silent.clear();
    ramp.apply (silent);
    EXPECT_TRUE (silent.hasBeenCleared());
    EXPECT_EQ (ramp.getPrevious(), 3.0);
}

//==============================================================================
struct MixCase { double mixPercent; double wetShare; };

TEST (DryWetMix, MixesAtZeroHalfAndFull)
{
    // Mix 0 is fully processed, Mix 100 fully dry.
    const MixCase cases[] = { { 0.0, 1.0 }, { 50.0, 0.5 }, { 100.0, 0.0 }, { 130.0, 0.0 }, { -10.0, 1.0 } };

    // The last two cases pass 1.3 and -0.1 as the dry amount and expect the results of 1.0 and
    // 0.0, so amounts outside 0 to 1 are held at the ends.
    for (const auto& c : cases)
    {
        DryWetMix mix;
        mix.prepare ({ 48000.0, 512, 2 });
        mix.setDryAmount (c.mixPercent / 100.0);

        // Let the mixer's 50 ms smoothing settle.
        for (int block = 0; block < 6; ++block)
        {
            // Six blocks of 512 are 3072 samples, 64 ms at 48 kHz, which outlasts the smoothing.
            auto dry = noiseBlock (2, 512, 1);
            mix.getWorkBuffer().makeCopyOf (noiseBlock (2, 512, 2), true);
            mix.process (dry);
        }

        const auto dryIn = noiseBlock (2, 512, 3);
        const auto wet = noiseBlock (2, 512, 4);
        auto out = dryIn;
        // The wet signal has to be in the work buffer before process runs; process then replaces
        // the dry block it is given with the mix.
        mix.getWorkBuffer().makeCopyOf (wet, true);
        mix.process (out);

        ASSERT_EQ (out.getNumSamples(), 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_NEAR (out.getSample (ch, i), c.wetShare * wet.getSample (ch, i) + (1.0 - c.wetShare) * dryIn.getSample (ch, i), 1e-12)
                    << "mix " << c.mixPercent << " ch " << ch << " i " << i;
    }
}

TEST (DryWetMix, HandlesBlocksOfOtherSizesThanPrepared)
{
    DryWetMix mix;
    mix.prepare ({ 44100.0, 256, 2 });
    mix.setDryAmount (0.25);

    for (int block = 0; block < 12; ++block)
    {
        auto dry = noiseBlock (2, 256, 1);
        // This overload takes the wet block as an argument instead of through the work buffer.
        // Twelve blocks of 256 last about 70 ms at 44.1 kHz, enough for the dry amount to settle
        // at 0.25.
        mix.process (dry, noiseBlock (2, 256, 2));
    }

    // The same mixer takes sizes from a single sample up to 700, well over the 256 it was prepared
    // for, so a size must leave nothing behind that disturbs the next.
    for (int n : { 1, 100, 256, 700 })
    {
        const auto dryIn = noiseBlock (2, n, 5);
        const auto wet = noiseBlock (2, n, 6);
        auto out = dryIn;
        mix.process (out, wet);

        ASSERT_EQ (out.getNumSamples(), n);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (out.getSample (ch, i), 0.75 * wet.getSample (ch, i) + 0.25 * dryIn.getSample (ch, i), 1e-12)
                    << "block " << n << " ch " << ch << " i " << i;
    }
}

//==============================================================================
// Feeds `input` through the delay in blocks of the given sizes.
std::vector<std::vector<double>> runDelay (CompensationDelay& d, const juce::AudioBuffer<double>& input,
                                           const std::vector<int>& blockSizes)
{
    // The delay keeps its state between calls, so a second call continues the stream where the
    // first one ended. The list of sizes must not be empty, because it is indexed modulo its
    // length, and needs a positive size for the loop to advance.
    std::vector<std::vector<double>> out ((size_t) input.getNumChannels());
    int pos = 0;
    size_t next = 0;

    while (pos < input.getNumSamples())
    {
        // Sizes repeat in turn and the last block is cut to what remains: 3000 samples in blocks
        // of 512, 17, 300 and 1 take three rounds of 830, then a final block of 510 instead of
        // 512.
        const int n = std::min (blockSizes[next++ % blockSizes.size()], input.getNumSamples() - pos);
        juce::AudioBuffer<double> b (input.getNumChannels(), n);
        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            b.copyFrom (ch, 0, input, ch, pos, n);

        d.process (b);

        for (int ch = 0; ch < input.getNumChannels(); ++ch)
            for (int i = 0; i < n; ++i)
                out[(size_t) ch].push_back (b.getSample (ch, i));
        pos += n;
    }

    return out;
}

TEST (CompensationDelay, DelaysBothChannelsSampleForSample)
{
    struct Case { double left; double right; };
    const Case cases[] = { { 0.0, 0.0 }, { 1.0, 1.0 }, { 3.0, 3.0 }, { 37.9, 37.9 }, { 5.0, 12.0 }, { 500.0, 0.0 } };

    for (const auto& c : cases)
    {
        CompensationDelay d (500);
        d.prepare ({ 48000.0, 512, 2 });
        d.setDelay (c.left, 0);
        d.setDelay (c.right, 1);

        const auto input = noiseBlock (2, 3000, 7);
        const auto out = runDelay (d, input, { 512, 17, 300, 1 });

        for (int ch = 0; ch < 2; ++ch)
        {
            // Block processing uses whole samples and drops the fraction, so 37.9 delays by 37.
            const int delay = (int) (ch == 0 ? c.left : c.right);
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (out[(size_t) ch][(size_t) i], i >= delay ? input.getSample (ch, i - delay) : 0.0)
                    << "delay " << delay << " ch " << ch << " i " << i;
        }
    }
}

// A ring of 1000 samples (1 kHz) that the input wraps several times, with
// delays short and long against the blocks, up to the ring's longest.
TEST (CompensationDelay, DelaysSampleForSampleAcrossTheRingsWrap)
{
    // With blocks of 512, a delay of 488 exactly fills the ring of 1000 (488 + 512), and 487
    // leaves one sample spare. At 700, writing a whole block before reading would overwrite 212
    // samples that are still to be read.
    for (const int delay : { 1, 300, 487, 488, 700, 999 })
    {
        CompensationDelay d (500);
        d.prepare ({ 1000.0, 512, 2 });
        d.setDelay ((double) delay);

        const auto input = noiseBlock (2, 5000, 12);
        const auto out = runDelay (d, input, { 512, 17, 300, 1 });

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (out[(size_t) ch][(size_t) i], i >= delay ? input.getSample (ch, i - delay) : 0.0)
                    << "delay " << delay << " ch " << ch << " i " << i;
    }
}

TEST (CompensationDelay, FollowsAChangeOfDelayAtTheNextSample)
{
    struct Case { int before; int after; };
    const Case cases[] = { { 0, 84 }, { 84, 0 }, { 40, 41 }, { 41, 40 } };

    for (const auto& c : cases)
    {
        CompensationDelay d (500);
        d.prepare ({ 44100.0, 512, 2 });
        d.setDelay (c.before);

        const auto first = noiseBlock (2, 1000, 8);
        // The output is dropped; this run only fills the ring with known history for the second
        // one.
        runDelay (d, first, { 512 });
        d.setDelay (c.after);

        const auto second = noiseBlock (2, 1000, 9);
        const auto out = runDelay (d, second, { 333 });

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 1000; ++i)
            {
                // A negative j reaches back into the first run. After a change from 0 to 84,
                // output 0 has j = -84 and must be sample 916 of the first input, with no fade or
                // interpolation between the two delays.
                const int j = i - c.after;
                const double expected = j >= 0 ? second.getSample (ch, j) : first.getSample (ch, 1000 + j);
                ASSERT_EQ (out[(size_t) ch][(size_t) i], expected) << c.before << " -> " << c.after << " ch " << ch << " i " << i;
            }
    }
}

// At delay 0 the ring is only written; once the ring has wrapped, a new
// delay must still find the samples that went through at 0.
TEST (CompensationDelay, RingWrittenAtZeroDelayServesALaterDelay)
{
    CompensationDelay d (500);
    d.prepare ({ 44100.0, 512, 2 });
    d.setDelay (0);

    const auto first = noiseBlock (2, 45000, 10);
    const auto passed = runDelay (d, first, { 512, 7, 1 });
    for (int i = 0; i < 45000; ++i)
        ASSERT_EQ (passed[0][(size_t) i], first.getSample (0, i)) << i;

    d.setDelay (84);
    const auto second = noiseBlock (2, 300, 11);
    const auto out = runDelay (d, second, { 100 });

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 300; ++i)
        {
            // The first 84 outputs come from the end of the first input: i = 0 gives sample 44916.
            const int j = i - 84;
            const double expected = j >= 0 ? second.getSample (ch, j) : first.getSample (ch, 45000 + j);
            ASSERT_EQ (out[(size_t) ch][(size_t) i], expected) << "ch " << ch << " i " << i;
        }
}

TEST (CompensationDelay, ClampsDelaysToTheRing)
{
    // clang-format off
    struct Case { double set; double expected; };
    // A ring of 48000 samples holds delays from 0 to 47999. NaN needs its own case because it
    // compares false with everything and can slip through a plain min/max clamp. The setter keeps
    // the fraction of 12.5, even though block processing drops it.
    const Case cases[] = { { 1.0e9, 47999.0 }, { 47999.0, 47999.0 }, { 48000.0, 47999.0 }, { -5.0, 0.0 },
                           { std::numeric_limits<double>::quiet_NaN(), 0.0 }, { 12.5, 12.5 } };
    // clang-format on

    for (const auto& c : cases)
    {
        CompensationDelay d (500);
        d.prepare ({ 48000.0, 512, 2 });
        d.setDelay (c.set);
        EXPECT_EQ (d.getRingLength(), 48000);
        EXPECT_EQ (d.getDelay (0), c.expected) << c.set;
        EXPECT_EQ (d.getDelay (1), c.expected) << c.set;
    }

    // Before prepare the ring holds capacity + 1; a later prepare keeps the delay.
    CompensationDelay d (500);
    EXPECT_EQ (d.getRingLength(), 501);
    d.setDelay (900.0);
    // Clamping happens when the delay is set, against the ring of that moment: 900 becomes 500 for
    // good, and the larger ring after prepare does not bring 900 back.
    EXPECT_EQ (d.getDelay (0), 500.0);
    d.prepare ({ 44100.0, 512, 2 });
    EXPECT_EQ (d.getDelay (0), 500.0);
}

TEST (CompensationDelay, PushPopAndPeek)
{
    CompensationDelay d (500);
    d.prepare ({ 48000.0, 64, 2 });

    // Delay 3: the first three outputs are 0; peek shows what pop returns.
    d.setDelay (3.0, 0);
    for (int i = 0; i < 8; ++i)
    {
        // Push comes first, then the reads. Peeking leaves the read position alone, so the pop
        // after it returns the same value. At i = 3 the push is 4.0 and both reads give 1.0, the
        // first sample pushed.
        d.pushSample (0, i + 1.0);
        const auto peeked = d.peekSample (0);
        EXPECT_EQ (d.popSample (0, 3.0), peeked);
        EXPECT_EQ (peeked, i < 3 ? 0.0 : i - 2.0) << i;
    }

    // Delay 0 returns the sample just pushed.
    d.pushSample (1, 42.0);
    EXPECT_EQ (d.popSample (1, 0.0), 42.0);
}

TEST (CompensationDelay, ExtraOrUnpreparedChannelsPassUnchanged)
{
    // Four channels: only the first two are delayed. Prepared for one channel,
    // fed two: the second one passes unchanged.
    struct Case { int prepared, fed, delayed; unsigned seed; };
    for (const auto& k : { Case { 4, 4, 2, 3 }, Case { 1, 2, 1, 4 } })
    {
        SCOPED_TRACE (juce::String (k.prepared) + " prepared, " + juce::String (k.fed) + " fed");
        CompensationDelay d (500);
        d.prepare ({ 48000.0, 64, (juce::uint32) k.prepared });
        d.setDelay (2.0);
        auto b = noiseBlock (k.fed, 64, k.seed);
        // process works in place, so the input is copied first for the comparison.
        const auto in = b;
        d.process (b);
        for (int ch = 0; ch < k.fed; ++ch)
            for (int i = 0; i < 64; ++i)
            {
                const double delayed = i >= 2 ? in.getSample (ch, i - 2) : 0.0;
                EXPECT_EQ (b.getSample (ch, i), ch < k.delayed ? delayed : in.getSample (ch, i)) << ch << " " << i;
            }
    }
}

TEST (CompensationDelay, ResetClearsTheRing)
{
    CompensationDelay d (500);
    d.prepare ({ 48000.0, 64, 2 });
    d.setDelay (10.0);
    auto b = constantBlock (2, 64, 1.0);
    d.process (b);
    d.reset();

    // Ten samples at a delay of 10 read nothing but what was in the ring before this block. Ones
    // here would mean that the old samples survived the reset, or that the reset dropped the delay
    // to 0.
    auto after = constantBlock (2, 10, 1.0);
    d.process (after);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (after.getSample (ch, i), 0.0);
}

//==============================================================================
TEST (AddBuffers, SumsWhereTheBlocksOverlap)
{
    auto a = noiseBlock (2, 32, 1);
    const auto original = a;
    const auto b = noiseBlock (2, 32, 2);
    addBuffers (a, b);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ (a.getSample (ch, i), original.getSample (ch, i) + b.getSample (ch, i));

    // A shorter, mono B only touches what it covers.
    auto c = constantBlock (2, 8, 1.0);
    // Only channel 0 and its first four samples overlap, so those become 1 + 2 = 3 and the rest
    // stays at 1.
    addBuffers (c, constantBlock (1, 4, 2.0));
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ (c.getSample (0, i), i < 4 ? 3.0 : 1.0);
        EXPECT_EQ (c.getSample (1, i), 1.0);
    }

    // Adding into a clear block leaves it marked not clear.
    juce::AudioBuffer<double> z (1, 4);
    // JUCE's buffer operations may skip a block that is marked clear, so a mark left on after the
    // sum would make later steps treat the added audio as silence.
    z.clear();
    addBuffers (z, constantBlock (1, 4, 0.5));
    EXPECT_FALSE (z.hasBeenCleared());
    EXPECT_EQ (z.getSample (0, 3), 0.5);
}
} // namespace
