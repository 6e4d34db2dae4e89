#include "ArtPainters.h"

namespace art
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

juce::Colour mainColour (ArcColour c)
{
    switch (c)
    {
        case ArcColour::blue: return colours::blue;
        case ArcColour::green: return colours::green;
        case ArcColour::violet: return colours::violet;
    }
    return colours::blue;
}

juce::Colour lightColour (ArcColour c)
{
    switch (c)
    {
        case ArcColour::blue: return colours::blueLight;
        case ArcColour::green: return colours::greenLight;
        case ArcColour::violet: return colours::violetLight;
    }
    return colours::blueLight;
}

struct ArcGeometry
{
    juce::Point<float> centre;  // the knob's centre in frame coordinates
    float radius = 0;
    float minAngle = 0, maxAngle = 0;
    float thumbRadius = 0;
    float outward = 1;          // +1: the scale lies outside the arc
};

// The arc runs around its knob, symmetric about the horizontal (side arcs)
// or the vertical (the arc below), as far as its thumb still fits inside
// the frame, and never further than its largest sweep.
ArcGeometry geometryOf (const ArcDefinition& arc)
{
    ArcGeometry geo;
    geo.centre = arc.knob.centre() - juce::Point<float> (arc.picture.x, arc.picture.y);
    geo.radius = arc.radius;
    geo.thumbRadius = arc.picture.h < 180 && arc.side != ArcSide::below ? 9.5f : 11.0f;

    const float base = arc.side == ArcSide::right ? pi * 0.5f : arc.side == ArcSide::left ? pi * 1.5f : pi;
    const float limit = juce::degreesToRadians (arc.maxHalfSweepDegrees);
    const juce::Rectangle<float> frame (0, 0, arc.picture.w, arc.picture.h);
    const auto inner = frame.reduced (geo.thumbRadius + 1.5f);

    float half = limit;
    for (; half > 0.1f; half -= 0.002f)
    {
        const auto a = onCircle (geo.centre, geo.radius, base - half);
        const auto b = onCircle (geo.centre, geo.radius, base + half);
        if (inner.contains (a) && inner.contains (b))
            break;
    }

    // Minimum at the bottom for the side arcs, at the left for the arc below.
    switch (arc.side)
    {
        case ArcSide::right: geo.minAngle = base + half; geo.maxAngle = base - half; break;
        case ArcSide::left: geo.minAngle = base - half; geo.maxAngle = base + half; break;
        case ArcSide::below: geo.minAngle = base + half; geo.maxAngle = base - half; break;
    }
    return geo;
}
} // namespace

juce::Image arcStrip (const ArcDefinition& arc, bool lit)
{
    const int w = (int) arc.picture.w;
    const int h = (int) arc.picture.h;
    const auto geo = geometryOf (arc);
    const auto colour = mainColour (arc.colour);
    const auto light = lightColour (arc.colour);
    const juce::Rectangle<int> area (0, 0, w, h);

    // Groove and scale: the same in every frame.
    const auto base = makePicture (w, h, [&] (juce::Graphics& g)
    {
        const int ticks = 11;
        for (int i = 0; i < ticks; ++i)
        {
            const float a = geo.minAngle + (geo.maxAngle - geo.minAngle) * (float) i / (float) (ticks - 1);
            const bool major = i == 0 || i == ticks - 1 || i == ticks / 2;
            const float r0 = geo.radius + geo.thumbRadius + 3.0f;
            const float r1 = r0 + (major ? 6.0f : 3.5f);
            juce::Path tick;
            tick.startNewSubPath (onCircle (geo.centre, r0, a));
            tick.lineTo (onCircle (geo.centre, r1, a));
            g.setColour (juce::Colours::white.withAlpha (major ? 0.45f : 0.22f));
            g.strokePath (tick, juce::PathStrokeType (major ? 1.4f : 1.0f, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        }

        const auto track = arcPath (geo.centre, geo.radius, geo.minAngle, geo.maxAngle);
        const auto groove = stroked (track, 6.5f);
        // A lit lip at the bottom right, the groove, and its shaded upper wall.
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.fillPath (groove, juce::AffineTransform::translation (0.7f, 0.9f));
        g.setColour (juce::Colour (0xff07080a));
        g.fillPath (groove);
        g.saveState();
        g.reduceClipRegion (groove);
        g.setColour (juce::Colour (0xff1a1c20));
        g.strokePath (track, juce::PathStrokeType (2.0f), juce::AffineTransform::translation (0.8f, 1.0f));
        g.restoreState();
    });

    return makeStrip (w, h, arc.frames, [&] (juce::Graphics& g, int index)
    {
        const float t = arc.frames > 1 ? (float) index / (float) (arc.frames - 1) : 0.0f;
        const float angle = geo.minAngle + (geo.maxAngle - geo.minAngle) * t;

        g.drawImageAt (base, 0, 0);

        if (index > 0)
        {
            const auto trail = stroked (arcPath (geo.centre, geo.radius, geo.minAngle, angle), 3.4f);
            if (lit)
            {
                glow (g, area, trail, colour.withAlpha (0.9f), 4);
                g.setColour (colour);
                g.fillPath (trail);
                g.setColour (light);
                g.fillPath (stroked (arcPath (geo.centre, geo.radius, geo.minAngle, angle), 1.2f));
            }
            else if (arc.unlit == UnlitTrail::dim)
            {
                g.setColour (colour.withMultipliedSaturation (0.75f).withMultipliedBrightness (0.42f));
                g.fillPath (trail);
            }
            else
            {
                g.setColour (juce::Colour (0xff5a5d64));
                g.fillPath (trail);
            }
        }

        const auto thumb = onCircle (geo.centre, geo.radius, angle);
        if (lit)
        {
            juce::Path halo;
            halo.addEllipse (thumb.x - geo.thumbRadius - 1.6f, thumb.y - geo.thumbRadius - 1.6f,
                             2.0f * geo.thumbRadius + 3.2f, 2.0f * geo.thumbRadius + 3.2f);
            glow (g, area, halo, colour.withAlpha (0.55f), 3);
        }
        screwHead (g, area, thumb, geo.thumbRadius, angle, lit ? 1.0f : 0.78f);
    });
}
} // namespace art
