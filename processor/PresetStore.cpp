#include "PresetStore.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "Identifiers.h"
#include "StateTextCheck.h"
#include "StateXml.h"
#include "PluginProcessor.h"

namespace
{
// A hidden temporary file of a write still under way is seconds old at most;
// one that has not been touched for this long belongs to a write that can no
// longer finish and may be deleted.
const juce::RelativeTime leftOverAge = juce::RelativeTime::minutes (1);

// Temporary files of a preset write (see replaceFileChecked) begin with "."
// and keep the target's extension, so they look like presets.
bool isTemporaryFile (const juce::File& file)
{
    return file.getFileName().startsWithChar ('.');
}

// Only regular files (or links to them) are presets: JUCE lists a device, a
// pipe or a socket as a file too, and reading one can block for ever or
// never end.
juce::Array<juce::File> listPresetFiles (const juce::File& folder)
{
    auto found = folder.findChildFiles (juce::File::findFiles, false, "*" + ids::presetExtension);
    found.removeIf ([] (const juce::File& file) { return ! isRegularFile (file); });
    return found;
}

// The settings that the store keeps in step with each file's place in the
// list. The index is only written where the file already has one.
void writePositionInto (juce::XmlElement& state, int position)
{
    for (auto* child : state.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (ids::extraTag)
            && child->getStringAttribute ("id").equalsIgnoreCase (ids::presetindex))
            child->setAttribute ("value", static_cast<double> (position));
}

void writeNameInto (juce::XmlElement& state, const juce::String& name)
{
    bool matched = false;

    for (auto* child : state.getChildIterator())
    {
        if (child->getTagName().equalsIgnoreCase (ids::extraTag)
            && child->getStringAttribute ("id").equalsIgnoreCase (ids::presetname))
        {
            matched = true;
            if (child->getStringAttribute ("value") != name)
                child->setAttribute ("value", name);
        }
    }

    if (! matched)
    {
        auto* setting = state.createNewChildElement (ids::extraTag);
        setting->setAttribute ("id", ids::presetname);
        setting->setAttribute ("value", name);
    }
}
} // namespace

//==============================================================================
// clang-format off
juce::File getDocumentsFolderForPresets()
{
   #if JUCE_LINUX || JUCE_BSD
    // The common documents folder is /opt here, which a user cannot write:
    // use the user's own documents folder (XDG) instead.
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
   #else
    return juce::File::getSpecialLocation (juce::File::commonDocumentsDirectory);
   #endif
}
// clang-format on

juce::File getPresetsFolder()
{
    return getDocumentsFolderForPresets().getChildFile (ids::companyName + "/" + ids::productName + "/Presets");
}

juce::String presetNameOf (const juce::File& presetFile)
{
    return presetFile.getFileName().dropLastCharacters (ids::presetExtensionLength);
}

juce::Array<juce::File> findPresetFiles (const juce::File& folder, juce::Array<juce::File> list)
{
    const auto cutOff = juce::Time::getCurrentTime() - leftOverAge;

    for (const auto& file : listPresetFiles (folder))
        if (isTemporaryFile (file) && file.getLastModificationTime() < cutOff)
            file.deleteFile();

    // Younger temporary files belong to writes that may still be running
    // (another instance's, for example): they stay, but are no presets.
    for (const auto& file : listPresetFiles (folder))
        if (! isTemporaryFile (file))
            list.add (file);

    return list;
}

juce::Array<juce::File> ensureDefaultPreset (PluginProcessor& processor, juce::Array<juce::File> list)
{
    for (const auto& file : list)
        if (isDefaultPresetFile (file))
            return list;

    const auto folder = processor.presetsFolder;
    const auto file = folder.getChildFile (ids::defaultPresetName + ids::presetExtension);

    // Create the folder (with its parents) but no empty placeholder file:
    // another instance listing the folder meanwhile would take an empty
    // Default for a broken one.
    folder.createDirectory();

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    replaceFileChecked (file, state);

    list.add (file);
    return list;
}

juce::Array<juce::File> moveDefaultPresetFirst (juce::Array<juce::File> list)
{
    for (int i = 0; i < list.size(); ++i)
    {
        if (isDefaultPresetFile (list.getReference (i)))
        {
            list.swap (0, i);
            break;
        }
    }

    return list;
}

juce::Array<juce::File> sortPresetsByName (juce::Array<juce::File> list)
{
    const int n = list.size();
    if (n <= 2)
        return list;

    // Entries 1 to n-1, each key read once: making a key walks the path's
    // characters, and a folder of thousands of presets makes millions of
    // comparisons.
    std::vector<juce::String> keys;
    keys.reserve (static_cast<size_t> (n - 1));
    for (int i = 1; i < n; ++i)
        keys.push_back (list.getReference (i).getFileNameWithoutExtension());

    auto compare = [&keys] (int a, int b) { return keys[(size_t) a].compareIgnoreCase (keys[(size_t) b]); };

    std::vector<int> order (keys.size());
    std::iota (order.begin(), order.end(), 0);
    std::stable_sort (order.begin(), order.end(), [&] (int a, int b) { return compare (a, b) < 0; });

    // Names that differ ignoring case have one sorted order, whichever sort
    // finds it. Names equal but for case are left by the store's bubble sort
    // (n-2 passes that exchange equal neighbours too) in an order of its own,
    // which a folder holding such names has always been listed in: for them
    // alone the passes are made, on whole-number ranks rather than on names.
    std::vector<int> rank (keys.size(), 0);
    bool tied = false;
    for (size_t k = 1; k < order.size(); ++k)
    {
        const bool same = compare (order[k - 1], order[k]) == 0;
        tied = tied || same;
        rank[(size_t) order[k]] = rank[(size_t) order[k - 1]] + (same ? 0 : 1);
    }

    if (tied)
    {
        std::iota (order.begin(), order.end(), 0);
        for (size_t pass = 0; pass + 1 < order.size(); ++pass)
            for (size_t i = 0; i + 1 < order.size(); ++i)
                if (rank[(size_t) order[i]] >= rank[(size_t) order[i + 1]])
                    std::swap (order[i], order[i + 1]);
    }

    juce::Array<juce::File> sorted;
    sorted.ensureStorageAllocated (n);
    sorted.add (list.getReference (0));
    for (const auto entry : order)
        sorted.add (list.getReference (entry + 1));
    return sorted;
}

void rewritePresetFiles (const juce::Array<juce::File>& list,
                         const std::function<bool (juce::XmlElement& state, int position)>& change)
{
    for (int i = 0; i < list.size(); ++i)
    {
        juce::MemoryBlock content;
        auto state = readPresetFile (list.getReference (i), content);
        if (state == nullptr || ! isPluginState (*state))
            continue;

        if (change (*state, i))
            writePresetFile (list.getReference (i), *state, content);
    }
}

juce::Array<juce::File> syncPresetIndices (juce::Array<juce::File> list)
{
    rewritePresetFiles (list, [] (juce::XmlElement& state, int position)
    {
        writePositionInto (state, position);
        return true;
    });

    return list;
}

juce::Array<juce::File> syncPresetNames (juce::Array<juce::File> list)
{
    rewritePresetFiles (list, [&list] (juce::XmlElement& state, int position)
    {
        writeNameInto (state, presetNameOf (list.getReference (position)));
        return true;
    });

    return list;
}

bool readPresetAsListed (const juce::Array<juce::File>& list, int index, juce::MemoryBlock& data)
{
    data.reset();
    if (static_cast<unsigned int> (index) >= static_cast<unsigned int> (list.size()))
        return false;

    const auto& file = list.getReference (index);
    if (! readPresetBytes (file, data))
        return false;

    // Anything but a state of this plug-in goes as it was read: a restore
    // ignores it.
    if (auto state = decodeStateBlob (data.getData(), static_cast<int> (data.getSize()));
        state != nullptr && isPluginState (*state))
    {
        writePositionInto (*state, index);
        writeNameInto (*state, presetNameOf (file));
        data = encodeStateBlob (*state);
    }

    return true;
}

juce::MemoryBlock loadPresetData (const juce::Array<juce::File>& list, int index)
{
    juce::MemoryBlock data;
    readPresetAsListed (list, index, data);
    return data;
}

std::unique_ptr<juce::XmlElement> decodeStateBlob (const void* data, int sizeInBytes)
{
    // Header: the magic "VC2!", then the text length as a signed 32-bit
    // little-endian number that must be above 0.
    if (data == nullptr || sizeInBytes <= 8)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != stateBlobMagic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (length <= 0)
        return {};

    // The text is at most the bytes that are there. JUCE's UTF-8 reader walks
    // past the end of a truncated multi-byte sequence, and its XML parser can
    // loop for ever on some malformed documents, so only well-formed UTF-8 in
    // the shape that a saved state has is handed to the parser.
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    const auto available = static_cast<size_t> (juce::jmin (length, sizeInBytes - 8));
    const auto textBytes = static_cast<int> (::strnlen (text, available));
    if (! isStrictUtf8 (text, textBytes) || ! isStateXmlShape (text, textBytes))
        return {};

    // JUCE's parser keeps an attribute that a damaged text names twice, and
    // the value tree made from it keeps both: a lookup then finds the first, a
    // save writes the last, and the saved state no longer reads back as
    // itself. The first of each name stays, as every lookup reads it.
    auto xml = juce::parseXML (juce::String::fromUTF8 (text, textBytes));
    if (xml == nullptr)
        return {};
    return keepFirstAttributeOfEachName (std::move (xml));
}

//==============================================================================
juce::MemoryBlock encodeStateBlob (const juce::XmlElement& state)
{
    juce::MemoryBlock blob;
    juce::AudioProcessor::copyXmlToBinary (state, blob);
    return blob;
}

bool isDefaultPresetFile (const juce::File& file)
{
    return file.getFileName().equalsIgnoreCase (ids::defaultPresetName + ids::presetExtension);
}

bool isPluginState (const juce::XmlElement& state)
{
    return state.getTagName().equalsIgnoreCase (ids::stateType);
}

std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file, juce::MemoryBlock& content)
{
    if (! readPresetBytes (file, content))
        return {};

    return decodeStateBlob (content.getData(), static_cast<int> (content.getSize()));
}

bool writePresetFile (const juce::File& file, const juce::XmlElement& state,
                      const juce::MemoryBlock& currentContent)
{
    const auto blob = encodeStateBlob (state);
    if (blob == currentContent)
        return true;

    return replaceFileChecked (file, blob);
}
