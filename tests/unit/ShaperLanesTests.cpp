// The shaper lanes (dsp/ShaperLanes.h) against their definitions.
//
// The sine on each of its paths, one value at a time, two lanes and four
// lanes, against std::sin: it must give exactly std::sin's float, signed
// zeros included, and NaN for NaN. The arguments are a sweep through the
// floats up to the reduction limit at a fixed stride and the hard cases:
// near multiples and half-multiples of pi, tiny values and subnormals,
// powers of two, arguments whose sines lie near powers of two, the range
// limit, infinities and NaN, and the floats on which glibc's sinf errs the
// most.
//
// The four-lane soft clip against the one-value definition, over a sweep of
// its drive's range and the values where its rearranged step is closest to
// parting from the definition.

#include <gtest/gtest.h>

#include "dsp/ShaperLanes.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

std::uint32_t bitsOf (float x)
{
    std::uint32_t b;
    std::memcpy (&b, &x, sizeof b);
    return b;
}

float fromBits (std::uint32_t b)
{
    float x;
    std::memcpy (&x, &b, sizeof x);
    return x;
}

// The floats on which glibc's sinf (2.36) is more than 0.56 ulp off (its
// bound is 0.5607), found by an exhaustive search: a polynomial that took
// its own float there, with too narrow a window around the rounding
// midpoints, would part from std::sin.
const float farthestFromSinf[] = {
    0x1.0117ecp-2f, 0x1.012342p-2f, 0x1.01489ap-2f, 0x1.019ef4p-2f, 0x1.01a11p-2f, 0x1.01bdd6p-2f, 0x1.01ddcep-2f,
    0x1.0214ap-2f, 0x1.021778p-2f, 0x1.022f72p-2f, 0x1.02356p-2f, 0x1.0247e6p-2f, 0x1.0257d2p-2f, 0x1.025efap-2f,
    0x1.027a7ap-2f, 0x1.027b96p-2f, 0x1.027cb2p-2f, 0x1.028c78p-2f, 0x1.028e12p-2f, 0x1.02a90ap-2f, 0x1.02af9p-2f,
    0x1.02bc5cp-2f, 0x1.0b35ep-1f, 0x1.0b698ap-1f, 0x1.0b701ap-1f, 0x1.0b89b2p-1f, 0x1.0bbc3ep-1f, 0x1.0bd2dcp-1f,
    0x1.0bd772p-1f, 0x1.0be142p-1f, 0x1.0bf8bap-1f, 0x1.0bfb26p-1f, 0x1.0bffep-1f, 0x1.0c022ep-1f, 0x1.0c05ccp-1f,
    0x1.0c0c5cp-1f, 0x1.0c124p-1f, 0x1.4f1d1p+1f, 0x1.4f1d2cp+1f, 0x1.4f1db8p+1f, 0x1.4f2436p+1f, 0x1.4f3376p+1f,
    0x1.4f39fap+1f, 0x1.4f513ap+1f, 0x1.71d0dp+1f, 0x1.71db4ap+1f, 0x1.71f092p+1f, 0x1.b24a5ap+1f, 0x1.b250fp+1f,
    0x1.b2605ep+1f, 0x1.b26d52p+1f, 0x1.b26de4p+1f, 0x1.b275d6p+1f, 0x1.d50902p+1f, 0x1.d50b84p+1f, 0x1.d519e4p+1f,
    0x1.d520d6p+1f, 0x1.d52322p+1f, 0x1.70a064p+2f, 0x1.70a21ap+2f, 0x1.a245cp+2f, 0x1.b38c74p+2f, 0x1.1cd8e2p+3f,
    0x1.1ce37ap+3f, 0x1.3e58cp+3f, 0x1.9a343ap+3f, 0x1.a2dcfep+3f, 0x1.feb32ap+3f, 0x1.03b286p+4f, 0x1.253bd4p+4f,
    0x1.2991b6p+4f, 0x1.35f4dp+4f, 0x1.577f7p+4f, 0x1.5bd3a8p+4f, 0x1.5bd60cp+4f, 0x1.63e518p+4f, 0x1.89bf8p+4f,
    0x1.89c2e4p+4f, 0x1.8e14f6p+4f, 0x1.8e1558p+4f, 0x1.ee46fep+4f, 0x1.104634p+5f, 0x1.74ce96p+5f, 0x1.7d2dp+5f,
    0x1.964c7p+5f, 0x1.ad468p+5f, 0x1.af706ap+5f, 0x1.c891fep+5f, 0x1.e1b38p+5f, 0x1.1eeed6p+6f, 0x1.45b7eap+6f,
    0x1.556144p+6f, 0x1.61f3cp+6f, 0x1.a92aap+6f, 0x1.ac4456p+6f, 0x1.ec2d8cp+6f, 0x1.1bca06p+7f, 0x1.98e93ep+7f,
    0x1.c9a042p+7f, 0x1.ca2b62p+7f, 0x1.d6312p+7f, 0x1.d6bbdep+7f, 0x1.ef538cp+7f, 0x1.f626e6p+7f, 0x1.2a335p+8f,
    0x1.787814p+8f, 0x1.f98b4cp+8f, 0x1.017c28p+9f, 0x1.07a1dp+9f, 0x1.17dcf4p+9f, 0x1.30fefap+9f, 0x1.37477cp+9f,
    0x1.4a20cap+9f, 0x1.5cd7cep+9f, 0x1.6dbc0cp+9f, 0x1.fe3f52p+9f, 0x1.4d1256p+10f, 0x1.4decc8p+10f,
    0x1.6969fcp+10f, 0x1.7844cep+10f, 0x1.785628p+10f, 0x1.0b00fcp+11f, 0x1.1724cap+11f, 0x1.2999bap+11f,
    0x1.a4f126p+11f, 0x1.b50244p+11f, 0x1.c6cf9p+11f, 0x1.d2fc1p+11f, 0x1.00fd26p+12f, 0x1.068d52p+12f,
    0x1.27210cp+12f, 0x1.4ad0f8p+12f, 0x1.7a33bp+12f, 0x1.80e0b6p+12f, 0x1.a6c1ap+12f, 0x1.b63832p+12f,
    0x1.cfbeb2p+12f, 0x1.19bec8p+13f, 0x1.2c39fp+13f, 0x1.37b046p+13f, 0x1.3b545ap+13f, 0x1.4239d8p+13f,
    0x1.550d2p+13f, 0x1.8cefdcp+13f, 0x1.99ca14p+13f, 0x1.d7d1f2p+13f, 0x1.d87fb2p+13f, 0x1.e2d702p+13f,
    0x1.eb0ff4p+13f, 0x1.3c8e7p+14f, 0x1.932698p+14f, 0x1.952ceap+14f, 0x1.b6a72ep+14f, 0x1.c9d588p+14f,
    0x1.f2c5e2p+14f, 0x1.1bd24p+15f, 0x1.3cb6bap+15f, 0x1.c60926p+15f, 0x1.cd45aep+15f, 0x1.db5bbp+15f,
    0x1.fd0e8p+15f
};

std::vector<float> arguments()
{
    std::vector<float> x;
    const auto both = [&x] (float v)
    {
        x.push_back (v);
        x.push_back (-v);
    };
    const auto around = [&both] (float centre, int steps)
    {
        both (centre);
        for (auto [v, w, i] = std::tuple { centre, centre, 0 }; i < steps; ++i)
        {
            v = std::nextafter (v, INFINITY);
            w = std::nextafter (w, -INFINITY);
            both (v);
            both (w);
        }
    };
    const auto limit = (float) shaperlanes::reductionLimit;

    for (std::uint32_t b = 0; b <= bitsOf (limit); b += 613)
        both (fromBits (b));

    for (int k = 1; k * pi <= limit + 2.0; ++k)
    {
        around ((float) (k * pi), 3);
        around ((float) ((k + 0.5) * pi), 2);
    }

    for (int e = -149; e <= 16; ++e)
        around (std::ldexp (1.0f, e), 2);

    for (int e = 0; e <= 40; ++e)
    {
        const auto a = std::asin (std::ldexp (1.0, -e));
        around ((float) a, 8);
        around ((float) (pi - a), 8);
    }

    around (limit, 3);
    for (const float v : { 1.0e5f, 1.0e10f, 3.0e38f, FLT_MAX, INFINITY, NAN, fromBits (0x7fc00123), fromBits (0x7fa00000) })
        both (v);
    for (const float v : farthestFromSinf)
        both (v);

    return x;
}

bool same (float a, float b)
{
    return std::isnan (a) ? std::isnan (b) : bitsOf (a) == bitsOf (b);
}

bool sameDouble (double a, double b)
{
    return std::isnan (a) ? std::isnan (b) : std::memcmp (&a, &b, sizeof a) == 0;
}

#if Q738_SHAPER_SSE2
// The two-lane sine as the fold's pass runs it: undecided lanes through std::sin.
std::vector<float> pairSines (const std::vector<float>& x)
{
    std::vector<float> y (x.size());
    for (size_t i = 0; i < x.size(); i += 2)
    {
        const auto second = i + 1 < x.size() ? x[i + 1] : x[i];
        int unsure = 0;
        alignas (16) double lanes[2];
        _mm_store_pd (lanes, shaperlanes::Pair::sinOrUnsure (_mm_set_pd ((double) second, (double) x[i]), unsure));
        for (size_t j = 0; j < 2 && i + j < x.size(); ++j)
            y[i + j] = ((unsure >> j) & 1) != 0 ? std::sin (x[i + j]) : (float) lanes[j];
    }
    return y;
}
#endif

struct Path
{
    const char* name;
    bool fourLanes; // only where the processor has them
    bool innerOnly; // arguments within +-2 or NaN
    std::vector<float> (*sines) (const std::vector<float>&);
};

const Path paths[] = {
    { "one at a time", false, false, [] (const std::vector<float>& x)
      {
          std::vector<float> y;
          for (const auto v : x)
              y.push_back ((float) shaperlanes::Scalar::sin ((double) v));
          return y;
      } },
#if Q738_SHAPER_SSE2
    { "two lanes", false, false, pairSines },
#endif
#if Q738_SHAPER_AVX2
    { "four lanes, first sine", true, false, [] (const std::vector<float>& x)
      {
          std::vector<float> y (x.size());
          shaperlanes::sinAvx2 (x.data(), y.data(), (int) x.size(), false);
          return y;
      } },
    { "four lanes, later sines", true, true, [] (const std::vector<float>& x)
      {
          std::vector<float> y (x.size());
          shaperlanes::sinAvx2 (x.data(), y.data(), (int) x.size(), true);
          return y;
      } },
    // Each value beside three beyond 2, so that every four take the reduction.
    { "four lanes, reduced", true, false, [] (const std::vector<float>& x)
      {
          std::vector<float> spread (4 * x.size(), 1000.0f), y (spread.size());
          for (size_t i = 0; i < x.size(); ++i)
              spread[4 * i + (i & 3)] = x[i];
          shaperlanes::sinAvx2 (spread.data(), y.data(), (int) spread.size(), false);
          std::vector<float> picked (x.size());
          for (size_t i = 0; i < x.size(); ++i)
              picked[i] = y[4 * i + (i & 3)];
          return picked;
      } },
#endif
};
} // namespace

TEST (ShaperSine, GivesStdSinExactlyOnEveryPath)
{
    const auto all = arguments();

    for (const auto& path : paths)
    {
        SCOPED_TRACE (path.name);
        if (path.fourLanes && ! shaperlanes::wideLanes())
            continue;

        std::vector<float> x;
        for (const auto v : all)
            if (! path.innerOnly || std::abs (v) <= 2.0f || std::isnan (v))
                x.push_back (v);

        const auto y = path.sines (x);
        ASSERT_EQ (y.size(), x.size());
        int wrong = 0;
        for (size_t i = 0; i < x.size(); ++i)
            if (! same (y[i], std::sin (x[i])) && ++wrong <= 5)
                ADD_FAILURE() << std::hexfloat << "sin (" << x[i] << ") gave " << y[i] << ", std::sin " << std::sin (x[i]);
        EXPECT_EQ (wrong, 0) << "of " << x.size();
    }
}

#if Q738_SHAPER_AVX2
TEST (ShaperSoftClip, FourLanesGiveTheFloatsOfOneAtATime)
{
    if (! shaperlanes::wideLanes())
        GTEST_SKIP() << "no AVX2 and FMA";

    // The floats b where rounding (1 - b^2 / 3) * 1.5 before the product
    // with b matters, and the drives whose third step meets them.
    const float closest[] = { 0x1.46p-1f, 0x1.4ep-1f, 0x1.5ep-1f, 0x1.66p-1f, 0x1.76p-1f, 0x1.7ep-1f, 0x1.8ep-1f, 0x1.96p-1f,
                              0x1.a6p-1f, 0x1.aep-1f, 0x1.bep-1f, 0x1.c6p-1f, 0x1.d6p-1f, 0x1.dep-1f, 0x1.eep-1f, 0x1.f6p-1f,
                              0x1.41fb2p-2f, 0x1.60f1e8p-2f, 0x1.6bcd1cp-2f, 0x1.827a3cp-2f, 0x1.8e5dbp-2f, 0x1.a775e8p-2f,
                              0x1.b4c74p-2f, 0x1.d153aep-2f, 0x1.e0c2dcp-2f, 0x1.015788p-1f, 0x1.0aceaap-1f, 0x1.20a06ep-1f,
                              0x1.2da5ecp-1f, 0x1.4fccb6p-1f, 0x1.69da4ep-1f };
    std::vector<double> x;
    for (std::uint32_t b = 0; b <= bitsOf (1.25f); b += 997)
        for (const float v : { fromBits (b), -fromBits (b) })
            x.push_back ((double) v);
    for (const float v : closest)
        for (const double scale : { 1.0, -1.0, 1.0 + 0x1p-40 })
            x.push_back (scale * v);
    for (const double v : { 1.0e300, -1.0e300, 1.0e39, 3.4028235677973366e38, (double) NAN })
        x.push_back (v);

    struct Setting { double amount, gain; };
    // The output gain is a float; at a full amount and no gain a step's last
    // bit reaches the output.
    for (const auto [a, gain] : { Setting { 1.0, 1.0 }, Setting { 1.0, (double) 0.63f }, Setting { 0.57, (double) 0.63f },
                                  Setting { 0.00011, (double) 0.63f } })
    {
        SCOPED_TRACE (testing::Message() << "amount " << a << " gain " << gain);
        auto y = x;
        const int done = shaperlanes::softClipAvx2 (y.data(), (int) y.size(), a, 1.0 - a, gain);
        int wrong = 0;
        for (int i = 0; i < done; ++i)
        {
            const auto expected = shaperlanes::softClip<shaperlanes::Scalar> (shaperlanes::drive<shaperlanes::Scalar> (a, x[(size_t) i]), gain)
                                  + (1.0 - a) * x[(size_t) i];
            if (! sameDouble (y[(size_t) i], expected) && ++wrong <= 5)
                ADD_FAILURE() << std::hexfloat << "soft clip of " << x[(size_t) i] << " gave " << y[(size_t) i] << ", expected " << expected;
        }
        EXPECT_EQ (wrong, 0) << "of " << done;
        EXPECT_GE (done, (int) x.size() - 3);
    }
}
#endif
