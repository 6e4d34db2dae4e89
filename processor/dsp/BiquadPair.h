#pragma once

// Transposed direct form II second-order sections on one channel, or on two
// channels at once with the states of both in one SSE2 register and each
// channel's own coefficients. Both forms run the same double operations in
// the same order as the one-sample-at-a-time loops they replace, so the
// samples do not change. Two operation orders are in use: JUCE's IIR filter
// and the peaking section's.

#include <cstddef>

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace biquad
{
using std::size_t;
// b0, b1, b2, a1, a2 (a0 = 1).
struct Coefficients
{
    double b0, b1, b2, a1, a2;
};

enum class Order
{
    juce,     // y = x b0 + s1; s1 = (x b1 - y a1) + s2; s2 = x b2 - y a2
    peaking   // y = b0 x + s1; s1 = (b1 x + s2) - a1 y; s2 = b2 x - a2 y
};

template <Order order>
inline void run (double* x, int n, const Coefficients& c, double& s1, double& s2) noexcept
{
    auto z1 = s1, z2 = s2;

    for (int i = 0; i < n; ++i)
    {
        const auto in = x[i];
        double out;

        if constexpr (order == Order::juce)
        {
            out = (in * c.b0) + z1;
            z1 = (in * c.b1) - (out * c.a1) + z2;
            z2 = (in * c.b2) - (out * c.a2);
        }
        else
        {
            out = c.b0 * in + z1;
            z1 = c.b1 * in + z2 - c.a1 * out;
            z2 = c.b2 * in - c.a2 * out;
        }

        x[i] = out;
    }

    s1 = z1;
    s2 = z2;
}

// Channel l with cl and states l1, l2; channel r with cr and r1, r2.
template <Order order>
inline void runPair (double* l, double* r, int n,
                     const Coefficients& cl, const Coefficients& cr,
                     double& l1, double& l2, double& r1, double& r2) noexcept
{
#if defined(__SSE2__)
    const auto b0 = _mm_set_pd (cr.b0, cl.b0), b1 = _mm_set_pd (cr.b1, cl.b1), b2 = _mm_set_pd (cr.b2, cl.b2);
    const auto a1 = _mm_set_pd (cr.a1, cl.a1), a2 = _mm_set_pd (cr.a2, cl.a2);
    auto z1 = _mm_set_pd (r1, l1), z2 = _mm_set_pd (r2, l2);

    for (int i = 0; i < n; ++i)
    {
        const auto in = _mm_set_pd (r[i], l[i]);
        __m128d out;

        if constexpr (order == Order::juce)
        {
            out = _mm_add_pd (_mm_mul_pd (in, b0), z1);
            z1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (in, b1), _mm_mul_pd (out, a1)), z2);
            z2 = _mm_sub_pd (_mm_mul_pd (in, b2), _mm_mul_pd (out, a2));
        }
        else
        {
            out = _mm_add_pd (_mm_mul_pd (b0, in), z1);
            z1 = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (b1, in), z2), _mm_mul_pd (a1, out));
            z2 = _mm_sub_pd (_mm_mul_pd (b2, in), _mm_mul_pd (a2, out));
        }

        _mm_storel_pd (l + i, out);
        _mm_storeh_pd (r + i, out);
    }

    alignas (16) double s[2];
    _mm_store_pd (s, z1);
    l1 = s[0];
    r1 = s[1];
    _mm_store_pd (s, z2);
    l2 = s[0];
    r2 = s[1];
#else
    run<order> (l, n, cl, l1, l2);
    run<order> (r, n, cr, r1, r2);
#endif
}
// One section of a cascade on two channels: each channel's coefficients and
// states, and (after the run) each channel's last output.
struct PairSection
{
    Coefficients left, right;
    double* l1;
    double* l2;
    double* r1;
    double* r2;
    double lastLeft = 0.0, lastRight = 0.0;
};

// N sections one after the other on both channels, sample by sample: the same
// samples as running each section over the whole block in turn, with the
// sections' recursions overlapping instead of waiting for each other.
template <Order order, size_t N>
inline void runCascadePair (double* l, double* r, int n, PairSection* sections) noexcept
{
#if defined(__SSE2__)
    __m128d b0[N], b1[N], b2[N], a1[N], a2[N], z1[N], z2[N], last[N];

    for (size_t k = 0; k < N; ++k)
    {
        const auto& s = sections[k];
        b0[k] = _mm_set_pd (s.right.b0, s.left.b0);
        b1[k] = _mm_set_pd (s.right.b1, s.left.b1);
        b2[k] = _mm_set_pd (s.right.b2, s.left.b2);
        a1[k] = _mm_set_pd (s.right.a1, s.left.a1);
        a2[k] = _mm_set_pd (s.right.a2, s.left.a2);
        z1[k] = _mm_set_pd (*s.r1, *s.l1);
        z2[k] = _mm_set_pd (*s.r2, *s.l2);
        last[k] = _mm_setzero_pd();
    }

    for (int i = 0; i < n; ++i)
    {
        auto v = _mm_set_pd (r[i], l[i]);

        for (size_t k = 0; k < N; ++k)
        {
            const auto in = v;

            if constexpr (order == Order::juce)
            {
                v = _mm_add_pd (_mm_mul_pd (in, b0[k]), z1[k]);
                z1[k] = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (in, b1[k]), _mm_mul_pd (v, a1[k])), z2[k]);
                z2[k] = _mm_sub_pd (_mm_mul_pd (in, b2[k]), _mm_mul_pd (v, a2[k]));
            }
            else
            {
                v = _mm_add_pd (_mm_mul_pd (b0[k], in), z1[k]);
                z1[k] = _mm_sub_pd (_mm_add_pd (_mm_mul_pd (b1[k], in), z2[k]), _mm_mul_pd (a1[k], v));
                z2[k] = _mm_sub_pd (_mm_mul_pd (b2[k], in), _mm_mul_pd (a2[k], v));
            }

            last[k] = v;
        }

        _mm_storel_pd (l + i, v);
        _mm_storeh_pd (r + i, v);
    }

    for (size_t k = 0; k < N; ++k)
    {
        auto& s = sections[k];
        alignas (16) double t[2];
        _mm_store_pd (t, z1[k]);
        *s.l1 = t[0];
        *s.r1 = t[1];
        _mm_store_pd (t, z2[k]);
        *s.l2 = t[0];
        *s.r2 = t[1];
        _mm_store_pd (t, last[k]);
        s.lastLeft = t[0];
        s.lastRight = t[1];
    }
#else
    for (size_t k = 0; k < N; ++k)
    {
        auto& s = sections[k];
        run<order> (l, n, s.left, *s.l1, *s.l2);
        run<order> (r, n, s.right, *s.r1, *s.r2);
        s.lastLeft = l[n - 1];
        s.lastRight = r[n - 1];
    }
#endif
}
} // namespace biquad
