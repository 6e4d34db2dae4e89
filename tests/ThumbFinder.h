#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <optional>
#include <vector>

// Where an arc slider's thumb is drawn, read from pixels alone: two pictures
// of the same area, one with the thumb where it is looked for and one with it
// far along its arc. The thumb is a metal screw head: its pixels are bright,
// near grey and differ clearly between the two pictures (the trail and the
// halo are coloured, the groove and the shadow dark, an unlit grey trail is
// dimmer, and the faceplate's prints and ticks are the same in both but for
// the faint shade that the head casts on a tick next to it).
//
// The head is lit from the top left, so its bright pixels are not centred on
// it, but its rim is bright all the way round from its left to its top. The
// left-most pixels of a disc lie level with its centre and the top-most ones
// straight above it: their middles give the centre's height and its x.
namespace thumbfinder
{
struct Thumb
{
    juce::Point<float> centre;  // in the pictures' pixels
    float width = 0.0f;         // of the bright patch that is the head
};

inline bool isBrightMetal (juce::Colour c)
{
    const int hi = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
    const int lo = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());
    return hi - lo < 16 && c.getRed() + c.getGreen() + c.getBlue() > 3 * 100;
}

inline bool differs (juce::Colour a, juce::Colour b)
{
    return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
           + std::abs (a.getBlue() - b.getBlue()) > 90;
}

// The thumb inside `area` of `shown`, or nothing when no head is found.
inline std::optional<Thumb> find (const juce::Image& shown, const juce::Image& elsewhere, juce::Rectangle<int> area)
{
    area = area.getIntersection (shown.getBounds()).getIntersection (elsewhere.getBounds());
    if (area.isEmpty())
        return std::nullopt;

    const juce::Image::BitmapData a (shown, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (elsewhere, juce::Image::BitmapData::readOnly);
    const int w = area.getWidth(), h = area.getHeight();
    std::vector<char> mask ((size_t) (w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto c = a.getPixelColour (area.getX() + x, area.getY() + y);
            mask[(size_t) (y * w + x)] = isBrightMetal (c) && differs (c, b.getPixelColour (area.getX() + x, area.getY() + y));
        }

    // The patches of 8-connected pixels. The largest is part of the head; the
    // slot across its face may cut off another large piece beside it, while a
    // tick beside the head stays small.
    struct Patch
    {
        std::vector<int> pixels;
        juce::Rectangle<int> bounds;
    };
    std::vector<Patch> patches;
    std::vector<int> label ((size_t) (w * h), -1), stack;
    for (int start = 0; start < w * h; ++start)
    {
        if (mask[(size_t) start] == 0 || label[(size_t) start] >= 0)
            continue;
        Patch patch;
        stack.assign (1, start);
        label[(size_t) start] = start;
        while (! stack.empty())
        {
            const int p = stack.back();
            stack.pop_back();
            patch.pixels.push_back (p);
            const int px = p % w, py = p / w;
            patch.bounds = patch.pixels.size() == 1 ? juce::Rectangle<int> (px, py, 1, 1)
                                                    : patch.bounds.getUnion ({ px, py, 1, 1 });
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int qx = px + dx, qy = py + dy;
                    if (qx < 0 || qy < 0 || qx >= w || qy >= h)
                        continue;
                    const auto q = (size_t) (qy * w + qx);
                    if (mask[q] != 0 && label[q] < 0)
                    {
                        label[q] = start;
                        stack.push_back ((int) q);
                    }
                }
        }
        patches.push_back (std::move (patch));
    }
    if (patches.empty())
        return std::nullopt;

    const auto& largest = *std::max_element (patches.begin(), patches.end(), [] (const auto& p, const auto& q)
                                             { return p.pixels.size() < q.pixels.size(); });
    std::vector<int> best;
    for (const auto& patch : patches)
        if (&patch == &largest
            || (patch.pixels.size() * 4 >= largest.pixels.size() && patch.bounds.intersects (largest.bounds.expanded (1))))
            best.insert (best.end(), patch.pixels.begin(), patch.pixels.end());

    int left = w, top = h, right = -1;
    for (int p : best)
    {
        left = juce::jmin (left, p % w);
        right = juce::jmax (right, p % w);
        top = juce::jmin (top, p / w);
    }
    double leftRows = 0, topColumns = 0;
    int leftCount = 0, topCount = 0;
    for (int p : best)
    {
        if (p % w == left)
        {
            leftRows += p / w + 0.5;
            ++leftCount;
        }
        if (p / w == top)
        {
            topColumns += p % w + 0.5;
            ++topCount;
        }
    }
    return Thumb { { (float) (area.getX() + topColumns / topCount), (float) (area.getY() + leftRows / leftCount) },
                   (float) (right - left + 1) };
}
} // namespace thumbfinder
