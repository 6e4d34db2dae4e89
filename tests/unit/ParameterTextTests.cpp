// What a host shows of each parameter and what it reads back from a typed
// text: the host's generic view, an automation lane or a value field types
// the shown text (or the user's own) into getValueForText.

#include <gtest/gtest.h>

#include "Identifiers.h"
#include "PluginProcessor.h"

#include <cmath>

namespace
{
juce::RangedAudioParameter& param (PluginProcessor& p, const juce::String& id)
{
    auto* rp = p.apvts.getParameter (id);
    EXPECT_NE (rp, nullptr) << id;
    return *rp;
}

void setPlain (PluginProcessor& p, const juce::String& id, float value)
{
    auto& rp = param (p, id);
    rp.setValueNotifyingHost (rp.convertTo0to1 (value));
}

// Every legal value of a parameter, in its own units, from the bottom of its
// range to the top.
std::vector<float> everyLegalValue (const juce::RangedAudioParameter& rp)
{
    const auto& range = rp.getNormalisableRange();
    const int steps = juce::roundToInt ((range.end - range.start) / range.interval);
    std::vector<float> values;
    for (int k = 0; k <= steps; ++k)
        values.push_back (range.snapToLegalValue (range.start + (float) k * range.interval));
    return values;
}

// The share of shown texts that, typed back, land where that text shows:
// how many did not, and the first one that did not.
struct ReadBack
{
    int tried = 0, failed = 0;
    juce::String firstFailure;
};

ReadBack typeEveryShownTextBack (juce::RangedAudioParameter& rp)
{
    // Before each text is typed, the parameter sits at whichever end of its
    // range shows another text, so that a text that is not read at all (and
    // leaves the parameter where it is) can never pass.
    const auto bottomText = rp.getText (0.0f, 0);
    ReadBack result;
    for (const float v : everyLegalValue (rp))
    {
        const auto shown = rp.getText (rp.convertTo0to1 (v), 0);
        rp.setValueNotifyingHost (shown == bottomText ? 1.0f : 0.0f);

        const auto readBack = rp.getText (rp.getValueForText (shown), 0);
        ++result.tried;
        if (readBack != shown)
        {
            if (result.failed++ == 0)
                result.firstFailure = "\"" + shown + "\" (at " + juce::String (v) + ") -> \"" + readBack + "\"";
        }
    }
    return result;
}
} // namespace

TEST (ParameterText, EveryShownTextOfEveryParameterReadsBackToItself)
{
    PluginProcessor p;
    const juce::String stepSwitches[] = { ids::lbstp, ids::lmbstp, ids::mhbstp, ids::hbstp };

    // The band gains show two decimals while their step switch is off: both.
    for (const bool stepsOn : { true, false })
    {
        for (const auto& id : stepSwitches)
            setPlain (p, id, stepsOn ? 1.0f : 0.0f);

        int failedParameters = 0;
        for (const auto& id : p.parameterIds)
        {
            if (! stepsOn && ! id.contains ("gain"))
                continue;

            auto& rp = param (p, id);
            const auto before = rp.getValue();
            const auto result = typeEveryShownTextBack (rp);
            rp.setValueNotifyingHost (before);

            EXPECT_GT (result.tried, 1) << id;
            EXPECT_EQ (result.failed, 0) << rp.getName (64) << " (" << id << "), step switches "
                                         << (stepsOn ? "on" : "off") << ": " << result.failed << " of "
                                         << result.tried << " texts, first " << result.firstFailure;
            failedParameters += result.failed > 0 ? 1 : 0;
        }
        EXPECT_EQ (failedParameters, 0) << "parameters whose shown texts do not read back";
    }
}

TEST (ParameterText, TypedFormsLandWhereTheySay)
{
    // clang-format off
    struct Case { const juce::String& id; const char* typed; const char* shows; };
    const Case cases[] = {
        // A number reads in the unit it is shown in, with or without the shown suffix.
        { ids::eq3freq, "1.5K", "1.5K" },     { ids::eq3freq, "1.5k", "1.5K" },
        { ids::eq3freq, "1500", "1.5K" },     { ids::eq3freq, "1500 Hz", "1.5K" },
        { ids::eq3freq, "1.5 kHz", "1.5K" },  { ids::eq3freq, " 1.5KHZ ", "1.5K" },
        { ids::eq3freq, "1.0K", "1.0K" },     { ids::eq4freq, "2.6K", "2.6K" },
        { ids::eq4freq, "2500", "2.5K" },     { ids::eq4freq, "2.5K", "2.5K" },
        { ids::eq2freq, "999", "999" },       { ids::eq2freq, "1K", "1.0K" },
        { ids::eq1freq, "150hz", "150" },     { ids::eq1freq, "1e2", "100" },
        { ids::lsfreq, "1.01K", "1.01K" },    { ids::lsfreq, "1500", "1.50K" },
        { ids::hsfreq, "1.14K", "1.14K" },    { ids::hsfreq, "10 kHz", "10.00K" },
        { ids::outgain, "-3", "-3.0dB" },     { ids::outgain, "-3dB", "-3.0dB" },
        { ids::outgain, "-3.0 dB", "-3.0dB" }, { ids::outgain, "+2.5DB", "2.5dB" },
        { ids::mix, "50", "50%D" },           { ids::mix, "50%", "50%D" },
        { ids::mix, "50%D", "50%D" },         { ids::mix, "50 %d", "50%D" },
        { ids::eq1gain, "-3.27", "-3.3" },    { ids::eq1gain, "-3dB", "-3.0" },
        { ids::voicing, "-12.3", "-12.3" },   { ids::voicing, "50", "50.0" },
        { ids::trgain, "0.5", "0.50" },       { ids::lsgain, "-0.25", "-0.25" },

        // The filter steps: the step whose shown frequency is nearest; only "OFF" is off.
        { ids::hpf, "100", "90" },            { ids::hpf, "125", "125" },
        { ids::hpf, "20", "20" },             { ids::hpf, "0", "20" },
        { ids::hpf, "1000", "400" },          { ids::hpf, "0.1K", "90" },
        { ids::hpf, "OFF", "OFF" },           { ids::hpf, "off", "OFF" },
        { ids::lpf, "5K", "5K" },             { ids::lpf, "800", "800" },
        { ids::lpf, "3500 Hz", "3.5K" },      { ids::lpf, "30K", "20K" },
        { ids::lpf, "20000", "20K" },         { ids::lpf, "Off", "OFF" },

        // Named values in any case; the switches still take numbers.
        { ids::bypass, "ON", "ON" },          { ids::bypass, "on", "ON" },
        { ids::bypass, "1", "ON" },           { ids::bypass, "-2", "ON" },
        { ids::os, "ON", "ON" },              { ids::eq1act, "OFF", "OFF" },
        { ids::eq1act, "0", "OFF" },          { ids::eq1act, "off", "OFF" },
        { ids::lsactv, "HS OFF", "HS OFF" },  { ids::lsactv, "hs on", "HS ON" },
        { ids::hsactv, "hs off", "HS OFF" },  { ids::hsactv, "1", "HS ON" },
        { ids::hpfpos, "pre hammer", "Pre Hammer" }, { ids::hpfpos, "Post Hammer", "Post Hammer" },
        { ids::lbtype, "Punchx2", "Punchx2" }, { ids::lbtype, "peak", "Peak" },
        { ids::hbtype, "PUNCHX1", "Punchx1" }, { ids::mhbtype, "1", "Punchx2" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        PluginProcessor p;
        auto& rp = param (p, c.id);
        // Start from whichever end shows another text than the expected one.
        rp.setValueNotifyingHost (rp.getText (0.0f, 0) == c.shows ? 1.0f : 0.0f);
        EXPECT_EQ (rp.getText (rp.getValueForText (c.typed), 0), juce::String (c.shows))
            << rp.getName (64) << ": \"" << c.typed << "\"";
    }
}

TEST (ParameterText, TextWithNoReadingLeavesTheParameterWhereItIs)
{
    PluginProcessor p;
    // clang-format off
    struct Case { const juce::String& id; float at; };
    const Case cases[] = { { ids::mix, 37.0f }, { ids::eq1freq, 150.0f }, { ids::eq3freq, 4000.0f },
                           { ids::outgain, 4.5f }, { ids::voicing, -20.0f }, { ids::hpf, 8.0f },
                           { ids::lpf, 3.0f }, { ids::lbtype, 1.0f }, { ids::bypass, 1.0f },
                           { ids::eq1act, 0.0f }, { ids::lsactv, 0.0f }, { ids::hpfpos, 0.0f } };
    // clang-format on
    const char* noReading[] = { "", "   ", "abc", "nan", "-NaN", "inf", "K", "dB", "12 apples", "ONN",
                                "1.5KK", "--3", "1e999", "1e39", "HS", "Punch", "Hammer" };

    for (const auto& c : cases)
    {
        auto& rp = param (p, c.id);
        setPlain (p, c.id, c.at);
        const auto at = rp.getValue();
        for (const char* text : noReading)
        {
            const auto typed = rp.getValueForText (text);
            EXPECT_TRUE (std::isfinite (typed)) << c.id << " \"" << text << "\"";
            EXPECT_EQ (typed, at) << rp.getName (64) << ": \"" << text << "\"";
        }
    }
}
