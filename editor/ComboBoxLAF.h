#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The flat look of the preset list box and of its drop-down list: light grey
// fills, black text, a thin black border around every list item, and a list
// that spreads over several columns once there are many presets.
//
// The drop-down list is drawn with the look and feel of the box it belongs
// to, so setting this on the box styles both. Whatever is not drawn here is
// LookAndFeel_V4's (fonts, tick shape, menu colours).
class ComboBoxLAF : public juce::LookAndFeel_V4
{
public:
    // Items per column before the list asks for one more column, and the
    // widest the list may grow.
    static constexpr int itemsPerColumn = 15;
    static constexpr int maximumColumns = 9;

    ComboBoxLAF() = default;

    juce::Colour fillColour { 0xffc9c9c9 };
    juce::Colour highlightTextColour { 0xffffffff };

    // Becomes 1 whenever a list item has been drawn (and the preset bar sets
    // it from its arrows): the owner only applies a chosen preset once the
    // list has been seen. Nothing here sets it back to 0.
    int loadOnChange = 0;

    //==============================================================================
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox& box) override;

    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked,
                            bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColourToUse) override;

    // The number of columns the drop-down asks for at least, for a list of
    // numItems entries.
    static int minimumColumnsFor (int numItems) noexcept { return juce::jmax (0, numItems) / itemsPerColumn + 1; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxLAF)
};
