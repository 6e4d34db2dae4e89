#include "ShaperLanes.h"

#include <cassert>

namespace shaperlanes
{
namespace
{
bool detectWideLanes() noexcept
{
#if Q738_SHAPER_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");
#else
    return false;
#endif
}

const bool processorHasWideLanes = detectWideLanes();
bool wideLanesAllowed = true;

// d[i] := sin (d[i]) rounded to float, for every value of the piece.
void sinPass (double* d, int n) noexcept
{
    int i = 0;

#if Q738_SHAPER_SSE2
    // Undecided lanes are listed without a branch and done afterwards, so the
    // loop runs straight through.
    int index[maxPiece];
    double argument[maxPiece];
    int count = 0;

    for (; i + 2 <= n; i += 2)
    {
        const auto x = _mm_loadu_pd (d + i);
        int unsure;
        _mm_storeu_pd (d + i, Pair::sinOrUnsure (x, unsure));

        alignas (16) double lanes[2];
        _mm_store_pd (lanes, x);
        index[count] = i;
        argument[count] = lanes[0];
        count += unsure & 1;
        index[count] = i + 1;
        argument[count] = lanes[1];
        count += (unsure >> 1) & 1;
    }

    for (int j = 0; j < count; ++j)
        d[index[j]] = (double) std::sin ((float) argument[j]);
#endif

    for (; i < n; ++i)
        d[i] = Scalar::sin (d[i]);
}

// The steps between the sines: v := v^(2^m) + v - 0.1 in single precision,
// with m = 3 after the first sine and m = 2 after the second, and the last
// step v := v^2 + v - 0.1.
template <int squarings, typename L>
inline typename L::V step (typename L::V v) noexcept
{
    auto p = v;
    for (int k = 0; k < squarings; ++k)
        p = L::toFloat (p * p);
    return L::toFloat (L::toFloat (p + v) - L::set (tenth));
}

template <int squarings>
void stepPass (double* d, int n) noexcept
{
    int i = 0;
#if Q738_SHAPER_SSE2
    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd (d + i, step<squarings, Pair> (_mm_loadu_pd (d + i)));
#endif
    for (; i < n; ++i)
        d[i] = step<squarings, Scalar> (d[i]);
}
} // namespace

bool wideLanes() noexcept
{
    return processorHasWideLanes && wideLanesAllowed;
}

void allowWideLanes (bool allowed) noexcept
{
    wideLanesAllowed = allowed;
}

void foldPiece (double* d, int n) noexcept
{
    assert (n <= maxPiece);


    sinPass (d, n);
    stepPass<3> (d, n);
    sinPass (d, n);
    stepPass<2> (d, n);
    sinPass (d, n);
    stepPass<1> (d, n);
}
} // namespace shaperlanes
