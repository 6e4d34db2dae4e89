#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// An abstract plot: the plot rectangle, the source of the magnitudes, the
// curve built from them, the state of a press inside the plot and the sample
// rate of the measured chain. Concrete graphs build the curve, draw the grids
// and format the read-out.
class Graph : public juce::Component
{
public:
    // Returns linear magnitudes of bins 0 to n - 1 of a 2n-point spectrum.
    using MagnitudeFunction = std::function<std::vector<double>()>;

    explicit Graph (MagnitudeFunction magnitudeSource);
    ~Graph() override = default;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics&) override {}
    void resized() override {}

    // Rebuilds responsePath from the magnitudes.
    virtual void updateResponseCurve() = 0;
    // Draws the vertical grid and its labels (origin at the plot's corner).
    virtual void drawFrequencyGrid (juce::Graphics& g) = 0;
    // Draws the horizontal grids and their labels (origin at the plot's corner).
    virtual void drawLevelGrids (juce::Graphics& g) = 0;
    // The read-out text for a point; x and y run from 0 to 1 across the plot.
    virtual juce::String getReadoutText (float x, float y) = 0;

    int getSampleRate() const noexcept { return static_cast<int> (sampleRate); }
    void setSampleRate (float newSampleRate);

    juce::Rectangle<int> plotArea { 0, 0, 0, 0 };
    MagnitudeFunction magnitudeFunction;
    juce::Colour accentColour { 0xff04c5ed };
    juce::Path responsePath;
    bool mouseIsDown = false;
    juce::Point<int> mousePosition { 0, 0 };
    float sampleRate = 44100.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Graph)
};
