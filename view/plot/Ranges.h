#pragma once

#include <vector>

/** Which values a plot shows, and the rule that turns the span of those values into an axis
    range with a grid step. Pure functions: no canvas. */
namespace kelvo::ui
{

/** Whether a plot draws v: whatever is not a gap by the engine's one test (notMeasured(),
    NotMeasured.h). NaN, the infinities and the tool's mark for a point it could not
    measure are gaps: they break a curve and never widen a range. */
bool drawable (double v);

/** The lowest and highest drawable value seen. Starts empty (lo 1e9, hi -1e9, so that a
    rule which widens it to at least -d..d gives exactly -d..d when nothing was seen). */
struct ValueSpan
{
    double lo = 1e9;
    double hi = -1e9;

    /** Takes v into the span when it is drawable; gaps are skipped. */
    void add (double v);

    /** Whether any value was taken. */
    bool any() const { return lo <= hi; }
};

/** An axis range and its grid step. */
struct NiceRange
{
    double lo = 0, hi = 0, step = 0;
};

/** Rounds lo..hi out to a range on whole multiples of a step, with a quarter step of room
    at each end and at most 7 divisions:
    1. the first candidate step s (list order) for which floor((lo - s/4) / s) * s ..
       ceil((hi + s/4) / s) * s spans at most 7 steps;
    2. when none does, s0 = (hi - lo) / 6 and the step is the first of p, 2p, 5p, 10p that is
       at least s0 (p the power of ten at or below s0), the range rounded out with it alike;
    3. a range of less than two steps grows by one step at each end.
    For example -60..3 with {1, 2, 3, 6, 10, 12, 20, 30} gives -72..12 step 12, 5..5 with
    {10, 20, 30} gives -10..20 step 10, -1000..10 with {10, 20, 30} gives -1200..200 step 200.

    The result always has a finite range and a finite positive step: candidates that are not
    finite and positive are skipped; when step 2 meets lo == hi (no span to divide) it works
    with s0 = max(1, |lo|) / 6 instead of 0; and non-finite input, or a span too large for a
    double, is given the range of -1..1 instead. */
NiceRange niceRange (double lo, double hi, const std::vector<double>& steps);

} // namespace kelvo::ui
