#pragma once

#include <juce_graphics/juce_graphics.h>

namespace testart
{
// Whether two images have the same size and the same pixels.
bool samePixels (const juce::Image& a, const juce::Image& b);

// Whether every pixel of the image is fully transparent.
bool isBlank (const juce::Image& image);
} // namespace testart
