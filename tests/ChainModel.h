/*
 * Builds a row of processing stages from one Setting and renders audio blocks through them. The
 * constructor prepares and tunes the stages; process() keeps a dry copy, runs the stages in order,
 * mixes and leaves the result in the caller's first buffer. Most steps go through stage(), which
 * can add up the time spent per Stage. The bands read their time from a static counter that
 * process() moves on by the block's length, and pinkNoise() makes seeded input to feed the whole.
 */
#pragma once

// The "Main" chain's stages, put together as the chain builds them and in its
// stage order, but without its random drift and wall-clock timing, so that a
// render is repeatable: the accuracy test compares such renders with stored
// ones, and the stage benchmark times each stage in its place in the chain.

#include <juce_dsp/juce_dsp.h>

#include "dsp/API5500.h"
#include "dsp/ColourStage.h"
#include "dsp/CompensationDelay.h"
#include "dsp/DSPContext.h"
#include "dsp/DryWetMix.h"
#include "dsp/EqBand.h"
#include "dsp/EqFilter.h"
#include "dsp/GainRamp.h"
#include "dsp/HarmonicStage.h"
#include "dsp/Q_615.h"
#include "dsp/ShaperPair.h"
#include "dsp/VoicingDrive.h"
#include "SubProcessor.h"

#include <array>
#include <chrono>
#include <cmath>
#include <memory>

namespace chainmodel
{
constexpr double rate = 48000.0;

// clang-format off
enum class Hammer { off, on, oversampled };

// numChannels goes into the ProcessSpec that the stages are prepared with, so buffers given to
// process() must not have more channels.
struct Setting
{
    const char* name;
    Hammer hammer;
    int bandMode;        // 0 Punchx1, 1 Punchx2, 2 Peak, for all four bands
    float bandGains[4];  // dB
    float voicing;       // -100 .. 100
    float lowShelfGain;  // -0.5 .. 1
    float highShelfGain;
    float outputGainDb;
    int numChannels;
};

// The values index stageName()'s table and stageSeconds, and count gives the size of the latter,
// so a new stage goes before count and needs a name at the same place in the table.
enum class Stage { tremor, voicingDrive, bands, colour, shelves, highPass, transformer,
                   oversampling, saturator, shaperPair, harmonics, mix, count };
// clang-format on

inline const char* stageName (Stage s)
{
    // One name per stage in the enum's order; Stage::count has none and must not be passed.
    static const char* names[] = { "tremor", "voicing", "bands", "colour", "shelves", "hp+sub+out", "transformer",
                                   "oversampling", "saturator", "shaperPair", "harmonics", "mix" };
    return names[(size_t) s];
}

// The chain's stages, built and set up as the chain builds them, in its
// stage order, with fixed band drifts and the timed updates on a clock that
// advances with the rendered audio.
struct ChainModel
{
    // Shared by all models, and set back to 1000 by each constructor: building a second model
    // while the first still renders moves the first one's clock too.
    static inline juce::uint32 now = 0;
    static juce::uint32 clock() { return now; }

    // maximumBlock sizes the oversampler's buffers below, so process() must not be given longer
    // blocks.
    explicit ChainModel (const Setting& s, int maximumBlock = 513)
        : setting (s), spec { rate, (juce::uint32) maximumBlock, (juce::uint32) s.numChannels }
    {
        now = 1000;
        context.setSampleRate (rate);

        tremor.prepare (spec);
        tremor.setFrequency (7.83f, 7.83f);
        tremor.setGain (0.7107f, 0.7107f);
        tremor.setQ (0.9f, 0.9f);

        const float frequencies[4] = { 100.0f, 500.0f, 2000.0f, 8000.0f };
        const float intervals[4] = { 39.0f, 22.0f, 16.0f, 7.0f };
        const float drifts[4][2] = { { 0.0021f, 0.0013f }, { 0.0004f, 0.0017f }, { 0.0025f, 0.0001f }, { 0.001f, 0.003f } };
        for (int k = 0; k < 4; ++k)
        {
            bands[k] = std::make_unique<EqBand> (k < 2 ? 2 : 3, juce::String (k));
            auto& b = *bands[k];
            b.setClock (&clock);
            b.setFrequency (frequencies[k]);
            b.setGain (s.bandGains[k]);
            b.setMode (s.bandMode);
            b.setGainDrift (drifts[k][0], drifts[k][1]);
            b.setUpdateTiming (0.0f, intervals[k]);
            b.prepare (spec);
            b.update();
        }

        subsonic.prepare (spec);
        subsonic.setQ (0.707f, 0.707f);
        subsonic.setFrequency (4.92f, 4.92f);

        voicingDrive.prepare (spec, -100.0f);
        voicingDrive.getDrivePair().setPreset (1);
        voicingDrive.getCascadeDrive().setAmount (0.0005f);
        // Comes after prepare(), because preparing a UnitPair puts back its own cutoff.
        voicingDrive.setCutoff (25.0f);

        colourStage.prepare (spec, -100.0f);
        colourStage.getDrivePair().setPreset (0);
        colourStage.setParameter (2, colourStage.getValue());
        colourStage.setCutoff (25.0f);

        highPass.setType (juce::dsp::StateVariableTPTFilterType::highpass);
        highPass.prepare (spec);
        highPass.setCutoffFrequency (30.0);
        highPass.setResonance (0.7);

        transformerTone.mode = 5;
        transformerHighPass.mode = 1;
        transformerTone.prepare (spec);
        transformerHighPass.prepare (spec);
        transformerHighPass.frequency = 22.99f;
        transformerHighPass.Q = 0.575f;
        transformerHighPass.updateCoefficients();
        transformerHighPass.setGain (1.0);
        transformerTone.frequency = 18.0f;
        transformerTone.Q = 1.41f;
        transformerTone.updateCoefficients();
        transformerTone.setGain (1.377f);
        transformerTone.gainSmoothing = true;
        transformerHighPass.gainSmoothing = true;

        SubProcessor::prepareHammerUnits (spec, shaperPair, hammerHarmonics, *saturator);
        SubProcessor::prepareShelves (spec, lowShelf, highShelf);
        lowShelf.frequency = 100.0;
        lowShelf.updateCoefficients();
        highShelf.frequency = 10000.0;
        highShelf.updateCoefficients();
        lowShelf.setGain (s.lowShelfGain);
        highShelf.setGain (s.highShelfGain);

        // The 2 is an exponent: two doubling steps give four times the rate, 48 kHz to 192 kHz.
        // The last argument leaves the latency free to be fractional.
        oversampler = std::make_unique<juce::dsp::Oversampling<double>> (
            spec.numChannels, 2, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
        oversampler->initProcessing (spec.maximumBlockSize);
        oversampler->reset();
        dryDelay.prepare (spec);
        // The cast drops a fraction of the latency: 60.7 samples would give a delay of 60. The
        // delay only runs in the oversampled branch of process().
        dryDelay.setDelay (s.hammer == Hammer::oversampled ? (double) (int) oversampler->getLatencyInSamples() : 0.0);

        mixer.prepare (spec);
        mixer.setDryAmount (0.0);

        // The voicing sequence.
        const float v = s.voicing;
        voicingDrive.setParameter (0, v);
        // Above 0 the amount rises in a straight line from 0.0005 to 0.05: a voicing of 50 gives
        // 0.02475 + 0.0005 = 0.02525. At 0 and below it stays at 0.0005.
        voicingDrive.setParameter (2, v > 0.0f ? v * 0.0495f / 100.0f + 0.0005f : 0.0005f);
        colourStage.setParameter (0, 0.0f);
        // Maps -100 .. 100 to 0 .. 1, so a voicing of 0 gives 0.5.
        colourStage.setParameter (1, (v + 100.0f) / 200.0f);
        // Voicing 0 gives 6 dB; the limits are reached at a voicing of 30 and of -42.
        const float hammerDb = juce::jlimit (-36.0f, 36.0f, v + 6.0f);
        // Depends on the size of the gain, not its sign: 0.025 at 0 dB, 0.0375 at 6 dB and 0.1 at
        // either limit.
        saturator->setAmount (std::abs (hammerDb) * 0.075f / 36.0f + 0.025f);
        // The two targets are reciprocal, about 1.995 and 0.501 for 6 dB, so the voicing changes
        // how hard the stages between them are driven while the level is brought back afterwards.
        preGain.setTarget (std::pow (10.0, hammerDb / 20.0));
        postGain.setTarget (std::pow (10.0, -hammerDb / 20.0));
    }

    // Runs one stage; with timing on, adds its time to the stage's total.
    template <typename Fn>
    void stage (Stage which, Fn&& fn)
    {
        if (! timing)
        {
            fn();
            return;
        }

        const auto start = std::chrono::steady_clock::now();
        fn();
        // Added rather than assigned, because oversampling runs twice per block, up and down; the
        // totals also grow from block to block.
        stageSeconds[(size_t) which] += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    }

    // The block in place; b is the dry copy (sized like a).
    void process (juce::AudioBuffer<double>& a, juce::AudioBuffer<double>& b)
    {
        const int n = a.getNumSamples();
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            b.copyFrom (ch, 0, a, ch, 0, n);

        stage (Stage::tremor, [&] { tremor.process (a); });
        stage (Stage::voicingDrive, [&] { voicingDrive.process (a); });
        stage (Stage::bands, [&] { for (auto& band : bands) band->process (a); });
        stage (Stage::colour, [&] { colourStage.process (a); });
        stage (Stage::shelves, [&] { API5500<double>::processCascade (lowShelf, highShelf, a); });

        // A view of a's samples, not a copy: stages given blockA and stages given a work on the
        // same data.
        juce::dsp::AudioBlock<double> blockA (a);
        stage (Stage::highPass, [&] {
            highPass.process (juce::dsp::ProcessContextReplacing<double> (blockA));
            subsonic.process (a);
            // Applied ahead of the hammer stages, so when those are on it also sets how hard they
            // are driven.
            a.applyGain (juce::Decibels::decibelsToGain (setting.outputGainDb));
        });

        if (setting.hammer != Hammer::off)
        {
            stage (Stage::transformer, [&] {
                API5500<double>::processCascade (transformerTone, transformerHighPass, a);
                preGain.apply (a);
            });

            if (setting.hammer == Hammer::oversampled)
            {
                // Keeps the dry copy in line with the oversampler's latency. It runs outside
                // stage(), as postGain does, so neither shows up in the timings.
                dryDelay.process (b);
                // Becomes a view into the oversampler's own buffer. processSamplesDown() reads
                // that buffer, so the stages in between must write their results into it in place.
                juce::dsp::AudioBlock<double> up;
                stage (Stage::oversampling, [&] { up = oversampler->processSamplesUp (blockA); });
                stage (Stage::saturator, [&] { saturator->processChannels (up); });
                stage (Stage::shaperPair, [&] { shaperPair.process (up); });
                stage (Stage::harmonics, [&] { hammerHarmonics.process (up); });
                stage (Stage::oversampling, [&] { oversampler->processSamplesDown (blockA); });
            }
            else
            {
                stage (Stage::saturator, [&] { saturator->processChannels (blockA); });
                stage (Stage::shaperPair, [&] { shaperPair.process (a); });
                stage (Stage::harmonics, [&] { hammerHarmonics.process (a); });
            }

            postGain.apply (a);
        }

        stage (Stage::mix, [&] {
            // The mix ends up in b, the dry buffer, and is copied back because the caller reads a.
            mixer.process (b, a);
            for (int ch = 0; ch < a.getNumChannels(); ++ch)
                a.copyFrom (ch, 0, b, ch, 0, n);
        });

        // Whole milliseconds, with the remainder not carried over: 513 samples are 10.69 ms and
        // count as 11, while blocks of 23 samples or fewer count as 0 and leave the clock
        // standing.
        now += (juce::uint32) std::lround (1000.0 * n / rate);
    }

    bool timing = false;
    std::array<double, (size_t) Stage::count> stageSeconds {};

    // A reference, not a copy: the Setting must outlive the model, since process() reads it for
    // each block.
    const Setting& setting;
    juce::dsp::ProcessSpec spec;
    // Declared ahead of the stages that are given its address, so that it is constructed before
    // them and destroyed after them.
    stk::DSPContext context;
    EqFilter tremor { 2 };
    std::unique_ptr<EqBand> bands[4];
    EqFilter subsonic { 1 };
    VoicingDrive voicingDrive { &context };
    ColourStage colourStage { &context };
    juce::dsp::StateVariableTPTFilter<double> highPass;
    API5500<double> transformerTone { "TXTR" }, transformerHighPass { "TXHP" };
    API5500<double> lowShelf { "lowShelf" }, highShelf { "highShelf" };
    GainRamp preGain, postGain;
    ShaperPair shaperPair { &context };
    HarmonicStage hammerHarmonics { &context };
    std::unique_ptr<Q_615> saturator = makeQ_615 (&context);
    CompensationDelay dryDelay { 500 };
    std::unique_ptr<juce::dsp::Oversampling<double>> oversampler;
    DryWetMix mixer;
};

// Pink noise (Paul Kellett's economy filter) scaled to the given peak, with a
// different seed per channel.
inline std::vector<std::vector<double>> pinkNoise (int numChannels, int length, double peak)
{
    std::vector<std::vector<double>> out ((size_t) numChannels, std::vector<double> ((size_t) length));
    for (int ch = 0; ch < numChannels; ++ch)
    {
        juce::Random random (17 + ch);
        double b0 = 0, b1 = 0, b2 = 0, maxAbs = 0;
        auto& o = out[(size_t) ch];
        for (auto& x : o)
        {
            const auto w = random.nextDouble() * 2.0 - 1.0;
            // Three one-pole low-passes with long, middle and short decays, plus some of the white
            // noise itself, add up to a slope close to -3 dB per octave.
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            x = b0 + b1 + b2 + w * 0.1848;
            maxAbs = std::max (maxAbs, std::abs (x));
        }
        // Scaled by the channel's own maximum, so channels match in peak but not necessarily in
        // loudness. With length 0 the loop has no pass and nothing is divided by the zero maximum.
        for (auto& x : o)
            x *= peak / maxAbs;
    }
    return out;
}
} // namespace chainmodel
