/*
 * Checks the waveshaper unit and the sections built from it against a model of the same maths in
 * `ref`, which shares no code with them. The unit tests cover transfer curves, the amount
 * threshold, mode selection and the DC trackers. The section tests then read or fix the amounts,
 * build model units from them and compare whole buffers over several blocks, so model state has to
 * persist between blocks just as the section's does. The last tests drive every stage with extreme
 * levels and NaN. The cutoff last set on any unit is shared by all units, so a cutoff chosen by a
 * test is set after prepare.
 */
#include <gtest/gtest.h>

#include "dsp/CascadeDrive.h"
#include "dsp/ColourStage.h"
#include "dsp/DrivePair.h"
#include "dsp/HarmonicStage.h"
#include "dsp/Q_615.h"
#include "dsp/ShaperPair.h"
#include "dsp/VoicingDrive.h"

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

//==============================================================================
// The shaper maths written out again, independently of the classes under test.
namespace ref
{
// Clamps to [-1, 1] and then applies b -> 1.5 b - 0.5 b^3 three times. 1 and -1 map to themselves,
// so clamped input stays flat. For example 0.2 -> 0.296 -> 0.431 -> 0.607, and the output gain
// makes that 0.383.
float softClip (float s)
{
    float b = s < -1.0f ? -1.0f : (s > 1.0f ? 1.0f : s);

    for (int i = 0; i < 3; ++i)
    {
        // The square is rounded to float before the rest runs in double, and the result is rounded
        // again. Changing these widths shifts the last digits that the tight tolerances compare.
        const float sq = b * b;
        b = (float) ((1.0 - (double) sq / 3.0) * 1.5 * (double) b);
    }

    // 10^-0.2 is about 0.631, or -4 dB, which is the highest level the soft clip can reach.
    return b * (float) std::pow (10.0f, -0.2f);
}

// Three nested sines with even powers and offsets, so the curve is not symmetric and does not pass
// through zero: fold(0) is about -0.259. That offset is why the sine fold needs DC removal.
float fold (float s)
{
    const float a = std::sin (s);
    const float b = std::sin (std::pow (a, 8.0f) + a - 0.1f);
    const float c = std::sin (std::pow (b, 4.0f) + b - 0.1f);
    return c * c + c - 0.1f;
}

// Treats -100 dB and below as silence, as juce::Decibels does by default. For example -4.2 dB
// gives about 0.617.
double dbToGain (double db) { return db > -100.0 ? std::pow (10.0, db / 20.0) : 0.0; }

// One waveshaper unit with its two DC trackers.
struct Unit
{
    // Amounts up to 0.0001 become 0 and those above 1 become 1; NaN fails the comparison and also
    // becomes 0. A cutoff of 0 gives k = 1, which freezes the trackers. At 15 Hz and 48 kHz k is
    // about 0.99804.
    Unit (int m, float a, double fc, double fs)
        : mode (m), amount (a > 0.0001f ? std::min (1.0f, a) : 0.0f),
          k (fc > 0.0 ? std::exp (-twoPi * fc / fs) : 1.0)
    {
        // Starting at the fold's resting value makes silence come out as zero from the first
        // sample instead of fading in from an offset.
        state[0] = state[1] = fold (0.0f);
    }

    // Returns the shaped share plus (1 - amount) of the dry input. In mode 1 each call for channel
    // 0 or 1 also advances that channel's tracker, so samples must be passed once each and in
    // order.
    double operator() (double x, int ch)
    {
        // An inactive unit hands the input back unchanged to the last bit and leaves its trackers
        // alone.
        if (! (amount > 0.0f))
            return x;

        // The product is formed in double and only then rounded to float, so the shaper sees the
        // same argument as the class under test.
        const float s = (float) ((double) amount * x);
        double y;

        if (mode == 0)
        {
            y = softClip (s);
        }
        else
        {
            const float d = fold (s);
            double e = d;

            // There are trackers for channels 0 and 1 only; from channel 2 on the fold keeps its
            // DC offset.
            if (ch < 2)
            {
                // The tracker moves before it is subtracted, so the output is k times the distance
                // from the old state. This is where the factor k in the high-pass response comes
                // from.
                state[ch] = (1.0 - k) * d + k * state[ch];
                e = d - state[ch];
            }

            y = (float) e * (float) std::pow (10.0f, 0.2f);
        }

        return y + (1.0 - (double) amount) * x;
    }

    int mode;
    float amount;
    double k;
    double state[2];
};
} // namespace ref

// The noise is scaled along with the sine, so peaks can reach 1.2 times `amplitude`. Each channel
// has its own frequency (110 Hz, 147 Hz and so on), which would expose swapped channels. The same
// seed gives the same buffer, and the phase restarts at zero on every call.
juce::AudioBuffer<double> makeSignal (int numChannels, int numSamples, double amplitude, double fs, unsigned seed = 1)
{
    juce::AudioBuffer<double> b (numChannels, numSamples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> noise (-0.2, 0.2);

    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            b.setSample (ch, i, amplitude * (std::sin (twoPi * (110.0 + 37.0 * ch) * i / fs) + noise (rng)));

    return b;
}

// Sizes are asserted first, since the loops index both buffers by the dimensions of `actual`. A
// failed ASSERT leaves only this helper; the calling test carries on.
void expectBuffersNear (const juce::AudioBuffer<double>& actual, const juce::AudioBuffer<double>& expected, double tol)
{
    ASSERT_EQ (actual.getNumChannels(), expected.getNumChannels());
    ASSERT_EQ (actual.getNumSamples(), expected.getNumSamples());

    for (int ch = 0; ch < actual.getNumChannels(); ++ch)
        for (int i = 0; i < actual.getNumSamples(); ++i)
            ASSERT_NEAR (actual.getSample (ch, i), expected.getSample (ch, i), tol) << "channel " << ch << " sample " << i;
}

struct Fixture : public ::testing::Test
{
    // The rate is set before a test body creates any unit. Units that are never prepared still
    // need it, because setCutoff takes no rate.
    Fixture() { context.setSampleRate (48000.0); }

    // Takes the rate from the context, so the two cannot disagree when a test changes it.
    juce::dsp::ProcessSpec spec (int channels = 2, int block = 512) const
    {
        return { context.getSampleRate(), (juce::uint32) block, (juce::uint32) channels };
    }

    // Units receive a pointer to this context. As a fixture member it outlives the units declared
    // in the test bodies.
    stk::DSPContext context;
};

using ShaperTest = Fixture;
using SectionTest = Fixture;

//==============================================================================
TEST_F (ShaperTest, SoftClipTransferCurveMatchesFormula)
{
    const float amounts[] = { 1.0f, 0.5f, 0.023f };
    // The points crowd around the clamp at 1, where 1.0001 lies just beyond the corner, and end at
    // 15.85, which is +24 dB.
    const double inputs[] = { -15.85, -2.0, -1.0, -0.7, -0.5, -0.1, 0.0, 0.05, 0.5, 0.9, 1.0, 1.0001, 2.0, 15.85 };

    for (auto amount : amounts)
    {
        auto unit = makeQ_615 (&context);
        unit->setMode (0);
        unit->setAmount (amount);
        ref::Unit model (0, amount, 0.0, 48000.0);

        for (auto x : inputs)
        {
            double y = x;
            unit->processSample (y, 0);
            // The tolerance grows with the input because the dry share does: at amount 0.5 an
            // input of 15.85 passes 7.925 straight through.
            EXPECT_NEAR (y, model (x, 0), 1e-6 * std::max (1.0, std::abs (x))) << "amount " << amount << " x " << x;
        }
    }
}

TEST_F (ShaperTest, SoftClipSaturatesAtOutputGainAndLeavesOneAtOne)
{
    auto unit = makeQ_615 (&context);
    unit->setAmount (1.0f);

    // Amount 1 leaves no dry share, so every input from 1 upwards must land on the same level, up
    // to 1e30, which still fits in a float.
    for (auto x : { 1.0, 1.5, 15.85, 1.0e30 })
    {
        double pos = x, neg = -x;
        unit->processSample (pos, 0);
        unit->processSample (neg, 1);
        EXPECT_FLOAT_EQ ((float) pos, softClipOutputGain) << x;
        EXPECT_FLOAT_EQ ((float) neg, -softClipOutputGain) << x;
    }

    // 0.5 -> 0.6875 -> 0.8793... -> 0.9806... then the output gain.
    double half = 0.5;
    unit->processSample (half, 0);
    double b = 0.5;
    for (int i = 0; i < 3; ++i)
        b = (1.0 - b * b / 3.0) * 1.5 * b;
    EXPECT_NEAR (half, b * std::pow (10.0, -0.2), 1e-6);
}

TEST_F (ShaperTest, SineFoldTransferCurveMatchesFormula)
{
    // An unprepared unit's trackers hold their starting state (coefficient
    // 1), so the curve is static: fold(s) - fold(0) on channels 0 and 1 and
    // the bare fold on channel 2 and above.
    const float amounts[] = { 1.0f, 0.3f, 0.045f };
    const double inputs[] = { -15.85, -3.0, -1.0, -0.5, -0.01, 0.0, 0.01, 0.25, 0.5, 1.0, 2.0, 15.85 };

    for (auto amount : amounts)
    {
        for (int ch : { 0, 1, 2 })
        {
            auto unit = makeQ_615 (&context);
            unit->setMode (1);
            unit->setAmount (amount);

            for (auto x : inputs)
            {
                const auto s = (float) ((double) amount * x);
                // Written out without ref::Unit, so the frozen-tracker case is checked against the
                // bare formula and not against the model's own tracker code.
                const double e = ch < 2 ? (double) ref::fold (s) - (double) ref::fold (0.0f) : (double) ref::fold (s);
                const double expected = e * std::pow (10.0, 0.2) + (1.0 - amount) * x;

                double y = x;
                unit->processSample (y, ch);
                EXPECT_NEAR (y, expected, 2e-6 * std::max (1.0, std::abs (x))) << "amount " << amount << " ch " << ch << " x " << x;
            }
        }
    }
}

TEST_F (ShaperTest, SineFoldOfSilenceIsSilence)
{
    auto unit = makeQ_615 (&context);
    unit->setMode (1);
    unit->setAmount (1.0f);
    // A real cutoff makes the trackers move, unlike in the static curve test. They then average a
    // constant equal to their own state, and only rounding remains, hence the tiny tolerance.
    unit->setCutoff (25.0f);

    for (int i = 0; i < 1000; ++i)
    {
        double x = 0.0;
        // Alternates between channels 0 and 1, the ones with trackers. Channel 2 would give
        // fold(0) times the output gain, about -0.41.
        unit->processSample (x, i & 1);
        ASSERT_NEAR (x, 0.0, 1e-12);
    }
}

TEST_F (ShaperTest, AmountThreshold)
{
    struct Case { float set; float amount; bool active; };
    // The threshold itself counts as off and the next float above it as on, which pins the
    // comparison as strictly greater. Values above 1 are capped, and negative values and NaN
    // switch the unit off.
    const Case cases[] = {
        { 0.0f, 0.0f, false },
        { 0.0001f, 0.0f, false },
        { std::nextafter (0.0001f, 1.0f), std::nextafter (0.0001f, 1.0f), true },
        { 0.023f, 0.023f, true },
        { 1.0f, 1.0f, true },
        { 1.7f, 1.0f, true },
        { -0.5f, 0.0f, false },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, false },
    };

    for (auto mode : { 0, 1 })
    {
        for (const auto& c : cases)
        {
            auto unit = makeQ_615 (&context);
            unit->setMode (mode);
            unit->setAmount (c.set);
            EXPECT_EQ (unit->getAmount(), c.amount) << c.set;
            EXPECT_EQ (unit->isActive(), c.active) << c.set;

            // An inactive unit must return exactly 0.8. An active one must change it, even just
            // above the threshold, where the difference is below 0.0001.
            double x = 0.8;
            unit->processSample (x, 0);

            if (c.active)
                EXPECT_NE (x, 0.8) << c.set;
            else
                EXPECT_EQ (x, 0.8) << c.set;
        }
    }
}

TEST_F (ShaperTest, ModeSelectsShaperAndIgnoresUnknownModes)
{
    auto unit = makeQ_615 (&context);
    unit->setAmount (1.0f);
    EXPECT_EQ (unit->getMode(), 0);

    unit->setMode (1);
    // 7 is no known mode and must leave mode 1 in place instead of falling back to 0.
    unit->setMode (7);
    EXPECT_EQ (unit->getMode(), 1);

    double x = 0.5;
    // Channel 3 has no DC tracker, so the bare fold with its output gain is expected, offset
    // included.
    unit->processSample (x, 3);
    EXPECT_NEAR (x, ref::fold (0.5f) * std::pow (10.0, 0.2), 1e-6);

    unit->setMode (0);
    x = 0.5;
    unit->processSample (x, 3);
    EXPECT_NEAR (x, ref::softClip (0.5f), 1e-6);
}

//==============================================================================
// The DC trackers turn each sine-fold unit into a first-order high-pass
// H(z) = k (1 - 1/z) / (1 - k/z) for the fold's small-signal part.
double goertzelAmplitude (const std::vector<double>& x, size_t start, double f, double fs)
{
    // Correlates the samples from `start` on with a single complex exponential. No window is
    // applied, so the result is the sine's amplitude only if the span holds a whole number of
    // periods; otherwise other components, DC included, leak in.
    std::complex<double> acc = 0.0;
    for (size_t i = start; i < x.size(); ++i)
        acc += x[i] * std::polar (1.0, -twoPi * f * (double) i / fs);
    return 2.0 * std::abs (acc) / (double) (x.size() - start);
}

// Returns the output amplitude for an input of 0.001 without dividing by that level, so only
// ratios of two results are meaningful. The small input keeps the fold in its nearly linear part,
// and amount 1 removes the dry path.
double measuredSineGain (stk::DSPContext& ctx, float fc, double f, double fs)
{
    auto unit = makeQ_615 (&ctx);
    unit->setMode (1);
    unit->setAmount (1.0f);
    unit->setCutoff (fc);

    // Settle for two seconds, then measure over a whole number of periods.
    const auto settle = (size_t) (2.0 * fs);
    // For a whole-numbered frequency this comes to exactly one second: 11 Hz at 44.1 kHz gives 11
    // periods in 44100 samples. The two seconds before it are over 100 tracker time constants even
    // at 11 Hz.
    const auto periods = std::ceil (f * 1.0);
    const auto length = settle + (size_t) std::llround (periods * fs / f);
    std::vector<double> out (length);

    for (size_t i = 0; i < length; ++i)
    {
        double x = 1.0e-3 * std::sin (twoPi * f * (double) i / fs);
        unit->processSample (x, 0);
        out[i] = x;
    }

    return goertzelAmplitude (out, settle, f, fs);
}

TEST_F (ShaperTest, DcTrackerCutoffMeasured)
{
    for (double fs : { 44100.0, 48000.0 })
    {
        // Must come before the units are made and given a cutoff; they are not prepared here and
        // have no other source for the rate.
        context.setSampleRate (fs);

        for (float fc : { 11.0f, 15.0f, 20.0f, 25.0f })
        {
            const double k = std::exp (-twoPi * fc / fs);
            auto response = [&] (double f)
            {
                // z1 is 1/z on the unit circle at frequency f, the delay of one sample.
                const auto z1 = std::polar (1.0, -twoPi * f / fs);
                return std::abs (k * (1.0 - z1) / (1.0 - k * z1));
            };

            // Relative to 1 kHz, where the high-pass is flat.
            const double measuredDb = juce::Decibels::gainToDecibels (measuredSineGain (context, fc, fc, fs)
                                                                      / measuredSineGain (context, fc, 1000.0, fs));
            const double analyticDb = juce::Decibels::gainToDecibels (response (fc) / response (1000.0));

            EXPECT_NEAR (measuredDb, analyticDb, 0.05) << fs << " Hz, cutoff " << fc;
            EXPECT_NEAR (measuredDb, -3.01, 0.1) << fs << " Hz, cutoff " << fc;

            // A DC step decays with the time constant fs / (2 pi fc).
            auto unit = makeQ_615 (&context);
            unit->setMode (1);
            // With amount 1 no dry share of the step remains, so the output really decays to zero
            // and the loop below ends.
            unit->setAmount (1.0f);
            unit->setCutoff (fc);
            double initial = 0.3;
            // The first output is the reference level. Each later sample shrinks it by k, so it
            // drops below 1/e after about 1 / (1 - k) samples: at 11 Hz and 48 kHz after 695,
            // against a computed 694.5.
            unit->processSample (initial, 0);
            int n = 1;
            for (;; ++n)
            {
                double x = 0.3;
                unit->processSample (x, 0);
                if (std::abs (x) < std::abs (initial) / std::exp (1.0))
                    break;
            }
            EXPECT_NEAR (n, fs / (twoPi * fc), 0.01 * fs / (twoPi * fc) + 1.0) << fs << " Hz, cutoff " << fc;
        }
    }
}

TEST_F (ShaperTest, PrepareUsesLastCutoffSetOnAnyUnit)
{
    auto a = makeQ_615 (&context);
    auto b = makeQ_615 (&context);
    a->setCutoff (11.0f);
    EXPECT_EQ (Q_615::getLastCutoff(), 11.0f);

    // b never had a cutoff set, yet prepare gives it the 11 Hz set on a. Because of this sharing,
    // the order in which units are prepared and tuned matters.
    b->prepare (spec());
    EXPECT_DOUBLE_EQ (b->getDcCoefficient (0), std::exp (-twoPi * 11.0 / 48000.0));
    EXPECT_DOUBLE_EQ (b->getDcCoefficient (1), std::exp (-twoPi * 11.0 / 48000.0));
}

//==============================================================================
TEST_F (SectionTest, PreparedCutoffsAndModes)
{
    struct Unit { Q_615* unit; int mode; };
    // prepareAndList prepares its section afresh on every call and returns pointers into it. The
    // sections are locals of the test, so the pointers remain valid throughout.
    struct Case { const char* name; float fc; std::function<std::vector<Unit>()> prepareAndList; };

    DrivePair pair (&context);
    CascadeDrive cascade (&context);
    HarmonicStage harmonics (&context);
    ShaperPair shapers (&context);
    VoicingDrive voicing (&context);
    ColourStage colour (&context);

    // The cases run in this order on the shared last cutoff. The harmonics must arrive at 20 Hz
    // although the drive pair and the cascade left 15 Hz behind, so prepare has to choose its own
    // value.
    const Case cases[] = {
        { "drive pair", 15.0f, [&] { pair.prepare (spec(), -100.0f);
                                     return std::vector<Unit> { { &pair.getSineFoldUnit(), 1 }, { &pair.getSoftClipUnit(), 0 } }; } },
        { "cascade", 15.0f, [&] { cascade.prepare (spec());
                                  return std::vector<Unit> { { &cascade.getFirstUnit(), 0 }, { &cascade.getSecondUnit(), 0 } }; } },
        { "harmonics", 20.0f, [&] { harmonics.prepare (spec());
                                    return std::vector<Unit> { { &harmonics.getB1(), 0 }, { &harmonics.getA1(), 0 },
                                                               { &harmonics.getB2(), 1 }, { &harmonics.getA2(), 1 } }; } },
        { "shaper pair", 20.0f, [&] { shapers.prepare (spec());
                                      return std::vector<Unit> { { &shapers.getSineFoldUnit(), 1 }, { &shapers.getSoftClipUnit(), 0 } }; } },
        { "voicing at 25 Hz", 25.0f, [&] { voicing.prepare (spec(), -100.0f); voicing.setCutoff (25.0f);
                                           auto& p = voicing.getDrivePair(); auto& c = voicing.getCascadeDrive();
                                           return std::vector<Unit> { { &p.getSineFoldUnit(), 1 }, { &p.getSoftClipUnit(), 0 },
                                                                      { &c.getFirstUnit(), 0 }, { &c.getSecondUnit(), 0 } }; } },
        { "colour at 25 Hz", 25.0f, [&] { colour.prepare (spec(), -100.0f); colour.setCutoff (25.0f);
                                          auto& p = colour.getDrivePair(); auto& c = colour.getCascadeDrive(); auto& h = colour.getHarmonicStage();
                                          return std::vector<Unit> { { &p.getSineFoldUnit(), 1 }, { &p.getSoftClipUnit(), 0 },
                                                                     { &c.getFirstUnit(), 0 }, { &c.getSecondUnit(), 0 },
                                                                     { &h.getB1(), 0 }, { &h.getA1(), 0 }, { &h.getB2(), 1 }, { &h.getA2(), 1 } }; } },
    };

    for (const auto& c : cases)
    {
        // Leave every unit on first, so that prepare has to turn them off.
        for (auto& u : c.prepareAndList())
            u.unit->setAmount (0.5f);

        // This second call prepares the sections again, now with every unit at 0.5, and each unit
        // must come back inactive.
        for (auto& u : c.prepareAndList())
        {
            EXPECT_FALSE (u.unit->isActive()) << c.name;
            EXPECT_EQ (u.unit->getMode(), u.mode) << c.name;
            EXPECT_DOUBLE_EQ (u.unit->getDcCoefficient (0), std::exp (-twoPi * c.fc / 48000.0)) << c.name;
            EXPECT_DOUBLE_EQ (u.unit->getDcCoefficient (1), std::exp (-twoPi * c.fc / 48000.0)) << c.name;
        }
    }

    EXPECT_EQ (voicing.getDrivePair().getPreset(), 1);
    EXPECT_EQ (colour.getDrivePair().getPreset(), 0);
}

TEST_F (SectionTest, DrivePairPresetValues)
{
    struct Case { int preset; float x; float sineFold; float softClip; float gainDb; };
    // Below 0 the values run linearly between two end points, and from 0 upwards they stay at the
    // top. Preset 1 at -50 is halfway: soft clip (0.01 + 0.19) / 2 = 0.1 and gain (-0.1 - 1.7) / 2
    // = -0.9 dB.
    const Case cases[] = {
        { 1, 50.0f, 0.015f, 0.19f, -1.7f },
        { 1, 0.001f, 0.015f, 0.19f, -1.7f },
        { 1, 0.0f, 0.015f, 0.19f, -1.7f },
        { 1, -50.0f, 0.0075f, 0.1f, -0.9f },
        { 1, -100.0f, 0.0f, 0.01f, -0.1f },
        { 0, 100.0f, 0.045f, 0.57f, -4.2f },
        { 0, 0.0f, 0.045f, 0.57f, -4.2f },
        { 0, -50.0f, 0.0225f, 0.385f, -3.0f },
        { 0, -100.0f, 0.0f, 0.2f, -1.8f },
    };

    for (const auto& c : cases)
    {
        DrivePair pair (&context);
        pair.prepare (spec(), -100.0f);
        // Passes 5 to show that another non-zero number is also taken as preset 1.
        pair.setPreset (c.preset == 1 ? 5 : 0);
        pair.setValue (c.x);

        EXPECT_EQ (pair.getPreset(), c.preset);
        EXPECT_EQ (pair.getValue(), c.x);
        EXPECT_NEAR (pair.getSineFoldAmount(), c.sineFold, 1e-7) << c.preset << " " << c.x;
        EXPECT_NEAR (pair.getSoftClipAmount(), c.softClip, 1e-7) << c.preset << " " << c.x;
        EXPECT_NEAR (pair.getGainDb(), c.gainDb, 1e-6) << c.preset << " " << c.x;
        // At -100 the sine fold's amount is 0 and the unit drops out, while the soft clip keeps a
        // small amount.
        EXPECT_EQ (pair.getSineFoldUnit().isActive(), c.sineFold > 0.0f);
    }
}

TEST_F (SectionTest, DrivePairMatchesModel)
{
    for (float x : { -100.0f, -30.0f, 20.0f })
    {
        DrivePair pair (&context);
        pair.prepare (spec(), -100.0f);
        pair.setValue (x);

        // Built once per setting, outside the block loop: the model's trackers must run on through
        // all three blocks as the pair's do. The amounts come from the pair itself, since the
        // preset test checks their values.
        ref::Unit softClip (0, pair.getSoftClipAmount(), 15.0, 48000.0);
        ref::Unit sineFold (1, pair.getSineFoldAmount(), 15.0, 48000.0);
        const double gain = ref::dbToGain (pair.getGainDb());

        for (int block = 0; block < 3; ++block)
        {
            auto in = makeSignal (2, 512, 1.3, 48000.0, (unsigned) block);
            auto expected = in;
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    expected.setSample (ch, i, sineFold (softClip (in.getSample (ch, i), ch), ch) * gain);

            pair.process (in);
            expectBuffersNear (in, expected, 2e-6);
        }
    }
}

TEST_F (SectionTest, CascadeAmountsSplitAtOne)
{
    // clang-format off
    struct Case { float x; float first; float second; };
    // The first unit takes the amount up to 1 and the second the excess, also capped at 1: 1.5
    // gives 1 and 0.5, and 2.5 gives 1 and 1. An amount of 0.00005 lies under the units' threshold
    // and switches both off.
    const Case cases[] = { { 1.5f, 1.0f, 0.5f }, { 0.5f, 0.5f, 0.0f }, { 1.0f, 1.0f, 0.0f },
                           { 2.5f, 1.0f, 1.0f }, { 0.0005f, 0.0005f, 0.0f }, { 0.00005f, 0.0f, 0.0f } };
    // clang-format on

    for (const auto& c : cases)
    {
        CascadeDrive cascade (&context);
        cascade.prepare (spec());
        cascade.setAmount (c.x);
        EXPECT_EQ (cascade.getFirstUnit().getAmount(), c.first) << c.x;
        EXPECT_EQ (cascade.getSecondUnit().getAmount(), c.second) << c.x;

        // The cutoff of 0 has no effect here, because the soft clip does not use the trackers.
        ref::Unit first (0, c.first, 0.0, 48000.0), second (0, c.second, 0.0, 48000.0);
        auto in = makeSignal (2, 256, 2.0, 48000.0);
        auto expected = in;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                expected.setSample (ch, i, second (first (in.getSample (ch, i), ch), ch));

        cascade.process (in);
        expectBuffersNear (in, expected, 2e-6);
    }
}

TEST_F (SectionTest, HarmonicSetUpAndTransfer)
{
    struct Case { float a, b, c; };
    const Case cases[] = { { 0.019f, 0.023f, 0.023f }, { 0.7f, 0.57f, 0.045f }, { 1.0f, 0.57f, 0.045f } };

    for (const auto& c : cases)
    {
        HarmonicStage h (&context);
        h.prepare (spec());
        // prepare leaves the units at 20 Hz, so the 25 Hz used by the model has to be set after
        // it.
        h.setCutoff (25.0f);
        h.setUp (c.a, c.b, c.c);

        // The first value lowers the output by 2.5 dB per unit and adds 0.22 of itself to the
        // drives of the A path. With 0.7, 0.57 and 0.045, A1 gets 0.724 and A2 0.199, while B1 and
        // B2 keep 0.57 and 0.045.
        EXPECT_NEAR (h.getGain(), std::pow (10.0, -2.5 * c.a / 20.0), 1e-7);
        EXPECT_EQ (h.getB1().getAmount(), c.b);
        EXPECT_EQ (h.getB2().getAmount(), c.c);
        EXPECT_NEAR (h.getA1().getAmount(), c.b + 0.22 * c.a, 1e-7);
        EXPECT_NEAR (h.getA2().getAmount(), c.c + 0.22 * c.a, 1e-7);

        ref::Unit b1 (0, c.b, 25.0, 48000.0), a1 (0, c.b + 0.22f * c.a, 25.0, 48000.0);
        ref::Unit b2 (1, c.c, 25.0, 48000.0), a2 (1, c.c + 0.22f * c.a, 25.0, 48000.0);

        for (int block = 0; block < 3; ++block)
        {
            auto in = makeSignal (2, 512, 1.0, 48000.0, (unsigned) block + 10);
            auto expected = in;
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const double x = in.getSample (ch, i);
                    // Two soft-clip and fold paths run on the same input and only their difference
                    // is added to it, so what is heard is the effect of the A path's extra drive.
                    // Each path needs its own model units, because the trackers follow different
                    // signals.
                    expected.setSample (ch, i, (a2 (a1 (x, ch), ch) - b2 (b1 (x, ch), ch) + x) * (double) h.getGain());
                }

            h.process (in);
            expectBuffersNear (in, expected, 4e-6);
        }
    }
}

TEST_F (SectionTest, HarmonicWithEqualDrivesIsTransparent)
{
    HarmonicStage h (&context);
    h.prepare (spec());
    // With 0 as the first value both paths get equal amounts and cancel exactly, and the gain is 0
    // dB. The output must therefore match the input bit for bit.
    h.setUp (0.0f, 0.4f, 0.3f);
    EXPECT_EQ (h.getGain(), 1.0f);

    auto in = makeSignal (2, 512, 1.0, 48000.0);
    auto out = in;
    h.process (out);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (out.getSample (ch, i), in.getSample (ch, i));
}

TEST_F (SectionTest, ShaperPairMatchesModel)
{
    ShaperPair shapers (&context);
    shapers.prepare (spec());
    shapers.setAmounts (0.023f, 0.023f);
    EXPECT_EQ (shapers.getGainDb(), -0.1f);

    ref::Unit softClip (0, 0.023f, 20.0, 48000.0), sineFold (1, 0.023f, 20.0, 48000.0);

    for (int block = 0; block < 3; ++block)
    {
        auto in = makeSignal (2, 512, 4.0, 48000.0, (unsigned) block);
        auto expected = in;
        for (int i = 0; i < 512; ++i)
            for (int ch = 0; ch < 2; ++ch)
                expected.setSample (ch, i, sineFold (softClip (in.getSample (ch, i), ch), ch) * std::pow (10.0, -0.1f / 20.0));

        shapers.process (in);
        expectBuffersNear (in, expected, 4e-6);
    }
}

TEST_F (SectionTest, VoicingDriveMatchesModel)
{
    for (float v : { -100.0f, -20.0f, 60.0f })
    {
        VoicingDrive voicing (&context);
        voicing.prepare (spec(), -100.0f);
        // The cascade amount rises only for positive values: 60 gives 0.6 * 0.0495 + 0.0005 =
        // 0.0302, while 0 and below stay at 0.0005.
        const float cascadeAmount = v > 0.0f ? v * 0.0495f / 100.0f + 0.0005f : 0.0005f;
        voicing.setParameter (2, cascadeAmount);
        voicing.setCutoff (25.0f);
        voicing.setParameter (0, v);

        auto& p = voicing.getDrivePair();
        ref::Unit softClip (0, p.getSoftClipAmount(), 25.0, 48000.0), sineFold (1, p.getSineFoldAmount(), 25.0, 48000.0);
        // One model unit is enough for the cascade, since amounts below 1 leave its second unit
        // off.
        ref::Unit first (0, cascadeAmount, 25.0, 48000.0);
        const double gain = ref::dbToGain (p.getGainDb());

        for (int block = 0; block < 2; ++block)
        {
            auto in = makeSignal (2, 512, 0.5, 48000.0, (unsigned) block);
            auto expected = in;
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    // The signal enters 18 dB lower and is raised by 18 dB at the end. The raise
                    // multiplies rounding differences by about 8, hence the wider tolerance in
                    // this test.
                    const double x = in.getSample (ch, i) * ref::dbToGain (-18.0);
                    expected.setSample (ch, i, first (sineFold (softClip (x, ch), ch) * gain, ch) * ref::dbToGain (18.0));
                }

            voicing.process (in);
            expectBuffersNear (in, expected, 1e-5);
        }
    }
}

// Sets a colour stage up as the chain does for a Voicing value v.
void setUpColour (ColourStage& colour, const juce::dsp::ProcessSpec& s, float v)
{
    // prepare comes first because it resets the units and their cutoff; the values set after it
    // would otherwise be lost.
    colour.prepare (s, -100.0f);
    colour.setParameter (2, 0.0f);
    colour.setCutoff (25.0f);
    colour.setParameter (0, v);
    // Maps -100..100 to 0..1 for the harmonic stage's extra drive: -100 gives 0, 0 gives 0.5 and
    // 100 gives 1.
    colour.setParameter (1, (v + 100.0f) / 200.0f);
}

TEST_F (SectionTest, ColourStageAddsQuietColouredCopy)
{
    for (float v : { -100.0f, 0.0f, 40.0f })
    {
        ColourStage colour (&context);
        setUpColour (colour, spec(), v);

        auto& p = colour.getDrivePair();
        // For each v tried here the pair holds the top values of preset 0, so the Voicing value
        // shows only in the harmonic stage.
        EXPECT_EQ (p.getSineFoldAmount(), 0.045f);
        EXPECT_EQ (p.getSoftClipAmount(), 0.57f);
        EXPECT_NEAR (p.getGainDb(), -4.2f, 1e-6);
        EXPECT_FALSE (colour.getCascadeDrive().getFirstUnit().isActive());
        EXPECT_FALSE (colour.getCascadeDrive().getSecondUnit().isActive());

        const float a = (v + 100.0f) / 200.0f;
        ref::Unit softClip (0, 0.57f, 25.0, 48000.0), sineFold (1, 0.045f, 25.0, 48000.0);
        ref::Unit b1 (0, 0.57f, 25.0, 48000.0), a1 (0, 0.57f + 0.22f * a, 25.0, 48000.0);
        ref::Unit b2 (1, 0.045f, 25.0, 48000.0), a2 (1, 0.045f + 0.22f * a, 25.0, 48000.0);
        const double harmonicGain = (float) std::pow (10.0, -2.5 * a / 20.0);
        const double pairGain = ref::dbToGain (-4.2f);

        for (int block = 0; block < 2; ++block)
        {
            const auto in = makeSignal (2, 512, 0.9, 48000.0, (unsigned) block);
            juce::AudioBuffer<double> added (2, 512);
            for (int i = 0; i < 512; ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    // The copy is taken down 23 dB before the shapers and brought back up 23 dB
                    // after them. The last factor, 10^-3.25, then places it 65 dB down.
                    double l = in.getSample (ch, i) * std::pow (10.0, -1.15);
                    l = sineFold (softClip (l, ch), ch) * pairGain;
                    l = (a2 (a1 (l, ch), ch) - b2 (b1 (l, ch), ch) + l) * harmonicGain;
                    added.setSample (ch, i, l * std::pow (10.0, 1.15) * std::pow (10.0, -3.25));
                }

            auto out = in;
            colour.process (out);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    const double diff = out.getSample (ch, i) - in.getSample (ch, i);
                    // The bound is relative to the tiny copy, not to the signal, or an error as
                    // large as the copy would pass. The 1e-12 covers samples where the copy
                    // crosses zero and the subtraction leaves only rounding.
                    ASSERT_NEAR (diff, added.getSample (ch, i), 1e-5 * std::abs (added.getSample (ch, i)) + 1e-12) << "v " << v << " ch " << ch << " i " << i;
                }

            // The copy sits about 65 dB (plus the pair's make-up) below the signal.
            EXPECT_LT (added.getMagnitude (0, 512), in.getMagnitude (0, 512) * 1.0e-3);
        }
    }
}

TEST_F (SectionTest, ColourStageWorksThroughBlocksLongerThanPrepared)
{
    ColourStage whole (&context), pieces (&context);
    setUpColour (whole, spec (2, 2000), 30.0f);
    // Prepared for 300 samples but given 2000, which is six full blocks and a remainder of 200.
    // The result must equal the one-block render exactly, so no state may be lost or repeated at a
    // boundary.
    setUpColour (pieces, spec (2, 300), 30.0f);

    auto a = makeSignal (2, 2000, 0.8, 48000.0);
    auto b = a;
    whole.process (a);
    pieces.process (b);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i));
}

//==============================================================================
// Every non-linear stage, set up as the chain uses it, stays finite for full
// scale, +24 dB and absurd levels, and gets over a NaN by the next sample.
struct StageUnderTest
{
    const char* name;
    std::function<void (juce::AudioBuffer<double>&)> process;
};

std::vector<StageUnderTest> makeStages (stk::DSPContext& ctx, const juce::dsp::ProcessSpec& s, float voicing,
                                        std::vector<std::shared_ptr<void>>& keep)
{
    // Each lambda captures its stage by shared_ptr, so the stages live on after this function
    // returns. The context is held only by pointer and must outlive them. `keep` stores void
    // pointers so that it can hold the different types together.
    std::vector<StageUnderTest> stages;

    auto saturator = std::shared_ptr<Q_615> (makeQ_615 (&ctx));
    saturator->prepare (s);
    saturator->setMode (1);
    saturator->setCutoff (11.0f);
    // The distance of the voicing from -6, limited to 36, sets an amount between 0.025 and 0.1:
    // 100 gives 0.1 and 20 gives about 0.079.
    saturator->setAmount (std::abs (juce::jlimit (-36.0f, 36.0f, voicing + 6.0f)) * 0.075f / 36.0f + 0.025f);
    keep.push_back (saturator);
    stages.push_back ({ "saturator", [saturator] (juce::AudioBuffer<double>& b)
                        {
                            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                                for (int i = 0; i < b.getNumSamples(); ++i)
                                    saturator->processSample (b.getWritePointer (ch)[i], ch);
                        } });

    auto fullSoftClip = std::shared_ptr<Q_615> (makeQ_615 (&ctx));
    fullSoftClip->setAmount (1.0f);
    keep.push_back (fullSoftClip);
    stages.push_back ({ "soft clip at amount 1", [fullSoftClip] (juce::AudioBuffer<double>& b)
                        {
                            for (int ch = 0; ch < b.getNumChannels(); ++ch)
                                for (int i = 0; i < b.getNumSamples(); ++i)
                                    fullSoftClip->processSample (b.getWritePointer (ch)[i], ch);
                        } });

    auto shapers = std::make_shared<ShaperPair> (&ctx);
    shapers->prepare (s);
    shapers->setAmounts (0.023f, 0.023f);
    keep.push_back (shapers);
    stages.push_back ({ "shaper pair", [shapers] (juce::AudioBuffer<double>& b) { shapers->process (b); } });

    auto harmonics = std::make_shared<HarmonicStage> (&ctx);
    harmonics->prepare (s);
    harmonics->setUp (0.019f, 0.023f, 0.023f);
    keep.push_back (harmonics);
    stages.push_back ({ "harmonic stage", [harmonics] (juce::AudioBuffer<double>& b) { harmonics->process (b); } });

    auto cascade = std::make_shared<CascadeDrive> (&ctx);
    cascade->prepare (s);
    // 1.8 puts the first unit at full amount and the second at about 0.8, so both are exercised.
    cascade->setAmount (1.8f);
    keep.push_back (cascade);
    stages.push_back ({ "cascade", [cascade] (juce::AudioBuffer<double>& b) { cascade->process (b); } });

    auto voicingDrive = std::make_shared<VoicingDrive> (&ctx);
    voicingDrive->prepare (s, -100.0f);
    voicingDrive->setParameter (2, voicing > 0.0f ? voicing * 0.0495f / 100.0f + 0.0005f : 0.0005f);
    voicingDrive->setCutoff (25.0f);
    voicingDrive->setParameter (0, voicing);
    keep.push_back (voicingDrive);
    stages.push_back ({ "voicing drive", [voicingDrive] (juce::AudioBuffer<double>& b) { voicingDrive->process (b); } });

    auto colour = std::make_shared<ColourStage> (&ctx);
    setUpColour (*colour, s, voicing);
    keep.push_back (colour);
    stages.push_back ({ "colour stage", [colour] (juce::AudioBuffer<double>& b) { colour->process (b); } });

    return stages;
}

TEST_F (SectionTest, StagesStayFiniteForOvers)
{
    // The last level does not fit in a float, the type the shaper maths runs in. A stage has to
    // bound such input before its sines, or they would return NaN.
    for (double level : { 1.0, 15.85, 1.0e6, 1.0e30, 1.0e300 })
    {
        std::vector<std::shared_ptr<void>> keep;

        // New stages are made for each level, so one level's state cannot mask or cause a failure
        // at the next.
        for (auto& stage : makeStages (context, spec(), 100.0f, keep))
        {
            for (int block = 0; block < 4; ++block)
            {
                juce::AudioBuffer<double> b (2, 512);
                for (int i = 0; i < 512; ++i)
                {
                    // The square wave holds each level for 37 samples, which pushes the DC
                    // trackers, while channel 1 sweeps through all values in between. Over four
                    // blocks, damage to the state would show later even if the first block looked
                    // fine.
                    b.setSample (0, i, (i / 37) % 2 == 0 ? level : -level);         // square wave
                    b.setSample (1, i, level * std::sin (twoPi * 1000.0 * i / 48000.0));
                }

                stage.process (b);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_TRUE (std::isfinite (b.getSample (ch, i))) << stage.name << " level " << level;
            }
        }
    }
}

TEST_F (SectionTest, StagesRecoverFromNaNAtOnce)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<std::shared_ptr<void>> keep;

    for (auto& stage : makeStages (context, spec(), 20.0f, keep))
    {
        for (int block = 0; block < 3; ++block)
        {
            auto b = makeSignal (2, 512, 0.8, 48000.0, (unsigned) block);
            if (block == 0)
            {
                b.setSample (0, 100, nan);
                // The NaN in the very last sample tests what is carried over into the next block.
                // A tracker that took it in would stay NaN for good, because each new state
                // contains the old one.
                b.setSample (1, 511, nan);
            }

            stage.process (b);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    // Only the two samples that were NaN on input are exempt; the sample directly
                    // after each must already be finite.
                    if (block == 0 && ((ch == 0 && i == 100) || (ch == 1 && i == 511)))
                        continue;
                    ASSERT_TRUE (std::isfinite (b.getSample (ch, i))) << stage.name << " block " << block << " ch " << ch << " i " << i;
                    // The input peaks below 1, so this also catches a stage that returns finite
                    // but far too large values while it recovers.
                    ASSERT_LT (std::abs (b.getSample (ch, i)), 4.0) << stage.name;
                }
        }
    }
}
} // namespace
