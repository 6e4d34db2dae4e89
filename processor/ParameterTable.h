#pragma once

#include "Identifiers.h"

#include <cstdint>
#include <iterator>

// Every fact about a parameter stands in its one row here, in the host's
// parameter order: the layout, the declared defaults, the chains' starting
// values and which chain stages a change recomputes are all built from it.
namespace params
{
// clang-format off
enum class Kind : std::uint8_t
{
    toggle,   // juce::AudioParameterBool
    number    // juce::AudioParameterFloat
};

// The value-to-text function of a parameter (ParameterText.h).
enum class Text : std::uint8_t
{
    blank, onOff, shelfSwitch, hpfPosition,
    bandFrequency, shelfFrequency, bandGain,
    oneDecimal, twoDecimals, decibels, percentDry,
    bandType, hpStep, lpStep
};

// What a change of the value does in a chain.
enum class Drives : std::uint8_t
{
    notKept,              // the chains do not store the value
    readPerBlock,         // stored; the block processing reads it
    oversampling,         // the oversampling choice and latency
    bandSwitch,           // one band's on/off flag
    bandSettings,         // one band's frequency, gain or type
    allBandSwitches,      // the dual-mono flag of every band
    voicing,
    highPass,
    lowPass,
    lowShelfFrequency,
    lowShelfGain,
    highShelfFrequency,
    highShelfGain,
    mix,
    transformer
};

struct Range
{
    float minimum, maximum;
};

inline constexpr Range switchRange  { 0.0f, 1.0f };
inline constexpr Range bandGainRange { -12.0f, 12.0f };
inline constexpr Range voicingRange  { -100.0f, 100.0f };

struct Row
{
    const juce::String* id;
    const char* name;
    Kind kind;
    Range range;                        // numbers only, like interval and skew
    float interval, skew;
    float defaultValue;                 // a switch is on when this is not 0
    Text text;
    const juce::String* textSwitch;     // band gains: the step switch that picks the decimals
    Drives drives;
    int band;                           // 0..3 = LB, LMB, MHB, HB for the band rows, else -1
};
// clang-format on

constexpr Row toggle (const juce::String& id, const char* name, bool on, Text text, Drives drives, int band = -1)
{
    return { &id, name, Kind::toggle, switchRange, 1.0f, 1.0f, on ? 1.0f : 0.0f, text, nullptr, drives, band };
}

constexpr Row number (const juce::String& id, const char* name, Range range, float interval, float skew,
                      float defaultValue, Text text, Drives drives, int band = -1)
{
    return { &id, name, Kind::number, range, interval, skew, defaultValue, text, nullptr, drives, band };
}

constexpr Row bandGain (const juce::String& id, const char* name, const juce::String& stepSwitch, float skew, int band)
{
    return { &id, name, Kind::number, bandGainRange, 0.01f, skew, 0.0f, Text::bandGain, &stepSwitch,
             Drives::bandSettings, band };
}

// The band frequencies are declared with default 0, below their ranges: JUCE
// clamps it, so they start (and reset) at the range minimum.
// clang-format off
inline constexpr Row table[] = {
    toggle (ids::infodump,   "Dump Info",   false, Text::blank,       Drives::notKept),
    toggle (ids::bypass,     "Bypass",      false, Text::onOff,       Drives::oversampling),
    toggle (ids::polarity,   "Polarity",    false, Text::onOff,       Drives::readPerBlock),
    toggle (ids::os,         "OS",          false, Text::onOff,       Drives::oversampling),
    toggle (ids::eq1act,     "LB SW",       true,  Text::onOff,       Drives::bandSwitch, 0),
    toggle (ids::eq2act,     "LMB SW",      true,  Text::onOff,       Drives::bandSwitch, 1),
    toggle (ids::eq3act,     "HMB SW",      true,  Text::onOff,       Drives::bandSwitch, 2),
    toggle (ids::eq4act,     "HB SW",       true,  Text::onOff,       Drives::bandSwitch, 3),
    toggle (ids::lbstp,      "LB Step SW",  true,  Text::onOff,       Drives::bandSettings, 0),
    toggle (ids::lmbstp,     "LMB Step SW", true,  Text::onOff,       Drives::bandSettings, 1),
    toggle (ids::mhbstp,     "HMB Step SW", true,  Text::onOff,       Drives::bandSettings, 2),
    toggle (ids::hbstp,      "HB Step SW",  true,  Text::onOff,       Drives::bandSettings, 3),
    number (ids::eq1freq,    "LB Freq",     { 20.0f, 420.0f },    1.0f, 0.4f,  0.0f, Text::bandFrequency, Drives::bandSettings, 0),
    number (ids::eq2freq,    "LMB Freq",    { 70.0f, 1000.0f },   1.0f, 0.5f,  0.0f, Text::bandFrequency, Drives::bandSettings, 1),
    number (ids::eq3freq,    "HMB Freq",    { 800.0f, 11500.0f }, 1.0f, 0.65f, 0.0f, Text::bandFrequency, Drives::bandSettings, 2),
    number (ids::eq4freq,    "HB Freq",     { 2500.0f, 18500.0f },1.0f, 0.7f,  0.0f, Text::bandFrequency, Drives::bandSettings, 3),
    bandGain (ids::eq1gain,  "LB Gain",     ids::lbstp,  1.0f,  0),
    bandGain (ids::eq2gain,  "LMB Gain",    ids::lmbstp, 1.0f,  1),
    bandGain (ids::eq3gain,  "HMB Gain",    ids::mhbstp, 1.0f,  2),
    bandGain (ids::eq4gain,  "HB Gain",     ids::hbstp,  1.05f, 3),
    toggle (ids::hammeractv, "Hammer SW",   false, Text::onOff,       Drives::oversampling),
    number (ids::voicing,    "Voicing",     voicingRange,         0.1f, 1.0f, 0.0f, Text::oneDecimal, Drives::voicing),
    toggle (ids::hpactv,     "HP SW",       true,  Text::onOff,       Drives::highPass),
    number (ids::hpf,        "HP Freq",     { 0.0f, 12.0f },      1.0f, 1.0f, 1.0f, Text::hpStep, Drives::highPass),
    toggle (ids::lpactv,     "LP SW",       false, Text::onOff,       Drives::lowPass),
    number (ids::lpf,        "LP Freq",     { 0.0f, 8.0f },       1.0f, 1.0f, 7.0f, Text::lpStep, Drives::lowPass),
    number (ids::trgain,     "Tremor Gain", { 0.0f, 1.0f },     0.001f, 1.0f, 0.0f, Text::twoDecimals, Drives::readPerBlock),
    number (ids::outgain,    "Main Out",    { -12.0f, 12.0f },   0.01f, 1.0f, 0.0f, Text::decibels, Drives::readPerBlock),
    number (ids::lbtype,     "LB Type",     { 0.0f, 2.0f },       1.0f, 1.0f, 0.0f, Text::bandType, Drives::bandSettings, 0),
    number (ids::lmbtype,    "LMB Type",    { 0.0f, 2.0f },       1.0f, 1.0f, 0.0f, Text::bandType, Drives::bandSettings, 1),
    number (ids::mhbtype,    "HMB Type",    { 0.0f, 2.0f },       1.0f, 1.0f, 0.0f, Text::bandType, Drives::bandSettings, 2),
    number (ids::hbtype,     "HB Type",     { 0.0f, 2.0f },       1.0f, 1.0f, 0.0f, Text::bandType, Drives::bandSettings, 3),
    toggle (ids::lsactv,     "LS SW",       true,  Text::shelfSwitch, Drives::readPerBlock),
    number (ids::lsfreq,     "LS Freq",     { 20.0f, 5000.0f },   1.0f, 0.6f, 100.0f, Text::shelfFrequency, Drives::lowShelfFrequency),
    number (ids::lsgain,     "LS Gain",     { -0.5f, 1.0f },    0.001f, 1.0f, 0.0f, Text::twoDecimals, Drives::lowShelfGain),
    toggle (ids::hsactv,     "HS SW",       true,  Text::shelfSwitch, Drives::readPerBlock),
    number (ids::hsfreq,     "HS Freq",     { 60.0f, 18000.0f },  1.0f, 1.0f, 10000.0f, Text::shelfFrequency, Drives::highShelfFrequency),
    number (ids::hsgain,     "HS Gain",     { -0.5f, 1.0f },    0.001f, 1.0f, 0.0f, Text::twoDecimals, Drives::highShelfGain),
    number (ids::mix,        "Mix",         { 0.0f, 100.0f },     1.0f, 1.0f, 0.0f, Text::percentDry, Drives::mix),
    toggle (ids::dualmono,   "Dual Mono",   true,  Text::onOff,       Drives::allBandSwitches),
    toggle (ids::hpfpos,     "HPF Pos",     true,  Text::hpfPosition, Drives::readPerBlock),
};
// clang-format on

inline constexpr int numParameters = (int) std::size (table);
static_assert (numParameters == 41, "the host sees 41 parameters");

// The two transformer values that each chain sends itself when it is
// prepared: they follow the parameters in the chains' own table. They are no
// parameters, so they have no name, range or text; both start at 0.
constexpr Row chainValue (const juce::String& id, Drives drives)
{
    return { &id, "", Kind::number, { 0.0f, 0.0f }, 0.0f, 1.0f, 0.0f, Text::blank, nullptr, drives, -1 };
}

inline constexpr Row chainValues[] = {
    chainValue (ids::txemutype, Drives::notKept),
    chainValue (ids::txemu, Drives::transformer),
};

// What a chain receives: the parameters, then its own values.
inline constexpr int numChainValues = numParameters + (int) std::size (chainValues);

constexpr const Row& chainRow (int index)
{
    return index < numParameters ? table[index] : chainValues[index - numParameters];
}

// The position of an identifier among the chain's values, for compile-time
// constants (identifiers are matched by object here; at run time by text).
constexpr int slotOf (const juce::String& id)
{
    for (int i = 0; i < numChainValues; ++i)
        if (chainRow (i).id == &id)
            return i;
    return -1;
}

// The position of a parameter in the host's order, by text; -1 when none.
int indexOf (const juce::String& id);

// The declared default of a parameter (0 for an unknown identifier).
float defaultOf (const juce::String& id);
} // namespace params
