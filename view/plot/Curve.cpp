/*
 * Turns sampled curves into NanoVG strokes. curveRuns maps the data to pixel polylines, split
 * wherever a point is off the x range or not drawable. Before stroking, a solid run is thinned by
 * visiblePoints, which keeps each half-pixel column's extremes and then applies
 * Ramer-Douglas-Peucker at a tolerance of kInvisibleDeviation device pixels. A dashed run is cut
 * into pieces by dashPieces instead. curve clips to the plot; curveSample draws a short stroke in
 * the same style with no clip.
 */
#include "Curve.h"

#include "Ranges.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{

std::vector<Polyline> curveRuns (const Plot& plot, const std::vector<double>& xs, const std::vector<double>& ys)
{
    // The vector starts with one empty run. A gap opens a new run only when the current one has
    // points, so several gaps in a row leave no empty runs. A trailing empty run is popped.
    std::vector<Polyline> runs (1);
    const size_t n = std::min (xs.size(), ys.size());
    for (size_t i = 0; i < n; ++i)
    {
        const bool taken = xs[i] >= plot.xMin - 1e-9 && xs[i] <= plot.xMax + 1e-9 && drawable (ys[i]);
        if (! taken)
        {
            if (! runs.back().empty())
                runs.emplace_back();
            continue;
        }
        // Points beyond the vertical range are held 4 px outside the plot, so the line still heads
        // off-scale and the scissor cuts it.
        const float y = std::clamp (plotY (plot, ys[i]), plot.y - 4, plot.y + plot.h + 4);
        runs.back().push_back ({ plotX (plot, xs[i]), y });
    }
    if (runs.back().empty())
        runs.pop_back();
    return runs;
}

namespace
{

/** The first, lowest, highest and last point of each stretch of consecutive points that share
    a column `width` wide, in their order. */
Polyline byColumn (const Polyline& run, float width)
{
    Polyline out;
    out.reserve (run.size());
    size_t i = 0;
    while (i < run.size())
    {
        const float column = std::floor (run[i].x / width);
        size_t end = i + 1;
        size_t low = i, high = i;
        while (end < run.size() && std::floor (run[end].x / width) == column)
        {
            if (run[end].y < run[low].y)
                low = end;
            if (run[end].y > run[high].y)
                high = end;
            ++end;
        }
        // The indices are kept in their original order and adjacent duplicates are dropped. A
        // column of points 5..9 with its low at 7 and its high at 6 keeps 5, 6, 7, 9.
        size_t kept[] = { i, std::min (low, high), std::max (low, high), end - 1 };
        for (size_t k = 0; k < 4; ++k)
            if (k == 0 || kept[k] != kept[k - 1])
                out.push_back (run[kept[k]]);
        i = end;
    }
    return out;
}

/** Distance of p from the segment a-b. */
float distanceFromSegment (juce::Point<float> p, juce::Point<float> a, juce::Point<float> b)
{
    const auto d = b - a;
    const float length2 = d.x * d.x + d.y * d.y;
    // A zero-length (or NaN) segment measures the distance from a.
    if (! (length2 > 0))
        return p.getDistanceFrom (a);
    // t is where p projects onto the segment, clamped to the segment's ends.
    const float t = std::clamp (((p.x - a.x) * d.x + (p.y - a.y) * d.y) / length2, 0.0f, 1.0f);
    return p.getDistanceFrom (a + d * t);
}

} // namespace

Polyline visiblePoints (const Polyline& run, float pixel, float tolerance)
{
    if (run.size() < 3 || ! (pixel > 0))
        return run;
    // Columns half a device pixel wide keep every visible peak and trough of dense data before the
    // deviation pass.
    const Polyline points = byColumn (run, pixel / 2);
    if (points.size() < 3)
        return points;

    // Ramer-Douglas-Peucker without recursion: each stretch keeps its farthest point when
    // that lies beyond the tolerance, and is split there.
    std::vector<bool> keep (points.size(), false);
    // The endpoints are always kept; each stretch is resolved independently from the stack.
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> stretches { { 0, points.size() - 1 } };
    while (! stretches.empty())
    {
        const auto [a, b] = stretches.back();
        stretches.pop_back();
        float farthest = -1;
        size_t at = a;
        for (size_t i = a + 1; i < b; ++i)
            if (const float d = distanceFromSegment (points[i], points[a], points[b]); d > farthest)
            {
                farthest = d;
                at = i;
            }
        if (farthest > tolerance)
        {
            keep[at] = true;
            stretches.push_back ({ a, at });
            stretches.push_back ({ at, b });
        }
    }

    Polyline out;
    for (size_t i = 0; i < points.size(); ++i)
        if (keep[i])
            out.push_back (points[i]);
    return out;
}

// The device pixel in canvas units is the inverse of the transform's x scale. A scale of 2 gives
// 0.5, and a zero scale falls back to 1.
float canvasPixel (NVGcontext* vg)
{
    float xform[6] {};
    nvgCurrentTransform (vg, xform);
    const float scale = std::sqrt (xform[0] * xform[0] + xform[1] * xform[1]);
    return scale > 0 ? 1.0f / scale : 1.0f;
}

std::vector<std::pair<juce::Point<float>, juce::Point<float>>> dashPieces (const Polyline& run, float dashOn, float dashOff)
{
    std::vector<std::pair<juce::Point<float>, juce::Point<float>>> pieces;
    if (! (dashOn > 0))
        return pieces;
    const float off = dashOff > 0 ? dashOff : 0.0f; // no room between dashes: one solid line in pieces

    // drawn and consumed carry across segments, so the dash pattern continues around corners
    // instead of restarting at each point.
    bool drawn = true;
    float consumed = 0;
    for (size_t i = 1; i < run.size(); ++i)
    {
        const auto a = run[i - 1], b = run[i];
        const float length = a.getDistanceFrom (b);
        if (! (length > 0))
            continue;
        auto at = a;
        float remaining = length;
        while (remaining > 0)
        {
            const float dash = drawn ? dashOn : off;
            // The step runs to the end of the current dash or gap, or to the end of the segment if
            // that comes first.
            const float step = std::max (0.0f, std::min (remaining, dash - consumed));
            const auto end = at + (b - at) * (step / remaining);
            if (drawn && step > 0)
                pieces.push_back ({ at, end });
            consumed += step;
            if (consumed >= dash)
            {
                consumed = 0;
                drawn = ! drawn;
            }
            // If subtracting the step leaves `remaining` unchanged, the loop would never end.
            if (step > 0 && remaining - step == remaining)
                break; // a dash below the float resolution of this segment would never get along it
            remaining -= step;
            at = end;
        }
    }
    return pieces;
}

namespace
{

/** Adds one run of two or more points to the path: its dashes when dashOn > 0, else the
    points its stroke needs for a device pixel `pixel` wide. */
void addRunPath (NVGcontext* vg, const Polyline& run, float dashOn, float dashOff, float pixel)
{
    if (dashOn > 0)
    {
        for (const auto& [from, to] : dashPieces (run, dashOn, dashOff))
        {
            nvgMoveTo (vg, from.x, from.y);
            nvgLineTo (vg, to.x, to.y);
        }
        return;
    }
    // A solid run is thinned by deviations below kInvisibleDeviation device pixels. visiblePoints
    // keeps the first point, so points[0] exists for a run of two or more.
    const auto points = visiblePoints (run, pixel, kInvisibleDeviation * pixel);
    nvgMoveTo (vg, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        nvgLineTo (vg, points[i].x, points[i].y);
}

} // namespace

void curve (NVGcontext* vg, const Plot& plot, const std::vector<double>& xs, const std::vector<double>& ys,
            NVGcolor colour, float width, float dashOn, float dashOff)
{
    nvgStrokeColor (vg, colour);
    nvgStrokeWidth (vg, width);
    nvgLineJoin (vg, NVG_ROUND);
    nvgLineCap (vg, NVG_ROUND);
    // Saved after the stroke settings so that nvgRestore only drops the scissor added below.
    nvgSave (vg);
    // The clip reaches 1 px above and below the plot so strokes along its top and bottom edges
    // still show.
    nvgIntersectScissor (vg, plot.x, plot.y - 1, plot.w, plot.h + 2);

    const float pixel = canvasPixel (vg);
    for (const auto& run : curveRuns (plot, xs, ys))
    {
        // A lone point between gaps draws nothing.
        if (run.size() < 2)
            continue;
        nvgBeginPath (vg);
        addRunPath (vg, run, dashOn, dashOff, pixel);
        nvgStroke (vg);
    }
    nvgRestore (vg);
}

void curveSample (NVGcontext* vg, juce::Point<float> from, juce::Point<float> to, NVGcolor colour, float width,
                  float dashOn, float dashOff)
{
    nvgSave (vg);
    // The scissor is reset inside the save, so the sample draws anywhere and the caller's clip
    // comes back afterwards.
    nvgResetScissor (vg);
    nvgStrokeColor (vg, colour);
    nvgStrokeWidth (vg, width);
    nvgLineJoin (vg, NVG_ROUND);
    nvgLineCap (vg, NVG_ROUND);
    nvgBeginPath (vg);
    addRunPath (vg, { from, to }, dashOn, dashOff, canvasPixel (vg));
    nvgStroke (vg);
    nvgRestore (vg);
}

} // namespace kelvo::ui
