/*
 * Gives a juce::Slider a mouse area of a chosen shape, described relative to the slider's size so
 * that it follows a resize. The circle and the curve band also accept a second rectangle,
 * recomputed during the hit test. A waiting interval is applied to the range when a value is next
 * snapped.
 */
#include "MSlider.h"

#include "ArcCurves.h"

MSlider::MSlider (const juce::String& name)
{
    setName (name);
}

// The left and top edges count, the right and bottom ones do not, so of two rectangles sharing an
// edge only one claims a point on it.
bool MSlider::containsHalfOpen (juce::Rectangle<float> r, float x, float y) noexcept
{
    return x >= r.getX() && y >= r.getY() && x < r.getX() + r.getWidth() && y < r.getY() + r.getHeight();
}

void MSlider::updateExtraRect() noexcept
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    extraRect = { w * extraRectFractions.getX(), h * extraRectFractions.getY(),
                  w * extraRectFractions.getWidth(), h * extraRectFractions.getHeight() };
}

juce::Path MSlider::getCurveBand() const
{
    juce::Path band;
    // An unknown variant gives an empty path, which contains no point, so hitTest then has only
    // extraRect to go by.
    const auto* c = arccurves::find (curveVariant);
    if (c == nullptr)
        return band;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto scaled = [w, h] (juce::Point<float> p) { return juce::Point<float> (p.x * w, p.y * h); };

    juce::Path curve;
    curve.startNewSubPath (scaled (c->start));
    curve.cubicTo (scaled (c->control1), scaled (c->control2), scaled (c->end));

    juce::PathStrokeType (curveBandThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt)
        .createStrokedPath (band, curve, juce::AffineTransform(), 1.0f);
    return band;
}

bool MSlider::hitTest (int xInt, int yInt)
{
    const auto x = (float) xInt, y = (float) yInt;
    const auto w = (float) getWidth(), h = (float) getHeight();

    switch (hitShape)
    {
        case rectangle:
        {
            const juce::Rectangle<float> r { w * hitRect.getX(), h * hitRect.getY(),
                                             w * hitRect.getWidth(), h * hitRect.getHeight() };
            return containsHalfOpen (r, x, y);
        }

        case circle:
        {
            updateExtraRect();
            // The centre counts in half sizes: a factor of 1 is the slider's middle, 0 its left or
            // top edge.
            const auto cx = 0.5f * w * circleCentreX;
            const auto cy = 0.5f * h * circleCentreY;
            const auto radius = (float) juce::jmin (getHeight() / 2, getWidth() / 2) * circleRadius;
            if (juce::square (x - cx) + juce::square (y - cy) <= juce::square (radius))
                return true;
            return containsHalfOpen (extraRect, x, y);
        }

        case curveBand:
        {
            updateExtraRect();
            if (getCurveBand().contains (x, y, 1.0f))
                return true;
            return containsHalfOpen (extraRect, x, y);
        }

        default:
            return true;
    }
}

void MSlider::paint (juce::Graphics& g)
{
    // The stock painting: the look's rotary or linear drawing over the slider
    // area, nothing for the increment/decrement style, and no outline around
    // bar styles.
    juce::Slider::paint (g);
}

double MSlider::snapValue (double attemptedValue, DragMode)
{
    // A negative interval means none is waiting (the range cannot take one).
    if (pendingInterval >= 0.0f && ! juce::exactlyEqual ((double) pendingInterval, getInterval()))
        setRange (getMinimum(), getMaximum(), (double) pendingInterval);

    // The value goes back unchanged; this call only serves to apply the interval, and setRange is
    // skipped once both intervals agree.
    return attemptedValue;
}
