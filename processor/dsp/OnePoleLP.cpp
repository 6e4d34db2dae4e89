/*
 * Turns a cutoff in Hz into the tracker's feedback coefficient at the context's divided rate.
 */
#include "OnePoleLP.h"

#include <cmath>

void OnePoleLP::setCutoff (double frequencyHz) noexcept
{
    const auto divisor = static_cast<float> (context->getRateDivisor());
    const auto rate = context->getSampleRate() / divisor;
    a = std::exp (-2.0 * 3.14159265358979323846 * frequencyHz / rate);
}
