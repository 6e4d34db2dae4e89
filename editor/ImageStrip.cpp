/*
 * Decodes embedded pictures through JUCE's shared image cache and cuts a vertical strip into
 * frames of equal height.
 */
#include "ImageStrip.h"

juce::Image loadEmbeddedImage (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Array<juce::Image> cutFrames (const juce::Image& strip, int count)
{
    juce::Array<juce::Image> frames;
    if (count <= 0)
        return frames;

    frames.ensureStorageAllocated (count);
    // Whole-number division: a strip 100 high with 3 frames gives 33 each, and the last row
    // belongs to none.
    const float frameHeight = (float) (strip.getHeight() / count);
    for (int i = 0; i < count; ++i)
    {
        if (strip.isNull())
        {
            frames.add (juce::Image());
            continue;
        }
        frames.add (strip.getClippedImage ({ 0, (int) ((float) i * frameHeight), strip.getWidth(),
                                             (int) frameHeight }));
    }
    return frames;
}
