#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

// The processor's twelve level meters: RMS with hold, peak with hold and fast
// RMS, for the input and the output, left and right, all in dB.
//
// Threading. The audio thread only measures: for every block it computes one
// RMS and one peak level per channel and pushes them, as one small frame,
// into a lock-free single-producer single-consumer ring. The message thread
// alone owns the smoothers and the release flags: before every tick, release,
// reset and read it drains the ring and replays the frames in block order
// through the hold and fast rules. A replay sees exactly the sequence of
// states that applying the rules in the block itself would have produced,
// because nothing but the message thread ever changes a smoother, so the
// ballistics are unchanged while no reader can catch a half-updated smoother
// and the block path never waits.
//
// The hold timers are restarted by the replay, on the message thread (JUCE's
// timer calls lock and may allocate); each frame carries the time of its
// block, so the restart is shortened by the time the frame spent in the ring
// and the hold still ends 1000 ms after the block that rose. Both times come
// from one millisecond clock (JUCE's counter; a test sets one that it moves by
// hand), held in an atomic that the audio thread only loads.
//
// A reset (prepare) is a request as well: it may come from the host's thread,
// and the message thread applies it in order with the frames of the blocks
// around it.
class MeterBank
{
public:
    enum class Side { input, output };

    static constexpr float silenceDb = -100.0f;  // level of silence; the fast meters' floor
    static constexpr int holdTimeMs = 1000;       // hold before a channel's hold meters may fall
    static constexpr int ringFrames = 2048;       // pending blocks between two drains

    MeterBank();

    //==============================================================================
    // Audio thread (or whichever thread processes; never two at once).

    // Measures the block before the chain: the levels of channels 0 and 1.
    // mainChannels is the main input bus's channel count, totalInputChannels
    // the processor's total input channel count.
    void measureInput (const juce::AudioBuffer<double>& block, int mainChannels, int totalInputChannels) noexcept;
    // Measures the processed block.
    void measureOutput (const juce::AudioBuffer<double>& block, int mainChannels, int totalInputChannels) noexcept;
    // A block of no samples: every meter drops to the floor at once.
    void dropToFloor() noexcept;

    // Any thread that constructs or prepares the processor: ramp lengths for the
    // sample rate and every meter at the floor. Applied by the message thread
    // at its next drain.
    void requestReset (double sampleRate) noexcept;

    using Clock = juce::uint32 (*)() noexcept;
    void setClock (Clock newClock) noexcept;

    //==============================================================================
    // Message thread.

    // Meter tick: every smoother skips 100 ms worth of samples.
    void tick();
    // The hold time of a channel (0 left, 1 right) ran out. Returns false when
    // the pending blocks held a newer rise of that channel, which restarted its
    // hold instead.
    bool release (int channel);

    // The current values of the peak-hold and fast meters of one side: the mean
    // of left and right when the layout has more than one channel, else left.
    float getPeakLevel (Side side, int mainChannels);
    float getFastLevel (Side side, int totalInputChannels);

    // Called by the replay when a channel rose: (channel, ms until its hold ends).
    std::function<void (int channel, int delayMs)> onHoldRestart;

    //==============================================================================
    // The meters themselves. Read them on the message thread only, after
    // drain() (the getters and timers drain on their own).
    void drain();

    const float meterFloor = -60.0f;  // reset level, and where the hold meters fall to

    juce::SmoothedValue<double> rmsHoldInL, rmsHoldInR, rmsHoldOutL, rmsHoldOutR;
    juce::SmoothedValue<double> peakHoldInL, peakHoldInR, peakHoldOutL, peakHoldOutR;
    juce::SmoothedValue<double> fastInL, fastInR, fastOutL, fastOutR;

    std::atomic<bool> releaseLeft { false }, releaseRight { false };

    // Samples of ramp per tick of 50 ms: 100 ms at the last reset's rate.
    int samplesPerTick() const noexcept { return tickSamples; }

private:
    enum class Kind : juce::uint8 { input, output, floor };

    struct Frame
    {
        Kind kind = Kind::floor;
        juce::int8 mainChannels = 0, totalInputs = 0;
        float rms[2] { silenceDb, silenceDb };
        float peak[2] { silenceDb, silenceDb };
        juce::uint32 timeMs = 0;
        juce::uint32 resetSerial = 0;
    };

    void measure (Kind kind, const juce::AudioBuffer<double>& block, int mainChannels, int totalInputChannels) noexcept;
    void push (const Frame& frame) noexcept;
    void flushPending() noexcept;

    void replay (const Frame& frame);
    void applyReset (double sampleRate);
    void setAllToFloor();
    void updateHoldMeter (juce::SmoothedValue<double>& m, float level, int channel, juce::uint32 timeMs);
    static void updateFastMeter (juce::SmoothedValue<double>& m, float level);
    float holdLevel (const float* levels, int channel, int mainChannels) const noexcept;
    std::atomic<bool>& releaseFlag (int channel) noexcept { return channel == 0 ? releaseLeft : releaseRight; }
    std::array<juce::SmoothedValue<double>*, 12> all() noexcept;

    // Ring of frames from the audio thread to the message thread.
    juce::AbstractFifo ring { ringFrames };
    std::vector<Frame> frames;

    // Producer side: frames that found the ring full wait here, merged by kind
    // (maximum levels), until there is room again.
    std::array<Frame, 3> pending {};
    int numPending = 0;

    // Reset requests.
    std::atomic<juce::uint32> resetSerial { 0 };
    std::atomic<double> resetRate { 44100.0 };

    // Consumer side.
    juce::uint32 appliedResetSerial = 0;
    double meterRate = 44100.0;
    int tickSamples = 0;
    bool rose[2] { false, false };
    juce::uint32 latestRiseMs[2] { 0, 0 };
    std::atomic<Clock> clock { &juce::Time::getMillisecondCounter };

    JUCE_DECLARE_NON_COPYABLE (MeterBank)
};
