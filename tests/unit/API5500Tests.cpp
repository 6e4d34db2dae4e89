/*
 * Drives the API5500 filter with impulses, constants, noise, silence and non-finite values, and
 * checks the output against analogue formulas, hand-computed gains or an untouched copy. The
 * response tests fix the gain through setUp, record an impulse response and measure its magnitude
 * at chosen frequencies, so they judge the filter without any ramp. The glide and drift tests
 * mostly prepare the filter themselves and switch gainSmoothing on, then count samples to predict
 * where the gain stands. Drift redraws are triggered by calling timerCallback directly, so the
 * tests need no real timer.
 */
#include <gtest/gtest.h>

#include "DspTestSupport.h"
#include "dsp/API5500.h"

#include <cmath>
#include <atomic>
#include <limits>
#include <thread>

using Svf = API5500<double>;

namespace
{
// The 512 is the maximum block size in the spec, yet several tests hand over far longer buffers in
// one call, up to 65536 samples, so process must not depend on that limit.
juce::dsp::ProcessSpec specFor (double rate, juce::uint32 channels = 1)
{
    return { rate, 512, channels };
}

// A filter prepared at `rate`, gain fixed at g (no smoothing), coefficients set.
void setUp (Svf& f, double rate, int mode, double frequency, double q, double g, juce::uint32 channels = 1)
{
    // The settings go in before prepare, which therefore starts from their final values. The gain
    // is written to the field rather than through setGain, which is enough while smoothing is off.
    f.mode = mode;
    f.frequency = frequency;
    f.Q = q;
    f.gain = g;
    f.gainSmoothing = false;
    f.prepare (specFor (rate, channels));
}

// Any state left in the filter would add its tail to the recording, so callers pass a freshly set
// up filter. The length must let the response die away, because the magnitude is then computed
// from these samples alone.
std::vector<double> impulseResponse (Svf& f, int length)
{
    auto b = dsptest::impulseBuffer (1, length);
    f.process (b);
    return dsptest::channelSamples (b, 0);
}

// The trapezoidal SVF is exactly the bilinear transform of the analogue SVF,
// so each mode's response is its analogue prototype on the warped axis.
std::complex<double> modelResponse (int mode, double hz, double f0, double q, double G, double fs)
{
    // The three prototypes share one warped s, so every mode below is a sum of the dry signal and
    // a scaled low-pass, high-pass or band-pass at the same point.
    const auto s = dsptest::warpedS (hz, f0, fs);
    const auto lp = dsptest::lowPass2 (s, q), hp = dsptest::highPass2 (s, q), bp = dsptest::bandPass2 (s, q);

    // clang-format off
    switch (mode)
    {
        // Modes 0, 1 and 4 give the scaled filter output alone, the others add it to the dry
        // signal. Dividing by q makes the shelf end 1 + G / q: with q 0.5 and G 0.25 that is 1.5.
        case 0:  return G * lp;
        case 1:  return G * hp;
        case 2:  return 1.0 + G * lp / q;
        case 3:  return 1.0 + G * hp / q;
        case 4:  return G * bp;
        // The bell is asymmetric: band-pass over q is 1 at the centre, so G 0.6 gives 1.6, while a
        // cut of -0.6 is divided by 3 and gives 0.8. Mode numbers outside 0 to 4 all land here.
        default: return G >= 0.0 ? 1.0 + G * bp / q : 1.0 + G * bp / (3.0 * q);
    }
    // clang-format on
}

// The range check keeps the index inside the six names, since the response test also runs mode 6,
// which has none.
const char* modeName (int mode)
{
    static const char* names[] = { "low-pass", "high-pass", "low shelf", "high shelf", "band-pass", "bell" };
    return juce::isPositiveAndBelow (mode, 6) ? names[mode] : "other (bell)";
}
} // namespace

//==============================================================================
// Steady-state magnitude of every mode against its analogue model, at the four
// sample rates, several centre frequencies, Qs and gains of both signs.
// Tolerance: 0.01 dB wherever the model lies above -80 dB.
class API5500Response : public ::testing::TestWithParam<double> {};

TEST_P (API5500Response, EveryModeMatchesItsModel)
{
    const auto fs = GetParam();
    struct Setting { double f0, q; };
    const Setting settings[] = { { 100.0, 0.5 }, { 1000.0, 0.707 }, { 5000.0, 2.0 }, { 15000.0, 4.0 } };
    // The negative gain is needed to reach the bell's cut branch. In the plain low-pass, high-pass
    // and band-pass modes its sign vanishes in the magnitude.
    const double gains[] = { 0.6, -0.4, 1.0 };
    constexpr int length = 1 << 16;

    // Mode 6 lies past the named modes and must behave as a bell, just as the default branch of
    // the model does.
    for (int mode = 0; mode <= 6; ++mode)
        for (const auto& st : settings)
            for (auto G : gains)
            {
                SCOPED_TRACE (juce::String (modeName (mode)) + " f0 " + juce::String (st.f0) + " Q " + juce::String (st.q)
                              + " G " + juce::String (G) + " fs " + juce::String (fs));
                Svf f ("test");
                setUp (f, fs, mode, st.f0, st.q, G);
                const auto ir = impulseResponse (f, length);

                for (auto hz : dsptest::probeFrequencies (st.f0, fs))
                {
                    const auto expected = std::abs (modelResponse (mode, hz, st.f0, st.q, G, fs));

                    // Close to a zero of the response, such as a low-pass near half the sample
                    // rate, a minute absolute error becomes a large one in decibels, so those
                    // points are left out.
                    if (dsptest::toDb (expected) < -80.0)
                        continue;

                    EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, hz, fs)), dsptest::toDb (expected), 0.01) << hz << " Hz";
                }
            }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, API5500Response, ::testing::ValuesIn (dsptest::sampleRates));

//==============================================================================
TEST (API5500, ZeroGainBellAndLowShelfAreTransparent)
{
    // With G at 0 the term added to the dry signal is zero, so the comparison is exact and has no
    // tolerance. Even a rounding error on the dry path would fail it.
    for (int mode : { 2, 5 })
    {
        Svf f ("t");
        setUp (f, 44100.0, mode, 700.0, 0.8, 0.0);
        juce::AudioBuffer<double> b (1, 1024), original (1, 1024);
        dsptest::fillNoise (b, 7);
        original.makeCopyOf (b);
        f.process (b);

        for (int i = 0; i < b.getNumSamples(); ++i)
            ASSERT_EQ (b.getSample (0, i), original.getSample (0, i)) << "mode " << mode << " sample " << i;
    }
}

TEST (API5500, ConstantInputSettlesThroughLowPassAndVanishesThroughHighPass)
{
    // A constant is a 0 Hz signal, which the low-pass passes at gain 1 and the high-pass blocks.
    // The 4096 samples last about 93 ms, hundreds of time constants for a 1000 Hz filter with Q
    // 0.5, so the last sample is fully settled.
    struct Case { int mode; double settled; };

    for (auto c : { Case { 0, 1.0 }, Case { 1, 0.0 } })
    {
        Svf f ("t");
        setUp (f, 44100.0, c.mode, 1000.0, 0.5, 1.0);
        juce::AudioBuffer<double> b (1, 4096);
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (0, i, 1.0);
        f.process (b);
        EXPECT_NEAR (b.getSample (0, 4095), c.settled, 1e-12) << modeName (c.mode);
    }
}

TEST (API5500, BellCentreGainIsOnePlusGForBoostsAndOnePlusGThirdsForCuts)
{
    struct Case { double G, centreGain; };
    // A cut of -0.6 gives 1 - 0.6 / 3 = 0.8 and one of -0.3 gives 0.9, while the boosts 0.6 and
    // 1.0 give 1.6 and 2.0.
    const Case cases[] = { { -0.6, 0.8 }, { 0.6, 1.6 }, { 1.0, 2.0 }, { -0.3, 0.9 } };

    for (auto fs : dsptest::sampleRates)
        for (const auto& c : cases)
        {
            Svf f ("t");
            setUp (f, fs, Svf::bell, 1000.0, 0.5, c.G);
            const auto ir = impulseResponse (f, 1 << 15);
            EXPECT_NEAR (dsptest::magnitudeAt (ir, 1000.0, fs), c.centreGain, 1e-6) << c.G << " at " << fs;
        }
}

TEST (API5500, ShelfWithHalfQReachesOnePlusTwoGAtItsEnd)
{
    // With Q 0.5 the end gain 1 + G / Q becomes 1 + 2G, so -0.5 removes the shelf end entirely,
    // 0.25 gives 1.5 and 1.0 gives 3.
    for (auto G : { -0.5, 0.25, 1.0 })
    {
        Svf low ("ls"), high ("hs");
        setUp (low, 48000.0, Svf::lowShelf, 200.0, 0.5, G);
        setUp (high, 48000.0, Svf::highShelf, 2000.0, 0.5, G);
        const auto lowIr = impulseResponse (low, 1 << 15);
        const auto highIr = impulseResponse (high, 1 << 15);
        EXPECT_NEAR (dsptest::magnitudeAt (lowIr, 0.0, 48000.0), 1.0 + 2.0 * G, 1e-9);
        // 24000 Hz is half the sample rate, which the bilinear transform maps to infinite analogue
        // frequency. The high shelf therefore reaches its end value there exactly, as the low
        // shelf does at 0 Hz.
        EXPECT_NEAR (dsptest::magnitudeAt (highIr, 24000.0, 48000.0), 1.0 + 2.0 * G, 1e-9);
    }
}

//==============================================================================
// Gain glide: 11025 steps, advanced once per channel-sample.
TEST (API5500, GainGlideLengthInSamples)
{
    struct Case { double rate; int channels; int framesToReach; int stepsPerCall; };
    // The frame count is 11025 divided by channels times steps per call, rounded up. Two channels
    // at 44100 Hz need 5512.5, so 5513; two channels at 200000 Hz with two steps need 2756.25, so
    // 2757. The pair 199999 and 200000 pins the rate at which the second step begins.
    const Case cases[] = {
        { 44100.0, 1, 11025, 1 },
        { 44100.0, 2, 5513, 1 },
        { 192000.0, 1, 11025, 1 },
        { 199999.0, 1, 11025, 1 },
        { 200000.0, 1, 5513, 2 },
        { 300000.0, 1, 3675, 3 },
        { 200000.0, 2, 2757, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.channels) + " channels");
        Svf f ("t");
        f.mode = Svf::lowPass;
        f.frequency = 0.45 * c.rate; // a wide-open low-pass: the output is G once settled
        f.prepare (specFor (c.rate, static_cast<juce::uint32> (c.channels)));
        f.gainSmoothing = true;
        f.setGain (1.0);
        EXPECT_EQ (f.getGainStepsPerCall(), c.stepsPerCall);
        EXPECT_EQ (f.getGainTarget(), 1.0);

        // One frame short of the end, so the ramp must still be running. At 200000 Hz with two
        // channels, 2756 frames make 11024 of the 11025 steps.
        juce::AudioBuffer<double> b (c.channels, c.framesToReach - 1);

        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                b.setSample (ch, i, 1.0);

        f.process (b);
        EXPECT_LT (f.getCurrentGain(), 1.0);
        EXPECT_TRUE (f.isGainGliding());

        // The output rises with the ramp: the last channel of the block sees
        // its later part.
        const auto last = b.getSample (c.channels - 1, b.getNumSamples() - 1);
        EXPECT_NEAR (last, f.getCurrentGain(), 2e-3);

        // This frame may offer more steps than remain: with two channels at 44100 Hz one step is
        // left and two are on offer. The gain must stop on the target exactly, not run past it.
        juce::AudioBuffer<double> one (c.channels, 1);
        for (int ch = 0; ch < c.channels; ++ch)
            one.setSample (ch, 0, 1.0);
        f.process (one);
        EXPECT_EQ (f.getCurrentGain(), 1.0);
        EXPECT_FALSE (f.isGainGliding());

        // ... and stays there.
        juce::AudioBuffer<double> more (c.channels, 4096);
        more.clear();
        f.process (more);
        EXPECT_EQ (f.getCurrentGain(), 1.0);
    }
}

TEST (API5500, GlidesInFromSilenceAfterConstruction)
{
    Svf f ("t");
    f.mode = Svf::bandPass;
    f.prepare (specFor (44100.0));
    f.gainSmoothing = true;
    EXPECT_EQ (f.getCurrentGain(), 0.0);

    f.setGain (1.0);
    juce::AudioBuffer<double> b (1, 64);
    dsptest::fillNoise (b, 3);
    f.process (b);

    // The very first samples are scaled by a gain of a few steps only.
    EXPECT_LT (std::abs (b.getSample (0, 0)), 1e-3);
    // One channel at 44100 Hz takes one step per sample, so 64 samples bring the gain to 64 /
    // 11025, about 0.0058.
    EXPECT_NEAR (f.getCurrentGain(), 64.0 / 11025.0, 1e-12);

    // Preparing again does not restart the glide.
    f.prepare (specFor (44100.0));
    EXPECT_NEAR (f.getCurrentGain(), 64.0 / 11025.0, 1e-12);
}

TEST (API5500, SmoothingOffUsesTheSetGain)
{
    Svf f ("t");
    // At 1000 Hz and Q 1 the impulse response fades within a few hundred samples, long before an
    // 11025-step ramp could end, so a gain that still glided from 0 would show as a far smaller
    // magnitude.
    setUp (f, 44100.0, Svf::bandPass, 1000.0, 1.0, 0.5);
    const auto ir = impulseResponse (f, 1 << 15);
    EXPECT_NEAR (dsptest::magnitudeAt (ir, 1000.0, 44100.0), 0.5 * 1.0, 1e-6); // G * Q at the centre
}

//==============================================================================
TEST (API5500, DriftedTargetsStayWithinTheirRange)
{
    struct Case { double gain, percent; };
    const Case cases[] = { { 1.0, 60.0 }, { 0.984, 0.9 }, { 1.377, 1.6 }, { -0.5, 5.0 }, { 2.0, 0.0 } };

    for (const auto& c : cases)
    {
        Svf f ("t");
        f.prepare (specFor (44100.0));
        f.driftPercent = c.percent;
        f.setGain (c.gain);

        // Taking min and max keeps the bounds in order for negative gains: -0.5 with 5 percent
        // drifts down to -0.525, which becomes the lower bound.
        const auto lo = std::min (c.gain, (1.0 + c.percent / 100.0) * c.gain);
        const auto hi = std::max (c.gain, (1.0 + c.percent / 100.0) * c.gain);
        bool sawDifferentTargets = false;
        const auto first = f.getGainTarget();

        for (int i = 0; i < 2000; ++i)
        {
            // Passing the filter's own timerId makes each call a redraw, so 2000 targets are drawn
            // without waiting for time to pass.
            f.timerCallback (f.timerId);
            const auto t = f.getGainTarget();

            if (c.percent > 0.0)
            {
                // [gain, (1 + p / 100) gain), in the gain's own direction.
                ASSERT_TRUE (c.gain > 0 ? (t >= lo && t < hi) : (t <= hi && t > lo)) << t;
            }
            else
            {
                ASSERT_EQ (t, c.gain);
            }

            sawDifferentTargets = sawDifferentTargets || ! juce::exactlyEqual (t, first);
        }

        // At 0 percent no draw may differ from the first target; with any drift at least one of
        // the 2000 must.
        EXPECT_EQ (sawDifferentTargets, c.percent > 0.0);
    }
}

TEST (API5500, TimerCallbackWithAnotherIdChangesNothing)
{
    Svf f ("t");
    f.prepare (specFor (44100.0));
    f.driftPercent = 50.0;
    f.gainSmoothing = true;
    // The field is set without setGain, so the target is still 0. Had one of the foreign ids
    // caused a redraw, this gain would have reached the target and the checks below would fail.
    f.gain = 1.0;

    for (int id : { 0, 2, 11, -1 })
        f.timerCallback (id);

    EXPECT_EQ (f.getGainTarget(), 0.0);

    juce::AudioBuffer<double> b (1, 256);
    dsptest::fillNoise (b, 1);
    f.process (b);
    EXPECT_EQ (f.getCurrentGain(), 0.0);
    EXPECT_FALSE (dsptest::isExactlySilent (b)); // bell: the dry signal passes
}

TEST (API5500, ARedrawRestartsTheRampFromWhereItStands)
{
    Svf f ("t");
    f.mode = Svf::lowPass;
    f.prepare (specFor (44100.0));
    f.gainSmoothing = true;
    f.setGain (1.0);

    juce::AudioBuffer<double> b (1, 5000);
    // Silence is enough here, because the ramp advances with the samples processed and not with
    // the signal.
    b.clear();
    f.process (b);
    const auto midway = f.getCurrentGain();
    EXPECT_NEAR (midway, 5000.0 / 11025.0, 1e-12);

    f.setGain (0.5);
    juce::AudioBuffer<double> c (1, 11024);
    c.clear();
    f.process (c);
    // The new ramp again takes the full 11025 steps however short the distance: from about 0.4535
    // to 0.5, it is one step short after 11024 samples and lands on 0.5 with the next.
    EXPECT_NEAR (f.getCurrentGain(), midway + (0.5 - midway) * 11024.0 / 11025.0, 1e-9);

    juce::AudioBuffer<double> d (1, 1);
    d.clear();
    f.process (d);
    EXPECT_EQ (f.getCurrentGain(), 0.5);
}

//==============================================================================
TEST (API5500, SilenceAfterABurstEndsInExactZeros)
{
    for (int mode = 0; mode <= 5; ++mode)
        for (auto fs : dsptest::sampleRates)
        {
            SCOPED_TRACE (juce::String (modeName (mode)) + " at " + juce::String (fs));
            Svf f ("t");
            setUp (f, fs, mode, 80.0, 2.0, 0.8, 2);

            juce::AudioBuffer<double> b (2, 512);
            dsptest::fillNoise (b, 11);
            f.process (b);

            // Stays at -1 if none of the 400 blocks comes out silent, which the assertion after
            // the loop then reports.
            int blocksUntilSilent = -1;

            for (int block = 0; block < 400; ++block)
            {
                b.clear();
                f.process (b);

                if (dsptest::isExactlySilent (b))
                {
                    blocksUntilSilent = block;
                    break;
                }
            }

            ASSERT_GE (blocksUntilSilent, 0);

            // A silent block alone does not prove that the filter is at rest, so both state
            // variables must be exactly zero too. Plain exponential decay would leave tiny
            // remainders.
            for (auto s : f.s1) EXPECT_EQ (s, 0.0);
            for (auto s : f.s2) EXPECT_EQ (s, 0.0);

            for (int block = 0; block < 4; ++block)
            {
                b.clear();
                f.process (b);
                ASSERT_TRUE (dsptest::isExactlySilent (b));
            }
        }
}

TEST (API5500, TinyAndNonFiniteStatesAreClearedAfterTheBlock)
{
    // The second value is the single-precision threshold itself, negated: a state equal to it is
    // cleared, and the sign does not matter. Infinity exceeds any threshold and NaN fails every
    // ordered comparison, so both must be caught as well.
    const double bad[] = { 5e-9, -static_cast<double> (1.0e-8f), std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() };

    for (auto v : bad)
    {
        Svf f ("t");
        setUp (f, 44100.0, Svf::bell, 1000.0, 0.5, 0.5, 2);
        // The two values sit in different state variables and different channels, so cleaning only
        // one variable or only the first channel fails.
        f.s1[0] = v;
        f.s2[1] = v;
        // With no samples in the block the filter arithmetic never touches the states, so only the
        // clean-up at the end of process can change them. It must run for empty blocks too.
        juce::AudioBuffer<double> b (2, 0);
        f.process (b);
        EXPECT_EQ (f.s1[0], 0.0) << v;
        EXPECT_EQ (f.s2[1], 0.0) << v;
    }

    // States above the threshold are kept (1e-8 itself lies just above the
    // single-precision threshold).
    for (auto v : { 1e-8, -2e-8, 0.5 })
    {
        Svf f ("t");
        setUp (f, 44100.0, Svf::bell, 1000.0, 0.5, 0.5);
        f.s1[0] = v;
        juce::AudioBuffer<double> b (1, 0);
        f.process (b);
        EXPECT_EQ (f.s1[0], v);
    }
}

TEST (API5500, NonFiniteInputDoesNotOutliveItsBlock)
{
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity() };

    // The positions are the start, middle and end of a 512-sample stretch, so the bad value meets
    // both a fresh state and one that has already run. The two filters get identical settings,
    // which leaves the input as the only cause of a difference.
    for (int mode = 0; mode <= 5; ++mode)
        for (auto v : bad)
            for (int where : { 0, 255, 511 })
            {
                SCOPED_TRACE (juce::String (modeName (mode)) + " " + juce::String (v) + " at " + juce::String (where));
                Svf hit ("hit"), clean ("clean");
                setUp (hit, 48000.0, mode, 500.0, 0.9, 0.7);
                setUp (clean, 48000.0, mode, 500.0, 0.9, 0.7);
                ASSERT_TRUE (dsptest::forgetsNonFiniteInput (hit, clean, 1, where, v));
            }
}

TEST (API5500, ChannelsBeyondThePreparedCountPassUnchanged)
{
    Svf f ("t");
    // Prepared for one channel but given two: the second has no state of its own and must come out
    // untouched. The first is filtered and is not compared.
    setUp (f, 44100.0, Svf::lowPass, 1000.0, 0.7, 1.0, 1);
    juce::AudioBuffer<double> b (2, 128), original (2, 128);
    dsptest::fillNoise (b, 9);
    original.makeCopyOf (b);
    f.process (b);

    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (b.getSample (1, i), original.getSample (1, i));
}

// The drift timer fires on another thread than the blocks: its targets reach
// the smoother whole, at block starts, and never leave the drift range.
TEST (API5500, DriftRedrawsFromAnotherThreadWhileBlocksRun)
{
    Svf f ("t");
    f.mode = Svf::lowPass;
    f.frequency = 0.45 * 48000.0;
    f.prepare (specFor (48000.0, 2));
    f.gainSmoothing = true;
    f.driftPercent = 10.0;
    f.setGain (1.0);

    std::atomic<bool> running { true };
    std::thread timer ([&]
    {
        // The thread redraws without pause, far more often than a timer would, to make redraws
        // overlap with running blocks as often as possible.
        while (running.load())
            f.timerCallback (f.timerId);
    });

    juce::AudioBuffer<double> b (2, 64);

    for (int block = 0; block < 4000; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 64; ++i)
                b.setSample (ch, i, 1.0);

        f.process (b);
        ASSERT_TRUE (dsptest::isAllFinite (b));
        // The lower bound is 0 and not 1, because the glide starts from 0 and a redraw restarts
        // the ramp, so the gain may still be on its way up. Moving between 0 and targets below
        // 1.1, it cannot reach 1.1.
        ASSERT_GE (f.getCurrentGain(), 0.0);
        ASSERT_LT (f.getCurrentGain(), 1.1);
    }

    // The flag must be cleared before the join, or the loop in the thread would never end. After
    // the join no redraw can change the target that is read next.
    running = false;
    timer.join();

    const auto t = f.getGainTarget();
    EXPECT_GE (t, 1.0);
    EXPECT_LT (t, 1.1);
}
