/*
 * Lays out and draws the box from fractions of its current size, so it scales with whatever bounds
 * it is given. The constructor fixes the texts and the logo, resized() places the link, and
 * paint() draws the background, the logo and the text from getAboutText(). The shape of the
 * parent, not of the box itself, selects between two layouts.
 */
#include "VersionWindowGui.h"

#include "BinaryData.h"
#include "Identifiers.h"
#include "PluginProcessor.h"

const juce::String VersionWindowGui::websiteUrl { "https://www.orvane.com" };
const juce::String VersionWindowGui::websiteText { "www.orvane.com" };

namespace
{
const juce::Colour boxColour = juce::Colours::black.withAlpha (0.8f);
const juce::Colour textColour { 0xffffffff };
constexpr int maximumLines = 10;
} // namespace

// buildYear is cut from buildDate ("Mar  5 2025" gives "2025"), so buildDate must stay declared
// before it in the class.
VersionWindowGui::VersionWindowGui (PluginProcessor& p)
    : juce::AudioProcessorEditor (p),
      versionText (ids::versionText),
      buildDate (__DATE__),
      buildYear (buildDate.getLastCharacters (4)),
      processor (&p),
      logo (juce::ImageCache::getFromMemory (BinaryData::logo_png, BinaryData::logo_pngSize))
{
    setSize (designWidth, designHeight);

    link.setURL (juce::URL (websiteUrl));
    link.setButtonText (websiteText);
    addAndMakeVisible (link);
}

juce::String VersionWindowGui::getAboutText() const
{
    // __DATE__ pads a one-digit day with a space ("Mar  5 2025").
    const auto date = buildDate.replace ("  ", " ");

    juce::StringArray lines;
    lines.add (ids::productName);
    lines.add ("Version " + versionText);
    lines.add ("Built " + date);
    lines.add (processor->aboutWrapperType + " on " + processor->aboutSystemName);
    lines.add ("(C) " + buildYear + " " + ids::companyName);
    return lines.joinIntoString ("\n");
}

void VersionWindowGui::resized()
{
    const int w = getWidth(), h = getHeight();
    const int linkWidth = (int) (w * 0.9), linkHeight = (int) (h * 0.06);
    link.setBounds ((int) (w * 0.5) - linkWidth / 2, (int) (h * 0.95) - linkHeight / 2, linkWidth, linkHeight);
}

void VersionWindowGui::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (boxColour);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, w * 0.02f);

    g.setOpacity (1.0f);
    // The text is 12 units high at the design height of 250 and grows in proportion: a height of
    // 500 gives 24.
    g.setFont (juce::Font (juce::FontOptions (h * 12.0f / (float) designHeight)));
    g.setColour (textColour);

    const float l = w * 0.3f, m = l / 2.0f;
    const auto* parent = getParentComponent();
    const bool wideParent = parent != nullptr && parent->getWidth() > parent->getHeight();

    juce::Rectangle<float> logoArea;
    juce::Rectangle<int> textArea;
    const int iw = getWidth(), ih = getHeight();

    // Wide parent: logo in the left half, text in the right. At 480 x 250 the logo is 144 square
    // at (48, 53) and the text starts at x = 240. A square, tall or absent parent takes the other
    // branch, with the text in the lower 80%.
    if (wideParent)
    {
        logoArea = { w * 0.25f - m, h * 0.5f - m, l, l };
        const int u = juce::jmin (iw, (int) (w * 0.5f));
        textArea = { iw - u, 0, u, ih };
    }
    else
    {
        logoArea = { w * 0.5f - m, h * 0.15f - m, l, l };
        const int u = juce::jmin (ih, (int) (h * 0.8f));
        textArea = { 0, ih - u, iw, u };
    }

    if (logo.isValid())
        g.drawImage (logo, logoArea, juce::RectanglePlacement::stretchToFit);

    g.setColour (textColour);
    g.drawFittedText (getAboutText(), textArea, juce::Justification::centred, maximumLines, 1.0f);
}
