#include "ParameterText.h"
#include "StepTables.h"

namespace paramtext
{
juce::String fixed (float x, int decimals) { return juce::String (x, decimals); }

// clang-format off
juce::String blank (float)         { return " "; }
juce::String onOff (float v)       { return v > 0.5f ? "ON" : "OFF"; }
juce::String shelfSwitch (float v) { return v > 0.5f ? "HS ON" : "HS OFF"; }
juce::String hpfPosition (float v) { return v > 0.5f ? "Post Hammer" : "Pre Hammer"; }
// clang-format on

juce::String bandFrequency (float v)
{
    return v >= 1000.0f ? fixed (v / 1000.0f, 1) + "K" : fixed (v, 0);
}

juce::String shelfFrequency (float v)
{
    return v >= 1000.0f ? fixed (v / 1000.0f, 2) + "K" : fixed (v, 0);
}

// clang-format off
juce::String bandGain (float v, bool stepSwitchOn) { return fixed (v, stepSwitchOn ? 1 : 2); }
juce::String oneDecimal (float v)  { return fixed (v, 1); }
juce::String twoDecimals (float v) { return fixed (v, 2); }
juce::String decibels (float v)    { return fixed (v, 1) + "dB"; }
juce::String percentDry (float v)  { return fixed (v, 0) + "%D"; }
// clang-format on

juce::String bandType (float v)
{
    if (juce::exactlyEqual (v, 0.0f)) return "Punchx1";
    if (juce::exactlyEqual (v, 1.0f)) return "Punchx2";
    return "Peak";
}

namespace
{
juce::String stepText (const juce::StringArray& table, float v)
{
    // Only ever called with values inside the range; clamp so that a stray
    // value cannot index outside the table.
    const auto index = juce::jlimit (0, table.size() - 1, static_cast<int> (v));
    return table[index];
}
} // namespace

juce::String hpStep (float v) { return stepText (tables::hpText(), v); }
juce::String lpStep (float v) { return stepText (tables::lpText(), v); }

TextFunction textFunction (params::Text style)
{
    using params::Text;
    // clang-format off
    switch (style)
    {
        case Text::blank:          return blank;
        case Text::onOff:          return onOff;
        case Text::shelfSwitch:    return shelfSwitch;
        case Text::hpfPosition:    return hpfPosition;
        case Text::bandFrequency:  return bandFrequency;
        case Text::shelfFrequency: return shelfFrequency;
        case Text::bandGain:       return oneDecimal;
        case Text::oneDecimal:     return oneDecimal;
        case Text::twoDecimals:    return twoDecimals;
        case Text::decibels:       return decibels;
        case Text::percentDry:     return percentDry;
        case Text::bandType:       return bandType;
        case Text::hpStep:         return hpStep;
        case Text::lpStep:         return lpStep;
    }
    // clang-format on
    return blank;
}

float textToValue (const juce::String& text) { return text.getFloatValue(); }
} // namespace paramtext
