#pragma once

#include "Q_615.h"

// Adds harmonics as the difference of two shaper chains of slightly different
// drive: y = (A2(A1(x)) - B2(B1(x)) + x) * gain, with A1/B1 soft clips and
// A2/B2 sine folds. Equal drives cancel, leaving x.
class HarmonicStage
{
public:
    explicit HarmonicStage (stk::DSPContext* context);

    // Prepares the four units (B1, A1 soft clip; B2, A2 sine fold) with the
    // 20 Hz DC cutoff, all off.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // gain := -2.5 a dB; B1 := b, B2 := c, A1 := b + 0.22 a, A2 := c + 0.22 a.
    void setUp (float a, float b, float c) noexcept;
    void setCutoff (float frequencyHz) noexcept;
    void resetDcTrackers() noexcept;

    void processSample (double& x, int channel) noexcept
    {
        double upper = x, lower = x;
        a1->processSample (upper, channel);
        a2->processSample (upper, channel);
        b1->processSample (lower, channel);
        b2->processSample (lower, channel);
        x = (upper - lower + x) * (double) gain;
    }

    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    float getGain() const noexcept { return gain; }
    float getCutoff() const noexcept { return dcCutoff; }
    Q_615& getB1() noexcept { return *b1; }
    Q_615& getA1() noexcept { return *a1; }
    Q_615& getB2() noexcept { return *b2; }
    Q_615& getA2() noexcept { return *a2; }

private:
    stk::DSPContext* context;
    float dcCutoff = 20.0f;
    std::unique_ptr<Q_615> b1, a1, b2, a2;
    float gain = 1.0f;

    JUCE_DECLARE_NON_COPYABLE (HarmonicStage)
};
