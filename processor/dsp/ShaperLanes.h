#pragma once

// The shaper arithmetic of Q_615 on one value (Scalar) and on two values at
// once (Pair, SSE2). Both run exactly the same IEEE double operations in the
// same order, so a block that runs in pairs gives the same samples as the
// same samples run one by one. Single-precision steps are done in double and
// rounded to float after every operation: with 53 >= 2 * 24 + 2 bits that
// double rounding gives the same result as the float operation itself.
//
// The sine is a polynomial after reduction by multiples of pi, evaluated in
// double, and gives the float that std::sin gives: the fold's
// single-precision chain amplifies a last-bit difference, and the chain's
// gains after it can make that audible in the last bits of the output.
// Where the polynomial cannot tell (within 1/16 ulp of a rounding midpoint,
// one value in eight), on powers of two, and for arguments beyond +-65536,
// infinities and NaN, std::sin itself runs.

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

// The polynomial: sin r ~ r P(r^2), P(u) = 1 + s1 u + ... + s6 u^6, fitted
// (Remez) for least relative error over |r| <= 2, the range of the
// arguments it takes unreduced, and rounded to double.
constexpr double s1 = -0.16666666663441065;
constexpr double s2 = 0.008333333187346099;
constexpr double s3 = -0.00019841247475585417;
constexpr double s4 = 2.755572467505828e-06;
constexpr double s5 = -2.4994044851961815e-08;
constexpr double s6 = 1.5007046263145637e-10;

// When the polynomial decides. glibc's sinf is within 0.5607 ulp, so where
// the true sine t lies within 1 - 0.5607 = 0.4393 ulp of a float F (other
// than a power of two, whose lower neighbour is only half an ulp away),
// sinf gives F: every other float is at least 1 ulp from F. The double y
// that the polynomial gives is within e |t| of t, with the relative error e
// made of
//  - the fit, 2.305e-12 at most over |r| <= 2 (with the rounded
//    coefficients);
//  - the reduction: r = x - k pi loses 2^-53 per step and k piD's rounding,
//    relative to |r|, which is never below 8.37e-9 for a float up to 65536
//    (the nearest, 505.796417 by 161 pi): below 2^-50.9 together;
//  - the evaluation: P lies within [0.45, 1] while its terms add up to at
//    most sinh (2) / 2 = 1.82 in magnitude, so its dozen roundings (fused
//    or not, in any order) and r P's cost less than 2^-47;
// so e < 2.32e-12. In ulps of F, 2^(p-23) with |t| < 2^(p+1), that is
// within 2^24 e < 0.00004 ulp. F is taken where y lies at most
// 0.5 - 1/16 = 0.4375 ulp from F: then |t - F| < 0.43754 ulp. Closer to a
// midpoint than 1/16 ulp, and where F is a power of two, std::sin decides.
// Near zero the error stays relative; below about 2^-26 (subnormals too) P
// rounds to 1 and y = x exactly, std::sin's float, signed zeros included.
//
// y's place between the floats around it is in its low 29 bits (a double
// has 29 more mantissa bits than a float). With 2^28 - 2^25 added, those
// bits reach 2^29 - 2^26 exactly when y lies within 2^25 (1/16 ulp) of the
// midpoint; outside that window the sum carries into the float's mantissa
// bits exactly where y rounds up, so they are zero when the nearest float
// is a power of two (or zero, which is sure: y = 0 only for x = 0). No
// rounding is involved in the test.
constexpr std::uint64_t belowFloat = (std::uint64_t (1) << 29) - 1;
constexpr std::uint64_t floatMantissa = ((std::uint64_t (1) << 52) - 1) & ~belowFloat;
constexpr std::uint64_t halfWindow = std::uint64_t (1) << 25;
constexpr std::uint64_t windowShift = (std::uint64_t (1) << 28) - halfWindow;
constexpr std::uint64_t windowStart = (std::uint64_t (1) << 29) - 2 * halfWindow;

// Whether std::sin must decide the float for y.
inline bool undecided (double y) noexcept
{
    std::uint64_t bits;
    std::memcpy (&bits, &y, sizeof bits);
    const auto shifted = bits + windowShift;
    const bool nearMidpoint = (shifted & belowFloat) >= windowStart;
    const bool powerOfTwo = (shifted & floatMantissa) == 0 && (bits << 1) != 0;
    return nearMidpoint || powerOfTwo;
}

// r P(r^2), in the lane type's plain operations.
template <typename V, typename Set>
inline V sinPolynomial (V r, Set set) noexcept
{
    const V u = r * r;
    V p = set (s5) + u * set (s6);
    p = set (s4) + u * p;
    p = set (s3) + u * p;
    p = set (s2) + u * p;
    p = set (s1) + u * p;
    p = set (1.0) + u * p;
    return r * p;
}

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
        const double sr = sinPolynomial (r, [] (double c) { return c; });
        const double y = (((std::int64_t) k) & 1) != 0 ? -sr : sr;

        if (undecided (y))
            return (double) std::sin ((float) x);

        return (double) (float) y;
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
        const auto sr = sinPolynomial (r, [] (double c) { return _mm_set1_pd (c); });

        // Odd multiples of pi flip the sign: bit 0 of k moved to the sign bit.
        const auto sign = _mm_slli_epi64 (_mm_unpacklo_epi32 (ki, ki), 63);
        const auto y = _mm_xor_pd (sr, _mm_castsi128_pd (sign));

        // The test of undecided() on both lanes. SSE2 compares 32 bits: the
        // window's bits lie in the low half of each lane (bits 0 and 2 of the
        // float mask), and a lane's mantissa bits are zero where both halves
        // are.
        const auto shifted = _mm_add_epi64 (_mm_castpd_si128 (y), _mm_set1_epi64x ((long long) windowShift));
        const int near = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpgt_epi32 (_mm_and_si128 (shifted, _mm_set1_epi64x ((long long) belowFloat)),
                                                                             _mm_set1_epi64x ((long long) windowStart - 1))));
        const auto halvesZero = _mm_cmpeq_epi32 (_mm_and_si128 (shifted, _mm_set1_epi64x ((long long) floatMantissa)), _mm_setzero_si128());
        const auto powerOfTwo = _mm_and_pd (_mm_castsi128_pd (_mm_and_si128 (halvesZero, _mm_shuffle_epi32 (halvesZero, _MM_SHUFFLE (2, 3, 0, 1)))),
                                            _mm_cmpneq_pd (y, _mm_setzero_pd()));
        unsure = (near & 1) | ((near >> 1) & 2) | _mm_movemask_pd (_mm_or_pd (powerOfTwo, outOfRange));
        const auto fd = _mm_cvtps_pd (_mm_cvtpd_ps (y));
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

// The sines of x, rounded to float, as the four-lane passes take them: as
// the fold's first sine, or (`inner`) as its later ones, whose arguments
// lie within +-2 or are NaN.
void sinAvx2 (const float* x, float* y, int n, bool inner) noexcept;

// Four DC trackers side by side: lane j tracks the folds d[j] with
// coefficient k[j] and state z[j], and x[j][i] := the tracked fold times the
// output gain, plus dry[j] x[j][i]; a NaN fold passes without touching its
// tracker. The same operations as one tracker at a time.
void trackFourAvx2 (const double* const* d, double* const* x, int n, const double* k, const double* dry,
                    double* z, double gain) noexcept;
#endif
} // namespace shaperlanes
