/*
 * Turns audio blocks into level frames on the measuring side and replays them in order into twelve
 * smoothed meters on the message thread. measure() and dropToFloor() push frames through a ring;
 * drain() takes them out, and tick(), release() and the level getters all call it first, so they
 * work on the latest levels. Hold meters stay at a maximum until their channel is released, while
 * fast meters fall at once. A reset travels as a serial number stamped on each frame, which
 * separates levels measured before it from those after.
 */
#include "MeterBank.h"

#include <cmath>

namespace
{
// Ramp lengths in seconds. The fast meters' length and the tick's 100 ms are
// single-precision constants used at their nearest float value.
constexpr double rmsHoldRampSeconds = 2.0;
constexpr double peakHoldRampSeconds = 4.0;
constexpr double fastRampSeconds = (double) 0.4f;
constexpr double tickSeconds = (double) 0.1f;

// 20 log10 of a linear level, floored at silence and rounded to float. A
// level that is not finite (NaN or infinite audio) reads as silence so that
// the meters stay finite.
float toDecibels (double linear) noexcept
{
    // Written as a negated comparison so that NaN fails it as well as zero and negative levels. A
    // level of 0.5 gives about -6.02 dB.
    if (! (linear > 0.0) || ! std::isfinite (linear))
        return MeterBank::silenceDb;

    return (float) juce::jmax (20.0 * std::log10 (linear), (double) MeterBank::silenceDb);
}

bool isNewer (juce::uint32 serial, juce::uint32 than) noexcept
{
    // The signed difference survives wrap-around: serial 0 against 0xffffffff gives 1, so it
    // counts as newer.
    return (juce::int32) (serial - than) > 0;
}
} // namespace

MeterBank::MeterBank() : frames ((size_t) ringFrames)
{
}

//==============================================================================
void MeterBank::measureInput (const juce::AudioBuffer<double>& block, int mainChannels, int totalInputChannels) noexcept
{
    measure (Kind::input, block, mainChannels, totalInputChannels);
}

void MeterBank::measureOutput (const juce::AudioBuffer<double>& block, int mainChannels, int totalInputChannels) noexcept
{
    measure (Kind::output, block, mainChannels, totalInputChannels);
}

void MeterBank::measure (Kind kind, const juce::AudioBuffer<double>& block, int mainChannels, int totalInputChannels) noexcept
{
    Frame frame;
    frame.kind = kind;
    frame.mainChannels = (juce::int8) juce::jlimit (0, 2, mainChannels);
    frame.totalInputs = (juce::int8) juce::jlimit (0, 2, totalInputChannels);
    frame.timeMs = clock.load (std::memory_order_relaxed)();

    const int n = block.getNumSamples();
    const int channels = juce::jmin (2, block.getNumChannels());

    for (int c = 0; c < channels; ++c)
    {
        // A channel skipped here keeps the levels a new Frame starts with.
        if (n <= 0 || block.hasBeenCleared())
            continue;

        // One pass per channel: the sum of squares and the largest magnitude.
        const auto* x = block.getReadPointer (c);
        double sum = 0.0, peak = 0.0;
        for (int i = 0; i < n; ++i)
        {
            sum += x[i] * x[i];
            peak = juce::jmax (peak, std::abs (x[i]));
        }

        // For the samples 1, 0, 0, 0 the mean square is 0.25, so the RMS is 0.5 or about -6.02 dB,
        // while the peak is 0 dB.
        frame.rms[c] = toDecibels (std::sqrt (sum / (double) n));
        frame.peak[c] = toDecibels (peak);
    }

    push (frame);
}

void MeterBank::dropToFloor() noexcept
{
    Frame frame;
    frame.kind = Kind::floor;
    frame.timeMs = clock.load (std::memory_order_relaxed)();
    push (frame);
}

void MeterBank::push (const Frame& newFrame) noexcept
{
    auto frame = newFrame;
    // Stamped at the time of the push, so that replay() can tell which side of a reset the levels
    // belong to.
    frame.resetSerial = resetSerial.load (std::memory_order_acquire);

    // Writes straight to the ring only when nothing waits; otherwise this frame would overtake
    // older ones.
    if (numPending == 0)
    {
        int start1, size1, start2, size2;
        ring.prepareToWrite (1, start1, size1, start2, size2);
        if (size1 > 0)
        {
            frames[(size_t) start1] = frame;
            ring.finishedWrite (1);
            return;
        }
    }

    // The ring is full (the message thread has not drained for a long time):
    // keep the frame on this side, merged with a waiting frame of its kind, so
    // that no rise gets lost. A floor frame supersedes everything before it.
    if (frame.kind == Kind::floor)
        numPending = 0;

    bool merged = false;
    for (int i = 0; i < numPending && ! merged; ++i)
    {
        auto& p = pending[(size_t) i];
        if (p.kind == frame.kind && p.resetSerial == frame.resetSerial)
        {
            for (int c = 0; c < 2; ++c)
            {
                p.rms[c] = juce::jmax (p.rms[c], frame.rms[c]);
                p.peak[c] = juce::jmax (p.peak[c], frame.peak[c]);
            }
            // Levels keep their maximum, but the channel counts and the time come from the newer
            // frame, so a hold restarted by the merged frame counts from the later time.
            p.mainChannels = frame.mainChannels;
            p.totalInputs = frame.totalInputs;
            p.timeMs = frame.timeMs;
            merged = true;
        }
    }

    if (! merged)
    {
        if (numPending == (int) pending.size())
            numPending = 0;  // only frames older than the latest reset can fill all three
        pending[(size_t) numPending++] = frame;
    }

    flushPending();
}

// Moves waiting frames into the ring, oldest first, until it is full. Frames from before the
// latest reset are discarded, as their levels no longer count. The rest shift to the front: if one
// of three fits, the other two move to places 0 and 1.
void MeterBank::flushPending() noexcept
{
    const auto serial = resetSerial.load (std::memory_order_acquire);
    int done = 0;

    while (done < numPending)
    {
        const auto& p = pending[(size_t) done];
        if (p.resetSerial == serial)
        {
            int start1, size1, start2, size2;
            ring.prepareToWrite (1, start1, size1, start2, size2);
            if (size1 <= 0)
                break;
            frames[(size_t) start1] = p;
            ring.finishedWrite (1);
        }
        ++done;
    }

    for (int i = done; i < numPending; ++i)
        pending[(size_t) (i - done)] = pending[(size_t) i];
    numPending -= done;
}

void MeterBank::requestReset (double sampleRate) noexcept
{
    // The rate must be stored before the serial is raised: a thread that sees the new serial is
    // then sure to see its rate too.
    resetRate.store (sampleRate, std::memory_order_relaxed);
    resetSerial.fetch_add (1, std::memory_order_acq_rel);
}

void MeterBank::setClock (Clock newClock) noexcept
{
    clock.store (newClock != nullptr ? newClock : &juce::Time::getMillisecondCounter, std::memory_order_relaxed);
}

//==============================================================================
void MeterBank::drain()
{
    // Covers the rises of this drain only. The next drain clears them, whichever method calls it,
    // so they are reported through onHoldRestart before this one returns.
    rose[0] = rose[1] = false;

    const int ready = ring.getNumReady();
    if (ready > 0)
    {
        int start1, size1, start2, size2;
        ring.prepareToRead (ready, start1, size1, start2, size2);
        for (int i = 0; i < size1; ++i)
            replay (frames[(size_t) (start1 + i)]);
        for (int i = 0; i < size2; ++i)
            replay (frames[(size_t) (start2 + i)]);
        ring.finishedRead (size1 + size2);
    }

    // Applies a reset that no frame has followed yet; without this the meters would keep their old
    // levels until audio arrived.
    const auto serial = resetSerial.load (std::memory_order_acquire);
    if (serial != appliedResetSerial)
    {
        applyReset (resetRate.load (std::memory_order_relaxed));
        appliedResetSerial = serial;
    }

    if (onHoldRestart != nullptr)
    {
        const auto now = clock.load (std::memory_order_relaxed)();
        for (int c = 0; c < 2; ++c)
        {
            if (! rose[c])
                continue;
            // The unsigned difference stays right when the millisecond counter wraps: now 5 and a
            // rise at 0xfffffffb give 10. The time already waited is taken off the hold, with at
            // least 1 ms left.
            const auto waited = (juce::int64) (juce::uint32) (now - latestRiseMs[c]);
            onHoldRestart (c, (int) juce::jlimit ((juce::int64) 1, (juce::int64) holdTimeMs, holdTimeMs - waited));
        }
    }
}

void MeterBank::replay (const Frame& frame)
{
    if (frame.resetSerial != appliedResetSerial)
    {
        if (! isNewer (frame.resetSerial, appliedResetSerial))
            return;  // measured before a reset that has been applied already

        // The first frame measured after a reset applies it, so its own levels land on meters that
        // have just been cleared.
        applyReset (resetRate.load (std::memory_order_relaxed));
        appliedResetSerial = frame.resetSerial;
    }

    const int C = frame.mainChannels;
    const int inputs = frame.totalInputs;
    // Fast meters go by the number of inputs, hold meters by the main channels. With one input and
    // two main channels, the right fast meter gets silence while the right hold meter still takes
    // its measured level.
    auto fastLevel = [&] (int c) { return c < inputs ? frame.rms[c] : silenceDb; };

    switch (frame.kind)
    {
        case Kind::floor:
            setAllToFloor();
            break;

        case Kind::input:
            updateHoldMeter (rmsHoldInL, holdLevel (frame.rms, 0, C), 0, frame.timeMs);
            updateHoldMeter (peakHoldInL, holdLevel (frame.peak, 0, C), 0, frame.timeMs);
            updateFastMeter (fastInL, fastLevel (0));
            if (C > 1)
            {
                updateHoldMeter (rmsHoldInR, holdLevel (frame.rms, 1, C), 1, frame.timeMs);
                updateHoldMeter (peakHoldInR, holdLevel (frame.peak, 1, C), 1, frame.timeMs);
            }
            if (C == 2)
                updateFastMeter (fastInR, fastLevel (1));
            break;

        case Kind::output:
            updateFastMeter (fastOutL, fastLevel (0));
            if (C == 2)
                updateFastMeter (fastOutR, fastLevel (1));
            updateHoldMeter (rmsHoldOutL, holdLevel (frame.rms, 0, C), 0, frame.timeMs);
            if (C > 1)
                updateHoldMeter (rmsHoldOutR, holdLevel (frame.rms, 1, C), 1, frame.timeMs);
            updateHoldMeter (peakHoldOutL, holdLevel (frame.peak, 0, C), 0, frame.timeMs);
            if (C > 1)
                updateHoldMeter (peakHoldOutR, holdLevel (frame.peak, 1, C), 1, frame.timeMs);
            break;
    }
}

float MeterBank::holdLevel (const float* levels, int channel, int mainChannels) const noexcept
{
    return channel < mainChannels ? levels[channel] : meterFloor;
}

// Hold rule: a new maximum jumps up at once and restarts the channel's hold;
// once the channel is released the meter falls towards the floor.
void MeterBank::updateHoldMeter (juce::SmoothedValue<double>& m, float level, int channel, juce::uint32 timeMs)
{
    if ((double) level > m.getCurrentValue())
    {
        m.setCurrentAndTargetValue (level);
        // The flag belongs to the channel, not the meter: a rise on any hold meter of the channel,
        // input or output, stops the others from starting to fall. One already falling keeps its
        // target and goes on.
        releaseFlag (channel).store (false);
        rose[channel] = true;
        latestRiseMs[channel] = timeMs;
    }
    else if (releaseFlag (channel).load())
    {
        // Repeating this for each frame does not restart the ramp, because SmoothedValue ignores a
        // target it already has.
        m.setTargetValue (meterFloor);
    }
}

// Fast rule: up at once, down along the ramp towards the present level.
void MeterBank::updateFastMeter (juce::SmoothedValue<double>& m, float level)
{
    // From -10 dB with a steady level of -30 dB, one tick covers a quarter of the ramp and reaches
    // -15 dB.
    if (m.getCurrentValue() > (double) level)
        m.setTargetValue (level);
    else
        m.setCurrentAndTargetValue (level);
}

void MeterBank::applyReset (double sampleRate)
{
    // An unusable rate leaves the previous one in force. At 48000 Hz the ramps are 96000, 192000
    // and 19200 samples, and a tick is 4800.
    if (sampleRate > 0.0 && std::isfinite (sampleRate))
        meterRate = sampleRate;

    for (auto* m : { &rmsHoldInL, &rmsHoldInR, &rmsHoldOutL, &rmsHoldOutR })
        m->reset ((int) std::floor (meterRate * rmsHoldRampSeconds));
    for (auto* m : { &peakHoldInL, &peakHoldInR, &peakHoldOutL, &peakHoldOutR })
        m->reset ((int) std::floor (meterRate * peakHoldRampSeconds));
    for (auto* m : { &fastInL, &fastInR, &fastOutL, &fastOutR })
        m->reset ((int) std::floor (meterRate * fastRampSeconds));

    tickSamples = (int) (float) (meterRate * tickSeconds);
    // Must follow the resets above, since SmoothedValue::reset() jumps to the old target.
    setAllToFloor();
}

void MeterBank::setAllToFloor()
{
    for (auto* m : all())
        m->setCurrentAndTargetValue (meterFloor);
}

std::array<juce::SmoothedValue<double>*, 12> MeterBank::all() noexcept
{
    return { &rmsHoldInL, &rmsHoldInR, &rmsHoldOutL, &rmsHoldOutR,
             &peakHoldInL, &peakHoldInR, &peakHoldOutL, &peakHoldOutR,
             &fastInL, &fastInR, &fastOutL, &fastOutR };
}

//==============================================================================
void MeterBank::tick()
{
    drain();
    for (auto* m : all())
        m->skip (tickSamples);
}

bool MeterBank::release (int channel)
{
    channel = juce::jlimit (0, 1, channel);
    drain();
    // A rise found by this drain has just restarted the hold, so the release is refused and the
    // caller is told with false.
    if (rose[channel])
        return false;

    // Only permits the fall: a meter gets its floor target when a later frame brings a level that
    // is no louder.
    releaseFlag (channel).store (true);
    return true;
}

namespace
{
// A side's level: the mean of both channels when there are two, else the left.
template <typename Smoother>
float sideLevel (const Smoother& l, const Smoother& r, int channels)
{
    // Averages the decibel values, not the linear levels: -6 and -12 give -9.
    if (channels > 1)
        return (float) ((l.getCurrentValue() + r.getCurrentValue()) * 0.5);
    return (float) l.getCurrentValue();
}
} // namespace

float MeterBank::getPeakLevel (Side side, int mainChannels)
{
    drain();
    return side == Side::input ? sideLevel (peakHoldInL, peakHoldInR, mainChannels)
                               : sideLevel (peakHoldOutL, peakHoldOutR, mainChannels);
}

float MeterBank::getFastLevel (Side side, int totalInputChannels)
{
    drain();
    return side == Side::input ? sideLevel (fastInL, fastInR, totalInputChannels)
                               : sideLevel (fastOutL, fastOutR, totalInputChannels);
}
