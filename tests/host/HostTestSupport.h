#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace hosttest
{
// The bundle folder: the binary lives in <bundle>/Contents/<arch>-linux/.
inline juce::String bundlePath()
{
    return juce::File (Q738_VST3_BINARY_DIR).getParentDirectory().getParentDirectory().getFullPathName();
}

// A picture for a human to look at, next to the build's other ones.
inline void writePng (const juce::Image& image, const juce::String& fileName)
{
    const auto file = juce::File (Q738_HOST_PNG_DIR).getChildFile (fileName);
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
}
} // namespace hosttest
