#include "ComboBoxLAF.h"

namespace
{
float clampedFontHeight (float height) noexcept
{
    return juce::jlimit (0.1f, 10000.0f, height);
}
} // namespace

void ComboBoxLAF::drawComboBox (juce::Graphics& g, int width, int height, bool /*isButtonDown*/,
                                int /*buttonX*/, int /*buttonY*/, int /*buttonW*/, int /*buttonH*/,
                                juce::ComboBox& box)
{
    const auto cornerSize = box.findParentComponentOfClass<juce::ChoicePropertyComponent>() != nullptr ? 0.0f : 3.0f;

    g.setColour (fillColour);
    g.fillRoundedRectangle (juce::Rectangle<int> (0, 0, width, height).toFloat(), cornerSize);

    // The box's text is always black, whatever its owner set. Setting the same
    // colour again is a no-op, so this does not trigger further repaints.
    box.setColour (juce::ComboBox::textColourId, juce::Colour (0xff000000));

    g.setColour (box.findColour (juce::ComboBox::outlineColourId));
    g.drawRoundedRectangle (juce::Rectangle<float> (0.5f, 0.5f,
                                                    (float) juce::jmax (width - 1, 0),
                                                    (float) juce::jmax (height - 1, 0)),
                            cornerSize, 1.0f);

    const auto centre = (float) (height / 2);
    const auto w = (float) width;

    juce::Path arrow;
    arrow.startNewSubPath (w - 22.0f, centre - 2.0f);
    arrow.lineTo (w - 15.0f, centre + 3.0f);
    arrow.lineTo (w - 8.0f, centre - 2.0f);

    g.setColour (box.findColour (juce::ComboBox::arrowColourId).withAlpha (box.isEnabled() ? 0.9f : 0.2f));
    g.strokePath (arrow, juce::PathStrokeType (2.0f));
}

juce::PopupMenu::Options ComboBoxLAF::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    box.setColour (juce::ComboBox::backgroundColourId, fillColour);

    const auto numItems = box.getNumItems();

    // No initially selected item: nothing is pre-highlighted when the list opens.
    return juce::PopupMenu::Options()
        .withTargetComponent (&box)
        .withItemThatMustBeVisible (box.getSelectedId())
        .withMinimumWidth (box.getWidth())
        .withMinimumNumColumns (minimumColumnsFor (numItems))
        .withMaximumNumColumns (maximumColumns)
        .withStandardItemHeight (label.getHeight())
        .withPreferredPopupDirection (juce::PopupMenu::Options::PopupDirection::downwards);
}

void ComboBoxLAF::drawPopupMenuBackground (juce::Graphics& g, int /*width*/, int /*height*/)
{
    g.fillAll (fillColour);
}

void ComboBoxLAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                     bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                                     bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                                     const juce::Drawable* icon, const juce::Colour* /*textColourToUse*/)
{
    g.fillAll (fillColour);
    g.setColour (juce::Colour (0xff000000));
    g.drawRect (0, 0, area.getWidth(), area.getHeight(), 1);

    if (isSeparator)
    {
        auto r = area.reduced (5, 0);
        r.removeFromTop (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f));

        g.setColour (findColour (juce::PopupMenu::textColourId).withAlpha ((juce::uint8) 0x4c));
        g.fillRect (r.removeFromTop (1));
    }
    else
    {
        auto r = area.reduced (1);

        if (isHighlighted && isActive)
        {
            g.setColour (findColour (juce::PopupMenu::highlightedBackgroundColourId));
            g.fillRect (r);
            g.setColour (highlightTextColour);
        }
        else
        {
            g.setColour (juce::Colour (0xff000000).withAlpha ((juce::uint8) (isActive ? 0xff : 0x80)));
        }

        r.reduce (juce::jmin (5, area.getWidth() / 20), 0);

        auto font = getPopupMenuFont();

        if (font.getHeight() > (float) r.getHeight())
            font.setHeight (clampedFontHeight ((float) r.getHeight()));

        g.setFont (font);

        // Never a negative width: on very short rows that would widen r instead.
        const auto rowHeight = (float) r.getHeight();
        auto iconArea = r.removeFromLeft (juce::jmax (0, juce::roundToInt (rowHeight) - 5)).toFloat();

        if (icon != nullptr)
        {
            icon->drawWithin (g, iconArea,
                              juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
            r.removeFromLeft (juce::roundToInt (rowHeight * 0.5f));
        }
        else if (isTicked)
        {
            auto tick = getTickShape (1.0f);
            g.fillPath (tick, tick.getTransformToScaleToFit (iconArea.reduced (iconArea.getWidth() / 5.0f, 0.0f), true));
        }

        if (hasSubMenu)
        {
            const auto arrowH = 0.6f * getPopupMenuFont().getAscent();
            const auto x = (float) r.removeFromRight ((int) arrowH).getX();
            const auto middle = (float) r.getCentreY();

            juce::Path path;
            path.startNewSubPath (x, middle - arrowH * 0.5f);
            path.lineTo (x + arrowH * 0.6f, middle);
            path.lineTo (x, middle + arrowH * 0.5f);

            g.strokePath (path, juce::PathStrokeType (2.0f));
        }

        r.removeFromRight (3);
        g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

        if (shortcutKeyText.isNotEmpty())
        {
            auto smaller = font;
            smaller.setHeight (clampedFontHeight (font.getHeight() * 0.75f));
            smaller.setHorizontalScale (0.95f);
            g.setFont (smaller);
            g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
        }
    }

    loadOnChange = 1;
}
