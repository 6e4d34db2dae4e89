/*
 * Checks a look for combo boxes and their popup lists by drawing into blank images and reading
 * single pixels or the darkest value of an area. Expected colours are blended from the grey fill,
 * with small tolerances for antialiasing and rounding. The drawing methods are called directly,
 * without opening a popup, except in one test that sets the look on a box and paints it. Drawing
 * also has lasting effects, on loadOnChange and on the box's text colour, and these are checked
 * too.
 */
#include "ComboBoxLAF.h"

#include <gtest/gtest.h>

namespace
{
const juce::Colour grey { 0xffc9c9c9 };
const juce::Colour black { 0xff000000 };

juce::Image blankImage (int w, int h)
{
    // Cleared to transparent, so a pixel the look never touched equals neither the opaque grey nor
    // the opaque black expected by the tests.
    return juce::Image (juce::Image::ARGB, w, h, true);
}

// Largest difference of one channel between two colours.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()),
                       std::abs ((int) a.getAlpha() - (int) b.getAlpha()));
}

// Darkest brightness (0..255) inside an area of an image.
int darkestIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // Red alone stands for brightness, which holds for areas of greys. A transparent pixel reads
    // as 0 and counts as black, so the area must lie where the look has painted; an empty area
    // gives 255.
    int darkest = 255;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            darkest = juce::jmin (darkest, (int) image.getPixelAt (x, y).getRed());
    return darkest;
}

juce::Image drawItem (ComboBoxLAF& laf, int w, int h, bool separator, bool active, bool highlighted,
                      const juce::String& text = "MWMWMW")
{
    auto image = blankImage (w, h);
    juce::Graphics g (image);
    // The fixed arguments leave out the tick, the submenu arrow, the shortcut text, the icon and a
    // text colour of the item's own.
    laf.drawPopupMenuItem (g, { 0, 0, w, h }, separator, active, highlighted, false, false, text, {}, nullptr,
                           nullptr);
    return image;
}

void expectBorderIsBlack (const juce::Image& image)
{
    const int w = image.getWidth(), h = image.getHeight();
    // One pixel halfway along each side stands for the border, and the corners are not looked at.
    // For 160 by 24 these are (0, 12), (159, 12), (80, 0) and (80, 23).
    for (auto p : { juce::Point<int> (0, h / 2), { w - 1, h / 2 }, { w / 2, 0 }, { w / 2, h - 1 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), black) << p.toString();
}
} // namespace

TEST (ComboBoxLAF, OptionsSpreadTheListOverColumnsAndTargetTheBox)
{
    struct Case
    {
        int items, minColumns;
    };

    // The expected minimum is items / 15 + 1 in whole numbers: 14 gives 1, 15 gives 2, 30 gives 3.
    // For 200 it is 13 + 1 = 14, which is above the maximum of 9, and both are reported as they
    // are.
    for (auto c : { Case { 0, 1 }, { 1, 1 }, { 14, 1 }, { 15, 2 }, { 29, 2 }, { 30, 3 }, { 200, 14 } })
    {
        ComboBoxLAF laf;
        juce::ComboBox box;
        box.setSize (240, 26);
        for (int i = 1; i <= c.items; ++i)
            box.addItem ("Preset " + juce::String (i), i);
        // Picks an item in the middle, such as id 100 of 200. The empty box keeps id 0, which a
        // combo box uses for no selection, so the item that must be visible is 0 as well.
        if (c.items > 0)
            box.setSelectedId ((c.items + 1) / 2, juce::dontSendNotification);

        juce::Label label;
        label.setSize (200, 22);

        // The sizes come from the two components: the minimum width of 240 from the box, the item
        // height of 22 from the label.
        const auto options = laf.getOptionsForComboBoxPopupMenu (box, label);

        EXPECT_EQ (options.getMinimumNumColumns(), c.minColumns) << c.items;
        EXPECT_EQ (options.getMaximumNumColumns(), 9);
        EXPECT_EQ (options.getTargetComponent(), &box);
        EXPECT_EQ (options.getItemThatMustBeVisible(), box.getSelectedId());
        EXPECT_EQ (options.getInitiallySelectedItemId(), 0);
        EXPECT_EQ (options.getMinimumWidth(), 240);
        EXPECT_EQ (options.getStandardItemHeight(), 22);
        EXPECT_EQ (options.getPreferredPopupDirection(), juce::PopupMenu::Options::PopupDirection::downwards);
        // The look is never set on this box, so the colour has to be one that the call stored on
        // the box.
        EXPECT_EQ (box.findColour (juce::ComboBox::backgroundColourId), laf.fillColour);
    }
}

TEST (ComboBoxLAF, ItemsHaveABlackBorderAndTextInTheirState)
{
    ComboBoxLAF laf;
    const int w = 160, h = 24;
    // Leaves out the border, whose black would otherwise be the darkest value in each reading.
    const auto inner = juce::Rectangle<int> (0, 0, w, h).reduced (1);
    const auto highlightBackground = laf.findColour (juce::PopupMenu::highlightedBackgroundColourId);

    // Plain active item: grey with (antialiased but reaching) black text.
    const auto active = drawItem (laf, w, h, false, true, false);
    expectBorderIsBlack (active);
    EXPECT_EQ (active.getPixelAt (w - 3, h / 2), grey);
    EXPECT_LT (darkestIn (active, inner), 30);

    // Inactive: black at half alpha over the grey fill, never darker.
    const auto inactive = drawItem (laf, w, h, false, false, false);
    expectBorderIsBlack (inactive);
    // 0xc9 is 201, and black at 128 of 255 over it leaves about 100, so the darkest text pixel may
    // lie between about 88 and 112.
    const int halfBlackOnGrey = grey.overlaidWith (black.withAlpha ((juce::uint8) 0x80)).getRed();
    EXPECT_NEAR (darkestIn (inactive, inner), halfBlackOnGrey, 12);

    // Highlighted: inside the border, the highlight background with white text.
    const auto highlighted = drawItem (laf, w, h, false, true, true);
    expectBorderIsBlack (highlighted);
    EXPECT_EQ (highlighted.getPixelAt (w - 3, h / 2), highlightBackground);
    bool foundWhite = false;
    for (int y = inner.getY(); y < inner.getBottom() && ! foundWhite; ++y)
        for (int x = inner.getX(); x < inner.getRight() && ! foundWhite; ++x)
            foundWhite = channelDistance (highlighted.getPixelAt (x, y), juce::Colours::white) < 12;
    EXPECT_TRUE (foundWhite);

    // Highlighting an inactive item changes nothing.
    const auto inactiveHighlighted = drawItem (laf, w, h, false, false, true);
    EXPECT_EQ (inactiveHighlighted.getPixelAt (w - 3, h / 2), grey);
}

TEST (ComboBoxLAF, SeparatorIsAFaintInsetLineInTheMiddleOfItsRow)
{
    ComboBoxLAF laf;
    const int w = 100, h = 11, middle = 5;
    const auto image = drawItem (laf, w, h, true, true, false, {});

    const auto line = grey.overlaidWith (laf.findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
    // If the line had the colour of the fill, the pixel checks below would pass with no line
    // drawn.
    ASSERT_NE (line, grey);

    expectBorderIsBlack (image);
    // With w = 100 the line covers x = 5 to 94 in a single row: 4 and 95 show the fill again, as
    // do the rows above and below. The difference of 1 allows for rounding in the blend.
    for (int x : { 5, 50, w - 6 })
        EXPECT_LE (channelDistance (image.getPixelAt (x, middle), line), 1) << x;
    for (auto p : { juce::Point<int> (4, middle), { w - 5, middle }, { 50, middle - 1 }, { 50, middle + 1 } })
        EXPECT_EQ (image.getPixelAt (p.x, p.y), grey) << p.toString();
}

TEST (ComboBoxLAF, AnyDrawnItemSetsLoadOnChangeForGood)
{
    ComboBoxLAF laf;
    EXPECT_EQ (laf.loadOnChange, 0);

    // The picture is dropped, since the flag is what counts here, and a separator is enough to set
    // it.
    drawItem (laf, 80, 11, true, true, false, {});
    EXPECT_EQ (laf.loadOnChange, 1);

    // Reset by hand, so that the inactive item drawn next has to set the flag again.
    laf.loadOnChange = 0;
    drawItem (laf, 80, 20, false, false, false);
    EXPECT_EQ (laf.loadOnChange, 1);

    auto background = blankImage (50, 50);
    juce::Graphics g (background);
    laf.drawPopupMenuBackground (g, 50, 50);
    EXPECT_EQ (background.getPixelAt (0, 0), grey);
    EXPECT_EQ (background.getPixelAt (49, 49), grey);
}

TEST (ComboBoxLAF, BoxTextTurnsBlackAtItsFirstPaint)
{
    ComboBoxLAF laf;
    juce::ComboBox box;
    box.setLookAndFeel (&laf);
    // Red is set on the box itself, so the later check for black passes only if painting replaces
    // the box's own colour; drawing the text in black would not be enough.
    box.setColour (juce::ComboBox::textColourId, juce::Colours::red);
    box.setSize (200, 26);
    box.addItem ("Preset 1", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    auto image = blankImage (200, 26);
    {
        juce::Graphics g (image);
        box.paintEntireComponent (g, true);
    }

    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), black);
    EXPECT_EQ (image.getPixelAt (100, 2), grey);
    box.setLookAndFeel (nullptr);
}

TEST (ComboBoxLAF, ArrowFadesWhenTheBoxIsDisabled)
{
    ComboBoxLAF laf;
    const int w = 120, h = 26;

    auto drawBox = [&] (bool enabled)
    {
        juce::ComboBox box;
        box.setSize (w, h);
        box.setEnabled (enabled);
        box.setColour (juce::ComboBox::arrowColourId, black);
        // A transparent outline keeps outline pixels out of the darkest value, as the arrow zone
        // spans the full height of the box.
        box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
        auto image = blankImage (w, h);
        juce::Graphics g (image);
        laf.drawComboBox (g, w, h, false, 0, 0, w, h, box);
        return image;
    };

    const auto arrowZone = juce::Rectangle<int> (w - 25, 0, 20, h);
    const auto enabledDarkest = darkestIn (drawBox (true), arrowZone);
    const auto disabledDarkest = darkestIn (drawBox (false), arrowZone);

    // Black at alpha 0.9 over 201 leaves about 20, and at alpha 0.2 about 161.
    EXPECT_NEAR (enabledDarkest, grey.overlaidWith (black.withAlpha (0.9f)).getRed(), 12);
    EXPECT_NEAR (disabledDarkest, grey.overlaidWith (black.withAlpha (0.2f)).getRed(), 6);

    // Nothing of the arrow outside its zone.
    const auto plain = drawBox (true);
    // Covers x = 3 to 92 and y = 3 to 22, clear of the edges and of the arrow zone, which starts
    // at x = 95.
    EXPECT_EQ (darkestIn (plain, { 3, 3, w - 30, h - 6 }), grey.getRed());
}

TEST (ComboBoxLAF, BoxIsSquareInsideAChoiceProperty)
{
    ComboBoxLAF laf;
    juce::Value value (juce::var (1));
    juce::ChoicePropertyComponent property (value, "Choice", { "One", "Two" }, { juce::var (1), juce::var (2) });
    // The property component creates its combo box itself, so the box has to be looked up among
    // its children.
    auto* box = [&]() -> juce::ComboBox*
    {
        for (auto* child : property.getChildren())
            if (auto* b = dynamic_cast<juce::ComboBox*> (child))
                return b;
        return nullptr;
    }();
    ASSERT_NE (box, nullptr);

    juce::ComboBox standalone;
    for (auto* b : { box, &standalone })
    {
        b->setColour (juce::ComboBox::outlineColourId, black);
        auto image = blankImage (100, 24);
        juce::Graphics g (image);
        laf.drawComboBox (g, 100, 24, false, 0, 0, 100, 24, *b);
        // With a black outline, a square corner covers pixel (0, 0) almost fully, while a rounded
        // one leaves it mostly transparent. An alpha from 100 to 200 fails for either box.
        const auto cornerAlpha = image.getPixelAt (0, 0).getAlpha();
        if (b == box)
            EXPECT_GT (cornerAlpha, 200);
        else
            EXPECT_LT (cornerAlpha, 100);
    }
}
