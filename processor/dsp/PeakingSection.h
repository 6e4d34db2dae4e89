#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

#include "BiquadPair.h"

// A peaking biquad designed with Orfanidis' method for parametric equalisers
// with a prescribed gain at the Nyquist frequency: the digital filter matches
// the analogue bell's gain at DC (1), at the centre (G), at the two band edges
// (GB = G^(1/sqrt 2), bandwidth = centre / Q) and at the Nyquist frequency, so
// a bell near the top of the band keeps its analogue shape.
//
// Transposed direct form II, one state pair per channel.
class PeakingSection
{
public:
    PeakingSection() = default;

    // Takes the rate (a rate not above 0 keeps the previous one), sizes and
    // clears the states, then designs the coefficients.
    void prepare (const juce::dsp::ProcessSpec& spec);

    // Frequency in Hz, bandwidth factor (1 / Q), linear gain; redesigns
    // when any of them differs from the present design's.
    void setParameters (double frequencyHz, double bandwidthFactor, double linearGain);

    // The design from the stored frequency, bandwidth factor and gain.
    void update();

    double processSample (int channel, double x) noexcept
    {
        const auto c = static_cast<size_t> (channel);
        const auto y = b0 * x + z1[c];
        z1[c] = b1 * x + z2[c] - a1 * y;
        z2[c] = b2 * x - a2 * y;
        return y;
    }

    // Each channel (up to the prepared count) in place, then tiny, NaN and
    // infinite states are set to 0.
    void process (const juce::dsp::AudioBlock<double>& block) noexcept;
    void process (juce::AudioBuffer<double>& buffer) noexcept;

    // The first channel of `left` on l and the first channel of `right` on r,
    // side by side; the same samples as processing each on its own.
    static void processPair (PeakingSection& left, PeakingSection& right, double* l, double* r, int numSamples) noexcept;

    // The coefficients and states of one channel, for a cascade that runs
    // this section together with others (EqFilter::processCascade); after
    // such a run, finishBlock() flushes the states as process() does.
    void bindChannel (int channel, biquad::Coefficients& c, double*& s1, double*& s2) noexcept
    {
        const auto ch = static_cast<size_t> (channel);
        c = { b0, b1, b2, a1, a2 };
        s1 = &z1[ch];
        s2 = &z2[ch];
    }

    void finishBlock() noexcept { flushStates(); }

    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };

    Coefficients getCoefficients() const noexcept { return { b0, b1, b2, a1, a2 }; }
    double getNyquistGain() const noexcept { return G1; }
    double getBandEdgeGain() const noexcept { return GB; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    void flushStates() noexcept;

    double sampleRate = 44100.0;
    double twoPiOverRate = juce::MathConstants<double>::twoPi / 44100.0;

    double frequency = 100.0;
    double bandwidth = 1.0;
    double gain = 1.0;

    // Design values kept between updates.
    double G0 = 1.0, G = 1.0, GB = 1.0, G1 = 1.0, w0 = 0.0, dw = 0.0;

    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    std::vector<double> z1, z2;
};
