#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle button that reacts to the mouse only inside a rectangle given as
// fractions of its bounds; the button look-and-feel draws it.
class MToggleButton : public juce::ToggleButton
{
public:
    MToggleButton();

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    juce::Rectangle<float> hitArea { 0.0f, 0.0f, 1.0f, 1.0f };  // fractions of the bounds

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MToggleButton)
};
