#pragma once

#include <juce_core/juce_core.h>

#include <optional>

#include "ParameterTable.h"

// The value-to-text and text-to-value functions of the parameters. Both may
// be called from any thread: they read only their arguments and the constant
// step tables.
namespace paramtext
{
juce::String fixed (float x, int decimals);

juce::String blank (float v);
juce::String onOff (float v);
juce::String shelfSwitch (float v);
juce::String hpfPosition (float v);
juce::String bandFrequency (float v);
juce::String shelfFrequency (float v);
juce::String bandGain (float v, bool stepSwitchOn);
juce::String oneDecimal (float v);
juce::String twoDecimals (float v);
juce::String decibels (float v);
juce::String percentDry (float v);
juce::String bandType (float v);
juce::String hpStep (float v);
juce::String lpStep (float v);

// The value-to-text function of a text style; bandGain, which also needs its
// step switch, maps to oneDecimal here.
using TextFunction = juce::String (*) (float);
TextFunction textFunction (params::Text style);

// The inverse of a style's value-to-text function: the value, in the
// parameter's own units, that a typed text reads as, or none when the text
// holds no reading. Every text the style shows reads back to a value that
// shows it again.
// - Numbers read in the unit the style shows, with or without its suffix, in
//   any case: frequencies in Hz or with "K" (also "Hz", "kHz"), decibels with
//   or without "dB", the dry share with or without "%D" (or "%").
// - The high- and low-pass steps take the step whose shown frequency is
//   nearest to a typed frequency; only their "OFF" text picks the off step.
// - Switches take their own two texts, and numbers (anything but 0 is on);
//   the band types take their three names, and their step numbers.
std::optional<float> textToValue (params::Text style, const juce::String& text);
} // namespace paramtext
