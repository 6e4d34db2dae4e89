/*
 * Draws the pictures for the buttons, filter symbols, LEDs and side tab, nearly all as strips of
 * frames that hold one state each. A public function hands makeStrip a painter, which receives a
 * frame index and draws that state in coordinates that start at 0,0 whichever frame it is. Keys
 * with a printed symbol mostly go through keyStrip, which paints the key body first and then
 * prints the symbol in the colour the body returned. Bare line symbols go through glowSymbolStrip
 * instead, which strokes an open line and lights or dims it. Shapes are built as fillable paths,
 * so one path can serve for shadow, glow and fill alike.
 */
#include "ArtPainters.h"

namespace art
{
namespace
{
// Chooses the body gradient, the symbol colour and whether the key glows. Grey is the unlit look;
// yellow and red are the lit ones.
enum class Key
{
    grey,
    yellow,
    red
};

// A rounded key filling the area, lit from the top left; returns the colour
// of the symbol printed on it.
juce::Colour paintKey (juce::Graphics& g, juce::Rectangle<int> frame, juce::Rectangle<float> key, Key kind,
                       float corner = 5.0f)
{
    // Layers go from back to front: shadow, glow, body, sheen, edge line. Shadow and glow must
    // come before the body, which covers whatever part of them falls inside the outline.
    juce::Path shape;
    shape.addRoundedRectangle (key, corner);

    shadow (g, frame, shape, juce::Colours::black.withAlpha (0.8f), 2, { 0.7f, 1.3f });

    // Grey is the starting set, so only the lit kinds need a branch below. The symbol colour is
    // also a signal: printSymbol compares it with iconGrey to decide on a shadow, so a new kind
    // that returns iconGrey would get one too.
    juce::Colour top = colours::keyTop, bottom = colours::keyBottom, symbol = colours::iconGrey;
    if (kind == Key::yellow)
    {
        top = colours::yellowTop;
        bottom = colours::yellowBottom;
        symbol = colours::iconDark;
    }
    else if (kind == Key::red)
    {
        top = colours::redTop;
        bottom = colours::redBottom;
        symbol = juce::Colour (0xfffff1ee);
    }

    // The glow takes the darker body colour, so it has to come after the branches that set bottom.
    if (kind != Key::grey)
        glow (g, frame, shape, bottom.withAlpha (0.55f), 3);

    g.setGradientFill (juce::ColourGradient::vertical (top, key.getY(), bottom, key.getBottom()));
    g.fillPath (shape);

    // Sheen on the upper half and a lit top-left edge.
    g.saveState();
    // The sheen is a plain rectangle, so the clip is what keeps it inside the rounded corners. A
    // clip region can only shrink, hence the saved state around it; without the restore, the edge
    // line and everything the caller draws next would be clipped to the key as well.
    g.reduceClipRegion (shape);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colours::white.withAlpha (kind == Key::grey ? 0.07f : 0.22f),
                                                       key.getY(), juce::Colours::white.withAlpha (0.0f),
                                                       key.getCentreY()));
    // The gradient reaches zero alpha at the centre line, exactly where this rectangle ends, so
    // the sheen fades out without a visible border.
    g.fillRect (key.withHeight (key.getHeight() * 0.5f));
    g.restoreState();

    g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha (kind == Key::grey ? 0.22f : 0.45f),
                                             key.getX(), key.getY(), juce::Colours::black.withAlpha (0.35f),
                                             key.getRight(), key.getBottom(), false));
    // A stroke is centred on its path. Pulling the rectangle in by half of the 1 px line keeps the
    // line within the body, and the corner radius shrinks by the same amount to stay parallel to
    // it.
    g.drawRoundedRectangle (key.reduced (0.5f), corner - 0.5f, 1.0f);
    return symbol;
}

juce::Rectangle<float> keyArea (int w, int h)
{
    // The key is smaller than the frame to leave room for shadow and glow, and shifted up and left
    // so that more of the room lies at the right and bottom. For 45 by 38 the key is 39 by 31 at
    // (2.7, 3.0), which leaves 3.3 at the right and 4.0 at the bottom.
    return juce::Rectangle<float> (0, 0, (float) w, (float) h).reduced (3.0f, 3.5f).translated (-0.3f, -0.5f);
}

// A symbol printed on a key: a faint shadow (on grey keys) then the symbol.
void printSymbol (juce::Graphics& g, juce::Rectangle<int> frame, const juce::Path& filled, juce::Colour c)
{
    // The test is on the colour, not on the kind of key, so callers that never used paintKey get
    // the shadow too when they pass iconGrey.
    if (c == colours::iconGrey)
        shadow (g, frame, filled, juce::Colours::black.withAlpha (0.6f), 1, { 0.5f, 0.8f });
    g.setColour (c);
    g.fillPath (filled);
}

void printText (juce::Graphics& g, juce::Rectangle<int> frame, const juce::String& text, juce::Rectangle<float> box,
                juce::Colour c, float height, juce::Typeface::Ptr face = nullptr, float tracking = 0.02f)
{
    // The text is turned into a path so that it takes the same shadow and fill as a drawn symbol.
    // It is fitted to a single line in the box, and a null face selects the medium font.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font (face != nullptr ? face : fonts().medium, height, tracking), text, box.getX(),
                          box.getY(), box.getWidth(), box.getHeight(), juce::Justification::centred, 1);
    juce::Path p;
    glyphs.createPath (p);
    printSymbol (g, frame, p, c);
}

using SymbolFn = std::function<juce::Path (juce::Point<float> centre)>;

// A two-frame key strip: frame 0 grey, frame 1 lit in the given colour.
juce::Image keyStrip (int w, int frameH, Key onKind, const SymbolFn& symbol, bool bothGrey = false)
{
    // The capture by value copies the symbol function and the sizes, so the painter does not
    // depend on the arguments of this call.
    return makeStrip (w, frameH, 2, [=] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, w, frameH);
        const auto key = keyArea (w, frameH);
        // With bothGrey set, frame 1 repeats frame 0 and onKind has no effect.
        const auto c = paintKey (g, frame, key, index == 1 && ! bothGrey ? onKind : Key::grey);
        // The symbol is placed around the centre of the key, not of the frame. For a 45 by 38
        // frame that is (22.2, 18.5) rather than (22.5, 19).
        printSymbol (g, frame, symbol (key.getCentre()), c);
    });
}

juce::Path strokedLine (juce::Point<float> a, juce::Point<float> b, float width)
{
    // Returns the outline of the thick line rather than the line itself, so the result can be
    // added to other shapes and filled with them.
    juce::Path p;
    p.startNewSubPath (a);
    p.lineTo (b);
    return stroked (p, width);
}

juce::Path hammerShape (juce::Point<float> c, float scale, float grow = 0.0f)
{
    // Built around a local origin near the top of the handle, then turned and moved. The handle
    // starts at -3.5 and the head ends at -2.5, so the two overlap by one unit and no gap shows. A
    // positive grow pushes the outer edges out by that much; the top of the handle stays put
    // because it is hidden in the head.
    juce::Path head, handle, shape;
    head.addRoundedRectangle (-7.5f - grow, -9.0f - grow, 15.0f + 2 * grow, 6.5f + 2 * grow, 1.4f + grow);
    handle.addRoundedRectangle (-1.4f - grow, -3.5f, 2.8f + 2 * grow, 13.5f + grow, 1.2f + grow);
    shape.addPath (head);
    shape.addPath (handle);
    // The order matters: turning and scaling happen about the local origin, and only then does
    // that origin move to c. Hence c is the pivot of the hammer, not the middle of its bounds, and
    // grow is scaled too: 0.6 at scale 1.25 adds 0.75 px.
    shape.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (-35.0f))
                              .scaled (scale)
                              .translated (c.x, c.y));
    return shape;
}

juce::Path floppyShape (juce::Point<float> c, bool ruled)
{
    // Half the side of the disk, measured to the middle of its outline. The top right corner is
    // cut by 3.2 both ways, and the mitred joins keep the other corners sharp.
    const float s = 8.5f;
    juce::Path outline;
    outline.startNewSubPath (c.x - s, c.y - s);
    outline.lineTo (c.x + s - 3.2f, c.y - s);
    outline.lineTo (c.x + s, c.y - s + 3.2f);
    outline.lineTo (c.x + s, c.y + s);
    outline.lineTo (c.x - s, c.y + s);
    outline.closeSubPath();
    juce::Path p = stroked (outline, 1.7f, juce::PathStrokeType::square, juce::PathStrokeType::mitered);
    // Shutter at the top, label at the bottom.
    p.addRectangle (c.x - 4.2f, c.y - s, 7.2f, 5.2f);
    juce::Path label;
    label.addRoundedRectangle (c.x - 5.6f, c.y + 0.6f, 11.2f, 6.6f, 0.8f);
    // The ruled form has an outlined label with two lines of writing, the other a solid label.
    // This is the only difference between the save and save-as symbols.
    if (ruled)
    {
        p.addPath (stroked (label, 1.2f));
        p.addPath (strokedLine ({ c.x - 3.6f, c.y + 2.9f }, { c.x + 3.6f, c.y + 2.9f }, 0.9f));
        p.addPath (strokedLine ({ c.x - 3.6f, c.y + 5.0f }, { c.x + 3.6f, c.y + 5.0f }, 0.9f));
    }
    else
    {
        p.addPath (label);
    }
    return p;
}

juce::Path textPath (const juce::String& text, juce::Point<float> centre, float height,
                     juce::Typeface::Ptr face = nullptr, float tracking = 0.02f)
{
    juce::GlyphArrangement glyphs;
    // The line is laid out at the origin first, because its bounds are known only once the glyphs
    // are a path. Moving by the centre of those bounds centres the visible ink, so side bearings
    // and baseline do not push a single letter off centre.
    glyphs.addLineOfText (font (face != nullptr ? face : fonts().medium, height, tracking), text, 0, 0);
    juce::Path p;
    glyphs.createPath (p);
    const auto b = p.getBounds();
    p.applyTransform (juce::AffineTransform::translation (centre.x - b.getCentreX(), centre.y - b.getCentreY()));
    return p;
}

juce::Path arrowRight (juce::Point<float> from, float length, float width)
{
    // The shaft stops 3 short of the tip while the head reaches back 5, so the blunt end of the
    // shaft stays hidden inside the head. With length 13 the shaft ends at 10 and the head begins
    // at 8.
    juce::Path p = strokedLine (from, from.translated (length - 3.0f, 0), width);
    juce::Path head;
    head.addTriangle (from.x + length, from.y, from.x + length - 5.0f, from.y - 4.0f, from.x + length - 5.0f,
                      from.y + 4.0f);
    p.addPath (head);
    return p;
}

// Symbols without a key, dim when off and glowing white when on.
juce::Image glowSymbolStrip (int w, int frameH, const std::function<juce::Path()>& symbol, bool onFirst = false,
                             float width = 2.0f)
{
    // Unlike the symbols given to keyStrip, the one given here is an open centre line in frame
    // coordinates, and the stroke of the given width is applied inside the painter. A symbol that
    // is already stroked would be outlined a second time.
    return makeStrip (w, frameH, 2, [=] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, w, frameH);
        // Frame 1 is the lit one unless onFirst swaps the two.
        const bool on = onFirst ? index == 0 : index == 1;
        const auto shape = stroked (symbol(), width);
        if (on)
        {
            // A wide, weaker glow lies under a tight, stronger one, so the light is brightest next
            // to the line and falls off outwards. The fill comes last and keeps the line itself
            // crisp.
            glow (g, frame, shape, colours::glowWhite.withAlpha (0.55f), 4);
            glow (g, frame, shape, colours::glowWhite.withAlpha (0.7f), 1);
            g.setColour (colours::glowWhite);
        }
        else
        {
            shadow (g, frame, shape, juce::Colours::black.withAlpha (0.6f), 1, { 0.5f, 0.8f });
            g.setColour (colours::dimSymbol);
        }
        g.fillPath (shape);
    });
}
} // namespace

juce::Image closeButton()
{
    // The final argument keeps both frames grey, so the key looks the same in either state.
    return keyStrip (58, 38, Key::grey, [] (juce::Point<float> c)
    {
        juce::Path p = strokedLine (c.translated (-5.5f, -5.5f), c.translated (5.5f, 5.5f), 2.2f);
        p.addPath (strokedLine (c.translated (5.5f, -5.5f), c.translated (-5.5f, 5.5f), 2.2f));
        return p;
    }, true);
}

juce::Image bypassButton()
{
    return keyStrip (45, 38, Key::red, [] (juce::Point<float> c)
    {
        // The arc covers mostly the upper part of its circle, so the circle is set 3 lower to
        // balance the symbol on the key.
        const auto centre = c.translated (0, 3.0f);
        const float r = 7.5f;
        const float from = juce::degreesToRadians (-100.0f), to = juce::degreesToRadians (88.0f);
        juce::Path p = stroked (arcPath (centre, r, from, to), 2.0f, juce::PathStrokeType::butt);
        // Arrow head at the right end, pointing down.
        const auto tip = onCircle (centre, r, juce::degreesToRadians (112.0f));
        juce::Path head;
        head.addTriangle (tip.x, tip.y + 1.0f, tip.x - 4.3f, tip.y - 4.2f, tip.x + 3.8f, tip.y - 4.6f);
        p.addPath (head);
        p.addEllipse (centre.x - 2.1f, centre.y - 2.1f, 4.2f, 4.2f);
        return p;
    });
}

juce::Image phaseButton()
{
    return keyStrip (45, 38, Key::yellow, [] (juce::Point<float> c)
    {
        juce::Path circle;
        circle.addEllipse (c.x - 6.5f, c.y - 6.5f, 13.0f, 13.0f);
        juce::Path p = stroked (circle, 1.9f);
        // The slash must reach past the ring: its ends are about 12 from the centre, against a
        // ring radius of 6.5.
        p.addPath (strokedLine (c.translated (-8.5f, 8.5f), c.translated (8.5f, -8.5f), 1.9f));
        return p;
    });
}

juce::Image oversamplingButton()
{
    return keyStrip (45, 38, Key::yellow, [] (juce::Point<float> c)
    { return textPath ("OS", c, 15.0f, nullptr, 0.04f); });
}

juce::Image dualMonoButton()
{
    return keyStrip (45, 38, Key::yellow, [] (juce::Point<float> c)
    {
        juce::Path a, b;
        // The circles span -10 to 2 and -2 to 10 about the centre, so they overlap by 4 and the
        // pair stays centred.
        a.addEllipse (c.x - 10.0f, c.y - 6.0f, 12.0f, 12.0f);
        b.addEllipse (c.x - 2.0f, c.y - 6.0f, 12.0f, 12.0f);
        juce::Path p = stroked (a, 1.7f);
        p.addPath (stroked (b, 1.7f));
        return p;
    });
}

juce::Image hammerButton()
{
    return keyStrip (45, 38, Key::yellow, [] (juce::Point<float> c) { return hammerShape (c.translated (0.5f, 1.0f), 1.0f); });
}

juce::Image menuButton()
{
    return keyStrip (46, 38, Key::yellow, [] (juce::Point<float> c)
    {
        juce::Path p;
        // Running from -1 to 1 puts the middle bar on the centre line and the others 5 above and
        // below it.
        for (int i = -1; i <= 1; ++i)
            p.addPath (strokedLine (c.translated (-7.5f, 5.0f * (float) i), c.translated (7.5f, 5.0f * (float) i), 2.2f));
        return p;
    });
}

juce::Image saveButton()
{
    return keyStrip (56, 38, Key::yellow, [] (juce::Point<float> c) { return floppyShape (c, false); });
}

juce::Image saveAsButton()
{
    return keyStrip (56, 38, Key::yellow, [] (juce::Point<float> c) { return floppyShape (c, true); });
}

juce::Image stateSwitchButton()
{
    // One key in two halves: A lit in frame 0, B lit in frame 1.
    return makeStrip (80, 38, 2, [] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 80, 38);
        const auto key = keyArea (80, 38);
        const auto left = key.withWidth (key.getWidth() * 0.5f);
        const auto right = key.withLeft (left.getRight());
        // Both passes paint the whole key, clipped to one half. That way only the outer ends are
        // rounded and the two halves meet flat, each with its own body colour and glow.
        for (int half = 0; half < 2; ++half)
        {
            const bool lit = half == index;
            // Each half needs its own saved state: the second clip would otherwise be cut against
            // the first and leave nothing to draw.
            g.saveState();
            // The clip uses whole pixels, so the middle of the key at 39.7 becomes 40. The two
            // clips share this value and therefore neither overlap nor leave a gap.
            const int split = juce::roundToInt (left.getRight());
            g.reduceClipRegion (half == 0 ? juce::Rectangle<int> (0, 0, split, 38)
                                          : juce::Rectangle<int> (split, 0, 80 - split, 38));
            const auto c = paintKey (g, frame, key, lit ? Key::yellow : Key::grey);
            printText (g, frame, half == 0 ? "A" : "B", half == 0 ? left : right, c, 16.0f);
            g.restoreState();
        }
        // The split between the halves.
        g.setColour (juce::Colours::black.withAlpha (0.65f));
        // Drawn after both halves, without a clip, from 39.1 to 40.3, so it covers the seam at 40.
        g.fillRect (juce::Rectangle<float> (left.getRight() - 0.6f, key.getY() + 1.0f, 1.2f, key.getHeight() - 2.0f));
    });
}

juce::Image stateCopyButton()
{
    // Arrow and B grey, arrow and B lit, arrow and A grey, arrow and A lit.
    return makeStrip (56, 38, 4, [] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 56, 38);
        const auto key = keyArea (56, 38);
        // The index holds two choices: odd frames are lit, and the first two frames show B while
        // the last two show A. Frame 2 is therefore A on grey.
        const auto c = paintKey (g, frame, key, index % 2 == 1 ? Key::yellow : Key::grey);
        const auto centre = key.getCentre();
        juce::Path p = arrowRight (centre.translated (-14.0f, 0.0f), 13.0f, 2.0f);
        // Arrow and letter are joined into one path, so they share a single shadow and fill.
        p.addPath (textPath (index < 2 ? "B" : "A", centre.translated (8.0f, 0.0f), 16.0f));
        printSymbol (g, frame, p, c);
    });
}

juce::Image lowPassSymbol()
{
    return glowSymbolStrip (65, 38, []
    {
        // The points are fixed frame coordinates, so they must be revised if the 65 by 38 frame
        // changes.
        juce::Path p;
        p.startNewSubPath (11.0f, 15.0f);
        p.lineTo (33.0f, 15.0f);
        p.cubicTo (43.0f, 15.0f, 47.0f, 21.0f, 53.0f, 30.0f);
        return p;
    });
}

juce::Image highPassSymbol()
{
    return glowSymbolStrip (65, 38, []
    {
        // The mirror image of the low-pass curve about the middle of the frame at 32.5: x becomes
        // 65 - x, so 11 turns into 54. Change both curves together to keep them a pair.
        juce::Path p;
        p.startNewSubPath (12.0f, 30.0f);
        p.cubicTo (18.0f, 21.0f, 22.0f, 15.0f, 32.0f, 15.0f);
        p.lineTo (54.0f, 15.0f);
        return p;
    });
}

juce::Image lowShelfSymbol()
{
    return glowSymbolStrip (160, 38, []
    {
        // Only the left end of the 160 wide frame is used, from 9 to 56; the rest stays empty.
        juce::Path p;
        p.startNewSubPath (9.0f, 13.0f);
        p.lineTo (20.0f, 13.0f);
        p.cubicTo (30.0f, 13.0f, 32.0f, 25.0f, 42.0f, 25.0f);
        p.lineTo (56.0f, 25.0f);
        return p;
    });
}

juce::Image highShelfSymbol()
{
    return glowSymbolStrip (160, 38, []
    {
        // The low shelf mirrored about x = 80, so it sits at the right end of an equally wide
        // frame, from 104 to 151.
        juce::Path p;
        p.startNewSubPath (104.0f, 25.0f);
        p.lineTo (118.0f, 25.0f);
        p.cubicTo (128.0f, 25.0f, 130.0f, 13.0f, 140.0f, 13.0f);
        p.lineTo (151.0f, 13.0f);
        return p;
    });
}

juce::Image stepSymbol()
{
    return glowSymbolStrip (45, 45, []
    {
        // Treads and risers are 7 long except for the last tread, which is cut to 3.
        juce::Path p;
        p.startNewSubPath (11.0f, 33.0f);
        p.lineTo (18.0f, 33.0f);
        p.lineTo (18.0f, 26.0f);
        p.lineTo (25.0f, 26.0f);
        p.lineTo (25.0f, 19.0f);
        p.lineTo (32.0f, 19.0f);
        p.lineTo (32.0f, 12.0f);
        p.lineTo (35.0f, 12.0f);
        return p;
    }, false, 1.9f);
}

juce::Image arrowButton (bool pointsLeft)
{
    return makeStrip (22, 38, 2, [pointsLeft] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 22, 38);
        juce::Path p;
        // Tip and back swap around x = 11, the middle of the 22 wide frame, so the two directions
        // are exact mirror images.
        const float tipX = pointsLeft ? 8.0f : 14.0f, backX = pointsLeft ? 14.0f : 8.0f;
        p.startNewSubPath (backX, 12.0f);
        p.lineTo (tipX, 19.0f);
        p.lineTo (backX, 26.0f);
        const auto shape = stroked (p, 2.4f);
        if (index == 1)
        {
            glow (g, frame, shape, colours::glowWhite.withAlpha (0.45f), 3);
            g.setColour (colours::glowWhite);
        }
        else
        {
            g.setColour (juce::Colour (0xff7b7f87));
        }
        g.fillPath (shape);
    });
}

juce::Image storeSizeButton (float brightness)
{
    // A slanted bar with the letter S: outlined, then filled white.
    const auto tint = [brightness] (juce::Colour c) { return c.withMultipliedBrightness (brightness); };
    return makeStrip (50, 24, 2, [tint] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 50, 24);
        juce::Path bar;
        // Top and bottom edges are both 36.5 long and offset by 6.5, which gives the slant. The
        // corners are rounded only after the outline is closed, so the starting corner is rounded
        // like the others.
        bar.startNewSubPath (10.0f, 3.0f);
        bar.lineTo (46.5f, 3.0f);
        bar.lineTo (40.0f, 21.0f);
        bar.lineTo (3.5f, 21.0f);
        bar.closeSubPath();
        bar = bar.createPathWithRoundedCorners (2.5f);
        const auto letter = textPath ("S", { 25.0f, 12.0f }, 17.0f, fonts().semiBoldItalic);
        if (index == 1)
        {
            glow (g, frame, bar, tint (colours::glowWhite).withAlpha (0.4f), 2);
            g.setColour (tint (colours::glowWhite));
            g.fillPath (bar);
            // The letter turns dark here because it lies on the filled bar; in the other frame it
            // has the colour of the outline.
            g.setColour (juce::Colour (0xff17181b));
            g.fillPath (letter);
        }
        else
        {
            shadow (g, frame, stroked (bar, 1.5f), juce::Colours::black.withAlpha (0.6f), 1, { 0.5f, 0.8f });
            g.setColour (tint (colours::iconGrey));
            g.strokePath (bar, juce::PathStrokeType (1.5f));
            g.fillPath (letter);
        }
    });
}

juce::Image deltaButton()
{
    return keyStrip (58, 38, Key::yellow, [] (juce::Point<float> c)
    {
        juce::Path p;
        p.addTriangle (c.x, c.y - 7.0f, c.x + 8.0f, c.y + 6.5f, c.x - 8.0f, c.y + 6.5f);
        // Returned as a solid shape, since keyStrip fills what it is given and does not stroke it.
        return p.createPathWithRoundedCorners (1.5f);
    });
}

juce::Image meterModeButton (bool input)
{
    // The words at the top of the picture; the level readout shows below them.
    return makeStrip (69, 53, 2, [input] (juce::Graphics& g, int index)
    {
        const juce::String mode = index == 0 ? "RMS" : "PEAK";
        const juce::String side = input ? "IN" : "OUT";
        const auto modeFont = font (fonts().medium, 11.5f, 0.08f);
        const auto sideFont = font (fonts().medium, 11.5f, 0.08f);
        juce::AttributedString text;
        text.append (mode + " ", modeFont, index == 0 ? colours::print : colours::yellowTop);
        text.append (side, sideFont, colours::printDim);
        text.setJustification (juce::Justification::centred);
        // The words take only the band from y = 1 to 16 of the 53 high frame, which keeps the
        // lower part free for the readout.
        text.draw (g, { 0.0f, 1.0f, 69.0f, 15.0f });
    });
}

juce::Image bandLed (ArcColour colour)
{
    // Anything other than green is drawn in blue, so a further ArcColour value would need its own
    // case here.
    const auto main = colour == ArcColour::green ? colours::green : colours::blue;
    const auto light = colour == ArcColour::green ? colours::greenLight : colours::blueLight;
    return makeStrip (120, 54, 2, [=] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 120, 54);
        const juce::Point<float> c (layout::ledX, layout::ledY);
        const float r = layout::ledRadius;

        // Bezel: a recessed metal ring.
        juce::Path bezel;
        bezel.addEllipse (c.x - r - 2.6f, c.y - r - 2.6f, 2 * r + 5.2f, 2 * r + 5.2f);
        // Dark at the top left and light at the bottom right, the reverse of the edge on the keys,
        // which makes the ring look sunk in.
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff0b0c0e), c.x - r, c.y - r, juce::Colour (0xff62666d),
                                                 c.x + r, c.y + r, false));
        g.fillPath (bezel);

        juce::Path dome;
        dome.addEllipse (c.x - r, c.y - r, 2 * r, 2 * r);
        if (index == 1)
        {
            // Painted over the bezel so that the light spills onto the ring, and before the dome,
            // which covers its middle.
            glow (g, frame, dome, main.withAlpha (0.95f), 6);
            // A radial gradient whose radius is the distance between its two points, about 1.66 r
            // here. The light colour at 0.35 thus sits about 0.58 r from the bright spot, and the
            // full main colour is not quite reached inside the dome.
            juce::ColourGradient fill (juce::Colours::white, c.x - r * 0.15f, c.y - r * 0.2f, main, c.x + r, c.y + r, true);
            fill.addColour (0.35, light);
            g.setGradientFill (fill);
        }
        else
        {
            juce::ColourGradient fill (main.withMultipliedBrightness (0.42f).withMultipliedSaturation (0.8f), c.x - r * 0.3f,
                                       c.y - r * 0.3f, main.withMultipliedBrightness (0.13f), c.x + r, c.y + r, true);
            g.setGradientFill (fill);
        }
        g.fillPath (dome);

        // Specular spot of the glass.
        g.setColour (juce::Colours::white.withAlpha (index == 1 ? 0.7f : 0.4f));
        g.fillEllipse (c.x - r * 0.55f, c.y - r * 0.62f, r * 0.55f, r * 0.4f);
    });
}

juce::Image hpfPositionButton()
{
    // The high-pass filter before (upper arrow lit) or after (lower arrow lit)
    // the Hammer section.
    return makeStrip (56, 84, 2, [] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 56, 84);
        auto arrow = [] (float y)
        {
            // The shaft runs from y - 9 to y + 2 and the head from y + 1 to y + 8, overlapping by
            // one unit. The arrows thus span 5 to 22 and 59 to 76, with the hammer between them.
            juce::Path p = strokedLine ({ 28.0f, y - 9.0f }, { 28.0f, y + 2.0f }, 2.0f);
            juce::Path head;
            head.addTriangle (28.0f, y + 8.0f, 22.5f, y + 1.0f, 33.5f, y + 1.0f);
            p.addPath (head);
            return p;
        };
        for (int which = 0; which < 2; ++which)
        {
            const auto p = arrow (which == 0 ? 14.0f : 68.0f);
            // The frame index names the lit arrow: 0 the upper, 1 the lower.
            if (which == index)
            {
                glow (g, frame, p, colours::blue.withAlpha (0.95f), 4);
                g.setColour (colours::blueLight);
            }
            else
            {
                g.setColour (colours::dimSymbol);
            }
            g.fillPath (p);
        }
        const auto hammer = hammerShape ({ 28.0f, 43.5f }, 1.25f);
        shadow (g, frame, hammer, juce::Colours::black.withAlpha (0.7f), 1, { 0.6f, 0.9f });
        g.setColour (juce::Colour (0xffd9dce1));
        g.fillPath (hammer);
    });
}

juce::Image hpfPositionHold()
{
    return makePicture (56, 84, [] (juce::Graphics& g)
    {
        g.setColour (juce::Colour (0xff54575e));
        // Centre and scale repeat those of the hammer in hpfPositionButton, so this slightly
        // fatter shape lines up with it. Change the values in both places or the two pictures no
        // longer match.
        g.fillPath (hammerShape ({ 28.0f, 43.5f }, 1.25f, 0.6f));
    });
}

juce::Image graphPanelTab()
{
    // Frame 0: open the graph (chevrons to the right), frame 1: close it.
    return makeStrip (26, 82, 2, [] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 26, 82);
        juce::Path tab;
        // Reaches to x = 32.5, past the 26 wide frame, so the rounded right corners are cut off
        // and the tab ends flat at that side.
        tab.addRoundedRectangle (2.5f, 2.0f, 30.0f, 78.0f, 5.0f);
        shadow (g, frame, tab, juce::Colours::black.withAlpha (0.8f), 2, { 0.7f, 1.2f });
        g.setGradientFill (juce::ColourGradient::horizontal (colours::keyTop, 2.5f, colours::keyBottom, 26.0f));
        g.fillPath (tab);
        g.setColour (juce::Colours::white.withAlpha (0.18f));
        g.strokePath (tab, juce::PathStrokeType (1.0f));

        const auto c = index == 0 ? colours::iconGrey : colours::yellowTop;
        juce::Path chevrons;
        for (int i = 0; i < 2; ++i)
        {
            const float x = 10.0f + 6.0f * (float) i;
            juce::Path one;
            if (index == 0)
            {
                one.startNewSubPath (x - 2.5f, 14.0f);
                one.lineTo (x + 2.5f, 20.0f);
                one.lineTo (x - 2.5f, 26.0f);
            }
            else
            {
                one.startNewSubPath (x + 2.5f, 14.0f);
                one.lineTo (x - 2.5f, 20.0f);
                one.lineTo (x + 2.5f, 26.0f);
            }
            chevrons.addPath (stroked (one, 2.0f));
        }
        // Yellow chevrons get no shadow from printSymbol, while the grey ones and the bars below
        // do.
        printSymbol (g, frame, chevrons, c);

        juce::Path bars;
        // The bars are 13 long in frame 0 and 8 in frame 1, both centred on x = 14.5.
        const float half = index == 0 ? 6.5f : 4.0f;
        for (int i = 0; i < 3; ++i)
            bars.addPath (strokedLine ({ 14.5f - half, 46.0f + 9.0f * (float) i }, { 14.5f + half, 46.0f + 9.0f * (float) i }, 2.0f));
        printSymbol (g, frame, bars, colours::iconGrey);
    });
}

juce::Image spectrumButton()
{
    // Frame 0 bright, frame 1 dim.
    return makeStrip (28, 25, 2, [] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 28, 25);
        const float heights[] = { 7.0f, 14.0f, 18.0f, 11.0f, 6.0f };
        juce::Path bars;
        for (int i = 0; i < 5; ++i)
            bars.addRoundedRectangle (4.0f + 4.4f * (float) i, 21.5f - heights[i], 2.8f, heights[i], 0.8f);
        if (index == 0)
        {
            glow (g, frame, bars, colours::glowWhite.withAlpha (0.5f), 2);
            g.setColour (colours::glowWhite);
        }
        else
        {
            g.setColour (colours::dimSymbol);
        }
        g.fillPath (bars);
    });
}

juce::Image bandTypeStrip()
{
    // Bells centred over the three click areas of the selector.
    const float centres[] = { 22.5f, 64.0f, 101.0f };
    const float widths[] = { 6.8f, 4.2f, 2.5f };
    return makeStrip (120, 42, 3, [=] (juce::Graphics& g, int index)
    {
        const juce::Rectangle<int> frame (0, 0, 120, 42);
        for (int bell = 0; bell < 3; ++bell)
        {
            juce::Path p;
            const float c = centres[bell], s = widths[bell];
            // 69 points, half a pixel apart, cover 17 to each side of the centre. The bells span
            // 5.5 to 39.5, 47 to 81 and 84 to 118, so they do not run into each other.
            for (int i = 0; i <= 68; ++i)
            {
                const float x = c - 17.0f + 0.5f * (float) i;
                // A Gaussian with its base at y = 33 and its peak 22 higher, since y grows
                // downwards. At i = 34, x equals c and y is 11. For the widest bell the ends come
                // to about 32, close enough to the base to look finished; a larger width would
                // leave them hanging higher.
                const float y = 33.0f - 22.0f * std::exp (-(x - c) * (x - c) / (2.0f * s * s));
                if (i == 0)
                    p.startNewSubPath (x, y);
                else
                    p.lineTo (x, y);
            }
            const auto shape = stroked (p, bell == index ? 2.0f : 1.7f);
            if (bell == index)
            {
                glow (g, frame, shape, colours::glowWhite.withAlpha (0.6f), 3);
                g.setColour (colours::glowWhite);
            }
            else
            {
                g.setColour (colours::dimSymbol);
            }
            g.fillPath (shape);
        }
    });
}
} // namespace art
