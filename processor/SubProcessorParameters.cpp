/*
 * Identifiers are resolved to chain indices; each kept value goes into its atomic slot in mirror,
 * and the bits of the stages it drives go into pending. applyPendingChanges takes those bits in
 * one exchange and calls the apply and update helpers, which read the current values back from the
 * mirror and turn them into filter, gain and drift settings. The two pass-filter updaters also
 * take a drift: zero from here, a random one from the periodic re-draw. The control flags are a
 * separate table of atomics that marks nothing pending.
 */
#include "SubProcessor.h"

#include "StepTables.h"

#include <cmath>

// The parameter mirror and its dispatch: a change is stored and marks the
// stages it drives; the thread that processes the chain recomputes them at
// the start of its next block.

namespace
{
// Transformer voicing rows: key, then TXHP cutoff, Q, drift %, drift period,
// then TXTR cutoff, Q, gain, drift %, drift period.
struct TransformerRow
{
    float key;
    float hpCutoff, hpQ, hpDrift, hpPeriod;
    float toneCutoff, toneQ, toneGain, toneDrift, tonePeriod;
};

// clang-format off
constexpr TransformerRow transformerRows[] = {
    { 1.0f,  13.59f, 0.44f,   0.5f, 60.0f, 23.5f, 2.2f,   0.984f, 0.9f,  30.0f },
    { 0.5f,  17.5f,  0.4472f, 0.5f, 60.0f, 23.0f, 1.461f, 1.082f, 1.16f, 30.0f },
    { 0.25f, 22.99f, 0.575f,  0.1f, 60.0f, 18.0f, 1.41f,  1.377f, 1.6f,  30.0f },
};
// clang-format on

// Highest cutoff handed to the state-variable filters, as a fraction of the
// rate (the same limit the EQ sections use), so that odd low rates keep them stable.
constexpr double maxCutoffRatio = (double) 0.476f;

void tuneTransformerFilter (API5500<double>& filter, float cutoff, float q)
{
    filter.frequency = (double) cutoff;
    filter.Q = (double) q;
    filter.updateCoefficients();
}

// The drift is re-drawn after each of its two settings, so that a new
// percentage and a new period both take effect at once.
void setTransformerDrift (API5500<double>& filter, float percent, float periodMs, bool restartTimer)
{
    filter.driftPercent.store ((double) percent);
    filter.redrawDrift();
    filter.driftPeriod = (double) periodMs;
    filter.redrawDrift();
    // The timer reads driftPeriod only when it starts, so without a restart it keeps its former
    // interval. The rows share their periods, 60 and 30 ms, so changing rows on running timers
    // needs none.
    if (restartTimer)
        filter.restartDriftTimer();
}
} // namespace

//==============================================================================
int SubProcessor::findIdentity (const juce::String& identifier)
{
    for (int i = 0; i < params::numChainValues; ++i)
        if (*params::chainRow (i).id == identifier)
            return i;
    return -1;
}

// The position in the list is the index into controlActive, so reordering the entries moves flags
// to other slots.
int SubProcessor::findFlag (const juce::String& identifier)
{
    // clang-format off
    static const std::array<const juce::String*, numFlags> flagIds { {
        &ids::mix, &ids::lpf,
        &ids::eq4freq, &ids::eq4stpfreq, &ids::eq4gain,
        &ids::eq3freq, &ids::eq3stpfreq, &ids::eq3gain,
        &ids::eq2freq, &ids::eq2stpfreq, &ids::eq2gain,
        &ids::eq1freq, &ids::eq1stpfreq, &ids::eq1gain,
        &ids::hpf, &ids::lsfreq, &ids::lsgain, &ids::hsfreq, &ids::hsgain, &ids::trgain, &ids::voicing
    } };
    // clang-format on

    for (size_t i = 0; i < flagIds.size(); ++i)
        if (*flagIds[i] == identifier)
            return (int) i;
    return -1;
}

//==============================================================================
void SubProcessor::parameterChanged (const juce::String& identifier, float newValue)
{
    const int index = findIdentity (identifier);
    if (index < 0)
        return;

    // Stamped before the notKept test, so a parameter whose value is not stored still gets a new
    // stamp.
    receiveStamps[(size_t) index].store (receiveCounter.fetch_add (1) + 1);

    const auto& row = params::chainRow (index);
    if (row.drives == params::Drives::notKept)
        return;

    // The value goes in before its bit. applyPendingChanges clears the bits before it reads
    // values, so a change landing during its run marks the stage again for the next block instead
    // of being lost.
    mirror[(size_t) index].exchange (newValue);
    if (const auto dirty = dirtyBits (row); dirty != 0)
        pending.fetch_or (dirty);
}

float SubProcessor::getParameterValue (const juce::String& identifier) const
{
    const int index = findIdentity (identifier);
    if (index < 0 || params::chainRow (index).drives == params::Drives::notKept)
        return 0.0f;
    return mirror[(size_t) index].load();
}

juce::uint32 SubProcessor::getReceiveStamp (const juce::String& identifier) const
{
    const int index = findIdentity (identifier);
    return index < 0 ? 0 : receiveStamps[(size_t) index].load();
}

// Hands out the slot itself: a write through the reference skips the receive stamp and the pending
// bits that parameterChanged sets.
std::atomic<float>& SubProcessor::getBypassValue() noexcept
{
    return mirror[(size_t) Slot::bypass];
}

void SubProcessor::setControlActive (const juce::String& identifier, int active)
{
    const int index = findFlag (identifier);
    if (index >= 0)
        controlActive[(size_t) index].store (active);
}

bool SubProcessor::isControlActive (const juce::String& identifier) const
{
    const int index = findFlag (identifier);
    // An unknown identifier counts as active, though setControlActive ignores it.
    return index < 0 || controlActive[(size_t) index].load() != 0;
}

//==============================================================================
void SubProcessor::applyPendingChanges()
{
    const auto dirty = pending.exchange (0, std::memory_order_acq_rel);
    if (dirty == 0)
        return;

    for (int k = 0; k < 4; ++k)
    {
        // Each band has its own bits, shifted by its index. Changed settings need no test of the
        // switches, since applyBand sets those in either case.
        const bool settings = (dirty & (dBandSettings << k)) != 0;
        if (settings || (dirty & (dBandSwitches << k)) != 0)
            applyBand (k, settings);
    }

    if (dirty & dVoicing)
        applyVoicing();
    // Zero drift puts the resonance at its table value until driftResonance applies its next draw.
    if (dirty & dHighPass)
        updateHighPass (0.0f);
    if (dirty & dLowPass)
        updateLowPass (0.0f);

    const auto rate = spec.sampleRate;
    if (dirty & dLowShelfFreq)
    {
        lowShelf.frequency = juce::jmin ((double) value (Slot::lsFreq), rate * maxCutoffRatio);
        lowShelf.updateCoefficients();
    }
    if (dirty & dLowShelfGain)
        lowShelf.setGain ((double) value (Slot::lsGain));
    if (dirty & dHighShelfFreq)
    {
        highShelf.frequency = juce::jmin ((double) value (Slot::hsFreq), rate * maxCutoffRatio);
        highShelf.updateCoefficients();
    }
    if (dirty & dHighShelfGain)
        highShelf.setGain ((double) value (Slot::hsGain));

    if (dirty & dMix)
        mixer->setDryAmount ((double) value (Slot::mix) / 100.0);
    if (dirty & dOversampling)
        updateOversampling();
    if (dirty & dTransformer)
        applyTransformerVoicing (false);
}

void SubProcessor::applyBand (int k, bool settingsChanged)
{
    auto& band = *bands[(size_t) k];
    band.setOff (! on (bandSlots[k].act));
    band.setDualMono (on (Slot::dualMono));

    if (! settingsChanged)
        return;

    // Only this local copy is snapped to a step; the mirror keeps the frequency as received, for
    // when stepping is off.
    auto frequency = value (bandSlots[k].frequency);
    if (on (bandSlots[k].step))
        frequency = nearestStepFrequency (tables::band (k).measured, frequency);

    band.setFrequency (frequency);
    band.setGain (value (bandSlots[k].gain));
    band.setMode ((int) value (bandSlots[k].type));
    band.update();
}

void SubProcessor::applyVoicing()
{
    const float v = value (Slot::voicing);

    voicingDrive.setParameter (0, v);
    // Linear above zero, constant below: a voicing of 50 gives 0.02475 + 0.0005 = 0.02525, and 0
    // or less gives 0.0005.
    voicingDrive.setParameter (2, v > 0.0f ? v * 0.0495f / 100.0f + 0.0005f : 0.0005f);
    colourStage.setParameter (0, colourStage.getValue());
    colourStage.setParameter (1, (v - voicingMinimum) / (voicingMaximum - voicingMinimum));

    const float hammerGain = juce::jlimit (-36.0f, 36.0f, v + 6.0f);
    hammerGainDb.setTargetValue ((double) hammerGain);
    // The amount follows the size of the gain, not its sign: 0 dB (voicing -6) gives 0.025, and 36
    // dB either way gives 0.1.
    saturator->setAmount (std::abs (hammerGain) * 0.075f / 36.0f + 0.025f);
}

void SubProcessor::applyTransformerVoicing (bool restartTimers)
{
    const float key = transformerVoicingKey ((int) value (Slot::txEmu));

    for (const auto& row : transformerRows)
    {
        // An index without a row leaves both filters as they are: 3, for instance, gives the key
        // 1.68.
        if (! juce::exactlyEqual (row.key, key))
            continue;

        tuneTransformerFilter (transformerHighPass, row.hpCutoff, row.hpQ);
        setTransformerDrift (transformerHighPass, row.hpDrift, row.hpPeriod, restartTimers);

        tuneTransformerFilter (transformerTone, row.toneCutoff, row.toneQ);
        // setGain draws a target with the drift percentage still in force from before; the
        // re-draws in the next call replace it, so this order matters.
        transformerTone.setGain ((double) row.toneGain);
        setTransformerDrift (transformerTone, row.toneDrift, row.tonePeriod, restartTimers);
    }
}

// The input loses its fraction first, and on a tie the earlier entry wins: with steps 100 and 200,
// 150.9 becomes 150 and yields 100. An empty table returns the truncated input.
float SubProcessor::nearestStepFrequency (const juce::Array<float>& table, float v)
{
    const float x = (float) (int) v;
    float best = 99999.0f;
    int bestIndex = 0;

    for (int i = 0; i < table.size(); ++i)
    {
        const float d = std::abs (table.getUnchecked (i) - x);
        if (d < best)
        {
            best = d;
            bestIndex = i;
        }
    }

    return table.isEmpty() ? x : table.getUnchecked (bestIndex);
}

float SubProcessor::transformerVoicingKey (int index)
{
    // Index 0 gives 0.25, 1 gives 0.5, and 2 gives 1.0, as 2 to this power is about 3. Rounding to
    // whole hundredths removes the small error of pow, without which the exact comparison with the
    // row keys could fail.
    return std::round (25.0f * std::pow ((float) index, 1.58496f) + 25.0f) / 100.0f;
}

void SubProcessor::updateHighPass (float drift)
{
    applyFilterStep (*highPass, Slot::hpStep, tables::hpFrequency(), tables::hpQ(), drift);
}

void SubProcessor::updateLowPass (float drift)
{
    applyFilterStep (*lowPass, Slot::lpStep, tables::lpFrequency(), tables::lpQ(), drift);
}

void SubProcessor::applyFilterStep (juce::dsp::StateVariableTPTFilter<double>& filter, int stepSlot,
                                    const juce::Array<float>& frequencies, const juce::Array<float>& qs, float drift)
{
    // One index serves both tables, so qs needs an entry for each frequency.
    const int step = juce::jlimit (0, frequencies.size() - 1, (int) value (stepSlot));
    const double cutoff = (double) frequencies[step];

    // High-pass step 0 ("OFF") has no cutoff; the filter is not run there.
    if (cutoff > 0.0)
        filter.setCutoffFrequency (juce::jmin (cutoff, spec.sampleRate * maxCutoffRatio));
    // The drift is a fraction of the table value: 0.1 on a Q of 0.7 gives 0.77. It starts from the
    // table each time, so successive drifts do not add up.
    filter.setResonance ((1.0 + (double) drift) * (double) qs[step]);
}
