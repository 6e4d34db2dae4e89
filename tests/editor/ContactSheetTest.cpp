// Draws every embedded picture (a few frames of each strip) and every button
// style off and on into one picture, so that a person can look at the whole
// set at once. The sheet is written to the build folder
// (artwork-contact-sheet.png).

#include "ButtonLAF.h"
#include "EmbeddedArtwork.h"
#include "ImageCompare.h"
#include "ImageStrip.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour backdrop { 0xff222428 };
const juce::Colour ink { 0xffd0d3d8 };

// One captioned group on the sheet. Its pictures are drawn in order from left to right, below the
// title.
struct Cell
{
    juce::String title;
    std::vector<juce::Image> pictures;
};

juce::Typeface::Ptr labelFace()
{
    // The face is built on the first call only, and later calls return the same pointer.
    static auto face = juce::Typeface::createSystemTypefaceFor (BinaryData::InterDisplayMedium_otf,
                                                                (size_t) BinaryData::InterDisplayMedium_otfSize);
    return face;
}

// Frames worth showing: all of a short strip, five spread over a long one.
std::vector<int> sampleFrames (int count)
{
    // Five spread indices are distinct only from five frames on. With four, the formula below
    // would give 0, 0, 1, 2, 3 and show the first frame twice, so short strips are listed in full.
    if (count <= 4)
    {
        std::vector<int> all;
        for (int i = 0; i < count; ++i)
            all.push_back (i);
        return all;
    }
    // Integer division keeps each index within the strip: 100 frames give 0, 24, 49, 74 and 99,
    // and 5 frames give 0 to 4.
    return { 0, (count - 1) / 4, (count - 1) / 2, 3 * (count - 1) / 4, count - 1 };
}

juce::Image scaled (const juce::Image& image, float factor)
{
    // Sizes are rounded to whole pixels, so a width of 480 at 0.34 (163.2) becomes 163. The new
    // image starts out clear, which keeps transparent areas transparent.
    const int w = juce::roundToInt ((float) image.getWidth() * factor);
    const int h = juce::roundToInt ((float) image.getHeight() * factor);
    juce::Image out (juce::Image::ARGB, w, h, true);
    juce::Graphics g (out);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, out.getBounds().toFloat());
    return out;
}

// A toggle button of one style, drawn by its look at twice the frame size.
juce::Image drawStyle (int style, bool on, int frameWidth, int frameHeight,
                       const std::function<void (LAFs::ButtonLAF&)>& prepare = {})
{
    // The look is declared before the button so that it outlives it. The button only refers to its
    // look and does not own it.
    LAFs::ButtonLAF look (style, false, false);
    juce::ToggleButton button;
    button.setLookAndFeel (&look);
    button.setBounds (0, 0, frameWidth * 2, frameHeight * 2);
    look.setGeometry ((float) frameWidth * 2, (float) frameHeight * 2, 0, 0, 0, 0);
    // The hook runs after the geometry is set and before painting, so what it changes in the look
    // shows in the picture.
    if (prepare)
        prepare (look);
    button.setToggleState (on, juce::dontSendNotification);

    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    {
        // The inner scope ends the graphics context before the image is returned, so that all
        // drawing has reached the pixels.
        juce::Graphics g (image);
        // Painting straight into an image needs no window, so the button is never put on the
        // desktop.
        button.paintEntireComponent (g, false);
    }
    // Detached while both objects are alive, since a look must not be destroyed while a component
    // still uses it.
    button.setLookAndFeel (nullptr);
    return image;
}

std::vector<Cell> pictureCells()
{
    std::vector<Cell> cells;
    for (const auto& picture : testart::embeddedPictures())
    {
        const auto strip = loadEmbeddedImage (picture.data, picture.size);
        const auto frames = cutFrames (strip, picture.frames);
        Cell cell { juce::String (picture.name) + "  " + juce::String (picture.width) + " x "
                        + juce::String (picture.height) + ", " + juce::String (picture.frames) + " frames",
                    {} };
        // The height that counts is that of one frame, not of the strip: 20 frames in a height of
        // 2000 are 100 each and stay at full size. Only wide pictures or very tall frames shrink
        // to about a third.
        const float factor = picture.width >= 480 || picture.height / picture.frames >= 1000 ? 0.34f : 1.0f;
        for (const int i : sampleFrames (picture.frames))
            cell.pictures.push_back (scaled (frames[i], factor));
        cells.push_back (std::move (cell));
    }
    return cells;
}

std::vector<Cell> styleCells()
{
    struct Style
    {
        int style, width, height;
    };
    // Each row is a style number with the size of one frame. drawStyle doubles the size, so style
    // 0 at 45 x 38 gives a picture of 90 x 76. Numbers 6 and 7 have no row and so get no cell.
    const Style styles[] = { { 0, 45, 38 },  { 1, 58, 38 },  { 2, 45, 38 },  { 3, 45, 38 },   { 4, 45, 38 },
                             { 5, 45, 38 },  { 8, 65, 38 },  { 9, 65, 38 },  { 10, 160, 38 }, { 11, 160, 38 },
                             { 12, 45, 45 }, { 13, 120, 54 }, { 14, 120, 54 }, { 15, 45, 38 }, { 16, 80, 38 },
                             { 17, 56, 38 }, { 18, 46, 38 }, { 19, 56, 38 }, { 20, 56, 38 },  { 21, 22, 38 },
                             { 22, 22, 38 }, { 23, 79, 38 }, { 24, 69, 53 }, { 25, 69, 53 },  { 26, 56, 84 },
                             { 27, 26, 82 }, { 28, 28, 25 } };
    std::vector<Cell> cells;
    for (const auto& s : styles)
    {
        Cell cell { "style " + juce::String (s.style) + ": off, on", {} };
        cell.pictures.push_back (drawStyle (s.style, false, s.width, s.height));
        cell.pictures.push_back (drawStyle (s.style, true, s.width, s.height));
        if (s.style == LAFs::ButtonLAF::copyStyle)
        {
            // The title is replaced, not extended, and spells the style number out, so it has to
            // follow if the constant changes.
            cell.title = "style 17: off, on; copy to A: off, on";
            auto toA = [] (LAFs::ButtonLAF& look) { look.recutFrames (true); };
            cell.pictures.push_back (drawStyle (s.style, false, s.width, s.height, toA));
            cell.pictures.push_back (drawStyle (s.style, true, s.width, s.height, toA));
        }
        if (s.style == LAFs::ButtonLAF::hpfPositionStyle)
        {
            cell.title = "style 26: off, on; with hold: off, on";
            // Same pattern as above: two plain pictures first, then the same two states with the
            // overlay switched on, in the order that the title gives.
            auto hold = [] (LAFs::ButtonLAF& look) { look.setHoldOverlay (true); };
            cell.pictures.push_back (drawStyle (s.style, false, s.width, s.height, hold));
            cell.pictures.push_back (drawStyle (s.style, true, s.width, s.height, hold));
        }
        cells.push_back (std::move (cell));
    }
    return cells;
}

// Lays the cells out in rows no wider than the sheet and draws them.
juce::Image layOut (const std::vector<Cell>& cells, int sheetWidth)
{
    constexpr int gap = 10, titleHeight = 18, margin = 16;
    struct Placed
    {
        // Points into the caller's vector, which stays unchanged until the sheet is drawn.
        const Cell* cell;
        int x, y;
    };
    std::vector<Placed> placed;
    int x = margin, y = margin, rowHeight = 0;
    for (const auto& cell : cells)
    {
        int w = 0, h = 0;
        for (const auto& p : cell.pictures)
        {
            w += p.getWidth() + 4;
            h = juce::jmax (h, p.getHeight());
        }
        // The minimum width leaves room for the title when the pictures are narrow.
        w = juce::jmax (w, 240);
        // The second condition keeps a cell that is wider than the sheet at the start of its row,
        // where wrapping would only leave an empty row. On a sheet of 1800 the right limit is
        // 1784: cells of 240 start at 16, 276 and so on up to 1316, and the seventh, at 1576,
        // would end at 1816 and wraps.
        if (x + w > sheetWidth - margin && x > margin)
        {
            x = margin;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        placed.push_back ({ &cell, x, y });
        x += w + 2 * gap;
        rowHeight = juce::jmax (rowHeight, h + titleHeight);
    }

    // The last row has not been added to y yet, so its height is added here. The sheet height is
    // therefore known only after all cells are placed, which is why placing and drawing are two
    // passes.
    juce::Image sheet (juce::Image::RGB, sheetWidth, y + rowHeight + margin, true);
    juce::Graphics g (sheet);
    g.fillAll (backdrop);
    g.setFont (juce::Font (juce::FontOptions (labelFace()).withHeight (12.0f)));
    for (const auto& p : placed)
    {
        g.setColour (ink);
        g.drawText (p.cell->title, p.x, p.y, 600, titleHeight - 4, juce::Justification::centredLeft);
        int px = p.x;
        for (const auto& picture : p.cell->pictures)
        {
            g.drawImageAt (picture, px, p.y + titleHeight);
            // The step of 4 has to match the one used for measuring the cell above, or pictures
            // would run out of the width reserved for them.
            px += picture.getWidth() + 4;
        }
    }
    return sheet;
}
} // namespace

TEST (ContactSheet, WritesEveryPictureAndButtonStyle)
{
    auto cells = pictureCells();
    auto styles = styleCells();
    cells.insert (cells.end(), styles.begin(), styles.end());
    const auto sheet = layOut (cells, 1800);

    const juce::File file (Q738_CONTACT_SHEET);
    // Reading the file back makes sense only if it was written, so a failure ends the test here.
    ASSERT_TRUE (testart::writePng (sheet, file));
    const auto reread = juce::ImageFileFormat::loadFrom (file);
    // Only the size is compared. Whether the pictures look right is left to the person who opens
    // the sheet.
    EXPECT_EQ (reread.getWidth(), sheet.getWidth());
    EXPECT_EQ (reread.getHeight(), sheet.getHeight());
}
