// Offline renders: the chains' timed updates and drift re-draws follow audio
// time when the host renders faster than real time, so a render sounds like
// playback.

#include <gtest/gtest.h>

#include "ChainTesting.h"
#include "ProcessorTestAccess.h"

#include <cmath>

using namespace chaintest;

namespace
{
// A real-time clock that the tests move by hand.
juce::uint32 pacedNow = 0;
juce::uint32 pacedClock() { return pacedNow; }

// Milliseconds at the start of block k, as a clock that runs exactly with the audio.
juce::uint32 blockStart (juce::uint32 start, int k, int blockSize, double rate)
{
    return start + (juce::uint32) ((double) k * (double) blockSize * 1000.0 / rate);
}

void processSilence (PluginProcessor& p, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    buffer.clear();
    p.processBlock (buffer, midi);
}

// The same render twice, block by block: once offline at full speed, once in
// real time with the millisecond counter moving exactly with the audio (as
// when the host plays it).
struct TwinRender
{
    TwinRender (double sampleRate, int samplesPerBlock)
        : rate (sampleRate), blockSize (samplesPerBlock), buffer (2, samplesPerBlock)
    {
        for (auto* p : { &offline, &paced })
        {
            p->prepareToPlay (rate, blockSize);
            internals (*p).dspContext.setRealtimeSource (&pacedClock);
        }
        offline.setNonRealtime (true);
    }

    void set (const juce::String& id, float value)
    {
        setParameter (offline, id, value);
        setParameter (paced, id, value);
    }

    void processBlock()
    {
        pacedNow = blockStart (start, blocks++, blockSize, rate);
        processSilence (offline, buffer);
        processSilence (paced, buffer);
    }

    static constexpr juce::uint32 start = 5000000;
    const double rate;
    const int blockSize;
    int blocks = 0;
    PluginProcessor offline, paced;
    juce::AudioBuffer<float> buffer;
};

// The settings of every section of every band of the "Main" chain, compared
// between two renders: frequencies and Qs exactly (nothing random in them),
// the gains that the updates asked for within the largest random drift of the
// bands' tables. The gains on their way there are not compared: a fresh drift
// that lands on the gain already asked for starts no new glide, so one render
// may be a little further along its glide than the other.
void expectSameBandSettings (const PluginProcessor& a, const PluginProcessor& b, int block)
{
    for (int k = 0; k < 4; ++k)
    {
        const auto& x = a.mainChain.getBand (k);
        const auto& y = b.mainChain.getBand (k);
        ASSERT_EQ (x.getLastUpdateTime(), y.getLastUpdateTime()) << "band " << k << ", block " << block;

        const std::pair<const EqFilter*, const EqFilter*> sections[] = {
            { &x.getMainSection(), &y.getMainSection() },
            { &x.getLiftSection(), &y.getLiftSection() },
            { &x.getCompanionSection(), &y.getCompanionSection() } };

        for (size_t s = 0; s < 3; ++s)
            for (int side = 0; side < 2; ++side)
            {
                const auto& [u, v] = sections[s];
                ASSERT_EQ (u->getFrequency (side), v->getFrequency (side)) << "band " << k << ", section " << s << ", block " << block;
                ASSERT_EQ (u->getQ (side), v->getQ (side)) << "band " << k << ", section " << s << ", block " << block;
                ASSERT_EQ (u->getTargetFrequency (side), v->getTargetFrequency (side)) << "band " << k << ", section " << s << ", block " << block;
                ASSERT_EQ (u->getTargetQ (side), v->getTargetQ (side)) << "band " << k << ", section " << s << ", block " << block;
                ASSERT_NEAR (u->getTargetGain (side), v->getTargetGain (side), 0.01 * v->getTargetGain (side))
                    << "band " << k << ", section " << s << ", block " << block;
            }
    }
}

// The band's response at one frequency, from the coefficients of the sections
// in its signal (JUCE's peak filters: "LB" and "LMB").
double bandGainDb (const EqBand& band, double frequency, double rate)
{
    double gain = band.getMainSection().getCoefficients (0).getMagnitudeForFrequency (frequency, rate);
    if (band.getGain() < 0.0f)
        gain *= band.getLiftSection().getCoefficients (0).getMagnitudeForFrequency (frequency, rate);
    if (band.getMode() != EqBand::peakOnly)
        gain *= band.getCompanionSection().getCoefficients (0).getMagnitudeForFrequency (frequency, rate);
    return toDb (gain);
}

// Whether the lift and companion sections sit on the settings that follow
// from the main section's final ones. A lift section out of the signal (on
// boosts) does not glide; only its target counts then.
bool trailingSectionsSettled (const EqBand& band)
{
    const auto& main = band.getMainSection();
    const auto& lift = band.getLiftSection();
    const auto& companion = band.getCompanionSection();
    const auto f = main.getTargetFrequency (0), q = main.getTargetQ (0);
    const bool liftRuns = band.getGain() < 0.0f;

    return juce::exactlyEqual (main.getFrequency (0), f) && juce::exactlyEqual (main.getQ (0), q)
        && juce::exactlyEqual (lift.getTargetFrequency (0), f) && juce::exactlyEqual (lift.getTargetQ (0), 2.0f * q)
        && (! liftRuns || (juce::exactlyEqual (lift.getFrequency (0), f) && juce::exactlyEqual (lift.getQ (0), 2.0f * q)))
        && juce::exactlyEqual (companion.getFrequency (0), (float) ((double) f / EqBand::goldenRatio))
        && juce::exactlyEqual (companion.getQ (0), q);
}
} // namespace

TEST (OfflineRender, ClockFollowsAudioTimeOfflineAndTheCounterInRealTime)
{
    stk::DSPContext context;
    context.setSampleRate (48000.0);
    context.setRealtimeSource (&pacedClock);
    pacedNow = 7000;
    EXPECT_EQ (context.getMilliseconds(), 7000u);

    // Offline: starts from the real-time counter, then each block's duration
    // (480 samples: 10 ms) whatever the wall clock does.
    for (int k = 0; k < 5; ++k)
    {
        context.beginBlock (480, true);
        EXPECT_EQ (context.getMilliseconds(), 7000u + 10u * (juce::uint32) k);
        pacedNow += 1000;
    }

    // Real time again: the counter.
    context.beginBlock (480, false);
    EXPECT_EQ (context.getMilliseconds(), pacedNow);

    // Fractional block durations add up instead of being lost per block.
    context.beginBlock (512, true);
    const auto start = context.getMilliseconds();
    for (int k = 1; k <= 300; ++k)
    {
        context.beginBlock (512, true);
        EXPECT_EQ (context.getMilliseconds(), blockStart (start, k, 512, 48000.0)) << k;
    }

    // Across the counter's wrap-around the clock keeps counting.
    pacedNow = 0xffffffffu - 5u;
    context.beginBlock (480, false);
    context.beginBlock (480, true);
    context.beginBlock (480, true);
    EXPECT_EQ (context.getMilliseconds(), 4u);
}

TEST (OfflineRender, OfflineRenderUpdatesTheBandsAsARenderPacedInRealTime)
{
    // 512-sample blocks at 44.1 kHz keep every elapsed time clear of the
    // randomised update intervals, so the random jitter cannot tell the two
    // renders apart.
    TwinRender render (44100.0, 512);

    // clang-format off
    struct Change { int block; const juce::String& id; float value; };
    const Change automation[] = {
        { 0, ids::eq1freq, 100.0f }, { 0, ids::eq1gain, 6.0f }, { 0, ids::lbtype, 1.0f },
        { 3, ids::eq2gain, -6.0f }, { 5, ids::eq3gain, 9.5f }, { 5, ids::eq3freq, 3000.0f },
        { 9, ids::eq4gain, -10.0f }, { 9, ids::hbtype, 1.0f }, { 20, ids::eq1gain, -9.0f },
        { 20, ids::lbtype, 0.0f }, { 31, ids::eq2freq, 400.0f }, { 40, ids::dualmono, 0.0f },
        { 47, ids::eq1act, 0.0f }, { 55, ids::eq4freq, 9000.0f }, { 60, ids::eq1act, 1.0f },
    };
    // clang-format on

    for (int k = 0; k < 120; ++k)
    {
        for (const auto& c : automation)
            if (c.block == k)
                render.set (c.id, c.value);

        render.processBlock();
        expectSameBandSettings (render.offline, render.paced, k);
        if (HasFatalFailure())
            return;
    }
}

TEST (OfflineRender, SettingChangeSettlesOfflineWithinTheGlidesAndOneUpdate)
{
    // A low band at +6 dB in "Punchx2", rendered offline at full speed right
    // after the change: the main section glides, the lift and companion
    // sections follow at the band's next update and glide in turn, within the
    // same blocks as in real time.
    TwinRender render (48000.0, 512);
    for (int k = 0; k < 64; ++k)
        render.processBlock();

    render.set (ids::eq1freq, 100.0f);
    render.set (ids::eq1gain, 6.0f);
    render.set (ids::lbtype, 1.0f);

    const auto& band = render.offline.mainChain.getBand (0);
    const auto& main = band.getMainSection();
    const int glideBlocks = (main.getGlideSteps() + main.getStepsPerBlock() - 1) / main.getStepsPerBlock();
    const double blockMs = render.blockSize * 1000.0 / render.rate;
    const int updateBlocks = (int) std::ceil (39.0 * (1.0 + 0.15 / 100.0) / blockMs) + 1;
    const int allowedBlocks = 2 * glideBlocks + updateBlocks;

    int settledAfter = -1;
    for (int k = 1; k <= allowedBlocks; ++k)
    {
        render.processBlock();
        if (settledAfter < 0 && trailingSectionsSettled (band))
            settledAfter = k;
    }
    EXPECT_GT (settledAfter, 0) << "not settled within " << allowedBlocks << " blocks";

    // The response is the one that the band has at that point in real time.
    // The gains differ only by their random drift, up to 0.15 % at +6 dB for
    // each of the three sections, drawn apart in each render: up to
    // 6 x 0.013 dB between the two (the lagging sections were 1.4 to 2 dB off).
    const auto& reference = render.paced.mainChain.getBand (0);
    EXPECT_TRUE (trailingSectionsSettled (reference));
    for (double f : { 32.0, 62.0, 100.0, 130.0, 400.0 })
        EXPECT_NEAR (bandGainDb (band, f, render.rate), bandGainDb (reference, f, render.rate), 0.1) << f << " Hz";
}
