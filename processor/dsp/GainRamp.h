#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

// A gain that moves linearly, within each block, from the value it reached at
// the end of the previous block to the current target.
class GainRamp
{
public:
    GainRamp() = default;

    void setTarget (double newTarget) noexcept { target.store (newTarget); }

    // Ramps every channel (unless the block is marked clear) from
    // previous * scale to target * scale; then previous := target.
    void apply (juce::AudioBuffer<double>& block) noexcept;

    // For a block that did not apply the ramp (its section was out of the
    // path): previous := target, so that the gain picks up where the
    // settings are now, instead of ramping from the gain it held when the
    // section left the path.
    void catchUp() noexcept { previous = target.load(); }

    double getTarget() const noexcept { return target.load(); }
    double getPrevious() const noexcept { return previous; }
    double getScale() const noexcept { return scale; }

private:
    double scale = 1.0;
    std::atomic<double> target { 0.0 };
    double previous = 0.0;

    JUCE_DECLARE_NON_COPYABLE (GainRamp)
};
