#pragma once

#include <juce_core/juce_core.h>

// The constant step, drift and text tables shared by the parameters, the
// chains and the editor. Built once by static initialisation, read-only after.
namespace tables
{
struct BandTables
{
    juce::Array<float> bounds;     // (lo, hi) pairs one after the other
    juce::Array<float> drift;      // one percentage per interval
    juce::Array<float> measured;   // stepped frequencies used by the filter
    juce::Array<float> nominal;    // stepped frequencies offered by the control strip
};

// Band 0..3 = LB, LMB, MHB, HB.
constexpr int numBands = 4;
const BandTables& band (int index);

// clang-format off
const juce::Array<float>& hpFrequency();
const juce::Array<float>& hpQ();
const juce::Array<float>& hpQDrift();
const juce::StringArray&  hpText();

const juce::Array<float>& lpFrequency();
const juce::Array<float>& lpQ();
const juce::Array<float>& lpQDrift();
const juce::StringArray&  lpText();
// clang-format on

constexpr int numHpSteps = 13;
constexpr int numLpSteps = 9;

// Drift percentage of the first interval with lo <= gain < hi; 30 when none.
float driftForGain (const BandTables& band, float gainDb);
} // namespace tables
