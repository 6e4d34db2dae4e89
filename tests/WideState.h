#pragma once

#include "Identifiers.h"
#include "PresetStore.h"

namespace testutil
{
// A state blob with `count` extra attributes on its root, about 14 bytes
// each, put in as text and parsed once: setting them one by one would search
// the element's list each time.
inline juce::MemoryBlock withRootAttributes (const juce::MemoryBlock& blob, int count)
{
    const auto text = decodeStateBlob (blob.getData(), static_cast<int> (blob.getSize()))
                          ->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto rootTag = "<" + ids::stateType;

    juce::MemoryOutputStream wide;
    wide << rootTag;
    for (int i = 0; i < count; ++i)
        wide << " w" << i << "=\"" << i << "\"";
    wide << text.fromFirstOccurrenceOf (rootTag, false, false);
    return encodeStateBlob (*juce::parseXML (wide.toUTF8()));
}
} // namespace testutil
