// Stage order and routing of the signal chain: with the stages isolated
// through the control-active flags and switches, the chain's response matches
// the composition of the stages left in it.

#include <gtest/gtest.h>

#include "ChainTesting.h"
#include "StepTables.h"

using namespace chaintest;

namespace
{
constexpr double rate44 = 44100.0;
// Worked out in float and then widened, so this is the float value near 1.9953 and not the
// double's. The checks that allow 1e-6 multiply by it.
const double plus6dB = (double) std::pow (10.0f, 6.0f / 20.0f);

// Gain of the isolated chain (subsonic high-pass and the colour stage's quiet
// coloured copy) at one frequency: what every other stage is composed with.
double isolatedGain (const juce::String& name, double rate, double f, int channels = 2)
{
    // A fresh chain is built on every call, so nothing set on the chain under test leaks in. Name,
    // rate and channel count have to match that chain, because the result is multiplied into
    // expectations that hold to 1e-6.
    Chain c (name, rate, 512, channels);
    c.isolate();
    return sineGain (c, f);
}
} // namespace

TEST (SignalChain, IsolatedChainIsTheSubsonicHighPassAlone)
{
    Chain c ("Main", rate44);
    c.isolate();

    // The points run from 3 Hz, where the subsonic filter shapes the level, up to 19 kHz, so that
    // a stage isolate() failed to take out has a wide range in which to show.
    for (double f : { 3.0, 10.0, 100.0, 1000.0, 10000.0, 19000.0 })
        EXPECT_NEAR (toDb (sineGain (c, f, 0.1, 0.5, f < 20.0 ? 2.0 : 0.25)), toDb (subsonic (f, rate44)), 0.02) << f << " Hz";
}

// The step is both the value given to ids::hpf and the index into the frequency and Q tables. The
// position goes to ids::hpfpos: 0 puts the filter before the Hammer, 1 after it.
struct HighPassCase
{
    int step;
    float position;
};

class HighPassSteps : public ::testing::TestWithParam<HighPassCase> {};

TEST_P (HighPassSteps, ResponseIsTheStepFilterTimesTheSubsonic)
{
    const auto [step, position] = GetParam();
    Chain c ("Main", rate44);
    c.isolate();
    // The filter needs its flag, its switch and a step other than 0. The skip test below takes
    // these away one at a time and expects the filter to be gone.
    c.chain->setControlActive (ids::hpf, 1);
    c.set (ids::hpactv, 1.0f);
    c.set (ids::hpf, (float) step);
    c.set (ids::hpfpos, position);

    const double fc = tables::hpFrequency()[step], q = tables::hpQ()[step];
    for (double ratio : { 0.5, 1.0, 2.0, 8.0 })
    {
        // The points follow the step's own frequency: step 12, at 392 Hz, is measured at 196, 392,
        // 784 and 3136 Hz, which covers slope, corner and passband. The subsonic gain is
        // multiplied in because that filter still runs.
        const double f = fc * ratio;
        const double expected = std::abs (svfResponse (Svf::highPass, f, fc, q, rate44)) * subsonic (f, rate44);
        // The resonance drifts by up to 2 %.
        EXPECT_NEAR (toDb (sineGain (c, f, 0.1, 0.5, 0.5)), toDb (expected), 0.25) << "step " << step << ", " << f << " Hz";
    }
}

// Steps 1 and 8 run before the Hammer, steps 5 and 12 after it. One expectation serves both
// positions, since the isolated chain has no Hammer whose place could matter.
INSTANTIATE_TEST_SUITE_P (SignalChain, HighPassSteps,
                          ::testing::Values (HighPassCase { 1, 0.0f }, HighPassCase { 5, 1.0f },
                                             HighPassCase { 8, 0.0f }, HighPassCase { 12, 1.0f }));

TEST (SignalChain, HighPassIsSkippedAtStepZeroWhenSwitchedOffOrWhenItsFlagIsClear)
{
    struct Case { float sw; int step; int flag; };
    // Each case drops one of the three conditions and keeps the other two: step 0, then the switch
    // off, then the flag clear.
    for (const auto& k : { Case { 1.0f, 0, 1 }, Case { 0.0f, 5, 1 }, Case { 1.0f, 5, 0 } })
    {
        Chain c ("Main", rate44);
        c.isolate();
        c.chain->setControlActive (ids::hpf, k.flag);
        c.set (ids::hpactv, k.sw);
        c.set (ids::hpf, (float) k.step);

        for (double f : { 40.0, 70.0, 200.0 })
            EXPECT_NEAR (toDb (sineGain (c, f)), toDb (subsonic (f, rate44)), 0.02) << f << " Hz";
    }
}

TEST (SignalChain, SubsonicHighPassRunsInEitherPositionWithTheHighPassSwitchOff)
{
    for (float position : { 0.0f, 1.0f })
    {
        Chain c ("Main", rate44);
        c.isolate();
        c.set (ids::hpfpos, position);
        // A very low tone is needed: at 5 kHz the isolated chain sits within 0.02 dB of 0 dB, so a
        // missing subsonic filter would go unnoticed there.
        EXPECT_NEAR (toDb (sineGain (c, 2.5, 0.1, 1.0, 3.0)), toDb (subsonic (2.5, rate44)), 0.1);
    }
}

TEST (SignalChain, LowPassStepsMatchTheirFilterAndStepEightIsSkipped)
{
    for (int step : { 0, 4, 7, 8 })
    {
        Chain c ("Main", rate44);
        c.isolate();
        c.chain->setControlActive (ids::lpf, 1);
        c.set (ids::lpactv, 1.0f);
        c.set (ids::lpf, (float) step);

        // The tables are read at step 8 as well, although the expectation then uses 1.0 in place
        // of the filter, so both need an entry at index 8.
        const double fc = tables::lpFrequency()[step], q = tables::lpQ()[step];
        for (double f : { 500.0, 4000.0, 12000.0, 19000.0 })
        {
            const double filter = step == 8 ? 1.0 : std::abs (svfResponse (Svf::lowPass, f, fc, q, rate44));
            EXPECT_NEAR (toDb (sineGain (c, f)), toDb (filter * subsonic (f, rate44)), 0.25) << "step " << step << ", " << f << " Hz";
        }
    }
}

TEST (SignalChain, LowPassFlagClearOrSwitchOffSkipsIt)
{
    for (auto [sw, flag] : { std::pair { 1.0f, 0 }, std::pair { 0.0f, 1 } })
    {
        Chain c ("Main", rate44);
        c.isolate();
        c.chain->setControlActive (ids::lpf, flag);
        c.set (ids::lpactv, sw);
        // Step 0 is a real filter here, unlike step 0 of the high-pass, so it is the clear flag or
        // the switch that must keep it from running.
        c.set (ids::lpf, 0.0f);
        EXPECT_NEAR (toDb (sineGain (c, 5000.0)), 0.0, 0.02);
    }
}

TEST (SignalChain, BandLimitLowPassRunsOnlyAbove48kHz)
{
    struct Case { double rate; double frequency; };
    // The border is exclusive: 48000 runs without the filter, 48000.5 with it. Code that cut the
    // rate to a whole number first would skip the filter at 48000.5, and the 22 kHz point would
    // show it.
    for (const auto& k : { Case { 44100.0, 20000.0 }, Case { 48000.0, 22000.0 }, Case { 64000.0, 28000.0 },
                           Case { 48000.5, 1000.0 }, Case { 48000.5, 22000.0 }, Case { 88200.0, 38000.0 },
                           Case { 96000.0, 40000.0 }, Case { 192000.0, 45000.0 } })
    {
        Chain c ("Main", k.rate);
        c.isolate();

        // For 48000.5 Hz this is 48000.5 * 41751.66 / 88200, about 22722 Hz. At 48000 Hz it is 0,
        // which goes unused because the expected gain is then 1.
        const double fc = SubProcessor::bandLimitFrequency (k.rate);
        const double expected = k.rate > 48000.0 ? biquadLowPass (k.frequency, fc, (double) 0.728f, k.rate) : 1.0;
        // The subsonic filter is left out of the expectation, as its effect from 1 kHz up fits
        // within the 0.05 dB allowed.
        EXPECT_NEAR (toDb (sineGain (c, k.frequency)), toDb (expected), 0.05) << k.rate;
    }
}

TEST (SignalChain, BandLimitFrequencies)
{
    EXPECT_DOUBLE_EQ (SubProcessor::bandLimitFrequency (88200.0), (double) 41751.66f);
    EXPECT_DOUBLE_EQ (SubProcessor::bandLimitFrequency (96000.0), (double) 44874.35f);
    // Past 96 kHz the frequency steps up from 44874.35, and 96001 and 192000 Hz share one value
    // instead of scaling with the rate.
    EXPECT_DOUBLE_EQ (SubProcessor::bandLimitFrequency (96001.0), (double) 47251.367f);
    EXPECT_DOUBLE_EQ (SubProcessor::bandLimitFrequency (192000.0), (double) 47251.367f);
    EXPECT_EQ (SubProcessor::bandLimitFrequency (48000.0), 0.0);

    // Every rate at which the band limit runs gets a frequency, also one that
    // truncates to 48 kHz.
    EXPECT_NEAR (SubProcessor::bandLimitFrequency (48000.5) / 48000.5, (double) 41751.66f / 88200.0, 1e-12);

    // In between, the frequency keeps in step with the measured rates: the
    // 88.2 kHz ratio below 88.2 kHz, moving to the 96 kHz ratio above it.
    EXPECT_NEAR (SubProcessor::bandLimitFrequency (64000.0) / 64000.0, (double) 41751.66f / 88200.0, 1e-12);
    // The lower ratio puts 88199 Hz at about 41751.19, some 0.47 below the value at 88.2 kHz, so a
    // tolerance of 1 leaves no room for a jump at the border. The next line does the same just
    // below 96 kHz.
    EXPECT_NEAR (SubProcessor::bandLimitFrequency (88199.0), (double) 41751.66f, 1.0);
    EXPECT_NEAR (SubProcessor::bandLimitFrequency (95999.0), (double) 44874.35f, 1.0);
    // 92100 is halfway between 88200 and 96000.
    const double mid = SubProcessor::bandLimitFrequency (92100.0);
    EXPECT_GT (mid, (double) 41751.66f);
    EXPECT_LT (mid, (double) 44874.35f);
}

TEST (SignalChain, OutputGainPolarityAndTheirOrder)
{
    Chain plain ("Main", rate44), inverted ("Main", rate44);
    // Both chains get the same settings here and later the same input, so polarity is the one
    // difference and the outputs can be compared sample by sample.
    for (auto* c : { &plain, &inverted })
    {
        c->isolate();
        c->set (ids::outgain, 6.0f);
    }
    inverted.set (ids::polarity, 1.0f);

    const auto x = sine (1000.0, rate44, 0.1, 44100);
    const auto a = plain.run (x);
    const auto b = inverted.run (x);

    EXPECT_NEAR (std::abs (toneAt (a, 22050, 22050, 1000.0, rate44)) / 0.1, plus6dB * isolatedGain ("Main", rate44, 1000.0), 1e-6);
    // The comparison starts half a second in, past the settling. A stride of 97 shares no factor
    // with the 441 samples after which a 1 kHz tone repeats at this rate, so the compared samples
    // fall on different phases.
    for (size_t i = 22050; i < x.size(); i += 97)
        EXPECT_NEAR (b[i], -a[i], 1e-6);
}

TEST (SignalChain, MixFlagChoosesTheDrySignal)
{
    // Mix 100 is fully dry: with the mix flag set the dry signal is the input,
    // with it cleared the processed signal (here +6 dB), whatever the Mix value.
    for (int flag : { 1, 0 })
    {
        Chain c ("Main", rate44);
        c.isolate();
        c.chain->setControlActive (ids::mix, flag);
        c.set (ids::outgain, 6.0f);
        c.set (ids::mix, 100.0f);
        // With the flag set, neither the output gain nor the isolated stages may touch the result,
        // so the expected gain is exactly 1.
        const double expected = flag ? 1.0 : plus6dB * isolatedGain ("Main", rate44, 1000.0);
        EXPECT_NEAR (sineGain (c, 1000.0), expected, 1e-6) << "flag " << flag;
    }

    Chain half ("Main", rate44);
    half.isolate();
    half.chain->setControlActive (ids::mix, 1);
    half.set (ids::outgain, 6.0f);
    // At 50 the two signals add in equal halves: 0.5 + 0.5 * 1.9953 is about 1.498, before the
    // isolated gain is counted.
    half.set (ids::mix, 50.0f);
    // The processed half carries the subsonic filter's slight phase shift.
    EXPECT_NEAR (sineGain (half, 1000.0), 0.5 + 0.5 * plus6dB * isolatedGain ("Main", rate44, 1000.0), 1e-4);
}

TEST (SignalChain, IirChainNeverMixes)
{
    Chain c ("IIR", rate44, 512, 1);
    c.isolate();
    // On the Main chain these settings give the dry input at a gain of 1. Here the processed
    // signal must come out in full, whatever the mix flag and value say.
    c.chain->setControlActive (ids::mix, 1);
    c.set (ids::outgain, 6.0f);
    c.set (ids::mix, 100.0f);
    EXPECT_NEAR (sineGain (c, 1000.0), plus6dB * isolatedGain ("IIR", rate44, 1000.0, 1), 1e-6);
}

TEST (SignalChain, BypassPassesTheDryInput)
{
    Chain c ("Main", rate44);
    // The chain is not isolated and both gains are far from 0 dB, so processing left in the path
    // would change the samples. Equality is exact from sample 0, which also rules out a delay or a
    // fade.
    c.set (ids::eq1gain, 12.0f);
    c.set (ids::outgain, -12.0f);
    c.set (ids::bypass, 1.0f);

    const auto x = noise (4096, 7);
    const auto y = c.run (x);
    for (size_t i = 0; i < x.size(); ++i)
        ASSERT_EQ (y[i], x[i]) << i;
}

TEST (SignalChain, HammerSwitchOffSkipsTheWholeSectionEvenWithOversampling)
{
    Chain c ("Main", rate44);
    c.isolate();
    c.set (ids::os, 1.0f);
    // The flag is raised while the value is set and lowered before the run, so a strong setting
    // stays behind in the parameter and must have no effect.
    c.chain->setControlActive (ids::voicing, 1);
    c.set (ids::voicing, 30.0f);   // would drive the Hammer hard
    c.chain->setControlActive (ids::voicing, 0);

    for (double f : { 100.0, 1000.0, 10000.0 })
        EXPECT_NEAR (toDb (sineGain (c, f, 0.5)), toDb (subsonic (f, rate44)), 0.02);
}

TEST (SignalChain, HighPassPositionDecidesWhatTheHammerSees)
{
    // A loud 100 Hz tone and a quiet 3 kHz tone. Before the Hammer, the 392 Hz
    // high-pass takes most of the 100 Hz tone away, so little intermodulation
    // around 3 kHz comes out; after it, the Hammer saturates the full tone.
    auto sideband = [] (float position)
    {
        Chain c ("Main", rate44);
        c.isolate();
        c.chain->setControlActive (ids::hpf, 1);
        c.chain->setControlActive (ids::voicing, 1);
        c.set (ids::hpactv, 1.0f);
        c.set (ids::hpf, 12.0f);
        c.set (ids::hpfpos, position);
        c.set (ids::hammeractv, 1.0f);
        c.set (ids::voicing, 30.0f);

        const int n = 2 * 44100;
        // The low tone is 30 times the level of the high one, so it is the low tone that decides
        // how far the Hammer saturates. Two seconds are run and the second one is measured.
        auto x = sine (100.0, rate44, 0.3, n);
        const auto hi = sine (3000.0, rate44, 0.01, n);
        for (size_t i = 0; i < x.size(); ++i)
            x[i] += hi[i];
        const auto y = c.run (x);
        const auto carrier = std::abs (toneAt (y, 44100, 44100, 3000.0, rate44));
        // 3200 is 3000 + 2 * 100, a product of the two tones that is in neither input. All three
        // frequencies complete whole cycles in the 44100 samples measured, so the loud tone does
        // not leak into this reading.
        const auto side = std::abs (toneAt (y, 44100, 44100, 3200.0, rate44));
        // Taking the ratio to the 3 kHz carrier cancels the gain that the two positions give the
        // carrier itself.
        return toDb (side / carrier);
    };

    const double pre = sideband (0.0f), post = sideband (1.0f);
    EXPECT_GT (post - pre, 20.0) << "pre " << pre << " dB, post " << post << " dB";
}

TEST (SignalChain, IirChainRunsTheHammerAtTheBaseRateThroughTwoAntiAliasLowPasses)
{
    // Same Hammer, once with the OS switch: the only difference is the two
    // low-passes at fs / 2.1.
    auto gain = [] (float os, double f)
    {
        // A new chain for each measurement keeps filter memory from carrying over. At 48 kHz the
        // band limit stays out, so it cannot blur the result.
        Chain c ("IIR", 48000.0, 512, 1);
        c.isolate();
        c.set (ids::hammeractv, 1.0f);
        c.set (ids::os, os);
        return sineGain (c, f, 0.01);
    };

    for (double f : { 1000.0, 12000.0, 20000.0 })
    {
        // The corner is 48000 / 2.1, about 22857 Hz. The response is squared because the signal
        // passes two such filters, and dividing the two gains cancels what both runs share.
        const auto antiAlias = std::abs (svfResponse (Svf::lowPass, f, 48000.0 / 2.1, 0.707, 48000.0));
        EXPECT_NEAR (toDb (gain (1.0f, f) / gain (0.0f, f)), toDb (antiAlias * antiAlias), 0.1) << f << " Hz";
    }
}

TEST (SignalChain, ShelvesNeedTheirSwitchAndBothFlags)
{
    // y = x + G lp / Q (low shelf) and y = x + G hp / Q (high shelf), Q 0.5.
    struct Case
    {
        bool low;
        float sw;
        int frequencyFlag, gainFlag;
        bool expectShelf;
    };
    // Rows that expect no shelf have one condition missing, so a shelf that ignored that condition
    // would fail there.
    for (const auto& k : { Case { true, 1.0f, 1, 1, true }, Case { true, 1.0f, 0, 1, false }, Case { true, 1.0f, 1, 0, false },
                           Case { true, 0.0f, 1, 1, false }, Case { false, 1.0f, 1, 1, true }, Case { false, 1.0f, 1, 0, false } })
    {
        Chain c ("Main", rate44);
        c.isolate();
        const auto& freqId = k.low ? ids::lsfreq : ids::hsfreq;
        const auto& gainId = k.low ? ids::lsgain : ids::hsgain;
        c.chain->setControlActive (freqId, k.frequencyFlag);
        c.chain->setControlActive (gainId, k.gainFlag);
        c.set (k.low ? ids::lsactv : ids::hsactv, k.sw);
        const float cutoff = k.low ? 200.0f : 6000.0f, gain = 0.6f;
        c.set (freqId, cutoff);
        c.set (gainId, gain);

        for (double f : { 50.0, 200.0, 1000.0, 6000.0, 15000.0 })
        {
            const auto filter = svfResponse (k.low ? Svf::lowPass : Svf::highPass, f, cutoff, 0.5, rate44);
            // The filter output is added as a complex value before the magnitude is taken, since
            // its phase matters near the corner. Far below the low shelf's corner the sum nears 1
            // + 0.6 / 0.5 = 2.2, about 6.8 dB.
            const double shelf = k.expectShelf ? std::abs (1.0 + (double) gain * filter / 0.5) : 1.0;
            EXPECT_NEAR (toDb (sineGain (c, f)), toDb (shelf * subsonic (f, rate44)), 0.03)
                << (k.low ? "low" : "high") << " shelf, " << f << " Hz";
        }
    }
}

TEST (SignalChain, BandsRunWhileAnyOfTheirThreeFlagsIsSet)
{
    const juce::String* flags[3] = { &ids::eq3freq, &ids::eq3stpfreq, &ids::eq3gain };
    // The value -1 stands for the run with no flag, where the band must stay out despite its 12 dB
    // setting. The runs 0 to 2 raise a single flag, and each must be enough to bring in the whole
    // band.
    for (int set = -1; set < 3; ++set)
    {
        Chain c ("Main", rate44);
        c.isolate();
        if (set >= 0)
            c.chain->setControlActive (*flags[set], 1);
        c.set (ids::mhbtype, 2.0f);   // "Peak": the main section alone
        c.set (ids::eq3freq, 2000.0f);
        c.set (ids::eq3gain, 12.0f);

        const double gainDb = toDb (sineGain (c, 1956.528));
        if (set < 0)
            EXPECT_NEAR (gainDb, 0.0, 0.02);
        else
            EXPECT_NEAR (gainDb, 12.0, 1.0) << "flag " << *flags[set];
    }
}

TEST (SignalChain, TremorAndVoicingFollowTheirFlags)
{
    // The tremor filter is a peak around 8 Hz that cuts at Tremor Gain 0; the
    // voicing drive adds harmonics to a loud tone.
    for (int flag : { 0, 1 })
    {
        Chain c ("Main", rate44);
        c.isolate();
        c.chain->setControlActive (ids::trgain, flag);
        // Dividing by the subsonic response takes out that filter's own loss at 8 Hz, which would
        // otherwise look like a cut by the tremor filter.
        const double g = toDb (sineGain (c, 8.0, 0.1, 1.0, 2.0) / subsonic (8.0, rate44));
        if (flag)
            EXPECT_LT (g, -1.0);
        else
            EXPECT_NEAR (g, 0.0, 0.05);
    }

    double third[2] {};
    for (int flag : { 0, 1 })
    {
        Chain c ("Main", rate44);
        c.isolate();
        c.chain->setControlActive (ids::voicing, flag);
        c.set (ids::voicing, 100.0f);
        const auto x = sine (500.0, rate44, 0.8, 44100);
        const auto y = c.run (x);
        // 1500 Hz is the third harmonic of the 500 Hz tone, given relative to the input level of
        // 0.8. The flag doubles as the index, so third[1] is the driven run.
        third[flag] = toDb (std::abs (toneAt (y, 22050, 22050, 1500.0, rate44)) / 0.8);
    }
    EXPECT_GT (third[1] - third[0], 10.0) << third[0] << " dB, " << third[1] << " dB";
}

TEST (SignalChain, AOneChannelBlockLeavesLaterStereoBlocksProcessedOnBothChannels)
{
    Chain c ("Main", rate44);
    c.isolate();
    c.set (ids::outgain, 6.0f);

    // The one-channel block goes straight to the chain ahead of the stereo runs. It is silent, so
    // it leaves no signal behind in the filters.
    juce::AudioBuffer<double> mono (1, 256);
    mono.clear();
    c.chain->process (mono);

    const double expected = plus6dB * isolatedGain ("Main", rate44, 1000.0);
    EXPECT_NEAR (sineGain (c, 1000.0), expected, 1e-6);
    // The right channel is measured on its own: a chain that kept the channel count of the mono
    // block would still pass the check above, but would leave this channel without the +6 dB.
    auto right = [&c]
    {
        const auto x = sine (1000.0, rate44, 0.1, 44100);
        const auto y = c.run (x, 1);
        return std::abs (toneAt (y, 22050, 22050, 1000.0, rate44)) / 0.1;
    };
    EXPECT_NEAR (right(), expected, 1e-6);
}
