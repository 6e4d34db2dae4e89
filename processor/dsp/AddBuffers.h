#pragma once

#include <juce_dsp/juce_dsp.h>

// a := a + b, sample for sample, over the channels and samples the two share.
void addBuffers (juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b) noexcept;
void addBuffers (juce::dsp::AudioBlock<double> a, juce::dsp::AudioBlock<const double> b) noexcept;
