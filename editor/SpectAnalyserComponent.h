#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "SpectrumEngine.h"

#include <atomic>
#include <utility>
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
    // The changed columns are looked at in cells of at least this width, and
    // at most this many across the component.
    static constexpr int minimumCellWidth = 4;
    static constexpr int maximumCells = 64;
    // What the renderer's work for one band of a repaint weighs against its
    // work for one pixel: per row of the repainted area outside the band,
    // and for the band itself (measured: the figures are not critical).
    static constexpr float bandRowCost = 4.0f;
    static constexpr float bandCost = 1000.0f;

    static juce::Colour inputColour() noexcept { return juce::Colours::yellow.withAlpha (curveAlpha); }
    static juce::Colour outputColour() noexcept { return juce::Colour (0xff04c5ed).withAlpha (curveAlpha); }

    explicit SpectAnalyserComponent (PluginProcessor* processorToUse);
    ~SpectAnalyserComponent() override;

    // A changed flag repaints the whole component.
    void setInputHidden (bool shouldBeHidden);
    void setOutputHidden (bool shouldBeHidden);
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

    // For each pixel column of a component of the given size, the rows that
    // the edges of a filled outline can reach once rasterised (with room for
    // the rasteriser's rounding at the given pixel scale): above them the
    // column is clear, below them covered. A column that no edge reaches has
    // top > bottom and lies wholly outside the outline.
    struct ColumnSpans
    {
        std::vector<float> top, bottom;
    };
    static void measureOutline (const juce::Path& outline, int width, int height, float pixelScale,
                                ColumnSpans& spans);

    // What the last tick asked to repaint, in local coordinates.
    const juce::RectangleList<int>& getLastRepaintArea() const noexcept { return lastRepaintArea; }
    // All that the ticks asked to repaint since the last paint.
    const juce::RectangleList<int>& getUnpaintedArea() const noexcept { return unpaintedArea; }

    SpectrumEngine& getInputEngine() noexcept { return inputEngine; }
    SpectrumEngine& getOutputEngine() noexcept { return outputEngine; }

private:
    PluginProcessor* processor;
    bool inputHidden = true;
    bool outputHidden = true;
    SpectrumEngine inputEngine;
    SpectrumEngine outputEngine;

    // The outline of one side, rebuilt only when the engine's path or the
    // component's size changed since, and the columns it reaches.
    struct Outline
    {
        juce::Path path;
        juce::uint32 pathVersion = 0;
        int width = -1, height = -1;
        ColumnSpans spans;
        bool spansMeasured = false;
    };
    // True when the outline was rebuilt.
    bool updateOutline (const SpectrumEngine& engine, Outline& outline);
    juce::AffineTransform getPathOffset() const noexcept;

    // What the screen shows of one side once the repaints asked for are done.
    struct Shown
    {
        bool drawn = false;
        ColumnSpans spans;
    };

    // Each tick repaints only the pixels that can differ from what is on
    // screen; everything else would be drawn again exactly as it is.
    void repaintChangedArea (bool showing);
    void addChangedRows (const Shown& before, const Outline* after, std::vector<float>& top,
                         std::vector<float>& bottom) const;
    void repaintWhole();
    // The changed rows (changedTop, changedBottom) as the bands to repaint,
    // into lastRepaintArea; deviceScale is the display's pixels per unit.
    void gatherBands (int width, int height, float deviceScale);

    Outline inputOutline, outputOutline;
    Shown inputShown, outputShown;
    bool shownKnown = false;        // the records above match the screen
    int shownWidth = 0, shownHeight = 0;
    std::vector<float> changedTop, changedBottom;
    std::vector<std::pair<int, int>> cellRows;
    std::vector<float> bestCost;
    std::vector<int> bestStart;
    juce::RectangleList<int> lastRepaintArea, unpaintedArea;

    // The transport and Bypass change on other threads, between a tick and
    // the paint that follows: while a part-repaint is pending, paint keeps
    // to what the tick saw, and repaints the whole next time if it changed.
    bool showingAtTick = false;
    bool partRepaintPending = false;
    bool wholeRepaintPending = false;

    std::atomic<float>* bypassValue = nullptr;
    juce::AudioBuffer<float> blockBuffer;  // reused by every pull
    std::vector<float> frameBuffer;        // reused by every frame

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectAnalyserComponent)
};
