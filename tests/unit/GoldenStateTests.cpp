#include <gtest/gtest.h>

#include "Identifiers.h"
#include "PluginProcessor.h"

// Hosts and preset files keep the state blob and the parameter layout for
// good: these tests pin both to recorded fingerprints, so that a change to how
// the layout or the state is built can never alter a byte of either. The
// expected values were taken from the code before the parameter table was
// reorganised; a new fingerprint means stored sessions would read differently.
namespace
{
// FNV-1a, 64 bit: a stable fingerprint that needs no crypto module.
juce::uint64 fingerprint (const void* data, size_t size)
{
    juce::uint64 h = 14695981039346656037ull;
    const auto* bytes = static_cast<const juce::uint8*> (data);
    for (size_t i = 0; i < size; ++i)
    {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

juce::uint64 fingerprint (const juce::String& text)
{
    return fingerprint (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String hex (juce::uint64 h) { return juce::String::toHexString ((juce::int64) h).paddedLeft ('0', 16); }

juce::MemoryBlock saveState (PluginProcessor& p)
{
    juce::MemoryBlock mb;
    p.getStateInformation (mb);
    return mb;
}

// Every parameter at a random position (host automation style), and a few
// settings, all from a fixed seed.
void randomise (PluginProcessor& p, juce::int64 seed)
{
    juce::Random random (seed);
    for (auto* param : p.getParameters())
        param->setValueNotifyingHost (random.nextFloat());

    p.setExtraSetting (random.nextInt (40), ids::presetindex, ids::extraTag);
    p.setExtraSetting (juce::String (random.nextDouble()), ids::presetname, ids::extraTag);
    p.setExtraSetting (random.nextBool(), ids::plotter, ids::extraTag);
}

// What the host sees of the layout: identifiers, names, ranges, defaults,
// step counts and the texts at a grid of positions, one line per parameter.
juce::String describeLayout (PluginProcessor& p)
{
    juce::String text;
    for (auto* base : p.getParameters())
    {
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (base);
        if (param == nullptr)
            continue;

        const auto& range = param->getNormalisableRange();
        text << param->getParameterID() << '|' << param->getName (1024) << '|' << param->getLabel() << '|'
             << juce::String (range.start, 9) << '|' << juce::String (range.end, 9) << '|'
             << juce::String (range.interval, 9) << '|' << juce::String (range.skew, 9) << '|'
             << (range.symmetricSkew ? 1 : 0) << '|' << juce::String (param->getDefaultValue(), 9) << '|'
             << param->getNumSteps() << '|' << (param->isBoolean() ? 1 : 0) << '|'
             << (param->isAutomatable() ? 1 : 0) << '|' << (int) param->getCategory();

        for (int i = 0; i <= 20; ++i)
            text << '|' << param->getText ((float) i / 20.0f, 1024);
        for (const char* typed : { "0", "1", "-3.27", "1.5K", "ON", "nan", "250" })
            text << '|' << juce::String (param->getValueForText (typed), 9);
        text << '\n';
    }
    return text;
}

struct GoldenCase
{
    juce::int64 seed;   // 0: the Default state as a new instance starts
    const char* blob;
};

// clang-format off
const GoldenCase goldenCases[] = {
    { 0,    "3de7acb1a81d8551" },
    { 1,    "840a4fb150e231a7" },
    { 2,    "df0ac2be6de3dd5c" },
    { 3,    "515735e6418f7cae" },
    { 17,   "0b897db84c5d8053" },
    { 738,  "a49b91c061ee5837" },
    { 4242, "1eca7a7112ea370d" },
    { 9001, "42f67a84c881648b" },
};
// clang-format on

// Recorded again when typed texts came to be read in the units they are shown
// in (a frequency with "K", a switch by its own texts, no reading no change):
// only the columns of the typed texts differ from the earlier recording.
constexpr const char* goldenLayout = "630a40358ecffc07";
} // namespace

TEST (GoldenState, BlobsAreByteIdenticalToTheRecordedOnes)
{
    for (const auto& c : goldenCases)
    {
        PluginProcessor p;
        if (c.seed != 0)
            randomise (p, c.seed);

        const auto blob = saveState (p);
        EXPECT_EQ (hex (fingerprint (blob.getData(), blob.getSize())), juce::String (c.blob))
            << "seed " << c.seed << ":\n"
            << juce::String::fromUTF8 (static_cast<const char*> (blob.getData()) + 8, (int) blob.getSize() - 9);
    }
}

TEST (GoldenState, ParameterLayoutIsIdenticalToTheRecordedOne)
{
    PluginProcessor p;
    const auto layout = describeLayout (p);
    EXPECT_EQ (hex (fingerprint (layout)), juce::String (goldenLayout)) << layout;
}

TEST (GoldenState, RandomisedBlobReadsBackToTheSameBytes)
{
    for (const auto& c : goldenCases)
    {
        PluginProcessor source;
        randomise (source, c.seed + 1);
        const auto blob = saveState (source);

        PluginProcessor target;
        target.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (saveState (target), blob) << "seed " << c.seed + 1;
    }
}

TEST (GoldenState, ChainMirrorStartsAtTheDeclaredInitialValues)
{
    // Until the first parameter change a chain runs on these values.
    // clang-format off
    const std::pair<const juce::String*, float> initial[] = {
        { &ids::infodump, 0 }, { &ids::bypass, 0 }, { &ids::polarity, 0 }, { &ids::os, 0 },
        { &ids::eq1act, 1 }, { &ids::eq2act, 1 }, { &ids::eq3act, 1 }, { &ids::eq4act, 1 },
        { &ids::lbstp, 1 }, { &ids::lmbstp, 1 }, { &ids::mhbstp, 1 }, { &ids::hbstp, 1 },
        { &ids::eq1freq, 0 }, { &ids::eq2freq, 0 }, { &ids::eq3freq, 0 }, { &ids::eq4freq, 0 },
        { &ids::eq1gain, 0 }, { &ids::eq2gain, 0 }, { &ids::eq3gain, 0 }, { &ids::eq4gain, 0 },
        { &ids::hammeractv, 0 }, { &ids::voicing, 0 }, { &ids::hpactv, 1 }, { &ids::hpf, 1 },
        { &ids::lpactv, 0 }, { &ids::lpf, 7 }, { &ids::trgain, 0 }, { &ids::outgain, 0 },
        { &ids::lbtype, 0 }, { &ids::lmbtype, 0 }, { &ids::mhbtype, 0 }, { &ids::hbtype, 0 },
        { &ids::lsactv, 1 }, { &ids::lsfreq, 100 }, { &ids::lsgain, 0 },
        { &ids::hsactv, 1 }, { &ids::hsfreq, 10000 }, { &ids::hsgain, 0 },
        { &ids::mix, 0 }, { &ids::dualmono, 1 }, { &ids::hpfpos, 1 },
        { &ids::txemutype, 0 }, { &ids::txemu, 0 },
    };
    // clang-format on

    stk::DSPContext context;
    SubProcessor chain (&context, "Main");
    for (const auto& [id, value] : initial)
        EXPECT_EQ (chain.getParameterValue (*id), value) << *id;
}
