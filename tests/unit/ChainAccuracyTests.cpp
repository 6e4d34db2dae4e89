// The "Main" chain's stages, put together in the chain's order without its
// random drift and wall-clock timing, rendered over a table of settings and
// compared with renders stored from the per-sample implementation that the
// block-wise fast paths replaced. Any speed-up must stay within 1e-7 per
// sample of those renders for input up to 0 dBFS and within 1e-6 at +24 dBFS.
//
// To store new renders (only ever from a trusted build of the per-sample
// code): Q738_WRITE_CHAIN_RENDERS=1 build/tests/q738_tests --gtest_filter='ChainAccuracy.*'

#include <gtest/gtest.h>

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

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr int renderLength = 3000;
// Odd lengths on purpose: vector paths must handle every remainder.
constexpr int blockPattern[] = { 512, 7, 1, 300, 513, 64, 3 };
const double plus24dB = std::pow (10.0, 24.0 / 20.0);

enum class Hammer { off, on, oversampled };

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

const Setting settings[] = {
    { "HammerOffPeak",       Hammer::off,         2, { 6.0f, -4.0f, 3.0f, -5.0f },       0.0f,   0.0f,  0.0f,  0.0f, 2 },
    { "HammerOnPeak",        Hammer::on,          2, { 6.0f, -4.0f, 3.0f, -5.0f },       0.0f,   0.0f,  0.0f,  0.0f, 2 },
    { "HammerOsPeak",        Hammer::oversampled, 2, { 6.0f, -4.0f, 3.0f, -5.0f },       0.0f,   0.0f,  0.0f,  0.0f, 2 },
    { "Punch1DriveMax",      Hammer::off,         0, { 12.0f, -12.0f, 12.0f, -12.0f },   100.0f, 1.0f,  -0.5f, 0.0f, 2 },
    { "Punch2DriveMin",      Hammer::on,          1, { -12.0f, 12.0f, -12.0f, 12.0f },  -100.0f, -0.5f, 1.0f,  -6.0f, 2 },
    { "Punch2DriveMaxOs",    Hammer::oversampled, 1, { 12.0f, -12.0f, 12.0f, -12.0f },   100.0f, 0.3f,  0.3f,  6.0f, 2 },
    { "Punch1DriveMinOs",    Hammer::oversampled, 0, { -6.0f, 6.0f, -6.0f, 6.0f },      -100.0f, 0.0f,  0.0f,  0.0f, 2 },
    { "PeakHammerOnVoice30", Hammer::on,          2, { 0.0f, 0.0f, 0.0f, 0.0f },         30.0f,  0.0f,  0.0f,  0.0f, 2 },
    { "MonoHammerOn",        Hammer::on,          0, { 6.0f, -4.0f, 3.0f, -5.0f },       50.0f,  0.5f,  0.5f,  0.0f, 1 },
    { "MonoHammerOs",        Hammer::oversampled, 2, { 6.0f, -4.0f, 3.0f, -5.0f },      -50.0f,  0.0f,  0.0f,  0.0f, 1 },
};

// The chain's stages, built and set up as the chain builds them, in its
// stage order, with fixed band drifts and the timed updates on a clock that
// advances with the rendered audio.
struct ChainModel
{
    static inline juce::uint32 now = 0;
    static juce::uint32 clock() { return now; }

    explicit ChainModel (const Setting& s)
        : setting (s), spec { rate, 513, (juce::uint32) s.numChannels }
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

        shaperPair.prepare (spec);
        shaperPair.setAmounts (0.023f, 0.023f);
        hammerHarmonics.prepare (spec);
        hammerHarmonics.setUp (0.019f, 0.023f, 0.023f);
        saturator->prepare (spec);
        saturator->setMode (1);
        saturator->setCutoff (11.0f);

        lowShelf.mode = 2;
        highShelf.mode = 3;
        lowShelf.prepare (spec);
        highShelf.prepare (spec);
        lowShelf.gainSmoothing = true;
        highShelf.gainSmoothing = true;
        lowShelf.frequency = 100.0;
        lowShelf.updateCoefficients();
        highShelf.frequency = 10000.0;
        highShelf.updateCoefficients();
        lowShelf.setGain (s.lowShelfGain);
        highShelf.setGain (s.highShelfGain);

        oversampler = std::make_unique<juce::dsp::Oversampling<double>> (
            spec.numChannels, 2, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
        oversampler->initProcessing (spec.maximumBlockSize);
        oversampler->reset();
        dryDelay.prepare (spec);
        dryDelay.setDelay (s.hammer == Hammer::oversampled ? (double) (int) oversampler->getLatencyInSamples() : 0.0);

        mixer.prepare (spec);
        mixer.setDryAmount (0.0);

        // The voicing sequence.
        const float v = s.voicing;
        voicingDrive.setParameter (0, v);
        voicingDrive.setParameter (2, v > 0.0f ? v * 0.0495f / 100.0f + 0.0005f : 0.0005f);
        colourStage.setParameter (0, 0.0f);
        colourStage.setParameter (1, (v + 100.0f) / 200.0f);
        const float hammerDb = juce::jlimit (-36.0f, 36.0f, v + 6.0f);
        saturator->setAmount (std::abs (hammerDb) * 0.075f / 36.0f + 0.025f);
        preGain.setTarget (std::pow (10.0, hammerDb / 20.0));
        postGain.setTarget (std::pow (10.0, -hammerDb / 20.0));
    }

    void process (juce::AudioBuffer<double>& a)
    {
        const int n = a.getNumSamples();
        juce::AudioBuffer<double> b;
        b.makeCopyOf (a);

        tremor.process (a);
        voicingDrive.process (a);
        for (auto& band : bands)
            band->process (a);
        colourStage.process (a);
        lowShelf.process (a);
        highShelf.process (a);

        juce::dsp::AudioBlock<double> blockA (a);
        highPass.process (juce::dsp::ProcessContextReplacing<double> (blockA));
        subsonic.process (a);
        a.applyGain (juce::Decibels::decibelsToGain (setting.outputGainDb));

        if (setting.hammer != Hammer::off)
        {
            transformerTone.process (a);
            transformerHighPass.process (a);
            preGain.apply (a);

            if (setting.hammer == Hammer::oversampled)
            {
                dryDelay.process (b);
                auto up = oversampler->processSamplesUp (blockA);
                for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
                    saturator->processBlock (up.getChannelPointer (ch), (int) up.getNumSamples(), (int) ch);
                shaperPair.process (up);
                hammerHarmonics.process (up);
                oversampler->processSamplesDown (blockA);
            }
            else
            {
                for (int ch = 0; ch < a.getNumChannels(); ++ch)
                    saturator->processBlock (a.getWritePointer (ch), n, ch);
                shaperPair.process (a);
                hammerHarmonics.process (a);
            }

            postGain.apply (a);
        }

        mixer.process (b, a);
        a.makeCopyOf (b, true);

        now += (juce::uint32) std::lround (1000.0 * n / rate);
    }

    const Setting& setting;
    juce::dsp::ProcessSpec spec;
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
std::vector<std::vector<double>> pinkNoise (int numChannels, int length, double peak)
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
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            x = b0 + b1 + b2 + w * 0.1848;
            maxAbs = std::max (maxAbs, std::abs (x));
        }
        for (auto& x : o)
            x *= peak / maxAbs;
    }
    return out;
}

std::vector<double> render (const Setting& s, double peak)
{
    ChainModel model (s);
    const auto input = pinkNoise (s.numChannels, renderLength, peak);
    std::vector<double> out;
    out.reserve ((size_t) (renderLength * s.numChannels));

    std::vector<std::vector<double>> channels ((size_t) s.numChannels);
    int start = 0;
    for (int k = 0; start < renderLength; ++k)
    {
        const int n = std::min (blockPattern[k % (int) std::size (blockPattern)], renderLength - start);
        juce::AudioBuffer<double> buffer (s.numChannels, n);
        for (int ch = 0; ch < s.numChannels; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
        model.process (buffer);
        for (int ch = 0; ch < s.numChannels; ++ch)
            channels[(size_t) ch].insert (channels[(size_t) ch].end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n);
        start += n;
    }

    for (auto& c : channels)
        out.insert (out.end(), c.begin(), c.end());
    return out;
}

// The units alone, at their extremes: full amounts, three channels (the third
// without DC removal), large and tiny drives, both through the pair helper
// and through a lone unit.
std::vector<double> renderUnits (double peak)
{
    stk::DSPContext context;
    context.setSampleRate (rate);
    auto softClip = makeQ_615 (&context);
    auto sineFold = makeQ_615 (&context);
    auto lone = makeQ_615 (&context);
    softClip->setMode (0);
    sineFold->setMode (1);
    lone->setMode (1);
    softClip->setCutoff (20.0f);
    sineFold->setCutoff (20.0f);
    lone->setCutoff (3.0f);

    const auto input = pinkNoise (3, renderLength, peak);
    std::vector<double> out;
    const float amounts[][3] = { { 1.0f, 1.0f, 1.0f }, { 0.57f, 0.045f, 0.3f }, { 0.00011f, 0.5f, 0.0001f } };

    for (const auto& am : amounts)
    {
        softClip->setAmount (am[0]);
        sineFold->setAmount (am[1]);
        lone->setAmount (am[2]);
        juce::AudioBuffer<double> buffer (3, renderLength);
        for (int ch = 0; ch < 3; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) ch].data(), renderLength);

        int start = 0;
        for (int k = 0; start < renderLength; ++k)
        {
            const int n = std::min (blockPattern[k % (int) std::size (blockPattern)], renderLength - start);
            juce::dsp::AudioBlock<double> block (buffer);
            processSoftClipThenSineFold (*softClip, *sineFold, block.getSubBlock ((size_t) start, (size_t) n));
            for (int ch = 0; ch < 3; ++ch)
                lone->processBlock (buffer.getWritePointer (ch) + start, n, ch);
            start += n;
        }

        for (int ch = 0; ch < 3; ++ch)
            out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + renderLength);
    }
    return out;
}

struct Case
{
    std::string name;
    double bound;
    std::vector<double> samples;
};

std::vector<Case> renderAll()
{
    std::vector<Case> cases;
    for (const auto& s : settings)
    {
        cases.push_back ({ std::string (s.name) + "@0dBFS", 1.0e-7, render (s, 1.0) });
        cases.push_back ({ std::string (s.name) + "@+24dBFS", 1.0e-6, render (s, plus24dB) });
    }
    cases.push_back ({ "Units@0dBFS", 1.0e-7, renderUnits (1.0) });
    cases.push_back ({ "Units@+24dBFS", 1.0e-6, renderUnits (plus24dB) });
    return cases;
}

juce::File rendersFile()
{
    return juce::File (Q738_TEST_DATA_DIR).getChildFile ("chain-renders.bin");
}

// name length (u32), name, sample count (u32), samples (float64, little endian).
void writeRenders (const std::vector<Case>& cases)
{
    std::ofstream f (rendersFile().getFullPathName().toStdString(), std::ios::binary);
    for (const auto& c : cases)
    {
        const auto nameLength = (std::uint32_t) c.name.size();
        const auto count = (std::uint32_t) c.samples.size();
        f.write (reinterpret_cast<const char*> (&nameLength), sizeof nameLength);
        f.write (c.name.data(), nameLength);
        f.write (reinterpret_cast<const char*> (&count), sizeof count);
        f.write (reinterpret_cast<const char*> (c.samples.data()), (std::streamsize) (count * sizeof (double)));
    }
}

std::map<std::string, std::vector<double>> readRenders()
{
    std::map<std::string, std::vector<double>> stored;
    std::ifstream f (rendersFile().getFullPathName().toStdString(), std::ios::binary);
    std::uint32_t nameLength = 0, count = 0;
    while (f.read (reinterpret_cast<char*> (&nameLength), sizeof nameLength))
    {
        std::string name (nameLength, '\0');
        f.read (name.data(), nameLength);
        f.read (reinterpret_cast<char*> (&count), sizeof count);
        std::vector<double> samples (count);
        f.read (reinterpret_cast<char*> (samples.data()), (std::streamsize) (count * sizeof (double)));
        if (! f)
            break;
        stored[name] = std::move (samples);
    }
    return stored;
}
} // namespace

TEST (ChainAccuracy, MatchesStoredPerSampleRenders)
{
    const auto cases = renderAll();

    if (std::getenv ("Q738_WRITE_CHAIN_RENDERS") != nullptr)
    {
        writeRenders (cases);
        GTEST_SKIP() << "renders written to " << rendersFile().getFullPathName();
    }

    const auto stored = readRenders();
    ASSERT_FALSE (stored.empty()) << "no stored renders at " << rendersFile().getFullPathName();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto it = stored.find (c.name);
        ASSERT_NE (it, stored.end());
        ASSERT_EQ (it->second.size(), c.samples.size());

        double maxDeviation = 0.0, maxLevel = 0.0;
        size_t worst = 0;
        for (size_t i = 0; i < c.samples.size(); ++i)
        {
            const auto d = std::abs (c.samples[i] - it->second[i]);
            ASSERT_TRUE (std::isfinite (c.samples[i])) << "sample " << i;
            if (d > maxDeviation)
            {
                maxDeviation = d;
                worst = i;
            }
            maxLevel = std::max (maxLevel, std::abs (it->second[i]));
        }

        // The renders must carry signal for the comparison to mean anything.
        EXPECT_GT (maxLevel, 0.1);
        EXPECT_LE (maxDeviation, c.bound) << "worst at sample " << worst;
        std::printf ("[ deviation ] %-28s %.3g\n", c.name.c_str(), maxDeviation);
    }
}
