/*
 * Checks the version window at three levels: its state and layout when built, the text it puts
 * together from the processor's about fields, and the pixels it paints. The painting test places
 * the box in a parent of the editor's proportions, paints it into an image and counts near-white
 * pixels in chosen areas, so it checks where things are drawn without comparing whole pictures.
 */
#include "FakePlatform.h"
#include "PluginProcessor.h"
#include "VersionWindowGui.h"

#include <gtest/gtest.h>

namespace
{
// Pixels brighter than this in every channel count as text.
bool isWhiteish (juce::Colour c) { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 200; }

// The area is cut to the image first, so one that lies wholly outside counts 0.
int whitePixelsIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            n += isWhiteish (image.getPixelAt (x, y)) ? 1 : 0;
    return n;
}

// The box placed in a parent of the given size as the editor places it.
struct BoxInParent
{
    // A wide parent gets a centred box of half its size: 1680 x 1378 gives 840 x 689. Otherwise, a
    // square parent included, the box takes the full width and the middle half of the height: 240
    // x 689 gives 240 x 344.
    BoxInParent (PluginProcessor& p, int parentWidth, int parentHeight) : box (p)
    {
        parent.setSize (parentWidth, parentHeight);
        parent.addAndMakeVisible (box);
        if (parentWidth > parentHeight)
            box.setBounds ((int) (parentWidth * 0.25f), (int) (parentHeight * 0.25f),
                           (int) (parentWidth * 0.5f), (int) (parentHeight * 0.5f));
        else
            box.setBounds (0, (int) (parentHeight * 0.25f), parentWidth, (int) (parentHeight * 0.5f));
    }

    // Calls the box's own paint directly, so child components such as the link are not drawn and
    // add nothing to the pixel counts.
    juce::Image paint()
    {
        juce::Image image (juce::Image::ARGB, box.getWidth(), box.getHeight(), true);
        juce::Graphics g (image);
        box.paint (g);
        return image;
    }

    // Declared before the box, so it is destroyed after it and the box leaves a parent that still
    // exists.
    juce::Component parent;
    VersionWindowGui box;
};
} // namespace

TEST (VersionWindow, StartsHiddenWithNothingAppliedAndItsDesignSize)
{
    // Declared ahead of the processor, so it is in place while the processor is built and until it
    // is gone.
    testplatform::ScopedFakePlatform fake;
    PluginProcessor p;
    VersionWindowGui box (p);

    EXPECT_EQ (box.showRequested, 0);
    // Differs from the requested 0, so at the start the request does not count as applied.
    EXPECT_EQ (box.appliedShowState, -1);
    // The link bounds checked below follow from this size: 480 x 0.9 = 432 wide, leaving 24 at
    // each side, and 250 x 0.06 = 15 high, centred at 237.5, so its top is at 230.
    EXPECT_EQ (box.getWidth(), 480);
    EXPECT_EQ (box.getHeight(), 250);
    EXPECT_EQ (box.versionText, "1.6.4");
    EXPECT_EQ (box.buildYear, box.buildDate.getLastCharacters (4));
    EXPECT_TRUE (box.logo.isValid());
    EXPECT_EQ (box.link.getURL().toString (false), VersionWindowGui::websiteUrl);
    EXPECT_EQ (box.link.getButtonText(), VersionWindowGui::websiteText);
    EXPECT_TRUE (box.link.isVisible());

    // Link: 90 % of the width, 6 % of the height, centred at 95 % of the height.
    EXPECT_EQ (box.link.getBounds(), juce::Rectangle<int> (24, 230, 432, 15));
}

TEST (VersionWindow, TextNamesProductVersionBuildFormatAndSystem)
{
    testplatform::ScopedFakePlatform fake;
    PluginProcessor p;
    // Runs before the box is built, so the about fields are filled whether the box reads them when
    // built or when asked for its text.
    p.updateAboutInfo();
    VersionWindowGui box (p);

    const auto text = box.getAboutText();
    EXPECT_TRUE (text.contains ("Q738 Tavenu")) << text;
    EXPECT_TRUE (text.contains ("Version 1.6.4")) << text;
    EXPECT_TRUE (text.contains (box.buildYear)) << text;
    EXPECT_TRUE (text.contains (p.aboutWrapperType)) << text;
    EXPECT_TRUE (text.contains (p.aboutSystemName)) << text;
    EXPECT_TRUE (text.contains ("(C) " + box.buildYear + " Orvane")) << text;
    // Two spaces in a row would show a part that came out blank or padded.
    EXPECT_FALSE (text.contains ("  ")) << text;
}

TEST (VersionWindow, PaintsLogoAboveTextInATallEditorAndBesideItInAWideOne)
{
    testplatform::ScopedFakePlatform fake;
    PluginProcessor p;

    {
        SCOPED_TRACE ("graph panel closed");
        BoxInParent tall (p, 240, 689);
        const auto image = tall.paint();
        const int w = image.getWidth(), h = image.getHeight();

        // The veil: black at 80 % opacity, with rounded corners.
        const auto inside = image.getPixelAt (w / 2, h - 3);
        EXPECT_NEAR (inside.getAlpha(), 204, 2);
        EXPECT_LT (inside.getBrightness(), 0.05f);
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);

        // The logo sits in the top part, the text below it.
        const int l = (int) (w * 0.3f);
        // For the 240 x 344 box this is a 72 px square centred at (120, 51).
        const juce::Rectangle<int> logoArea ((int) (w * 0.5f) - l / 2, (int) (h * 0.15f) - l / 2, l, l);
        // The text band runs from 35 % to 85 % of the height, here y = 120 to 292, which starts
        // below the logo square ending at y = 87.
        EXPECT_GT (whitePixelsIn (image, { 0, (int) (h * 0.35f), w, (int) (h * 0.5f) }), 50);
        // The same colour as the bare veil would mean that no logo was drawn there.
        EXPECT_FALSE (image.getPixelAt (logoArea.getCentreX(), logoArea.getCentreY()) == inside);
    }
    {
        SCOPED_TRACE ("graph panel open");
        BoxInParent wide (p, 1680, 1378);
        const auto image = wide.paint();
        const int w = image.getWidth(), h = image.getHeight();

        // The text must lie in the right half. The black veil does not count, as its channels stay
        // far below the limit of 200.
        EXPECT_GT (whitePixelsIn (image, { w / 2, 0, w / 2, (int) (h * 0.9f) }), 200);
        // A strip just left of the middle, about 25 px wide from x = 378, must stay free of white,
        // so logo and text keep a gap between them.
        EXPECT_EQ (whitePixelsIn (image, { (int) (w * 0.45f), 0, (int) (w * 0.03f), (int) (h * 0.9f) }), 0);
    }
}
