/*
 * Writes a picture to a PNG file by one of two routes. writePng hands pictures with an alpha
 * channel to writePalettePng, which counts the distinct colours, has medianCut choose a palette,
 * maps each colour to its nearest entry and measures the error. Only if that is small enough does
 * it build the chunks in memory and replace the file. Otherwise, or if the replacement fails,
 * writePng falls back to the JUCE encoder. Colours stay premultiplied until the palette chunk is
 * written.
 */
#include "ArtKit.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <unordered_map>

// PNG output. Pictures with transparency are stored as 256-colour palette
// images with a transparency chunk when that loses next to nothing (the
// palette is cut by median cut in premultiplied RGBA, so faint pixels cost
// little); otherwise, and for opaque pictures, as 8-bit RGB(A) through JUCE.
namespace art
{
namespace
{
using Rgba = std::array<int, 4>; // premultiplied r, g, b, a

// The top byte is alpha but goes last: 0x80402010 becomes { 64, 32, 16, 128 }.
Rgba unpack (juce::uint32 argb)
{
    return { (int) ((argb >> 16) & 0xff), (int) ((argb >> 8) & 0xff), (int) (argb & 0xff), (int) (argb >> 24) };
}

struct Entry
{
    Rgba colour;
    juce::uint32 count;
    double weight = 0; // how much the colour counts when the palette is cut
};

struct Box
{
    std::vector<int> members; // indices into the entries
    double error = 0;         // count-weighted variance summed over channels
    int widestChannel = 0;
};

void measure (Box& box, const std::vector<Entry>& entries)
{
    std::array<double, 4> sum {}, sumSq {};
    double n = 0;
    for (const int i : box.members)
    {
        const auto& e = entries[(size_t) i];
        for (size_t c = 0; c < 4; ++c)
        {
            sum[c] += e.weight * e.colour[c];
            sumSq[c] += e.weight * e.colour[c] * e.colour[c];
        }
        n += e.weight;
    }
    box.error = 0;
    double widest = -1;
    for (size_t c = 0; c < 4; ++c)
    {
        // This is the weighted sum of squared deviations, not divided by n, so heavy groups count
        // for more. Values 10 and 20 with weight 1 each give 500 - 900 / 2 = 50.
        const double variance = sumSq[c] - sum[c] * sum[c] / juce::jmax (1.0, n);
        box.error += variance;
        if (variance > widest)
        {
            widest = variance;
            box.widestChannel = (int) c;
        }
    }
    // A single colour cannot be split. Without this, rounding could leave it a small positive
    // error, and medianCut would cut it into itself and an empty box.
    if (box.members.size() < 2)
        box.error = 0;
}

Rgba meanOf (const Box& box, const std::vector<Entry>& entries)
{
    std::array<double, 4> sum {};
    double n = 0;
    for (const int i : box.members)
    {
        const auto& e = entries[(size_t) i];
        for (size_t c = 0; c < 4; ++c)
            sum[c] += e.weight * e.colour[c];
        n += e.weight;
    }
    Rgba m {};
    for (size_t c = 0; c < 4; ++c)
        m[c] = juce::jlimit (0, 255, (int) std::lround (sum[c] / juce::jmax (1.0, n)));
    // Keep the colour valid for premultiplied storage.
    for (size_t c = 0; c < 3; ++c)
        m[c] = juce::jmin (m[c], m[3]);
    return m;
}

std::vector<Rgba> medianCut (const std::vector<Entry>& entries, int paletteSize)
{
    std::vector<Box> boxes (1);
    boxes[0].members.resize (entries.size());
    std::iota (boxes[0].members.begin(), boxes[0].members.end(), 0);
    measure (boxes[0], entries);

    while ((int) boxes.size() < paletteSize)
    {
        auto worst = std::max_element (boxes.begin(), boxes.end(),
                                       [] (const Box& a, const Box& b) { return a.error < b.error; });
        // True once no box has anything left to split, so a picture with fewer colours than
        // paletteSize gets a shorter palette with an entry for each.
        if (worst->error <= 0)
            break;

        auto& members = worst->members;
        const auto channel = (size_t) worst->widestChannel;
        std::sort (members.begin(), members.end(), [&] (int a, int b)
        {
            // The index breaks ties, so the order, and with it the palette, does not depend on how
            // std::sort treats equal values.
            const auto ca = entries[(size_t) a].colour[channel], cb = entries[(size_t) b].colour[channel];
            return ca != cb ? ca < cb : a < b;
        });

        // Split at the weighted median.
        double total = 0;
        for (const int i : members)
            total += entries[(size_t) i].weight;
        double running = 0;
        size_t split = 1;
        // split stays between 1 and size - 1, so neither half is empty. Weights 4, 1, 1, 1 stop at
        // split = 1, as 4 >= 3.5; weights 1, 1, 4, 1 run to the limit, split = 3.
        for (; split < members.size() - 1; ++split)
        {
            running += entries[(size_t) members[split - 1]].weight;
            if (running >= total * 0.5)
                break;
        }

        Box upper;
        upper.members.assign (members.begin() + (std::ptrdiff_t) split, members.end());
        members.resize (split);
        // push_back may move the boxes and leave worst and members dangling, so both halves are
        // measured before it.
        measure (*worst, entries);
        measure (upper, entries);
        boxes.push_back (std::move (upper));
    }

    std::vector<Rgba> palette;
    for (const auto& box : boxes)
        palette.push_back (meanOf (box, entries));
    return palette;
}

int distance (const Rgba& a, const Rgba& b)
{
    int d = 0;
    for (size_t c = 0; c < 4; ++c)
        d += (a[c] - b[c]) * (a[c] - b[c]);
    return d;
}

// Returns the running value without the final inversion, which writeChunk applies. The table is
// built once, on the first call.
juce::uint32 crc32 (const juce::uint8* data, size_t size, juce::uint32 crc = 0xffffffffu)
{
    static const auto table = []
    {
        std::array<juce::uint32, 256> t {};
        for (juce::uint32 n = 0; n < 256; ++n)
        {
            juce::uint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

void writeChunk (juce::OutputStream& out, const char* type, const juce::MemoryBlock& body)
{
    // The length counts the body alone, while the checksum covers type and body. Exactly four
    // characters are read from type. An empty body, as for IEND, gives length 0 and a checksum of
    // the type.
    out.writeIntBigEndian ((int) body.getSize());
    juce::MemoryBlock typed (type, 4);
    typed.append (body.getData(), body.getSize());
    out.write (typed.getData(), typed.getSize());
    const auto crc = crc32 ((const juce::uint8*) typed.getData(), typed.getSize()) ^ 0xffffffffu;
    out.writeIntBigEndian ((int) crc);
}

// Writes the picture as a palette PNG if that stays within the tolerance.
bool writePalettePng (const juce::Image& image, const juce::File& file)
{
    const int w = image.getWidth(), h = image.getHeight();
    // The cast to PixelARGB below is valid only for the ARGB format, which writePng ensures by
    // converting first.
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

    std::unordered_map<juce::uint32, int> indexOf;
    std::vector<Entry> entries;
    std::vector<juce::uint32> argb ((size_t) w * (size_t) h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const auto p = ((const juce::PixelARGB*) pixels.getPixelPointer (x, y))->getNativeARGB();
            argb[(size_t) y * (size_t) w + (size_t) x] = p;
            // entries.size() is read before the push_back, so a new colour's index is the place it
            // is about to get.
            auto [it, added] = indexOf.try_emplace (p, (int) entries.size());
            if (added)
                entries.push_back ({ unpack (p), 0 });
            ++entries[(size_t) it->second].count;
        }

    // Rare colours (edges, glints) count for more than their share, so that
    // they keep a colour of their own.
    for (auto& e : entries)
        e.weight = std::sqrt ((double) e.count);
    // The square root turns 10000 pixels against 4 into weights of 100 against 2. Asking for 255
    // colours keeps one of the 256 byte-sized indices free for the clear entry.
    auto palette = medianCut (entries, 255);
    // Fully transparent pixels get an entry of their own, exactly.
    const Rgba clear { 0, 0, 0, 0 };
    if (std::find (palette.begin(), palette.end(), clear) == palette.end())
    {
        if (palette.size() >= 256)
            return false;
        palette.push_back (clear);
    }

    std::vector<juce::uint8> mapping (entries.size());
    double squaredError = 0, pixelsOff = 0, pixelCount = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto& c = entries[i].colour;
        size_t best = 0;
        int bestDistance = std::numeric_limits<int>::max();
        for (size_t k = 0; k < palette.size(); ++k)
        {
            const auto d = distance (c, palette[k]);
            if (d < bestDistance)
            {
                bestDistance = d;
                best = k;
            }
        }
        if (c[3] == 0)
            best = (size_t) std::distance (palette.begin(), std::find (palette.begin(), palette.end(), clear));
        mapping[i] = (juce::uint8) best;
        int pixelWorst = 0;
        for (size_t ch = 0; ch < 4; ++ch)
        {
            const int e = std::abs (c[ch] - palette[best][ch]);
            pixelWorst = juce::jmax (pixelWorst, e);
            squaredError += (double) entries[i].count * e * e;
        }
        pixelCount += entries[i].count;
        if (pixelWorst > 6)
            pixelsOff += entries[i].count;
    }
    // Accept the palette when hardly any pixel moves visibly.
    const double rms = std::sqrt (squaredError / (4.0 * juce::jmax (1.0, pixelCount)));
    // Nothing has been written yet, so refusing here leaves the file as it was. At 512 by 512
    // pixels, up to 5242 may be off by more than 6 in some channel.
    if (rms > 1.5 || pixelsOff > 0.02 * pixelCount)
        return false;

    juce::MemoryOutputStream out;
    const juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a };
    out.write (signature, sizeof (signature));

    juce::MemoryOutputStream header;
    header.writeIntBigEndian (w);
    header.writeIntBigEndian (h);
    const juce::uint8 rest[] = { 8, 3, 0, 0, 0 }; // 8-bit palette, deflate, no interlace
    header.write (rest, sizeof (rest));
    writeChunk (out, "IHDR", header.getMemoryBlock());

    juce::MemoryOutputStream plte, trns;
    for (const auto& p : palette)
    {
        const int a = p[3];
        // PNG stores straight colour, so the premultiplication is undone, with a / 2 for rounding:
        // 64 at alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero and is
        // written as black.
        for (size_t c = 0; c < 3; ++c)
            plte.writeByte ((char) (a == 0 ? 0 : juce::jlimit (0, 255, (p[c] * 255 + a / 2) / a)));
        trns.writeByte ((char) a);
    }
    // The entries keep the order that mapping refers to. The format wants PLTE before tRNS, and
    // both before IDAT.
    writeChunk (out, "PLTE", plte.getMemoryBlock());
    writeChunk (out, "tRNS", trns.getMemoryBlock());

    juce::MemoryOutputStream compressed;
    {
        juce::GZIPCompressorOutputStream zip (compressed, 9);
        std::vector<juce::uint8> row ((size_t) w + 1);
        for (int y = 0; y < h; ++y)
        {
            row[0] = 0; // no filter: palette indices do not predict
            for (int x = 0; x < w; ++x)
                row[(size_t) x + 1] = mapping[(size_t) indexOf[argb[(size_t) y * (size_t) w + (size_t) x]]];
            zip.write (row.data(), row.size());
        }
        // The compressed data must be complete before it is read, so IDAT is written only after
        // this flush and the end of the block.
        zip.flush();
    }
    writeChunk (out, "IDAT", compressed.getMemoryBlock());
    writeChunk (out, "IEND", {});

    return file.replaceWithData (out.getData(), out.getDataSize());
}
} // namespace

bool writePng (const juce::Image& image, const juce::File& file)
{
    if (image.hasAlphaChannel() && writePalettePng (image.convertedToFormat (juce::Image::ARGB), file))
        return true;

    // FileOutputStream appends to an existing file, so the old one has to go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! out.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, out);
}
} // namespace art
