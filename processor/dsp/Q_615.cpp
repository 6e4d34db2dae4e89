/*
 * Shapes samples in place with a soft clip or a sine fold and mixes in the dry input. setAmount
 * and setMode store their choice as function pointers: processSample calls through them, while the
 * block methods compare them once per call and run the same arithmetic over the whole block. Both
 * routes use the same DC trackers, which the block methods load at the start and store at the end.
 * A cutoff set on one unit is also what a later prepare of another unit picks up.
 */
#include "Q_615.h"

#include "ShaperLanes.h"

#include <cmath>

const float softClipOutputGain = std::pow (10.0f, -0.2f);
const float sineFoldOutputGain = std::pow (10.0f, 0.2f);

std::atomic<float> Q_615::lastCutoff { 3.0f };

namespace
{
using shaperlanes::Scalar;

// Blocks are shaped in pieces that fit on the stack, each piece first through
// the stateless fold, then through the DC trackers.
constexpr int piece = shaperlanes::maxPiece;

#if Q738_SHAPER_SSE2
using shaperlanes::Pair;

// Selects a where the mask is set, b elsewhere.
inline __m128d select (__m128d mask, __m128d a, __m128d b) noexcept
{
    return _mm_or_pd (_mm_and_pd (mask, a), _mm_andnot_pd (mask, b));
}
#endif

// d[i] := the fold of the drive of x[i].
void foldPiece (const double* x, double* d, int n, double a) noexcept
{
#if Q738_SHAPER_AVX2
    if (shaperlanes::wideLanes())
    {
        shaperlanes::foldPieceAvx2 (x, d, n, a);
        return;
    }
#endif

    int i = 0;
#if Q738_SHAPER_SSE2
    const auto aV = Pair::set (a);
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd (d + i, shaperlanes::drive<Pair> (aV, _mm_loadu_pd (x + i)));
#endif
    for (; i < n; ++i)
        d[i] = shaperlanes::drive<Scalar> (a, x[i]);

    // Folds d in place; x stays as it was because the callers still need it for the dry share.
    shaperlanes::foldPiece (d, n);
}
} // namespace

// The fold of silence is not 0: its steps give about -0.259. With the trackers at that value, a
// silent input gives d - z = 0 from the first sample, with no DC step to settle.
void Q_615::resetDcTrackers() noexcept
{
    for (auto& t : dcTrackers)
        t.setState ((double) foldCore (0.0f));
}

// A new OnePoleLP has coefficient 1, which freezes its state, so the trackers follow the signal
// only after prepare or setCutoff.
Q_615::Q_615 (stk::DSPContext* context)
    : dcTrackers { { OnePoleLP (context, (double) foldCore (0.0f)),
                     OnePoleLP (context, (double) foldCore (0.0f)) } }
{
    jassert (context != nullptr);
}

std::unique_ptr<Q_615> makeQ_615 (stk::DSPContext* context)
{
    return std::make_unique<Q_615> (context);
}

void Q_615::setAmount (float x) noexcept
{
    if (x > 0.0001f)
    {
        // The cap keeps the dry share 1 - amount from going negative: 1.7 becomes amount 1 and dry
        // 0.
        amount = std::min (1.0f, x);
        process = &fullProcess;
    }
    else
    {
        // The trackers hold their state while the unit is off and resume from it when it comes
        // back, unless resetDcTrackers is called in between.
        amount = 0.0f;
        process = &passThrough;
    }
}

void Q_615::setMode (int newMode) noexcept
{
    if (newMode == mode)
        return;

    if (newMode == 1)
    {
        mode = 1;
        shaper = &sineFoldShaper;
    }
    else if (newMode == 0)
    {
        mode = 0;
        shaper = &softClipShaper;
    }
}

void Q_615::setCutoff (float frequencyHz) noexcept
{
    for (auto& t : dcTrackers)
        t.setCutoff (frequencyHz);

    lastCutoff.store (frequencyHz, std::memory_order_relaxed);
}

// The spec is ignored: the rate comes from the context, which must hold the new rate before this
// call. A unit that needs its own cutoff has to call setCutoff afterwards, since the shared value
// may be another unit's. The tracker states are left as they are.
void Q_615::prepare (const juce::dsp::ProcessSpec&) noexcept
{
    const auto fc = getLastCutoff();

    for (auto& t : dcTrackers)
        t.setCutoff (fc);
}

float Q_615::foldCore (float s) noexcept
{
    return static_cast<float> (shaperlanes::foldCore ((double) s));
}

void Q_615::fullProcess (Q_615& unit, double& x, int channel) noexcept
{
    const float a = unit.amount;
    const auto s = static_cast<float> (shaperlanes::drive<Scalar> ((double) a, x));
    const double y = unit.shaper (unit, s, channel);
    // x is still the dry input here. With amount 0.25 the shaper sees a quarter of it, and 0.75 of
    // it is added back.
    x = y + (1.0 - (double) a) * x;
}

float Q_615::softClipShaper (Q_615&, float s, int) noexcept
{
    return static_cast<float> (shaperlanes::softClip<Scalar> ((double) s, (double) softClipOutputGain));
}

float Q_615::foldAndTrack (float s, int channel) noexcept
{
    const float d = foldCore (s);

    // There are only two trackers, so further channels get the gain alone and keep the fold's DC.
    if (channel != 0 && channel != 1)
        return d * sineFoldOutputGain;

    // A NaN input would otherwise stick in the tracker and silence the channel
    // with NaNs for good: it passes through without touching the tracker.
    if (std::isnan (d))
        return d;

    // The tracker moves first and its new state is subtracted. With coefficient 0.75, state 0 and
    // d = 1, the state becomes 0.25 and e is 0.75.
    const double e = (double) d - dcTrackers[(size_t) channel].processSample ((double) d);
    return static_cast<float> (e) * sineFoldOutputGain;
}

float Q_615::sineFoldShaper (Q_615& unit, float s, int channel) noexcept
{
    return unit.foldAndTrack (s, channel);
}

void Q_615::softClipBlock (double* data, int numSamples) const noexcept
{
    const auto a = (double) amount;
    const auto dry = 1.0 - a;
    const auto gain = (double) softClipOutputGain;
    // i counts the samples done, and each loop takes over where the wider one stopped: seven
    // samples in SSE2 alone are three pairs and one single.
    int i = 0;

#if Q738_SHAPER_AVX2
    if (shaperlanes::wideLanes())
        i = shaperlanes::softClipAvx2 (data, numSamples, a, dry, gain);
#endif

#if Q738_SHAPER_SSE2
    const auto aV = Pair::set (a), dryV = Pair::set (dry), gainV = Pair::set (gain);
    for (; i + 2 <= numSamples; i += 2)
    {
        const auto x = _mm_loadu_pd (data + i);
        const auto y = shaperlanes::softClip<Pair> (shaperlanes::drive<Pair> (aV, x), gainV);
        _mm_storeu_pd (data + i, y + dryV * x);
    }
#endif

    for (; i < numSamples; ++i)
    {
        const auto y = shaperlanes::softClip<Scalar> (shaperlanes::drive<Scalar> (a, data[i]), gain);
        data[i] = y + dry * data[i];
    }
}

void Q_615::foldBlock (double* data, int numSamples, int channel) noexcept
{
    const auto a = (double) amount;
    const auto dry = 1.0 - a;
    const auto gain = (double) sineFoldOutputGain;
    const bool tracked = channel == 0 || channel == 1;
    // The mask keeps the index in range for further channels: channel 2 loads tracker 0, but that
    // state is neither applied nor stored back.
    auto& tracker = dcTrackers[(size_t) (channel & 1)];
    const auto k = tracker.getCoefficient();
    const auto oneMinusK = 1.0 - k;
    auto z = tracker.getState();
    double d[piece];

    for (int start = 0; start < numSamples; start += piece)
    {
        const int n = std::min (piece, numSamples - start);
        auto* x = data + start;
        foldPiece (x, d, n, a);

        for (int i = 0; i < n; ++i)
        {
            double y;

            if (! tracked)
            {
                y = Scalar::toFloat (d[i] * gain);
            }
            else if (std::isnan (d[i]))
            {
                y = d[i];
            }
            else
            {
                // This is OnePoleLP::processSample written out on a local copy, so the two must
                // stay alike. z runs on from piece to piece, so cutting the block does not alter
                // the result.
                z = oneMinusK * d[i] + k * z;
                // The two roundings match foldAndTrack, which casts the difference to float and
                // then multiplies in float.
                y = Scalar::toFloat (Scalar::toFloat (d[i] - z) * gain);
            }

            x[i] = y + dry * x[i];
        }
    }

    if (tracked)
        tracker.setState (z);
}

void Q_615::processBlock (double* data, int numSamples, int channel) noexcept
{
    if (process == &passThrough)
        return;

    if (shaper == &softClipShaper)
        softClipBlock (data, numSamples);
    else
        foldBlock (data, numSamples, channel);
}

void Q_615::processPair (double* left, double* right, int numSamples) noexcept
{
    if (process == &passThrough)
        return;

#if Q738_SHAPER_SSE2
    if (shaper == &sineFoldShaper)
    {
        const auto a = (double) amount;
        const auto dryV = Pair::set (1.0 - a);
        const auto gainV = Pair::set ((double) sineFoldOutputGain);
        // _mm_set_pd takes the high lane first, so the left channel sits in the low lane, here and
        // in z, d and x.
        const auto k = _mm_set_pd (dcTrackers[1].getCoefficient(), dcTrackers[0].getCoefficient());
        const auto oneMinusK = Pair::set (1.0) - k;
        auto z = _mm_set_pd (dcTrackers[1].getState(), dcTrackers[0].getState());
        double dl[piece], dr[piece];

        for (int start = 0; start < numSamples; start += piece)
        {
            const int n = std::min (piece, numSamples - start);
            auto* l = left + start;
            auto* r = right + start;
            foldPiece (l, dl, n, a);
            foldPiece (r, dr, n, a);

            for (int i = 0; i < n; ++i)
            {
                const auto d = _mm_set_pd (dr[i], dl[i]);
                // Only a NaN is unordered with itself. Such a lane keeps its old z and outputs d,
                // while the other lane carries on.
                const auto isNan = _mm_cmpunord_pd (d, d);
                const auto tracked = oneMinusK * d + k * z;
                z = select (isNan, z, tracked);
                const auto y = select (isNan, d, Pair::toFloat (Pair::toFloat (d - tracked) * gainV));
                const auto x = _mm_set_pd (r[i], l[i]);
                const auto out = y + dryV * x;
                _mm_storel_pd (l + i, out);
                _mm_storeh_pd (r + i, out);
            }
        }

        alignas (16) double states[2];
        _mm_store_pd (states, z);
        dcTrackers[0].setState (states[0]);
        dcTrackers[1].setState (states[1]);
        return;
    }
#endif

    processBlock (left, numSamples, 0);
    processBlock (right, numSamples, 1);
}

void Q_615::processTwoPairs (Q_615& first, double* firstLeft, double* firstRight,
                             Q_615& second, double* secondLeft, double* secondRight, int numSamples) noexcept
{
#if Q738_SHAPER_AVX2
    const auto folds = [] (const Q_615& u) { return u.process != &passThrough && u.shaper == &sineFoldShaper; };

    // The same unit passed twice is excluded: both halves would start from the same tracker state,
    // and the second store would overwrite the first. The fallback runs the two pairs in turn, so
    // the second goes on from the state the first left.
    if (shaperlanes::wideLanes() && folds (first) && folds (second) && &first != &second)
    {
        // The lane order throughout is first left, first right, second left, second right; the
        // stores after the loop rely on it.
        const double k[4] = { first.dcTrackers[0].getCoefficient(), first.dcTrackers[1].getCoefficient(),
                              second.dcTrackers[0].getCoefficient(), second.dcTrackers[1].getCoefficient() };
        const double amounts[4] = { (double) first.amount, (double) first.amount, (double) second.amount, (double) second.amount };
        const double dry[4] = { 1.0 - amounts[0], 1.0 - amounts[1], 1.0 - amounts[2], 1.0 - amounts[3] };
        double z[4] = { first.dcTrackers[0].getState(), first.dcTrackers[1].getState(),
                        second.dcTrackers[0].getState(), second.dcTrackers[1].getState() };
        double* channels[4] = { firstLeft, firstRight, secondLeft, secondRight };
        double folded[4][piece];

        for (int start = 0; start < numSamples; start += piece)
        {
            const int n = std::min (piece, numSamples - start);
            double* x[4];
            const double* d[4];

            for (int j = 0; j < 4; ++j)
            {
                x[j] = channels[j] + start;
                d[j] = folded[j];
                foldPiece (x[j], folded[j], n, amounts[j]);
            }

            shaperlanes::trackFourAvx2 (d, x, n, k, dry, z, (double) sineFoldOutputGain);
        }

        first.dcTrackers[0].setState (z[0]);
        first.dcTrackers[1].setState (z[1]);
        second.dcTrackers[0].setState (z[2]);
        second.dcTrackers[1].setState (z[3]);
        return;
    }
#endif

    first.processPair (firstLeft, firstRight, numSamples);
    second.processPair (secondLeft, secondRight, numSamples);
}

void Q_615::processChannels (juce::dsp::AudioBlock<double> block) noexcept
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // Each channel has its own DC tracker, so two channels side by side give
    // the same samples as one after the other.
    int first = 0;
    if (numChannels >= 2)
    {
        processPair (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
        first = 2;
    }

    // Starts at 0 for a mono block and at 2 after a pair, so three channels give one pair and then
    // channel 2 alone.
    for (int ch = first; ch < numChannels; ++ch)
        processBlock (block.getChannelPointer ((size_t) ch), numSamples, ch);
}

// The parameter names do not set the modes: each unit runs in its own current mode, and an
// inactive one leaves the block as it is.
void processSoftClipThenSineFold (Q_615& softClip, Q_615& sineFold, juce::dsp::AudioBlock<double> block) noexcept
{
    const auto numChannels = (int) block.getNumChannels();
    const auto numSamples = (int) block.getNumSamples();

    // Each unit keeps its state per channel, so running the sine fold channel
    // by channel (or two channels side by side) gives the same samples as
    // running it across the channels.
    for (int ch = 0; ch < numChannels; ++ch)
        softClip.processBlock (block.getChannelPointer ((size_t) ch), numSamples, ch);

    sineFold.processChannels (block);
}
