/*
 * Filters up to two channels with second-order sections whose settings glide block by block. The
 * setters move the smoothers' targets; process then advances the smoothers, filters the whole
 * block with the coefficients it already has, and redesigns them afterwards if they are not yet on
 * target. A new setting is therefore first heard one block late. processCascade takes the same
 * steps in the same order for several filters at once, so a change to the sequence in one has to
 * be made in the other.
 */
#include "EqFilter.h"

#include "BiquadPair.h"

#include <cmath>

namespace
{
// The ramp is counted in smoother steps, and those advance per block, so the real glide time
// depends on the block size: 11 blocks of 512 samples at 44.1 kHz last about 128 ms.
constexpr float rampSeconds = 0.001f;
constexpr float advancePerSecond = 1.0e-4f;  // smoother steps per block per Hz of sample rate

void setTargets (juce::SmoothedValue<float>& first, juce::SmoothedValue<float>& second, float v0, float v1) noexcept
{
    // Setting an unchanged target does not restart a running glide; a new target starts a
    // full-length glide from the present value.
    first.setTargetValue (v0);
    second.setTargetValue (v1);
}
} // namespace

EqFilter::EqFilter (int filterType)
    : type (filterType)
{
    // The default spec, so that the filter works even before its owner prepares it.
    prepare (spec);
}

void EqFilter::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const auto previousRate = spec.sampleRate;
    spec = newSpec;

    // The negated test also refuses a NaN rate; the former rate then stays in force.
    if (! (spec.sampleRate > 0.0))
        spec.sampleRate = previousRate;

    // At 44.1 kHz this gives 44 steps, and 4.41 truncates to 4 steps per block, so a glide takes
    // 11 blocks.
    glideSteps = static_cast<int> (std::floor (static_cast<double> (rampSeconds) * spec.sampleRate));
    // At least one step per block: below 10 kHz the product truncates to 0,
    // which would leave every glide standing still.
    stepsPerBlock = std::max (1, static_cast<int> (spec.sampleRate * static_cast<double> (advancePerSecond)));

    // Each side filters a one-channel view, but the states are sized by the
    // spec like any other stage (and never to nothing).
    auto sideSpec = spec;
    sideSpec.numChannels = std::max (1u, spec.numChannels);

    for (auto& s : sides)
    {
        s.peaking.prepare (sideSpec);

        s.frequencySmoother.reset (glideSteps);
        s.qSmoother.reset (glideSteps);
        s.gainSmoother.reset (glideSteps);
        // reset has just moved each smoother to its target. This puts it back on the value in use,
        // so a request that was still gliding is dropped and has to be set again, as
        // EqBand::prepare does through update().
        s.frequencySmoother.setCurrentAndTargetValue (s.frequency);
        s.qSmoother.setCurrentAndTargetValue (s.q);
        s.gainSmoother.setCurrentAndTargetValue (s.gain);

        s.iir.prepare (sideSpec);
        // NaN equals no frequency, so the updateCoefficients call below cannot skip this side.
        s.designedFrequency = std::numeric_limits<float>::quiet_NaN(); // the rate may have changed
    }

    updateCoefficients();

    for (auto& s : sides)
    {
        s.iir.reset();
        s.z1 = s.z2 = 0.0;
    }
}

void EqFilter::setFrequency (float f0, float f1)
{
    // f0 is put right first, so that f1 can fall back on a usable value: (-1, 0) gives 5 Hz on
    // both sides.
    if (! (f0 > 0.0f))
        f0 = 5.0f;
    if (! (f1 > 0.0f))
        f1 = f0;

    setTargets (sides[0].frequencySmoother, sides[1].frequencySmoother, f0, f1);
    // The new target leaves the smoother's current value where it was, so there is normally
    // nothing to redesign here; the glide begins with the next block.
    updateCoefficients();
}

void EqFilter::setQ (float q0, float q1)
{
    // q0 has no fallback of its own, and JUCE's designs for types 0 to 2 need it above 0.
    if (! (q1 > 0.0f))
        q1 = q0;

    setTargets (sides[0].qSmoother, sides[1].qSmoother, q0, q1);
    updateCoefficients();
}

void EqFilter::setGain (float g0, float g1)
{
    // EqBand relies on this fallback: its default second drift of -1 makes the second gain (1 - 1)
    // * value = 0, and the side follows the first. The second side thus cannot be given a gain of
    // 0 on its own.
    if (! (g1 > 0.0f))
        g1 = g0;

    setTargets (sides[0].gainSmoother, sides[1].gainSmoother, g0, g1);
    updateCoefficients();
}

float EqFilter::frequencyLimit() const noexcept
{
    // At 44.1 kHz the limit is about 20992 Hz, just below the Nyquist frequency of 22050 Hz.
    return static_cast<float> (static_cast<double> (maxFrequencyRatio) * spec.sampleRate);
}

void EqFilter::updateCoefficients() noexcept
{
    using Design = juce::dsp::IIR::ArrayCoefficients<double>;

    const auto fs = spec.sampleRate;
    const auto limit = frequencyLimit();

    for (auto& s : sides)
    {
        // The limit applies to the design value; the smoother itself goes on towards the requested
        // frequency.
        s.frequency = std::min (s.frequencySmoother.getCurrentValue(), limit);
        s.q = s.qSmoother.getCurrentValue();
        s.gain = s.gainSmoother.getCurrentValue();

        // The setters run this once each per band update; a side whose
        // settings did not move keeps its coefficients.
        if (juce::exactlyEqual (s.frequency, s.designedFrequency) && juce::exactlyEqual (s.q, s.designedQ)
            && juce::exactlyEqual (s.gain, s.designedGain))
            continue;

        s.designedFrequency = s.frequency;
        s.designedQ = s.q;
        s.designedGain = s.gain;

        const auto f = static_cast<double> (s.frequency);
        const auto q = static_cast<double> (s.q);
        const auto g = static_cast<double> (s.gain);

        // Assigning an array refills the existing coefficient storage.
        // clang-format off
        switch (type)
        {
            case lowPass:  *s.iir.state = Design::makeLowPass (fs, f, q); break;
            case highPass: *s.iir.state = Design::makeHighPass (fs, f, q); break;
            case peak:     *s.iir.state = Design::makePeakFilter (fs, f, q, g); break;
            default:
                // Q goes in as its reciprocal after limiting: 8 becomes 5 and is passed as 0.2,
                // while 0.5 becomes 1. A gain of 0 is designed as 0.01. s.q and s.gain keep the
                // unlimited values, because settingsOffTarget compares them with the targets;
                // limited ones could stay off target for good.
                s.peaking.setParameters (f,
                                         1.0 / static_cast<double> (juce::jlimit (1.0f, 5.0f, s.q)),
                                         static_cast<double> (juce::jlimit (0.01f, 5.0f, s.gain)));
                break;
        }
        // clang-format on
    }
}

// Looks at the values behind the coefficients rather than asking the smoothers whether they still
// move. After the last advance a smoother already stands on its target while the coefficients are
// one step behind, and that step needs its redesign too.
bool EqFilter::settingsOffTarget() const noexcept
{
    const auto limit = frequencyLimit();

    for (auto& s : sides)
    {
        // A frequency held at the limit counts as on target when its target
        // lies beyond the limit: the coefficients would come out the same.
        if (! juce::exactlyEqual (s.frequency, std::min (s.frequencySmoother.getTargetValue(), limit))
            || ! juce::exactlyEqual (s.q, s.qSmoother.getTargetValue())
            || ! juce::exactlyEqual (s.gain, s.gainSmoother.getTargetValue()))
            return true;
    }

    return false;
}

void EqFilter::advanceGlides() noexcept
{
    for (auto& s : sides)
    {
        // The step count is the same for any block length: a gain going from 1 to 2 in 44 steps
        // moves by 4/44, about 0.09, per block.
        s.frequencySmoother.skip (stepsPerBlock);
        s.qSmoother.skip (stepsPerBlock);
        s.gainSmoother.skip (stepsPerBlock);
    }
}

void EqFilter::finishGlides() noexcept
{
    if (settingsOffTarget())
        updateCoefficients();
}

void EqFilter::settleStates (Side& s, double lastOutput) noexcept
{
    // JUCE's IIR filter snaps tiny and NaN states to zero after each block; an
    // infinite last sample can leave an infinite state that would spoil the
    // next block, so clear the states then.
    juce::dsp::util::snapToZero (s.z1);
    juce::dsp::util::snapToZero (s.z2);

    if (! std::isfinite (lastOutput))
        s.z1 = s.z2 = 0.0;
}

namespace
{
biquad::Coefficients iirCoefficients (const juce::dsp::IIR::Coefficients<double>& c) noexcept
{
    // JUCE stores a second-order design as b0, b1, b2, a1, a2, already divided by a0, hence five
    // values.
    const auto* raw = c.getRawCoefficients();
    return { raw[0], raw[1], raw[2], raw[3], raw[4] };
}
} // namespace

// For types 0 to 2 the coefficients are copied but the states are pointed to, so the filter has to
// outlive the section and must not be redesigned between this call and the pass.
biquad::PairSection EqFilter::pairSection() noexcept
{
    biquad::PairSection p {};

    if (type == peakNyquist)
    {
        sides[0].peaking.bindChannel (0, p.left, p.l1, p.l2);
        sides[1].peaking.bindChannel (0, p.right, p.r1, p.r2);
    }
    else
    {
        p.left = iirCoefficients (*sides[0].iir.state);
        p.right = iirCoefficients (*sides[1].iir.state);
        p.l1 = &sides[0].z1;
        p.l2 = &sides[0].z2;
        p.r1 = &sides[1].z1;
        p.r2 = &sides[1].z2;
    }

    return p;
}

void EqFilter::processCascade (EqFilter* const* filters, int count, juce::AudioBuffer<double>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    // More than three filters would not fit the sections array below. With a count of 0 the flag
    // is false at once, and no filter is read.
    bool oneType = count >= 2 && count <= 3 && buffer.getNumChannels() >= 2 && numSamples > 0;

    for (int k = 1; oneType && k < count; ++k)
        oneType = filters[k]->type == filters[0]->type;

    if (! oneType)
    {
        for (int k = 0; k < count; ++k)
            filters[k]->process (buffer);
        return;
    }

    biquad::PairSection sections[3];

    for (int k = 0; k < count; ++k)
    {
        filters[k]->advanceGlides();
        sections[k] = filters[k]->pairSection();
    }

    auto* l = buffer.getWritePointer (0);
    auto* r = buffer.getWritePointer (1);
    const bool peaking = filters[0]->type == peakNyquist;

    // Order and section count are template arguments, so each combination needs its own call.
    if (peaking)
    {
        if (count == 2)
            biquad::runCascadePair<biquad::Order::peaking, 2> (l, r, numSamples, sections);
        else
            biquad::runCascadePair<biquad::Order::peaking, 3> (l, r, numSamples, sections);
    }
    else
    {
        if (count == 2)
            biquad::runCascadePair<biquad::Order::juce, 2> (l, r, numSamples, sections);
        else
            biquad::runCascadePair<biquad::Order::juce, 3> (l, r, numSamples, sections);
    }

    for (int k = 0; k < count; ++k)
    {
        auto& f = *filters[k];

        if (peaking)
        {
            f.sides[0].peaking.finishBlock();
            f.sides[1].peaking.finishBlock();
        }
        else
        {
            // After the pass the buffer ends with the last section's output, so the check of each
            // filter takes the last values kept in its own section.
            f.settleStates (f.sides[0], sections[k].lastLeft);
            f.settleStates (f.sides[1], sections[k].lastRight);
        }

        f.finishGlides();
    }
}

void EqFilter::process (juce::AudioBuffer<double>& buffer) noexcept
{
    advanceGlides();

    const auto numSamples = buffer.getNumSamples();
    const auto numSides = std::min (2, buffer.getNumChannels());

    // An empty block skips the filtering, yet its glides still move on by one block's steps.
    if (numSamples > 0 && numSides > 0)
    {
        auto* l = buffer.getWritePointer (0);
        auto* r = numSides > 1 ? buffer.getWritePointer (1) : nullptr;

        if (type == peakNyquist)
        {
            if (r != nullptr)
                PeakingSection::processPair (sides[0].peaking, sides[1].peaking, l, r, numSamples);
            else
                sides[0].peaking.process (juce::dsp::AudioBlock<double> (&l, 1, (size_t) numSamples));
        }
        else
        {
            auto& s0 = sides[0];
            auto& s1 = sides[1];

            if (r != nullptr)
                biquad::runPair<biquad::Order::juce> (l, r, numSamples, iirCoefficients (*s0.iir.state), iirCoefficients (*s1.iir.state),
                                                      s0.z1, s0.z2, s1.z1, s1.z2);
            else
                biquad::run<biquad::Order::juce> (l, numSamples, iirCoefficients (*s0.iir.state), s0.z1, s0.z2);

            // Filtering ran in place, so the last sample in the buffer is this filter's own last
            // output. On a mono block side 1 did not run and keeps its states.
            for (int c = 0; c < numSides; ++c)
                settleStates (sides[static_cast<size_t> (c)], buffer.getSample (c, numSamples - 1));
        }
    }

    finishGlides();
}
