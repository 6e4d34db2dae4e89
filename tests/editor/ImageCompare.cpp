/*
 * Compares images pixel by pixel as colours and writes them out as PNG files.
 */
#include "ImageCompare.h"

#include "PresetStore.h"

namespace testart
{
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // The sizes are compared first because the loops run over a's size and would otherwise read
    // outside a smaller b.
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (pa.getPixelColour (x, y) != pb.getPixelColour (x, y))
                return false;
    return true;
}

bool isBlank (const juce::Image& image)
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixels.getPixelColour (x, y).getAlpha() != 0)
                return false;
    return true;
}
bool writePng (const juce::Image& image, const juce::File& file)
{
    // The picture is encoded in memory first, so a failed encoding returns before the file is
    // touched.
    juce::MemoryOutputStream png;
    if (! juce::PNGImageFormat().writeImageToStream (image, png))
        return false;
    return replaceFileChecked (file, png.getMemoryBlock());
}
} // namespace testart
