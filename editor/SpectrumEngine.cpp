#include "SpectrumEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
// Smoothing across frequency: each bin keeps this much of the bin below it.
constexpr float previousBinWeight = 0.35f;
constexpr float ownBinWeight = 0.65f;

// Time smoothing: a new target ramps over 0.2 s of samples; per frame a
// rising bin skips 1000 steps and a falling one 500, times the rate's
// multiple of 44.1 kHz.
constexpr float smootherFloorDb = -90.0f;
constexpr double rampSeconds = 0.2;
constexpr int riseSkipSteps = 1000;
constexpr int fallSkipSteps = 500;
constexpr int baseSampleRate = 44100;

// The level at the top edge and how far below the bottom edge the floor lies.
constexpr float topLevelDb = -3.0f;
constexpr float floorBelowBottom = 10.0f;
} // namespace

SpectrumEngine::SpectrumEngine (Queue* queueToDrain)
    : sourceQueue (queueToDrain)
{
    initWindow();
    const int size = getFftSize();
    windowBuffer.setSize (1, size);
    windowBuffer.clear();
    pathSlots.resize ((size_t) fifoSlots);
}

void SpectrumEngine::initWindow()
{
    fftOrder = defaultFftOrder;
    forwardFft = std::make_unique<juce::dsp::FFT> (fftOrder);

    const int size = getFftSize();
    analysisWindow = std::make_unique<juce::dsp::WindowingFunction<float>> (
        (size_t) size, juce::dsp::WindowingFunction<float>::blackmanHarris, true);

    fftData.assign ((size_t) (2 * size), 0.0f);
    frameSlots.resize ((size_t) fifoSlots);
    for (auto& slot : frameSlots)
        slot.assign ((size_t) (2 * size), 0.0f);
}

void SpectrumEngine::applyWindow (float* samples) const noexcept
{
    analysisWindow->multiplyWithWindowingTable (samples, (size_t) getFftSize());
}

void SpectrumEngine::appendToWindow (const juce::AudioBuffer<float>& block)
{
    const int length = windowBuffer.getNumSamples();
    const int n = block.getNumChannels() > 0 ? block.getNumSamples() : 0;
    if (n <= 0)
        return;

    auto* window = windowBuffer.getWritePointer (0);
    const auto* incoming = block.getReadPointer (0);

    if (n >= length)
    {
        std::copy (incoming + (n - length), incoming + n, window);
        return;
    }

    std::copy (window + n, window + length, window);
    std::copy (incoming, incoming + n, window + (length - n));
}

void SpectrumEngine::computeFrame (float floorDb)
{
    const int size = getFftSize();

    std::fill (fftData.begin(), fftData.end(), 0.0f);
    std::copy (windowBuffer.getReadPointer (0), windowBuffer.getReadPointer (0) + size, fftData.begin());
    applyWindow (fftData.data());

    forwardFft->performFrequencyOnlyForwardTransform (fftData.data());

    const float fullScale = (float) (size / 2);
    for (int i = 0; i < size / 2; ++i)
    {
        auto magnitude = fftData[(size_t) i];
        magnitude = std::isfinite (magnitude) ? magnitude / fullScale : 0.0f;
        fftData[(size_t) i] = juce::Decibels::gainToDecibels (magnitude, floorDb);
    }

    int start1, size1, start2, size2;
    frameFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 <= 0)
        return;  // full: the frame is dropped

    frameSlots[(size_t) start1] = fftData;  // same size: no allocation
    frameFifo.finishedWrite (1);
}

void SpectrumEngine::restartWhenEmpty (juce::AbstractFifo& fifo) noexcept
{
    // Every tick empties the FIFOs: starting again at the first slot keeps
    // using the same few slots, still in the cache, instead of walking
    // through all of them (16 KiB a frame). The free space is the same.
    if (fifo.getNumReady() == 0)
        fifo.reset();
}

bool SpectrumEngine::pullFrame (std::vector<float>& destination)
{
    int start1, size1, start2, size2;
    frameFifo.prepareToRead (1, start1, size1, start2, size2);
    if (size1 <= 0)
        return false;

    destination = frameSlots[(size_t) start1];
    frameFifo.finishedRead (1);
    restartWhenEmpty (frameFifo);
    return true;
}

void SpectrumEngine::prepareBins (std::vector<float>& frame)
{
    const int rampSteps = (int) std::floor (rampSeconds * pathSampleRate);

    if (binSmoothers.size() != frame.size() || pathSampleRate != smootherSampleRate)
    {
        binSmoothers.resize (frame.size());
        smootherSampleRate = pathSampleRate;
        for (auto& smoother : binSmoothers)
        {
            smoother.reset (rampSteps);
            smoother.setCurrentAndTargetValue (smootherFloorDb);
        }
    }

    const int multiple = pathSampleRate / baseSampleRate;
    for (size_t i = 0; i < frame.size(); ++i)
    {
        auto& smoother = binSmoothers[i];
        if (frame[i] > smoother.getCurrentValue())
        {
            smoother.skip (riseSkipSteps * multiple);
            smoother.setTargetValue (frame[i]);
        }
        else
        {
            smoother.skip (fallSkipSteps * multiple);
            smoother.setTargetValue (smootherFloorDb);
        }
    }
}

const std::vector<float>& SpectrumEngine::getBinColumns (int numBins, float binWidth, float nyquist, float width)
{
    // The same axis gives the same places: they are worked out again only
    // when the size, the rate or the lowest frequency changed.
    if (binColumns.size() == (size_t) numBins && juce::exactlyEqual (columnsBinWidth, binWidth)
        && juce::exactlyEqual (columnsNyquist, nyquist) && juce::exactlyEqual (columnsWidth, width)
        && juce::exactlyEqual (columnsLowestFrequency, lowestFrequency))
        return binColumns;

    const float logLowest = std::log10 (lowestFrequency);
    const float logSpan = std::log10 (nyquist) - logLowest;

    binColumns.assign ((size_t) numBins, 0.0f);
    for (int k = 1; k < numBins; ++k)
        binColumns[(size_t) k] = std::floor ((std::log10 ((float) k * binWidth) - logLowest) / logSpan * width);

    columnsBinWidth = binWidth;
    columnsNyquist = nyquist;
    columnsWidth = width;
    columnsLowestFrequency = lowestFrequency;
    return binColumns;
}

void SpectrumEngine::buildPath (std::vector<float>& frame, juce::Rectangle<float> bounds, int fftSize,
                                float binWidth, float floorDb, int sampleRate)
{
    pathSampleRate = sampleRate;
    const float nyquist = (float) sampleRate * 0.5f;

    pathBeingBuilt.clear();

    // Without a usable sample rate no bin has a place on the axis: the path
    // stays empty, so no curve is drawn.
    const bool axisUsable = nyquist > lowestFrequency && binWidth > 0.0f && std::isfinite (binWidth)
                            && fftSize >= 2 && (size_t) fftSize / 2 <= frame.size();

    if (axisUsable && ! frame.empty())
    {
        for (size_t i = 1; i < frame.size(); ++i)
            frame[i] = previousBinWeight * frame[i - 1] + ownBinWeight * frame[i];

        prepareBins (frame);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = binSmoothers[i].getNextValue();

        const float y0 = bounds.getY();
        const float w = bounds.getWidth();
        const float h = bounds.getHeight();
        const float bottom = h + floorBelowBottom;
        const auto levelToY = [=] (float level)
        {
            return bottom + (level - floorDb) * (y0 - bottom) / (topLevelDb - floorDb);
        };

        const auto& columns = getBinColumns (fftSize / 2, binWidth, nyquist, w);

        const float firstY = levelToY (frame[0]);
        pathBeingBuilt.startNewSubPath (0.0f, std::isfinite (firstY) ? firstY : h);

        for (int k = 1; k < fftSize / 2; ++k)
        {
            const float y = levelToY (frame[(size_t) k]);
            if (! std::isfinite (y))
                continue;

            pathBeingBuilt.lineTo (columns[(size_t) k], y);
        }
    }

    int start1, size1, start2, size2;
    pathFifo.prepareToWrite (1, start1, size1, start2, size2);
    if (size1 <= 0)
        return;  // full: the path is dropped

    pathSlots[(size_t) start1] = pathBeingBuilt;
    pathFifo.finishedWrite (1);
}

bool SpectrumEngine::pullPath (juce::Path& destination)
{
    int start1, size1, start2, size2;
    pathFifo.prepareToRead (1, start1, size1, start2, size2);
    if (size1 <= 0)
        return false;

    destination = pathSlots[(size_t) start1];
    pathFifo.finishedRead (1);
    restartWhenEmpty (pathFifo);
    return true;
}

void SpectrumEngine::takeNewestPath()
{
    bool took = false;
    while (pullPath (currentPath))
        took = true;
    if (took)
        ++currentPathVersion;
}
