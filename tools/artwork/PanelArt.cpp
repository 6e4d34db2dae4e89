/*
 * Draws the fixed pictures of the panel: the faceplate, the red overlay for a knob's ring, the
 * logo and a long scale. The faceplate, the overlay and the helpers for holes and recesses share
 * one pixel canvas and take knob positions from layout, so an overlay lies exactly on the plate's
 * ring. faceplate works from the bare metal upwards: bars, recesses and print first, the outer
 * edges last. logo and rangeScale have canvases and coordinates of their own.
 */
#include "ArtPainters.h"

namespace art
{
namespace
{
// Canvas size in pixels. The header and several labels use fixed coordinates on it, so a new size
// means moving those by hand.
constexpr int plateWidth = 480;
constexpr int plateHeight = 1378;

struct KnobHole
{
    layout::Rotary knob;
    juce::Colour ring;
};

// faceplate draws one ringed hole for each entry. The mix control is absent because it gets a
// plain countersink there.
const KnobHole holes[] = {
    { layout::hbFreq, colours::green },
    { layout::hmbFreq, colours::green },
    { layout::lmbFreq, colours::blue },
    { layout::lbFreq, colours::blue },
    { layout::lsFreq, colours::blue },
    { layout::hsFreq, colours::green },
    { layout::voicing, colours::neutralRing },
    { layout::mainOut, colours::neutralRing },
};

// A recess into the panel, shaded at its upper left edge.
void recess (juce::Graphics& g, const juce::Path& shape, juce::Colour fill, float depth)
{
    const juce::Rectangle<int> all (0, 0, plateWidth, plateHeight);
    g.setColour (fill);
    g.fillPath (shape);

    g.saveState();
    g.reduceClipRegion (shape);
    // Even-odd filling turns the enlarged rectangle plus the shape into a plate with a hole. That
    // plate casts the shadow, and the clip keeps only what falls inside the hole. The offset
    // points down and right, which darkens the upper left edge. The margin of 40 keeps the plate's
    // outer border well away from the hole. At depth 2 the size argument is 3 + 1 = 4 and the
    // offset (1.2, 2).
    juce::Path outside;
    outside.addRectangle (shape.getBounds().expanded (40.0f));
    outside.addPath (shape);
    outside.setUsingNonZeroWinding (false);
    shadow (g, all, outside, juce::Colours::black.withAlpha (0.9f), juce::roundToInt (depth * 1.5f) + 1,
            { depth * 0.6f, depth });
    g.restoreState();

    // The lit lower right lip.
    const auto b = shape.getBounds();
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.5f), b.getX(), b.getY(),
                                             juce::Colours::white.withAlpha (0.14f), b.getRight(), b.getBottom(),
                                             false));
    g.strokePath (shape, juce::PathStrokeType (1.0f));
}

void engravedLine (juce::Graphics& g, float x0, float x1, float y)
{
    // Takes two pixel rows, dark at y and light at y + 1. Whole values of y keep both rows sharp.
    g.setColour (juce::Colours::black.withAlpha (0.55f));
    g.fillRect (x0, y, x1 - x0, 1.0f);
    g.setColour (juce::Colours::white.withAlpha (0.06f));
    g.fillRect (x0, y + 1.0f, x1 - x0, 1.0f);
}

// Printed panel text, centred on a point.
void label (juce::Graphics& g, const juce::String& text, juce::Point<float> centre, float height = 12.5f,
            juce::Colour colour = colours::print, juce::Typeface::Ptr face = nullptr, float tracking = 0.16f,
            juce::Justification justification = juce::Justification::centred)
{
    // The text is laid out at the origin, turned into an outline and then moved by the bounds of
    // its ink, not by font metrics. Text with descenders would therefore sit higher than capitals
    // given the same centre.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font (face != nullptr ? face : fonts().medium, height, tracking), text, 0, 0);
    juce::Path p;
    glyphs.createPath (p);
    const auto b = p.getBounds();
    // With centredLeft, centre.x is the left edge of the ink; any other justification centres the
    // text.
    float dx = centre.x - b.getCentreX();
    if (justification == juce::Justification::centredLeft)
        dx = centre.x - b.getX();
    p.applyTransform (juce::AffineTransform::translation (dx, centre.y - b.getCentreY()));
    // Screen print: a faint dark offset below the ink.
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillPath (p, juce::AffineTransform::translation (0.0f, 1.0f));
    g.setColour (colour);
    g.fillPath (p);
}

juce::Path annulus (juce::Point<float> c, float inner, float outer)
{
    juce::Path p;
    p.addEllipse (c.x - outer, c.y - outer, 2 * outer, 2 * outer);
    p.addEllipse (c.x - inner, c.y - inner, 2 * inner, 2 * inner);
    // Even-odd filling leaves the inner ellipse open; with non-zero winding, two ellipses running
    // the same way would fill it.
    p.setUsingNonZeroWinding (false);
    return p;
}

void knobHole (juce::Graphics& g, const KnobHole& hole)
{
    const auto c = hole.knob.centre();
    const float half = hole.knob.half();
    const float rh = layout::holeRadius * half;
    const float ro = layout::ringOuter * half;
    const juce::Rectangle<int> all (0, 0, plateWidth, plateHeight);

    // Coloured ring: anodised, with a soft halo on the panel.
    const auto ring = annulus (c, rh, ro);
    glow (g, all, ring, hole.ring.withAlpha (0.28f), 4);
    g.setGradientFill (juce::ColourGradient (hole.ring.brighter (0.25f), c.x - ro, c.y - ro,
                                             hole.ring.withMultipliedBrightness (0.62f), c.x + ro, c.y + ro, false));
    g.fillPath (ring);
    g.setColour (juce::Colours::white.withAlpha (0.18f));
    g.drawEllipse (c.x - ro + 0.5f, c.y - ro + 0.5f, 2 * ro - 1.0f, 2 * ro - 1.0f, 0.8f);

    juce::Path inner;
    inner.addEllipse (c.x - rh, c.y - rh, 2 * rh, 2 * rh);
    // The recess comes after the ring, so its fill lies over any halo that spills into the hole.
    // Its depth is 5 percent of half but at least 2, a floor that applies below half = 40.
    recess (g, inner, colours::recess, juce::jmax (2.0f, half * 0.05f));
}

// Uses the same two radii as knobHole; if they differed, the overlay would no longer cover the
// painted ring.
juce::Path ringOf (const layout::Rotary& knob)
{
    return annulus (knob.centre(), layout::holeRadius * knob.half(), layout::ringOuter * knob.half());
}
} // namespace

juce::Image faceplate()
{
    return makePicture (plateWidth, plateHeight, [] (juce::Graphics& g)
    {
        const float w = (float) plateWidth, h = (float) plateHeight;

        // Panel: dark anodised metal, lit from the top left.
        g.setGradientFill (juce::ColourGradient::vertical (colours::panelTop, 0.0f, colours::panelBottom, h));
        g.fillAll();
        // A radial highlight centred on the top left corner. It fades out at the distance of its
        // second point, about 872 pixels, so the lower part of the plate keeps the plain gradient.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (0.045f), 0.0f, 0.0f,
                                                 juce::Colours::white.withAlpha (0.0f), w * 0.9f, h * 0.55f, true));
        g.fillAll();

        // Top bar behind the preset bar and the menu button.
        g.setColour (juce::Colour (0xff141517));
        g.fillRect (0.0f, 0.0f, w, 48.0f);
        engravedLine (g, 0.0f, w, 48.0f);
        juce::Path combo;
        combo.addRoundedRectangle (layout::presetComboX - 2.0f, layout::presetBar.y + 2.0f,
                                   layout::presetComboW + 4.0f, layout::presetBar.h - 4.0f, 5.0f);
        recess (g, combo, juce::Colour (0xff0a0a0c), 2.0f);

        // Header: maker and product name.
        label (g, "ORVANE", { 18.0f, 66.0f }, 10.5f, colours::printDim, fonts().regular, 0.42f,
               juce::Justification::centredLeft);
        label (g, "Q738", { 17.0f, 95.0f }, 31.0f, juce::Colour (0xffeceef1), fonts().medium, 0.02f,
               juce::Justification::centredLeft);
        label (g, "TAVENU", { 94.0f, 98.5f }, 19.0f, juce::Colour (0xffd9b45c), fonts().semiBoldItalic, 0.16f,
               juce::Justification::centredLeft);
        label (g, "STEREO EQUALISER", { 18.0f, 116.0f }, 8.5f, colours::printDim, fonts().regular, 0.3f,
               juce::Justification::centredLeft);
        label (g, "MIX", { layout::mix.centre().x, 113.0f }, 11.0f);
        engravedLine (g, 12.0f, 400.0f, 126.0f);

        for (const auto& hole : holes)
            knobHole (g, hole);

        // Mix: a small countersink for the screw.
        {
            const auto c = layout::mix.centre();
            juce::Path sink;
            sink.addEllipse (c.x - 13.2f, c.y - 13.2f, 26.4f, 26.4f);
            recess (g, sink, colours::recess, 1.5f);
        }

        // Band names beside the LEDs of the band switches.
        auto bandLabel = [&g] (const layout::Box& sw, const juce::String& text)
        {
            label (g, text, { sw.x + layout::ledX + layout::ledRadius + 9.0f, sw.y + layout::ledY + 0.5f }, 12.5f,
                   colours::print, nullptr, 0.16f, juce::Justification::centredLeft);
        };
        bandLabel (layout::hbSwitch, "HIGH");
        bandLabel (layout::hmbSwitch, "HI-MID");
        bandLabel (layout::lmbSwitch, "LO-MID");
        bandLabel (layout::lbSwitch, "LOW");

        label (g, "VOICE", { layout::voicing.centre().x, layout::voicing.centre().y + 46.0f });
        label (g, "OUT", { layout::mainOut.centre().x, layout::mainOut.centre().y + 46.0f });
        // Below the tremor arc's scale, between the two shelf switches.
        label (g, "TREMOR", { layout::lbFreq.centre().x, 1135.0f });
        label (g, "LO SHELF", { layout::lsSwitch.x + 66.0f, layout::lsSwitch.y + 19.5f }, 12.5f, colours::print,
               nullptr, 0.16f, juce::Justification::centredLeft);
        label (g, "HI SHELF", { layout::hsSwitch.x + 8.0f, layout::hsSwitch.y + 19.5f }, 12.5f, colours::print,
               nullptr, 0.16f, juce::Justification::centredLeft);

        // Display window behind the level readouts and their mode words.
        {
            juce::Path window;
            // Spans both readouts, with meterOut as the upper one: from 3 pixels above it to 6
            // below meterIn, which together make the 9 in the height.
            window.addRoundedRectangle (layout::ioMeter.x - 6.0f, layout::meterOut.y - 3.0f, layout::ioMeter.w + 12.0f,
                                        layout::meterIn.y + layout::meterIn.h - layout::meterOut.y + 9.0f, 6.0f);
            recess (g, window, juce::Colour (0xff08090b), 2.5f);
        }

        // Bottom bar with the global switches.
        g.setColour (juce::Colour (0xff141517));
        // Starts 8 pixels above the row and ends exactly at h. The engraved line begins one row
        // higher, and its light second row lies on the bar's first row, so it must be drawn after
        // the bar.
        g.fillRect (0.0f, layout::bottomRowY - 8.0f, w, h - layout::bottomRowY + 8.0f);
        engravedLine (g, 0.0f, w, layout::bottomRowY - 9.0f);

        // Edges of the plate.
        g.setColour (juce::Colours::white.withAlpha (0.08f));
        // Drawn last, so the edges run unbroken over both bars. Light on the left and dark on the
        // right and bottom agrees with light from the top left.
        g.fillRect (0.0f, 0.0f, 1.0f, h);
        g.setColour (juce::Colours::black.withAlpha (0.6f));
        g.fillRect (w - 1.0f, 0.0f, 1.0f, h);
        g.fillRect (0.0f, h - 1.0f, w, 1.0f);
    }, true);
}

juce::Image faceplateOnWideCanvas()
{
    const auto plate = faceplate();
    // Multiplying first keeps the integer division exact: 480 * 840 / 240 = 1680. Taken alone, 840
    // / 240 would truncate to 3 and give 1440. The plate sits at the left, with 1200 columns
    // beside it.
    return makePicture (plateWidth * 840 / 240, plateHeight, [&plate] (juce::Graphics& g) { g.drawImageAt (plate, 0, 0); });
}

juce::Image bandOverlay (const layout::Rotary& knob)
{
    return makePicture (plateWidth, plateHeight, [&knob] (juce::Graphics& g)
    {
        const auto ring = ringOf (knob);
        const auto c = knob.centre();
        const float ro = layout::ringOuter * knob.half();
        // The canvas and ring match the faceplate's, so the overlay fits when drawn over it at the
        // same origin. Unlike in knobHole, no recess is painted over the glow afterwards.
        glow (g, { 0, 0, plateWidth, plateHeight }, ring, colours::red.withAlpha (0.75f), 5);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xffff7a6e), c.x - ro, c.y - ro, juce::Colour (0xffc81e16),
                                                 c.x + ro, c.y + ro, false));
        g.fillPath (ring);
        g.setColour (juce::Colours::white.withAlpha (0.3f));
        g.drawEllipse (c.x - ro + 0.5f, c.y - ro + 0.5f, 2 * ro - 1.0f, 2 * ro - 1.0f, 0.8f);
    });
}

juce::Image logo()
{
    return makePicture (512, 512, [] (juce::Graphics& g)
    {
        const juce::Rectangle<int> all (0, 0, 512, 512);
        const juce::Point<float> c (256.0f, 256.0f);
        const float r = 196.0f;
        // Half of each opening: the arcs run from -73 to 73 and from 107 to 253 degrees, leaving
        // 34 degrees between their ends.
        const float gap = juce::degreesToRadians (17.0f);
        constexpr float pi = juce::MathConstants<float>::pi;

        // An open ring, broken at three and nine o'clock...
        juce::Path ring = stroked (arcPath (c, r, -pi * 0.5f + gap, pi * 0.5f - gap), 40.0f);
        // Joined into one path, so that both halves share one shadow and one gradient.
        ring.addPath (stroked (arcPath (c, r, pi * 0.5f + gap, pi * 1.5f - gap), 40.0f));
        shadow (g, all, ring, juce::Colours::black.withAlpha (0.45f), 10, { 5.0f, 8.0f });
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xfff5f7fa), 90.0f, 70.0f, juce::Colour (0xff7d848e),
                                                 430.0f, 450.0f, false));
        g.fillPath (ring);

        // ...through which one wave passes: the low bands' blue into the
        // high bands' green.
        juce::Path wave;
        for (int i = 0; i <= 220; ++i)
        {
            const float x = 34.0f + 444.0f * (float) i / 220.0f;
            // One full sine period over 444 pixels. Image y grows downwards, so the minus makes
            // the wave rise first: i = 55 gives x = 145, y = 178, and i = 110 is back at the
            // centre.
            const float y = c.y - 78.0f * std::sin (2.0f * pi * (x - 34.0f) / 444.0f);
            if (i == 0)
                wave.startNewSubPath (x, y);
            else
                wave.lineTo (x, y);
        }
        const auto waveShape = stroked (wave, 34.0f);
        shadow (g, all, waveShape, juce::Colours::black.withAlpha (0.45f), 10, { 5.0f, 8.0f });
        g.setGradientFill (juce::ColourGradient (colours::blue, 40.0f, 0.0f, colours::green, 470.0f, 0.0f, false));
        g.fillPath (waveShape);
        g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (0.35f), 170.0f,
                                                           juce::Colours::white.withAlpha (0.0f), 340.0f));
        g.fillPath (waveShape);
    });
}

juce::Image rangeScale()
{
    return makePicture (33, 1258, [] (juce::Graphics& g)
    {
        const float w = 33.0f, h = 1258.0f, cx = w * 0.5f;
        g.fillAll (juce::Colour (0xff070708));

        juce::Path up, down;
        up.addTriangle (cx, 7.0f, cx + 10.0f, 26.0f, cx - 10.0f, 26.0f);
        down.addTriangle (cx, h - 7.0f, cx + 10.0f, h - 26.0f, cx - 10.0f, h - 26.0f);
        g.setColour (juce::Colour (0xffd3d7dd));
        g.fillPath (up);
        g.fillPath (down);

        const float top = 48.0f, bottom = h - 48.0f;
        const int divisions = 60;
        for (int i = 0; i <= divisions; ++i)
        {
            const float y = top + (bottom - top) * (float) i / (float) divisions;
            // The centre is i = 30, at y = 48 + 581 = 629, half the height. It is also a multiple
            // of 10 and of 5, so the choices below must test centre first, then major, then mid.
            const bool centre = i == divisions / 2;
            const bool major = i % 10 == 0;
            const bool mid = i % 5 == 0;
            const float len = centre ? 26.0f : major ? 20.0f : mid ? 14.0f : 8.0f;
            g.setColour (centre ? juce::Colour (0xffe6e9ee) : major ? juce::Colour (0xffa7adb6) : juce::Colour (0xff686d75));
            g.fillRect (juce::Rectangle<float> (cx - len * 0.5f, y - (centre ? 1.0f : 0.6f), len, centre ? 2.0f : 1.2f));
        }
    }, true);
}
} // namespace art
