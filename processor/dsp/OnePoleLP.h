#pragma once

#include "DSPContext.h"

// First-order low-pass used as a DC tracker: z = (1 - a) x + a z.
class OnePoleLP : public stk::DSPClient
{
public:
    explicit OnePoleLP (stk::DSPContext* ctx, double initialState = 0.0) noexcept
        : stk::DSPClient (ctx), z (initialState) {}

    // a = exp(-2 pi f / (rate / divisor)); the rate is read from the context now.
    void setCutoff (double frequencyHz) noexcept;

    double processSample (double x) noexcept
    {
        z = (1.0 - a) * x + a * z;
        return z;
    }

    double getCoefficient() const noexcept { return a; }
    double getState() const noexcept { return z; }
    void setState (double s) noexcept { z = s; }

private:
    double a = 1.0;
    double z;
};
