#include "Q_615.h"

#include <cfloat>
#include <cmath>

const float softClipOutputGain = std::pow (10.0f, -0.2f);
const float sineFoldOutputGain = std::pow (10.0f, 0.2f);

std::atomic<float> Q_615::lastCutoff { 3.0f };

Q_615::Q_615 (stk::DSPContext* context)
    : dcTrackers { { OnePoleLP (context, (double) foldCore (0.0f)),
                     OnePoleLP (context, (double) foldCore (0.0f)) } }
{
    jassert (context != nullptr);
}

std::unique_ptr<Q_615> makeQ_615 (stk::DSPContext* context)
{
    return std::make_unique<Q_615> (context);
}

void Q_615::setAmount (float x) noexcept
{
    if (x > 0.0001f)
    {
        amount = std::min (1.0f, x);
        process = &fullProcess;
    }
    else
    {
        amount = 0.0f;
        process = &passThrough;
    }
}

void Q_615::setMode (int newMode) noexcept
{
    if (newMode == mode)
        return;

    if (newMode == 1)
    {
        mode = 1;
        shaper = &sineFoldShaper;
    }
    else if (newMode == 0)
    {
        mode = 0;
        shaper = &softClipShaper;
    }
}

void Q_615::setCutoff (float frequencyHz) noexcept
{
    for (auto& t : dcTrackers)
        t.setCutoff (frequencyHz);

    lastCutoff.store (frequencyHz, std::memory_order_relaxed);
}

void Q_615::prepare (const juce::dsp::ProcessSpec&) noexcept
{
    const auto fc = getLastCutoff();

    for (auto& t : dcTrackers)
        t.setCutoff (fc);
}

float Q_615::foldCore (float s) noexcept
{
    const float a = std::sin (s);
    const float a2 = a * a;
    const float a4 = a2 * a2;
    const float b = std::sin (a4 * a4 + a - 0.1f);
    const float b2 = b * b;
    const float c = std::sin (b2 * b2 + b - 0.1f);
    return c * c + c - 0.1f;
}

float Q_615::drive (float a, double x) noexcept
{
    // The drive is rounded to single precision; values beyond the float range
    // saturate there instead of overflowing (which would be undefined).
    const auto driven = juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, (double) a * x);
    return static_cast<float> (driven);
}

void Q_615::fullProcess (Q_615& unit, double& x, int channel) noexcept
{
    const float a = unit.amount;
    const double y = unit.shaper (unit, drive (a, x), channel);
    x = y + (1.0 - (double) a) * x;
}

float Q_615::softClip (float s) noexcept
{
    float b = juce::jlimit (-1.0f, 1.0f, s);

    // b2 / 3 as a multiplication by the double nearest 1/3: the quotient can
    // differ in its last double bit, but the float result of the three steps
    // is the same for every float in [-1, 1] (checked exhaustively), and a
    // division is several times slower.
    constexpr double oneThird = 1.0 / 3.0;

    for (int i = 0; i < 3; ++i)
    {
        const float b2 = b * b;
        b = static_cast<float> ((1.0 - (double) b2 * oneThird) * 1.5 * (double) b);
    }

    return b * softClipOutputGain;
}

float Q_615::softClipShaper (Q_615&, float s, int) noexcept
{
    return softClip (s);
}

float Q_615::foldAndTrack (float s, int channel) noexcept
{
    const float d = foldCore (s);

    if (channel != 0 && channel != 1)
        return d * sineFoldOutputGain;

    // A NaN input would otherwise stick in the tracker and silence the channel
    // with NaNs for good: it passes through without touching the tracker.
    if (std::isnan (d))
        return d;

    const double e = (double) d - dcTrackers[(size_t) channel].processSample ((double) d);
    return static_cast<float> (e) * sineFoldOutputGain;
}

float Q_615::sineFoldShaper (Q_615& unit, float s, int channel) noexcept
{
    return unit.foldAndTrack (s, channel);
}

void Q_615::processBlock (double* data, int numSamples, int channel) noexcept
{
    if (process == &passThrough)
        return;

    const float a = amount;
    const double dry = 1.0 - (double) a;

    if (shaper == &softClipShaper)
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] = (double) softClip (drive (a, data[i])) + dry * data[i];
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
            data[i] = (double) foldAndTrack (drive (a, data[i]), channel) + dry * data[i];
    }
}

void processSoftClipThenSineFold (Q_615& softClip, Q_615& sineFold, juce::dsp::AudioBlock<double> block) noexcept
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // Each unit keeps its state per channel, so running the sine fold channel
    // by channel gives the same samples as running it across the channels.
    for (int ch = 0; ch < numChannels; ++ch)
        softClip.processBlock (block.getChannelPointer ((size_t) ch), numSamples, ch);

    for (int ch = 0; ch < numChannels; ++ch)
        sineFold.processBlock (block.getChannelPointer ((size_t) ch), numSamples, ch);
}
