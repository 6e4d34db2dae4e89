/*
 * Holds the processor's parameters against a table written out by hand: order, ids, kinds, ranges,
 * defaults and the texts shown for chosen values. The table is walked by index beside the
 * processor's own list, so the order of its rows is part of what is tested. Text checks turn a
 * plain value into a normalised one and ask the parameter for its text, without moving the
 * parameter. Band gain texts also depend on the step switches, so the test that moves a switch
 * puts it back before it goes on to the next band.
 */
#include <gtest/gtest.h>

#include "Identifiers.h"
#include "ParameterText.h"
#include "PluginProcessor.h"
#include "ProcessorTestAccess.h"

namespace
{
// One row per parameter, in layout order. For a switch the range columns are filled in but not
// compared; its id, name, kind and default are. A new parameter needs a row at its own place,
// because a shift by one makes all later rows fail.
struct ParamCase
{
    const char* id;
    const char* name;
    bool isSwitch;
    float minimum, maximum, interval, skew, defaultValue;
};

// The parameter table, written out independently of the layout code.
const ParamCase paramCases[] = {
    { "ov_q738_infodump_btn", "Dump Info", true, 0, 1, 1, 1, 0 },
    { "ov_q738_bypass_btn", "Bypass", true, 0, 1, 1, 1, 0 },
    { "ov_q738_pol_btn", "Polarity", true, 0, 1, 1, 1, 0 },
    { "ov_q738_os_btn", "OS", true, 0, 1, 1, 1, 0 },
    { "ov_q738_eq1act_btn", "LB SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_eq2act_btn", "LMB SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_eq3act_btn", "HMB SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_eq4act_btn", "HB SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_lbstp_btn", "LB Step SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_lmbstp_btn", "LMB Step SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_mhbstp_btn", "HMB Step SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_hbstp_btn", "HB Step SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_eq1freq_sldr", "LB Freq", false, 20, 420, 1, 0.4f, 20 },
    { "ov_q738_eq2freq_sldr", "LMB Freq", false, 70, 1000, 1, 0.5f, 70 },
    { "ov_q738_eq3freq_sldr", "HMB Freq", false, 800, 11500, 1, 0.65f, 800 },
    { "ov_q738_eq4freq_sldr", "HB Freq", false, 2500, 18500, 1, 0.7f, 2500 },
    { "ov_q738_eq1gain_sldr", "LB Gain", false, -12, 12, 0.01f, 1, 0 },
    { "ov_q738_eq2gain_sldr", "LMB Gain", false, -12, 12, 0.01f, 1, 0 },
    { "ov_q738_eq3gain_sldr", "HMB Gain", false, -12, 12, 0.01f, 1, 0 },
    { "ov_q738_eq4gain_sldr", "HB Gain", false, -12, 12, 0.01f, 1.05f, 0 },
    { "ov_q738_hammeractv_btn", "Hammer SW", true, 0, 1, 1, 1, 0 },
    { "ov_q738_voicing_sldr", "Voicing", false, -100, 100, 0.1f, 1, 0 },
    { "ov_q738_hpactv_btn", "HP SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_hpf_sldr", "HP Freq", false, 0, 12, 1, 1, 1 },
    { "ov_q738_lpactv_btn", "LP SW", true, 0, 1, 1, 1, 0 },
    { "ov_q738_lpf_btn", "LP Freq", false, 0, 8, 1, 1, 7 },
    { "ov_q738_trgain_btn", "Tremor Gain", false, 0, 1, 0.001f, 1, 0 },
    { "ov_q738_outgain_btn", "Main Out", false, -12, 12, 0.01f, 1, 0 },
    { "ov_q738_lbtype_sldr", "LB Type", false, 0, 2, 1, 1, 0 },
    { "ov_q738_lmbtype_sldr", "LMB Type", false, 0, 2, 1, 1, 0 },
    { "ov_q738_mhbtype_sldr", "HMB Type", false, 0, 2, 1, 1, 0 },
    { "ov_q738_hbtype_sldr", "HB Type", false, 0, 2, 1, 1, 0 },
    { "ov_q738_lsactv_btn", "LS SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_lsfreq_sldr", "LS Freq", false, 20, 5000, 1, 0.6f, 100 },
    { "ov_q738_lsfgain_sldr", "LS Gain", false, -0.5f, 1, 0.001f, 1, 0 },
    { "ov_q738_hsactv_btn", "HS SW", true, 0, 1, 1, 1, 1 },
    { "ov_q738_hsfreq_sldr", "HS Freq", false, 60, 18000, 1, 1, 10000 },
    { "ov_q738_lsgain_sldr", "HS Gain", false, -0.5f, 1, 0.001f, 1, 0 },
    { "ov_q738_mix_sldr", "Mix", false, 0, 100, 1, 1, 0 },
    { "ov_q738_dualmono_btn", "Dual Mono", true, 0, 1, 1, 1, 1 },
    { "ov_q738_hpfpos_btn", "HPF Pos", true, 0, 1, 1, 1, 1 },
};

juce::RangedAudioParameter& param (PluginProcessor& p, const juce::String& id)
{
    auto* rp = p.apvts.getParameter (id);
    EXPECT_NE (rp, nullptr) << id;
    return *rp;
}

// Takes the value in the parameter's own units. JUCE snaps it to the interval on the way to 0..1,
// so the text is that of the nearest legal value, and the parameter keeps the value it had.
juce::String textAt (PluginProcessor& p, const juce::String& id, float value)
{
    auto& rp = param (p, id);
    return rp.getText (rp.convertTo0to1 (value), 64);
}
} // namespace

TEST (Parameters, LayoutMatchesTheTableInOrder)
{
    PluginProcessor p;
    const auto& params = p.getParameters();
    // Both counts are asserted before the loop, since the index runs over the processor's list and
    // would read past the table if that list were longer.
    ASSERT_EQ (params.size(), (int) std::size (paramCases));
    ASSERT_EQ (internals (p).parameterIds.size(), (int) std::size (paramCases));

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& c = paramCases[i];
        SCOPED_TRACE (c.id);
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (params[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), juce::String (c.id));
        EXPECT_EQ (withId->getVersionHint(), 1);
        EXPECT_EQ (internals (p).parameterIds[i], juce::String (c.id));
        EXPECT_EQ (params[i]->getName (100), juce::String (c.name));
        EXPECT_EQ (params[i]->getLabel(), juce::String());
        EXPECT_EQ (params[i]->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_TRUE (params[i]->isAutomatable());
        EXPECT_FALSE (params[i]->isMetaParameter());

        if (c.isSwitch)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (params[i]), nullptr);
            // For a switch the normalised default, 0 or 1, is also the plain one, so it needs no
            // conversion. A float's default has to go back through its range first.
            EXPECT_EQ (params[i]->getDefaultValue(), c.defaultValue);
        }
        else
        {
            auto* f = dynamic_cast<juce::AudioParameterFloat*> (params[i]);
            ASSERT_NE (f, nullptr);
            const auto& r = f->getNormalisableRange();
            EXPECT_EQ (r.start, c.minimum);
            EXPECT_EQ (r.end, c.maximum);
            EXPECT_EQ (r.interval, c.interval);
            EXPECT_EQ (r.skew, c.skew);
            EXPECT_FALSE (r.symmetricSkew);
            // Limits, interval and skew are compared exactly because they are stored as given. The
            // default has been through the skew curve and back, which can cost the last digits,
            // hence the looser comparison.
            EXPECT_FLOAT_EQ (r.convertFrom0to1 (params[i]->getDefaultValue()), c.defaultValue);
        }
        // The stored value is in plain units, so one comparison serves switches and floats alike.
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (c.id)->load(), c.defaultValue);
    }
}

TEST (Parameters, BandFrequencyDefaultsBelowRangeResetToMinimum)
{
    PluginProcessor p;
    for (auto [id, minimum] : { std::pair { ids::eq1freq, 20.0f }, { ids::eq2freq, 70.0f },
                                { ids::eq3freq, 800.0f }, { ids::eq4freq, 2500.0f } })
    {
        auto& rp = param (p, id);
        EXPECT_EQ (rp.getDefaultValue(), 0.0f) << id;
        // Moving away first makes the reset a real change. Without it the check below would pass
        // on the value the processor started with, even if resetting did nothing.
        rp.setValueNotifyingHost (0.8f);
        rp.setValueNotifyingHost (rp.getDefaultValue());
        EXPECT_FLOAT_EQ (p.apvts.getRawParameterValue (id)->load(), minimum) << id;
        // The text is compared with the formatter's own result for the minimum, so this line tests
        // that the parameter uses that formatter; the literal texts are pinned in ValueTexts.
        EXPECT_EQ (rp.getCurrentValueAsText(), paramtext::bandFrequency (minimum)) << id;
    }
}

TEST (Parameters, ValueTexts)
{
    PluginProcessor p;
    struct TextCase { juce::String id; float value; const char* text; };
    // Band frequencies turn to K at 1000 with one decimal, so 2460 shows as 2.5K, while the shelf
    // frequencies show two, as in 1.00K. The hpf and lpf values are step numbers, not Hz: OFF is
    // the first step of hpf but the last of lpf. The type values count 0, 1, 2 for Punchx1,
    // Punchx2, Peak.
    const TextCase cases[] = {
        { ids::eq1freq, 20.0f, "20" },
        { ids::eq2freq, 999.0f, "999" },
        { ids::eq2freq, 1000.0f, "1.0K" },
        { ids::eq4freq, 18500.0f, "18.5K" },
        { ids::eq3freq, 2460.0f, "2.5K" },
        { ids::lsfreq, 100.0f, "100" },
        { ids::lsfreq, 1000.0f, "1.00K" },
        { ids::hsfreq, 10000.0f, "10.00K" },
        { ids::voicing, -12.3f, "-12.3" },
        { ids::voicing, 50.0f, "50.0" },
        { ids::outgain, -3.5f, "-3.5dB" },
        { ids::mix, 50.0f, "50%D" },
        { ids::trgain, 0.5f, "0.50" },
        { ids::lsgain, -0.25f, "-0.25" },
        { ids::hsgain, 1.0f, "1.00" },
        { ids::lbtype, 0.0f, "Punchx1" },
        { ids::lbtype, 1.0f, "Punchx2" },
        { ids::mhbtype, 2.0f, "Peak" },
        { ids::hpf, 0.0f, "OFF" },
        { ids::hpf, 1.0f, "20" },
        { ids::hpf, 12.0f, "400" },
        { ids::lpf, 7.0f, "20K" },
        { ids::lpf, 8.0f, "OFF" },
        { ids::lpf, 0.0f, "800" },
        { ids::bypass, 1.0f, "ON" },
        { ids::bypass, 0.0f, "OFF" },
        { ids::lsactv, 1.0f, "HS ON" },
        { ids::hsactv, 0.0f, "HS OFF" },
        { ids::hpfpos, 1.0f, "Post Hammer" },
        { ids::hpfpos, 0.0f, "Pre Hammer" },
        { ids::infodump, 1.0f, " " },
        { ids::infodump, 0.0f, " " },
    };
    for (const auto& c : cases)
        EXPECT_EQ (textAt (p, c.id, c.value), juce::String (c.text)) << c.id << " at " << c.value;

    // Defaults as the host shows them.
    EXPECT_EQ (param (p, ids::hpf).getCurrentValueAsText(), "20");
    // Step 7, one below the top step, which would read OFF.
    EXPECT_EQ (param (p, ids::lpf).getCurrentValueAsText(), "20K");
    EXPECT_EQ (param (p, ids::hpfpos).getCurrentValueAsText(), "Post Hammer");
}

TEST (Parameters, BandGainDecimalsFollowTheirOwnStepSwitch)
{
    PluginProcessor p;
    // clang-format off
    const std::pair<juce::String, juce::String> bands[] = {
        { ids::eq1gain, ids::lbstp }, { ids::eq2gain, ids::lmbstp },
        { ids::eq3gain, ids::mhbstp }, { ids::eq4gain, ids::hbstp } };
    // clang-format on

    for (const auto& [gain, step] : bands)
    {
        // The switches start on, where the gain shows one decimal: -3.27 becomes -3.3. Switching
        // off brings the second decimal back.
        EXPECT_EQ (textAt (p, gain, -3.27f), "-3.3") << gain;
        param (p, step).setValueNotifyingHost (0.0f);
        EXPECT_EQ (textAt (p, gain, -3.27f), "-3.27") << gain;
        // With one switch off, the other three gains must still show one decimal. This catches a
        // gain that looks at its neighbour's switch, or at one shared by all bands.
        for (const auto& [other, otherStep] : bands)
        {
            if (other == gain)
                continue;
            EXPECT_EQ (textAt (p, other, -3.27f), "-3.3") << other << " follows " << step;
        }
        // Back on before the next band, whose loop expects this gain to show one decimal again.
        param (p, step).setValueNotifyingHost (1.0f);
    }
}

TEST (Parameters, OtherIdentifierConstants)
{
    // The length is a constant apart from the text it measures: a dot, four characters and
    // "Preset" make 11. The two have to change together, because the length is used to cut the
    // extension off file names.
    EXPECT_EQ (ids::presetExtensionLength, 11);
    EXPECT_EQ (ids::presetExtension, ".Q738Preset");
    EXPECT_EQ (ids::productName, "Q738 Tavenu");
    // For these identifiers just the prefix and suffix are held, not the whole text.
    for (const auto* s : { &ids::eq1stpfreq, &ids::eq2stpfreq, &ids::eq3stpfreq, &ids::eq4stpfreq, &ids::txemutype, &ids::txemu })
        EXPECT_TRUE (s->startsWith ("ov_q738_") && s->endsWith ("_sldr")) << *s;
}
