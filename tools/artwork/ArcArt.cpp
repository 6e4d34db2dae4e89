#include "ArtPainters.h"

#include "ArcCurves.h"

#include <vector>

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

// The way the thumb travels, in frame pixels: points evenly spaced along its
// length from the minimum to the maximum, so that equal value steps move the
// thumb by equal distances, with the unit normal at each point that faces the
// scale (away from the knob).
class Track
{
public:
    // Samples `course` (u from 0 at the minimum to 1 at the maximum) finely,
    // then spaces the points evenly along its length.
    Track (const std::function<juce::Point<float> (float)>& course, juce::Point<float> outwardHint)
    {
        constexpr int fine = 4000, even = 800;
        std::vector<juce::Point<float>> raw;
        std::vector<float> length { 0.0f };
        for (int i = 0; i <= fine; ++i)
        {
            raw.push_back (course ((float) i / (float) fine));
            if (i > 0)
                length.push_back (length.back() + raw[(size_t) i].getDistanceFrom (raw[(size_t) i - 1]));
        }

        size_t j = 0;
        for (int i = 0; i <= even; ++i)
        {
            const float target = length.back() * (float) i / (float) even;
            while (j + 1 < length.size() - 1 && length[j + 1] < target)
                ++j;
            const float span = length[j + 1] - length[j];
            const float f = span > 0.0f ? juce::jlimit (0.0f, 1.0f, (target - length[j]) / span) : 0.0f;
            points.push_back (raw[j] + (raw[j + 1] - raw[j]) * f);
        }

        for (size_t i = 0; i < points.size(); ++i)
        {
            const auto ahead = points[juce::jmin (i + 1, points.size() - 1)];
            const auto behind = points[i > 0 ? i - 1 : 0];
            const auto d = ahead - behind;
            auto n = juce::Point<float> (-d.y, d.x) / juce::jmax (1.0e-6f, d.getDistanceFromOrigin());
            if (n.getDotProduct (outwardHint) < 0.0f)
                n = -n;
            normals.push_back (n);
        }
    }

    // The point and the normal at a fraction of the travel.
    juce::Point<float> at (float s) const { return interpolate (points, s); }
    juce::Point<float> normalAt (float s) const
    {
        const auto n = interpolate (normals, s);
        return n / juce::jmax (1.0e-6f, n.getDistanceFromOrigin());
    }

    // The clockwise angle from 12 o'clock of the normal: the screw slot
    // points along it, as it would on a thumb that rolls along the arc.
    float normalAngleAt (float s) const
    {
        const auto n = normalAt (s);
        return std::atan2 (n.x, -n.y);
    }

    // The course between two fractions of the travel.
    juce::Path section (float from, float to) const
    {
        juce::Path p;
        const float last = (float) (points.size() - 1);
        p.startNewSubPath (at (from));
        for (int i = (int) std::ceil (from * last); (float) i < to * last; ++i)
            if ((float) i > from * last)
                p.lineTo (points[(size_t) i]);
        p.lineTo (at (to));
        return p;
    }

private:
    static juce::Point<float> interpolate (const std::vector<juce::Point<float>>& v, float s)
    {
        const float pos = juce::jlimit (0.0f, 1.0f, s) * (float) (v.size() - 1);
        const auto i = juce::jmin ((size_t) pos, v.size() - 2);
        return v[i] + (v[i + 1] - v[i]) * (pos - (float) i);
    }

    std::vector<juce::Point<float>> points, normals;
};

juce::Point<float> outwardOf (ArcSide side)
{
    switch (side)
    {
        case ArcSide::left: return { -1.0f, 0.0f };
        case ArcSide::right: return { 1.0f, 0.0f };
        case ArcSide::below: return { 0.0f, 1.0f };
    }
    return { 1.0f, 0.0f };
}

float thumbRadiusOf (const ArcDefinition& arc)
{
    return arc.slider.frameHeight < 180 && arc.side != ArcSide::below ? 9.5f : 11.0f;
}

// The arc on the slider's grab curve. The curve is given in fractions of the
// slider's bounds, and the look draws the frame over the picture rectangle
// (the slider's width, the frame's aspect, its centre at the look's centre
// factor): a curve point goes through the same mapping into the frame. The
// thumb travels along the part of the curve on which it fits into the frame
// and stays a thumb's radius short of the curve's ends, where the grab band
// stops square; its minimum is at the bottom (side arcs) or at the left (the
// arc below).
Track curveTrack (const ArcDefinition& arc, const arccurves::Curve& curve, float thumbRadius)
{
    const auto& b = arc.slider.bounds;
    const auto picture = arc.slider.picture();
    const float sx = (float) arc.slider.frameWidth / picture.getWidth();
    const float sy = (float) arc.slider.frameHeight / picture.getHeight();
    const auto inFrame = [&] (float t)
    {
        const auto f = curve.pointAt (t);
        return juce::Point<float> ((b.x + f.x * b.w - picture.getX()) * sx, (b.y + f.y * b.h - picture.getY()) * sy);
    };

    const auto inner = juce::Rectangle<float> (0.0f, 0.0f, (float) arc.slider.frameWidth, (float) arc.slider.frameHeight)
                           .reduced (thumbRadius + 1.5f);
    // From each end inwards: first a thumb's radius along the curve, then
    // on until the thumb fits.
    constexpr float step = 0.0005f;
    const auto travelEnd = [&] (float end, float direction)
    {
        float t = end, along = 0.0f;
        while (std::abs (t - end) < 0.5f && (along < thumbRadius || ! inner.contains (inFrame (t))))
        {
            along += inFrame (t).getDistanceFrom (inFrame (t + direction * step));
            t += direction * step;
        }
        return t;
    };
    const float first = travelEnd (0.0f, 1.0f), last = travelEnd (1.0f, -1.0f);

    const auto a = inFrame (first), z = inFrame (last);
    const bool minimumAtFirst = arc.side == ArcSide::below ? a.x < z.x : a.y > z.y;
    return Track ([=] (float u)
    {
        const float v = minimumAtFirst ? u : 1.0f - u;
        return inFrame (first + (last - first) * v);
    }, outwardOf (arc.side));
}

// A circular arc around the knob, symmetric about the horizontal, as far as
// its thumb still fits inside the frame, and never further than its largest
// sweep; the minimum at the bottom.
Track circleTrack (const ArcDefinition& arc, float thumbRadius)
{
    const auto picture = arc.slider.picture();
    const auto centre = arc.knob.centre() - picture.getPosition();
    const float radius = arc.radius;

    const float base = arc.side == ArcSide::right ? pi * 0.5f : arc.side == ArcSide::left ? pi * 1.5f : pi;
    const auto inner = juce::Rectangle<float> (0.0f, 0.0f, (float) arc.slider.frameWidth, (float) arc.slider.frameHeight)
                           .reduced (thumbRadius + 1.5f);

    float half = juce::degreesToRadians (arc.maxHalfSweepDegrees);
    for (; half > 0.1f; half -= 0.002f)
        if (inner.contains (onCircle (centre, radius, base - half)) && inner.contains (onCircle (centre, radius, base + half)))
            break;

    const float from = arc.side == ArcSide::left ? base - half : base + half;
    const float to = arc.side == ArcSide::left ? base + half : base - half;
    return Track ([=] (float u) { return onCircle (centre, radius, from + (to - from) * u); }, outwardOf (arc.side));
}

Track trackOf (const ArcDefinition& arc)
{
    if (const auto* curve = arccurves::find (arc.curveVariant))
        return curveTrack (arc, *curve, thumbRadiusOf (arc));
    return circleTrack (arc, thumbRadiusOf (arc));
}
} // namespace

juce::Image arcStrip (const ArcDefinition& arc, bool lit)
{
    const int w = arc.slider.frameWidth;
    const int h = arc.slider.frameHeight;
    const float thumbRadius = thumbRadiusOf (arc);
    const auto track = trackOf (arc);
    const auto colour = mainColour (arc.colour);
    const auto light = lightColour (arc.colour);
    const juce::Rectangle<int> area (0, 0, w, h);

    // Groove and scale: the same in every frame. The ticks stand on the
    // course's normals, just clear of the thumb, on the side away from the knob.
    const auto base = makePicture (w, h, [&] (juce::Graphics& g)
    {
        const int ticks = 11;
        for (int i = 0; i < ticks; ++i)
        {
            const float s = (float) i / (float) (ticks - 1);
            const bool major = i == 0 || i == ticks - 1 || i == ticks / 2;
            const float r0 = thumbRadius + 3.0f;
            const float r1 = r0 + (major ? 6.0f : 3.5f);
            juce::Path tick;
            tick.startNewSubPath (track.at (s) + track.normalAt (s) * r0);
            tick.lineTo (track.at (s) + track.normalAt (s) * r1);
            g.setColour (juce::Colours::white.withAlpha (major ? 0.45f : 0.22f));
            g.strokePath (tick, juce::PathStrokeType (major ? 1.4f : 1.0f, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        }

        const auto course = track.section (0.0f, 1.0f);
        const auto groove = stroked (course, 6.5f);
        // A lit lip at the bottom right, the groove, and its shaded upper wall.
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.fillPath (groove, juce::AffineTransform::translation (0.7f, 0.9f));
        g.setColour (juce::Colour (0xff07080a));
        g.fillPath (groove);
        g.saveState();
        g.reduceClipRegion (groove);
        g.setColour (juce::Colour (0xff1a1c20));
        g.strokePath (course, juce::PathStrokeType (2.0f), juce::AffineTransform::translation (0.8f, 1.0f));
        g.restoreState();
    });

    return makeStrip (w, h, arc.frames, [&] (juce::Graphics& g, int index)
    {
        const float s = arc.frames > 1 ? (float) index / (float) (arc.frames - 1) : 0.0f;

        g.drawImageAt (base, 0, 0);

        if (index > 0)
        {
            const auto trailCourse = track.section (0.0f, s);
            const auto trail = stroked (trailCourse, 3.4f);
            if (lit)
            {
                glow (g, area, trail, colour.withAlpha (0.9f), 4);
                g.setColour (colour);
                g.fillPath (trail);
                g.setColour (light);
                g.fillPath (stroked (trailCourse, 1.2f));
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

        const auto thumb = track.at (s);
        if (lit)
        {
            juce::Path halo;
            halo.addEllipse (thumb.x - thumbRadius - 1.6f, thumb.y - thumbRadius - 1.6f,
                             2.0f * thumbRadius + 3.2f, 2.0f * thumbRadius + 3.2f);
            glow (g, area, halo, colour.withAlpha (0.55f), 3);
        }
        screwHead (g, area, thumb, thumbRadius, track.normalAngleAt (s), lit ? 1.0f : 0.78f);
    });
}
} // namespace art
