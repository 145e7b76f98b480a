#pragma once

#include "Plot.h"

#include <nanovg.h>

#include <utility>
#include <vector>

/** Curves on a plot: polylines that break at missing values and can be dashed. */
namespace kelvo::ui
{

using Polyline = std::vector<juce::Point<float>>;

/** The pixel runs of a curve. Point i (for i below both sizes) is taken when xs[i] lies in
    [xMin, xMax] (1e-9 of slack) and ys[i] is drawable (finite, not below -900); its pixel is
    (plotX(xs[i]), plotY(ys[i]) clamped to 4 px beyond the top and bottom edges). A point
    that is not taken ends the run so far; consecutive ones make no empty runs. Runs of a
    single point are returned too (curve() draws only runs of two or more). */
std::vector<Polyline> curveRuns (const Plot& plot, const std::vector<double>& xs, const std::vector<double>& ys);

/** The drawn pieces of a dashed run: the pattern starts in the drawn phase at the run's first
    point and carries across its segments (dashOn drawn, dashOff blank, in pixels along the
    line); zero-length segments are skipped. Each piece is a separate line. A dashOff that is
    not positive leaves no gaps; a dashOn that is not positive draws nothing. */
std::vector<std::pair<juce::Point<float>, juce::Point<float>>> dashPieces (const Polyline& run, float dashOn, float dashOff);

/** Strokes a curve on the plot: round joins and caps, clipped to the plot with 1 px of room
    above and below, so that an off-scale stretch (clamped 4 px beyond the edge) leaves the
    plot at its edge. Runs of fewer than two points draw nothing; each run is one path
    stroked once. dashOn > 0 dashes it (dashOn drawn, dashOff blank). Restores the canvas's
    state, except the stroke paint and width, which it leaves set. */
void curve (NVGcontext* vg, const Plot& plot, const std::vector<double>& xs, const std::vector<double>& ys,
            NVGcolor colour, float width, float dashOn = 0, float dashOff = 0);

} // namespace kelvo::ui
