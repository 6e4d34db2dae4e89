#pragma once

// Helpers for the signal-chain tests: a chain with its own DSP context, sine
// measurements through it and the analytic responses of its filters.

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <memory>
#include <type_traits>
#include <vector>

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "SubProcessor.h"

namespace chaintest
{
// The identifiers that carry a control-active flag.
inline juce::StringArray flagIdentifiers()
{
    return { ids::mix, ids::lpf,
             ids::eq4freq, ids::eq4stpfreq, ids::eq4gain,
             ids::eq3freq, ids::eq3stpfreq, ids::eq3gain,
             ids::eq2freq, ids::eq2stpfreq, ids::eq2gain,
             ids::eq1freq, ids::eq1stpfreq, ids::eq1gain,
             ids::hpf, ids::lsfreq, ids::lsgain, ids::hsfreq, ids::hsgain, ids::trgain, ids::voicing };
}

// One chain with a context of its own.
struct Chain
{
    Chain (const juce::String& name, double rate, int blockSize = 512, int channels = 2)
        : chain (std::make_unique<SubProcessor> (&context, name)), sampleRate (rate), block (blockSize), numChannels (channels)
    {
        context.setSampleRate (rate);
        chain->prepare ({ rate, (juce::uint32) blockSize, (juce::uint32) channels });
    }

    void set (const juce::String& id, float v) { chain->parameterChanged (id, v); }

    // Everything that can be taken out of the signal is: every control-active
    // flag cleared, shelves, high-pass, low-pass and Hammer off. What remains
    // is the colour stage (a copy 65 dB down) and the subsonic high-pass.
    void isolate()
    {
        for (const auto& id : flagIdentifiers())
            chain->setControlActive (id, 0);
        set (ids::lsactv, 0.0f);
        set (ids::hsactv, 0.0f);
        set (ids::hpactv, 0.0f);
        set (ids::lpactv, 0.0f);
        set (ids::hammeractv, 0.0f);
        set (ids::os, 0.0f);
    }

    // Runs a signal (the same on every channel) through the chain in blocks;
    // returns channel 0 of the output.
    std::vector<double> run (const std::vector<double>& input, int channel = 0)
    {
        std::vector<double> out (input.size());
        juce::AudioBuffer<double> buffer (numChannels, block);
        for (size_t start = 0; start < input.size(); start += (size_t) block)
        {
            const int n = (int) std::min ((size_t) block, input.size() - start);
            buffer.setSize (numChannels, n, false, false, true);
            for (int ch = 0; ch < numChannels; ++ch)
                for (int i = 0; i < n; ++i)
                    buffer.setSample (ch, i, input[start + (size_t) i]);
            chain->process (buffer);
            for (int i = 0; i < n; ++i)
                out[start + (size_t) i] = buffer.getSample (channel, i);
        }
        return out;
    }

    stk::DSPContext context;
    std::unique_ptr<SubProcessor> chain;
    double sampleRate;
    int block, numChannels;
};

inline std::vector<double> sine (double frequency, double rate, double amplitude, int numSamples)
{
    std::vector<double> x ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / rate);
    return x;
}

// Uniform white noise in [-0.5, 0.5), the same for a given seed.
template <typename Sample = double>
std::vector<Sample> noise (int numSamples, int seed)
{
    juce::Random random (seed);
    std::vector<Sample> x ((size_t) numSamples);
    for (auto& v : x)
    {
        if constexpr (std::is_same_v<Sample, float>)
            v = random.nextFloat() - 0.5f;
        else
            v = random.nextDouble() - 0.5;
    }
    return x;
}

// Complex amplitude of one frequency in x[start, start + n), Hann-windowed.
inline std::complex<double> toneAt (const std::vector<double>& x, size_t start, size_t n, double frequency, double rate)
{
    std::complex<double> acc;
    double windowSum = 0.0;
    for (size_t i = 0; i < n; ++i)
    {
        const double w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * (double) i / (double) (n - 1));
        const double phase = -juce::MathConstants<double>::twoPi * frequency * (double) (start + i) / rate;
        acc += w * x[start + i] * std::complex<double> (std::cos (phase), std::sin (phase));
        windowSum += w;
    }
    return acc * (2.0 / windowSum);
}

// Linear gain of the chain at one frequency: a sine runs through it, the first
// `settleSeconds` are dropped and the tone is measured over `measureSeconds`.
inline double sineGain (Chain& c, double frequency, double amplitude = 0.1,
                        double settleSeconds = 0.5, double measureSeconds = 0.25)
{
    const auto settle = (size_t) (settleSeconds * c.sampleRate);
    const auto measure = (size_t) juce::jmax (measureSeconds * c.sampleRate, 8.0 * c.sampleRate / frequency);
    const auto x = sine (frequency, c.sampleRate, amplitude, (int) (settle + measure));
    const auto y = c.run (x);
    return std::abs (toneAt (y, settle, measure, frequency, c.sampleRate))
         / std::abs (toneAt (x, settle, measure, frequency, c.sampleRate));
}

inline double toDb (double gain) { return 20.0 * std::log10 (gain); }

// Analytic responses of JUCE's topology-preserving state-variable filter.
enum class Svf { lowPass, highPass };
inline std::complex<double> svfResponse (Svf type, double f, double cutoff, double q, double rate)
{
    const double omega = std::tan (juce::MathConstants<double>::pi * f / rate)
                       / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    const std::complex<double> s (0.0, omega);
    const auto d = s * s + s / q + 1.0;
    return type == Svf::lowPass ? 1.0 / d : s * s / d;
}

// Magnitudes of the biquads of the EQ sections (JUCE's designs).
inline double biquadLowPass (double f, double cutoff, double q, double rate)
{
    return juce::dsp::IIR::Coefficients<double>::makeLowPass (rate, cutoff, q)->getMagnitudeForFrequency (f, rate);
}
inline double biquadHighPass (double f, double cutoff, double q, double rate)
{
    return juce::dsp::IIR::Coefficients<double>::makeHighPass (rate, cutoff, q)->getMagnitudeForFrequency (f, rate);
}

// The fixed subsonic high-pass that every chain runs.
inline double subsonic (double f, double rate) { return biquadHighPass (f, (double) 4.92f, (double) 0.707f, rate); }

//==============================================================================
inline void setParameter (PluginProcessor& p, const juce::String& id, float value)
{
    auto* param = p.apvts.getParameter (id);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// The integer latency of JUCE's oversampler with the chain's settings.
inline int oversamplerLatency (int stages)
{
    juce::dsp::Oversampling<double> o (2, (size_t) stages, juce::dsp::Oversampling<double>::filterHalfBandFIREquiripple, true, false);
    return (int) o.getLatencyInSamples();
}
} // namespace chaintest
