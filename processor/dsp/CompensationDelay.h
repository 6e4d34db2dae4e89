#pragma once

#include <juce_dsp/juce_dsp.h>

#include <vector>

// Integer delay line for channels 0 and 1 that keeps the dry and bypass paths
// aligned with the oversampling latency. The ring holds one second once
// prepared; a delay change takes effect at the next popped sample.
class CompensationDelay
{
public:
    explicit CompensationDelay (int capacityInSamples);

    // Ring length := one second at the process spec's rate; positions reset, ring
    // cleared. Delays keep their values (clamped to the new ring).
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset() noexcept;

    // channel -1 sets both channels. Negative (or NaN) delays become 0,
    // longer ones ring length - 1.
    void setDelay (double delayInSamples, int channel = -1) noexcept;

    void pushSample (int channel, double x) noexcept;
    // With delay >= 0 the channel's delay is set first.
    double popSample (int channel, double delayInSamples = -1.0) noexcept;
    double peekSample (int channel) const noexcept;

    // Channels 0 and 1 are delayed; further channels pass unchanged.
    void process (juce::AudioBuffer<double>& block) noexcept;

    double getDelay (int channel) const noexcept { return channel == 1 ? delay1 : delay0; }
    int getRingLength() const noexcept { return ringLength; }
    double getSampleRate() const noexcept { return sampleRate; }

private:
    bool isUsable (int channel) const noexcept
    {
        return channel >= 0 && channel < ring.getNumChannels() && (size_t) channel < writePos.size();
    }
    int integerDelay (int channel) const noexcept { return channel == 1 ? delayInt1 : delayInt0; }
    // Positions and delays both stay below the ring length, so one subtraction wraps.
    int wrap (int index) const noexcept { return index >= ringLength ? index - ringLength : index; }
    void setChannelDelay (int channel, double d) noexcept;

    double sampleRate = 44100.0;
    juce::AudioBuffer<double> ring;
    std::vector<int> writePos, readPos;
    double delay0 = 0.0, delay1 = 0.0;
    int delayInt0 = 0, delayInt1 = 0;
    int ringLength;

    JUCE_DECLARE_NON_COPYABLE (CompensationDelay)
};
