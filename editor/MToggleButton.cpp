#include "MToggleButton.h"

MToggleButton::MToggleButton() = default;

bool MToggleButton::hitTest (int xInt, int yInt)
{
    const auto x = (float) xInt, y = (float) yInt;
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto left = w * hitArea.getX(), top = h * hitArea.getY();
    return x >= left && y >= top && x < left + w * hitArea.getWidth() && y < top + h * hitArea.getHeight();
}

void MToggleButton::paint (juce::Graphics& g)
{
    // The stock button painting: a release still pending is cleared while the
    // button is enabled, then the look draws it highlighted while the mouse is
    // over or down and down while it is pressed.
    juce::ToggleButton::paint (g);
}
