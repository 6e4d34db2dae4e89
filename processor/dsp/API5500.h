#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_events/juce_events.h>

#include "RandomDrift.h"

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

// A topology-preserving (trapezoidal) state-variable filter, one state pair per
// channel, with six output modes and an output gain that drifts at random up
// to driftPercent above its set value and glides to every new target.
//
//   hp = (x - (g + R) s1 - s2) h,  bp = g hp + s1,  lp = g bp + s2
//   g = tan (pi f / fs),  R = 1 / Q,  h = 1 / (1 + R g + g^2)
//
// Threads: the drift timer fires on the message thread. It never touches the
// smoother that the processing thread advances; it only leaves the new target
// in an atomic slot, which process() picks up at the start of its next block.
// gain and driftPercent, which the timer reads, are atomics for the same
// reason. Everything else belongs to the owner's processing thread.
template <typename SampleType>
class API5500 : public juce::MultiTimer
{
public:
    enum Mode
    {
        lowPass = 0,
        highPass = 1,
        lowShelf = 2,
        highShelf = 3,
        bandPass = 4,
        bell = 5 // any other value behaves as bell too
    };

    explicit API5500 (const juce::String& filterName)
        : name (filterName)
    {
        smoothedGain.reset (static_cast<int> (std::floor (44100.0 * 0.25))); // 11025 steps, fixed
        smoothedGain.setCurrentAndTargetValue (0.0);
        gainStepsPerCall = stepsPerCallFor (sampleRate);
        updateCoefficients();
        startTimer (timerId, static_cast<int> (driftPeriod));
    }

    ~API5500() override
    {
        stopTimer (timerId);
    }

    // Takes the rate and channel count of the spec, clears the states and
    // recomputes the coefficients. The gain smoother and the timer are left
    // as they are. A rate that is not above 0 keeps the previous one.
    void prepare (const juce::dsp::ProcessSpec& spec)
    {
        if (spec.sampleRate > 0.0)
            sampleRate = spec.sampleRate;

        gainStepsPerCall = stepsPerCallFor (sampleRate);
        s1.assign (spec.numChannels, 0.0);
        s2.assign (spec.numChannels, 0.0);
        updateCoefficients();
    }

    // To be called after frequency or Q changed.
    void updateCoefficients() noexcept
    {
        g = std::tan (juce::MathConstants<double>::pi * frequency / sampleRate);
        R = 1.0 / Q;
        h = 1.0 / (1.0 + R * g + g * g);
    }

    // Sets the gain, redraws its drifting target at once and updates the
    // coefficients.
    void setGain (double x)
    {
        gain.store (x);
        timerCallback (timerId);
        updateCoefficients();
    }

    // The drift re-draw: the smoothed gain's next target is
    // (1 + randomDrift (driftPercent)) * gain. Ids other than timerId are ignored.
    void timerCallback (int id) override
    {
        if (id != timerId)
            return;

        const auto newTarget = (1.0 + randomDrift (driftPercent.load())) * gain.load();
        pendingTarget.store (newTarget, std::memory_order_release);
    }

    // An immediate drift re-draw, as owners do after changing the drift fields.
    void redrawDrift() { timerCallback (timerId); }

    // Restarts the drift timer with the present drift period (in whole ms).
    void restartDriftTimer() { startTimer (timerId, static_cast<int> (driftPeriod)); }

    // Hands a target left by the timer or by setGain to the smoother; the
    // ramp restarts from the current value unless the target is unchanged.
    void applyPendingGainTarget() noexcept
    {
        if (std::isnan (pendingTarget.load (std::memory_order_relaxed)))
            return;

        const auto t = pendingTarget.exchange (noTarget(), std::memory_order_acquire);

        if (! std::isnan (t))
            smoothedGain.setTargetValue (t);
    }

    // One sample of one channel; the channel must be below the prepared count.
    // New gain targets are taken up by process() (or applyPendingGainTarget()),
    // not here.
    SampleType processSample (int channel, SampleType x) noexcept
    {
        jassert (juce::isPositiveAndBelow (channel, static_cast<int> (s1.size())));

        smoothedGain.skip (gainStepsPerCall);
        const auto G = gainSmoothing ? smoothedGain.getCurrentValue() : gain.load (std::memory_order_relaxed);

        const auto c = static_cast<size_t> (channel);
        Outputs o;
        tick (static_cast<double> (x), s1[c], s2[c], g, R, h, o);
        return static_cast<SampleType> (output (mode, static_cast<double> (x), G, Q, o));
    }

    // Every channel in turn, sample by sample, then tiny, NaN and infinite
    // states are set to 0. Channels beyond the prepared count pass unchanged.
    void process (juce::AudioBuffer<SampleType>& buffer) noexcept
    {
        applyPendingGainTarget();

        const auto numChannels = juce::jmin (buffer.getNumChannels(), static_cast<int> (s1.size()));
        const auto numSamples = buffer.getNumSamples();

        if constexpr (std::is_same_v<SampleType, double> && pairLanes)
        {
            if (numChannels == 2)
            {
                processPair (buffer.getWritePointer (0), buffer.getWritePointer (1), numSamples);
                return;
            }
        }

        for (int ch = 0; ch < numChannels; ++ch)
            processChannel (ch, buffer.getWritePointer (ch), numSamples);

        flushStates();
    }

    // a.process (buffer), then b.process (buffer), with the same samples; on
    // two channels the two filters run in one pass, their recursions
    // overlapping.
    static void processCascade (API5500& a, API5500& b, juce::AudioBuffer<SampleType>& buffer) noexcept
    {
        if constexpr (std::is_same_v<SampleType, double> && pairLanes)
        {
            if (buffer.getNumChannels() >= 2 && a.s1.size() == 2 && b.s1.size() == 2 && buffer.getNumSamples() > 0)
            {
                a.applyPendingGainTarget();
                b.applyPendingGainTarget();
                processPairCascade (a, b, buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
                return;
            }
        }

        a.process (buffer);
        b.process (buffer);
    }

    double getCurrentGain() const noexcept { return smoothedGain.getCurrentValue(); }

    // The target the gain glides to; a target not yet handed to the smoother
    // counts already.
    double getGainTarget() const noexcept
    {
        const auto t = pendingTarget.load (std::memory_order_acquire);
        return std::isnan (t) ? smoothedGain.getTargetValue() : t;
    }

    bool isGainGliding() const noexcept { return smoothedGain.isSmoothing(); }
    int getGainStepsPerCall() const noexcept { return gainStepsPerCall; }

    //==============================================================================
    // Settings the owner writes directly; after frequency or Q it calls
    // updateCoefficients(), after driftPeriod restartDriftTimer().
    juce::String name;
    int timerId = 1;
    int mode = bell;
    double sampleRate = 44100.0;
    double frequency = 1000.0;
    double Q = 0.5;
    std::atomic<double> gain { 1.0 };          // the set output gain (linear)
    std::atomic<double> driftPercent { 0.0 };
    double driftPeriod = 10000.0;              // ms
    bool gainSmoothing = false;                // off: the set gain, on: the smoothed gain

    double g = 0.0, R = 0.0, h = 0.0;
    std::vector<double> s1, s2;

private:
    struct Outputs
    {
        double hp, bp, lp;
    };

    static constexpr double flushThreshold = static_cast<double> (1.0e-8f);

    static double noTarget() noexcept { return std::numeric_limits<double>::quiet_NaN(); }

    // Gain steps per processed channel-sample: 1 below 200 kHz, 2 from 200 kHz...
    static int stepsPerCallFor (double rate) noexcept
    {
        return static_cast<int> (std::max (1.0f, static_cast<float> (rate) * 1.0e-5f));
    }

    static void tick (double x, double& z1, double& z2, double cg, double cR, double ch, Outputs& o) noexcept
    {
        o.hp = (x - (cg + cR) * z1 - z2) * ch;
        const auto t1 = cg * o.hp;
        o.bp = t1 + z1;
        z1 = o.bp + t1;
        const auto t2 = cg * o.bp;
        o.lp = t2 + z2;
        z2 = o.lp + t2;
    }

    static double output (int m, double x, double G, double q, const Outputs& o) noexcept
    {
        // clang-format off
        switch (m)
        {
            case lowPass:   return G * o.lp;
            case highPass:  return G * o.hp;
            case lowShelf:  return x + G * o.lp / q;
            case highShelf: return x + G * o.hp / q;
            case bandPass:  return G * o.bp;
            default:        return G >= 0.0 ? x + G * o.bp / q
                                            : x + G * o.bp / (3.0 * q);
        }
        // clang-format on
    }

    template <int M, bool Smooth>
    void run (SampleType* data, int numSamples, double& z1, double& z2) noexcept
    {
        const auto cg = g, cR = R, ch = h, q = Q;
        const auto fixedGain = gain.load (std::memory_order_relaxed);
        const auto steps = gainStepsPerCall;
        auto sm = smoothedGain;
        auto a = z1, b = z2;

        for (int i = 0; i < numSamples; ++i)
        {
            double G = fixedGain;

            if constexpr (Smooth)
            {
                sm.skip (steps);
                G = sm.getCurrentValue();
            }

            const auto x = static_cast<double> (data[i]);
            Outputs o;
            tick (x, a, b, cg, cR, ch, o);
            data[i] = static_cast<SampleType> (output (M, x, G, q, o));
        }

        z1 = a;
        z2 = b;

        if constexpr (Smooth)
            smoothedGain = sm;
        else
            smoothedGain.skip (numSamples * steps); // the smoother advances whether used or not
    }

    template <bool Smooth>
    void runMode (SampleType* data, int numSamples, double& z1, double& z2) noexcept
    {
        // clang-format off
        switch (mode)
        {
            case lowPass:   run<lowPass,   Smooth> (data, numSamples, z1, z2); break;
            case highPass:  run<highPass,  Smooth> (data, numSamples, z1, z2); break;
            case lowShelf:  run<lowShelf,  Smooth> (data, numSamples, z1, z2); break;
            case highShelf: run<highShelf, Smooth> (data, numSamples, z1, z2); break;
            case bandPass:  run<bandPass,  Smooth> (data, numSamples, z1, z2); break;
            default:        run<bell,      Smooth> (data, numSamples, z1, z2); break;
        }
        // clang-format on
    }

#if defined(__SSE2__)
    static constexpr bool pairLanes = true;

    // One filter on both channels side by side, one sample at a time, so that
    // a cascade of two can interleave them. The gains are those that the
    // one-channel-after-the-other loop would use: the shared smoother
    // advances through the first channel's samples, then through the
    // second's, so each channel's gains come from a copy of the smoother
    // standing where that channel starts.
    struct LaneRunner
    {
        static constexpr int piece = 256;

        LaneRunner (API5500& f, int numSamples) noexcept
            : filter (f),
              steps (f.gainStepsPerCall),
              gliding (f.gainSmoothing && f.smoothedGain.isSmoothing()),
              fixedGain (_mm_set1_pd (f.gainSmoothing ? f.smoothedGain.getCurrentValue() : f.gain.load (std::memory_order_relaxed))),
              first (f.smoothedGain),
              second (f.smoothedGain),
              gR (_mm_set1_pd (f.g + f.R)), cg (_mm_set1_pd (f.g)), ch (_mm_set1_pd (f.h)),
              q (_mm_set1_pd (f.Q)), q3 (_mm_set1_pd (3.0 * f.Q)),
              z1 (_mm_set_pd (f.s1[1], f.s1[0])), z2 (_mm_set_pd (f.s2[1], f.s2[0])),
              blockLength (numSamples)
        {
            if (gliding)
                for (int i = 0; i < numSamples; ++i)
                    second.skip (steps);
        }

        // The gains of the next n (at most piece) samples of each channel.
        void prepareGains (int n) noexcept
        {
            if (gliding)
                for (int i = 0; i < n; ++i)
                {
                    gains[2 * i] = first.skip (steps);
                    gains[2 * i + 1] = second.skip (steps);
                }
        }

        template <int M>
        __m128d tick (__m128d x, int i) noexcept
        {
            const auto G = gliding ? _mm_load_pd (gains + 2 * i) : fixedGain;
            const auto hp = _mm_mul_pd (_mm_sub_pd (_mm_sub_pd (x, _mm_mul_pd (gR, z1)), z2), ch);
            const auto t1 = _mm_mul_pd (cg, hp);
            const auto bp = _mm_add_pd (t1, z1);
            z1 = _mm_add_pd (bp, t1);
            const auto t2 = _mm_mul_pd (cg, bp);
            const auto lp = _mm_add_pd (t2, z2);
            z2 = _mm_add_pd (lp, t2);

            // clang-format off
            if constexpr (M == lowPass)        return _mm_mul_pd (G, lp);
            else if constexpr (M == highPass)  return _mm_mul_pd (G, hp);
            else if constexpr (M == lowShelf)  return _mm_add_pd (x, _mm_div_pd (_mm_mul_pd (G, lp), q));
            else if constexpr (M == highShelf) return _mm_add_pd (x, _mm_div_pd (_mm_mul_pd (G, hp), q));
            else if constexpr (M == bandPass)  return _mm_mul_pd (G, bp);
            else
            {
                const auto boost = _mm_add_pd (x, _mm_div_pd (_mm_mul_pd (G, bp), q));
                const auto cut = _mm_add_pd (x, _mm_div_pd (_mm_mul_pd (G, bp), q3));
                const auto positive = _mm_cmpge_pd (G, _mm_setzero_pd());
                return _mm_or_pd (_mm_and_pd (positive, boost), _mm_andnot_pd (positive, cut));
            }
            // clang-format on
        }

        // States back, the smoother where it stands after both channels (as
        // in the loop over channels, which advances it also when the
        // switch is off), tiny and non-finite states flushed.
        void finish() noexcept
        {
            alignas (16) double states[2];
            _mm_store_pd (states, z1);
            filter.s1[0] = states[0];
            filter.s1[1] = states[1];
            _mm_store_pd (states, z2);
            filter.s2[0] = states[0];
            filter.s2[1] = states[1];

            if (gliding)
                filter.smoothedGain = second;
            else if (! filter.gainSmoothing)
                for (int c = 0; c < 2; ++c)
                    filter.smoothedGain.skip (blockLength * steps);

            filter.flushStates();
        }

        API5500& filter;
        const int steps;
        const bool gliding;
        const __m128d fixedGain;
        juce::SmoothedValue<double> first, second;
        const __m128d gR, cg, ch, q, q3;
        __m128d z1, z2;
        const int blockLength;
        alignas (16) double gains[2 * piece];
    };

    template <int... M>
    static void runLanes (double* l, double* r, int numSamples, LaneRunner* runners) noexcept
    {
        constexpr int piece = LaneRunner::piece;

        for (int start = 0; start < numSamples; start += piece)
        {
            const int n = std::min (piece, numSamples - start);
            for (size_t k = 0; k < sizeof... (M); ++k)
                runners[k].prepareGains (n);

            for (int i = 0; i < n; ++i)
            {
                auto v = _mm_set_pd (r[start + i], l[start + i]);
                size_t k = 0;
                ((v = runners[k++].template tick<M> (v, i)), ...);
                _mm_storel_pd (l + start + i, v);
                _mm_storeh_pd (r + start + i, v);
            }
        }

        for (size_t k = 0; k < sizeof... (M); ++k)
            runners[k].finish();
    }

    // Calls f with the mode as a compile-time constant.
    template <typename Fn>
    static void withMode (int m, Fn&& f) noexcept
    {
        // clang-format off
        switch (m)
        {
            case lowPass:   f (std::integral_constant<int, lowPass>()); break;
            case highPass:  f (std::integral_constant<int, highPass>()); break;
            case lowShelf:  f (std::integral_constant<int, lowShelf>()); break;
            case highShelf: f (std::integral_constant<int, highShelf>()); break;
            case bandPass:  f (std::integral_constant<int, bandPass>()); break;
            default:        f (std::integral_constant<int, bell>()); break;
        }
        // clang-format on
    }

    void processPair (double* l, double* r, int numSamples) noexcept
    {
        withMode (mode, [&] (auto m)
        {
            LaneRunner runner (*this, numSamples);
            runLanes<decltype (m)::value> (l, r, numSamples, &runner);
        });
    }

    static void processPairCascade (API5500& a, API5500& b, double* l, double* r, int numSamples) noexcept
    {
        withMode (a.mode, [&] (auto ma)
        {
            withMode (b.mode, [&] (auto mb)
            {
                LaneRunner runners[2] = { LaneRunner (a, numSamples), LaneRunner (b, numSamples) };
                runLanes<decltype (ma)::value, decltype (mb)::value> (l, r, numSamples, runners);
            });
        });
    }
#else
    static constexpr bool pairLanes = false;
    void processPair (double*, double*, int) noexcept {}
    static void processPairCascade (API5500&, API5500&, double*, double*, int) noexcept {}
#endif

    void processChannel (int channel, SampleType* data, int numSamples) noexcept
    {
        const auto c = static_cast<size_t> (channel);

        if (gainSmoothing)
            runMode<true> (data, numSamples, s1[c], s2[c]);
        else
            runMode<false> (data, numSamples, s1[c], s2[c]);
    }

    static void flush (double& s) noexcept
    {
        // Tiny values and NaN (every comparison with NaN fails) become 0, and
        // so do infinities, which would turn into NaN at the next sample.
        if (! (std::abs (s) > flushThreshold && std::abs (s) < std::numeric_limits<double>::infinity()))
            s = 0.0;
    }

    void flushStates() noexcept
    {
        for (auto& s : s1) flush (s);
        for (auto& s : s2) flush (s);
    }

    juce::SmoothedValue<double> smoothedGain;
    std::atomic<double> pendingTarget { noTarget() };
    int gainStepsPerCall = 1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (API5500)
};
