/*
 * Checks how a tall strip is cut into equal frames, using strips whose bands each have one colour,
 * so a pixel's colour tells which band it came from. The cases cover shared pixels, counts that do
 * not match the strip, leftover rows and null images.
 */
#include "ImageStrip.h"

#include <gtest/gtest.h>

namespace
{
// A strip whose frame i is filled with colour i of the list.
juce::Image makeStrip (int width, int frameHeight, const juce::Array<juce::Colour>& colours)
{
    juce::Image strip (juce::Image::ARGB, width, frameHeight * colours.size(), true);
    juce::Graphics g (strip);
    for (int i = 0; i < colours.size(); ++i)
    {
        g.setColour (colours[i]);
        g.fillRect (0, i * frameHeight, width, frameHeight);
    }
    return strip;
}

juce::Colour colourAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

const juce::Array<juce::Colour> fourColours { juce::Colours::red, juce::Colours::green, juce::Colours::blue,
                                              juce::Colours::yellow };
} // namespace

TEST (FrameCutting, FramesAreTheStripsBandsFromTheTopDown)
{
    const auto strip = makeStrip (56, 38, fourColours);
    const auto frames = cutFrames (strip, 4);
    ASSERT_EQ (frames.size(), 4);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (frames[i].getWidth(), 56);
        EXPECT_EQ (frames[i].getHeight(), 38);
        EXPECT_EQ (colourAt (frames[i], 0, 0), fourColours[i]);
        EXPECT_EQ (colourAt (frames[i], 55, 37), fourColours[i]);
    }
}

TEST (FrameCutting, FramesShareTheStripsPixels)
{
    auto strip = makeStrip (10, 5, fourColours);
    const auto frames = cutFrames (strip, 4);
    // Row 11 of the strip is row 1 of frame 2, as each frame has 5 rows. The write is made after
    // cutting, so it shows up in the frame only if no pixels were copied.
    strip.setPixelAt (3, 2 * 5 + 1, juce::Colours::white);
    EXPECT_EQ (colourAt (frames[2], 3, 1), juce::Colours::white);
}

TEST (FrameCutting, AWrongCountGivesFramesHoldingSeveralPictures)
{
    // The 152 rows in 2 frames give 76 rows each, so row 40 of a frame already lies in its second
    // 38-row band. The strip is a temporary, and the frames keep its pixels alive.
    const auto frames = cutFrames (makeStrip (56, 38, fourColours), 2);
    ASSERT_EQ (frames.size(), 2);
    EXPECT_EQ (frames[0].getHeight(), 76);
    EXPECT_EQ (colourAt (frames[0], 0, 0), fourColours[0]);
    EXPECT_EQ (colourAt (frames[0], 0, 40), fourColours[1]);
    EXPECT_EQ (colourAt (frames[1], 0, 0), fourColours[2]);
    EXPECT_EQ (colourAt (frames[1], 0, 40), fourColours[3]);
}

TEST (FrameCutting, OneFrameIsTheWholePicture)
{
    const auto strip = makeStrip (33, 1258, { juce::Colours::grey });
    const auto frames = cutFrames (strip, 1);
    ASSERT_EQ (frames.size(), 1);
    EXPECT_EQ (frames[0].getBounds(), strip.getBounds());
    // JUCE's == on images asks whether both refer to the same pixel data, not whether the pixels
    // look alike, so this also rules out a copy.
    EXPECT_TRUE (frames[0] == strip);
}

TEST (FrameCutting, AHeightThatDoesNotDivideLeavesTheRestUnused)
{
    // 10 rows in 3 frames: frames of 3 rows at 0, 3 and 6; row 9 is never shown.
    const auto frames = cutFrames (juce::Image (juce::Image::ARGB, 4, 10, true), 3);
    ASSERT_EQ (frames.size(), 3);
    for (const auto& frame : frames)
        EXPECT_EQ (frame.getHeight(), 3);
}

TEST (FrameCutting, ANullStripGivesNullFrames)
{
    const auto frames = cutFrames (juce::Image(), 3);
    ASSERT_EQ (frames.size(), 3);
    for (const auto& frame : frames)
        EXPECT_TRUE (frame.isNull());
    // A count of zero gives an empty list, also for a null strip.
    EXPECT_TRUE (cutFrames (juce::Image(), 0).isEmpty());
}
