#pragma once

// The shaper arithmetic of Q_615 on one value (Scalar) and on two values at
// once (Pair, SSE2). Both run exactly the same IEEE double operations in the
// same order, so a block that runs in pairs gives the same samples as the
// same samples run one by one. Single-precision steps are done in double and
// rounded to float after every operation: with 53 >= 2 * 24 + 2 bits that
// double rounding gives the same result as the float operation itself.
//
// The sine is a Taylor polynomial (to x^17) after reduction by multiples of
// pi, evaluated in double, and gives the float that std::sin gives: the
// fold's single-precision chain amplifies a last-bit difference, and the
// chain's gains after it can make that audible in the last bits of the
// output. Where the polynomial cannot tell (near a rounding midpoint, about
// one value in seven) and for arguments beyond +-65536, infinities and NaN,
// std::sin itself runs.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// GCC and Clang give __m128d the arithmetic operators, which the shared
// templates below use for both lane types.
#if defined(__SSE2__)
 #include <emmintrin.h>
 #define Q738_SHAPER_SSE2 1
#else
 #define Q738_SHAPER_SSE2 0
#endif

// Four lanes with AVX2 and FMA where the processor has them (chosen at run
// time; ShaperLanesAvx2.cpp).
#if Q738_SHAPER_SSE2 && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define Q738_SHAPER_AVX2 1
#else
 #define Q738_SHAPER_AVX2 0
#endif

namespace shaperlanes
{
constexpr double invPi = 0.31830988618379067154;
// pi in four parts: the first three hold few enough bits that k * part is
// exact for every k the reduction uses (|k| < 2^15).
constexpr double piDouble = 3.141592653589793116;
constexpr double piA = 3.140625;
constexpr double piRest = piDouble - piA;
constexpr double piB = (double) (float) piRest;
constexpr double piC = piRest - piB;
constexpr double piD = 1.2246467991473532e-16;   // pi - piDouble
constexpr double reductionLimit = 65536.0;

constexpr double c3 = -1.0 / 6.0;
constexpr double c5 = 1.0 / 120.0;
constexpr double c7 = -1.0 / 5040.0;
constexpr double c9 = 1.0 / 362880.0;
constexpr double c11 = -1.0 / 39916800.0;
constexpr double c13 = 1.0 / 6227020800.0;
constexpr double c15 = -1.0 / 1307674368000.0;
constexpr double c17 = 1.0 / 355687428096000.0;

// glibc's sinf is within 0.5607 ulp, so its value before rounding is within
// 0.061 ulp of the true sine: where the polynomial lands farther than that
// (plus a margin) from the midpoint between two floats, both round to the
// same float. Closer to a midpoint, and on powers of two, std::sin decides.
constexpr double nearMidpoint = 0.43;
constexpr double twoToMinus23 = 1.0 / 8388608.0;

constexpr double oneThird = 1.0 / 3.0;
constexpr double tenth = (double) 0.1f;

struct Scalar
{
    using V = double;

    static V set (double x) noexcept { return x; }
    static V toFloat (V x) noexcept { return (double) (float) x; }
    static V clamp (V x, double lo, double hi) noexcept { return x < lo ? lo : (hi < x ? hi : x); }

    static V sin (V x) noexcept
    {
        if (! (std::abs (x) <= reductionLimit))
            return (double) std::sin ((float) x);

        // Rounded to the nearest integer (ties to even) as the vector
        // conversion does, without a call into libm.
        constexpr double shifter = 6755399441055744.0; // 1.5 * 2^52
        const double k = (x * invPi + shifter) - shifter;
        const double r = (((x - k * piA) - k * piB) - k * piC) - k * piD;
        const double r2 = r * r, r4 = r2 * r2, r8 = r4 * r4;
        const double p = ((c3 + r2 * c5) + r4 * (c7 + r2 * c9)) + r8 * ((c11 + r2 * c13) + r4 * (c15 + r2 * c17));
        const double s = r + r * r2 * p;
        const double y = (((std::int64_t) k) & 1) != 0 ? -s : s;

        const auto f = (float) y;
        std::uint32_t bits;
        std::memcpy (&bits, &f, sizeof bits);
        bits &= 0x7fffffffu;
        const std::uint32_t exponentBits = bits & 0x7f800000u;
        float powerOfTwoBelow;
        std::memcpy (&powerOfTwoBelow, &exponentBits, sizeof powerOfTwoBelow);

        if (((bits & 0x007fffffu) == 0 && bits != 0)
            || std::abs (y - (double) f) > nearMidpoint * ((double) powerOfTwoBelow * twoToMinus23))
            return (double) std::sin ((float) x);

        return (double) f;
    }
};

#if Q738_SHAPER_SSE2
struct Pair
{
    using V = __m128d;

    static V set (double x) noexcept { return _mm_set1_pd (x); }
    static V toFloat (V x) noexcept { return _mm_cvtps_pd (_mm_cvtpd_ps (x)); }

    // NaN stays NaN, as in the scalar comparison chain.
    static V clamp (V x, double lo, double hi) noexcept { return _mm_min_pd (_mm_set1_pd (hi), _mm_max_pd (_mm_set1_pd (lo), x)); }

    // The sine of both lanes; lanes that the polynomial cannot decide are
    // flagged in `unsure` (bit 0 the low lane) and must be taken from std::sin.
    static V sinOrUnsure (V x, int& unsure) noexcept
    {
        const auto absX = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
        const auto outOfRange = _mm_cmpnle_pd (absX, _mm_set1_pd (reductionLimit)); // NaN included
        const auto ki = _mm_cvtpd_epi32 (_mm_mul_pd (x, _mm_set1_pd (invPi)));
        const auto k = _mm_cvtepi32_pd (ki);
        auto r = _mm_sub_pd (x, _mm_mul_pd (k, _mm_set1_pd (piA)));
        r = _mm_sub_pd (r, _mm_mul_pd (k, _mm_set1_pd (piB)));
        r = _mm_sub_pd (r, _mm_mul_pd (k, _mm_set1_pd (piC)));
        r = _mm_sub_pd (r, _mm_mul_pd (k, _mm_set1_pd (piD)));
        const auto r2 = _mm_mul_pd (r, r);
        const auto r4 = _mm_mul_pd (r2, r2);
        const auto r8 = _mm_mul_pd (r4, r4);
        const auto low = _mm_add_pd (_mm_add_pd (_mm_set1_pd (c3), _mm_mul_pd (r2, _mm_set1_pd (c5))),
                                     _mm_mul_pd (r4, _mm_add_pd (_mm_set1_pd (c7), _mm_mul_pd (r2, _mm_set1_pd (c9)))));
        const auto high = _mm_add_pd (_mm_add_pd (_mm_set1_pd (c11), _mm_mul_pd (r2, _mm_set1_pd (c13))),
                                      _mm_mul_pd (r4, _mm_add_pd (_mm_set1_pd (c15), _mm_mul_pd (r2, _mm_set1_pd (c17)))));
        const auto p = _mm_add_pd (low, _mm_mul_pd (r8, high));
        const auto s = _mm_add_pd (r, _mm_mul_pd (_mm_mul_pd (r, r2), p));

        // Odd multiples of pi flip the sign: bit 0 of k moved to the sign bit.
        const auto sign = _mm_slli_epi64 (_mm_unpacklo_epi32 (ki, ki), 63);
        const auto y = _mm_xor_pd (s, _mm_castsi128_pd (sign));

        const auto f = _mm_cvtpd_ps (y);
        const auto fd = _mm_cvtps_pd (f);
        const auto bits = _mm_and_si128 (_mm_castps_si128 (f), _mm_set1_epi32 (0x7fffffff));
        const auto ulp = _mm_mul_pd (_mm_cvtps_pd (_mm_castsi128_ps (_mm_and_si128 (bits, _mm_set1_epi32 (0x7f800000)))),
                                     _mm_set1_pd (twoToMinus23));
        const auto powerOfTwo = _mm_andnot_si128 (_mm_cmpeq_epi32 (bits, _mm_setzero_si128()),
                                                  _mm_cmpeq_epi32 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)), _mm_setzero_si128()));
        const auto near = _mm_cmpgt_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), _mm_sub_pd (y, fd)),
                                        _mm_mul_pd (_mm_set1_pd (nearMidpoint), ulp));
        unsure = _mm_movemask_pd (_mm_or_pd (_mm_or_pd (near, outOfRange),
                                             _mm_castsi128_pd (_mm_unpacklo_epi32 (powerOfTwo, powerOfTwo))));
        return fd;
    }
};
#endif

// a x rounded to float, held at the float range.
template <typename L>
inline typename L::V drive (typename L::V a, typename L::V x) noexcept
{
    return L::toFloat (L::clamp (a * x, -FLT_MAX, FLT_MAX));
}

// Three cubic steps on the clamped drive, then the -4 dB output gain.
template <typename L>
inline typename L::V softClip (typename L::V s, typename L::V outputGain) noexcept
{
    auto b = L::clamp (s, -1.0, 1.0);
    const auto one = L::set (1.0), third = L::set (oneThird), threeHalves = L::set (1.5);

    for (int i = 0; i < 3; ++i)
    {
        const auto b2 = L::toFloat (b * b);
        b = L::toFloat (((one - b2 * third) * threeHalves) * b);
    }

    return L::toFloat (b * outputGain);
}

// The raw fold, before DC removal and output gain, of one value.
inline double foldCore (double s) noexcept
{
    const auto a = Scalar::sin (s);
    const auto a2 = Scalar::toFloat (a * a);
    const auto a4 = Scalar::toFloat (a2 * a2);
    const auto b = Scalar::sin (Scalar::toFloat (Scalar::toFloat (Scalar::toFloat (a4 * a4) + a) - tenth));
    const auto b2 = Scalar::toFloat (b * b);
    const auto c = Scalar::sin (Scalar::toFloat (Scalar::toFloat (Scalar::toFloat (b2 * b2) + b) - tenth));
    return Scalar::toFloat (Scalar::toFloat (Scalar::toFloat (c * c) + c) - tenth);
}

// foldCore on every value of d, in place: each step of the fold runs over
// the whole piece, so that the sines of many samples are in flight at once
// and the few that std::sin must decide are done together afterwards.
// At most maxPiece values.
constexpr int maxPiece = 256;
void foldPiece (double* d, int n) noexcept;

// Whether the four-lane passes run: true on processors with AVX2 and FMA.
// Tests turn it off to check the two-lane passes as well.
bool wideLanes() noexcept;
void allowWideLanes (bool allowed) noexcept;

#if Q738_SHAPER_AVX2
// The four-lane passes. foldPieceAvx2: d[i] := foldCore (drive (a, x[i]))
// for a piece of at most maxPiece values. softClipAvx2 returns how many
// leading values it did (a multiple of four), leaving the rest to the caller.
void foldPieceAvx2 (const double* x, double* d, int n, double a) noexcept;
int softClipAvx2 (double* data, int n, double a, double dry, double gain) noexcept;

// Four DC trackers side by side: lane j tracks the folds d[j] with
// coefficient k[j] and state z[j], and x[j][i] := the tracked fold times the
// output gain, plus dry[j] x[j][i]; a NaN fold passes without touching its
// tracker. The same operations as one tracker at a time.
void trackFourAvx2 (const double* const* d, double* const* x, int n, const double* k, const double* dry,
                    double* z, double gain) noexcept;
#endif
} // namespace shaperlanes
