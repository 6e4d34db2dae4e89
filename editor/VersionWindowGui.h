#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;

// The About box: logo, product, version, build date, plug-in format and
// operating system, and a link to the maker's web site. The editor shows it
// over a blurred snapshot of itself.
//
// Whether it shows is a pair of integers that only the editor's timer applies
// (gestures change the request alone): `showRequested` and the state last
// applied, `appliedShowState` (-1 before the first tick). Message thread only.
class VersionWindowGui : public juce::AudioProcessorEditor
{
public:
    explicit VersionWindowGui (PluginProcessor& processor);

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The lines drawn in the box.
    juce::String getAboutText() const;

    static const juce::String websiteUrl;
    static const juce::String websiteText;

    juce::HyperlinkButton link;
    juce::String versionText;
    juce::String buildDate;
    juce::String buildYear;
    int showRequested = 0;
    int appliedShowState = -1;
    int designWidth = 480;
    int designHeight = 250;
    PluginProcessor* processor;
    juce::Image logo;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VersionWindowGui)
};
