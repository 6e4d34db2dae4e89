#include "SpectAnalyserComponent.h"

#include "Identifiers.h"
#include "PluginProcessor.h"

#include <cmath>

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

void SpectAnalyserComponent::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    const auto offset = juce::AffineTransform::translation ((float) (int) (pathOffsetFraction * width),
                                                            (float) (int) (pathOffsetFraction * height));

    auto inputPath = inputEngine.getCurrentPath();
    auto outputPath = outputEngine.getCurrentPath();
    inputPath.applyTransform (offset);
    outputPath.applyTransform (offset);

    const bool showing = isShowingCurves();
    if (! inputHidden && showing)
        drawSpectrumPath (g, inputPath, inputColour());
    if (! outputHidden && showing)
        drawSpectrumPath (g, outputPath, outputColour());
}

void SpectAnalyserComponent::drawSpectrumPath (juce::Graphics& g, juce::Path path, juce::Colour colour) const
{
    if (path.isEmpty())
        return;

    const auto width = (float) getWidth();
    const auto height = (float) getHeight();
    path.lineTo (width, 2.0f * height);
    path.lineTo (0.0f, 2.0f * height);
    path.closeSubPath();

    g.setColour (colour);
    g.fillPath (path);
}
