#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hosttest
{
// The bundle folder: the binary lives in <bundle>/Contents/<arch>-linux/.
inline juce::String bundlePath()
{
    return juce::File (Q738_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
}

// Adds the VST3 format and scans the built bundle for its description, as a
// host does; false unless the scan finds exactly one.
inline bool scanBuiltBundle (juce::AudioPluginFormatManager& formats, juce::PluginDescription& description)
{
    formats.addFormat (new juce::VST3PluginFormat());
    juce::OwnedArray<juce::PluginDescription> found;
    formats.getFormat (0)->findAllTypesForFile (found, bundlePath());
    if (found.size() != 1)
        return false;
    description = *found[0];
    return true;
}

// A hosted parameter by the name the host shows; nullptr when there is none.
inline juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& instance, const juce::String& name)
{
    for (auto* p : instance.getParameters())
        if (p->getName (100) == name)
            return p;
    return nullptr;
}

// A picture for a human to look at, next to the build's other ones. It goes
// through a temporary file that then replaces the old one: two test runs on
// one build folder write the same pictures.
inline void writePng (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File (Q738_HOST_PNG_DIR).getChildFile (fileName);
    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temp.getFile());
        if (! out.openedOk() || ! juce::PNGImageFormat().writeImageToStream (image, out))
            return;
    }
    temp.overwriteTargetFileWithTemporary();
}
} // namespace hosttest
