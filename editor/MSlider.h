#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A slider whose clickable area is a shape inside its bounds, so that only the
// visible part of a knob or arc picture reacts to the mouse, and which takes a
// new value interval lazily, at the next gesture that snaps a value.
//
// The placing code writes the shape members right after creating the slider;
// the look-and-feel draws the picture.
class MSlider : public juce::Slider
{
public:
    enum HitShapes
    {
        wholeBounds = 0,
        rectangle = 1,      // hitRect
        circle = 2,         // the circle, else extraRect
        curveBand = 4       // a band along the curve of curveVariant, else extraRect
    };

    static constexpr float noPendingInterval = -1.0f;
    static constexpr float curveBandThickness = 20.0f;  // pixels, at every size

    explicit MSlider (const juce::String& name);

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    double snapValue (double attemptedValue, DragMode dragMode) override;

    // The band of the curve shape for the slider's current size; an empty path
    // for a variant that has no curve.
    juce::Path getCurveBand() const;

    //==============================================================================
    int curveVariant = -1;          // 0, 1 or 2: the curve of shape 4; other values: none
    float circleCentreX = 1.0f;     // fractions of half the width and half the height
    float circleCentreY = 1.0f;
    float circleRadius = 1.0f;      // fraction of the smaller whole half side
    int hitShape = wholeBounds;
    juce::Rectangle<float> hitRect { 0.0f, 0.0f, 1.0f, 1.0f };        // fractions of the bounds
    juce::Rectangle<float> extraRect;                                // pixels, set by each hit test
    juce::Rectangle<float> extraRectFractions { 0.1f, 0.8f, 0.8f, 0.2f };
    float pendingInterval = noPendingInterval;

private:
    static bool containsHalfOpen (juce::Rectangle<float> r, float x, float y) noexcept;
    void updateExtraRect() noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MSlider)
};
