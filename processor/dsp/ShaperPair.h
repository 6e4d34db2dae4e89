#pragma once

#include "UnitPair.h"

// A soft clip followed by a sine fold and a fixed gain (-0.1 dB).
class ShaperPair : public UnitPair
{
public:
    explicit ShaperPair (stk::DSPContext* context);

    // Prepares both units (sine fold, soft clip) with the 20 Hz DC cutoff, both off.
    void prepare (const juce::dsp::ProcessSpec& spec) { prepareUnits (spec); }

    // a drives the soft clip, b the sine fold.
    void setAmounts (float a, float b) noexcept;

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    float getGainDb() const noexcept { return gainDb; }
    double getGain() const noexcept { return juce::Decibels::decibelsToGain ((double) gainDb); }
    Q_615& getSineFoldUnit() noexcept { return *first; }
    Q_615& getSoftClipUnit() noexcept { return *second; }

private:
    float gainDb = -0.1f;
};
