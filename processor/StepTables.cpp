#include "StepTables.h"

#include <iterator>

namespace tables
{
namespace
{
// The tables as they are measured: one row per step or interval. The lookups
// read columns, which are cut from these rows once at start-up.

// clang-format off
struct DriftInterval
{
    float lo, hi;      // lo <= gain (dB) < hi
    float percent;
};

struct BandStep
{
    float measured;    // what the filter runs at
    float nominal;     // what the control strip offers
};

struct FilterStep
{
    float frequency;   // Hz
    const char* text;
    float q;
    float qDrift;      // percent
};

constexpr DriftInterval lbDrift[] = {
    { -100.0f, 3.0f, 0.35f }, { 3.0f, 6.0f, 0.25f }, { 6.0f, 9.0f, 0.15f }, { 9.0f, 100.0f, 0.1f },
};
constexpr DriftInterval lmbDrift[] = {
    { -100.0f, 6.0f, 0.25f }, { 6.0f, 9.0f, 0.35f }, { 9.0f, 100.0f, 0.4f },
};
constexpr DriftInterval mhbDrift[] = {
    { -100.0f, 9.0f, 0.4f }, { 9.0f, 11.0f, 0.5f }, { 11.0f, 100.0f, 0.65f },
};
constexpr DriftInterval hbDrift[] = {
    { -100.0f, 3.0f, 0.63f }, { 3.0f, 4.0f, 2.0f }, { 4.0f, 7.0f, 4.5f }, { 7.0f, 9.0f, 4.8f },
    { 9.0f, 10.0f, 6.0f },    { 10.0f, 11.0f, 7.0f }, { 11.0f, 100.0f, 8.0f },
};

constexpr BandStep lbSteps[] = {
    { 21.213f, 20.0f },   { 30.0f, 30.0f },   { 42.0f, 40.0f },     { 49.0f, 50.0f },
    { 59.113f, 60.0f },   { 69.0f, 70.0f },   { 81.457f, 80.0f },   { 99.0f, 100.0f },
    { 117.015f, 120.0f }, { 144.0f, 150.0f }, { 173.601f, 180.0f }, { 191.0f, 200.0f },
    { 298.0f, 300.0f },   { 420.0f, 400.0f },
};
constexpr BandStep lmbSteps[] = {
    { 71.0f, 70.0f },      { 81.01f, 80.0f },     { 91.601f, 90.0f },    { 124.0f, 125.0f },
    { 145.0f, 150.0f },    { 182.0f, 180.0f },    { 196.726f, 200.0f },  { 239.601f, 240.0f },
    { 245.601f, 250.0f },  { 290.601f, 290.0f },  { 382.651f, 400.0f },  { 510.0f, 500.0f },
    { 690.0f, 700.0f },    { 990.0f, 1000.0f },
};
constexpr BandStep mhbSteps[] = {
    { 800.0f, 800.0f },   { 1100.0f, 1000.0f }, { 1600.0f, 1500.0f }, { 1956.528f, 2000.0f },
    { 2460.0f, 2500.0f }, { 3150.0f, 3000.0f }, { 4980.0f, 5000.0f }, { 8200.0f, 8000.0f },
    { 9500.0f, 9500.0f }, { 11500.0f, 11500.0f },
};
constexpr BandStep hbSteps[] = {
    { 2520.0f, 2500.0f },  { 3770.0f, 4000.0f },   { 5020.0f, 5000.0f },   { 6240.0f, 6000.0f },
    { 6693.0f, 7000.0f },  { 8924.0f, 9000.0f },   { 11898.0f, 12000.0f }, { 14950.0f, 15000.0f },
    { 18500.0f, 18000.0f },
};

constexpr FilterStep highPassSteps[] = {
    //  Hz         text   Q         Q drift %
    { 0.0f,       "OFF", 0.707f,   0.0f },
    { 20.0f,      "20",  1.11f,    1.99f },
    { 32.0f,      "30",  1.01f,    1.99f },
    { 41.0f,      "40",  0.97f,    1.55f },
    { 51.0f,      "50",  0.86f,    1.55f },
    { 70.0f,      "70",  0.82f,    1.55f },
    { 79.03f,     "80",  0.82f,    1.55f },
    { 92.5f,      "90",  0.8025f,  1.55f },
    { 124.0f,     "125", 0.78f,    0.99f },
    { 157.181f,   "160", 0.7275f,  0.99f },
    { 187.793f,   "190", 0.715f,   0.901f },
    { 248.725f,   "250", 0.715f,   0.901f },
    { 392.0f,     "400", 0.7077f,  0.901f },
};

constexpr FilterStep lowPassSteps[] = {
    //  Hz         text    Q        Q drift %
    { 815.803f,   "800",  0.7114f, 1.99f },
    { 3547.531f,  "3.5K", 0.7135f, 1.99f },
    { 5040.357f,  "5K",   0.71f,   1.99f },
    { 5972.597f,  "6K",   0.7077f, 1.99f },
    { 7850.0f,    "8K",   0.7077f, 1.55f },
    { 9849.112f,  "10K",  0.709f,  1.55f },
    { 15100.415f, "15K",  0.709f,  0.99f },
    { 19850.21f,  "20K",  0.6965f, 0.99f },
    { 20000.0f,   "OFF",  0.707f,  0.99f },
};
// clang-format on

static_assert (std::size (highPassSteps) == numHpSteps, "13 high-pass steps");
static_assert (std::size (lowPassSteps) == numLpSteps, "9 low-pass steps");

template <typename Row, size_t n, typename Field>
juce::Array<float> column (const Row (&rows)[n], Field field)
{
    juce::Array<float> a;
    for (const auto& row : rows)
        a.add (row.*field);
    return a;
}

template <size_t n>
juce::StringArray texts (const FilterStep (&rows)[n])
{
    juce::StringArray a;
    for (const auto& row : rows)
        a.add (row.text);
    return a;
}

template <size_t nIntervals, size_t nSteps>
BandTables bandTables (const DriftInterval (&intervals)[nIntervals], const BandStep (&steps)[nSteps])
{
    BandTables t;
    for (const auto& interval : intervals)
    {
        t.bounds.add (interval.lo);
        t.bounds.add (interval.hi);
        t.drift.add (interval.percent);
    }
    t.measured = column (steps, &BandStep::measured);
    t.nominal = column (steps, &BandStep::nominal);
    return t;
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
    // clang-format off
    return { { bandTables (lbDrift, lbSteps), bandTables (lmbDrift, lmbSteps),
               bandTables (mhbDrift, mhbSteps), bandTables (hbDrift, hbSteps) },
             column (highPassSteps, &FilterStep::frequency), column (highPassSteps, &FilterStep::q),
             column (highPassSteps, &FilterStep::qDrift), texts (highPassSteps),
             column (lowPassSteps, &FilterStep::frequency), column (lowPassSteps, &FilterStep::q),
             column (lowPassSteps, &FilterStep::qDrift), texts (lowPassSteps) };
    // clang-format on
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

// clang-format off
const juce::Array<float>& hpFrequency() { return store().hpFreq; }
const juce::Array<float>& hpQ()         { return store().hpQ; }
const juce::Array<float>& hpQDrift()    { return store().hpDrift; }
const juce::StringArray&  hpText()      { return store().hpText; }

const juce::Array<float>& lpFrequency() { return store().lpFreq; }
const juce::Array<float>& lpQ()         { return store().lpQ; }
const juce::Array<float>& lpQDrift()    { return store().lpDrift; }
const juce::StringArray&  lpText()      { return store().lpText; }
// clang-format on

float driftForGain (const BandTables& b, float gainDb)
{
    for (int i = 0; i + 1 < b.bounds.size(); i += 2)
        if (b.bounds[i] <= gainDb && gainDb < b.bounds[i + 1])
            return b.drift[i / 2];
    return 30.0f;
}
} // namespace tables
