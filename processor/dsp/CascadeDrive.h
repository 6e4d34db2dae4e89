#pragma once

#include "Q_615.h"

// Two soft clips in series: amounts up to 1 drive the first, the part above 1
// drives the second.
class CascadeDrive
{
public:
    explicit CascadeDrive (stk::DSPContext* context);

    // Prepares both units in soft-clip mode with the 15 Hz DC cutoff, both off.
    void prepare (const juce::dsp::ProcessSpec& spec);

    void setAmount (float x) noexcept;
    void setCutoff (float frequencyHz) noexcept;

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    float getCutoff() const noexcept { return dcCutoff; }
    Q_615& getFirstUnit() noexcept { return *first; }
    Q_615& getSecondUnit() noexcept { return *second; }

private:
    stk::DSPContext* context;
    float dcCutoff = 15.0f;
    std::unique_ptr<Q_615> first, second;

    JUCE_DECLARE_NON_COPYABLE (CascadeDrive)
};
