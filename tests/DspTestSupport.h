#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

// Measurement helpers shared by the DSP tests.
namespace dsptest
{
constexpr double pi = 3.14159265358979323846;
constexpr double sampleRates[] = { 44100.0, 48000.0, 96000.0, 192000.0 };

inline double toDb (double linear) { return 20.0 * std::log10 (linear); }

// Complex response of an impulse response at one frequency (a direct DFT
// term, with the phasor advanced by rotation).
inline std::complex<double> responseAt (const std::vector<double>& ir, double frequencyHz, double sampleRate)
{
    const auto w = 2.0 * pi * frequencyHz / sampleRate;
    const std::complex<double> rotation (std::cos (w), -std::sin (w));
    std::complex<double> phasor (1.0, 0.0), sum (0.0, 0.0);

    for (size_t n = 0; n < ir.size(); ++n)
    {
        sum += ir[n] * phasor;
        phasor *= rotation;

        if ((n & 1023) == 1023) // keep the phasor on the unit circle
            phasor /= std::abs (phasor);
    }

    return sum;
}

inline double magnitudeAt (const std::vector<double>& ir, double frequencyHz, double sampleRate)
{
    return std::abs (responseAt (ir, frequencyHz, sampleRate));
}

// An impulse of the given length in channel `channel` of a buffer of
// `numChannels` channels.
inline juce::AudioBuffer<double> impulseBuffer (int numChannels, int length, int channel = 0)
{
    juce::AudioBuffer<double> b (numChannels, length);
    b.clear();
    b.setSample (channel, 0, 1.0);
    return b;
}

inline std::vector<double> channelSamples (const juce::AudioBuffer<double>& b, int channel)
{
    const auto* p = b.getReadPointer (channel);
    return std::vector<double> (p, p + b.getNumSamples());
}

// Normalised analogue prototypes evaluated on the bilinear frequency axis:
// s = j tan (w / 2) / tan (w0 / 2), which is exactly the response of a
// prewarped bilinear (or trapezoidal) design at the digital frequency w.
inline std::complex<double> warpedS (double frequencyHz, double centreHz, double sampleRate)
{
    return { 0.0, std::tan (pi * frequencyHz / sampleRate) / std::tan (pi * centreHz / sampleRate) };
}

// clang-format off
inline std::complex<double> lowPass2 (std::complex<double> s, double q)  { return 1.0 / (s * s + s / q + 1.0); }
inline std::complex<double> highPass2 (std::complex<double> s, double q) { return s * s / (s * s + s / q + 1.0); }
inline std::complex<double> bandPass2 (std::complex<double> s, double q) { return s / (s * s + s / q + 1.0); }
// clang-format on

// The cookbook peak: (s^2 + s A / Q + 1) / (s^2 + s / (A Q) + 1), A = sqrt (gain).
inline std::complex<double> peak2 (std::complex<double> s, double q, double gain)
{
    const auto A = std::sqrt (gain);
    return (s * s + s * (A / q) + 1.0) / (s * s + s / (A * q) + 1.0);
}

// The frequencies at which to compare a response with its model: around the
// centre, and below the band edge where the bilinear axis still behaves.
inline std::vector<double> probeFrequencies (double centreHz, double sampleRate)
{
    std::vector<double> f;

    for (auto ratio : { 0.05, 0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0, 10.0 })
    {
        const auto hz = centreHz * ratio;

        if (hz >= 10.0 && hz <= 0.45 * sampleRate)
            f.push_back (hz);
    }

    return f;
}

// Whether every sample of every channel is exactly zero.
inline bool isExactlySilent (const juce::AudioBuffer<double>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! juce::exactlyEqual (b.getSample (c, i), 0.0))
                return false;
    return true;
}

inline bool isAllFinite (const juce::AudioBuffer<double>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! std::isfinite (b.getSample (c, i)))
                return false;
    return true;
}

// A reproducible noise burst in [-1, 1).
inline void fillNoise (juce::AudioBuffer<double>& b, juce::int64 seed)
{
    juce::Random r (seed);
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            b.setSample (c, i, 2.0 * r.nextDouble() - 1.0);
}

// A filter fed one non-finite sample (in every channel, at `where`) gives in
// the next block exactly what its twin that never saw it gives. Both come
// prepared alike and settled.
template <typename Filter>
::testing::AssertionResult forgetsNonFiniteInput (Filter& hit, Filter& clean, int numChannels, int where, double value)
{
    juce::AudioBuffer<double> b (numChannels, 512);
    fillNoise (b, 5);
    for (int ch = 0; ch < numChannels; ++ch)
        b.setSample (ch, where, value);
    hit.process (b);

    juce::AudioBuffer<double> next (numChannels, 512), reference (numChannels, 512);
    fillNoise (next, 6);
    reference.makeCopyOf (next);
    hit.process (next);
    clean.process (reference);

    if (! isAllFinite (next))
        return ::testing::AssertionFailure() << "the next block is not finite";
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < 512; ++i)
            if (! juce::exactlyEqual (next.getSample (ch, i), reference.getSample (ch, i)))
                return ::testing::AssertionFailure() << "channel " << ch << ", sample " << i << ": " << next.getSample (ch, i)
                                                     << " against " << reference.getSample (ch, i);
    return ::testing::AssertionSuccess();
}
} // namespace dsptest
