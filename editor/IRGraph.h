#pragma once

#include "ButtonLAF.h"
#include "Graph.h"
#include "SpectAnalyserComponent.h"

class PluginProcessor;

// The response graph: the measured frequency response of the "IIR" chain as a
// green curve over a logarithmic frequency axis from minFrequency to half the
// sample rate and an adjustable dB range, with frequency and level grids, a
// read-out under a held press, and the "IN" / "OUT" toggles that show or hide
// the spectrum analyser's two curves (their states are kept as settings).
//
// The processor may be null (a graph without settings, as in a preview).
class IRGraph : public Graph,
                public juce::Timer,
                public juce::Button::Listener
{
public:
    static constexpr int timerPeriodMs = 50;
    static constexpr const char* waitingText = "Waiting for input signal...";

    IRGraph (PluginProcessor* processorToUse, MagnitudeFunction magnitudeSource);
    ~IRGraph() override;

    void setDbRange (float newMin, float newMax);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void updateResponseCurve() override;
    void drawFrequencyGrid (juce::Graphics& g) override;
    void drawLevelGrids (juce::Graphics& g) override;
    juce::String getReadoutText (float x, float y) override;

    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;

    //==============================================================================
    // The spectrum analyser: a child over the plot with the plot's bounds;
    // the toggles decide which of its curves are hidden.
    SpectAnalyserComponent& getSpectrum() noexcept { return spectrum; }
    bool isInputCurveHidden() const noexcept { return spectrum.isInputHidden(); }
    bool isOutputCurveHidden() const noexcept { return spectrum.isOutputHidden(); }

    // Frequencies of the grid lines: the decades (10 Hz and up, the last one
    // may lie beyond half the sample rate) and the lines between them.
    struct FrequencyGrid
    {
        std::vector<float> decades, minor;
    };
    static FrequencyGrid makeFrequencyGrid (float minimumFrequency, float rate);
    static juce::String frequencyLabel (float frequency);
    static juce::String levelLabel (float decibels);

    // The response grid's marks (dbMin, dbMin / 2, 0, dbMax / 2, dbMax) and
    // the analyser grid's marks on its 0 to -90 dB scale.
    std::vector<float> getResponseMarks() const;
    static const std::vector<float>& getAnalyserMarks();

    juce::ToggleButton& getInputToggle() noexcept { return inputToggle; }
    juce::ToggleButton& getOutputToggle() noexcept { return outputToggle; }

    PluginProcessor* processor;
    float dbMax = 3.0f;
    float dbMin = -3.0f;
    float minFrequency = 10.0f;
    SpectAnalyserComponent spectrum;

private:
    // Background, captions and grids: everything below the curve.
    void paintStaticLayer (juce::Graphics& g);

    // The cached layer, drawn into the clip at the layer's pixel scale.
    void drawStaticLayer (juce::Graphics& g, float scale);

    // updateResponseCurve; true when responsePath came out different.
    bool rebuildResponseCurve();

    // What the curve was last built from: the same magnitudes on the same
    // axes give the same curve, which is then left as it is.
    struct CurveKey
    {
        juce::Rectangle<int> plot;
        float sampleRate = 0.0f, minFrequency = 0.0f, dbMin = 0.0f, dbMax = 0.0f;

        bool operator== (const CurveKey& o) const noexcept
        {
            return plot == o.plot && juce::exactlyEqual (sampleRate, o.sampleRate)
                && juce::exactlyEqual (minFrequency, o.minFrequency) && juce::exactlyEqual (dbMin, o.dbMin)
                && juce::exactlyEqual (dbMax, o.dbMax);
        }
    };
    bool curveBuilt = false;
    CurveKey curveKey;
    std::vector<double> curveMagnitudes;
    juce::Path curveBeingBuilt;  // reused for every build, so its storage stays

    struct StaticLayerKey
    {
        int width = 0, height = 0;
        float scale = 0.0f, dbMin = 0.0f, dbMax = 0.0f, sampleRate = 0.0f, minFrequency = 0.0f;
        bool inputOn = false, outputOn = false;

        bool operator== (const StaticLayerKey& o) const noexcept
        {
            return width == o.width && height == o.height && juce::exactlyEqual (scale, o.scale)
                && juce::exactlyEqual (dbMin, o.dbMin) && juce::exactlyEqual (dbMax, o.dbMax)
                && juce::exactlyEqual (sampleRate, o.sampleRate) && juce::exactlyEqual (minFrequency, o.minFrequency)
                && inputOn == o.inputOn && outputOn == o.outputOn;
        }
    };
    juce::Image staticLayer;
    StaticLayerKey staticLayerKey;
    juce::Path staticLayerPath;

    static bool stateFromSetting (const juce::var& value);
    void storeToggle (juce::ToggleButton& toggle, const juce::String& key);
    void applyHideFlags();


    LAFs::ButtonLAF inputToggleLaf { 0, false, false };
    juce::ToggleButton inputToggle;
    LAFs::ButtonLAF outputToggleLaf { 0, false, false };
    juce::ToggleButton outputToggle;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRGraph)
};
