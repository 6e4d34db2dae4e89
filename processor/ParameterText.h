#pragma once

#include <juce_core/juce_core.h>

#include "ParameterTable.h"

// The value-to-text and text-to-value functions of the parameters.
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

// The one text-to-value function: the leading decimal number of the text, 0 when none.
float textToValue (const juce::String& text);
} // namespace paramtext
