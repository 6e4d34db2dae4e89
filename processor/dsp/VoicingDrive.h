#pragma once

#include "CascadeDrive.h"
#include "DrivePair.h"

// The Voicing colouration: the signal is raised by 18 dB, driven through a
// drive pair (preset 1) and a cascade, and brought back down by 18 dB.
class VoicingDrive
{
public:
    explicit VoicingDrive (stk::DSPContext* context);

    // The pair is prepared with the range minimum and given preset 1.
    void prepare (const juce::dsp::ProcessSpec& spec, float minimum);

    // kind 0: the pair's value; kind 2: the cascade's amount. Others do nothing.
    void setParameter (int kind, float x) noexcept;
    void setCutoff (float frequencyHz) noexcept;

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    DrivePair& getDrivePair() noexcept { return drivePair; }
    CascadeDrive& getCascadeDrive() noexcept { return cascade; }
    float getOffsetDb() const noexcept { return offsetDb; }

private:
    DrivePair drivePair;
    CascadeDrive cascade;
    float offsetDb = 0.0f;

    JUCE_DECLARE_NON_COPYABLE (VoicingDrive)
};
