#include "SubProcessor.h"

#include "StepTables.h"
#include "dsp/RandomDrift.h"

// The random component drift, re-drawn once per block: the bands' gains and
// update timing, and, at their own periods, the tremor filter, the high- and
// low-pass resonances and the subsonic high-pass.

namespace
{
// Update periods of the bands' timed re-draws, LB to HB, in ms.
constexpr float bandUpdatePeriods[] = { 39.0f, 22.0f, 16.0f, 7.0f };
} // namespace

void SubProcessor::updateDrift()
{
    for (int k = 0; k < 4; ++k)
    {
        const auto percent = (double) tables::driftForGain (tables::band (k), value (bandSlots[k].gain));
        const auto left = (float) randomDrift (percent);
        const auto right = (float) randomDrift (percent);
        bands[(size_t) k]->setGainDrift (left, right);
        bands[(size_t) k]->setUpdateTiming ((float) randomDrift ((double) 0.15f), bandUpdatePeriods[k]);
    }

    const auto now = context->getMilliseconds();

    // Tremor filter.
    {
        const auto d = randomDrift ((double) 0.01f);
        if ((double) (now - lastTremorDraw) >= (1.0 + d) * 160.0)
        {
            const float t = value (Slot::tremorGain);
            const auto p = (double) 5.18f;
            const auto d1 = (float) randomDrift (p), d2 = (float) randomDrift (p), d3 = (float) randomDrift (p);
            const float frequency = (1.0f + d1) * (7.83f + 15.57f * t);
            const float gain = (1.0f + d2) * (t + 0.7107f);
            const float q = (1.0f + d3) * 0.9f;
            tremorFilter.setFrequency (frequency, frequency);
            tremorFilter.setGain (gain, gain);
            tremorFilter.setQ (q, q);
            lastTremorDraw = now;
        }
    }

    driftResonance (now, lastHighPassDraw, Slot::hpStep, tables::hpQDrift(), &SubProcessor::updateHighPass);
    driftResonance (now, lastLowPassDraw, Slot::lpStep, tables::lpQDrift(), &SubProcessor::updateLowPass);

    // Subsonic high-pass.
    {
        const auto d = randomDrift ((double) 0.003f);
        if ((double) (now - lastSubsonicDraw) >= (double) 30.368f)
        {
            const auto frequency = (float) ((1.0 + d) * subsonicFrequency);
            subsonicFilter.setFrequency (frequency, frequency);
            lastSubsonicDraw = now;
        }
    }
}

// The resonance of the high- or low-pass: a fresh drift of its step's
// percentage, applied when (1 + d) x 90 ms have passed since the last one.
void SubProcessor::driftResonance (juce::uint32 now, juce::uint32& lastDraw, int stepSlot,
                                   const juce::Array<float>& qDrift, void (SubProcessor::*update) (float))
{
    const auto d = randomDrift ((double) 0.15f);
    const int step = juce::jlimit (0, qDrift.size() - 1, (int) value (stepSlot));
    const auto q = (float) randomDrift ((double) qDrift[step]);
    if ((double) (now - lastDraw) >= (1.0 + d) * 90.0)
    {
        (this->*update) (q);
        lastDraw = now;
    }
}
