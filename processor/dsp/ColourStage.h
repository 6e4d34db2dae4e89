#pragma once

#include "DriveSection.h"
#include "HarmonicStage.h"

// Always-on colouration: a copy of the block, 23 dB down, goes through a drive
// pair (preset 0), the harmonic stage and a cascade, comes back up by 23 dB and
// is added to the unchanged block 65 dB down.
class ColourStage : public DriveSection
{
public:
    explicit ColourStage (stk::DSPContext* context);

    // The pair is prepared with the range minimum and given preset 0; the
    // copy buffer is sized for the process spec here.
    void prepare (const juce::dsp::ProcessSpec& spec, float minimum);

    // kind 0: the pair takes the stage's own value; kind 1: the harmonic stage
    // is set up with (x, the pair's soft-clip amount, its sine-fold amount);
    // kind 2: the cascade takes the stage's own value. Others do nothing.
    void setParameter (int kind, float x) noexcept;
    void setCutoff (float frequencyHz) noexcept;

    // Blocks longer than the prepared size are worked through in pieces;
    // channels beyond the prepared count pass unchanged.
    void process (juce::dsp::AudioBlock<double> block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept { process (juce::dsp::AudioBlock<double> (buffer)); }

    HarmonicStage& getHarmonicStage() noexcept { return harmonics; }
    float getValue() const noexcept { return value; }

private:
    HarmonicStage harmonics;
    float value = 0.0f;
    juce::AudioBuffer<double> copy;
};
