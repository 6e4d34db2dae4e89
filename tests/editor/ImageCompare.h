#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testart
{
// Whether two images have the same size and the same pixels.
bool samePixels (const juce::Image& a, const juce::Image& b);

// Whether every pixel of the image is fully transparent.
bool isBlank (const juce::Image& image);

// Writes the image as a PNG over the file, for a human to look at, through
// a temporary file that then replaces it: two test runs on one build folder
// write the same pictures, and a reader only ever meets a whole file.
// True when every byte was written.
bool writePng (const juce::Image& image, const juce::File& file);
} // namespace testart
