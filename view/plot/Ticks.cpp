/*
 * Places the lines and ticks of a linear plot axis and chooses how many decimals its labels need.
 * gridValues and axisTicks first reject non-finite input or a non-positive step, then share one
 * walk that computes each value from its index and gives up past kMaxGridLines. axisTicks first
 * moves lo up to the next multiple of step counted from origin. labelDecimals picks 0, 1 or 2 from
 * the step alone, then raises that through labelDecimalsAtLeast to what exactDecimals finds.
 */
#include "Ticks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

constexpr double kEdge = 1e-9; // values this close beyond an edge still count as on it

bool usableAxis (double lo, double hi, double step)
{
    return std::isfinite (lo) && std::isfinite (hi) && std::isfinite (step) && step > 0;
}

/** first, first + step, ... up to hi (+ kEdge); empty when denser than kMaxGridLines. Each
    value is computed from its index, so a long grid gathers no rounding. */
std::vector<double> walk (double first, double hi, double step)
{
    std::vector<double> values;
    for (int k = 0;; ++k)
    {
        const double v = first + k * step;
        if (! (v <= hi + kEdge))
            break;
        // The count is checked before the push, so exactly kMaxGridLines values may come back: lo
        // 0, hi 999, step 1 gives 1000 values, while hi 1000 reaches k == 1000 with v = 1000 in
        // range and returns empty.
        if (k == kMaxGridLines)
            return {};
        values.push_back (v);
    }
    return values;
}

} // namespace

bool isMajorGridFrequency (double f)
{
    for (const auto& label : kLabF)
        if (label.f == f)
            return true;
    return false;
}

std::vector<double> gridValues (double lo, double hi, double step)
{
    if (! usableAxis (lo, hi, step))
        return {};
    return walk (lo, hi, step);
}

std::vector<double> axisTicks (double lo, double hi, double step, double origin)
{
    if (! usableAxis (lo, hi, step) || ! std::isfinite (origin))
        return {};
    // The -kEdge stops a quotient that rounds just above a whole number from skipping that tick:
    // lo 0.5, step 0.25, origin 0 gives ceil(2 - 1e-9) = 2, so 0.5 itself is first, and lo 0.3
    // gives ceil(1.2) = 2, also 0.5.
    const double first = std::ceil ((lo - origin) / step - kEdge) * step + origin;
    return walk (first, hi, step);
}

int exactDecimals (double step, double origin)
{
    if (! (std::isfinite (step) && std::isfinite (origin)))
        return -1;
    // The tolerance is relative for |v| above 1 and an absolute 1e-9 below it.
    const auto whole = [] (double v) { return std::abs (v - std::round (v)) <= 1e-9 * std::max (1.0, std::abs (v)); };
    double scale = 1;
    // Step 0.125, origin 0: 0.125, 1.25 and 12.5 are not whole, 125 is, so d = 3.
    for (int d = 0; d <= kMaxLabelDecimals; ++d, scale *= 10)
        if (whole (step * scale) && whole (origin * scale))
            return d;
    return -1;
}

int labelDecimalsAtLeast (int decimals, double step, double origin)
{
    // A -1 from exactDecimals never lowers the count, so the given decimals stand.
    return std::max (decimals, exactDecimals (step, origin));
}

int labelDecimals (double step, double origin)
{
    int decimals = 2;
    // Step 0.5: 10 * 0.5 = 5 is whole, so 1, which exactDecimals also gives. Step 0.25: 2.5 is
    // not, so 2.
    if (step >= 1 && std::abs (step - std::round (step)) < 1e-9)
        decimals = 0;
    else if (std::abs (10 * step - std::round (10 * step)) < 1e-9)
        decimals = 1;
    return labelDecimalsAtLeast (decimals, step, origin);
}

} // namespace kelvo::ui
