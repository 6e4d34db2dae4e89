#include "EqBand.h"

#include <cmath>

namespace
{
// Linear factor of a gain in dB; -100 dB and below is silence.
float gainFactor (float dB) noexcept
{
    return dB > -100.0f ? std::pow (10.0f, dB / 20.0f) : 0.0f;
}
} // namespace

EqBand::EqBand (int filterType, const juce::String& bandName)
    : type (filterType),
      name (bandName),
      mainSection (std::make_unique<EqFilter> (filterType)),
      liftSection (std::make_unique<EqFilter> (filterType)),
      companion (std::make_unique<EqFilter> (filterType))
{
}

void EqBand::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    mainSection->prepare (spec);
    liftSection->prepare (spec);
    companion->prepare (spec);
    update();
}

float EqBand::mainQ (int filterType, float g, float f, float fs) noexcept
{
    if (filterType == EqFilter::peakNyquist)
    {
        const auto u = g > 0.0f ? g * 0.5f / 12.0f + 1.0f
                                : (g + 12.0f) / 12.0f + 1.0f;
        return 2.0f * (f - 2500.0f) / (fs * 0.5f - 2500.0f) - 1.5f + u + 1.6f
               - ((g - 1.0f) * 0.29999995f * 0.25f + 0.6f);
    }

    // 0.28 at 0 dB, 0.667 at +12 dB, 1.095 at -12 dB.
    return g > 0.0f ? g * 0.387f / 12.0f + 0.28f
                    : 1.095f - (g + 12.0f) * 0.81500006f / 12.0f;
}

void EqBand::update() noexcept
{
    const auto g = gainDb;
    const auto f = frequency;
    const auto effectiveGain = mode == punchx2 ? 2.0f * g : g;

    // Gains of both channels; the second channel's own value only in dual mono.
    auto perChannel = [this] (float value, float& first, float& second)
    {
        first = (1.0f + drift0) * value;
        second = dualMono ? (1.0f + drift1) * value : first;
    };

    // Main section: the band frequency, the gain-dependent Q.
    const auto q = mainQ (type, g, f, static_cast<float> (spec.sampleRate));
    const auto a = off ? 1.0f : gainFactor (effectiveGain);
    float main0, main1;
    perChannel (a, main0, main1);

    mainSection->setFrequency (f, f);
    mainSection->setQ (q, q);
    mainSection->setGain (main0, main1);

    // The lift section and the companion follow the main section's present
    // settings, so they trail its glide by one update.
    const float presentF[2] = { mainSection->getFrequency (0), mainSection->getFrequency (1) };
    const float presentQ[2] = { mainSection->getQ (0), mainSection->getQ (1) };

    const auto lift = (! off && g < 0.0f) ? 2.2f - ((effectiveGain + 12.0f) * 0.20000005f / 12.0f + 1.0f)
                                          : 1.0f;
    float lift0, lift1;
    perChannel (lift, lift0, lift1);

    liftSection->setFrequency (presentF[0], presentF[1]);
    liftSection->setQ (2.0f * presentQ[0], 2.0f * presentQ[1]);
    liftSection->setGain (lift0, lift1);

    float comp0, comp1;

    if (off)
    {
        perChannel (1.0f, comp0, comp1);
    }
    else
    {
        // The companion's factor stays in double precision until it is
        // scaled by the drift; only the product is rounded to float.
        const auto exponent = static_cast<double> (-effectiveGain) / goldenRatio;
        const auto c = exponent > -100.0 ? std::pow (10.0, exponent / 20.0) : 0.0;
        comp0 = static_cast<float> (static_cast<double> (1.0f + drift0) * c);
        comp1 = dualMono ? static_cast<float> (static_cast<double> (1.0f + drift1) * c) : comp0;
    }

    companion->setFrequency (static_cast<float> (static_cast<double> (presentF[0]) / goldenRatio),
                             static_cast<float> (static_cast<double> (presentF[1]) / goldenRatio));
    companion->setQ (presentQ[0], presentQ[1]);
    companion->setGain (comp0, comp1);
}

bool EqBand::runTimedUpdate() noexcept
{
    const auto elapsed = static_cast<juce::uint32> (now() - lastUpdate);

    if (static_cast<float> (elapsed) < (1.0f + updateJitter) * updateInterval)
        return false;

    update();
    lastUpdate = now();
    return true;
}

void EqBand::process (juce::AudioBuffer<double>& buffer) noexcept
{
    runTimedUpdate();

    mainSection->process (buffer);

    if (gainDb < 0.0f)
        liftSection->process (buffer);

    if (mode == punchx1 || mode == punchx2)
        companion->process (buffer);
}
