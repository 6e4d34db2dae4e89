#include <gtest/gtest.h>

#include "DspTestSupport.h"
#include "StepTables.h"
#include "dsp/DSPContext.h"
#include "dsp/OnePoleLP.h"
#include "dsp/RandomDrift.h"

#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <utility>
#include <vector>

namespace
{
// A client that records every notification it receives, and in which order.
struct RecordingClient : stk::DSPClient
{
    RecordingClient (stk::DSPContext* c, std::vector<std::pair<int, std::pair<double, double>>>& sharedLog, int clientId)
        : stk::DSPClient (c), log (sharedLog), id (clientId) {}

    void sampleRateChanged (double newRate, double oldRate) override { log.push_back ({ id, { newRate, oldRate } }); }

    std::vector<std::pair<int, std::pair<double, double>>>& log;
    int id;
};
} // namespace

//==============================================================================
TEST (DSPContext, NotifiesClientsInOrderOnlyOnRealChanges)
{
    stk::DSPContext context;
    EXPECT_EQ (context.getSampleRate(), 44100.0);
    EXPECT_EQ (context.getRateDivisor(), 1u);

    std::vector<std::pair<int, std::pair<double, double>>> log;
    RecordingClient first (&context, log, 1), second (&context, log, 2);
    context.addClient (&first);
    context.addClient (&second);
    EXPECT_EQ (first.getContext(), &context);

    context.setSampleRate (48000.0);
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].first, 1);
    EXPECT_EQ (log[1].first, 2);
    EXPECT_EQ (log[0].second, std::make_pair (48000.0, 44100.0));
    EXPECT_EQ (log[1].second, std::make_pair (48000.0, 44100.0));

    // The same rate again, and rates that are not above 0, change nothing.
    for (auto rate : { 48000.0, 0.0, -44100.0, std::nan ("") })
    {
        context.setSampleRate (rate);
        EXPECT_EQ (context.getSampleRate(), 48000.0) << rate;
    }
    EXPECT_EQ (log.size(), 2u);

    context.removeClient (&first);
    context.setSampleRate (96000.0);
    ASSERT_EQ (log.size(), 3u);
    EXPECT_EQ (log[2].first, 2);
    EXPECT_EQ (log[2].second, std::make_pair (96000.0, 48000.0));
}

TEST (DSPContext, WithoutClientsIsAPlainStore)
{
    stk::DSPContext context;
    context.setSampleRate (88200.0);
    EXPECT_EQ (context.getSampleRate(), 88200.0);
}

//==============================================================================
TEST (OnePoleLP, FreshFilterHoldsItsInitialState)
{
    stk::DSPContext context;
    OnePoleLP lp (&context, 0.25);
    EXPECT_EQ (lp.getCoefficient(), 1.0);

    for (auto x : { 1.0, -3.0, 100.0 })
        EXPECT_EQ (lp.processSample (x), 0.25);
}

TEST (OnePoleLP, CoefficientFollowsCutoffAndRateOfTheMoment)
{
    struct Case { double rate, cutoff; };
    const Case cases[] = { { 44100.0, 25.0 }, { 48000.0, 25.0 }, { 96000.0, 11.0 }, { 192000.0, 20.0 }, { 44100.0, 1000.0 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, cutoff " + juce::String (c.cutoff));
        stk::DSPContext context;
        context.setSampleRate (c.rate);
        OnePoleLP lp (&context, 0.0);
        lp.setCutoff (c.cutoff);

        const auto a = std::exp (-2.0 * dsptest::pi * c.cutoff / c.rate);
        EXPECT_NEAR (lp.getCoefficient(), a, 1e-15);

        // A unit step from 0: 1 - a after one sample, then a monotonic rise
        // that follows 1 - a^n.
        EXPECT_NEAR (lp.processSample (1.0), 1.0 - a, 1e-15);
        double previous = 1.0 - a;

        for (int n = 2; n <= 2000; ++n)
        {
            const auto y = lp.processSample (1.0);
            ASSERT_GE (y, previous);
            ASSERT_LE (y, 1.0);
            ASSERT_NEAR (y, 1.0 - std::pow (a, n), 1e-12);
            previous = y;
        }

        // Measured from its impulse response, the filter is 3 dB down at
        // the cutoff, and 0 dB at DC.
        OnePoleLP fresh (&context, 0.0);
        fresh.setCutoff (c.cutoff);
        std::vector<double> ir (1 << 16);
        for (size_t n = 0; n < ir.size(); ++n)
            ir[n] = fresh.processSample (n == 0 ? 1.0 : 0.0);

        EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, c.cutoff, c.rate)), -3.01, 0.01);
        EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, 0.0, c.rate)), 0.0, 1e-6);
    }
}

TEST (OnePoleLP, KeepsItsCoefficientUntilTheCutoffIsSetAgain)
{
    stk::DSPContext context;
    OnePoleLP lp (&context);
    lp.setCutoff (25.0);
    const auto before = lp.getCoefficient();

    context.setSampleRate (96000.0);
    EXPECT_EQ (lp.getCoefficient(), before);

    lp.setCutoff (25.0);
    EXPECT_NEAR (lp.getCoefficient(), std::exp (-2.0 * dsptest::pi * 25.0 / 96000.0), 1e-15);
}

TEST (OnePoleLP, UsesTheRateDivisor)
{
    stk::DSPContext context;
    context.setSampleRate (96000.0);
    context.setRateDivisor (2);
    OnePoleLP lp (&context);
    lp.setCutoff (25.0);
    EXPECT_NEAR (lp.getCoefficient(), std::exp (-2.0 * dsptest::pi * 25.0 / 48000.0), 1e-15);
}

//==============================================================================
TEST (RandomDrift, StaysWithinItsRangeOnTheTenThousandGrid)
{
    for (auto percent : { 0.0, 0.003, 0.15, 1.99, 5.18, 60.0 })
    {
        SCOPED_TRACE (percent);
        double sum = 0.0, lowest = 1.0e9, highest = -1.0e9;
        constexpr int draws = 20000;

        for (int i = 0; i < draws; ++i)
        {
            const auto d = randomDrift (percent);
            ASSERT_GE (d, 0.0);

            if (percent > 0.0)
            {
                ASSERT_LT (d, percent / 100.0);
                const auto step = d / (percent / 100.0) * 10000.0;
                ASSERT_NEAR (step, std::round (step), 1e-6);
            }
            else
            {
                ASSERT_EQ (d, 0.0);
            }

            sum += d;
            lowest = std::min (lowest, d);
            highest = std::max (highest, d);
        }

        // Uniform: mean near half the range, both ends reached closely.
        const auto range = percent / 100.0;
        EXPECT_NEAR (sum / draws, range / 2.0, range * 0.02 + 1e-15);
        EXPECT_LE (lowest, range * 0.001);
        EXPECT_GE (highest, range * 0.999);
    }
}

TEST (RandomDrift, ManyThreadsDrawAtOnce)
{
    constexpr int numThreads = 6;
    constexpr int draws = 20000;
    std::vector<std::vector<double>> firstValues (numThreads);
    std::atomic<int> outOfRange { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
        threads.emplace_back ([&, t]
        {
            for (int i = 0; i < draws; ++i)
            {
                const auto d = randomDrift (5.18);

                if (! (d >= 0.0 && d < 0.0518))
                    ++outOfRange;

                if (i < 16)
                    firstValues[static_cast<size_t> (t)].push_back (d);
            }
        });

    for (auto& th : threads)
        th.join();

    EXPECT_EQ (outOfRange.load(), 0);

    // Each thread has a generator of its own: their sequences differ.
    std::set<std::vector<double>> distinct (firstValues.begin(), firstValues.end());
    EXPECT_EQ (distinct.size(), static_cast<size_t> (numThreads));
}

//==============================================================================
TEST (StepTables, SizesMatchTheirRoles)
{
    struct BandSizes { int intervals, steps; };
    const BandSizes expected[tables::numBands] = { { 4, 14 }, { 3, 14 }, { 3, 10 }, { 7, 9 } };

    for (int b = 0; b < tables::numBands; ++b)
    {
        SCOPED_TRACE (b);
        const auto& t = tables::band (b);
        EXPECT_EQ (t.bounds.size(), 2 * expected[b].intervals);
        EXPECT_EQ (t.drift.size(), expected[b].intervals);
        EXPECT_EQ (t.measured.size(), expected[b].steps);
        EXPECT_EQ (t.nominal.size(), expected[b].steps);
    }

    EXPECT_EQ (tables::hpFrequency().size(), tables::numHpSteps);
    EXPECT_EQ (tables::hpQ().size(), tables::numHpSteps);
    EXPECT_EQ (tables::hpQDrift().size(), tables::numHpSteps);
    EXPECT_EQ (tables::hpText().size(), tables::numHpSteps);
    EXPECT_EQ (tables::lpFrequency().size(), tables::numLpSteps);
    EXPECT_EQ (tables::lpQ().size(), tables::numLpSteps);
    EXPECT_EQ (tables::lpQDrift().size(), tables::numLpSteps);
    EXPECT_EQ (tables::lpText().size(), tables::numLpSteps);
}

TEST (StepTables, Texts)
{
    EXPECT_EQ (tables::hpText().joinIntoString ("|"), "OFF|20|30|40|50|70|80|90|125|160|190|250|400");
    EXPECT_EQ (tables::lpText().joinIntoString ("|"), "800|3.5K|5K|6K|8K|10K|15K|20K|OFF");
}

TEST (StepTables, OffStepsAndSinglePrecisionEntries)
{
    EXPECT_EQ (tables::hpText()[0], "OFF");
    EXPECT_EQ (tables::hpFrequency()[0], 0.0f);
    EXPECT_EQ (tables::lpText()[8], "OFF");
    EXPECT_EQ (tables::lpFrequency()[8], 20000.0f);

    // Entries are the single-precision values nearest the decimals.
    EXPECT_EQ (tables::hpFrequency()[9], 157.181f);
    EXPECT_EQ (tables::lpFrequency()[7], 19850.21f);
    EXPECT_EQ (tables::lpQ()[7], 0.6965f);
    EXPECT_EQ (tables::hpQDrift()[10], 0.901f);
    EXPECT_EQ (tables::band (1).measured[9], 290.601f);
}

TEST (StepTables, BandBoundsTileTheGainRangeInOrder)
{
    for (int b = 0; b < tables::numBands; ++b)
    {
        const auto& t = tables::band (b);
        EXPECT_EQ (t.bounds.getFirst(), -100.0f);
        EXPECT_EQ (t.bounds.getLast(), 100.0f);

        for (int i = 0; i + 2 < t.bounds.size(); i += 2)
        {
            EXPECT_LT (t.bounds[i], t.bounds[i + 1]);
            EXPECT_EQ (t.bounds[i + 1], t.bounds[i + 2]); // each interval starts where the last ended
        }
    }
}

TEST (StepTables, DriftForGainUsesTheIntervalThatStartsAtABound)
{
    // clang-format off
    struct Case { int band; float gain; float percent; };
    const Case cases[] = {
        { 0, -12.0f, 0.35f }, { 0, 2.999f, 0.35f }, { 0, 3.0f, 0.25f }, { 0, 6.0f, 0.15f }, { 0, 12.0f, 0.1f },
        { 1, 0.0f, 0.25f },   { 1, 6.0f, 0.35f },   { 1, 9.0f, 0.4f },
        { 2, 8.9f, 0.4f },    { 2, 9.0f, 0.5f },    { 2, 11.0f, 0.65f },
        { 3, -3.0f, 0.63f },  { 3, 3.5f, 2.0f },    { 3, 4.0f, 4.5f }, { 3, 7.0f, 4.8f }, { 3, 9.5f, 6.0f },
        { 3, 10.0f, 7.0f },   { 3, 12.0f, 8.0f },
        { 0, 100.0f, 30.0f }, { 3, -100.5f, 30.0f }, // outside every interval
    };
    // clang-format on

    for (const auto& c : cases)
        EXPECT_EQ (tables::driftForGain (tables::band (c.band), c.gain), c.percent) << c.band << " " << c.gain;
}

TEST (StepTables, EveryNominalStepSelectsTheMeasuredStepOfTheSameIndex)
{
    // The chain's search: the value truncated to whole Hz, the first of equal
    // distances wins.
    auto nearest = [] (const juce::Array<float>& table, float value)
    {
        const auto x = static_cast<float> (static_cast<int> (value));
        int best = 0;
        float bestDistance = 99999.0f;

        for (int i = 0; i < table.size(); ++i)
        {
            if (std::abs (table[i] - x) < bestDistance)
            {
                bestDistance = std::abs (table[i] - x);
                best = i;
            }
        }
        return best;
    };

    for (int b = 0; b < tables::numBands; ++b)
    {
        const auto& t = tables::band (b);

        for (int i = 0; i < t.nominal.size(); ++i)
            EXPECT_EQ (nearest (t.measured, t.nominal[i]), i) << "band " << b << " step " << i;
    }
}
