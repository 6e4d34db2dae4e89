/*
 * Designs a peaking biquad from frequency, bandwidth factor and linear gain, then runs it in place
 * over blocks. prepare and setParameters both lead to update, which turns the stored values into
 * five coefficients; the process methods read those and carry z1 and z2 from block to block.
 * prepare has to come first, since it sizes the states and without them no channel is processed.
 */
#include "PeakingSection.h"

#include "BiquadPair.h"

#include <cmath>
#include <limits>

namespace
{
constexpr double flushThreshold = static_cast<double> (1.0e-8f);
constexpr double pi = juce::MathConstants<double>::pi;

void flush (double& s) noexcept
{
    // Tiny values, NaN (every comparison with it fails) and infinities.
    if (! (std::abs (s) > flushThreshold && std::abs (s) < std::numeric_limits<double>::infinity()))
        s = 0.0;
}

// Rounding can push a sum slightly below 0, and its root would then be a NaN that spreads into the
// coefficients.
double rootOrZero (double x) noexcept { return x > 0.0 ? std::sqrt (x) : 0.0; }
} // namespace

void PeakingSection::prepare (const juce::dsp::ProcessSpec& spec)
{
    if (spec.sampleRate > 0.0)
        sampleRate = spec.sampleRate;

    twoPiOverRate = juce::MathConstants<double>::twoPi / sampleRate;
    z1.assign (spec.numChannels, 0.0);
    z2.assign (spec.numChannels, 0.0);
    update();
}

void PeakingSection::setParameters (double frequencyHz, double bandwidthFactor, double linearGain)
{
    // Same inputs, same coefficients: the design depends on nothing else
    // but the rate, which only prepare changes (and redesigns for).
    if (juce::exactlyEqual (frequency, frequencyHz) && juce::exactlyEqual (bandwidth, bandwidthFactor)
        && juce::exactlyEqual (gain, linearGain))
        return;

    frequency = frequencyHz;
    bandwidth = bandwidthFactor;
    gain = linearGain;
    update();
}

void PeakingSection::update()
{
    G0 = 1.0;
    G = gain;

    // Gains of 0 or less have no finite logarithm and take the -100 dB floor. A gain of 2 is 6.02
    // dB, so the edges get 4.26 dB, or GB = 1.63.
    const auto dB = G > 0.0 ? std::max (-100.0, 20.0 * std::log10 (G)) : -100.0;
    const auto edgeDb = dB / juce::MathConstants<double>::sqrt2;
    GB = edgeDb > -100.0 ? std::pow (10.0, edgeDb / 20.0) : 0.0;

    w0 = frequency * twoPiOverRate;
    dw = w0 * bandwidth;

    // Happens at gain 1, where F and F00 are both 0 and edge below would be 0 / 0.
    if (juce::exactlyEqual (G, GB))
    {
        G1 = G0;
        b0 = 1.0;
        b1 = b2 = a1 = a2 = 0.0;
        return;
    }

    // clang-format off
    const auto G2 = G * G, GB2 = GB * GB, G02 = G0 * G0;
    const auto F   = std::abs (G2 - GB2);
    const auto G00 = std::abs (G2 - G02);
    const auto F00 = std::abs (GB2 - G02);
    // clang-format on

    const auto w02pi2 = (w0 * w0 - pi * pi) * (w0 * w0 - pi * pi);
    // G1 squared is the mean of G02 and G2 weighted by w02pi2 and edge, so G1 lies between 1 and
    // G. It nears G as the centre approaches Nyquist, where w02pi2 goes to 0.
    const auto edge = F00 * pi * pi * dw * dw / F;
    const auto num = G02 * w02pi2 + G2 * edge;
    const auto den = w02pi2 + edge;
    G1 = den > 0.0 ? std::sqrt (num / den) : 0.0;

    const auto G01 = std::abs (G2 - G0 * G1);
    const auto G11 = std::abs (G2 - G1 * G1);
    const auto F01 = std::abs (GB2 - G0 * G1);
    const auto F11 = std::abs (GB2 - G1 * G1);

    const auto t0 = std::tan (w0 / 2.0);
    const auto W2 = (G00 > 0.0 ? std::sqrt (G11 / G00) : 0.0) * t0 * t0;
    const auto DW = (1.0 + (F11 > 0.0 ? std::sqrt (F00 / F11) : 0.0) * W2) * std::tan (dw / 2.0);

    const auto C = F11 * DW * DW - 2.0 * W2 * (F01 - std::sqrt (F00 * F11));
    const auto D = 2.0 * W2 * (G01 - std::sqrt (G00 * G11));

    const auto A = F > 0.0 ? rootOrZero ((C + D) / F) : 0.0;
    const auto B = F > 0.0 ? rootOrZero ((G2 * C + GB2 * D) / F) : 0.0;

    // Dividing by d scales the leading feedback coefficient to 1. The sums confirm the gains: at
    // DC, 4 G0 W2 over 4 W2 gives 1, and at Nyquist, 4 G1 over 4 gives G1.
    const auto d = 1.0 + W2 + A;
    b0 = (G1 + G0 * W2 + B) / d;
    b1 = -2.0 * (G1 - G0 * W2) / d;
    b2 = (G1 + G0 * W2 - B) / d;
    a1 = -2.0 * (1.0 - G0 * W2) / d;
    a2 = (1.0 + G0 * W2 - A) / d;
}

void PeakingSection::process (const juce::dsp::AudioBlock<double>& block) noexcept
{
    const auto numChannels = juce::jmin (block.getNumChannels(), z1.size());
    const auto numSamples = block.getNumSamples();

    const biquad::Coefficients c { b0, b1, b2, a1, a2 };

    for (size_t ch = 0; ch < numChannels; ++ch)
        biquad::run<biquad::Order::peaking> (block.getChannelPointer (ch), (int) numSamples, c, z1[ch], z2[ch]);

    flushStates();
}

void PeakingSection::processPair (PeakingSection& left, PeakingSection& right, double* l, double* r, int numSamples) noexcept
{
    // With no states, z1[0] below would index an empty vector. process limits itself to the
    // prepared channels, so the unprepared side stays unaltered and the other still runs.
    if (left.z1.empty() || right.z1.empty())
    {
        double* channels[] = { l, r };
        left.process (juce::dsp::AudioBlock<double> (channels, 1, (size_t) numSamples));
        right.process (juce::dsp::AudioBlock<double> (channels + 1, 1, (size_t) numSamples));
        return;
    }

    biquad::runPair<biquad::Order::peaking> (l, r, numSamples,
                                             { left.b0, left.b1, left.b2, left.a1, left.a2 },
                                             { right.b0, right.b1, right.b2, right.a1, right.a2 },
                                             left.z1[0], left.z2[0], right.z1[0], right.z2[0]);
    left.flushStates();
    right.flushStates();
}

void PeakingSection::process (juce::AudioBuffer<double>& buffer) noexcept
{
    process (juce::dsp::AudioBlock<double> (buffer));
}

// A NaN would otherwise stay in the feedback for good, and a decaying tail would sink into slow
// denormal numbers.
void PeakingSection::flushStates() noexcept
{
    for (auto& s : z1) flush (s);
    for (auto& s : z2) flush (s);
}
