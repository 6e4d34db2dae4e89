#pragma once

#include "DriveSection.h"

// The Voicing colouration: the signal is raised by 18 dB, driven through a
// drive pair (preset 1) and a cascade, and brought back down by 18 dB.
class VoicingDrive : public DriveSection
{
public:
    explicit VoicingDrive (stk::DSPContext* context);

    // The pair is prepared with the range minimum and given preset 1.
    void prepare (const juce::dsp::ProcessSpec& spec, float minimum) { prepareDrives (spec, minimum); }

    // kind 0: the pair's value; kind 2: the cascade's amount. Others do nothing.
    void setParameter (int kind, float x) noexcept;
    void setCutoff (float frequencyHz) noexcept;

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    float getOffsetDb() const noexcept { return offsetDb; }

private:
    float offsetDb = 0.0f;
};
