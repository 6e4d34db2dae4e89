#pragma once

#include <juce_graphics/juce_graphics.h>

#include <iterator>

// The courses of the arc sliders: one cubic Bezier segment each, in fractions
// of the slider's bounds. An arc slider is grabbed along its curve (the
// slider's curve-band hit shape) and its pictures are drawn on the same curve
// (the artwork tool reads this table too), so that the thumb is grabbed where
// it is drawn at every size.
namespace arccurves
{
struct Curve
{
    juce::Point<float> start, control1, control2, end;

    juce::Point<float> pointAt (float t) const noexcept
    {
        const float u = 1.0f - t;
        return start * (u * u * u) + control1 * (3.0f * u * u * t) + control2 * (3.0f * u * t * t)
               + end * (t * t * t);
    }
};

// Variant 0: left of a knob, for the high- and low-pass arcs; 1: right of a
// knob, for the band gains; 2: below a knob, for the tremor arc. Each runs
// from its start (top, or left for variant 2) to its end.
constexpr Curve curves[] = {
    { { 0.8f, 0.05f }, { 0.3f, 0.2f }, { 0.3f, 0.6f }, { 0.7f, 0.85f } },
    { { 0.2f, 0.05f }, { 0.7f, 0.2f }, { 0.7f, 0.6f }, { 0.3f, 0.85f } },
    { { 0.1f, 0.15f }, { 0.3f, 0.55f }, { 0.7f, 0.55f }, { 0.93f, 0.2f } },
};

constexpr int count = (int) std::size (curves);

// The curve of a variant, or null for a variant that has none.
inline const Curve* find (int variant) noexcept
{
    return juce::isPositiveAndBelow (variant, count) ? &curves[variant] : nullptr;
}
} // namespace arccurves
