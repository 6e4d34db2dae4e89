#pragma once

#include "PluginProcessor.h"

// The unit tests' way to the processor's own context, chains, lists and
// meters, which the editor has no business with.
struct PluginProcessorTestAccess
{
    explicit PluginProcessorTestAccess (PluginProcessor& p)
        : processor (p), dspContext (p.dspContext), iirChain (p.iirChain), inChain (p.inChain),
          parameterIds (p.parameterIds), presetList (p.presetList), meters (p.meters)
    {
    }

    void loadStartPreset() { processor.loadStartPreset(); }

    PluginProcessor& processor;
    stk::DSPContext& dspContext;
    SubProcessor& iirChain;
    SubProcessor& inChain;
    juce::StringArray& parameterIds;
    juce::Array<juce::File>& presetList;
    MeterBank& meters;
};

inline PluginProcessorTestAccess internals (PluginProcessor& p) { return PluginProcessorTestAccess (p); }
