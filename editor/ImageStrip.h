#pragma once

#include <juce_graphics/juce_graphics.h>

// Film strips: one embedded picture holds every state of a control, stacked
// vertically from the top, each state the full width of the picture.

// The picture compiled in at data, decoded once and shared through
// juce::ImageCache (keyed by the address of the bytes). A picture that does
// not decode gives a null image.
juce::Image loadEmbeddedImage (const void* data, int size);

// The count frames of a strip as sub-images that share the strip's pixels:
// frame i starts at y = i * (height / count), frame 0 at the top. A null
// strip gives count null frames.
juce::Array<juce::Image> cutFrames (const juce::Image& strip, int count);
