#include "IRProcessor.h"

#include <cmath>

IRProcessor::IRProcessor (int requestHoldMilliseconds, Clock clockToUse)
    : requestHoldMs (juce::jmax (1, requestHoldMilliseconds)),
      clock (clockToUse != nullptr ? clockToUse : &juce::Time::getMillisecondCounter)
{
}

IRProcessor::~IRProcessor()
{
    stopTimer();
}

void IRProcessor::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    const juce::ScopedLock sl (lock);

    spec = newSpec;
    workBuffer.setSize ((int) spec.numChannels, fftSize);
    fftInput.resize ((size_t) fftSize);
    fftOutput.resize ((size_t) fftSize);

    // The chain has been (or is being) prepared again: measure it afresh.
    resultValid = false;
    resultPending = false;
    magnitudesCurrent = false;
}

void IRProcessor::setProcessingCallback (ProcessingCallback callback)
{
    const juce::ScopedLock sl (lock);
    processingCallback = std::move (callback);
}

bool IRProcessor::isReady() const
{
    const juce::ScopedLock sl (lock);
    return spec.numChannels != 0
        && ! juce::exactlyEqual (spec.sampleRate, 0.0)  // a NaN rate counts as set
        && spec.maximumBlockSize != 0
        && workBuffer.getNumSamples() != 0
        && workBuffer.getNumChannels() != 0;
}

//==============================================================================
void IRProcessor::measure()
{
    const juce::ScopedLock sl (lock);

    // A request from another thread could not start the timer itself.
    if (measureRequested.load() && ! isTimerRunning())
        startRequestTimer();

    if (resultPending)
        return;  // the last result has not been read yet
    if (resultValid && ! measureRequested.load())
        return;  // nothing changed since the response settled

    if (processingCallback == nullptr || workBuffer.getNumChannels() == 0 || workBuffer.getNumSamples() < fftSize)
        return;

    for (int c = 0; c < workBuffer.getNumChannels(); ++c)
    {
        auto* x = workBuffer.getWritePointer (c);
        juce::FloatVectorOperations::clear (x, fftSize);
        x[0] = 1.0;
    }

    processingCallback (workBuffer);

    const auto* response = workBuffer.getReadPointer (0);
    for (int j = 0; j < fftSize; ++j)
        fftInput[(size_t) j] = { static_cast<float> (response[j]), 0.0f };

    fft.perform (fftInput.data(), fftOutput.data(), false);
    magnitudesCurrent = false;

    resultPending = true;
    resultValid = true;
}

std::vector<double> IRProcessor::getMagnitudes()
{
    const juce::ScopedLock sl (lock);

    resultPending = false;

    // The graph reads the result every 50 ms and it mostly stands still:
    // the magnitudes are worked out once for each new transform.
    if (! magnitudesCurrent)
    {
        magnitudes.resize (fftOutput.size() / 2);
        for (size_t k = 0; k < magnitudes.size(); ++k)
            magnitudes[k] = std::hypot ((double) fftOutput[k].real(), (double) fftOutput[k].imag());
        magnitudesCurrent = true;
    }
    return magnitudes;
}

//==============================================================================
void IRProcessor::requestMeasurement() noexcept
{
    lastRequestMs.store (clock());
    requestCount.fetch_add (1);
    measureRequested.store (true);
}

void IRProcessor::startRequestTimer()
{
    const auto age = (juce::int64) (juce::uint32) (clock() - lastRequestMs.load());
    startTimer ((int) juce::jlimit ((juce::int64) 1, (juce::int64) requestHoldMs, requestHoldMs - age));
}

void IRProcessor::timerCallback()
{
    const auto count = requestCount.load();
    const auto age = (juce::int64) (juce::uint32) (clock() - lastRequestMs.load());

    if (measureRequested.load() && age < requestHoldMs)
    {
        // A change came in since this timer was started: hold until 1000 ms after it.
        startRequestTimer();
        return;
    }

    measureRequested.store (false);
    if (requestCount.load() != count)
        measureRequested.store (true);  // a request raced with the clear

    if (getTimerInterval() != requestHoldMs)
        startTimer (requestHoldMs);
}
