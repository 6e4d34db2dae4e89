/*
 * Sends the dry block and the work buffer through the mixer in pieces, then copies the mix over
 * the dry block. The two-block process fills the work buffer and hands over to the one-block
 * version. Mixing happens in place, so the work buffer holds the mix afterwards and needs new wet
 * samples before the next call.
 */
#include "DryWetMix.h"

DryWetMix::DryWetMix()
    : workBuffer (2, 4096)
{
    workBuffer.clear();
    mixer.setMixingRule (juce::dsp::DryWetMixingRule::linear);
    mixer.setWetLatency (0.0);
    mixer.prepare ({ 44100.0, (juce::uint32) preparedBlockSize, (juce::uint32) preparedChannels });
}

void DryWetMix::prepare (const juce::dsp::ProcessSpec& spec)
{
    preparedChannels = std::max (1, (int) spec.numChannels);
    // Kept at 1 or more because process steps its loop by this size; a step of 0 would never end.
    preparedBlockSize = std::max (1, (int) spec.maximumBlockSize);

    workBuffer.setSize (preparedChannels, preparedBlockSize);
    workBuffer.clear();
    mixer.prepare ({ spec.sampleRate > 0.0 ? spec.sampleRate : 44100.0,
                     (juce::uint32) preparedBlockSize, (juce::uint32) preparedChannels });
}

void DryWetMix::setDryAmount (double x) noexcept
{
    // x = 0.25 gives a wet share of 0.75.
    mixer.setWetMixProportion (juce::jlimit (0.0, 1.0, 1.0 - x));
}

void DryWetMix::process (juce::AudioBuffer<double>& dry) noexcept
{
    const auto numChannels = std::min ({ dry.getNumChannels(), workBuffer.getNumChannels(), preparedChannels });
    const auto numSamples = std::min (dry.getNumSamples(), workBuffer.getNumSamples());

    // Taking write pointers also lifts the clear mark; copyFrom would take a marked buffer for
    // silence.
    if (workBuffer.hasBeenCleared())
    {
        // A clear wet block still goes through the mixer so that the dry path
        // and the smoothing keep step.
        for (int ch = 0; ch < workBuffer.getNumChannels(); ++ch)
            juce::FloatVectorOperations::clear (workBuffer.getWritePointer (ch), workBuffer.getNumSamples());
    }

    auto dryBlock = juce::dsp::AudioBlock<double> (dry).getSubsetChannelBlock (0, (size_t) numChannels);
    auto wetBlock = juce::dsp::AudioBlock<double> (workBuffer).getSubsetChannelBlock (0, (size_t) numChannels);

    // The mixer holds at most one prepared block of dry samples at a time.
    for (int start = 0; start < numSamples; start += preparedBlockSize)
    {
        // With 512 prepared, 1200 samples go as 512, 512 and 176.
        const auto n = (size_t) std::min (preparedBlockSize, numSamples - start);
        mixer.pushDrySamples (dryBlock.getSubBlock ((size_t) start, n));
        mixer.mixWetSamples (wetBlock.getSubBlock ((size_t) start, n));
    }

    for (int ch = 0; ch < std::min (dry.getNumChannels(), workBuffer.getNumChannels()); ++ch)
        dry.copyFrom (ch, 0, workBuffer, ch, 0, numSamples);
}

void DryWetMix::process (juce::AudioBuffer<double>& dry, const juce::AudioBuffer<double>& wet) noexcept
{
    // The work buffer takes on the wet block's size, so the mix covers the shorter of the two
    // blocks.
    workBuffer.makeCopyOf (wet, true);
    process (dry);
}
