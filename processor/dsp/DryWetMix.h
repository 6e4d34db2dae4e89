#pragma once

#include <juce_dsp/juce_dsp.h>

// Blends the chain's processed signal (held in the work buffer) with its dry
// input through JUCE's dry/wet mixer, linear rule, no dry-path delay.
class DryWetMix
{
public:
    DryWetMix();

    // Sizes the work buffer to (channels, maximum block), clears it and
    // prepares the mixer.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Wet proportion := clamp(1 - x, 0, 1): 0 is fully processed, 1 fully dry.
    void setDryAmount (double x) noexcept;

    // The processed signal must already be in the work buffer. Mixes it with
    // the dry block and returns the result in that block.
    void process (juce::AudioBuffer<double>& dry) noexcept;

    // Copies the processed block into the work buffer first (without
    // reallocating when it fits the prepared size), then mixes as above.
    void process (juce::AudioBuffer<double>& dry, const juce::AudioBuffer<double>& wet) noexcept;

    juce::AudioBuffer<double>& getWorkBuffer() noexcept { return workBuffer; }

private:
    juce::AudioBuffer<double> workBuffer;
    juce::dsp::DryWetMixer<double> mixer;
    int preparedChannels = 2;
    int preparedBlockSize = 512;

    JUCE_DECLARE_NON_COPYABLE (DryWetMix)
};
