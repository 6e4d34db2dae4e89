#include "SpectAnalyserComponent.h"

#include "Identifiers.h"
#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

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

void SpectAnalyserComponent::setInputHidden (bool shouldBeHidden)
{
    if (inputHidden != shouldBeHidden)
        repaintWhole();
    inputHidden = shouldBeHidden;
}

void SpectAnalyserComponent::setOutputHidden (bool shouldBeHidden)
{
    if (outputHidden != shouldBeHidden)
        repaintWhole();
    outputHidden = shouldBeHidden;
}

void SpectAnalyserComponent::timerCallback()
{
    const auto bounds = getLocalBounds().toFloat();
    // The prepared rate, read through an atomic: the host's thread sets it.
    const double rate = processor != nullptr ? processor->getSampleRateForEditor() : 0.0;

    pullSpectrum (inputEngine, bounds, rate);
    pullSpectrum (outputEngine, bounds, rate);

    repaintChangedArea (isShowingCurves());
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

bool SpectAnalyserComponent::updateOutline (const SpectrumEngine& engine, Outline& outline)
{
    if (outline.pathVersion == engine.getCurrentPathVersion() && outline.width == getWidth()
        && outline.height == getHeight())
        return false;

    buildOutline (engine.getCurrentPath(), getPathOffset(), (float) getWidth(), (float) getHeight(), outline.path);
    outline.pathVersion = engine.getCurrentPathVersion();
    outline.width = getWidth();
    outline.height = getHeight();
    outline.spansMeasured = false;
    return true;
}

void SpectAnalyserComponent::paint (juce::Graphics& g)
{
    bool showing = isShowingCurves();
    if (partRepaintPending && ! wholeRepaintPending && showing != showingAtTick)
    {
        showing = showingAtTick;
        repaintWhole();
    }
    else
    {
        wholeRepaintPending = false;
    }
    partRepaintPending = false;

    if (! inputHidden && showing)
    {
        updateOutline (inputEngine, inputOutline);
        drawSpectrumPath (g, inputOutline.path, inputColour());
    }
    if (! outputHidden && showing)
    {
        updateOutline (outputEngine, outputOutline);
        drawSpectrumPath (g, outputOutline.path, outputColour());
    }
}

void SpectAnalyserComponent::repaintWhole()
{
    shownKnown = false;
    wholeRepaintPending = true;
    lastRepaintArea = getLocalBounds();
    repaint();
}

void SpectAnalyserComponent::repaintChangedArea (bool showing)
{
    const int width = getWidth(), height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    const auto pixelScale = juce::jmin (1.0f, getApproximateScaleFactorForComponent (this));
    const bool changed = ! shownKnown || width != shownWidth || height != shownHeight;
    Outline* after[2] {};
    Shown* shown[2] { &inputShown, &outputShown };
    const bool hidden[2] { inputHidden, outputHidden };
    Outline* outlines[2] { &inputOutline, &outputOutline };
    const SpectrumEngine* engines[2] { &inputEngine, &outputEngine };
    bool sideChanged[2] {};

    for (int side = 0; side < 2; ++side)
    {
        if (hidden[side] || ! showing)
        {
            sideChanged[side] = shown[side]->drawn;
            continue;
        }
        auto& outline = *outlines[side];
        const bool rebuilt = updateOutline (*engines[side], outline);
        if (outline.path.isEmpty())
        {
            sideChanged[side] = shown[side]->drawn;
            continue;
        }
        // Rebuilt here or, after a new size, by a paint in between.
        const bool remeasured = ! outline.spansMeasured;
        if (remeasured)
        {
            measureOutline (outline.path, width, height, pixelScale, outline.spans);
            outline.spansMeasured = true;
        }
        after[side] = &outline;
        sideChanged[side] = rebuilt || remeasured || ! shown[side]->drawn;
    }

    showingAtTick = showing;

    if (changed)
    {
        // Nothing known of the screen (or a new size): all of it.
        repaintWhole();
    }
    else if (sideChanged[0] || sideChanged[1])
    {
        changedTop.assign ((size_t) width, std::numeric_limits<float>::max());
        changedBottom.assign ((size_t) width, std::numeric_limits<float>::lowest());
        for (int side = 0; side < 2; ++side)
            if (sideChanged[side])
                addChangedRows (*shown[side], after[side], changedTop, changedBottom);

        // Columns are gathered in a few bands: every rectangle costs the
        // renderer a pass over the clip, more than a few rows saved.
        lastRepaintArea.clear();
        const int bandWidth = juce::jmax (1, (width + repaintBands - 1) / repaintBands);
        for (int x0 = 0; x0 < width; x0 += bandWidth)
        {
            const int x1 = juce::jmin (width, x0 + bandWidth);
            float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
            for (int x = x0; x < x1; ++x)
            {
                top = juce::jmin (top, changedTop[(size_t) x]);
                bottom = juce::jmax (bottom, changedBottom[(size_t) x]);
            }
            if (top > bottom)
                continue;
            // A row more on each side for the rasteriser's rounding.
            const int y0 = juce::jmax (0, (int) std::floor (juce::jlimit (0.0f, (float) height, top)) - 1);
            const int y1 = juce::jmin (height, (int) std::ceil (juce::jlimit (0.0f, (float) height, bottom)) + 1);
            if (y1 > y0)
                lastRepaintArea.add ({ x0, y0, x1 - x0, y1 - y0 });
        }

        if (! lastRepaintArea.isEmpty())
        {
            // The renderer limits a fill's edges to the width of the whole
            // area it repaints: spanning the whole width keeps every pixel
            // the same as in a repaint of everything.
            const auto area = lastRepaintArea.getBounds();
            if (area.getX() > 0 || area.getRight() < width)
                lastRepaintArea.add ({ 0, area.getY(), width, 1 });
            for (const auto& r : lastRepaintArea)
                repaint (r);
            partRepaintPending = true;
        }
    }
    else
    {
        lastRepaintArea.clear();
    }

    for (int side = 0; side < 2; ++side)
    {
        shown[side]->drawn = after[side] != nullptr;
        if (after[side] != nullptr && (sideChanged[side] || changed))
        {
            shown[side]->spans.top = after[side]->spans.top;  // same size: no allocation
            shown[side]->spans.bottom = after[side]->spans.bottom;
        }
    }
    shownKnown = true;
    shownWidth = width;
    shownHeight = height;
}

void SpectAnalyserComponent::addChangedRows (const Shown& before, const Outline* after, std::vector<float>& top,
                                             std::vector<float>& bottom) const
{
    const auto height = (float) getHeight();
    const auto* old = before.drawn ? &before.spans : nullptr;
    const auto* now = after != nullptr ? &after->spans : nullptr;

    for (size_t x = 0; x < top.size(); ++x)
    {
        const bool inOld = old != nullptr && old->top[x] <= old->bottom[x];
        const bool inNow = now != nullptr && now->top[x] <= now->bottom[x];
        if (inOld && inNow)
        {
            // Above both edges clear, below both covered: only between them
            // can a pixel change.
            top[x] = juce::jmin (top[x], old->top[x], now->top[x]);
            bottom[x] = juce::jmax (bottom[x], old->bottom[x], now->bottom[x]);
        }
        else if (inOld || inNow)
        {
            // Covered in one picture and not in the other: down to the bottom.
            top[x] = juce::jmin (top[x], inOld ? old->top[x] : now->top[x]);
            bottom[x] = height;
        }
    }
}

void SpectAnalyserComponent::measureOutline (const juce::Path& outline, int width, int height, float pixelScale,
                                             ColumnSpans& spans)
{
    spans.top.assign ((size_t) juce::jmax (0, width), std::numeric_limits<float>::max());
    spans.bottom.assign ((size_t) juce::jmax (0, width), std::numeric_limits<float>::lowest());
    if (width <= 0)
        return;

    // The rasteriser rounds each end's y to 1/256 of a pixel and then places
    // the edge on each row along the line's slope, so an edge can stray from
    // its line by up to |dx / dy| / 256 pixels; a pixel more covers the
    // rounding of x. Below a pixel scale of 1 a pixel spans more columns.
    const float columnsPerPixel = 1.0f / juce::jlimit (0.01f, 1.0f, pixelScale);

    for (juce::PathFlatteningIterator it (outline); it.next();)
    {
        const float low = juce::jmin (it.y1, it.y2), high = juce::jmax (it.y1, it.y2);
        if (! (low < (float) height))
            continue;  // reaches no row of the component

        const float dx = std::abs (it.x2 - it.x1), dy = high - low;
        const float stray = dy > 0.0f ? dx / (dy * 256.0f) : 0.0f;
        const float margin = (juce::jmin (stray, (float) width) + 1.0f) * columnsPerPixel;
        const int x0 = juce::jlimit (0, width - 1, (int) std::floor (juce::jmin (it.x1, it.x2) - margin));
        const int x1 = juce::jlimit (0, width - 1, (int) std::floor (juce::jmax (it.x1, it.x2) + margin));
        const float reachedHigh = juce::jmin (high, (float) height);

        for (int x = x0; x <= x1; ++x)
        {
            spans.top[(size_t) x] = juce::jmin (spans.top[(size_t) x], low);
            spans.bottom[(size_t) x] = juce::jmax (spans.bottom[(size_t) x], reachedHigh);
        }
    }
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
