/*
 * Loads the target once per block, so that all channels ramp to the same value even if setTarget
 * runs meanwhile.
 */
#include "GainRamp.h"

void GainRamp::apply (juce::AudioBuffer<double>& block) noexcept
{
    const auto newTarget = target.load();
    const auto start = previous * scale;
    const auto end = newTarget * scale;
    const auto numSamples = block.getNumSamples();

    if (numSamples > 0 && ! block.hasBeenCleared())
    {
        const bool constant = juce::approximatelyEqual (start, end);

        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            if (constant)
                block.applyGain (ch, 0, numSamples, start);
            else
                block.applyGainRamp (ch, 0, numSamples, start, end);
        }
    }

    // Stored without the scale, and also after an empty or cleared block.
    previous = newTarget;
}
