/*
 * Checks a three-section equaliser band, both by reading its sections' settings and by measuring
 * impulse responses against analytic peak models. The tests follow one cycle: setters store
 * values, update() turns them into section targets, and process() glides the running sections
 * towards those targets block by block. The lift and companion take their frequency from where the
 * main section stands, so a band needs more than one round of update and processing to settle. The
 * hand-moved clock is shared by all tests here, so it is set before a band is built.
 */
#include <gtest/gtest.h>

#include "DspTestSupport.h"
#include "dsp/EqBand.h"

#include <cmath>

namespace
{
// The companion sits at the main frequency divided by phi and takes the main gain in decibels
// divided by -phi: 500 Hz and +6 dB give about 309.0 Hz and -3.708 dB.
constexpr double phi = 1.618033988749895;

// A clock that the tests move by hand.
juce::uint32 fakeNow = 0;
juce::uint32 fakeClock() { return fakeNow; }

juce::dsp::ProcessSpec specFor (double rate, juce::uint32 channels = 2)
{
    // 512 is only the announced block size; the impulse helper passes far longer buffers through
    // the band in a single call.
    return { rate, 512, channels };
}

// Stays in float throughout, because some tests compare the result with a section's target by
// exact equality.
float dbToGain (float dB) { return std::pow (10.0f, dB / 20.0f); }

// A band on the fake clock, prepared, with its settings applied and every
// glide (including the trailing lift and companion) finished.
struct SettledBand
{
    SettledBand (int type, double rate, float frequency, float gainDb, int mode, juce::uint32 channels = 2)
        : band (type, type == 2 ? "LB" : "HB")
    {
        // Restart the shared clock before the band can read it. It then stands still, so no time
        // passes between the updates that settle() makes by hand.
        fakeNow = 0;
        band.setClock (&fakeClock);
        band.prepare (specFor (rate, channels));
        band.setFrequency (frequency);
        band.setGain (gainDb);
        band.setMode (mode);
        settle();
    }

    void settle()
    {
        // Round one brings the main section to its setting, round two lets the lift and companion
        // follow it there, and round three is spare. Each round runs 40 blocks, well over the 12
        // that a glide takes at 48 kHz.
        for (int round = 0; round < 3; ++round)
        {
            band.update();
            juce::AudioBuffer<double> silence (static_cast<int> (band.getMainSection().getSpec().numChannels), 8);

            for (int i = 0; i < 40; ++i)
            {
                silence.clear();
                band.process (silence);
            }
        }
    }

    EqBand band;
};

std::vector<double> impulseResponse (EqBand& band, int channel, int length, int channels = 2)
{
    auto b = dsptest::impulseBuffer (channels, length, channel);
    // The whole response is taken in one block, so a settled band can't change its coefficients
    // part way. The filters keep their state afterwards, so a second measurement on the same band
    // would begin with the tail of the first.
    band.process (b);
    return dsptest::channelSamples (b, channel);
}
} // namespace

//==============================================================================
TEST (EqBand, MainQFollowsTheGain)
{
    struct Case { int type; float frequency, gain; double rate; float q; float tolerance; };
    // For type 2 the Q rises with the size of the gain: a boost of 6 dB gives 6 * 0.387 / 12 +
    // 0.28 = 0.4735, and a cut of 6 dB gives 1.095 - (-6 + 12) * 0.815 / 12 = 0.6875. Both
    // branches meet at 0.28 for 0 dB. For type 3 it depends on the frequency as well: +6 dB gives
    // 1.142 at 10 kHz but 0.22 at 1 kHz.
    const Case cases[] = {
        { 2, 100.0f, 6.0f, 44100.0, 6.0f * 0.387f / 12.0f + 0.28f, 1e-7f },
        { 2, 100.0f, -6.0f, 44100.0, 1.095f - 6.0f * 0.81500006f / 12.0f, 1e-7f },
        { 2, 100.0f, 0.0f, 44100.0, 0.28f, 1e-7f },
        { 2, 100.0f, 12.0f, 48000.0, 0.667f, 1e-6f },
        { 2, 100.0f, -12.0f, 48000.0, 1.095f, 1e-6f },
        { 3, 10000.0f, 6.0f, 44100.0, 1.142f, 5e-4f },
        { 3, 10000.0f, 0.0f, 44100.0, 2.342f, 5e-4f },
        { 3, 1000.0f, 6.0f, 44100.0, 0.22f, 5e-3f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.type) + " " + juce::String (c.frequency) + " Hz " + juce::String (c.gain) + " dB");
        SettledBand s (c.type, c.rate, c.frequency, c.gain, EqBand::peakOnly);
        EXPECT_NEAR (s.band.getMainSection().getQ (0), c.q, c.tolerance);
        EXPECT_NEAR (s.band.getMainSection().getQ (1), c.q, c.tolerance);
    }
}

TEST (EqBand, LowQOfTheHighMidBandIsHeldAtOneBySection)
{
    // "MHB" at 1000 Hz, +6 dB: q = 0.22 is passed on, and the section holds it at 1.
    SettledBand s (3, 44100.0, 1000.0f, 6.0f, EqBand::peakOnly);
    // The getter reports the Q as requested, so the hold at 1 can only be seen in the signal,
    // which the rest of the test compares.
    EXPECT_NEAR (s.band.getMainSection().getQ (0), 0.22f, 5e-3f);

    SettledBand reference (3, 44100.0, 1000.0f, 6.0f, EqBand::peakOnly);
    EqFilter q1 (EqFilter::peakNyquist);
    q1.prepare (specFor (44100.0));
    // The -1 makes the second channel follow the first.
    q1.setFrequency (1000.0f, -1.0f);
    q1.setQ (1.0f, -1.0f);
    q1.setGain (dbToGain (6.0f), -1.0f);
    juce::AudioBuffer<double> silence (2, 8);
    for (int i = 0; i < 40; ++i) { silence.clear(); q1.process (silence); }

    auto b = dsptest::impulseBuffer (2, 4096);
    auto c = dsptest::impulseBuffer (2, 4096);
    reference.band.process (b);
    q1.process (c);
    // Exact equality works because a boost in peakOnly mode leaves just the main section in the
    // path, so both sides run the same filter design with the same numbers.
    EXPECT_EQ (dsptest::channelSamples (b, 0), dsptest::channelSamples (c, 0));
}

TEST (EqBand, SectionSettingsByModeAndSign)
{
    struct Case
    {
        int mode;
        float gain;
        float mainDb;
        float companionDb;     // only meaningful where the companion runs
        bool companionRuns, liftRuns;
        float lift;
    };
    // punchx2 doubles the main gain, and the companion follows the doubled value: -12 / phi =
    // -7.416 dB. The companion runs in the two punch modes, the lift only for cuts. The lift is a
    // linear factor that grows from 1.0 at 0 dB to 1.1 at -6 dB and 1.2 at -12 dB.
    const Case cases[] = {
        { EqBand::punchx2, 6.0f, 12.0f, -7.416f, true, false, 1.0f },
        { EqBand::punchx1, 6.0f, 6.0f, -3.708f, true, false, 1.0f },
        { EqBand::peakOnly, 6.0f, 6.0f, -3.708f, false, false, 1.0f },
        { EqBand::peakOnly, -12.0f, -12.0f, 7.416f, false, true, 1.2f },
        { EqBand::punchx1, -6.0f, -6.0f, 3.708f, true, true, 1.1f },
        { EqBand::peakOnly, 0.0f, 0.0f, 0.0f, false, false, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.mode) + " " + juce::String (c.gain) + " dB");
        SettledBand s (2, 44100.0, 500.0f, c.gain, c.mode);
        const auto& main = s.band.getMainSection();
        const auto& lift = s.band.getLiftSection();
        const auto& companion = s.band.getCompanionSection();

        EXPECT_NEAR (dsptest::toDb (main.getGain (0)), c.mainDb, 1e-4);
        EXPECT_EQ (main.getFrequency (0), 500.0f);

        // A section glides only while it runs, so the settings of the others
        // are their targets.
        EXPECT_NEAR (dsptest::toDb (companion.getTargetGain (0)), c.companionDb, 1e-3);
        // The division is done in double and rounded to float once; dividing in float could miss
        // the exact comparison.
        EXPECT_EQ (companion.getTargetFrequency (0), static_cast<float> (500.0 / phi));
        EXPECT_EQ (companion.getTargetQ (0), main.getQ (0));
        EXPECT_NEAR (lift.getTargetGain (0), c.lift, 1e-6);
        EXPECT_EQ (lift.getTargetFrequency (0), 500.0f);
        EXPECT_EQ (lift.getTargetQ (0), 2.0f * main.getQ (0));

        // What is in the signal: the measured response against the product of
        // the cookbook peaks of the sections that run (0.01 dB).
        const auto ir = impulseResponse (s.band, 0, 1 << 16);

        // 309 Hz is the companion's centre (500 / phi) and 500 Hz that of the main section and
        // lift, so a section wrongly left in or out shows up most strongly at these two.
        for (auto hz : { 40.0, 150.0, 309.0, 500.0, 800.0, 2000.0, 8000.0 })
        {
            auto peakAt = [hz] (const EqFilter& f)
            {
                return std::abs (dsptest::peak2 (dsptest::warpedS (hz, f.getFrequency (0), 44100.0), f.getQ (0), f.getGain (0)));
            };

            // The sections act in series, so their magnitudes multiply. A section that doesn't run
            // is left out altogether, as its present values need not have reached their targets.
            auto expected = peakAt (main);
            if (c.companionRuns) expected *= peakAt (companion);
            if (c.liftRuns) expected *= peakAt (lift);

            EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, hz, 44100.0)), dsptest::toDb (expected), 0.01) << hz << " Hz";
        }
    }
}

TEST (EqBand, ResponseAtEverySampleRate)
{
    // A "Punchx1" cut on the low band: main, lift and companion all run.
    for (auto fs : dsptest::sampleRates)
    {
        SCOPED_TRACE (fs);
        SettledBand s (2, fs, 120.0f, -9.0f, EqBand::punchx1);
        // The second channel is measured here, and a longer response is taken because the same
        // decay time fills more samples at higher rates.
        const auto ir = impulseResponse (s.band, 1, 1 << 17);

        // The expected values come from the formulas and not from the getters. At -9 dB, q = 1.095
        // - 3 * 0.815 / 12 = 0.89125 and lift = 2.2 - (0.05 + 1) = 1.15.
        const auto q = 1.095f - (-9.0f + 12.0f) * 0.81500006f / 12.0f;
        const auto lift = 2.2f - ((-9.0f + 12.0f) * 0.20000005f / 12.0f + 1.0f);

        for (auto hz : { 20.0, 60.0, 74.2, 120.0, 240.0, 1000.0, 10000.0 })
        {
            const auto main = dsptest::peak2 (dsptest::warpedS (hz, 120.0, fs), q, dbToGain (-9.0f));
            const auto liftPart = dsptest::peak2 (dsptest::warpedS (hz, 120.0, fs), 2.0 * q, lift);
            const auto companionPart = dsptest::peak2 (dsptest::warpedS (hz, static_cast<float> (120.0 / phi), fs), q,
                                                       std::pow (10.0, (9.0 / phi) / 20.0));
            // The three parts are complex responses, so they are multiplied first and the
            // magnitude is taken once at the end.
            const auto expected = std::abs (main * liftPart * companionPart);
            EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, hz, fs)), dsptest::toDb (expected), 0.01) << hz << " Hz";
        }
    }
}

TEST (EqBand, LiftAndCompanionTrailTheMainSectionByOneUpdate)
{
    fakeNow = 0;
    // Built by hand, because SettledBand would run the later rounds that hide the lag this test
    // looks for.
    EqBand band (2, "LMB");
    band.setClock (&fakeClock);
    band.prepare (specFor (48000.0));
    band.setFrequency (1000.0f);
    band.setGain (-6.0f);
    band.setMode (EqBand::punchx1);
    band.update();

    // The main section heads for 1000 Hz; the others for its present 100 Hz.
    EXPECT_EQ (band.getMainSection().getTargetFrequency (0), 1000.0f);
    EXPECT_EQ (band.getLiftSection().getTargetFrequency (0), 100.0f);
    EXPECT_EQ (band.getCompanionSection().getTargetFrequency (0), static_cast<float> (100.0 / phi));

    juce::AudioBuffer<double> silence (2, 16);
    // 20 blocks are enough for the 12-block glide at 48 kHz. The clock stays at 0 meanwhile; a
    // timed update during the glide would give the lift a new target and spoil the 100 Hz check
    // below.
    for (int i = 0; i < 20; ++i) { silence.clear(); band.process (silence); }
    EXPECT_EQ (band.getMainSection().getFrequency (0), 1000.0f);
    EXPECT_EQ (band.getLiftSection().getFrequency (0), 100.0f);

    band.update();
    EXPECT_EQ (band.getLiftSection().getTargetFrequency (0), 1000.0f);
    EXPECT_EQ (band.getCompanionSection().getTargetFrequency (0), static_cast<float> (1000.0 / phi));
}

TEST (EqBand, BandOffLeavesOnlyTheDrift)
{
    SettledBand s (2, 44100.0, 300.0f, -8.0f, EqBand::punchx2);
    s.band.setOff (true);
    // The two channels take different drifts although setDualMono() was never called, so a new
    // band must start in dual mono.
    s.band.setGainDrift (0.004f, 0.002f);
    s.settle();

    const auto& main = s.band.getMainSection();
    const auto& companion = s.band.getCompanionSection();
    const auto& lift = s.band.getLiftSection();
    // Off replaces the stored -8 dB with a factor of 1, and the drift still applies on top: 1 * (1
    // + 0.004) = 1.004.
    EXPECT_FLOAT_EQ (main.getGain (0), 1.004f);
    EXPECT_FLOAT_EQ (main.getGain (1), 1.002f);
    EXPECT_FLOAT_EQ (companion.getGain (0), 1.004f);
    EXPECT_FLOAT_EQ (companion.getGain (1), 1.002f);
    EXPECT_FLOAT_EQ (lift.getGain (0), 1.004f);

    // Without drift an off band is transparent.
    s.band.setGainDrift (0.0f, -1.0f);
    s.settle();
    juce::AudioBuffer<double> b (2, 2048), original (2, 2048);
    dsptest::fillNoise (b, 3);
    // Processing works in place, so the input has to be copied first.
    original.makeCopyOf (b);
    s.band.process (b);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2048; ++i)
            ASSERT_NEAR (b.getSample (ch, i), original.getSample (ch, i), 1e-12);
}

TEST (EqBand, DualMonoDecidesWhetherTheSecondChannelDrifts)
{
    struct Case { bool dualMono; float d0, d1; float expect0, expect1; };
    // Drift is relative to the set gain, so the expected factors are 1 + d. Without dual mono the
    // second drift is ignored and the first serves both channels.
    const Case cases[] = {
        { true, 0.01f, 0.03f, 1.01f, 1.03f },
        { false, 0.01f, 0.03f, 1.01f, 1.01f },
        { true, 0.02f, -1.0f, 1.02f, 1.02f },   // -1: the second channel follows the first
    };

    for (const auto& c : cases)
    {
        SettledBand s (3, 48000.0, 5000.0f, 4.0f, EqBand::punchx1);
        s.band.setDualMono (c.dualMono);
        s.band.setGainDrift (c.d0, c.d1);
        s.settle();

        const auto a = dbToGain (4.0f);
        EXPECT_FLOAT_EQ (s.band.getMainSection().getGain (0), c.expect0 * a) << c.dualMono;
        EXPECT_FLOAT_EQ (s.band.getMainSection().getGain (1), c.expect1 * a) << c.dualMono;

        const auto comp = static_cast<float> (std::pow (10.0, (-4.0 / phi) / 20.0));
        EXPECT_FLOAT_EQ (s.band.getCompanionSection().getGain (1), c.expect1 * comp);
    }
}

TEST (EqBand, SettersOnlyStoreUntilTheNextUpdate)
{
    SettledBand s (2, 44100.0, 200.0f, 3.0f, EqBand::peakOnly);
    s.band.setFrequency (400.0f);
    s.band.setGain (-3.0f);
    s.band.setOff (true);
    // Reading the targets and not the present values tells a stored setting from an applied one
    // without waiting for a glide.
    EXPECT_EQ (s.band.getMainSection().getTargetFrequency (0), 200.0f);
    EXPECT_EQ (s.band.getMainSection().getTargetGain (0), dbToGain (3.0f));

    s.band.update();
    EXPECT_EQ (s.band.getMainSection().getTargetFrequency (0), 400.0f);
    // Being off wins over the new -3 dB, so the target is exactly 1.
    EXPECT_EQ (s.band.getMainSection().getTargetGain (0), 1.0f);
}

TEST (EqBand, TimedUpdatesFollowTheJitteredInterval)
{
    struct Case { float jitter, interval; juce::uint32 start, tooEarly, dueAt; };
    // An update is due once the elapsed whole milliseconds reach interval * (1 + jitter): 7 * 1.5
    // = 10.5 is missed at 10 and met at 11, and an exact 39 is met at 39. In the last case
    // 0xfffffff0 + 22 wraps to 6, and only unsigned subtraction still gives 22 elapsed.
    const Case cases[] = {
        { 0.5f, 7.0f, 1000, 10, 11 },            // 10.5 ms
        { 0.0f, 39.0f, 5000, 38, 39 },
        { 0.001f, 16.0f, 200, 16, 17 },          // 16.016 ms
        { 0.0f, 22.0f, 0xfffffff0u, 21, 22 },    // across the counter's wrap-around
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.interval) + " ms, jitter " + juce::String (c.jitter));
        fakeNow = c.start;
        EqBand band (2, "LB");
        band.setClock (&fakeClock);
        band.prepare (specFor (44100.0));
        band.setUpdateTiming (c.jitter, c.interval);

        // The first block after construction updates at once.
        juce::AudioBuffer<double> b (2, 32);
        b.clear();
        band.process (b);
        EXPECT_EQ (band.getLastUpdateTime(), c.start);

        band.setGain (5.0f);
        fakeNow = c.start + c.tooEarly;
        EXPECT_FALSE (band.runTimedUpdate());
        // The -2 dB is a new band's own gain, applied by the first block; the 5 dB is stored but
        // must not have reached the section yet.
        EXPECT_EQ (band.getMainSection().getTargetGain (0), dbToGain (-2.0f));

        fakeNow = c.start + c.dueAt;
        b.clear();
        // This time the update comes through process(), which shows that the audio path itself
        // runs the timed check.
        band.process (b);
        EXPECT_EQ (band.getLastUpdateTime(), c.start + c.dueAt);
        EXPECT_EQ (band.getMainSection().getTargetGain (0), dbToGain (5.0f));
    }
}

TEST (EqBand, BoostSkipsTheLiftAndPeakSkipsTheCompanion)
{
    // With the lift and companion given settings that would show, the
    // response of a "Peak" boost is the main section's alone.
    SettledBand s (2, 96000.0, 2000.0f, 9.0f, EqBand::peakOnly);
    const auto ir = impulseResponse (s.band, 0, 1 << 15);
    const auto q = 9.0f * 0.387f / 12.0f + 0.28f;

    // 1236 Hz is 2000 / phi, where a running companion would take away about 5.56 dB, far outside
    // the tolerance.
    for (auto hz : { 200.0, 1236.0, 2000.0, 4000.0 })
    {
        const auto expected = std::abs (dsptest::peak2 (dsptest::warpedS (hz, 2000.0, 96000.0), q, dbToGain (9.0f)));
        EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, hz, 96000.0)), dsptest::toDb (expected), 0.01) << hz;
    }
}

TEST (EqBand, CompanionGainIsRoundedOnceAfterTheDrift)
{
    // The companion's factor is a double; the drifted product is rounded to
    // float once. Rounding the factor first is one float step off for these.
    struct Case { float gainDb, d0, d1; };
    const Case cases[] = { { -12.0f, 0.002f, 0.005f }, { -12.0f, 0.01f, 0.014f } };

    for (const auto& c : cases)
    {
        SettledBand s (2, 44100.0, 300.0f, c.gainDb, EqBand::punchx1);
        s.band.setGainDrift (c.d0, c.d1);
        // update() alone is enough, as only the targets are read.
        s.band.update();

        const auto factor = std::pow (10.0, (static_cast<double> (-c.gainDb) / phi) / 20.0);
        const auto& companion = s.band.getCompanionSection();
        // The order matters: 1 + drift is summed in float, widened, multiplied by the double
        // factor and rounded once. The comparison must be exact, since EXPECT_FLOAT_EQ accepts a
        // difference of several float steps and would hide the error.
        EXPECT_EQ (companion.getTargetGain (0), static_cast<float> (static_cast<double> (1.0f + c.d0) * factor)) << c.d0;
        EXPECT_EQ (companion.getTargetGain (1), static_cast<float> (static_cast<double> (1.0f + c.d1) * factor)) << c.d1;
    }
}
