#include "Ranges.h"

#include "NotMeasured.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelvo::ui
{
namespace
{

bool finite (double v) { return std::isfinite (v); }

/** lo..hi rounded out to whole multiples of s with a quarter step of room. */
NiceRange roundedOut (double lo, double hi, double s)
{
    return { std::floor ((lo - s / 4) / s) * s, std::ceil ((hi + s / 4) / s) * s, s };
}

bool usable (const NiceRange& r)
{
    return finite (r.lo) && finite (r.hi) && finite (r.step) && r.step > 0 && r.hi > r.lo;
}

std::optional<NiceRange> rangeFor (double lo, double hi, const std::vector<double>& steps)
{
    std::optional<NiceRange> chosen;
    for (double s : steps)
    {
        if (! (finite (s) && s > 0))
            continue; // a step of 0 would divide by zero, a negative one turn the range over
        const auto r = roundedOut (lo, hi, s);
        if ((r.hi - r.lo) / s <= 7)
        {
            chosen = r;
            break;
        }
    }

    if (! chosen)
    {
        double s0 = (hi - lo) / 6;
        if (! (s0 > 0))
            s0 = std::max (1.0, std::max (std::abs (lo), std::abs (hi))) / 6; // a single value
        const double p = std::pow (10.0, std::floor (std::log10 (s0)));
        double step = 10 * p;
        for (double m : { 1.0, 2.0, 5.0 })
            if (m * p >= s0)
            {
                step = m * p;
                break;
            }
        chosen = roundedOut (lo, hi, step);
    }

    auto r = *chosen;
    if (r.hi - r.lo < 2 * r.step)
    {
        r.lo -= r.step;
        r.hi += r.step;
    }
    if (! usable (r))
        return std::nullopt;
    return r;
}

} // namespace

bool drawable (double v)
{
    return ! notMeasured (v);
}

void ValueSpan::add (double v)
{
    if (! drawable (v))
        return;
    lo = std::min (lo, v);
    hi = std::max (hi, v);
}

NiceRange niceRange (double lo, double hi, const std::vector<double>& steps)
{
    if (finite (lo) && finite (hi))
        if (const auto r = rangeFor (lo, hi, steps))
            return *r;
    // Nothing finite to show, or a span beyond a double: the range every plot starts from.
    if (const auto r = rangeFor (-1, 1, steps))
        return *r;
    return { -2, 2, 1 };
}

} // namespace kelvo::ui
