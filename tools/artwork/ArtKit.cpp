/*
 * Draws shapes, metal screws and film strips into software images and keeps the fonts that text is
 * set in. The font faces are the one piece of shared state: loadFonts fills them and fonts hands
 * them out, so loading has to come first. Shadows and glows take one path, from a shape to a
 * single-channel mask, through a blur, and onto the target as a tint. Strips and single pictures
 * share one loop, which calls the painter back with a fresh canvas for each frame.
 */
#include "ArtKit.h"

namespace art
{
namespace
{
// Until loadFonts has run, the faces in here are null pointers.
Fonts loadedFonts;

// Returns null for a file that is unreadable or empty, which loadFonts turns into its false
// result.
juce::Typeface::Ptr loadFace (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data) || data.getSize() == 0)
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// The mask is only as large as the area, so parts of the shape outside it are cut off before the
// blur and add no softness inside the edge.
juce::Image blurredMask (juce::Rectangle<int> area, const juce::Path& shape, int blurRadius,
                         juce::Point<float> offset)
{
    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true,
                      juce::SoftwareImageType());
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        // Subtracting the area's origin moves the shape into mask coordinates; shadow adds it back
        // when it draws the mask at that origin.
        mg.fillPath (shape, juce::AffineTransform::translation (offset.x - (float) area.getX(),
                                                                offset.y - (float) area.getY()));
    }
    if (blurRadius <= 0)
        return mask;
    juce::Image blurred;
    juce::ImageEffects::applySingleChannelBoxBlurEffect (blurRadius, mask, blurred);
    return blurred;
}
} // namespace

bool loadFonts (const juce::File& fontFolder)
{
    // A missing face doesn't stop the others from loading, so after a false result some faces may
    // still be set.
    loadedFonts.medium = loadFace (fontFolder.getChildFile ("InterDisplay-Medium.otf"));
    loadedFonts.regular = loadFace (fontFolder.getChildFile ("InterDisplay-Regular.otf"));
    loadedFonts.semiBoldItalic = loadFace (fontFolder.getChildFile ("InterDisplay-SemiBoldItalic.otf"));
    return loadedFonts.medium != nullptr && loadedFonts.regular != nullptr
           && loadedFonts.semiBoldItalic != nullptr;
}

const Fonts& fonts()
{
    return loadedFonts;
}

juce::Font font (juce::Typeface::Ptr face, float height, float tracking)
{
    return juce::Font (juce::FontOptions (face).withHeight (height).withKerningFactor (tracking));
}

void shadow (juce::Graphics& g, juce::Rectangle<int> area, const juce::Path& shape,
             juce::Colour colour, int blurRadius, juce::Point<float> offset)
{
    const auto mask = blurredMask (area, shape, blurRadius, offset);
    g.setColour (colour);
    // The final true makes the mask act as a stencil for the current colour, so the colour's own
    // alpha scales the shadow's strength.
    g.drawImageAt (mask, area.getX(), area.getY(), true);
}

void glow (juce::Graphics& g, juce::Rectangle<int> area, const juce::Path& shape,
           juce::Colour colour, int blurRadius)
{
    shadow (g, area, shape, colour, blurRadius, {});
}

juce::Path arcPath (juce::Point<float> centre, float radius, float fromAngle, float toAngle)
{
    juce::Path p;
    p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    return p;
}

juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

juce::Path stroked (const juce::Path& p, float width, juce::PathStrokeType::EndCapStyle caps,
                    juce::PathStrokeType::JointStyle joints)
{
    juce::Path out;
    // PathStrokeType takes joints before caps, the reverse of this function's parameters. The 4.0f
    // makes curves flatten more finely, as if for a fourfold enlargement.
    juce::PathStrokeType (width, joints, caps).createStrokedPath (out, p, {}, 4.0f);
    return out;
}

void screwHead (juce::Graphics& g, juce::Rectangle<int> area, juce::Point<float> c, float r,
                float slotAngle, float brightness)
{
    juce::Path disc;
    disc.addEllipse (c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    // Blur and offset grow with the radius: r = 11 gives a blur of 4 and an offset of about (1.3,
    // 2.2).
    shadow (g, area, disc, juce::Colours::black.withAlpha (0.75f),
            juce::jmax (2, juce::roundToInt (r * 0.35f)), { r * 0.12f, r * 0.2f });

    // Brightness dims the metal and the slot's lit edge, while the shadow and the dark slot keep
    // their strength.
    auto tint = [brightness] (juce::uint32 argb)
    { return juce::Colour (argb).withMultipliedBrightness (brightness); };

    // Rim: lit at the top left, dark at the bottom right.
    g.setGradientFill (juce::ColourGradient (tint (0xffd9dce1), c.x - r * 0.7f, c.y - r * 0.7f,
                                             tint (0xff2b2d31), c.x + r * 0.7f, c.y + r * 0.7f, false));
    g.fillPath (disc);

    // Face, slightly domed.
    const float fr = r * 0.84f;
    juce::ColourGradient face (tint (0xffc3c6cc), c.x - fr * 0.45f, c.y - fr * 0.55f,
                               tint (0xff45484e), c.x + fr * 0.8f, c.y + fr * 0.9f, true);
    face.addColour (0.45, tint (0xff8a8e95));
    g.setGradientFill (face);
    g.fillEllipse (c.x - fr, c.y - fr, 2.0f * fr, 2.0f * fr);

    // The slot, with its lit lower edge.
    const auto dir = juce::Point<float> (std::sin (slotAngle), -std::cos (slotAngle));
    // With its round caps the slot just spans the face: for r = 11 it reaches 7.9 plus half of the
    // 2.6 width, against a face radius of 9.2.
    const auto a = c - dir * (fr * 0.86f);
    const auto b = c + dir * (fr * 0.86f);
    const float slotWidth = juce::jmax (1.6f, r * 0.24f);
    juce::Path slot;
    slot.startNewSubPath (a);
    slot.lineTo (b);
    // Drawn before the slot and shifted down and right, so that only a thin sliver stays visible
    // once the slot covers it.
    g.setColour (juce::Colours::white.withAlpha (0.35f * brightness));
    g.strokePath (slot, juce::PathStrokeType (slotWidth, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded),
                  juce::AffineTransform::translation (0.5f, 0.7f));
    g.setColour (juce::Colour (0xff111214));
    g.strokePath (slot, juce::PathStrokeType (slotWidth, juce::PathStrokeType::curved,
                                              juce::PathStrokeType::rounded));
}

juce::Image makeStrip (int width, int frameHeight, int frames, const FramePainter& paint, bool opaque)
{
    juce::Image strip (opaque ? juce::Image::RGB : juce::Image::ARGB, width, frameHeight * frames, true,
                       juce::SoftwareImageType());
    for (int i = 0; i < frames; ++i)
    {
        // Painting into a separate image clips each frame, so a glow or shadow can't spill into
        // its neighbours, and graphics state set by one frame doesn't reach the next.
        juce::Image frame (opaque ? juce::Image::RGB : juce::Image::ARGB, width, frameHeight, true,
                           juce::SoftwareImageType());
        {
            juce::Graphics fg (frame);
            paint (fg, i);
        }
        juce::Graphics g (strip);
        // With a frame height of 178, frame 2 lands at y = 356.
        g.drawImageAt (frame, 0, i * frameHeight);
    }
    return strip;
}

juce::Image makePicture (int width, int height, const std::function<void (juce::Graphics&)>& paint,
                         bool opaque)
{
    return makeStrip (width, height, 1, [&paint] (juce::Graphics& g, int) { paint (g); }, opaque);
}

} // namespace art
