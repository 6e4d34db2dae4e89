// The shaper passes of ShaperLanes four values at a time, for processors
// with AVX2 and FMA; chosen at run time (ShaperLanes.cpp), so the build
// itself stays plain x86-64. Every function here carries the target
// attribute: nothing in this file is inlined into code that runs without
// the check. The single-precision steps give exactly the floats of the
// scalar code (this file is compiled without floating-point contraction);
// the sine polynomial uses fused multiply-adds, whose last-bit differences
// the midpoint guard absorbs.

#include "ShaperLanes.h"

#if Q738_SHAPER_AVX2

#include <immintrin.h>

#include <algorithm>

#define Q738_AVX2 __attribute__ ((target ("avx2,fma")))

namespace shaperlanes
{
namespace
{
Q738_AVX2 inline __m256d set4 (double x) noexcept { return _mm256_set1_pd (x); }
Q738_AVX2 inline __m256d toFloat4 (__m256d x) noexcept { return _mm256_cvtps_pd (_mm256_cvtpd_ps (x)); }
Q738_AVX2 inline __m256d clamp4 (__m256d x, double lo, double hi) noexcept
{
    return _mm256_min_pd (set4 (hi), _mm256_max_pd (set4 (lo), x));
}

Q738_AVX2 inline __m256d drive4 (__m256d a, __m256d x) noexcept
{
    return toFloat4 (clamp4 (_mm256_mul_pd (a, x), -FLT_MAX, FLT_MAX));
}

// The sine polynomial in r, |r| <= 2.
Q738_AVX2 inline __m256d sinPolynomial4 (__m256d r) noexcept
{
    const auto r2 = _mm256_mul_pd (r, r);
    const auto r4 = _mm256_mul_pd (r2, r2);
    const auto r8 = _mm256_mul_pd (r4, r4);
    const auto low = _mm256_fmadd_pd (r4, _mm256_fmadd_pd (r2, set4 (c9), set4 (c7)), _mm256_fmadd_pd (r2, set4 (c5), set4 (c3)));
    const auto high = _mm256_fmadd_pd (r4, _mm256_fmadd_pd (r2, set4 (c17), set4 (c15)), _mm256_fmadd_pd (r2, set4 (c13), set4 (c11)));
    const auto p = _mm256_fmadd_pd (r8, high, low);
    return _mm256_fmadd_pd (_mm256_mul_pd (r, r2), p, r);
}

// Sine of four float lanes, rounded to float; `unsure` flags (bit j for
// lane j) the lanes that std::sin must decide. Inside the fold (`inner`) the
// arguments are v^(2^m) + v - 0.1 with v a sine, so within [-0.8, 1.9], or
// NaN, which the polynomial carries through as std::sin does.
template <bool inner>
Q738_AVX2 inline __m128 sinOrUnsure4 (__m128 xf, int& unsure) noexcept
{
    const auto x = _mm256_cvtps_pd (xf);
    __m256d y;
    int outOfRange = 0;

    // Up to 2 the polynomial needs no reduction.
    if (inner || _mm256_movemask_pd (_mm256_cmp_pd (_mm256_andnot_pd (set4 (-0.0), x), set4 (2.0), _CMP_NLE_UQ)) == 0)
    {
        y = sinPolynomial4 (x);
    }
    else
    {
        const auto far = _mm256_cmp_pd (_mm256_andnot_pd (set4 (-0.0), x), set4 (reductionLimit), _CMP_NLE_UQ); // NaN included
        outOfRange = _mm256_movemask_pd (far);
        const auto k = _mm256_round_pd (_mm256_mul_pd (x, set4 (invPi)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
        auto r = _mm256_fnmadd_pd (k, set4 (piA), x);
        r = _mm256_fnmadd_pd (k, set4 (piB), r);
        r = _mm256_fnmadd_pd (k, set4 (piC), r);
        r = _mm256_fnmadd_pd (k, set4 (piD), r);

        // Odd multiples of pi flip the sign: bit 0 of k moved to the sign bit.
        const auto ki = _mm256_cvtpd_epi32 (_mm256_andnot_pd (far, k));
        const auto sign = _mm256_slli_epi64 (_mm256_cvtepi32_epi64 (ki), 63);
        y = _mm256_xor_pd (sinPolynomial4 (r), _mm256_castsi256_pd (sign));
    }

    // The guard of ShaperLanes.h, on the float result: the rounding error
    // against nearMidpoint ulp, and powers of two.
    const auto f = _mm256_cvtpd_ps (y);
    const auto error = _mm256_cvtpd_ps (_mm256_sub_pd (y, _mm256_cvtps_pd (f)));
    const auto bits = _mm_and_si128 (_mm_castps_si128 (f), _mm_set1_epi32 (0x7fffffff));
    const auto limit = _mm_mul_ps (_mm_castsi128_ps (_mm_and_si128 (bits, _mm_set1_epi32 (0x7f800000))),
                                   _mm_set1_ps ((float) (nearMidpoint * twoToMinus23)));
    const auto near = _mm_cmpgt_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), error), limit);
    const auto powerOfTwo = _mm_andnot_si128 (_mm_cmpeq_epi32 (bits, _mm_setzero_si128()),
                                              _mm_cmpeq_epi32 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_setzero_si128()));
    unsure = _mm_movemask_ps (_mm_or_ps (near, _mm_castsi128_ps (powerOfTwo))) | outOfRange;
    return f;
}

// The single-precision steps between the sines: v^(2^m) + v - 0.1, with
// m = 3 after the first sine, 2 after the second and 1 after the third.
template <int squarings>
Q738_AVX2 inline __m128 step4 (__m128 v) noexcept
{
    auto p = v;
    for (int k = 0; k < squarings; ++k)
        p = _mm_mul_ps (p, p);
    return _mm_sub_ps (_mm_add_ps (p, v), _mm_set1_ps (0.1f));
}

template <int squarings>
inline float step1 (float v) noexcept
{
    auto p = v;
    for (int k = 0; k < squarings; ++k)
        p = p * p;
    return (p + v) - 0.1f;
}

// For each undecided-lane mask, the lanes in order: indices are listed
// without a branch, four at a time.
struct LaneLists
{
    alignas (16) std::int32_t lanes[16][4];
    int counts[16];

    constexpr LaneLists() : lanes(), counts()
    {
        for (int m = 0; m < 16; ++m)
        {
            int c = 0;
            for (int j = 0; j < 4; ++j)
                if ((m >> j) & 1)
                    lanes[m][c++] = j;
            counts[m] = c;
        }
    }
};

constexpr LaneLists laneLists;

// out[i] := step (sin (in[i])) for every multiple-of-four lead of the piece;
// the undecided lanes through std::sin.
template <int squarings>
Q738_AVX2 void sinStepPass (const float* in, float* out, int n) noexcept
{
    alignas (16) std::int32_t index[maxPiece + 4];
    int count = 0;

    for (int i = 0; i + 4 <= n; i += 4)
    {
        int unsure;
        _mm_storeu_ps (out + i, step4<squarings> (sinOrUnsure4<squarings != 3> (_mm_loadu_ps (in + i), unsure)));
        const auto lanes = _mm_load_si128 (reinterpret_cast<const __m128i*> (laneLists.lanes[unsure]));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (index + count), _mm_add_epi32 (lanes, _mm_set1_epi32 (i)));
        count += laneLists.counts[unsure];
    }

    for (int j = 0; j < count; ++j)
        out[index[j]] = step1<squarings> (std::sin (in[index[j]]));
}
} // namespace

Q738_AVX2 void foldPieceAvx2 (const double* x, double* d, int n, double a) noexcept
{
    alignas (16) float s[maxPiece], t[maxPiece];
    const auto aV = set4 (a);
    const int lead = n & ~3;

    for (int i = 0; i < lead; i += 4)
        _mm_storeu_ps (s + i, _mm256_cvtpd_ps (drive4 (aV, _mm256_loadu_pd (x + i))));

    sinStepPass<3> (s, t, lead);
    sinStepPass<2> (t, s, lead);
    sinStepPass<1> (s, t, lead);

    for (int i = 0; i < lead; i += 4)
        _mm256_storeu_pd (d + i, _mm256_cvtps_pd (_mm_loadu_ps (t + i)));

    for (int i = lead; i < n; ++i)
        d[i] = foldCore (drive<Scalar> (a, x[i]));
}

Q738_AVX2 int softClipAvx2 (double* data, int n, double a, double dry, double gain) noexcept
{
    const auto aV = set4 (a), dryV = set4 (dry);
    const auto gainF = _mm_set1_ps ((float) gain);
    const auto one = set4 (1.0), third = set4 (oneThird), threeHalves = set4 (1.5);
    int i = 0;

    // The squares and the output gain are float products, done as such; the
    // cubic step itself is in double, rounded to float.
    for (; i + 4 <= n; i += 4)
    {
        const auto x = _mm256_loadu_pd (data + i);
        auto b = _mm_min_ps (_mm_set1_ps (1.0f), _mm_max_ps (_mm_set1_ps (-1.0f), _mm256_cvtpd_ps (drive4 (aV, x))));

        for (int k = 0; k < 3; ++k)
        {
            const auto b2 = _mm256_cvtps_pd (_mm_mul_ps (b, b));
            b = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_mul_pd (_mm256_sub_pd (one, _mm256_mul_pd (b2, third)), threeHalves),
                                                _mm256_cvtps_pd (b)));
        }

        const auto y = _mm256_cvtps_pd (_mm_mul_ps (b, gainF));
        _mm256_storeu_pd (data + i, _mm256_add_pd (y, _mm256_mul_pd (dryV, x)));
    }

    return i;
}
Q738_AVX2 void trackFourAvx2 (const double* const* d, double* const* x, int n, const double* k, const double* dry,
                              double* z, double gain) noexcept
{
    const auto kV = _mm256_loadu_pd (k);
    const auto oneMinusK = _mm256_sub_pd (set4 (1.0), kV);
    const auto dryV = _mm256_loadu_pd (dry);
    const auto gainV = set4 (gain);
    auto zV = _mm256_loadu_pd (z);

    for (int i = 0; i < n; ++i)
    {
        const auto dV = _mm256_set_pd (d[3][i], d[2][i], d[1][i], d[0][i]);
        const auto isNan = _mm256_cmp_pd (dV, dV, _CMP_UNORD_Q);
        const auto tracked = _mm256_add_pd (_mm256_mul_pd (oneMinusK, dV), _mm256_mul_pd (kV, zV));
        zV = _mm256_blendv_pd (tracked, zV, isNan);
        const auto y = _mm256_blendv_pd (toFloat4 (_mm256_mul_pd (toFloat4 (_mm256_sub_pd (dV, tracked)), gainV)), dV, isNan);
        const auto in = _mm256_set_pd (x[3][i], x[2][i], x[1][i], x[0][i]);
        alignas (32) double out[4];
        _mm256_store_pd (out, _mm256_add_pd (y, _mm256_mul_pd (dryV, in)));
        x[0][i] = out[0];
        x[1][i] = out[1];
        x[2][i] = out[2];
        x[3][i] = out[3];
    }

    _mm256_storeu_pd (z, zV);
}
} // namespace shaperlanes

#endif
