#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include "SingleChannelSampleFifo.h"

#include <memory>
#include <vector>

// One channel of the spectrum analyser. It keeps the newest 2048 samples of
// its sample queue, turns them into a windowed 2048-point spectrum in dB each
// time a block arrives, smooths that spectrum across frequency and in time,
// and draws it as a path on a logarithmic frequency axis (1 Hz at the left,
// half the sample rate at the right; -3 dB at the top edge and the floor
// 10 pixels below the bottom edge).
//
// Finished frames and paths wait in two FIFOs of 2048 slots (at most 2047
// filled); an item that finds its FIFO full is dropped. Everything runs on
// the message thread.
class SpectrumEngine
{
public:
    using Queue = SingleChannelSampleFifo<juce::AudioBuffer<float>>;

    static constexpr int defaultFftOrder = 11;
    static constexpr int fifoSlots = 2048;
    static constexpr float defaultLowestFrequency = 1.0f;

    explicit SpectrumEngine (Queue* queueToDrain);

    void initWindow();

    // Moves the window along by the block's length and appends the block.
    void appendToWindow (const juce::AudioBuffer<float>& block);

    // Transforms the window into one frame of dB values (bins 0 to N/2 - 1;
    // the rest of the 2N values as the transform left them) and queues it.
    void computeFrame (float floorDb);

    // Smooths a frame across frequency and in time and queues its path.
    void buildPath (std::vector<float>& frame, juce::Rectangle<float> bounds, int fftSize, float binWidth,
                    float floorDb, int sampleRate);

    // Sets up the time smoothers when needed and gives each its new target.
    void prepareBins (std::vector<float>& frame);

    // Copies the oldest waiting frame (or path) and frees its slot; false when
    // none waits.
    bool pullFrame (std::vector<float>& destination);
    bool pullPath (juce::Path& destination);
    int getNumFramesReady() const noexcept { return frameFifo.getNumReady(); }
    int getNumPathsReady() const noexcept { return pathFifo.getNumReady(); }

    // Takes every waiting path; the newest becomes the current one.
    void takeNewestPath();
    // Counts the changes of the current path, so that what is drawn from it
    // is rebuilt only when it changed.
    juce::uint32 getCurrentPathVersion() const noexcept { return currentPathVersion; }

    Queue* getSourceQueue() const noexcept { return sourceQueue; }
    int getFftOrder() const noexcept { return fftOrder; }
    int getFftSize() const noexcept { return 1 << fftOrder; }
    const juce::AudioBuffer<float>& getWindowBuffer() const noexcept { return windowBuffer; }
    const std::vector<juce::SmoothedValue<float>>& getBinSmoothers() const noexcept { return binSmoothers; }
    int getPathSampleRate() const noexcept { return pathSampleRate; }
    int getSmootherSampleRate() const noexcept { return smootherSampleRate; }
    float getLowestFrequency() const noexcept { return lowestFrequency; }
    const juce::Path& getCurrentPath() const noexcept { return currentPath; }

    // The analysis window applied to a buffer of N values.
    void applyWindow (float* samples) const noexcept;

private:
    juce::AudioBuffer<float> windowBuffer;
    Queue* sourceQueue = nullptr;
    int fftOrder = defaultFftOrder;
    std::vector<float> fftData;
    std::unique_ptr<juce::dsp::FFT> forwardFft;
    std::unique_ptr<juce::dsp::WindowingFunction<float>> analysisWindow;
    std::vector<std::vector<float>> frameSlots;
    juce::AbstractFifo frameFifo { fifoSlots };
    std::vector<juce::SmoothedValue<float>> binSmoothers;
    int pathSampleRate = 44100;
    int smootherSampleRate = 22050;
    std::vector<juce::Path> pathSlots;
    juce::AbstractFifo pathFifo { fifoSlots };
    float lowestFrequency = defaultLowestFrequency;
    juce::Path currentPath;
    juce::uint32 currentPathVersion = 0;

    juce::Path pathBeingBuilt;  // reused for every path, so its storage stays

    // The x of each bin on the path's log axis (bin 0 at 0), for the axis
    // it was worked out for.
    const std::vector<float>& getBinColumns (int numBins, float binWidth, float nyquist, float width);
    std::vector<float> binColumns;
    float columnsBinWidth = 0.0f, columnsNyquist = 0.0f, columnsWidth = 0.0f, columnsLowestFrequency = 0.0f;

    static void restartWhenEmpty (juce::AbstractFifo& fifo) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumEngine)
};
