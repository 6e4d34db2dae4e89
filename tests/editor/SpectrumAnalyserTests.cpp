/*
 * Checks the spectrum analyser in two layers: first SpectrumEngine alone, built on a null queue
 * and fed by hand, then SpectAnalyserComponent on top of a real PluginProcessor. The engine tests
 * follow audio blocks into a sliding window, on to a frame of decibel values in a fifo, and then
 * to a path that takeNewestPath makes current. The component tests put audio in the processor's
 * queues and call timerCallback directly, which runs that chain in one go, then look at the path
 * or at a painted image. Expected positions and levels are worked out from the constants below, so
 * these must agree with the engine's own settings.
 */
#include "Identifiers.h"
#include "PluginProcessor.h"
#include "SpectAnalyserComponent.h"
#include "SpectrumEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using Queue = SpectrumEngine::Queue;

// Two to the power of the engine's FFT order, 11. The bin arithmetic in these tests goes wrong if
// the two drift apart.
constexpr int fftSize = 2048;
// A quarter of fftSize, so four blocks fill the analysis window exactly.
constexpr int blockLength = 512;
constexpr double sampleRate = 44100.0;
constexpr float floorDb = -90.0f;

// A full-scale sine at the centre of the given bin.
juce::AudioBuffer<float> makeSine (int numSamples, int bin, int startSample = 0)
{
    juce::AudioBuffer<float> buffer (1, numSamples);
    for (int i = 0; i < numSamples; ++i)
        buffer.setSample (0, i, (float) std::sin (juce::MathConstants<double>::twoPi * bin * (startSample + i) / fftSize));
    return buffer;
}

// Feeds the engine block by block and returns its last frame.
std::vector<float> frameAfter (SpectrumEngine& engine, const juce::AudioBuffer<float>& signal)
{
    // Samples after the last whole block are ignored. Frames are pulled only once all blocks are
    // in, and a full fifo drops new frames, so a signal with more blocks than the fifo holds would
    // give an older frame than the last.
    std::vector<float> frame;
    for (int start = 0; start + blockLength <= signal.getNumSamples(); start += blockLength)
    {
        juce::AudioBuffer<float> block (1, blockLength);
        block.copyFrom (0, 0, signal, 0, start, blockLength);
        engine.appendToWindow (block);
        engine.computeFrame (floorDb);
    }
    // The pull that finds the fifo empty ends the loop, and frame then still holds the newest one
    // pulled.
    while (engine.pullFrame (frame)) {}
    return frame;
}

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}

// The x of a bin on the logarithmic axis, where 1 Hz is at 0 and Nyquist at width, cut down to a
// whole pixel. The bin must be at least 1, because bin 0 is 0 Hz and has no logarithm.
float expectedX (int bin, float width, double rate = sampleRate)
{
    return std::floor (std::log10 ((float) bin * (float) (rate / fftSize)) / std::log10 ((float) rate * 0.5f) * width);
}

//==============================================================================
TEST (SpectrumEngine, WindowIsNormalisedBlackmanHarris)
{
    SpectrumEngine engine (nullptr);
    EXPECT_EQ (engine.getFftOrder(), 11);
    EXPECT_EQ (engine.getWindowBuffer().getNumChannels(), 1);
    EXPECT_EQ (engine.getWindowBuffer().getNumSamples(), fftSize);
    EXPECT_FLOAT_EQ (engine.getLowestFrequency(), 1.0f);
    EXPECT_TRUE (engine.getCurrentPath().isEmpty());

    // Windowing a run of ones leaves the window's own coefficients in the buffer.
    std::vector<float> w ((size_t) fftSize, 1.0f);
    engine.applyWindow (w.data());

    double sum = 0.0, raw = 0.0;
    for (int i = 0; i < fftSize; ++i)
    {
        sum += w[(size_t) i];
        // Dividing by fftSize - 1 makes the window symmetric, with equal first and last samples.
        // Its true peak falls between samples 1023 and 1024.
        const double x = juce::MathConstants<double>::twoPi * i / (fftSize - 1);
        raw += 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2 * x) - 0.01168 * std::cos (3 * x);
    }
    EXPECT_NEAR (sum / fftSize, 1.0, 1e-4);
    // The gain that brings the window's mean to 1, here about 2.79. The four coefficients add up
    // to 1 at the peak when their signs are dropped, so the scaled peak is the gain itself.
    const double scale = fftSize / raw;
    EXPECT_NEAR (w[0], (0.35875 - 0.48829 + 0.14128 - 0.01168) * scale, 1e-6);
    EXPECT_NEAR (w[fftSize / 2], scale, 1e-3 * scale);  // the window's peak sits in the middle
}

TEST (SpectrumEngine, WindowSlidesByEachBlock)
{
    SpectrumEngine engine (nullptr);
    juce::AudioBuffer<float> block (1, blockLength);
    // Five blocks go into a window with room for four, so block 1 must drop out: the window runs
    // from 2000 at its first sample to 5511 at its last.
    for (int b = 1; b <= 5; ++b)
    {
        for (int i = 0; i < blockLength; ++i)
            block.setSample (0, i, (float) (b * 1000 + i));
        engine.appendToWindow (block);
    }

    // The newest four blocks, oldest first.
    const auto& window = engine.getWindowBuffer();
    for (int b = 0; b < 4; ++b)
    {
        EXPECT_FLOAT_EQ (window.getSample (0, b * blockLength), (float) ((b + 2) * 1000));
        EXPECT_FLOAT_EQ (window.getSample (0, b * blockLength + blockLength - 1), (float) ((b + 2) * 1000 + 511));
    }
}

TEST (SpectrumEngine, FullScaleSineAtBinCentreReadsZeroDecibels)
{
    SpectrumEngine engine (nullptr);
    const int bin = 100;
    const auto frame = frameAfter (engine, makeSine (fftSize, bin));
    // A frame is twice the FFT size, but just its first fftSize / 2 values are read as bins here.
    ASSERT_EQ (frame.size(), (size_t) (2 * fftSize));

    EXPECT_NEAR (frame[bin], 0.0f, 0.05f);
    const auto peak = std::max_element (frame.begin(), frame.begin() + fftSize / 2);
    EXPECT_EQ (peak - frame.begin(), bin);
    // Blackman-Harris keeps leakage low a few bins away.
    EXPECT_LT (frame[bin + 6], -85.0f);
    // Six bins clear the window's main lobe, which reaches four bins to either side, so this reads
    // side lobes alone.
    EXPECT_LT (frame[bin - 6], -85.0f);
}

TEST (SpectrumEngine, SilenceAndBadSamplesSitAtTheFloor)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float value : { 0.0f, nan, inf })
    {
        SpectrumEngine engine (nullptr);
        juce::AudioBuffer<float> signal (1, fftSize);
        signal.clear();
        signal.setSample (0, 700, value);
        const auto frame = frameAfter (engine, signal);
        // One NaN or infinite sample would spread through the transform to all bins, so the whole
        // range is checked and not just a few.
        for (int i = 0; i < fftSize / 2; ++i)
            ASSERT_FLOAT_EQ (frame[(size_t) i], floorDb) << "value " << value << ", bin " << i;
    }
}

TEST (SpectrumEngine, FullFrameFifoDropsNewFrames)
{
    SpectrumEngine engine (nullptr);
    for (int i = 0; i < SpectrumEngine::fifoSlots + 5; ++i)
        engine.computeFrame (floorDb);
    // One slot stays free to tell a full fifo from an empty one, so it holds fifoSlots - 1 frames.
    EXPECT_EQ (engine.getNumFramesReady(), SpectrumEngine::fifoSlots - 1);

    std::vector<float> frame;
    // Pulling one frame makes room for exactly one more.
    EXPECT_TRUE (engine.pullFrame (frame));
    engine.computeFrame (floorDb);
    EXPECT_EQ (engine.getNumFramesReady(), SpectrumEngine::fifoSlots - 1);
}

// Two frames of a constant level from the floor: the first moves one ramp
// step, the second skips 1000 (500 is for falling) times rate / 44100 more.
struct RiseCase
{
    int rate;
    int stepsAfterTwoFrames;
};

TEST (SpectrumEngine, BinsRiseAlongTheirRampByTheRatesMultiple)
{
    // The multiple is a whole-number division: 48000 / 44100 gives 1, 96000 gives 2 and 22050
    // gives 0. Two frames take one step each plus the skip, so 44100 gives 1 + 1000 + 1 = 1002 and
    // 22050 gives just 2.
    const RiseCase cases[] = { { 44100, 1002 }, { 48000, 1002 }, { 96000, 2002 }, { 192000, 4002 }, { 22050, 2 } };
    for (const auto& c : cases)
    {
        SpectrumEngine engine (nullptr);
        // The ramp lasts 0.2 seconds, which is 8820 steps at 44100.
        const int rampSteps = (int) std::floor (0.2 * c.rate);
        const float target = -30.0f;
        const float binWidth = (float) c.rate / fftSize;
        std::vector<float> frame;
        for (int n = 0; n < 2; ++n)
        {
            // buildPath writes the smoothed levels back into the frame, so the target has to be
            // filled in again before the second call.
            frame.assign ((size_t) (2 * fftSize), target);
            engine.buildPath (frame, { 0.0f, 0.0f, 400.0f, 200.0f }, fftSize, binWidth, floorDb, c.rate);
        }
        EXPECT_EQ (engine.getSmootherSampleRate(), c.rate);
        ASSERT_EQ (engine.getBinSmoothers().size(), frame.size());
        // At 44100 this is -90 + 1002 * 60 / 8820, about -83.2 dB.
        const float expected = floorDb + (float) c.stepsAfterTwoFrames * (target - floorDb) / (float) rampSteps;
        EXPECT_NEAR (frame[10], expected, 1e-3f) << c.rate;
    }
}

TEST (SpectrumEngine, PathSpansTheLogAxisFromOneHertzToNyquist)
{
    SpectrumEngine engine (nullptr);
    const float width = 500.0f, height = 200.0f;
    std::vector<float> frame ((size_t) (2 * fftSize), floorDb);
    engine.buildPath (frame, { 0.0f, 0.0f, width, height }, fftSize, (float) (sampleRate / fftSize), floorDb,
                      (int) sampleRate);
    // A built path waits in a fifo; getCurrentPath shows it only after this call.
    engine.takeNewestPath();

    const auto points = pointsOf (engine.getCurrentPath());
    ASSERT_EQ (points.size(), (size_t) (fftSize / 2));
    EXPECT_EQ (points[0], juce::Point<float> (0.0f, height + 10.0f));  // silence: 10 pixels below the bottom
    EXPECT_FLOAT_EQ (points[1].x, expectedX (1, width));
    // Bin 1 is about 21.5 Hz, and log10 (21.5) / log10 (22050) is about 0.31: nearly a third of
    // the axis lies below the first bin.
    EXPECT_NEAR (points[1].x / width, 0.31f, 0.01f);
    EXPECT_FLOAT_EQ (points.back().x, expectedX (fftSize / 2 - 1, width));
    EXPECT_LT (points.back().x, width);
    for (const auto& p : points)
        ASSERT_FLOAT_EQ (p.y, height + 10.0f);
}

TEST (SpectrumEngine, UnusableSampleRateGivesAnEmptyPath)
{
    SpectrumEngine engine (nullptr);
    std::vector<float> frame ((size_t) (2 * fftSize), -10.0f);
    engine.buildPath (frame, { 0.0f, 0.0f, 400.0f, 200.0f }, fftSize, 0.0f, floorDb, 0);
    // A path is queued even when there is nothing to draw, so the reader receives an empty curve.
    EXPECT_EQ (engine.getNumPathsReady(), 1);
    engine.takeNewestPath();
    EXPECT_TRUE (engine.getCurrentPath().isEmpty());
}

//==============================================================================
struct AnalyserFixture : public ::testing::Test
{
    static constexpr int width = 400, height = 200;

    // The processor comes first, because the analyser's engines point at its queues.
    void SetUp() override
    {
        processor = std::make_unique<PluginProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockLength);
        processor->inputQueue.prepare();
        processor->outputQueue.prepare();
        analyser = std::make_unique<SpectAnalyserComponent> (processor.get());
        analyser->setSize (width, height);
    }

    // The analyser goes first, while the queues its engines point at still exist. The order of the
    // two members below gives the same order if they are destroyed without this.
    void TearDown() override
    {
        analyser.reset();
        processor.reset();
    }

    // Queues a sine (or silence) long enough for the curve to settle.
    void feed (Queue& queue, int bin, int numBlocks = 12)
    {
        // One sample more than the whole blocks: 12 blocks make 6145 samples, from which the timer
        // test expects exactly 12 blocks ready.
        auto signal = makeSine (numBlocks * blockLength + 1, bin);
        if (bin == 0)
            signal.clear();
        queue.update (signal);
    }

    void setBypass (bool on)
    {
        auto* parameter = processor->apvts.getParameter (ids::bypass);
        parameter->setValueNotifyingHost (on ? 1.0f : 0.0f);
    }

    juce::Image render()
    {
        // The image starts fully transparent, so a pixel with any alpha was drawn by paint.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        analyser->paint (g);
        return image;
    }

    static int filledPixels (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    }

    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<SpectAnalyserComponent> analyser;
};

TEST_F (AnalyserFixture, StartsHiddenOnItsOwnTimerAndLetsClicksThrough)
{
    EXPECT_TRUE (analyser->isInputHidden());
    EXPECT_TRUE (analyser->isOutputHidden());
    EXPECT_TRUE (analyser->isTimerRunning());
    EXPECT_EQ (analyser->getTimerInterval(), 10);
    EXPECT_FALSE (analyser->isOpaque());
    // Both start at the opposite of what is expected, so the checks fail if the call leaves them
    // alone.
    bool self = true, children = false;
    analyser->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
    EXPECT_EQ (analyser->getInputEngine().getSourceQueue(), &processor->inputQueue);
    EXPECT_EQ (analyser->getOutputEngine().getSourceQueue(), &processor->outputQueue);
}

TEST_F (AnalyserFixture, TimerDrainsTheQueuesAndPeaksAtTheSine)
{
    const int bin = 120;
    feed (processor->inputQueue, bin);
    ASSERT_EQ (processor->inputQueue.getNumBlocksReady(), 12);

    analyser->timerCallback();
    EXPECT_EQ (processor->inputQueue.getNumBlocksReady(), 0);
    EXPECT_EQ (analyser->getInputEngine().getNumFramesReady(), 0);
    EXPECT_EQ (analyser->getInputEngine().getNumPathsReady(), 0);
    EXPECT_TRUE (analyser->getOutputEngine().getCurrentPath().isEmpty());  // nothing queued there

    const auto points = pointsOf (analyser->getInputEngine().getCurrentPath());
    ASSERT_EQ (points.size(), (size_t) (fftSize / 2));
    const auto top = std::min_element (points.begin(), points.end(),
                                       [] (auto a, auto b) { return a.y < b.y; });
    // The highest point lies at the sine's bin (or the next, after smoothing
    // across frequency) and well above the floor.
    EXPECT_GE (top->x, expectedX (bin - 2, (float) width));
    // The range is narrow: at this width bins 118 and 122 fall on pixels 313 and 314.
    EXPECT_LE (top->x, expectedX (bin + 2, (float) width));
    // Turns y back into decibels: y = 210 is -90 dB and y = 0 is -3 dB, so a 0 dB peak lies about
    // 7 pixels above the top edge.
    const float levelDb = -90.0f + ((float) height + 10.0f - top->y) * 87.0f / ((float) height + 10.0f);
    EXPECT_GT (levelDb, -20.0f);
    EXPECT_LT (levelDb, 0.5f);
}

struct ShowCase
{
    bool inputHidden, playing, bypass, drawn;
};

TEST_F (AnalyserFixture, CurvesAreDrawnOnlyWhilePlayingUnbypassedAndShown)
{
    feed (processor->inputQueue, 60);
    analyser->timerCallback();

    // The first case meets all the conditions, and each of the others breaks just one. The output
    // curve stays hidden throughout, so any pixel comes from the input.
    const ShowCase cases[] = { { false, true, false, true }, { true, true, false, false },
                               { false, false, false, false }, { false, true, true, false } };
    for (const auto& c : cases)
    {
        analyser->setInputHidden (c.inputHidden);
        processor->isPlaying = c.playing;
        setBypass (c.bypass);
        EXPECT_EQ (filledPixels (render()) > 0, c.drawn)
            << c.inputHidden << c.playing << c.bypass;
    }
    setBypass (false);
}

TEST_F (AnalyserFixture, OutputIsCyanOverYellowInputAndSilenceStaysOutOfSight)
{
    processor->isPlaying = true;
    analyser->setInputHidden (false);
    analyser->setOutputHidden (false);

    // Silence: every bin sits below the bottom edge.
    feed (processor->inputQueue, 0);
    feed (processor->outputQueue, 0);
    analyser->timerCallback();
    // The silent curve does exist, so the empty picture comes from its position and not from a
    // missing path.
    EXPECT_FALSE (analyser->getInputEngine().getCurrentPath().isEmpty());
    EXPECT_EQ (filledPixels (render()), 0);

    // A low bin: its neighbours lie pixels apart, so the fill has width.
    const int bin = 4;
    feed (processor->inputQueue, bin, 20);
    feed (processor->outputQueue, bin, 20);
    analyser->timerCallback();

    const auto image = render();
    // Halfway between the bins at 178 and 187, plus the 2 pixels by which paint shifts the curves
    // to the right: x = 184.
    const int x = (int) ((expectedX (bin, (float) width) + expectedX (bin + 1, (float) width)) / 2) + (int) (0.005f * width);
    const auto pixel = image.getPixelAt (x, height - 2);
    // overlaidWith puts its argument on top, so the colour it is called on is the one underneath.
    const auto yellowOverCyan = SpectAnalyserComponent::outputColour().overlaidWith (SpectAnalyserComponent::inputColour());
    const auto cyanOverYellow = SpectAnalyserComponent::inputColour().overlaidWith (SpectAnalyserComponent::outputColour());
    EXPECT_NEAR (pixel.getAlpha(), cyanOverYellow.getAlpha(), 2);
    EXPECT_NEAR (pixel.getRed(), cyanOverYellow.getRed(), 3);
    EXPECT_NEAR (pixel.getGreen(), cyanOverYellow.getGreen(), 3);
    EXPECT_NEAR (pixel.getBlue(), cyanOverYellow.getBlue(), 3);
    // Red tells the two orders apart, since yellow is rich in it and cyan is not.
    EXPECT_GT (std::abs (pixel.getRed() - yellowOverCyan.getRed()), 20);
}
} // namespace
