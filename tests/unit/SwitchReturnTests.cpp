#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Identifiers.h"
#include "ParameterTable.h"
#include "PluginProcessor.h"

// A stage that a switch takes out of the path and later puts back must take
// up the settings of the moment it returns: nothing it held from before may
// reach the output. Each case runs a host-style sequence (changes between
// blocks, on the processing thread) with a -12 dBFS sine throughout and
// compares the loudest block after the return with the static settings on
// either side of the sequence.

namespace
{
constexpr double sineFrequency = 997.0;
constexpr float sineLevel = 0.25119f; // -12 dBFS

struct HostRun
{
    HostRun (double rate, int blockSize) : sampleRate (rate), block (blockSize), buffer (2, blockSize)
    {
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);
    }

    // What the VST3 wrapper does with a host's change: the parameter, then its listeners.
    void set (const juce::String& id, float normalised)
    {
        auto* param = p.apvts.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (normalised);
    }

    void setPlain (const juce::String& id, float plain)
    {
        auto* param = p.apvts.getParameter (id);
        ASSERT_NE (param, nullptr) << id;
        param->setValueNotifyingHost (param->convertTo0to1 (plain));
    }

    // Runs `blocks` blocks; returns the loudest sample of the loudest one.
    double run (int blocks)
    {
        double peak = 0.0;
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < block; ++i, ++sampleIndex)
            {
                const auto x = sineLevel * (float) std::sin (juce::MathConstants<double>::twoPi * sineFrequency
                                                             * (double) sampleIndex / sampleRate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            if (hostBypass)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                peak = std::max (peak, (double) buffer.getMagnitude (ch, 0, block));
        }
        return peak;
    }

    PluginProcessor p;
    double sampleRate;
    int block;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
    juce::int64 sampleIndex = 0;
    bool hostBypass = false;
};

// The static peak of a setting: the loudest block once the chain has settled.
double staticPeak (double rate, int blockSize, const std::function<void (HostRun&)>& setting)
{
    HostRun run (rate, blockSize);
    setting (run);
    run.run ((int) (rate / blockSize)); // one second to settle
    return run.run ((int) (0.5 * rate / blockSize));
}
// One way of taking a stage or path out of the signal and putting it back.
struct PathSwitch
{
    const char* name;
    const char* baseName;   // switches with the same base share its static figures
    std::function<void (HostRun&)> base, out, in;
};

void hammerAndOs (HostRun& r)
{
    r.set (ids::hammeractv, 1.0f);
    r.set (ids::os, 1.0f);
}

void hammerOnly (HostRun& r)
{
    r.set (ids::hammeractv, 1.0f);
}

std::function<void (HostRun&)> setTo (const juce::String& id, float normalised)
{
    return [id, normalised] (HostRun& r) { r.set (id, normalised); };
}

std::function<void (HostRun&)> flagTo (const juce::String& id, int active)
{
    return [id, active] (HostRun& r) { r.p.setControlActive (id, active); };
}

const PathSwitch pathSwitches[] = {
    { "OS", "Hammer+OS", hammerAndOs, setTo (ids::os, 0.0f), setTo (ids::os, 1.0f) },
    { "HammerWithoutOS", "Hammer", hammerOnly, setTo (ids::hammeractv, 0.0f), setTo (ids::hammeractv, 1.0f) },
    { "HammerWithOS", "Hammer+OS", hammerAndOs, setTo (ids::hammeractv, 0.0f), setTo (ids::hammeractv, 1.0f) },
    { "Bypass", "Hammer+OS", hammerAndOs, setTo (ids::bypass, 1.0f), setTo (ids::bypass, 0.0f) },
    { "HostBypass", "Hammer+OS", hammerAndOs, [] (HostRun& r) { r.hostBypass = true; }, [] (HostRun& r) { r.hostBypass = false; } },
    { "VoicingFlagWithOS", "Hammer+OS", hammerAndOs, flagTo (ids::voicing, 0), flagTo (ids::voicing, 1) },
    { "VoicingFlagWithoutOS", "Hammer", hammerOnly, flagTo (ids::voicing, 0), flagTo (ids::voicing, 1) },
    { "TremorFlag", "Hammer+OS", hammerAndOs, flagTo (ids::trgain, 0), flagTo (ids::trgain, 1) },
    { "LowShelfSwitch", "Hammer+OS", hammerAndOs, setTo (ids::lsactv, 0.0f), setTo (ids::lsactv, 1.0f) },
    { "HighShelfSwitch", "Hammer+OS", hammerAndOs, setTo (ids::hsactv, 0.0f), setTo (ids::hsactv, 1.0f) },
    { "HighPassSwitch", "Hammer+OS", hammerAndOs, setTo (ids::hpactv, 0.0f), setTo (ids::hpactv, 1.0f) },
    { "LowPassSwitch", "Hammer+OS+LP", [] (HostRun& r) { hammerAndOs (r); r.set (ids::lpactv, 1.0f); },
      setTo (ids::lpactv, 0.0f), setTo (ids::lpactv, 1.0f) },
};

// A parameter moved while the stage is out: Voicing at -100, 0 and +100, and
// every continuous parameter at both ends of its range.
struct Change
{
    juce::String id;
    float normalised;
};

std::vector<Change> changesWhileOut()
{
    std::vector<Change> changes { { ids::voicing, 0.0f }, { ids::voicing, 0.5f }, { ids::voicing, 1.0f } };
    for (const auto& row : params::table)
    {
        if (row.kind != params::Kind::number || *row.id == ids::voicing)
            continue;
        if (row.text == params::Text::hpStep || row.text == params::Text::lpStep || row.text == params::Text::bandType)
            continue;
        changes.push_back ({ *row.id, 0.0f });
        changes.push_back ({ *row.id, 1.0f });
    }
    return changes;
}

// The sequence: the switch takes the stage out at block 8, the parameter
// moves at block 24, the stage comes back at block 72; the loudest block of
// the 48 after that counts. Without a switch the same change is made with the
// stage in (the parameter's own glide); without a change the stage only goes
// out and comes back (the switch's own step).
constexpr int outAt = 8, changeAt = 24, backAt = 72, watched = 48;

double peakAfterReturn (const PathSwitch& sw, const Change* change, bool switchOut, double rate, int blockSize)
{
    HostRun r (rate, blockSize);
    sw.base (r);
    r.run (outAt);
    if (switchOut)
        sw.out (r);
    r.run (changeAt - outAt);
    if (change != nullptr)
        r.set (change->id, change->normalised);
    r.run (backAt - changeAt);
    if (switchOut)
        sw.in (r);
    return r.run (watched);
}

// The static peak with the change made and the peak of the change's own glide,
// kept for the other switches on the same base when the tests share a process.
std::pair<double, double> settledFigures (const PathSwitch& sw, const Change& change, double rate, int blockSize)
{
    static std::map<std::string, std::pair<double, double>> known;
    const auto key = std::string (sw.baseName) + " " + change.id.toStdString() + " " + std::to_string (change.normalised);
    if (const auto it = known.find (key); it != known.end())
        return it->second;

    const double after = staticPeak (rate, blockSize, [&] (HostRun& r) { sw.base (r); r.set (change.id, change.normalised); });
    const double glide = peakAfterReturn (sw, &change, false, rate, blockSize);
    return known[key] = { after, glide };
}

void PrintTo (const PathSwitch& sw, std::ostream* os)
{
    *os << sw.name;
}
} // namespace

class SwitchReturn : public ::testing::TestWithParam<PathSwitch>
{
};

TEST_P (SwitchReturn, NoBlockAfterTheReturnIsLouderThanTheSettingsEitherSide)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    const auto& sw = GetParam();

    // A switch changes the path at once, so its own step may stand out a
    // little; it stays within 3 dB of the static level.
    const double before = staticPeak (rate, blockSize, sw.base);
    const double plainReturn = peakAfterReturn (sw, nullptr, true, rate, blockSize);
    EXPECT_LE (plainReturn, 1.413 * before) << "static " << before;

    double worst = 0.0;
    for (const auto& change : changesWhileOut())
    {
        SCOPED_TRACE (change.id.toStdString() + " at " + std::to_string (change.normalised));
        const auto [after, glide] = settledFigures (sw, change, rate, blockSize);
        const double returned = peakAfterReturn (sw, &change, true, rate, blockSize);

        // What the stage held from before the change never adds to that:
        // within 1.5 dB of the louder static setting or the parameter's own
        // glide, raised by the switch's own step. (A stage that starts afresh
        // rings a little more at its onset behind a boosted band than the
        // step at the base setting; what it held from before gave 18 to 42 dB.)
        const double reference = std::max ({ before, after, glide }) * std::max (1.0, plainReturn / before);
        worst = std::max (worst, returned / reference);
        EXPECT_LE (returned, 1.189 * reference)
            << "before " << before << ", after " << after << ", glide " << glide << ", plain return " << plainReturn;
    }
    RecordProperty ("worstRatioDb", juce::String (juce::Decibels::gainToDecibels (worst), 2).toStdString());
}

INSTANTIATE_TEST_SUITE_P (PathSwitches, SwitchReturn, ::testing::ValuesIn (pathSwitches),
                          [] (const auto& info) { return std::string (info.param.name); });

// The sequences as a host found them, at the rates and block sizes it used:
// a stage goes out at block 8, Voicing goes to -78 at block 136 and the stage
// comes back at block 312. Every block before the return peaks at 0.34 at
// most; the return adds nothing to that.
TEST (SwitchReturnSequence, OsOrHammerBackAfterVoicingWentDownStaysAtTheStaticLevel)
{
    struct Sequence
    {
        const char* name;
        bool os;
        juce::String switched;
    };
    const Sequence sequences[] = { { "OS", true, ids::os }, { "Hammer", false, ids::hammeractv } };

    for (const auto& sequence : sequences)
        for (const auto& [rate, blockSize] : { std::pair { 48000.0, 512 }, { 44100.0, 256 }, { 48000.0, 64 }, { 96000.0, 512 } })
        {
            SCOPED_TRACE (std::string (sequence.name) + ", " + std::to_string (rate) + " Hz, " + std::to_string (blockSize));
            const int scale = 512 / blockSize;
            HostRun r (rate, blockSize);
            r.set (ids::hammeractv, 1.0f);
            r.set (ids::os, sequence.os ? 1.0f : 0.0f);
            double peak = r.run (8 * scale);
            r.set (sequence.switched, 0.0f);
            peak = std::max (peak, r.run (128 * scale));
            r.set (ids::voicing, 0.108f);
            peak = std::max (peak, r.run (176 * scale));
            r.set (sequence.switched, 1.0f);
            const double afterReturn = r.run (128 * scale);
            EXPECT_LE (afterReturn, 0.4) << "peak before the return " << peak;
        }
}

// A host that automates everything at once, a new random value for every
// parameter before every block, for 30 s, stays within twice the loudest
// static setting (every boost at its maximum, which peaks at about 3.9 here).
// Before the returning stages took up the present settings, this peaked at 50.
TEST (SwitchReturnSequence, RandomAutomationOfEveryParameterStaysNearTheLoudestStaticSetting)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    HostRun r (rate, blockSize);
    juce::Random random (738);

    double peak = 0.0;
    for (int block = 0; block < 30 * 48000 / blockSize; ++block)
    {
        for (const auto& id : r.p.parameterIds)
            r.set (id, random.nextFloat());
        peak = std::max (peak, r.run (1));
    }
    RecordProperty ("peak", juce::String (peak, 2).toStdString());
    EXPECT_LE (peak, 8.0);
}
