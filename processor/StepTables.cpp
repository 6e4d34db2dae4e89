#include "StepTables.h"

namespace tables
{
namespace
{
juce::Array<float> make (std::initializer_list<float> values)
{
    juce::Array<float> a;
    for (auto v : values)
        a.add (v);
    return a;
}

struct Store
{
    BandTables bands[numBands];
    juce::Array<float> hpFreq, hpQ, hpDrift;
    juce::StringArray hpText;
    juce::Array<float> lpFreq, lpQ, lpDrift;
    juce::StringArray lpText;
};

Store build()
{
    return {
        { { make ({ -100.0f, 3.0f, 3.0f, 6.0f, 6.0f, 9.0f, 9.0f, 100.0f }),
            make ({ 0.35f, 0.25f, 0.15f, 0.1f }),
            make ({ 21.213f, 30.0f, 42.0f, 49.0f, 59.113f, 69.0f, 81.457f, 99.0f, 117.015f, 144.0f, 173.601f, 191.0f, 298.0f, 420.0f }),
            make ({ 20.0f, 30.0f, 40.0f, 50.0f, 60.0f, 70.0f, 80.0f, 100.0f, 120.0f, 150.0f, 180.0f, 200.0f, 300.0f, 400.0f }) },
          { make ({ -100.0f, 6.0f, 6.0f, 9.0f, 9.0f, 100.0f }),
            make ({ 0.25f, 0.35f, 0.4f }),
            make ({ 71.0f, 81.01f, 91.601f, 124.0f, 145.0f, 182.0f, 196.726f, 239.601f, 245.601f, 290.601f, 382.651f, 510.0f, 690.0f, 990.0f }),
            make ({ 70.0f, 80.0f, 90.0f, 125.0f, 150.0f, 180.0f, 200.0f, 240.0f, 250.0f, 290.0f, 400.0f, 500.0f, 700.0f, 1000.0f }) },
          { make ({ -100.0f, 9.0f, 9.0f, 11.0f, 11.0f, 100.0f }),
            make ({ 0.4f, 0.5f, 0.65f }),
            make ({ 800.0f, 1100.0f, 1600.0f, 1956.528f, 2460.0f, 3150.0f, 4980.0f, 8200.0f, 9500.0f, 11500.0f }),
            make ({ 800.0f, 1000.0f, 1500.0f, 2000.0f, 2500.0f, 3000.0f, 5000.0f, 8000.0f, 9500.0f, 11500.0f }) },
          { make ({ -100.0f, 3.0f, 3.0f, 4.0f, 4.0f, 7.0f, 7.0f, 9.0f, 9.0f, 10.0f, 10.0f, 11.0f, 11.0f, 100.0f }),
            make ({ 0.63f, 2.0f, 4.5f, 4.8f, 6.0f, 7.0f, 8.0f }),
            make ({ 2520.0f, 3770.0f, 5020.0f, 6240.0f, 6693.0f, 8924.0f, 11898.0f, 14950.0f, 18500.0f }),
            make ({ 2500.0f, 4000.0f, 5000.0f, 6000.0f, 7000.0f, 9000.0f, 12000.0f, 15000.0f, 18000.0f }) } },
        make ({ 0.0f, 20.0f, 32.0f, 41.0f, 51.0f, 70.0f, 79.03f, 92.5f, 124.0f, 157.181f, 187.793f, 248.725f, 392.0f }),
        make ({ 0.707f, 1.11f, 1.01f, 0.97f, 0.86f, 0.82f, 0.82f, 0.8025f, 0.78f, 0.7275f, 0.715f, 0.715f, 0.7077f }),
        make ({ 0.0f, 1.99f, 1.99f, 1.55f, 1.55f, 1.55f, 1.55f, 1.55f, 0.99f, 0.99f, 0.901f, 0.901f, 0.901f }),
        juce::StringArray { "OFF", "20", "30", "40", "50", "70", "80", "90", "125", "160", "190", "250", "400" },
        make ({ 815.803f, 3547.531f, 5040.357f, 5972.597f, 7850.0f, 9849.112f, 15100.415f, 19850.21f, 20000.0f }),
        make ({ 0.7114f, 0.7135f, 0.71f, 0.7077f, 0.7077f, 0.709f, 0.709f, 0.6965f, 0.707f }),
        make ({ 1.99f, 1.99f, 1.99f, 1.99f, 1.55f, 1.55f, 0.99f, 0.99f, 0.99f }),
        juce::StringArray { "800", "3.5K", "5K", "6K", "8K", "10K", "15K", "20K", "OFF" } };
}

// Built on first use, so that nothing can read a table before it exists,
// whatever the order of static initialisation ...
const Store& store()
{
    static const Store s = build();
    return s;
}

// ... and, through this, before main() runs, so that no processing thread
// ever builds it.
[[maybe_unused]] const Store& builtAtStartUp = store();
} // namespace

const BandTables& band (int index) { return store().bands[juce::jlimit (0, numBands - 1, index)]; }

const juce::Array<float>& hpFrequency() { return store().hpFreq; }
const juce::Array<float>& hpQ()         { return store().hpQ; }
const juce::Array<float>& hpQDrift()    { return store().hpDrift; }
const juce::StringArray&  hpText()      { return store().hpText; }

const juce::Array<float>& lpFrequency() { return store().lpFreq; }
const juce::Array<float>& lpQ()         { return store().lpQ; }
const juce::Array<float>& lpQDrift()    { return store().lpDrift; }
const juce::StringArray&  lpText()      { return store().lpText; }

float driftForGain (const BandTables& b, float gainDb)
{
    for (int i = 0; i + 1 < b.bounds.size(); i += 2)
        if (b.bounds[i] <= gainDb && gainDb < b.bounds[i + 1])
            return b.drift[i / 2];
    return 30.0f;
}
} // namespace tables
