#include "AddBuffers.h"

void addBuffers (juce::AudioBuffer<double>& a, const juce::AudioBuffer<double>& b) noexcept
{
    const auto numChannels = std::min (a.getNumChannels(), b.getNumChannels());
    const auto numSamples = std::min (a.getNumSamples(), b.getNumSamples());

    for (int ch = 0; ch < numChannels; ++ch)
        a.addFrom (ch, 0, b, ch, 0, numSamples);
}

void addBuffers (juce::dsp::AudioBlock<double> a, juce::dsp::AudioBlock<const double> b) noexcept
{
    const auto numChannels = std::min (a.getNumChannels(), b.getNumChannels());
    const auto numSamples = std::min (a.getNumSamples(), b.getNumSamples());

    a.getSubsetChannelBlock (0, numChannels)
     .getSubBlock (0, numSamples)
     .add (b.getSubsetChannelBlock (0, numChannels).getSubBlock (0, numSamples));
}
