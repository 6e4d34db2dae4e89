// A processor's construction against presets folders of different sizes and
// shapes: every instance (and every query instance a host makes) lists, reads
// and brings up to date every preset file before it starts.
//
// - processorStart/N: Default plus N copies of it under other names.
// - processorStartWithWidePreset/N: Default plus one preset whose root holds
//   N extra attributes (a 40,000-attribute preset is some 580 KB).
//
// The folder is made before the timing starts and brought up to date by one
// untimed start, so the figures are those of every later start.

#include <benchmark/benchmark.h>

#include "Identifiers.h"
#include "PluginProcessor.h"
#include "PresetStore.h"
#include "WideState.h"

namespace
{
juce::MemoryBlock defaultPresetBytes()
{
    PluginProcessor writer;
    juce::MemoryBlock blob;
    writer.getStateInformation (blob);
    return blob;
}

// Makes the folder, runs `body` and removes the folder again, so that the
// other benchmarks of the run start from an empty one.
template <typename Fill>
void timeStartsWith (benchmark::State& state, Fill&& fill)
{
    const auto folder = getPresetsFolder();
    folder.deleteRecursively();
    folder.createDirectory();
    fill (folder, defaultPresetBytes());

    { PluginProcessor settle; }

    for (auto _ : state)
    {
        PluginProcessor p;
        benchmark::DoNotOptimize (&p);
    }

    folder.deleteRecursively();
}

void processorStart (benchmark::State& state)
{
    const auto copies = static_cast<int> (state.range (0));
    timeStartsWith (state, [copies] (const juce::File& folder, const juce::MemoryBlock& blob)
    {
        folder.getChildFile (ids::defaultPresetName + ids::presetExtension).replaceWithData (blob.getData(), blob.getSize());
        for (int i = 0; i < copies; ++i)
            folder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 5) + ids::presetExtension)
                .replaceWithData (blob.getData(), blob.getSize());
    });
}

void processorStartWithWidePreset (benchmark::State& state)
{
    const auto attributes = static_cast<int> (state.range (0));
    timeStartsWith (state, [attributes] (const juce::File& folder, const juce::MemoryBlock& blob)
    {
        folder.getChildFile (ids::defaultPresetName + ids::presetExtension).replaceWithData (blob.getData(), blob.getSize());

        const auto wide = testutil::withRootAttributes (blob, attributes);
        folder.getChildFile ("Wide" + ids::presetExtension).replaceWithData (wide.getData(), wide.getSize());
    });
}
} // namespace

BENCHMARK (processorStart)->Arg (0)->Arg (5000)->Unit (benchmark::kMillisecond)->UseRealTime();
BENCHMARK (processorStartWithWidePreset)->Arg (4000)->Arg (40000)->Unit (benchmark::kMillisecond)->UseRealTime();
