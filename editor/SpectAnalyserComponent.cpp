#include "SpectAnalyserComponent.h"

#include "Identifiers.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

SpectAnalyserComponent::SpectAnalyserComponent (PluginProcessor* processorToUse)
    : processor (processorToUse),
      inputEngine (processorToUse != nullptr ? &processorToUse->inputQueue : nullptr),
      outputEngine (processorToUse != nullptr ? &processorToUse->outputQueue : nullptr)
{
    if (processor != nullptr)
        bypassValue = processor->apvts.getRawParameterValue (ids::bypass);

    setInterceptsMouseClicks (false, true);
    setOpaque (false);
    startTimer (timerPeriodMs);
}

SpectAnalyserComponent::~SpectAnalyserComponent()
{
    stopTimer();
}

bool SpectAnalyserComponent::isShowingCurves() const
{
    if (processor == nullptr || ! processor->isPlaying.load())
        return false;
    return bypassValue == nullptr || bypassValue->load() < 0.5f;
}

void SpectAnalyserComponent::timerCallback()
{
    const auto bounds = getLocalBounds().toFloat();
    // The prepared rate, read through an atomic: the host's thread sets it.
    const double rate = processor != nullptr ? processor->getSampleRateForEditor() : 0.0;

    pullSpectrum (inputEngine, bounds, rate);
    pullSpectrum (outputEngine, bounds, rate);

    // Every repaint also repaints the graph below: with no curve on screen,
    // now or at the last tick, there is nothing to redraw.
    const bool drawsCurves = isShowingCurves() && ! (inputHidden && outputHidden);
    if (drawsCurves || drewCurves)
        repaint();
    drewCurves = drawsCurves;
}

void SpectAnalyserComponent::pullSpectrum (SpectrumEngine& engine, juce::Rectangle<float> bounds, double sampleRate)
{
    if (auto* queue = engine.getSourceQueue())
    {
        while (queue->getNumBlocksReady() > 0 && queue->pull (blockBuffer))
        {
            engine.appendToWindow (blockBuffer);
            engine.computeFrame (floorDb);
        }
    }

    // A rate that is not a number or out of int's range counts as none.
    const bool rateUsable = std::isfinite (sampleRate) && sampleRate > 0.0 && sampleRate < 1.0e9;
    const int fftSize = engine.getFftSize();
    const float binWidth = rateUsable ? (float) (sampleRate / fftSize) : 0.0f;
    const int rate = rateUsable ? (int) sampleRate : 0;

    while (engine.pullFrame (frameBuffer))
        engine.buildPath (frameBuffer, bounds, fftSize, binWidth, floorDb, rate);

    engine.takeNewestPath();
}

juce::AffineTransform SpectAnalyserComponent::getPathOffset() const noexcept
{
    return juce::AffineTransform::translation ((float) (int) (pathOffsetFraction * (float) getWidth()),
                                               (float) (int) (pathOffsetFraction * (float) getHeight()));
}

const juce::Path& SpectAnalyserComponent::getOutline (const SpectrumEngine& engine, Outline& outline)
{
    if (outline.pathVersion != engine.getCurrentPathVersion() || outline.width != getWidth()
        || outline.height != getHeight())
    {
        buildOutline (engine.getCurrentPath(), getPathOffset(), (float) getWidth(), (float) getHeight(), outline.path);
        outline.pathVersion = engine.getCurrentPathVersion();
        outline.width = getWidth();
        outline.height = getHeight();
    }
    return outline.path;
}

void SpectAnalyserComponent::paint (juce::Graphics& g)
{
    const bool showing = isShowingCurves();
    if (! inputHidden && showing)
        drawSpectrumPath (g, getOutline (inputEngine, inputOutline), inputColour());
    if (! outputHidden && showing)
        drawSpectrumPath (g, getOutline (outputEngine, outputOutline), outputColour());
}

void SpectAnalyserComponent::buildOutline (const juce::Path& curve, const juce::AffineTransform& offset, float width,
                                           float height, juce::Path& outline)
{
    outline.clear();
    if (curve.isEmpty())
        return;

    // The run of points on the current x, by their place in the run.
    struct Point
    {
        float y;
        int index;
    };
    float runX = 0.0f;
    int runLength = 0;
    Point first {}, lowest {}, highest {}, last {};
    bool startsSubPath = false;

    const auto flushRun = [&]
    {
        if (runLength == 0)
            return;

        Point kept[4] = { first, lowest, highest, last };
        std::sort (std::begin (kept), std::end (kept), [] (Point a, Point b) { return a.index < b.index; });
        int previous = -1;
        for (const auto& p : kept)
        {
            if (p.index == previous)
                continue;
            previous = p.index;
            if (startsSubPath)
                outline.startNewSubPath (runX, p.y);
            else
                outline.lineTo (runX, p.y);
            startsSubPath = false;
        }
        runLength = 0;
    };

    for (juce::Path::Iterator it (curve); it.next();)
    {
        using Element = juce::Path::Iterator::PathElementType;
        if (it.elementType == Element::startNewSubPath || it.elementType == Element::lineTo)
        {
            if (it.elementType == Element::startNewSubPath)
            {
                flushRun();
                startsSubPath = true;
            }
            else if (runLength > 0 && ! juce::exactlyEqual (it.x1, runX))
            {
                flushRun();
            }

            const Point p { it.y1, runLength };
            if (runLength == 0)
            {
                runX = it.x1;
                first = lowest = highest = p;
            }
            else
            {
                if (p.y < lowest.y)
                    lowest = p;
                if (p.y > highest.y)
                    highest = p;
            }
            last = p;
            ++runLength;
            continue;
        }

        // The curve holds only straight lines; anything else is kept as it is.
        flushRun();
        if (it.elementType == Element::closePath)
            outline.closeSubPath();
        else if (it.elementType == Element::quadraticTo)
            outline.quadraticTo (it.x1, it.y1, it.x2, it.y2);
        else if (it.elementType == Element::cubicTo)
            outline.cubicTo (it.x1, it.y1, it.x2, it.y2, it.x3, it.y3);
    }
    flushRun();

    outline.applyTransform (offset);
    outline.lineTo (width, 2.0f * height);
    outline.lineTo (0.0f, 2.0f * height);
    outline.closeSubPath();
}

void SpectAnalyserComponent::drawSpectrumPath (juce::Graphics& g, const juce::Path& outline, juce::Colour colour) const
{
    if (outline.isEmpty())
        return;

    g.setColour (colour);
    g.fillPath (outline);
}
