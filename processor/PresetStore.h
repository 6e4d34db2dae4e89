#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

#include "PresetFileIO.h"

class PluginProcessor;

// The preset store: one state blob per ".Q738Preset" file in a presets folder
// that every instance on the machine shares. The functions keep no state of
// their own: each takes the preset list by value and returns the new list, so
// callers chain them.
//
// Failures never stop a caller: a file that cannot be read or decoded is left
// alone, a write that cannot be made leaves the old file in place.

// The documents folder under which the presets (and the user guides) live.
juce::File getDocumentsFolderForPresets();

// The shared presets folder ("Orvane/Q738 Tavenu/Presets" under the documents
// folder). Neither created nor checked here.
juce::File getPresetsFolder();

// A preset's name: its file name less the preset extension.
juce::String presetNameOf (const juce::File& presetFile);

// Deletes left-over temporary files of the folder, then appends the folder's
// preset files to the list, in the order the system lists them.
juce::Array<juce::File> findPresetFiles (const juce::File& folder, juce::Array<juce::File> list);

// When the list holds no Default preset, writes the processor's current state
// as the Default preset (creating the folder when needed) and appends it.
juce::Array<juce::File> ensureDefaultPreset (PluginProcessor& processor, juce::Array<juce::File> list);

// The first Default preset of the list becomes entry 0.
juce::Array<juce::File> moveDefaultPresetFirst (juce::Array<juce::File> list);

// Sorts entries 1 to n-1 by name, ignoring case; entry 0 stays. Each name is
// read once and compared some n log n times; names equal but for case keep
// the order among themselves that they have always been listed in.
juce::Array<juce::File> sortPresetsByName (juce::Array<juce::File> list);

// Reads every file of the list that holds a state of this plug-in, lets
// `change` edit that state (given the file's position in the list) and, when
// `change` returns true, writes it back unless its blob is unchanged. Files
// that cannot be read, hold no blob or another root are left exactly as they
// are. The start-up passes and the processor's preset-file settings all run
// through here.
void rewritePresetFiles (const juce::Array<juce::File>& list,
                         const std::function<bool (juce::XmlElement& state, int position)>& change);

// Writes each file's position in the list into its existing preset-index settings.
juce::Array<juce::File> syncPresetIndices (juce::Array<juce::File> list);

// Writes each file's name into its preset-name setting, adding it when missing.
juce::Array<juce::File> syncPresetNames (juce::Array<juce::File> list);

// Entry `index` as a load applies it: the whole file, except that a state of
// this plug-in carries the entry's own name and position in its settings, as
// the start-up passes write them into the file. So a preset is loaded under
// its file name also where the file could not be brought up to date (a
// folder that cannot be written, a write that failed). False (and `data`
// empty) when the index is out of range or the file cannot be read.
bool readPresetAsListed (const juce::Array<juce::File>& list, int index, juce::MemoryBlock& data);

// readPresetAsListed's data; empty when out of range or unreadable.
juce::MemoryBlock loadPresetData (const juce::Array<juce::File>& list, int index);

// The first four bytes of every state blob: "VC2!" read as little-endian.
constexpr juce::uint32 stateBlobMagic = 0x21324356;

// The state tree of a state blob, or none. Reads what
// juce::AudioProcessor::getXmlFromBinary reads, but refuses text that is not
// valid UTF-8 or not shaped like a saved state (see StateTextCheck.h) rather
// than handing it to JUCE's parser.
std::unique_ptr<juce::XmlElement> decodeStateBlob (const void* data, int sizeInBytes);

//==============================================================================
// Shared by the store and the processor's preset-file settings functions.

// The state blob of a state tree (juce::AudioProcessor::copyXmlToBinary).
juce::MemoryBlock encodeStateBlob (const juce::XmlElement& state);

// True when the file is the Default preset (its name compared ignoring case).
bool isDefaultPresetFile (const juce::File& file);

// True when the tree's root is this plug-in's state type (ignoring case).
bool isPluginState (const juce::XmlElement& state);

// Reads a preset file whole into `content` and decodes it; none when the file
// cannot be read or holds no decodable blob.
std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file, juce::MemoryBlock& content);

// Writes the state as a blob over the file with replaceFileChecked. Nothing
// is written when the new blob equals `currentContent`, or when the target's
// folder is missing or the target is a directory. Returns true when the file
// holds the new blob afterwards.
bool writePresetFile (const juce::File& file, const juce::XmlElement& state,
                      const juce::MemoryBlock& currentContent);
