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

#include "ChainModel.h"
#include "dsp/ShaperLanes.h"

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
using namespace chainmodel;

constexpr int renderLength = 3000;
// Odd lengths on purpose: vector paths must handle every remainder.
constexpr int blockPattern[] = { 512, 7, 1, 300, 513, 64, 3 };
const double plus24dB = std::pow (10.0, 24.0 / 20.0);

// clang-format off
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
// clang-format on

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
        juce::AudioBuffer<double> buffer (s.numChannels, n), dry (s.numChannels, n);
        for (int ch = 0; ch < s.numChannels; ++ch)
            buffer.copyFrom (ch, 0, input[(size_t) ch].data() + start, n);
        model.process (buffer, dry);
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

void expectWithinBounds (const std::vector<Case>& cases)
{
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

// Restores the widest shaper passes however the test ends.
struct NarrowLanes
{
    NarrowLanes() { shaperlanes::allowWideLanes (false); }
    ~NarrowLanes() { shaperlanes::allowWideLanes (true); }
};
} // namespace

TEST (ChainAccuracy, MatchesStoredPerSampleRenders)
{
    const auto cases = renderAll();

    if (std::getenv ("Q738_WRITE_CHAIN_RENDERS") != nullptr)
    {
        writeRenders (cases);
        GTEST_SKIP() << "renders written to " << rendersFile().getFullPathName();
    }

    expectWithinBounds (cases);
}

// The two-lane passes, which run where the processor lacks AVX2 and FMA.
TEST (ChainAccuracy, TwoLanePassesMatchStoredRendersToo)
{
    const NarrowLanes narrow;
    expectWithinBounds (renderAll());
}
