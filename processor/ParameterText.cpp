#include "ParameterText.h"
#include "StepTables.h"

#include <cmath>
#include <iterator>
#include <limits>

namespace paramtext
{
namespace
{
// The units that the texts show, shared by the writers and the readers.
// clang-format off
const char* const kilo          = "K";
const char* const decibelUnit   = "dB";
const char* const percentDryUnit = "%D";
const char* const bandTypeNames[] = { "Punchx1", "Punchx2", "Peak" };
// clang-format on
} // namespace

juce::String fixed (float x, int decimals) { return juce::String (x, decimals); }

// clang-format off
juce::String blank (float)         { return " "; }
juce::String onOff (float v)       { return v > 0.5f ? "ON" : "OFF"; }
juce::String shelfSwitch (float v) { return v > 0.5f ? "HS ON" : "HS OFF"; }
juce::String hpfPosition (float v) { return v > 0.5f ? "Post Hammer" : "Pre Hammer"; }
// clang-format on

juce::String bandFrequency (float v)
{
    return v >= 1000.0f ? fixed (v / 1000.0f, 1) + kilo : fixed (v, 0);
}

juce::String shelfFrequency (float v)
{
    return v >= 1000.0f ? fixed (v / 1000.0f, 2) + kilo : fixed (v, 0);
}

// clang-format off
juce::String bandGain (float v, bool stepSwitchOn) { return fixed (v, stepSwitchOn ? 1 : 2); }
juce::String oneDecimal (float v)  { return fixed (v, 1); }
juce::String twoDecimals (float v) { return fixed (v, 2); }
juce::String decibels (float v)    { return fixed (v, 1) + decibelUnit; }
juce::String percentDry (float v)  { return fixed (v, 0) + percentDryUnit; }
// clang-format on

juce::String bandType (float v)
{
    if (juce::exactlyEqual (v, 0.0f)) return bandTypeNames[0];
    if (juce::exactlyEqual (v, 1.0f)) return bandTypeNames[1];
    return bandTypeNames[2];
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

//==============================================================================
namespace
{
// A unit that may follow a number, and what it multiplies the number by.
struct Unit
{
    const char* text;
    double factor;
};

// clang-format off
const Unit plainUnits[]      = { { "", 1.0 } };
const Unit frequencyUnits[]  = { { "", 1.0 }, { "Hz", 1.0 }, { kilo, 1000.0 }, { "kHz", 1000.0 } };
const Unit decibelUnits[]    = { { "", 1.0 }, { decibelUnit, 1.0 } };
const Unit percentDryUnits[] = { { "", 1.0 }, { "%", 1.0 }, { percentDryUnit, 1.0 } };
// clang-format on

bool isDigit (juce::juce_wchar c) { return c >= '0' && c <= '9'; }

// A decimal number (sign, digits, point, exponent) followed by one of the
// units and nothing else; white space around either part is ignored.
template <size_t numUnits>
std::optional<float> readNumber (const juce::String& typed, const Unit (&units)[numUnits])
{
    const auto text = typed.trim();
    const int length = text.length();
    int i = 0;

    const bool negative = i < length && text[i] == '-';
    if (i < length && (text[i] == '-' || text[i] == '+'))
        ++i;

    const int wholeStart = i;
    while (i < length && isDigit (text[i]))
        ++i;
    const int wholeDigits = i - wholeStart;

    int decimals = 0;
    if (i < length && text[i] == '.')
    {
        const int fractionStart = ++i;
        while (i < length && isDigit (text[i]))
            ++i;
        decimals = i - fractionStart;
    }

    if (wholeDigits == 0 && decimals == 0)
        return {};

    if (i < length && (text[i] == 'e' || text[i] == 'E'))
    {
        int j = i + 1;
        if (j < length && (text[j] == '-' || text[j] == '+'))
            ++j;
        const int exponentStart = j;
        while (j < length && isDigit (text[j]))
            ++j;
        if (j > exponentStart)
            i = j;
    }

    const auto unit = text.substring (i).trim();
    for (const auto& u : units)
    {
        if (! unit.equalsIgnoreCase (u.text))
            continue;

        double value = text.substring (0, i).getDoubleValue() * u.factor;

        // "-0.0" is what a fixed-decimal text shows for a small negative
        // value: it reads as a quarter of its last place below zero, which
        // rounds to it again, where a plain 0 would show "0.0".
        if (negative && juce::exactlyEqual (value, 0.0) && decimals > 0)
            value = -0.25 * std::pow (10.0, -decimals);

        if (! (std::abs (value) <= (double) std::numeric_limits<float>::max()))
            return {};
        return static_cast<float> (value);
    }
    return {};
}

// A named value typed in any case, with or without its spaces.
bool sameName (const juce::String& typed, const juce::String& name)
{
    const auto squeeze = [] (const juce::String& s) { return s.removeCharacters (" \t"); };
    return squeeze (typed).equalsIgnoreCase (squeeze (name));
}

std::optional<float> readSwitch (TextFunction shows, const juce::String& text)
{
    // Texts that show both states alike name neither.
    if (shows (1.0f) != shows (0.0f))
        for (const float v : { 1.0f, 0.0f })
            if (sameName (text, shows (v)))
                return v;

    if (const auto number = readNumber (text, plainUnits))
        return juce::exactlyEqual (*number, 0.0f) ? 0.0f : 1.0f;
    return {};
}

std::optional<float> readBandType (const juce::String& text)
{
    for (int i = 0; i < (int) std::size (bandTypeNames); ++i)
        if (sameName (text, bandTypeNames[i]))
            return (float) i;
    return readNumber (text, plainUnits);
}

// The step whose text is typed, or else the step whose shown frequency lies
// nearest to a typed frequency (the first of two as near). The step texts
// that hold no frequency ("OFF") are picked by name only.
std::optional<float> readStep (const juce::StringArray& stepTexts, const juce::String& text)
{
    for (int i = 0; i < stepTexts.size(); ++i)
        if (sameName (text, stepTexts[i]))
            return (float) i;

    const auto typed = readNumber (text, frequencyUnits);
    if (! typed)
        return {};

    std::optional<int> nearest;
    float nearestDistance = 0.0f;
    for (int i = 0; i < stepTexts.size(); ++i)
    {
        if (const auto shown = readNumber (stepTexts[i], frequencyUnits))
        {
            const float distance = std::abs (*shown - *typed);
            if (! nearest || distance < nearestDistance)
            {
                nearest = i;
                nearestDistance = distance;
            }
        }
    }
    if (! nearest)
        return {};
    return (float) *nearest;
}
} // namespace

std::optional<float> textToValue (params::Text style, const juce::String& text)
{
    using params::Text;
    // clang-format off
    switch (style)
    {
        case Text::blank:
        case Text::onOff:
        case Text::shelfSwitch:
        case Text::hpfPosition:    return readSwitch (textFunction (style), text);
        case Text::bandFrequency:
        case Text::shelfFrequency: return readNumber (text, frequencyUnits);
        case Text::bandGain:
        case Text::decibels:       return readNumber (text, decibelUnits);
        case Text::oneDecimal:
        case Text::twoDecimals:    return readNumber (text, plainUnits);
        case Text::percentDry:     return readNumber (text, percentDryUnits);
        case Text::bandType:       return readBandType (text);
        case Text::hpStep:         return readStep (tables::hpText(), text);
        case Text::lpStep:         return readStep (tables::lpText(), text);
    }
    // clang-format on
    return {};
}
} // namespace paramtext
