#pragma once

#include "PluginProcessor.h"

// The unit tests' way to the processor's own chains, lists and meters, which
// the editor has no business with.
struct PluginProcessorTestAccess
{
    explicit PluginProcessorTestAccess (PluginProcessor& p)
        : processor (p), iirChain (p.iirChain), inChain (p.inChain), parameterIds (p.parameterIds),
          presetList (p.presetList), meters (p.meters)
    {
    }

    void loadStartPreset() { processor.loadStartPreset(); }

    PluginProcessor& processor;
    SubProcessor& iirChain;
    SubProcessor& inChain;
    juce::StringArray& parameterIds;
    juce::Array<juce::File>& presetList;
    MeterBank& meters;
};

inline PluginProcessorTestAccess internals (PluginProcessor& p) { return PluginProcessorTestAccess (p); }
