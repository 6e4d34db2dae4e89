#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include "PeakingSection.h"

#include <limits>

// A second-order section of the signal chains: low-pass, high-pass or peak,
// with separate settings for the first and the second channel (sides 0 and
// 1). New frequencies, Qs and gains do not jump: six linear smoothers glide
// from the present values to the requested ones, advanced a fixed number of
// steps per block, and the coefficients follow at the end of each block in
// which a glide ran. Further channels pass unchanged.
//
// Coefficient updates write into the coefficient objects made at construction,
// so a glide allocates nothing.
class EqFilter
{
public:
    enum Type
    {
        lowPass = 0,
        highPass = 1,
        peak = 2,        // JUCE's peak filter
        peakNyquist = 3  // PeakingSection, prescribed Nyquist gain
    };

    explicit EqFilter (int filterType);

    // Stores the spec, ends any glide where it stands, recomputes the
    // coefficients and clears the filter states.
    void prepare (const juce::dsp::ProcessSpec& newSpec);

    // A side value that is not above 0 takes the first side's value; a first
    // frequency that is not above 0 (or NaN) becomes 5 Hz.
    void setFrequency (float f0, float f1);
    void setQ (float q0, float q1);
    void setGain (float g0, float g1);   // linear factors

    void process (juce::AudioBuffer<double>& buffer) noexcept;

    // filters[0].process (buffer), then filters[1].process (buffer), ... with
    // the same samples; sections of one type on a stereo block run in one
    // pass over it.
    static void processCascade (EqFilter* const* filters, int count, juce::AudioBuffer<double>& buffer) noexcept;

    // Takes the smoothers' current values as the side values and recomputes
    // both sides' coefficients.
    void updateCoefficients() noexcept;

    // The values from which the present coefficients were computed.
    // clang-format off
    float getFrequency (int side) const noexcept { return sides[sideIndex (side)].frequency; }
    float getQ (int side) const noexcept         { return sides[sideIndex (side)].q; }
    float getGain (int side) const noexcept      { return sides[sideIndex (side)].gain; }

    // The requested settings that the glides are heading for.
    float getTargetFrequency (int side) const noexcept { return sides[sideIndex (side)].frequencySmoother.getTargetValue(); }
    float getTargetQ (int side) const noexcept         { return sides[sideIndex (side)].qSmoother.getTargetValue(); }
    float getTargetGain (int side) const noexcept      { return sides[sideIndex (side)].gainSmoother.getTargetValue(); }
    // clang-format on

    int getType() const noexcept { return type; }
    const juce::dsp::ProcessSpec& getSpec() const noexcept { return spec; }
    int getStepsPerBlock() const noexcept { return stepsPerBlock; }
    int getGlideSteps() const noexcept { return glideSteps; }

    // The coefficient object of a side (types 0 to 2) and its peaking section (type 3).
    const juce::dsp::IIR::Coefficients<double>& getCoefficients (int side) const noexcept { return *sides[sideIndex (side)].iir.state; }
    const PeakingSection& getPeakingSection (int side) const noexcept { return sides[sideIndex (side)].peaking; }

    // Frequencies at or above this fraction of the sample rate are held there.
    static constexpr float maxFrequencyRatio = 0.476f;

private:
    using Duplicator = juce::dsp::ProcessorDuplicator<juce::dsp::IIR::Filter<double>,
                                                      juce::dsp::IIR::Coefficients<double>>;

    struct Side
    {
        float frequency = 100.0f;
        float q = 0.707f;
        float gain = 1.0f;

        juce::SmoothedValue<float> frequencySmoother, qSmoother, gainSmoother;

        // Types 0 to 2: the coefficients live in the duplicator's shared
        // coefficient object; the states are run here, both sides together.
        Duplicator iir;
        double z1 = 0.0, z2 = 0.0;
        PeakingSection peaking;

        // The settings of the present design; NaN before the first one.
        float designedFrequency = std::numeric_limits<float>::quiet_NaN();
        float designedQ = 0.0f, designedGain = 0.0f;
    };

    static size_t sideIndex (int side) noexcept { return side == 1 ? 1u : 0u; }

    float frequencyLimit() const noexcept;
    bool settingsOffTarget() const noexcept;

    // The steps of process() around the filtering itself.
    void advanceGlides() noexcept;
    void finishGlides() noexcept;
    void settleStates (Side& s, double lastOutput) noexcept;
    biquad::PairSection pairSection() noexcept;

    const int type;
    juce::dsp::ProcessSpec spec { 44100.0, 512, 1 };
    Side sides[2];
    int glideSteps = 44;
    int stepsPerBlock = 4;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqFilter)
};
