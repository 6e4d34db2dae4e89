#pragma once

// Transposed direct form II second-order sections on one channel, or on two
// channels at once with the states of both in one SSE2 register and each
// channel's own coefficients. Both forms run the same double operations in
// the same order as the one-sample-at-a-time loops they replace, so the
// samples do not change. Two operation orders are in use: JUCE's IIR filter
// and the peaking section's.

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace biquad
{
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
} // namespace biquad
