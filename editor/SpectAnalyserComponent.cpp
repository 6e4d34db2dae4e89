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
    // The window paints all that was asked in one go.
    unpaintedArea.clear();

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

    const bool drawsInput = ! inputHidden && showing, drawsOutput = ! outputHidden && showing;
    if (! drawsInput && ! drawsOutput)
        return;

    // The window's clip is a list of rectangles: the renderer fits each fill
    // to it with a pass over every row for every rectangle of what lies
    // outside it. Turned into a mask of rows once, it is fitted with one
    // pass a row. The mask holds the same pixels: at a scale that is a whole
    // number the component's edges are pixel edges (at any other scale they
    // are not, and the clip is left as it is).
    juce::Graphics::ScopedSaveState state (g);
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (scale >= 1.0f && juce::exactlyEqual (scale, std::round (scale)))
    {
        juce::Path area;
        area.addRectangle (getLocalBounds());
        g.reduceClipRegion (area);
    }

    if (drawsInput)
    {
        updateOutline (inputEngine, inputOutline);
        drawSpectrumPath (g, inputOutline.path, inputColour());
    }
    if (drawsOutput)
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
    unpaintedArea = getLocalBounds();
    repaint();
}

void SpectAnalyserComponent::repaintChangedArea (bool showing)
{
    const int width = getWidth(), height = getHeight();
    if (width <= 0 || height <= 0)
        return;

    // Looked up (through the component's parents and the displays) only on
    // a tick that has something to measure.
    float deviceScale = 0.0f;
    const auto getDeviceScale = [&]
    {
        if (deviceScale <= 0.0f)
            deviceScale = getApproximateScaleFactorForComponent (this);
        return deviceScale;
    };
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
            measureOutline (outline.path, width, height, juce::jmin (1.0f, getDeviceScale()), outline.spans);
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

        gatherBands (width, height, getDeviceScale());

        if (! lastRepaintArea.isEmpty())
        {
            // The renderer limits a fill's edges to the width of the whole
            // area it repaints: spanning the whole width keeps every pixel
            // the same as in a repaint of everything.
            const auto area = lastRepaintArea.getBounds();
            if (area.getX() > 0 || area.getRight() < width)
                lastRepaintArea.add ({ 0, area.getY(), width, 1 });
            for (const auto& r : lastRepaintArea)
            {
                repaint (r);
                unpaintedArea.add (r);
            }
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

void SpectAnalyserComponent::gatherBands (int width, int height, float deviceScale)
{
    lastRepaintArea.clear();

    // The changed rows of each cell of a few columns, with a row more on each
    // side for the rasteriser's rounding; y1 <= y0 where nothing changed.
    const int cellWidth = juce::jmax (minimumCellWidth, (width + maximumCells - 1) / maximumCells);
    const int numCells = (width + cellWidth - 1) / cellWidth;
    cellRows.resize ((size_t) numCells);
    int areaTop = height, areaBottom = 0;
    for (int c = 0; c < numCells; ++c)
    {
        const int x0 = c * cellWidth, x1 = juce::jmin (width, x0 + cellWidth);
        float top = std::numeric_limits<float>::max(), bottom = std::numeric_limits<float>::lowest();
        for (int x = x0; x < x1; ++x)
        {
            top = juce::jmin (top, changedTop[(size_t) x]);
            bottom = juce::jmax (bottom, changedBottom[(size_t) x]);
        }
        auto& rows = cellRows[(size_t) c];
        rows = { 0, 0 };
        if (top > bottom)
            continue;
        const int y0 = juce::jmax (0, (int) std::floor (juce::jlimit (0.0f, (float) height, top)) - 1);
        const int y1 = juce::jmin (height, (int) std::ceil (juce::jlimit (0.0f, (float) height, bottom)) + 1);
        if (y1 > y0)
        {
            rows = { y0, y1 };
            areaTop = juce::jmin (areaTop, y0);
            areaBottom = juce::jmax (areaBottom, y1);
        }
    }
    if (areaBottom <= areaTop)
        return;

    // The cells are gathered into bands, at the least cost to the renderer
    // (in device pixels' worth of work): every pixel of a band is cleared,
    // drawn from the graph's picture and filled by both curves; every band
    // adds work on each row of the repainted area that lies above or below
    // it, where the fills are fitted to the clip; and every rectangle is
    // cleared, drawn and copied to the window on its own. Tall changes (the
    // steep sides of a peak) thus get narrow bands of their own, and low,
    // wide changes share one. The best split of the cells comes from the
    // best splits of the shorter runs of cells before it.
    const float scale = juce::jmax (1.0f, deviceScale);
    const float areaRows = (float) (areaBottom - areaTop);
    bestCost.assign ((size_t) numCells + 1, std::numeric_limits<float>::max());
    bestStart.assign ((size_t) numCells + 1, 0);
    bestCost[0] = 0.0f;
    for (int end = 1; end <= numCells; ++end)
    {
        int top = height, bottom = 0;
        const int x1 = juce::jmin (width, end * cellWidth);
        for (int start = end - 1; start >= 0; --start)
        {
            const auto rows = cellRows[(size_t) start];
            if (rows.second > rows.first)
            {
                top = juce::jmin (top, rows.first);
                bottom = juce::jmax (bottom, rows.second);
            }
            float cost = 0.0f;
            if (bottom > top)
            {
                const auto bandRows = (float) (bottom - top);
                cost = scale * scale * (float) (x1 - start * cellWidth) * bandRows
                       + bandRowCost * scale * (areaRows - bandRows) + bandCost;
            }
            if (bestCost[(size_t) start] + cost < bestCost[(size_t) end])
            {
                bestCost[(size_t) end] = bestCost[(size_t) start] + cost;
                bestStart[(size_t) end] = start;
            }
        }
    }

    for (int end = numCells; end > 0;)
    {
        const int start = bestStart[(size_t) end];
        int top = height, bottom = 0;
        for (int c = start; c < end; ++c)
        {
            const auto rows = cellRows[(size_t) c];
            if (rows.second > rows.first)
            {
                top = juce::jmin (top, rows.first);
                bottom = juce::jmax (bottom, rows.second);
            }
        }
        if (bottom > top)
        {
            const int x0 = start * cellWidth, x1 = juce::jmin (width, end * cellWidth);
            lastRepaintArea.add ({ x0, top, x1 - x0, bottom - top });
        }
        end = start;
    }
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

    using Element = juce::Path::Iterator::PathElementType;

    // The fill's rasteriser sorts the edges that cross each row by x. The
    // engine's curve is one run of lines from left to right: started at the
    // bottom-left corner below the component, the same closed shape (the
    // same edges, each the same way round) crosses every row from left to
    // right, so those rows come already sorted. Any other curve keeps its
    // own start.
    bool fromCorner = true;
    {
        int element = 0;
        for (juce::Path::Iterator it (curve); it.next(); ++element)
            if ((element == 0) != (it.elementType == Element::startNewSubPath)
                || (element > 0 && it.elementType != Element::lineTo))
                fromCorner = false;
    }
    if (fromCorner)
        outline.startNewSubPath (0.0f, 2.0f * height);

    const auto addPoint = [&] (float x, float y, bool startsSubPath)
    {
        if (fromCorner)
        {
            offset.transformPoint (x, y);  // as applyTransform would
            outline.lineTo (x, y);
        }
        else if (startsSubPath)
        {
            outline.startNewSubPath (x, y);
        }
        else
        {
            outline.lineTo (x, y);
        }
    };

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

        // The run's extremes are visited in the order that crosses each row
        // fewest times: first to the extreme beyond the first point, then to
        // the other one, then to the last point. Rows between the first and
        // the last point are crossed once, the others twice, and every row
        // that the run reaches still has an edge on it.
        const bool goesDown = last.y >= first.y;
        const Point kept[4] = { first, goesDown ? lowest : highest, goesDown ? highest : lowest, last };
        int previous = -1;
        for (const auto& p : kept)
        {
            if (p.index == previous)
                continue;
            previous = p.index;
            addPoint (runX, p.y, startsSubPath);
            startsSubPath = false;
        }
        runLength = 0;
    };

    for (juce::Path::Iterator it (curve); it.next();)
    {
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

    if (fromCorner)
    {
        outline.lineTo (width, 2.0f * height);
    }
    else
    {
        outline.applyTransform (offset);
        outline.lineTo (width, 2.0f * height);
        outline.lineTo (0.0f, 2.0f * height);
    }
    outline.closeSubPath();
}

void SpectAnalyserComponent::drawSpectrumPath (juce::Graphics& g, const juce::Path& outline, juce::Colour colour) const
{
    if (outline.isEmpty())
        return;

    g.setColour (colour);
    g.fillPath (outline);
}
