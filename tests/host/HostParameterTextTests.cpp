// The parameter texts as a host meets them through the built VST3: the text
// it shows (getParamStringByValue) and the value it reads from a typed text
// (getParamValueByString), as in a generic view, an automation lane or a
// value field.

#include <gtest/gtest.h>

#include <juce_audio_processors/juce_audio_processors.h>

#include "HostTestSupport.h"

namespace
{
constexpr int numParameters = 41;

class HostParameterText : public ::testing::Test
{
protected:
    void SetUp() override
    {
        juce::PluginDescription description;
        ASSERT_TRUE (hosttest::scanBuiltBundle (formatManager, description)) << "bundle: " << hosttest::bundlePath();

        juce::String error;
        instance = formatManager.createPluginInstance (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
        ASSERT_GE (instance->getParameters().size(), numParameters);
    }

    void TearDown() override { instance.reset(); }

    juce::AudioProcessorParameter& parameterNamed (const juce::String& name)
    {
        if (auto* param = hosttest::parameterNamed (*instance, name))
            return *param;
        ADD_FAILURE() << "no parameter " << name;
        return *instance->getParameters()[0];
    }

    // The host sets the parameter to whichever end of its range shows
    // another text, so that a typed text that the plug-in does not read (and
    // that leaves the parameter where it is) never lands on the text by luck.
    static void moveAwayFrom (juce::AudioProcessorParameter& param, const juce::String& text)
    {
        param.setValue (param.getText (0.0f, 1024) == text ? 1.0f : 0.0f);
    }

    juce::AudioPluginFormatManager formatManager;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (HostParameterText, EveryShownTextTypedBackShowsItself)
{
    // Positions across the whole range: every step of the stepped parameters
    // and a dense sweep of the continuous ones. Twice: the band gains show two
    // decimals while their step switch is off.
    constexpr int positions = 4000;
    const char* stepSwitches[] = { "LB Step SW", "LMB Step SW", "HMB Step SW", "HB Step SW" };

    for (const bool stepsOn : { true, false })
    {
        for (const char* name : stepSwitches)
            parameterNamed (name).setValue (stepsOn ? 1.0f : 0.0f);

        int failedParameters = 0;
        for (int p = 0; p < numParameters; ++p)
        {
            auto& param = *instance->getParameters()[p];
            const auto name = param.getName (100);
            if (! stepsOn && ! name.endsWith ("Gain"))
                continue;

            const auto before = param.getValue();
            int failed = 0;
            juce::String firstFailure;
            for (int i = 0; i <= positions; ++i)
            {
                const auto shown = param.getText ((float) i / (float) positions, 1024);
                moveAwayFrom (param, shown);
                const auto readBack = param.getText (param.getValueForText (shown), 1024);
                if (readBack != shown && failed++ == 0)
                    firstFailure = "\"" + shown + "\" -> \"" + readBack + "\"";
            }
            param.setValue (before);

            EXPECT_EQ (failed, 0) << name << ", step switches " << (stepsOn ? "on" : "off") << ": " << failed
                                  << " of " << positions + 1 << " positions, first " << firstFailure;
            failedParameters += failed > 0 ? 1 : 0;
        }
        EXPECT_EQ (failedParameters, 0) << "parameters whose shown texts do not read back";
    }
}

TEST_F (HostParameterText, TypedFormsLandWhereTheySay)
{
    // clang-format off
    struct Case { const char* parameter; const char* typed; const char* shows; };
    const Case cases[] = {
        { "HMB Freq", "1.5K", "1.5K" },   { "HMB Freq", "1500", "1.5K" },  { "HMB Freq", "1.5 kHz", "1.5K" },
        { "HMB Freq", "1500 Hz", "1.5K" }, { "HMB Freq", "1.5k", "1.5K" }, { "HB Freq", "2.6K", "2.6K" },
        { "LS Freq", "1.01K", "1.01K" },  { "HS Freq", "1.14K", "1.14K" },
        { "Main Out", "-3", "-3.0dB" },   { "Main Out", "-3dB", "-3.0dB" }, { "Main Out", "-3.0 dB", "-3.0dB" },
        { "HP Freq", "100", "90" },       { "HP Freq", "125", "125" },     { "HP Freq", "OFF", "OFF" },
        { "HP Freq", "20", "20" },        { "LP Freq", "5K", "5K" },       { "LP Freq", "800", "800" },
        { "LP Freq", "off", "OFF" },      { "Bypass", "on", "ON" },        { "Bypass", "1", "ON" },
        { "LS SW", "HS ON", "HS ON" },    { "HPF Pos", "post hammer", "Post Hammer" },
        { "LB Type", "Punchx2", "Punchx2" }, { "HB Type", "peak", "Peak" }, { "Mix", "50%D", "50%D" },
    };
    // clang-format on

    for (const auto& c : cases)
    {
        auto& param = parameterNamed (c.parameter);
        moveAwayFrom (param, c.shows);
        EXPECT_EQ (param.getText (param.getValueForText (c.typed), 1024), juce::String (c.shows))
            << c.parameter << ": \"" << c.typed << "\"";
    }

    // Text that holds no reading leaves the parameter where it is.
    for (const char* name : { "Mix", "HP Freq", "LB Freq", "Bypass", "LB Type" })
    {
        auto& param = parameterNamed (name);
        param.setValue (1.0f);
        for (const char* text : { "abc", "", "nan", "K" })
            EXPECT_EQ (param.getValueForText (text), param.getValue()) << name << ": \"" << text << "\"";
    }
}
