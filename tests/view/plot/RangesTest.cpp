// Axis ranges: which values count, and the rounding rule every plot's range goes through.
#include "Ranges.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvo::ui
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

const std::vector<double> kMagnitudeSteps { 1, 2, 3, 6, 10, 12, 20, 30 };
const std::vector<double> kPhaseSteps { 10, 15, 30, 45, 90 };
const std::vector<double> kTensSteps { 10, 20, 30 };

TEST (Drawable, GapsAreNotValues)
{
    struct Case { double v; bool drawable; };
    const Case cases[] = {
        { 0, true }, { -12.5, true }, { 1e300, true }, { -1e-300, true },
        { -900, true },            // the floor itself is still a level
        { -900.0001, false }, { -999, false },  // the tool's "not measured"
        { kNaN, false }, { kInf, false }, { -kInf, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (drawable (c.v), c.drawable) << c.v;
}

TEST (ValueSpan, SkipsGaps)
{
    struct Case { const char* what; std::vector<double> values; bool any; double lo, hi; };
    const Case cases[] = {
        { "empty", {}, false, 1e9, -1e9 },
        { "all -999", { -999, -999, -999 }, false, 1e9, -1e9 },
        { "all NaN", { kNaN, kNaN }, false, 1e9, -1e9 },
        { "one point", { 3.5 }, true, 3.5, 3.5 },
        { "gaps among values", { -999, 2, kNaN, -4, -kInf, kInf, 1 }, true, -4, 2 },
        { "huge and tiny", { 1e300, -1e-300 }, true, -1e-300, 1e300 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ValueSpan span;
        for (double v : c.values)
            span.add (v);
        EXPECT_EQ (span.any(), c.any);
        EXPECT_EQ (span.lo, c.lo);
        EXPECT_EQ (span.hi, c.hi);
    }
}

struct RangeCase
{
    const char* what;
    double lo, hi;
    std::vector<double> steps;
    double wantLo, wantHi, wantStep;
};

TEST (NiceRange, ExamplesAndFallbacks)
{
    const RangeCase cases[] = {
        // The worked examples: the first step giving at most 7 divisions wins.
        { "-60..3 magnitude", -60, 3, kMagnitudeSteps, -72, 12, 12 },
        { "single value widened", 5, 5, kTensSteps, -10, 20, 10 },
        { "no candidate fits: 1-2-5 fallback", -1000, 10, kTensSteps, -1200, 200, 200 },
        // The linear tab widens to at least -1..1 dB (or -10..10 degrees) first.
        { "flat response", -1, 1, kMagnitudeSteps, -2, 2, 1 },
        { "flat phase", -10, 10, kPhaseSteps, -20, 20, 10 },
        { "+9 dB bell", -1, 9, kMagnitudeSteps, -2, 10, 2 },
        { "phase -180..180", -180, 180, kPhaseSteps, -270, 270, 90 },
        { "a quarter step of room", 0, 6, kMagnitudeSteps, -2, 8, 2 },
        // Steps that cannot divide are passed over.
        { "zero, negative and NaN candidates", -60, 3, { 0, -5, kNaN, kInf, 12 }, -72, 12, 12 },
        { "no candidates", -1, 1, {}, -1.5, 1.5, 0.5 },
        { "no candidates, single value", 5, 5, {}, 4, 6, 1 },
        // Nothing finite to show: the default range instead of NaN.
        { "NaN", kNaN, kNaN, kMagnitudeSteps, -2, 2, 1 },
        { "lo NaN", kNaN, 3, kMagnitudeSteps, -2, 2, 1 },
        { "infinite", -kInf, kInf, kMagnitudeSteps, -2, 2, 1 },
        { "span beyond a double", -1.7e308, 1.7e308, kMagnitudeSteps, -2, 2, 1 },
        // Huge and tiny values keep their own scale.
        { "huge", -1e300, 1e300, kMagnitudeSteps, -1.5e300, 1.5e300, 5e299 },
        { "tiny span", 0, 1e-300, kTensSteps, -10, 10, 10 },
        { "tiny span, no candidates", 0, 9e-300, {}, -2e-300, 1e-299, 2e-300 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto r = niceRange (c.lo, c.hi, c.steps);
        const double tol = 1e-9 * std::max ({ 1.0, std::abs (c.wantLo), std::abs (c.wantHi) });
        EXPECT_NEAR (r.lo, c.wantLo, tol);
        EXPECT_NEAR (r.hi, c.wantHi, tol);
        EXPECT_NEAR (r.step, c.wantStep, tol);
        // Whatever came in, a grid can be drawn from it.
        EXPECT_TRUE (std::isfinite (r.lo) && std::isfinite (r.hi) && std::isfinite (r.step));
        EXPECT_GT (r.step, 0);
        EXPECT_GT (r.hi, r.lo);
    }
}

// Over a sweep of spans, the rule's promises hold: the range holds the input with a quarter
// step of room, lies on whole steps, and has 2 to 7 divisions when a candidate fits.
TEST (NiceRange, RangeHoldsTheInputOnWholeSteps)
{
    for (double lo = -97; lo <= 3; lo += 3.7)
        for (double hi = lo; hi <= lo + 80; hi += 2.9)
        {
            const auto r = niceRange (lo, hi, kMagnitudeSteps);
            SCOPED_TRACE (std::to_string (lo) + ".." + std::to_string (hi));
            EXPECT_LE (r.lo, lo - r.step / 4 + 1e-9);
            EXPECT_GE (r.hi, hi + r.step / 4 - 1e-9);
            EXPECT_NEAR (std::remainder (r.lo, r.step), 0, 1e-9);
            EXPECT_NEAR (std::remainder (r.hi, r.step), 0, 1e-9);
            const double divisions = (r.hi - r.lo) / r.step;
            EXPECT_GE (divisions, 2 - 1e-9);
            EXPECT_LE (divisions, 7 + 1e-9);
        }
}

} // namespace
} // namespace kelvo::ui
