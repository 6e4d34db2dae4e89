#pragma once

#include <juce_events/juce_events.h>

#include "PluginProcessor.h"

// Small helpers of the preset bar tests: the message loop, a parameter's
// value as the chains see it, and a file's bytes.
namespace presetbartest
{
inline void pumpMessages (int milliseconds = 30)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline float rawValue (PluginProcessor& p, const juce::String& id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

inline void setValue (PluginProcessor& p, const juce::String& id, float value)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

inline juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data;
}
} // namespace presetbartest
