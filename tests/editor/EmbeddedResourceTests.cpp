/*
 * Checks the pictures and fonts built into the program against a table of what they should be. The
 * table drives most tests: each picture is decoded, compared with its listed size, cut into frames
 * and examined pixel by pixel. The knob test goes further and measures where the pointer is, to
 * prove that a strip runs in the right direction. The rest cover the list of resource names, the
 * image cache, bytes that are no picture, and the three typefaces.
 */
#include "EmbeddedArtwork.h"
#include "ImageCompare.h"
#include "ImageStrip.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using testart::samePixels;
using testart::EmbeddedPicture;

// Tells whether anything can be seen in an image, stopping at the first pixel that is clearly not
// transparent. An alpha of 16 or less out of 255 counts as empty, so faint leftovers do not pass.
// Colour plays no part: an opaque black image counts as visible.
bool hasVisiblePixels (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() > 16)
                return true;
    return false;
}

// Mean position of the pointer's near-white pixels in a knob frame.
juce::Point<float> pointerCentroid (const juce::Image& frame)
{
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readOnly);
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
        {
            const auto c = pixels.getPixelColour (x, y);
            // All three channels must be bright and the pixel nearly opaque, which leaves out
            // coloured parts and the soft edges of the pointer.
            if (c.getAlpha() > 220 && c.getRed() > 235 && c.getGreen() > 235 && c.getBlue() > 235)
            {
                sx += x;
                sy += y;
                ++n;
            }
        }
    // Without a matching pixel the result is (-1, -1), outside any frame. The knob test then fails
    // on its position checks instead of dividing by zero.
    return n > 0 ? juce::Point<float> ((float) (sx / n), (float) (sy / n)) : juce::Point<float> (-1, -1);
}
} // namespace

TEST (EmbeddedArtwork, EveryPictureDecodesWithItsSizeAndFrameCount)
{
    ASSERT_EQ (testart::embeddedPictures().size(), 65u);
    for (const auto& picture : testart::embeddedPictures())
    {
        SCOPED_TRACE (picture.name);
        const juce::String name (picture.name);
        const auto image = loadEmbeddedImage (picture.data, picture.size);
        // Nothing further can be said about an image that did not decode. The assertion leaves the
        // whole test, so later pictures are not examined either.
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), picture.width);
        EXPECT_EQ (image.getHeight(), picture.height);
        // The frames are stacked from top to bottom at equal height, so the height must divide
        // without a remainder.
        EXPECT_EQ (picture.height % picture.frames, 0);
        EXPECT_EQ (image.hasAlphaChannel(), ! picture.opaque);

        const auto frames = cutFrames (image, picture.frames);
        ASSERT_EQ (frames.size(), picture.frames);
        for (int i = 0; i < frames.size(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (frames[i].getWidth(), picture.width);
            EXPECT_EQ (frames[i].getHeight(), picture.height / picture.frames);
            EXPECT_TRUE (hasVisiblePixels (frames[i]));
        }
        // Every state of a strip looks different from its neighbour (the
        // close button shows the same grey key in both states).
        const bool sameByDesign = name == "ICON_Close_BTN";
        // Both extra conditions stay the same throughout, so the loop does not run at all for long
        // strips or the close button. In a long strip, neighbours may look alike and only the
        // first and last frame have to differ.
        for (int i = 1; i < frames.size() && picture.frames <= 4 && ! sameByDesign; ++i)
            EXPECT_FALSE (samePixels (frames[i - 1], frames[i])) << "frames " << i - 1 << " and " << i;
        if (picture.frames > 4)
        {
            EXPECT_FALSE (samePixels (frames.getFirst(), frames.getLast()));
        }
    }
}

// The module's list of names: every picture of the table and the three faces,
// and nothing else.
TEST (EmbeddedArtwork, TheNameListHoldsEveryPictureAndFace)
{
    // Three faces and the 65 pictures of the table make the 68 names expected below.
    juce::StringArray expected { "InterDisplayMedium_otf", "InterDisplayRegular_otf", "InterDisplaySemiBoldItalic_otf" };
    for (const auto& picture : testart::embeddedPictures())
        expected.add (juce::String (picture.name) + "_png");

    juce::StringArray listed;
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        listed.add (BinaryData::namedResourceList[i]);
        // A picture's file name is its identifier with the last '_' made a dot.
        const juce::String name (BinaryData::namedResourceList[i]);
        // For example, "KB1_png" must map to "KB1.png". The fonts are left out of this check.
        if (name.endsWith ("_png"))
            EXPECT_EQ (juce::String (BinaryData::getNamedResourceOriginalFilename (name.toRawUTF8())),
                       name.dropLastCharacters (4) + ".png");
    }
    // The order of the list does not matter, so both sides are sorted. A name that is missing,
    // extra or listed twice still makes them differ.
    expected.sort (false);
    listed.sort (false);
    EXPECT_EQ (BinaryData::namedResourceListSize, 68);
    EXPECT_EQ (listed, expected);
}

TEST (EmbeddedArtwork, KnobPointersTurnClockwiseFromMinimumToMaximum)
{
    for (const auto& picture : testart::embeddedPictures())
    {
        const juce::String name (picture.name);
        // The knobs are recognised by the start of their names, so a knob strip named differently
        // would be passed over here.
        if (! (name.startsWith ("KB") || name.startsWith ("KM") || name.startsWith ("KS")))
            continue;
        SCOPED_TRACE (picture.name);
        const auto frames = cutFrames (loadEmbeddedImage (picture.data, picture.size), picture.frames);
        const auto first = pointerCentroid (frames.getFirst());
        // With 101 frames this is frame 50, the exact middle. An even count has no middle frame,
        // so the one just before the centre is taken, and the tolerance of 1.5 pixels below allows
        // for that.
        const auto middle = pointerCentroid (frames[(picture.frames - 1) / 2]);
        const auto last = pointerCentroid (frames.getLast());
        const float cx = picture.width * 0.5f;
        // Half the height of one frame, not of the strip. Since y grows downwards, a pointer below
        // the centre has a larger y than cy.
        const float cy = picture.height / (float) picture.frames * 0.5f;

        // Minimum: down and to the left; middle: straight up; maximum: down and to the right.
        EXPECT_LT (first.x, cx - 5.0f);
        EXPECT_GT (first.y, cy + 3.0f);
        EXPECT_NEAR (middle.x, cx, 1.5f);
        EXPECT_LT (middle.y, cy - 5.0f);
        EXPECT_GT (last.x, cx + 5.0f);
        EXPECT_GT (last.y, cy + 3.0f);
        // Both ends must lie at the same height, so the sweep is symmetrical about the vertical.
        EXPECT_NEAR (first.y, last.y, 1.5f);
    }
}

TEST (EmbeddedArtwork, ASecondRequestForTheSameBytesReturnsTheCachedImage)
{
    const auto first = loadEmbeddedImage (BinaryData::KB1_png, BinaryData::KB1_pngSize);
    const auto second = loadEmbeddedImage (BinaryData::KB1_png, BinaryData::KB1_pngSize);
    ASSERT_TRUE (first.isValid());
    EXPECT_TRUE (first == second); // the same pixel data, not a copy
    // The cache key is the address of the embedded bytes, not their content. This works because
    // that data stays in one place for the whole run.
    EXPECT_TRUE (juce::ImageCache::getFromHashCode ((juce::int64) (juce::pointer_sized_int) BinaryData::KB1_png)
                 == first);
}

TEST (EmbeddedArtwork, BytesThatAreNoPictureGiveANullImage)
{
    // Static, so that its address is not reused by other data during the run, as addresses serve
    // as cache keys.
    static const char notAPicture[] = "definitely not a PNG file";
    EXPECT_TRUE (loadEmbeddedImage (notAPicture, (int) sizeof (notAPicture)).isNull());
    EXPECT_TRUE (loadEmbeddedImage (nullptr, 0).isNull());
}

TEST (EmbeddedFonts, TheThreeFacesLoadAsTypefaces)
{
    struct Face
    {
        const char* data;
        int size;
        const char* style;
    };
    const Face faces[] = {
        { BinaryData::InterDisplayMedium_otf, BinaryData::InterDisplayMedium_otfSize, "Medium" },
        { BinaryData::InterDisplayRegular_otf, BinaryData::InterDisplayRegular_otfSize, "Regular" },
        { BinaryData::InterDisplaySemiBoldItalic_otf, BinaryData::InterDisplaySemiBoldItalic_otfSize, "Semi Bold Italic" },
    };
    for (const auto& face : faces)
    {
        SCOPED_TRACE (face.style);
        const auto typeface = juce::Typeface::createSystemTypefaceFor (face.data, (size_t) face.size);
        // The typeface is used right below, so a face that fails to load has to end the test here.
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), "Inter Display");
        EXPECT_EQ (typeface->getStyle(), face.style);

        // It draws text.
        juce::Image image (juce::Image::ARGB, 80, 30, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (juce::Font (juce::FontOptions (typeface).withHeight (20.0f)));
        g.drawText ("HIGH", image.getBounds(), juce::Justification::centred);
        // The image started out clear, so any visible pixel must come from the text. This shows
        // that the face has usable glyphs and not just a readable name.
        EXPECT_TRUE (hasVisiblePixels (image));
    }
}
