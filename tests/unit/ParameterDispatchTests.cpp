// Parameter dispatch to the three chains, stepped band frequencies and the
// control-active flags.

#include <gtest/gtest.h>

#include "ChainTesting.h"
#include "ProcessorTestAccess.h"
#include "StepTables.h"

using namespace chaintest;

// Consecutive receive stamps show that each id arrived and that it arrived in layout order.
// Comparing values alone would miss a chain that got the right values in another order.
TEST (ParameterDispatch, PrepareSendsEveryParameterToAllThreeChainsInLayoutOrder)
{
    PluginProcessor p;
    ASSERT_EQ (internals (p).parameterIds.size(), 41);

    setParameter (p, ids::eq2gain, -4.5f);
    setParameter (p, ids::voicing, 12.3f);
    setParameter (p, ids::hsfreq, 4321.0f);

    // Scramble what the chains hold, then prepare: they are given everything again.
    for (auto* chain : { &p.mainChain, &internals (p).iirChain, &internals (p).inChain })
        for (const auto& id : internals (p).parameterIds)
            chain->parameterChanged (id, -1234.0f);

    // The planted -1234 lies outside the range of all 41 parameters, so a chain passed over by
    // this call could not match the comparison below by chance.
    p.prepareToPlay (48000.0, 256);

    for (auto* chain : { &p.mainChain, &internals (p).iirChain, &internals (p).inChain })
    {
        // Starting one below the first stamp makes the first comparison hold whatever number the
        // chain has reached. What is tested is that each later stamp is exactly one higher.
        juce::uint32 previous = chain->getReceiveStamp (internals (p).parameterIds[0]) - 1;
        for (const auto& id : internals (p).parameterIds)
        {
            const auto stamp = chain->getReceiveStamp (id);
            EXPECT_EQ (stamp, previous + 1) << chain->getName() << " " << id;
            previous = stamp;

            if (id != ids::infodump)
            {
                EXPECT_EQ (chain->getParameterValue (id), p.apvts.getRawParameterValue (id)->load())
                    << chain->getName() << " " << id;
            }
        }
    }

    // The loop compares chain with processor, which would also hold if setParameter had done
    // nothing. These two values pin what was really set.
    EXPECT_FLOAT_EQ (internals (p).inChain.getParameterValue (ids::eq2gain), -4.5f);
    EXPECT_FLOAT_EQ (internals (p).iirChain.getParameterValue (ids::voicing), 12.3f);
}

TEST (ParameterDispatch, AParameterChangeReachesAllThreeChains)
{
    PluginProcessor p;
    p.prepareToPlay (44100.0, 512);
    setParameter (p, ids::outgain, -3.5f);
    for (auto* chain : { &p.mainChain, &internals (p).iirChain, &internals (p).inChain })
        EXPECT_FLOAT_EQ (chain->getParameterValue (ids::outgain), -3.5f);
}

TEST (ParameterDispatch, SteppedFrequenciesSnapToTheMeasuredTable)
{
    struct Case
    {
        int band;
        float value, expected;
    };
    const Case cases[] = {
        { 0, 40.0f, 42.0f },        // nearest measured entry
        { 0, 20.9f, 21.213f },      // truncated to 20 first
        { 1, 1000.0f, 990.0f },
        { 2, 2000.0f, 1956.528f },
        { 3, 18000.0f, 18500.0f },
    };
    const juce::String* freqIds[] = { &ids::eq1freq, &ids::eq2freq, &ids::eq3freq, &ids::eq4freq };

    for (const auto& k : cases)
    {
        // A fresh chain per row, with no step switch sent to it: snapping has to be in force from
        // the start.
        Chain c ("Main", 44100.0);
        c.set (*freqIds[k.band], k.value);
        c.chain->applyPendingChanges();
        EXPECT_FLOAT_EQ (c.chain->getBandFrequency (k.band), k.expected) << k.band << " " << k.value;
    }

    // Every nominal entry of the control strip selects the measured entry of the same index.
    for (int band = 0; band < 4; ++band)
    {
        const auto& t = tables::band (band);
        // The result is an entry of the measured table itself, not a computed number, so exact
        // equality is right here.
        for (int i = 0; i < t.nominal.size(); ++i)
            EXPECT_EQ (SubProcessor::nearestStepFrequency (t.measured, t.nominal[i]), t.measured[i]) << band << " " << i;
    }
}

// The frequency is sent once and then only the switch moves: 42, back to 40, then 42 again. The
// chain therefore has to keep the 40 it was sent, since the snapped 42 could not give it back.
TEST (ParameterDispatch, StepSwitchReappliesTheStoredFrequency)
{
    Chain c ("Main", 44100.0);
    c.set (ids::eq1freq, 40.0f);
    c.chain->applyPendingChanges();
    EXPECT_FLOAT_EQ (c.chain->getBandFrequency (0), 42.0f);

    c.set (ids::lbstp, 0.0f);
    c.chain->applyPendingChanges();
    EXPECT_FLOAT_EQ (c.chain->getBandFrequency (0), 40.0f);

    c.set (ids::lbstp, 1.0f);
    c.chain->applyPendingChanges();
    EXPECT_FLOAT_EQ (c.chain->getBandFrequency (0), 42.0f);
}

TEST (ParameterDispatch, NearestStepPrefersTheFirstOfEqualDistances)
{
    const juce::Array<float> table { 10.0f, 20.0f, 30.0f };
    EXPECT_EQ (SubProcessor::nearestStepFrequency (table, 15.0f), 10.0f);
    // 25.9 is cut to 25 first, which is 5 away from both 20 and 30, so the earlier entry wins.
    // Uncut it would be nearer to 30.
    EXPECT_EQ (SubProcessor::nearestStepFrequency (table, 25.9f), 20.0f);
    // 26 is 4 away from 30 and 6 away from 20, so no tie arises.
    EXPECT_EQ (SubProcessor::nearestStepFrequency (table, 26.0f), 30.0f);
}

TEST (ParameterDispatch, TransformerVoicingKeys)
{
    EXPECT_EQ (SubProcessor::transformerVoicingKey (0), 0.25f);
    EXPECT_EQ (SubProcessor::transformerVoicingKey (1), 0.5f);
    EXPECT_EQ (SubProcessor::transformerVoicingKey (2), 1.0f);
}

TEST (ParameterDispatch, VoicingSetsTheHammerGainAndTheSaturatorAmount)
{
    // clang-format off
    struct Case { float voicing; double gainDb; float amount; };
    // The gain is the voicing plus 6, held within -36 to 36 dB. The amount runs from 0.025 at 0 dB
    // to 0.1 at 36 dB in either direction: voicing 12 gives 18 dB, half way, so 0.025 + 0.075 / 2
    // = 0.0625.
    const Case cases[] = { { -6.0f, 0.0, 0.025f }, { 30.0f, 36.0, 0.1f }, { 100.0f, 36.0, 0.1f },
                           { -42.0f, -36.0, 0.1f }, { -100.0f, -36.0, 0.1f }, { 12.0f, 18.0, 0.0625f } };
    // clang-format on
    for (const auto& k : cases)
    {
        Chain c ("Main", 44100.0);
        c.set (ids::voicing, k.voicing);
        c.chain->applyPendingChanges();
        EXPECT_DOUBLE_EQ (c.chain->getHammerGainTarget(), k.gainDb) << k.voicing;
        EXPECT_NEAR (c.chain->getSaturatorAmount(), k.amount, 1e-7f) << k.voicing;
    }
}

TEST (ParameterDispatch, ControlActiveFlags)
{
    PluginProcessor p;
    const auto flags = flagIdentifiers();
    ASSERT_EQ (flags.size(), 21);

    for (const auto& id : flags)
        EXPECT_TRUE (p.isControlActive (id)) << id;

    for (const auto& id : flags)
    {
        // One call on the processor has to reach the iir chain as well. Flags cleared in earlier
        // rounds stay cleared, since each round looks at its own identifier.
        p.setControlActive (id, 0);
        EXPECT_FALSE (p.isControlActive (id)) << id;
        EXPECT_FALSE (internals (p).iirChain.isControlActive (id)) << id;
        EXPECT_TRUE (internals (p).inChain.isControlActive (id)) << id;   // "IN" is left alone
    }

    // Identifiers without a flag are always active and cannot be cleared.
    p.setControlActive (ids::polarity, 0);
    EXPECT_TRUE (p.isControlActive (ids::polarity));
    EXPECT_TRUE (p.isControlActive ("no such control"));
}

TEST (ParameterDispatch, UnknownIdentifiersChangeNothing)
{
    Chain c ("Main", 44100.0);
    c.set ("ov_q738_nothing_sldr", 5.0f);
    // This identifier has a constant of its own, yet the chain treats it like the invented one:
    // the 3 is dropped and the value reads 0.
    c.set (ids::txemutype, 3.0f);
    EXPECT_EQ (c.chain->getParameterValue (ids::txemutype), 0.0f);
    EXPECT_EQ (c.chain->getParameterValue ("ov_q738_nothing_sldr"), 0.0f);
}
