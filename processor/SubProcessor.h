#pragma once

#include <juce_dsp/juce_dsp.h>
#include "dsp/DSPContext.h"

// Placeholder chain: passes audio through until the real chain lands.
class SubProcessor
{
public:
    SubProcessor (stk::DSPContext* ctx, const juce::String& chainName) : context (ctx), name (chainName) {}

    void prepare (const juce::dsp::ProcessSpec& s) { spec = s; }
    void process (juce::AudioBuffer<double>&) {}
    void parameterChanged (const juce::String&, float) {}
    void setControlActive (const juce::String&, int) {}
    bool isControlActive (const juce::String&) const { return true; }
    int getLatencySamples() const noexcept { return 0; }

    juce::dsp::ProcessSpec spec { 44100.0, 512, 2 };

private:
    stk::DSPContext* context;
    juce::String name;
};
