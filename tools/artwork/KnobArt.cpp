/*
 * Paints the frames of two rotary controls as strips, one frame per position. angleOf turns a
 * frame number into an angle, and the scale marks use it too, so marks and pointers share one
 * sweep. knobStrip paints the parts that do not turn once, through knobBase and knobCap, then
 * layers each frame from back to front: base, grooves, cap, pointer. screwStrip keeps no such
 * layers and draws each frame afresh. Radii come from the frame size through shared factors, so
 * the layers line up only while those factors agree.
 */
#include "ArtPainters.h"

namespace art
{
namespace
{
// Both ends of the sweep are included, hence the division by frames - 1. With 27 frames, index 13
// gives t = 13 / 26 = 0.5 and angle 0. A single frame avoids the division by zero and stands at
// the start of the sweep, -knobSweep.
float angleOf (int index, int frames)
{
    const float t = frames > 1 ? (float) index / (float) (frames - 1) : 0.0f;
    return -layout::knobSweep + 2.0f * layout::knobSweep * t;
}

// Scale ring and shadowed skirt of a knob: the parts that do not turn.
juce::Image knobBase (int w, int h)
{
    return makePicture (w, h, [w, h] (juce::Graphics& g)
    {
        const juce::Rectangle<int> area (0, 0, w, h);
        const juce::Point<float> c (w * 0.5f, h * 0.5f);
        const float half = 0.5f * (float) juce::jmin (w, h);
        const float rb = layout::bodyRadius * half;

        // Faint scale ring with ticks over the knob's sweep.
        g.setColour (juce::Colours::white.withAlpha (0.09f));
        g.drawEllipse (c.x - layout::faintRing * half, c.y - layout::faintRing * half,
                       2.0f * layout::faintRing * half, 2.0f * layout::faintRing * half, 1.0f);
        const int ticks = 27;
        for (int i = 0; i < ticks; ++i)
        {
            const float a = angleOf (i, ticks);
            // The odd count puts a tick exactly on the middle: 27 / 2 is 13, at angle 0. Ticks 0,
            // 13 and 26 start 0.032 * half nearer the centre than the others, and all end at
            // scaleOuter.
            const bool major = i == 0 || i == ticks - 1 || i == ticks / 2;
            const float inner = (major ? layout::scaleInner - 0.02f : layout::scaleInner + 0.012f) * half;
            juce::Path tick;
            tick.startNewSubPath (onCircle (c, inner, a));
            tick.lineTo (onCircle (c, layout::scaleOuter * half, a));
            g.setColour (juce::Colours::white.withAlpha (major ? 0.42f : 0.2f));
            g.strokePath (tick, juce::PathStrokeType (major ? 1.4f : 1.0f, juce::PathStrokeType::curved,
                                                      juce::PathStrokeType::rounded));
        }

        juce::Path body;
        body.addEllipse (c.x - rb, c.y - rb, 2.0f * rb, 2.0f * rb);
        shadow (g, area, body, juce::Colours::black.withAlpha (0.85f), juce::roundToInt (rb * 0.12f) + 2,
                { rb * 0.05f, rb * 0.09f });

        // Skirt: lit at the top left.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff74787f), c.x - rb * 0.7f, c.y - rb * 0.75f,
                                                 juce::Colour (0xff0e0f11), c.x + rb * 0.6f, c.y + rb * 0.75f,
                                                 false));
        g.fillPath (body);
    });
}

// The cap of a knob, drawn over the turning grooves of the skirt.
juce::Image knobCap (int w, int h)
{
    return makePicture (w, h, [w, h] (juce::Graphics& g)
    {
        const juce::Point<float> c (w * 0.5f, h * 0.5f);
        const float half = 0.5f * (float) juce::jmin (w, h);
        const float rb = layout::bodyRadius * half;
        // knobStrip repeats this 0.8 to place the grooves and the pointer, so the two must change
        // together.
        const float rc = rb * 0.8f;

        // Outer edge of the skirt.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.35f), c.x - rb * 0.7f,
                                                 c.y - rb * 0.7f, juce::Colours::white.withAlpha (0.0f),
                                                 c.x + rb * 0.3f, c.y + rb * 0.3f, false));
        g.drawEllipse (c.x - rb + 0.6f, c.y - rb + 0.6f, 2.0f * rb - 1.2f, 2.0f * rb - 1.2f, 1.0f);

        // Cap: a dished dark metal face with a soft highlight at the top left.
        juce::Path cap;
        cap.addEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc);
        shadow (g, { 0, 0, w, h }, cap, juce::Colours::black.withAlpha (0.6f), juce::jmax (1, juce::roundToInt (rc * 0.06f)),
                { rc * 0.03f, rc * 0.05f });
        juce::ColourGradient face (juce::Colour (0xff50545b), c.x - rc * 0.75f, c.y - rc * 0.8f,
                                   juce::Colour (0xff1a1b1e), c.x + rc * 0.75f, c.y + rc * 0.8f, false);
        face.addColour (0.45, juce::Colour (0xff33353a));
        g.setGradientFill (face);
        g.fillPath (cap);

        // Lathe-turned finish: the light catches the cap in two opposite
        // cones, the stronger pair facing the light at the top left.
        {
            // This is an alpha mask, not a coloured picture. It starts cleared, so pixels skipped
            // outside the cap stay 0, and drawImageAt with true as its last argument fills the
            // mask with the current white.
            juce::Image sheen (juce::Image::SingleChannel, w, h, true, juce::SoftwareImageType());
            {
                juce::Image::BitmapData px (sheen, juce::Image::BitmapData::writeOnly);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                    {
                        const float dx = (float) x + 0.5f - c.x, dy = (float) y + 0.5f - c.y;
                        if (dx * dx + dy * dy > rc * rc)
                            continue;
                        // Image y grows downwards, so the top left is at -3/4 pi. Doubling the
                        // angle makes each term peak twice, half a turn apart: main at the top
                        // left and bottom right, side at the other two corners. The sixth power
                        // narrows the cones: 45 degrees off its axis a term is down to 0.5^6,
                        // about 0.016. On the main axis side is 0, so the byte is 0.22 * 255,
                        // rounded to 56.
                        const float a = std::atan2 (dy, dx);
                        const float main = std::pow (0.5f + 0.5f * std::cos (2.0f * (a + 0.25f * juce::MathConstants<float>::pi * 3.0f)), 6.0f);
                        const float side = std::pow (0.5f + 0.5f * std::cos (2.0f * (a - 0.25f * juce::MathConstants<float>::pi * 3.0f)), 6.0f);
                        const float value = 0.22f * main + 0.07f * side;
                        *px.getPixelPointer (x, y) = (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (value * 255.0f));
                    }
            }
            // The clip trims the sheen to the cap's outline. It has to be lifted again, because
            // the seam drawn below lies outside the cap and would be cut away.
            g.saveState();
            g.reduceClipRegion (cap);
            g.setColour (juce::Colours::white);
            g.drawImageAt (sheen, 0, 0, true);
            g.restoreState();
        }

        // Fine machining rings.
        for (float r = rc * 0.18f; r < rc * 0.95f; r += juce::jmax (1.6f, rc * 0.055f))
        {
            g.setColour (juce::Colours::white.withAlpha (0.025f));
            g.drawEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r, 0.6f);
        }

        // The seam between skirt and cap, then the bevel of the cap's rim.
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        // Radius rc + 0.8 with width 1.2 covers rc + 0.2 to rc + 1.4. knobStrip starts its grooves
        // at rc + 1, so the seam darkens their inner ends once the cap is drawn over them.
        g.drawEllipse (c.x - rc - 0.8f, c.y - rc - 0.8f, 2.0f * rc + 1.6f, 2.0f * rc + 1.6f, 1.2f);
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.32f), c.x - rc * 0.7f,
                                                 c.y - rc * 0.7f, juce::Colours::black.withAlpha (0.5f),
                                                 c.x + rc * 0.7f, c.y + rc * 0.7f, false));
        g.drawEllipse (c.x - rc, c.y - rc, 2.0f * rc, 2.0f * rc, juce::jmax (1.0f, rc * 0.03f));
    });
}
} // namespace

// Frame 0 stands at the start of the sweep and the last frame at its end. The callback holds
// references to base, cap and the arguments, so it may only run while this function does.
juce::Image knobStrip (int width, int frameHeight, int frames)
{
    const auto base = knobBase (width, frameHeight);
    const auto cap = knobCap (width, frameHeight);

    return makeStrip (width, frameHeight, frames, [&] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> area (0, 0, width, frameHeight);
        const juce::Point<float> c (width * 0.5f, frameHeight * 0.5f);
        const float half = 0.5f * (float) juce::jmin (width, frameHeight);
        const float rb = layout::bodyRadius * half;
        const float rc = rb * 0.8f;
        const float angle = angleOf (index, frames);

        g.drawImageAt (base, 0, 0);

        // Grip grooves on the skirt turn with the knob.
        const int grooves = rb > 40.0f ? 40 : 28;
        for (int i = 0; i < grooves; ++i)
        {
            const float a = angle + juce::MathConstants<float>::twoPi * (float) i / (float) grooves;
            juce::Path groove;
            groove.startNewSubPath (onCircle (c, rc + 1.0f, a));
            groove.lineTo (onCircle (c, rb - 1.2f, a));
            // Grooves facing the light show a bright edge, the others a dark one.
            const float facing = 0.5f + 0.5f * std::cos (a + juce::MathConstants<float>::pi * 0.25f);
            // The angle a includes the frame's own angle, so a groove changes brightness as it
            // turns while the light stays put. At a = -pi / 4 facing is 1, giving alphas of 0.35
            // dark and 0.22 light; on the opposite side it is 0, giving 0.6 and 0.06.
            g.setColour (juce::Colours::black.withAlpha (0.35f + 0.25f * (1.0f - facing)));
            g.strokePath (groove, juce::PathStrokeType (1.2f));
            g.setColour (juce::Colours::white.withAlpha (0.06f + 0.16f * facing));
            g.strokePath (groove, juce::PathStrokeType (0.7f), juce::AffineTransform::translation (0.6f, 0.6f));
        }

        g.drawImageAt (cap, 0, 0);

        // The white pointer, from the middle of the cap out over the skirt.
        juce::Path pointer;
        pointer.startNewSubPath (onCircle (c, rc * 0.32f, angle));
        pointer.lineTo (onCircle (c, rb * 0.93f, angle));
        const float pw = juce::jmax (2.2f, rb * 0.065f);
        const auto outline = stroked (pointer, pw);
        shadow (g, area, outline, juce::Colours::black.withAlpha (0.7f), 1, { 0.6f, 0.9f });
        glow (g, area, outline, juce::Colours::white.withAlpha (0.35f), 2);
        g.setColour (juce::Colour (0xfff7f8fa));
        g.fillPath (outline);
    });
}

// The head's radius follows the frame height alone, while the dots sit a fixed 3.6 pixels outside
// it. The lit dot reaches r + 5.3, so it needs a height of about 32 to fit: 0.33 * 32 + 5.3 =
// 15.9, against a half of 16.
juce::Image screwStrip (int width, int frameHeight, int frames)
{
    return makeStrip (width, frameHeight, frames, [&] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> area (0, 0, width, frameHeight);
        const juce::Point<float> c (width * 0.5f, frameHeight * 0.5f);
        const float r = frameHeight * 0.33f;
        const float angle = angleOf (index, frames);

        // Scale dots over the sweep, and the lit dot of the current value.
        const int ticks = 11;
        for (int i = 0; i < ticks; ++i)
        {
            // angleOf gets the tick count here and the frame count for the lit dot, but both cover
            // the same sweep. In a strip of 101 frames, frame 50 therefore lights the middle dot,
            // i = 5.
            const auto p = onCircle (c, r + 3.6f, angleOf (i, ticks));
            g.setColour (juce::Colours::white.withAlpha (i == 0 || i == ticks - 1 ? 0.45f : 0.22f));
            g.fillEllipse (p.x - 0.9f, p.y - 0.9f, 1.8f, 1.8f);
        }
        screwHead (g, area, c, r, angle);
        juce::Path dot;
        const auto p = onCircle (c, r + 3.6f, angle);
        dot.addEllipse (p.x - 1.7f, p.y - 1.7f, 3.4f, 3.4f);
        glow (g, area, dot, colours::yellowTop.withAlpha (0.8f), 2);
        g.setColour (colours::yellowTop.brighter (0.3f));
        g.fillPath (dot);
    });
}
} // namespace art
