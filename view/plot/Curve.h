#pragma once

#include "Plot.h"

#include <nanovg.h>

#include <utility>
#include <vector>

/** Curves on a plot: polylines that break at missing values and can be dashed. */
namespace kelvo::ui
{

using Polyline = std::vector<juce::Point<float>>;

/** How far a drawn line may move from the data's own, in device pixels, without a change
    anyone can see: a tenth of a pixel (nanovg flattens its own curves to a quarter). */
inline constexpr float kInvisibleDeviation = 0.1f;

/** The pixel runs of a curve. Point i (for i below both sizes) is taken when xs[i] lies in
    [xMin, xMax] (1e-9 of slack) and ys[i] is drawable (not a gap, Ranges.h); its pixel is
    (plotX(xs[i]), plotY(ys[i]) clamped to 4 px beyond the top and bottom edges). A point
    that is not taken ends the run so far; consecutive ones make no empty runs. Runs of a
    single point are returned too (curve() draws only runs of two or more). */
std::vector<Polyline> curveRuns (const Plot& plot, const std::vector<double>& xs, const std::vector<double>& ys);

/** The points of a run that its stroke needs to look the same, for a device pixel `pixel`
    wide (in the run's units). Where several consecutive points fall in one column half a
    pixel wide, only the first, the lowest, the highest and the last of them are kept, in
    their order (the pixel shows no more of them); then a point that lies within `tolerance`
    of the line between the points kept around it is dropped (Ramer-Douglas-Peucker), so the
    line moves nowhere by more than that. The first and last points always stay. A smooth
    response of hundreds of points over as many pixels keeps a few dozen; a spectrum of
    thousands over a few hundred pixels keeps at most eight a pixel. */
Polyline visiblePoints (const Polyline& run, float pixel, float tolerance);

/** The drawn pieces of a dashed run: the pattern starts in the drawn phase at the run's first
    point and carries across its segments (dashOn drawn, dashOff blank, in pixels along the
    line); zero-length segments are skipped. Each piece is a separate line. A dashOff that is
    not positive leaves no gaps; a dashOn that is not positive draws nothing. */
std::vector<std::pair<juce::Point<float>, juce::Point<float>>> dashPieces (const Polyline& run, float dashOn, float dashOff);

/** Strokes a curve on the plot: round joins and caps, clipped to the plot with 1 px of room
    above and below, so that an off-scale stretch (clamped 4 px beyond the edge) leaves the
    plot at its edge. Runs of fewer than two points draw nothing; each run is one path
    stroked once, solid runs through their visiblePoints at the canvas's scale (dashed ones
    whole, so that the dashes stay where they are). dashOn > 0 dashes it (dashOn drawn,
    dashOff blank). Restores the canvas's state, except the stroke paint and width, which it
    leaves set. */
void curve (NVGcontext* vg, const Plot& plot, const std::vector<double>& xs, const std::vector<double>& ys,
            NVGcolor colour, float width, float dashOn = 0, float dashOff = 0);

/** A stretch of a curve's line drawn outside the plot, as a key beside the curve's name
    shows it: the straight line from `from` to `to`, in the colour and width given, dashed as
    curve() dashes (dashOn > 0) or solid, with round joins and caps, outside every clip.
    Restores the canvas's state. */
void curveSample (NVGcontext* vg, juce::Point<float> from, juce::Point<float> to, NVGcolor colour, float width,
                  float dashOn = 0, float dashOff = 0);

/** One device pixel in the canvas's current units: 1 / the scale of its transform. */
float canvasPixel (NVGcontext* vg);

} // namespace kelvo::ui
