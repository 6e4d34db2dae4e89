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

// The sine polynomial of ShaperLanes.h in r, |r| <= 2.
Q738_AVX2 inline __m256d sinPolynomial4 (__m256d r) noexcept
{
    // Estrin's scheme: the same terms as Horner's in a shorter chain, for the
    // passes wait on it.
    const auto u = _mm256_mul_pd (r, r);
    const auto u2 = _mm256_mul_pd (u, u);
    const auto p01 = _mm256_fmadd_pd (u, set4 (s1), set4 (1.0));
    const auto p23 = _mm256_fmadd_pd (u, set4 (s3), set4 (s2));
    const auto p45 = _mm256_fmadd_pd (u, set4 (s5), set4 (s4));
    const auto p26 = _mm256_fmadd_pd (u2, _mm256_fmadd_pd (u2, set4 (s6), p45), p23);
    return _mm256_mul_pd (r, _mm256_fmadd_pd (u2, p26, p01));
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
        // k through the integers, as the two-lane pass has it: a k of -0
        // would turn x = -0 into r = +0. Lanes out of range give nonsense,
        // which is not used.
        const auto ki = _mm256_cvtpd_epi32 (_mm256_mul_pd (x, set4 (invPi)));
        const auto k = _mm256_cvtepi32_pd (ki);
        auto r = _mm256_fnmadd_pd (k, set4 (piA), x);
        r = _mm256_fnmadd_pd (k, set4 (piB), r);
        r = _mm256_fnmadd_pd (k, set4 (piC), r);
        r = _mm256_fnmadd_pd (k, set4 (piD), r);

        // Odd multiples of pi flip the sign: bit 0 of k moved to the sign bit.
        const auto sign = _mm256_slli_epi64 (_mm256_cvtepi32_epi64 (ki), 63);
        y = _mm256_xor_pd (sinPolynomial4 (r), _mm256_castsi256_pd (sign));
    }

    // The test of undecided() in ShaperLanes.h, four lanes at once. The
    // first sine tells zero by its argument, off the result's path; the later
    // ones, whose arguments are hardly ever zero, leave zero to std::sin.
    const auto shifted = _mm256_add_epi64 (_mm256_castpd_si256 (y), _mm256_set1_epi64x ((long long) windowShift));
    const auto near = _mm256_cmpgt_epi64 (_mm256_and_si256 (shifted, _mm256_set1_epi64x ((long long) belowFloat)),
                                          _mm256_set1_epi64x ((long long) windowStart - 1));
    auto powerOfTwo = _mm256_cmpeq_epi64 (_mm256_and_si256 (shifted, _mm256_set1_epi64x ((long long) floatMantissa)), _mm256_setzero_si256());
    if (! inner)
        powerOfTwo = _mm256_andnot_si256 (_mm256_castpd_si256 (_mm256_cmp_pd (x, _mm256_setzero_pd(), _CMP_EQ_OQ)), powerOfTwo);
    unsure = _mm256_movemask_pd (_mm256_castsi256_pd (_mm256_or_si256 (near, powerOfTwo))) | outOfRange;
    const auto f = _mm256_cvtpd_ps (y);
    return f;
}

// The single-precision steps between the sines: v^(2^m) + v - 0.1, with
// m = 3 after the first sine, 2 after the second and 1 after the third;
// none (sineOnly) for the sines alone.
constexpr int sineOnly = -1;

template <int squarings>
Q738_AVX2 inline __m128 step4 (__m128 v) noexcept
{
    if constexpr (squarings == sineOnly)
        return v;

    auto p = v;
    for (int k = 0; k < squarings; ++k)
        p = _mm_mul_ps (p, p);
    return _mm_sub_ps (_mm_add_ps (p, v), _mm_set1_ps (0.1f));
}

template <int squarings>
inline float step1 (float v) noexcept
{
    if constexpr (squarings == sineOnly)
        return v;

    auto p = v;
    for (int k = 0; k < squarings; ++k)
        p = p * p;
    return (p + v) - 0.1f;
}

// For each undecided-lane mask, the lanes in order, a byte each: indices
// are listed without a branch, four at a time.
struct LaneLists
{
    std::uint32_t lanes[16];

    constexpr LaneLists() : lanes()
    {
        for (std::uint32_t m = 0; m < 16; ++m)
        {
            int c = 0;
            for (std::uint32_t j = 0; j < 4; ++j)
                if ((m >> j) & 1)
                    lanes[m] |= j << (8 * c++);
        }
    }
};

constexpr LaneLists laneLists;

// out[i] := step (sin (in[i])) for every multiple-of-four lead of the piece;
// the undecided lanes through std::sin.
template <int squarings, bool inner>
Q738_AVX2 void sinStepPass (const float* in, float* out, int n) noexcept
{
    alignas (16) std::int32_t index[maxPiece + 4];
    unsigned count = 0;
    auto first = _mm_setzero_si128();

    for (int i = 0; i + 4 <= n; i += 4)
    {
        int unsure;
        _mm_storeu_ps (out + i, step4<squarings> (sinOrUnsure4<inner> (_mm_loadu_ps (in + i), unsure)));
        const auto lanes = _mm_cvtepu8_epi32 (_mm_cvtsi32_si128 ((int) laneLists.lanes[(unsigned) unsure]));
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (index + count), _mm_add_epi32 (lanes, first));
        count += (unsigned) __builtin_popcount ((unsigned) unsure);
        first = _mm_add_epi32 (first, _mm_set1_epi32 (4));
    }

    for (unsigned j = 0; j < count; ++j)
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

    sinStepPass<3, false> (s, t, lead);
    sinStepPass<2, true> (t, s, lead);
    sinStepPass<1, true> (s, t, lead);

    for (int i = 0; i < lead; i += 4)
        _mm256_storeu_pd (d + i, _mm256_cvtps_pd (_mm_loadu_ps (t + i)));

    for (int i = lead; i < n; ++i)
        d[i] = foldCore (drive<Scalar> (a, x[i]));
}

Q738_AVX2 void sinAvx2 (const float* x, float* y, int n, bool inner) noexcept
{
    for (int start = 0; start < n; start += maxPiece)
    {
        const int m = std::min (maxPiece, n - start);
        if (inner)
            sinStepPass<sineOnly, true> (x + start, y + start, m);
        else
            sinStepPass<sineOnly, false> (x + start, y + start, m);

        for (int i = start + (m & ~3); i < start + m; ++i)
            y[i] = (float) Scalar::sin ((double) x[i]);
    }
}

Q738_AVX2 int softClipAvx2 (double* data, int n, double a, double dry, double gain) noexcept
{
    const auto aV = set4 (a), dryV = set4 (dry);
    const auto gainF = _mm_set1_ps ((float) gain);
    const auto one = set4 (1.0), third = set4 (oneThird), threeHalves = set4 (1.5);
    int i = 0;

    // The squares and the output gain are float products, done as such; the
    // cubic step itself is in double, rounded to float. The drive's hold at
    // the float range is left out: the clamp to +-1 that follows gives the
    // same for what lies beyond it (which rounds to FLT_MAX or infinity),
    // and NaN passes both. The step's chain is cut short as
    // (1 - b^2 / 3, fused) * (1.5 b, exact): for every float b within +-1
    // (all of them checked, as the whole soft clip was) that gives the float
    // of ((1 - b^2 / 3) * 1.5) * b, though the product's change alone would
    // not (at b = 0x1.46p-1, for one).
    for (; i + 4 <= n; i += 4)
    {
        const auto x = _mm256_loadu_pd (data + i);
        auto b = _mm_min_ps (_mm_set1_ps (1.0f), _mm_max_ps (_mm_set1_ps (-1.0f), _mm256_cvtpd_ps (_mm256_mul_pd (aV, x))));

        for (int k = 0; k < 3; ++k)
        {
            const auto b2 = _mm256_cvtps_pd (_mm_mul_ps (b, b));
            b = _mm256_cvtpd_ps (_mm256_mul_pd (_mm256_fnmadd_pd (b2, third, one), _mm256_mul_pd (threeHalves, _mm256_cvtps_pd (b))));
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
