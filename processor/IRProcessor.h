#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <vector>

// Measures the frequency response of a signal chain: a unit impulse through
// the chain (via the processing callback), then an 8192-point forward FFT.
// getMagnitudes() gives the linear gain at bin k, k x sample rate / 8192, for
// the lower half of the spectrum.
//
// When a measurement runs. A parameter change sets measureRequested, which
// stays set until this component's timer ticks 1000 ms after the latest
// change; the filters of the chain glide and settle within that time.
// measure() works while the flag is set, and once after every prepare (so a
// graph opened later still finds a valid response); otherwise the last result
// stands. resultPending is set by each measurement and cleared by the read of
// its result, so a chain is never measured faster than the graph reads it.
//
// Threads. measure(), getMagnitudes() and the timer run on the message
// thread; prepare() may run on the host's thread and shares a lock with
// them (the owner holds the same lock while it prepares the measured chain).
// requestMeasurement() may come from any thread, the audio thread included:
// it only stores atomics (JUCE's timer calls lock), and the timer, started by
// measure() when needed, re-arms itself until 1000 ms have passed since the
// latest request. Those milliseconds are read from the clock given at
// construction (JUCE's millisecond counter; a test gives one it moves by
// hand), on whichever thread makes the request.
class IRProcessor : public juce::Component,
                    public juce::Timer
{
public:
    using ProcessingCallback = std::function<void (juce::AudioBuffer<double>&)>;

    static constexpr int fftOrder = 13;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int defaultRequestHoldMs = 1000;

    using Clock = juce::uint32 (*)() noexcept;

    // requestHoldMilliseconds: how long measureRequested stays set after the latest change.
    explicit IRProcessor (int requestHoldMilliseconds = defaultRequestHoldMs,
                          Clock clockToUse = &juce::Time::getMillisecondCounter);
    ~IRProcessor() override;

    void prepare (const juce::dsp::ProcessSpec& newSpec);
    void setProcessingCallback (ProcessingCallback callback);
    bool isReady() const;

    void measure();
    std::vector<double> getMagnitudes();

    void requestMeasurement() noexcept;
    bool isMeasurementRequested() const noexcept { return measureRequested.load(); }

    void timerCallback() override;

    // Held by the owner around preparing the chain that the callback runs.
    const juce::CriticalSection& getMeasurementLock() const noexcept { return lock; }

private:
    void startRequestTimer();

    ProcessingCallback processingCallback;
    bool resultPending = false;
    std::atomic<bool> measureRequested { false };
    juce::AudioBuffer<double> workBuffer;
    std::vector<juce::dsp::Complex<float>> fftInput, fftOutput;
    juce::dsp::FFT fft { fftOrder };
    juce::dsp::ProcessSpec spec { 44100.0, 256, 1 };

    const int requestHoldMs;
    const Clock clock;
    bool resultValid = false;  // a measurement has run since the last prepare
    std::vector<double> magnitudes;  // of fftOutput, while magnitudesCurrent
    bool magnitudesCurrent = false;
    std::atomic<juce::uint32> lastRequestMs { 0 };
    std::atomic<juce::uint32> requestCount { 0 };
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IRProcessor)
};
