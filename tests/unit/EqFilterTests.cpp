/*
 * Checks a two-sided equaliser filter and the peaking section it uses for its fourth type, mostly
 * by comparing measured impulse responses with analytic models. Settings are stored as targets,
 * then each processed block moves the present values some steps towards them, so tests that
 * measure a response through the filter first run silent blocks until the glide has ended.
 * PeakingSection is also tested directly, where parameters apply at once. The later tests cover
 * setter rules, frequency limits, glide length, extra channels, decay to exact zeros and recovery
 * from non-finite input.
 */
#include <gtest/gtest.h>

#include "DspTestSupport.h"
#include "dsp/EqFilter.h"
#include "dsp/PeakingSection.h"

#include <cmath>
#include <limits>

namespace
{
juce::dsp::ProcessSpec specFor (double rate, juce::uint32 channels = 2, juce::uint32 block = 512)
{
    return { rate, block, channels };
}

// Runs silent blocks until every glide has ended (the states stay at zero).
void settle (EqFilter& f, int channels = 2)
{
    // A glide advances by blocks and not by samples, so 8 samples per block are enough. The
    // slowest case in the glide table needs 12 blocks, which leaves a wide margin in the 40.
    juce::AudioBuffer<double> silence (channels, 8);

    for (int i = 0; i < 40; ++i)
    {
        silence.clear();
        f.process (silence);
    }
}

std::vector<double> impulseResponse (EqFilter& f, int channel, int length, int channels = 2)
{
    auto b = dsptest::impulseBuffer (channels, length, channel);
    // The response has to fit in one block after settling, because a glide would change the
    // coefficients between blocks and no single model would describe the result.
    f.process (b);
    return dsptest::channelSamples (b, channel);
}

// The models of JUCE's cookbook designs, exact on the prewarped bilinear axis.
double modelMagnitude (int type, double hz, double f0, double q, double gain, double fs)
{
    // JUCE's peak design raises a lower centre frequency to 2 Hz, so the model has to do the same
    // before the axis is warped. The lowest centre in the present table is 50 Hz, where this
    // changes nothing.
    if (type == EqFilter::peak)
        f0 = std::max (f0, 2.0);

    const auto s = dsptest::warpedS (hz, f0, fs);

    // clang-format off
    switch (type)
    {
        case EqFilter::lowPass:  return std::abs (dsptest::lowPass2 (s, q));
        case EqFilter::highPass: return std::abs (dsptest::highPass2 (s, q));
        default:                 return std::abs (dsptest::peak2 (s, q, gain));
    }
    // clang-format on
}

// The analogue bell that the prescribed-Nyquist design matches: gain 1 at DC,
// G at w0, GB = G^(1/sqrt 2) at two edges dw apart.
double analogueBellGain (double w, double w0, double dw, double G)
{
    const auto GB = std::pow (G, 1.0 / std::sqrt (2.0));
    // Two edges dw apart with w0 as their geometric mean satisfy |w^2 - w0^2| = dw * w. Putting
    // that into the gain formula and asking for GB gives this B2. G must not be 1, as both
    // differences would then be zero and the result 0 / 0.
    const auto B2 = dw * dw * std::abs (GB * GB - 1.0) / std::abs (G * G - GB * GB);
    const auto d = (w * w - w0 * w0) * (w * w - w0 * w0);
    // At w = 0 the fraction is d / d = 1, and at w = w0, where d is 0, it is G * G, so the root
    // gives the gain G.
    return std::sqrt ((d + G * G * B2 * w * w) / (d + B2 * w * w));
}

const char* typeName (int type)
{
    static const char* names[] = { "low-pass", "high-pass", "peak", "peak (Nyquist)" };
    // The clamp keeps an out-of-range type from reading past the table.
    return names[juce::jlimit (0, 3, type)];
}
} // namespace

//==============================================================================
// Steady-state magnitude of the JUCE-designed types against their models, at
// the four sample rates and several frequencies, Qs and gains, on both sides.
// Tolerance: 0.01 dB wherever the model lies above -80 dB.
class EqFilterResponse : public ::testing::TestWithParam<double> {};

TEST_P (EqFilterResponse, JuceTypesMatchTheirModels)
{
    const auto fs = GetParam();
    // clang-format off
    struct Setting { float f0, q, gain; };
    const Setting settings[] = {
        { 50.0f, 0.707f, 2.0f }, { 440.0f, 0.5f, 0.5f }, { 1000.0f, 3.0f, 3.981f },
        { 8000.0f, 1.2f, 0.25f }, { 19000.0f, 0.707f, 1.6f },
    };
    // clang-format on
    constexpr int length = 1 << 16;

    for (int type = 0; type <= 2; ++type)
        for (const auto& st : settings)
            for (int side = 0; side < 2; ++side)
            {
                SCOPED_TRACE (juce::String (typeName (type)) + " f0 " + juce::String (st.f0) + " Q " + juce::String (st.q)
                              + " gain " + juce::String (st.gain) + " side " + juce::String (side) + " fs " + juce::String (fs));
                EqFilter f (type);
                f.prepare (specFor (fs));

                // The side under test gets the setting; the other one something else.
                const auto otherF = st.f0 * 0.5f;
                // The two sides differ in all three settings, so swapped or shared coefficients
                // would fail the comparison.
                f.setFrequency (side == 0 ? st.f0 : otherF, side == 0 ? otherF : st.f0);
                f.setQ (side == 0 ? st.q : 0.9f, side == 0 ? 0.9f : st.q);
                // The low-pass and high-pass models take no gain, so for these types the test also
                // shows that the gain has no effect.
                f.setGain (side == 0 ? st.gain : 1.3f, side == 0 ? 1.3f : st.gain);
                settle (f);
                // Stops early if the glide has not finished or the frequency was held back. The
                // highest setting, 19000 Hz, lies below the limit of 0.476 * 44100 = 20991.6 Hz.
                ASSERT_EQ (f.getFrequency (side), st.f0);

                const auto ir = impulseResponse (f, side, length);

                for (auto hz : dsptest::probeFrequencies (st.f0, fs))
                {
                    const auto expected = modelMagnitude (type, hz, st.f0, st.q, st.gain, fs);

                    // Deep in a stop band the level is close to zero, and a tiny absolute error
                    // there becomes a large one in decibels.
                    if (dsptest::toDb (expected) < -80.0)
                        continue;

                    EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, hz, fs)), dsptest::toDb (expected), 0.01) << hz << " Hz";
                }
            }
}

// A TEST_P body runs only through an instantiation; this one makes a separate test of each sample
// rate.
INSTANTIATE_TEST_SUITE_P (SampleRates, EqFilterResponse, ::testing::ValuesIn (dsptest::sampleRates));

//==============================================================================
// The prescribed-Nyquist peak (type 3): gain G at the centre, 1 at DC, the
// analogue bell's gain at Nyquist, and edges at G^(1/sqrt 2) exactly dw = w0 / Q
// apart. Tolerances: 0.01 dB for gains, 0.1 % for the bandwidth.
class PeakingSectionDesign : public ::testing::TestWithParam<double> {};

TEST_P (PeakingSectionDesign, MatchesTheAnalogueBellAtItsFivePoints)
{
    const auto fs = GetParam();
    // clang-format off
    struct Setting { double f0, q, gain; };
    // Q stays within 1 to 5 and the gain within 0.01 to 5, the range outside which the filter's
    // values are held. The last row sits on two of those limits.
    const Setting settings[] = {
        { 1000.0, 1.0, 2.0 }, { 200.0, 3.0, 0.5 }, { 5000.0, 2.0, 0.25 }, { 10000.0, 1.5, 4.0 },
        { 15000.0, 3.0, 0.5 }, { 18000.0, 1.0, 3.0 }, { 2500.0, 5.0, 0.01 },
    };
    // clang-format on
    constexpr int length = 1 << 15;

    for (const auto& st : settings)
    {
        SCOPED_TRACE ("f0 " + juce::String (st.f0) + " Q " + juce::String (st.q) + " gain " + juce::String (st.gain)
                      + " fs " + juce::String (fs));
        PeakingSection p;
        p.prepare (specFor (fs, 1));
        // The second argument is the relative bandwidth 1 / Q, not Q. It comes after prepare(),
        // and no settling follows because the section has no glide here.
        p.setParameters (st.f0, 1.0 / st.q, st.gain);

        auto b = dsptest::impulseBuffer (1, length);
        p.process (b);
        const auto ir = dsptest::channelSamples (b, 0);
        auto measuredDb = [&] (double hz) { return dsptest::toDb (dsptest::magnitudeAt (ir, hz, fs)); };

        // Frequencies are in radians per sample, so Nyquist is pi. At 44.1 kHz a centre of 1000 Hz
        // gives w0 = 0.1425.
        const auto w0 = 2.0 * dsptest::pi * st.f0 / fs;
        const auto dw = w0 / st.q;
        const auto GB = std::pow (st.gain, 1.0 / std::sqrt (2.0));

        EXPECT_NEAR (measuredDb (st.f0), dsptest::toDb (st.gain), 0.01);
        EXPECT_NEAR (measuredDb (0.0), 0.0, 0.01);
        // This is where the design differs from a plain bilinear peak, whose gain at Nyquist is
        // always 1. Here the digital filter must reach what the analogue bell has at w = pi.
        EXPECT_NEAR (measuredDb (fs / 2.0), dsptest::toDb (analogueBellGain (dsptest::pi, w0, dw, st.gain)), 0.01);

        // The band edges, where both lie inside the band.
        auto edge = [&] (double loHz, double hiHz)
        {
            const auto target = dsptest::toDb (GB);
            // Decided once, before loHz moves: it tells whether the curve starts below the target.
            // That lets one search serve boosts and cuts and both flanks, since a boost starts
            // below the target at 1 Hz but above it at the centre.
            const auto rising = measuredDb (loHz) < target;

            // Bisection: the midpoint replaces the end that lies on its own side of the target. 60
            // halvings shrink the interval beyond what a double can resolve.
            for (int i = 0; i < 60; ++i)
            {
                const auto mid = 0.5 * (loHz + hiHz);
                ((measuredDb (mid) < target) == rising ? loHz : hiHz) = mid;
            }
            return 0.5 * (loHz + hiHz);
        };

        const auto upperEdgeEstimate = (w0 + dw / 2.0) / (2.0 * dsptest::pi) * fs;

        // The search needs a crossing below Nyquist. With f0 = 18000 and Q = 1 the estimate is
        // 27000 Hz, so the edges are skipped at 44.1 kHz, where the limit is 17640 Hz, but checked
        // at 96 kHz, where it is 38400 Hz.
        if (upperEdgeEstimate < 0.4 * fs)
        {
            const auto lower = edge (1.0, st.f0);
            const auto upper = edge (st.f0, 0.5 * fs - 1.0);
            EXPECT_NEAR (2.0 * dsptest::pi * (upper - lower) / fs / dw, 1.0, 1e-3);
            // Bisection ends somewhere even without a crossing, so this confirms that the
            // frequency found really has the edge gain.
            EXPECT_NEAR (measuredDb (lower), dsptest::toDb (GB), 0.01);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (SampleRates, PeakingSectionDesign, ::testing::ValuesIn (dsptest::sampleRates));

TEST (PeakingSection, ThousandHertzBellOfTwo)
{
    EqFilter f (EqFilter::peakNyquist);
    f.prepare (specFor (44100.0, 1));
    f.setFrequency (1000.0f, -1.0f);
    f.setQ (1.0f, -1.0f);
    f.setGain (2.0f, -1.0f);
    settle (f, 1);

    const auto ir = impulseResponse (f, 0, 1 << 15, 1);
    EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, 1000.0, 44100.0)), 6.02, 0.005);
    EXPECT_NEAR (dsptest::toDb (dsptest::magnitudeAt (ir, 20.0, 44100.0)), 0.0, 0.01);
    // A gain of 2 is 6.02 dB, and its edge gain is 2^0.7071 = 1.6325, or 4.26 dB.
    EXPECT_NEAR (f.getPeakingSection (0).getBandEdgeGain(), std::pow (2.0, 1.0 / std::sqrt (2.0)), 1e-12);
    EXPECT_NEAR (dsptest::toDb (f.getPeakingSection (0).getBandEdgeGain()), 4.26, 0.005);
}

TEST (PeakingSection, UnityGainIsAPassThrough)
{
    EqFilter f (EqFilter::peakNyquist);
    f.prepare (specFor (48000.0));
    f.setFrequency (3000.0f, -1.0f);
    f.setQ (2.0f, -1.0f);
    settle (f);

    // The gain is never set, so it stays at its starting value of 1. The edge formula has no
    // answer there, and the section is expected to hold exact pass-through coefficients, which
    // lets the samples below be compared bit for bit.
    const auto c = f.getPeakingSection (0).getCoefficients();
    EXPECT_EQ (c.b0, 1.0);
    EXPECT_EQ (c.b1, 0.0);
    EXPECT_EQ (c.a2, 0.0);

    juce::AudioBuffer<double> b (2, 256), original (2, 256);
    dsptest::fillNoise (b, 2);
    original.makeCopyOf (b);
    f.process (b);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (b.getSample (ch, i), original.getSample (ch, i));
}

TEST (PeakingSection, QAndGainAreHeldInsideTheirRange)
{
    struct Case { float q, gain, sameQ, sameGain; };
    const Case cases[] = {
        { 0.3f, 2.0f, 1.0f, 2.0f },
        { 8.0f, 2.0f, 5.0f, 2.0f },
        { 2.0f, 0.001f, 2.0f, 0.01f },
        { 2.0f, 9.0f, 2.0f, 5.0f },
    };

    for (const auto& c : cases)
    {
        auto response = [] (float q, float gain)
        {
            // A new filter for each call, so no state or glide is carried from one response to the
            // other.
            EqFilter f (EqFilter::peakNyquist);
            f.prepare (specFor (44100.0, 1));
            f.setFrequency (2000.0f, -1.0f);
            f.setQ (q, -1.0f);
            f.setGain (gain, -1.0f);
            settle (f, 1);
            return impulseResponse (f, 0, 4096, 1);
        };

        // Held values are compared through the signal, since a getter can still report the value
        // as requested. The row with Q 0.3 must sound exactly like Q 1, and the one with gain 9
        // exactly like gain 5.
        EXPECT_EQ (response (c.q, c.gain), response (c.sameQ, c.sameGain)) << c.q << " " << c.gain;
    }
}

//==============================================================================
TEST (EqFilter, SetterRulesForNonPositiveAndMissingValues)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case { float f0, f1, expect0, expect1; };
    // A first value that isn't above zero becomes 5 Hz, and a second one that isn't above zero
    // takes the resolved first value, so -20 and 0 give 5 and 5. NaN fails every ordered
    // comparison, so the rule has to ask whether a value is above zero, not whether it is at or
    // below it.
    const Case frequencies[] = {
        { 0.0f, -1.0f, 5.0f, 5.0f },
        { 1000.0f, -1.0f, 1000.0f, 1000.0f },
        { 1000.0f, 2000.0f, 1000.0f, 2000.0f },
        { -20.0f, 0.0f, 5.0f, 5.0f },
        { nan, 300.0f, 5.0f, 300.0f },
        { 700.0f, nan, 700.0f, 700.0f },
    };

    for (const auto& c : frequencies)
    {
        EqFilter f (EqFilter::lowPass);
        f.prepare (specFor (44100.0));
        f.setFrequency (c.f0, c.f1);
        EXPECT_EQ (f.getTargetFrequency (0), c.expect0) << c.f0 << " " << c.f1;
        EXPECT_EQ (f.getTargetFrequency (1), c.expect1) << c.f0 << " " << c.f1;
    }

    EqFilter f (EqFilter::peak);
    f.prepare (specFor (44100.0));
    // Q and gain treat the second value the same way: zero or less means that it follows the
    // first.
    f.setQ (2.0f, 0.0f);
    f.setGain (1.5f, -1.0f);
    EXPECT_EQ (f.getTargetQ (1), 2.0f);
    EXPECT_EQ (f.getTargetGain (1), 1.5f);
    f.setQ (2.0f, 3.0f);
    f.setGain (1.5f, 0.5f);
    EXPECT_EQ (f.getTargetQ (1), 3.0f);
    EXPECT_EQ (f.getTargetGain (1), 0.5f);
}

TEST (EqFilter, FrequenciesNearNyquistAreHeldAtTheLimit)
{
    struct Case { double rate; float requested; };
    const Case cases[] = { { 44100.0, 22000.0f }, { 44100.0, 30000.0f }, { 48000.0, 23000.0f }, { 96000.0, 47000.0f } };

    for (const auto& c : cases)
        for (int type = 0; type <= 3; ++type)
        {
            EqFilter f (type);
            f.prepare (specFor (c.rate));
            f.setFrequency (c.requested, -1.0f);
            f.setGain (2.0f, -1.0f);
            settle (f);

            // The float constant is widened, multiplied in double and rounded once. Writing 0.476
            // as a double could give a neighbouring float and fail the exact comparison. At 48 kHz
            // the limit is about 22848 Hz, just under the 23000 asked for.
            const auto limit = static_cast<float> (0.476f * c.rate);
            EXPECT_EQ (f.getFrequency (0), limit) << c.rate << " " << typeName (type);
            EXPECT_EQ (f.getFrequency (1), limit);

            // The filter stays finite and stable there.
            juce::AudioBuffer<double> b (2, 4096);
            dsptest::fillNoise (b, 4);
            f.process (b);
            EXPECT_TRUE (dsptest::isAllFinite (b));
            // An unstable filter would grow far past this bound within 4096 samples.
            EXPECT_LT (b.getMagnitude (0, 4096), 100.0);
        }
}

// A glide completes after ceil(steps / steps-per-block) blocks, whatever
// their length; the block after that uses the new value.
TEST (EqFilter, GlideLengthInBlocks)
{
    // clang-format off
    struct Case { double rate; int steps, perBlock, blocks; };
    // The steps match the whole samples in one millisecond, and the steps per block a tenth of
    // that, rounded down. At 96 kHz that is 96 steps at 9 per block, so 96 / 9 = 10.67 rounds up
    // to 11 blocks.
    const Case cases[] = {
        { 44100.0, 44, 4, 11 }, { 48000.0, 48, 4, 12 }, { 88200.0, 88, 8, 11 },
        { 96000.0, 96, 9, 11 }, { 192000.0, 192, 19, 11 },
    };
    // clang-format on

    for (const auto& c : cases)
        for (int blockSize : { 1, 16, 512, 2048 })
            for (int type : { 0, 2, 3 })
            {
                SCOPED_TRACE (juce::String (c.rate) + " Hz, blocks of " + juce::String (blockSize) + ", " + typeName (type));
                EqFilter f (type);
                f.prepare (specFor (c.rate, 2, static_cast<juce::uint32> (blockSize)));
                EXPECT_EQ (f.getGlideSteps(), c.steps);
                EXPECT_EQ (f.getStepsPerBlock(), c.perBlock);

                f.setGain (2.0f, -1.0f);
                f.setFrequency (1200.0f, -1.0f);
                EXPECT_EQ (f.getGain (0), 1.0f);      // the glide starts where it stood
                EXPECT_EQ (f.getFrequency (0), 100.0f);

                // Kept as a reference and not a copy, because its address is compared at the end.
                const auto& coefficientsBefore = f.getCoefficients (0);
                juce::AudioBuffer<double> b (2, blockSize);

                for (int block = 1; block <= c.blocks; ++block)
                {
                    dsptest::fillNoise (b, block);
                    f.process (b);

                    // One block before the end the glide must still be short of its goal: at 44.1
                    // kHz, 10 blocks have made 40 of the 44 steps.
                    if (block < c.blocks)
                    {
                        ASSERT_LT (f.getGain (0), 2.0f) << block;
                        ASSERT_GT (f.getGain (0), 1.0f) << block;
                    }
                }

                EXPECT_EQ (f.getGain (0), 2.0f);
                EXPECT_EQ (f.getGain (1), 2.0f);
                EXPECT_EQ (f.getFrequency (0), 1200.0f);

                // The coefficients were rewritten in place, never replaced.
                EXPECT_EQ (&f.getCoefficients (0), &coefficientsBefore);
            }
}

// In signal terms: an impulse in the block after the glide comes out exactly
// as from a filter that has sat at the new gain all along; one in the last
// gliding block does not.
TEST (EqFilter, TheBlockAfterTheGlideUsesTheNewSetting)
{
    for (int type : { 2, 3 })
        for (int blockSize : { 4, 64, 1000 })
        {
            SCOPED_TRACE (juce::String (typeName (type)) + ", blocks of " + juce::String (blockSize));

            auto responseInBlock = [&] (int impulseBlock)
            {
                EqFilter f (type);
                f.prepare (specFor (44100.0, 1, static_cast<juce::uint32> (blockSize)));
                f.setFrequency (3000.0f, -1.0f);
                f.setQ (1.5f, -1.0f);
                // Frequency and Q settle first, so that only the gain is gliding when the blocks
                // are counted.
                settle (f, 1);
                f.setGain (2.0f, -1.0f);

                juce::AudioBuffer<double> b (1, blockSize);

                for (int block = 1; block < impulseBlock; ++block)
                {
                    // Silence leaves the filter states at zero, so the later impulse meets the
                    // same states as in the reference and the outputs can match exactly.
                    b.clear();
                    f.process (b);
                }

                auto impulse = dsptest::impulseBuffer (1, blockSize);
                f.process (impulse);
                return dsptest::channelSamples (impulse, 0);
            };

            EqFilter reference (type);
            reference.prepare (specFor (44100.0, 1, static_cast<juce::uint32> (blockSize)));
            reference.setFrequency (3000.0f, -1.0f);
            reference.setQ (1.5f, -1.0f);
            reference.setGain (2.0f, -1.0f);
            settle (reference, 1);
            const auto expected = impulseResponse (reference, 0, blockSize, 1);

            // 11 blocks finish the 44 steps at 4 per block, so the 12th is the first to run wholly
            // at the new gain, while the 11th still uses an earlier point of the glide.
            EXPECT_EQ (responseInBlock (12), expected);
            EXPECT_NE (responseInBlock (11), expected);
        }
}

TEST (EqFilter, UnityPeakIsTransparentAndPrepareEndsAGlideWhereItStands)
{
    EqFilter f (EqFilter::peak);
    f.prepare (specFor (44100.0));
    f.setFrequency (900.0f, -1.0f);
    f.setQ (1.4f, -1.0f);
    settle (f);

    juce::AudioBuffer<double> b (2, 1024), original (2, 1024);
    dsptest::fillNoise (b, 8);
    original.makeCopyOf (b);
    f.process (b);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 1024; ++i)
            ASSERT_NEAR (b.getSample (ch, i), original.getSample (ch, i), 1e-12);

    f.setGain (2.0f, -1.0f);
    juce::AudioBuffer<double> block (2, 64);
    // 5 blocks make 20 of the 44 steps, so the gain stands strictly between 1 and 2.
    for (int i = 0; i < 5; ++i)
    {
        dsptest::fillNoise (block, i);
        f.process (block);
    }

    const auto halfway = f.getGain (0);
    EXPECT_GT (halfway, 1.0f);
    EXPECT_LT (halfway, 2.0f);

    f.prepare (specFor (44100.0));
    EXPECT_EQ (f.getGain (0), halfway);
    // prepare() makes the present value the new target, so the requested gain of 2 is dropped and
    // has to be set again if it is still wanted.
    EXPECT_EQ (f.getTargetGain (0), halfway);
    settle (f);
    EXPECT_EQ (f.getGain (0), halfway);
}

TEST (EqFilter, ChannelsBeyondTheSecondPassUnchanged)
{
    for (int type = 0; type <= 3; ++type)
    {
        EqFilter f (type);
        f.prepare (specFor (48000.0, 4));
        f.setFrequency (500.0f, 700.0f);
        // The gain and the two cut-off settings would visibly change a processed channel, so exact
        // equality in the third and fourth shows that they are left alone.
        f.setGain (3.0f, -1.0f);
        settle (f, 4);

        juce::AudioBuffer<double> b (4, 512), original (4, 512);
        dsptest::fillNoise (b, 12);
        original.makeCopyOf (b);
        f.process (b);

        for (int ch = 2; ch < 4; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (b.getSample (ch, i), original.getSample (ch, i)) << typeName (type);
    }
}

//==============================================================================
TEST (EqFilter, SilenceAfterABurstEndsInExactZeros)
{
    for (int type = 0; type <= 3; ++type)
        for (auto fs : dsptest::sampleRates)
        {
            SCOPED_TRACE (juce::String (typeName (type)) + " at " + juce::String (fs));
            EqFilter f (type);
            f.prepare (specFor (fs));
            f.setFrequency (60.0f, 90.0f);
            f.setQ (2.0f, -1.0f);
            f.setGain (4.0f, -1.0f);

            juce::AudioBuffer<double> b (2, 512);
            dsptest::fillNoise (b, 21);
            // There is no settling first, so the burst goes through while the settings still
            // glide.
            f.process (b);

            bool silent = false;

            // 1000 blocks of 512 samples last about 11.6 s at 44.1 kHz. The low frequencies and
            // the raised Q make the tail slow, and it must end in true zeros, not merely in very
            // small values.
            for (int block = 0; block < 1000 && ! silent; ++block)
            {
                b.clear();
                f.process (b);
                silent = dsptest::isExactlySilent (b);
            }

            ASSERT_TRUE (silent);

            // One silent block could still hide a leftover state, so the silence has to last.
            for (int block = 0; block < 4; ++block)
            {
                b.clear();
                f.process (b);
                ASSERT_TRUE (dsptest::isExactlySilent (b));
            }
        }
}

TEST (EqFilter, NonFiniteInputDoesNotOutliveItsBlock)
{
    const double bad[] = { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity() };

    for (int type = 0; type <= 3; ++type)
        for (auto v : bad)
            for (int where : { 0, 300, 511 })
            {
                SCOPED_TRACE (juce::String (typeName (type)) + " " + juce::String (v) + " at " + juce::String (where));
                EqFilter hit (type), clean (type);

                // Both filters go through the same settings and the same glide, so any later
                // difference between them comes from the bad sample alone.
                for (auto* f : { &hit, &clean })
                {
                    f->prepare (specFor (44100.0));
                    f->setFrequency (2000.0f, 3000.0f);
                    f->setQ (0.9f, -1.0f);
                    f->setGain (0.5f, -1.0f);
                    settle (*f);
                }
                ASSERT_TRUE (dsptest::forgetsNonFiniteInput (hit, clean, 2, where, v));
            }
}

TEST (EqFilter, SlowSampleRatesStillGlide)
{
    EqFilter f (EqFilter::peak);
    f.prepare (specFor (8000.0));
    // By the pattern of the glide table, 8 kHz gives 8 steps, and a tenth of that rounds down to
    // 0. At least one step per block is needed, or the glide would never move.
    EXPECT_EQ (f.getStepsPerBlock(), 1);
    f.setGain (2.0f, -1.0f);
    settle (f);
    EXPECT_EQ (f.getGain (0), 2.0f);
}
