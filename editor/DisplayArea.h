#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The area that the editor may grow into: the bounding box of every
// display's user area. Tests put a display of their own in its place.
namespace displays
{
juce::Rectangle<int> getTotalUserArea();

// Replaces the system's answer until reset with an empty function.
void setUserAreaSource (std::function<juce::Rectangle<int>()> source);
} // namespace displays
