/*
 * Derives the dynamics tab's data without drawing: which chains are shown, the static and
 * gain-change curves, the axis ranges, the interpolated values and floor flags at a cursor
 * position, and the readout texts. dynamicsSources comes first, and the range functions read only
 * the chains it marks as shown; reference prefers A to B. The curve builders trim their vectors to
 * a common length so that valueAt and belowFloorAt can index x, y and flags together. Flags past
 * the end of their vector read as false.
 */
#include "DynamicsPicture.h"

#include "Num.h"
#include "TabMarks.h"
#include "ZeroWithoutSign.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kelvo::ui
{

DynamicsSources dynamicsSources (const State& st, bool diff)
{
    DynamicsSources src;
    src.result = tabResults (st, diff);
    const auto flags = showFlags (st);
    for (size_t c = 0; c < 2; ++c)
        src.shown[c] = src.result[c] != nullptr && src.result[c]->dyn.valid && flags[c];
    // reference is -1 when neither chain is shown.
    src.reference = src.shown[0] ? 0 : src.shown[1] ? 1 : -1;
    return src;
}

namespace
{
    /** The first n flags of `flags`, false beyond its end. */
    std::vector<bool> firstFlags (const std::vector<bool>& flags, size_t n)
    {
        std::vector<bool> out (n, false);
        for (size_t i = 0; i < n && i < flags.size(); ++i)
            out[i] = flags[i];
        return out;
    }

    /** The two neighbours valueAt() reads at x, and the weight of the second; none for fewer
        than two points or an x that is no number. */
    struct Neighbours
    {
        size_t first = 0, second = 0;
        double weight = 0;
    };
    std::optional<Neighbours> neighboursAt (const DynCurve& c, double x)
    {
        const size_t n = std::min (c.x.size(), c.y.size());
        if (n < 2 || std::isnan (x))
            return std::nullopt;
        // Starts at the last point, so an x beyond c.x[n-2] uses the final segment, while an x at
        // or below c.x[1] finds k = 1 and uses the first segment.
        size_t i = n - 1;
        for (size_t k = 1; k + 1 < n; ++k)
            if (c.x[k] >= x)
            {
                i = k;
                break;
            }
        // Clamping the weight to 0..1 holds the end value for an x outside the curve instead of
        // extrapolating. A zero-width segment gives a NaN weight only when x equals its input; any
        // other x gives ±infinity, which clamps to 0 or 1. For example, x = -25 between -30 and
        // -20 gives a weight of 0.5.
        return Neighbours { i - 1, i, std::clamp ((x - c.x[i - 1]) / (c.x[i] - c.x[i - 1]), 0.0, 1.0) };
    }
}

DynCurve staticCurve (const DynData& d)
{
    const size_t n = std::min (d.in.size(), d.out.size());
    // Both curves are cut to the shorter of in and out, and firstFlags pads missing flags with
    // false.
    return { { d.in.begin(), d.in.begin() + (std::ptrdiff_t) n }, { d.out.begin(), d.out.begin() + (std::ptrdiff_t) n },
             firstFlags (d.outBelowFloor, n) };
}

DynCurve gainChangeCurve (const DynData& d)
{
    const size_t n = std::min (d.t.size(), d.gr_db.size());
    DynCurve c { { d.t.begin(), d.t.begin() + (std::ptrdiff_t) n }, {}, firstFlags (d.grBelowFloor, n) };
    for (size_t i = 0; i < n; ++i)
        c.y.push_back (-d.gr_db[i]);
    return c;
}

NiceRange staticRange (const DynamicsSources& src)
{
    // lo starts at 0, so the range always reaches 0 dB; hi starts at -60 so that any shown value
    // replaces it, and the 6 dB minimum below applies either way.
    double lo = 0, hi = -60;
    for (size_t chain = 0; chain < 2; ++chain)
        if (src.shown[chain])
            for (double v : src.dyn (chain).out)
                if (drawable (v))
                {
                    lo = std::min (lo, v);
                    hi = std::max (hi, v);
                }
    lo = std::max (lo, -90.0);
    hi = std::max (hi, 6.0);
    return niceRange (lo, hi, { 6, 10, 12, 20 });
}

TimingAxes timingAxes (const DynamicsSources& src)
{
    TimingAxes axes;
    double lo = 0, hi = 0;
    double tMax = 0;
    for (size_t chain = 0; chain < 2; ++chain)
    {
        if (! src.shown[chain])
            continue;
        const auto& d = src.dyn (chain);
        for (double v : d.gr_db)
            if (drawable (-v))
            {
                lo = std::min (lo, -v);
                hi = std::max (hi, -v);
            }
        if (! d.t.empty() && std::isfinite (d.t.back()) && d.t.back() > 0)
            tMax = std::max (tMax, d.t.back());
    }
    lo = std::max (lo, -60.0);
    hi = std::max (hi, 1.0);
    axes.y = niceRange (lo, hi, { 1, 2, 3, 6, 10, 12, 20 });
    // The time axis falls back to 3.5 when no shown chain ends at a positive, finite time.
    axes.tMax = tMax > 0 ? tMax : 3.5;
    return axes;
}

double valueAt (const DynCurve& c, double x)
{
    const auto at = neighboursAt (c, x);
    if (! at)
        return std::nan ("");
    const double f = at->weight;
    if (std::isnan (f))
        return c.y[at->first]; // two points at the same input: the first one's value
    return c.y[at->first] + f * (c.y[at->second] - c.y[at->first]);
}

bool belowFloorAt (const DynCurve& c, double x)
{
    const auto at = neighboursAt (c, x);
    if (! at)
        return false;
    const auto flagged = [&c] (size_t i) { return i < c.belowFloor.size() && c.belowFloor[i]; };
    return flagged (at->first) || (! std::isnan (at->weight) && flagged (at->second));
}

double staticCursorInput (const Plot& plot, float height, float mouseX, float mouseY, double testLevel)
{
    double cin = testLevel;
    if (pointerOverPlot (plot, height, mouseX, mouseY))
        cin = -60 + (double) (mouseX - plot.x) * 66 / plot.w;
    return std::clamp (cin, -60.0, 6.0);
}

double timingCursorTime (const Plot& plot, float height, float mouseX, float mouseY, double tUp)
{
    if (pointerOverPlot (plot, height, mouseX, mouseY))
        return (double) ((mouseX - plot.x) / plot.w) * (plot.xMax - plot.xMin) + plot.xMin;
    // Off the plot, the cursor sits 0.05 after the up step.
    return tUp + 0.05;
}

juce::String msAfterStep (double tc, double tUp, double tDown)
{
    // Times at or after tDown are measured from the down step and earlier ones from the up step:
    // tUp 0.5, tDown 2 and tc 2.1 give about 100 ms before evenInteger formats the value.
    const double ref = tc >= tDown ? tDown : tUp;
    return evenInteger ((tc - ref) * 1000);
}

juce::String oneDecimal (double v)
{
    return juce::String (zeroWithoutSign (v, 1), 1);
}

bool allBelowFloor (const std::vector<bool>& belowFloor)
{
    // An empty flag list does not count as all below the floor, so a chain without flags still
    // gets its readout.
    return ! belowFloor.empty() && std::all_of (belowFloor.begin(), belowFloor.end(), [] (bool b) { return b; });
}

juce::String resolutionText (double resolutionMs)
{
    // Rounded up, so that the bound is never tighter than the measurement allows.
    return oneDecimal (std::ceil (resolutionMs * 10 - 1e-6) / 10);
}

juce::String staticReadout (const juce::String& name, const DynData& d, Lang lang, bool difference)
{
    if (allBelowFloor (d.outBelowFloor))
        return name + ": " + noOutputText (difference, lang);
    if (! d.compresses)
        return name + ": " + tr (lang, "dyn.none");
    // A NaN ratio is tested before the cap, and the cap is compared exactly, so only a ratio equal
    // to kRatioCap gets the capped text.
    if (std::isnan (d.ratio))
        return name + ": " + tr (lang, "dyn.read.noslope", { num (d.knee_db, 1) });
    if (d.ratio == kRatioCap)
        return name + ": " + tr (lang, "dyn.read.cap", { num (d.knee_db, 1) });
    return name + ": " + tr (lang, "dyn.read", { num (d.knee_db, 1), oneDecimal (d.ratio) });
}

juce::String timingReadout (const juce::String& name, const DynData& d, Lang lang, bool difference)
{
    if (allBelowFloor (d.grBelowFloor))
        return name + ": " + noOutputText (difference, lang);

    // Two times missing are no reaction only where the measurement found none; otherwise they
    // could not be read (a gate silent at the lower level has no change to measure against).
    const bool attack = std::isfinite (d.attack_ms), release = std::isfinite (d.release_ms);
    if (! attack && ! release)
        return name + ": " + tr (lang, d.noResponse ? "dyn.noresp" : "dyn.tread.none");

    // A time counts as at the floor when it is no more than the resolution plus a small tolerance,
    // so an attack of 0.5 ms at a resolution of 0.5 ms reads as the resolution bound instead of as
    // 0.5.
    const auto atFloor = [&] (bool found, double ms) { return found && ms <= d.resolution_ms + 1e-9; };
    const bool attackAtFloor = atFloor (attack, d.attack_ms), releaseAtFloor = atFloor (release, d.release_ms);
    // When both times are at the floor, a single resolution message replaces the two times.
    if (attackAtFloor && releaseAtFloor)
        return name + ": " + tr (lang, "dyn.tread.floor", { resolutionText (d.resolution_ms) });

    const auto timeText = [&] (bool atResolutionFloor, double ms)
    {
        return atResolutionFloor ? juce::String (juce::CharPointer_UTF8 ("\xe2\x89\xa4 ")) + resolutionText (d.resolution_ms)
                                 : oneDecimal (ms);
    };
    const auto attackText = timeText (attackAtFloor, d.attack_ms), releaseText = timeText (releaseAtFloor, d.release_ms);
    // When only one time was found, the readout names just that one.
    if (! release)
        return name + ": " + tr (lang, "dyn.tread.a", { attackText });
    if (! attack)
        return name + ": " + tr (lang, "dyn.tread.r", { releaseText });
    return name + ": " + tr (lang, "dyn.tread", { attackText, releaseText });
}

} // namespace kelvo::ui
