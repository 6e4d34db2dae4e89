// The colouration sections run their units block-wise; every sample must equal
// what the unit-by-unit, sample-by-sample definition gives.

#include <gtest/gtest.h>

#include "dsp/CascadeDrive.h"
#include "dsp/DrivePair.h"
#include "dsp/HarmonicStage.h"
#include "dsp/ShaperPair.h"

namespace
{
// Builds an offset sine plus seeded noise, so repeated calls give identical buffers. The buffer
// needs at least one channel and 35 samples, because samples 33 and 34 of channel 0 are
// overwritten below.
juce::AudioBuffer<double> testSignal (int channels, int n)
{
    juce::AudioBuffer<double> b (channels, n);
    juce::Random random (9);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            b.setSample (ch, i, 1.5 * std::sin (0.013 * i * (ch + 1)) + 0.3 * (random.nextDouble() - 0.5) + 0.2);
    // A NaN followed at once by a value far beyond float range checks that block and per-sample
    // paths treat bad input alike and carry the same state onward from it.
    b.setSample (0, 33, std::numeric_limits<double>::quiet_NaN());
    b.setSample (0, 34, 1.0e300);
    return b;
}

// Equality is exact, with no tolerance. NaN never compares equal to itself, so it gets its own
// branch: a NaN in `a` demands a NaN at the same place in `b`.
void expectSame (const juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto x = a.getSample (ch, i), y = b.getSample (ch, i);
            if (std::isnan (x))
                ASSERT_TRUE (std::isnan (y)) << ch << " " << i;
            else
                ASSERT_EQ (x, y) << ch << " " << i;
        }
}

// A pair's definition: its soft clip over each channel's whole block, then
// its sine fold sample by sample across the channels.
template <typename Pair>
void softClipThenFold (Pair& reference, juce::AudioBuffer<double>& b)
{
    // Leaves out the pair's output gain, since DrivePair offers it in decibels and ShaperPair as a
    // factor; the caller applies it afterwards.
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
            reference.getSoftClipUnit().processSample (*b.getWritePointer (ch, i), ch);
    for (int i = 0; i < b.getNumSamples(); ++i)
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            reference.getSineFoldUnit().processSample (*b.getWritePointer (ch, i), ch);
}

// The tests process 1500 samples at once, more than twice the 700 prepared for, so blocks longer
// than announced are covered too.
const juce::dsp::ProcessSpec spec { 48000.0, 700, 3 };
} // namespace

// Amount 0 covers the bypass, 1 the case without a dry share, and the other two a blend.
TEST (ColourBlocks, UnitBlockEqualsUnitSamples)
{
    stk::DSPContext context;
    for (int mode : { 0, 1 })
        for (float amount : { 0.0f, 0.023f, 0.57f, 1.0f })
        {
            Q_615 perSample (&context), perBlock (&context);
            for (auto* u : { &perSample, &perBlock })
            {
                u->prepare (spec);
                u->setMode (mode);
                // Set after prepare, which loads the cutoff last set on any unit and would
                // otherwise decide the coefficient.
                u->setCutoff (11.0f);
                u->setAmount (amount);
            }

            auto a = testSignal (3, 1500), b = a;
            for (int ch = 0; ch < 3; ++ch)
            {
                for (int i = 0; i < a.getNumSamples(); ++i)
                    perSample.processSample (*a.getWritePointer (ch, i), ch);
                perBlock.processBlock (b.getWritePointer (ch), b.getNumSamples(), ch);
            }
            expectSame (a, b);
        }
}

// Each section gets a twin with equal settings that is driven through its units by hand. The twin
// must be a separate object because processing advances the units' state.
TEST (ColourBlocks, SectionsEqualTheirPerSampleDefinition)
{
    stk::DSPContext context;
    const int n = 1500;

    {
        HarmonicStage stage (&context), reference (&context);
        for (auto* s : { &stage, &reference })
        {
            s->prepare (spec);
            s->setUp (0.019f, 0.57f, 0.045f);
        }
        auto a = testSignal (3, n), b = a;
        stage.process (a);
        // Runs across the channels sample by sample while the stage takes the whole buffer, so
        // equality also shows that channels do not influence each other.
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 3; ++ch)
                reference.processSample (*b.getWritePointer (ch, i), ch);
        expectSame (a, b);
    }

    {
        DrivePair pair (&context);
        pair.prepare (spec, -100.0f);
        pair.setValue (-20.0f);
        stk::DSPContext refContext;
        DrivePair reference (&refContext);
        reference.prepare (spec, -100.0f);
        reference.setValue (-20.0f);

        auto a = testSignal (3, n), b = a;
        pair.process (a);
        softClipThenFold (reference, b);
        // Converted to a factor in double precision; a float conversion could round differently
        // and break the exact comparison.
        b.applyGain (juce::Decibels::decibelsToGain ((double) reference.getGainDb()));
        expectSame (a, b);
    }

    {
        ShaperPair pair (&context), reference (&context);
        for (auto* s : { &pair, &reference })
        {
            s->prepare (spec);
            s->setAmounts (0.4f, 0.3f);
        }
        auto a = testSignal (3, n), b = a;
        pair.process (a);
        softClipThenFold (reference, b);
        b.applyGain (reference.getGain());
        expectSame (a, b);
    }

    {
        CascadeDrive cascade (&context), reference (&context);
        for (auto* s : { &cascade, &reference })
        {
            s->prepare (spec);
            // An amount above 1 brings in both units: 1.6 gives the first 1.0 and the second about
            // 0.6.
            s->setAmount (1.6f);
        }
        auto a = testSignal (3, n), b = a;
        cascade.process (a);
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < n; ++i)
            {
                reference.getFirstUnit().processSample (*b.getWritePointer (ch, i), ch);
                reference.getSecondUnit().processSample (*b.getWritePointer (ch, i), ch);
            }
        expectSame (a, b);
    }
}
