#pragma once

#include "Q_615.h"

// A soft clip followed by a sine fold and a fixed gain (-0.1 dB).
class ShaperPair
{
public:
    explicit ShaperPair (stk::DSPContext* context);

    // Prepares both units (sine fold, soft clip) with the 20 Hz DC cutoff, both off.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // a drives the soft clip, b the sine fold.
    void setAmounts (float a, float b) noexcept;
    void setCutoff (float frequencyHz) noexcept;

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    float getGainDb() const noexcept { return gainDb; }
    double getGain() const noexcept { return juce::Decibels::decibelsToGain ((double) gainDb); }
    float getCutoff() const noexcept { return dcCutoff; }
    Q_615& getSineFoldUnit() noexcept { return *sineFold; }
    Q_615& getSoftClipUnit() noexcept { return *softClip; }

private:
    stk::DSPContext* context;
    std::unique_ptr<Q_615> sineFold, softClip;
    float gainDb = -0.1f;
    float dcCutoff = 20.0f;

    JUCE_DECLARE_NON_COPYABLE (ShaperPair)
};
