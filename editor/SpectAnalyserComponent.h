#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "SpectrumEngine.h"

#include <atomic>
#include <vector>

class PluginProcessor;

// The spectra of the processor's input (yellow) and output (cyan) as two
// translucent filled curves over the response graph's plot. Each side drains
// one of the processor's sample queues on this component's own 10 ms timer.
// The curves are drawn only while the host transport plays and Bypass is
// off, and each side can be hidden.
//
// The owner sets the bounds to the plot area; mouse clicks pass through to
// the owner. Everything runs on the message thread.
class SpectAnalyserComponent : public juce::Component,
                               public juce::AudioProcessorParameter::Listener,
                               public juce::Timer
{
public:
    static constexpr int timerPeriodMs = 10;
    static constexpr float floorDb = -90.0f;
    static constexpr float curveAlpha = 0.65f;
    static constexpr float pathOffsetFraction = 0.005f;

    static juce::Colour inputColour() noexcept { return juce::Colours::yellow.withAlpha (curveAlpha); }
    static juce::Colour outputColour() noexcept { return juce::Colour (0xff04c5ed).withAlpha (curveAlpha); }

    explicit SpectAnalyserComponent (PluginProcessor* processorToUse);
    ~SpectAnalyserComponent() override;

    void setInputHidden (bool shouldBeHidden) noexcept { inputHidden = shouldBeHidden; }
    void setOutputHidden (bool shouldBeHidden) noexcept { outputHidden = shouldBeHidden; }
    bool isInputHidden() const noexcept { return inputHidden; }
    bool isOutputHidden() const noexcept { return outputHidden; }

    // Whether the curves may be drawn at all: transport playing, Bypass off.
    bool isShowingCurves() const;

    void paint (juce::Graphics& g) override;
    void resized() override {}
    void timerCallback() override;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool) override {}

    // Drains the engine's queue, its frames and its paths, in that order.
    void pullSpectrum (SpectrumEngine& engine, juce::Rectangle<float> bounds, double sampleRate);

    // The filled shape of one curve: the curve moved by the offset and closed
    // along the bottom, below a component of the given size. Of each run of
    // points on one x (the high bins crowd many to a column) only the first,
    // the lowest, the highest and the last are kept: the others cancel out in
    // the fill's winding and leave the bounds alone, so the shape covers
    // exactly the same pixels with far fewer edges to sort. The outline's
    // storage is reused.
    static void buildOutline (const juce::Path& curve, const juce::AffineTransform& offset, float width, float height,
                              juce::Path& outline);

    // Fills a closed outline (nothing for one without segments).
    void drawSpectrumPath (juce::Graphics& g, const juce::Path& outline, juce::Colour colour) const;

    SpectrumEngine& getInputEngine() noexcept { return inputEngine; }
    SpectrumEngine& getOutputEngine() noexcept { return outputEngine; }

private:
    PluginProcessor* processor;
    bool inputHidden = true;
    bool outputHidden = true;
    bool drewCurves = false;  // a curve was on screen after the last tick
    SpectrumEngine inputEngine;
    SpectrumEngine outputEngine;

    // The outline of one side, rebuilt only when the engine's path or the
    // component's size changed since.
    struct Outline
    {
        juce::Path path;
        juce::uint32 pathVersion = 0;
        int width = -1, height = -1;
    };
    const juce::Path& getOutline (const SpectrumEngine& engine, Outline& outline);
    juce::AffineTransform getPathOffset() const noexcept;

    Outline inputOutline, outputOutline;

    std::atomic<float>* bypassValue = nullptr;
    juce::AudioBuffer<float> blockBuffer;  // reused by every pull
    std::vector<float> frameBuffer;        // reused by every frame

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectAnalyserComponent)
};
