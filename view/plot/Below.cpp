/*
 * Finds where a curve falls below its detection limit, marks those stretches and labels them.
 * collectBelow turns a curve's gaps into BelowRuns, one call per curve, all into one vector.
 * belowLabels chooses one run per name and merges labels that would sit on the same spot.
 * belowLabelPlace finds a free rectangle among the `taken` list. drawBelow strokes the dashed
 * marks, labels them and appends each placed label to `taken`, so later labels and the cursor box
 * avoid it.
 */
#include "Below.h"

#include "Curve.h"
#include "FrameDraw.h"
#include "Num.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{
namespace
{

bool onPlotX (const Plot& plot, double x)
{
    // The 1e-9 slack keeps points that sit on xMin or xMax despite rounding.
    return x >= plot.xMin - 1e-9 && x <= plot.xMax + 1e-9;
}

double halfway (const Plot& plot, double a, double b)
{
    // On a log axis this is the geometric mean: between 100 and 1000 the edge falls near 316,
    // which is the visual midpoint.
    return plot.logX ? std::sqrt (a * b) : (a + b) / 2;
}

float pixelWidth (const Plot& plot, const BelowRun& run)
{
    return plotX (plot, run.x1) - plotX (plot, run.x0);
}

bool inRange (const Plot& plot, double limit)
{
    // Strict, so a limit exactly on the top or bottom edge counts as off the range.
    return limit > plot.yMin && limit < plot.yMax;
}

} // namespace

void collectBelow (std::vector<BelowRun>& out, const Plot& plot, const std::vector<double>& xs,
                   const std::vector<double>& ys, const std::vector<double>& limits, unsigned colour,
                   const juce::String& name)
{
    const size_t n = std::min ({ xs.size(), ys.size(), limits.size() });
    size_t i = 0;
    while (i < n)
    {
        // Only a point with no measurement, a finite limit and x on the plot can start a run.
        if (std::isfinite (ys[i]) || ! std::isfinite (limits[i]) || ! onPlotX (plot, xs[i]))
        {
            ++i;
            continue;
        }

        // Starts far below any real limit so the first max takes the first point's limit.
        double limit = -1e9;
        size_t end = i;
        // Point i passes the first check, so end is always at least i + 1 and the outer loop moves
        // on. The run stops before a point with no limit or off the plot (end = j), or after j
        // when the next point is measured or absent (end = j + 1).
        for (size_t j = i;; ++j)
        {
            if (! std::isfinite (limits[j]) || ! onPlotX (plot, xs[j]))
            {
                end = j;
                break;
            }
            limit = std::max (limit, limits[j]);
            if (j + 1 == n || std::isfinite (ys[j + 1]))
            {
                end = j + 1;
                break;
            }
        }

        double x0 = xs[i];
        // With a measured neighbour the edge moves halfway to it. On a linear axis with xs 10 and
        // 20 and ys[i - 1] finite, x0 becomes 15.
        if (i > 0 && std::isfinite (ys[i - 1]))
            x0 = halfway (plot, xs[i - 1], xs[i]);
        double x1 = xs[end - 1];
        if (end < n && std::isfinite (ys[end]))
            x1 = halfway (plot, xs[end - 1], xs[end]);
        x0 = std::max (plot.xMin, x0);
        x1 = std::min (plot.xMax, x1);
        // A single point with no measured neighbour has x0 == x1 and gives no run.
        if (x1 > x0)
            out.push_back ({ x0, x1, limit, colour, name });
        i = end;
    }
}

std::vector<BelowLabel> belowLabels (const Plot& plot, const std::vector<BelowRun>& runs)
{
    // Every run takes part in choosing its name's representative, those off the range too.
    std::vector<bool> remaining (runs.size(), false);
    // Run j is its name's representative when no other run of that name is wider in pixels, or
    // equally wide and earlier.
    for (size_t j = 0; j < runs.size(); ++j)
    {
        bool widest = true;
        for (size_t k = 0; k < runs.size() && widest; ++k)
            if (k != j && runs[k].name == runs[j].name)
            {
                const float wk = pixelWidth (plot, runs[k]), wj = pixelWidth (plot, runs[j]);
                // k beats j if wider, or on an equal width if k comes first; the loop stops at the
                // first such k.
                widest = ! (wk > wj || (wk >= wj && k < j));
            }
        // Runs narrower than 30 px never carry a label, even as their name's widest.
        remaining[j] = widest && pixelWidth (plot, runs[j]) >= 30;
    }

    std::vector<BelowLabel> labels;
    for (size_t j = 0; j < runs.size(); ++j)
    {
        // An off-range representative is skipped, so its name gets no label even if another of its
        // runs is in range.
        if (! remaining[j] || ! inRange (plot, runs[j].limit))
            continue;
        BelowLabel label { j, runs[j].name, runs[j].limit };
        const float xj = plotX (plot, runs[j].x0);
        // Only later runs are merged, and each is cleared from `remaining` so it gets no label of
        // its own.
        for (size_t k = j + 1; k < runs.size(); ++k)
            if (remaining[k] && std::abs (runs[k].limit - runs[j].limit) < 1
                && std::abs (plotX (plot, runs[k].x0) - xj) < 2)
            {
                remaining[k] = false;
                label.names << ", " << runs[k].name;
                label.limit = std::max (label.limit, runs[k].limit);
            }
        labels.push_back (label);
    }
    return labels;
}

juce::String belowLimitText (double limit)
{
    // std::round rounds half away from zero: -3.5 gives -4, shown as the minus sign followed by
    // "4". -0.4 rounds to -0, which is not below zero, so it shows as "0".
    const double r = std::round (limit);
    const juce::String digits = num (std::abs (r), 0);
    return r < 0 ? juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + digits : digits;
}

std::optional<std::pair<float, juce::Rectangle<float>>> belowLabelPlace (const Plot& plot, float markY, float lx,
                                                                         float width, const TakenList& taken)
{
    // Each pair is a baseline and a top, with the top 10 above the baseline; they are tried in
    // this order.
    const float places[4][2] = { { markY - 6, markY - 16 },   // just above the mark
                                 { markY + 14, markY + 4 },   // just below
                                 { markY - 20, markY - 30 },  // higher
                                 { markY + 28, markY + 18 } }; // lower
    for (const auto& place : places)
    {
        const float baseline = place[0], top = place[1];
        // A place whose box would start above the plot or whose baseline would fall below it is
        // skipped.
        if (top < plot.y || baseline > plot.y + plot.h)
            continue;
        // The box starts 2 px left of the text and is 13 px high.
        const juce::Rectangle<float> rect { lx - 2, top, width, 13 };
        if (std::none_of (taken.begin(), taken.end(), [&] (const auto& t) { return labelsCollide (rect, t); }))
            return std::make_pair (baseline, rect);
    }
    return std::nullopt;
}

void drawBelow (Frame& f, const Plot& plot, const std::vector<BelowRun>& runs, TakenList& taken)
{
    // The marks are 1.2 px wide, dashed 3 on and 4 off, in the run's colour at alpha 170.
    for (const auto& run : runs)
        if (inRange (plot, run.limit))
            curve (f.vg, plot, { run.x0, run.x1 }, { run.limit, run.limit }, colour (run.colour, 170), 1.2f, 3, 4);

    for (const auto& label : belowLabels (plot, runs))
    {
        const auto& run = runs[label.run];
        const auto text = tr (f.st.lang, "below", { label.names, belowLimitText (label.limit) });
        setFont (f.vg, kFaceRegular, kTextSmall);
        const float t = textWidth (f.vg, text);
        // The text starts 4 px right of the run's start but is pulled left so it ends 4 px inside
        // the plot, and never starts left of plot.x + 4.
        const float lx = std::max (plot.x + 4, std::min (plot.x + plot.w - 4 - t, plotX (plot, run.x0) + 4));
        // a is the room from lx to 4 px inside the right edge; the text is fitted into it and the
        // box is min(a, t) + 4 wide.
        const float a = plot.x + plot.w - 4 - lx;
        const auto place = belowLabelPlace (plot, plotY (plot, label.limit), lx, std::min (a, t) + 4, taken);
        if (! place)
            continue;
        f.fit (lx, place->first, a, text, kTextSmall, 400, run.colour, NVG_ALIGN_LEFT);
        taken.push_back (place->second);
    }
}

} // namespace kelvo::ui
