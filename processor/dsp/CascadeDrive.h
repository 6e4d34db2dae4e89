#pragma once

#include "UnitPair.h"

// Two soft clips in series: amounts up to 1 drive the first, the part above 1
// drives the second.
class CascadeDrive : public UnitPair
{
public:
    explicit CascadeDrive (stk::DSPContext* context);

    // Prepares both units in soft-clip mode with the 15 Hz DC cutoff, both off.
    void prepare (const juce::dsp::ProcessSpec& spec) { prepareUnits (spec); }

    void setAmount (float x) noexcept;

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    Q_615& getFirstUnit() noexcept { return *first; }
    Q_615& getSecondUnit() noexcept { return *second; }
};
