#pragma once

#include "Frame.h"
#include "FreePlace.h"
#include "Plot.h"

#include <optional>
#include <vector>

/** Stretches of a curve that lie below the detection limit: collected from the curve's gaps,
    marked by a dashed line at the limit and labelled once per curve, without labels falling
    on each other. */
namespace kelvo::ui
{

/** One stretch of a curve whose points lie below the detection limit. */
struct BelowRun
{
    double x0 = 0, x1 = 0;   // the stretch in horizontal axis units, x0 < x1
    double limit = 0;        // the largest detection limit over the stretch, the curve's vertical units
    unsigned colour = 0;     // the curve's colour, 0xRRGGBB
    juce::String name;       // the curve's name in the label, e.g. a chain letter and a measure
};

/** Appends the below-limit stretches of a curve. ys holds a non-finite value at each point
    below the limit, limits the limit at each point. A stretch is a run of such points with a
    finite limit and x on the plot; it reaches halfway to a measured neighbour on either side
    (geometric halfway on a log axis), is cut to the plot's x range and is dropped when
    nothing of it is left. Its limit is the largest over its points. */
void collectBelow (std::vector<BelowRun>& out, const Plot& plot, const std::vector<double>& xs,
                   const std::vector<double>& ys, const std::vector<double>& limits, unsigned colour,
                   const juce::String& name);

/** A label the marks will carry: the run it stands at, the names it reads (joined by ", "
    when runs of several curves share it) and the limit it gives (the highest of them). */
struct BelowLabel
{
    size_t run = 0;
    juce::String names;
    double limit = 0;
};

/** Which runs get a label. Each name is labelled once, at its widest run in pixels (the
    earlier on a tie) when that run is at least 30 px wide and its limit lies strictly inside
    the vertical range; a name whose widest run is off the range gets no label at all. A
    later labelled run whose limit is within 1 of an earlier one's and whose start is within
    2 px of it joins that label. */
std::vector<BelowLabel> belowLabels (const Plot& plot, const std::vector<BelowRun>& runs);

/** The limit as a label shows it: rounded half away from zero, no decimals, with the minus
    sign U+2212 below zero. */
juce::String belowLimitText (double limit);

/** Where a label of `width` (its rectangle, text plus 4 px) starting at lx - 2 goes for a
    mark at pixel y markY: just above, just below, higher, lower, the first place whose
    rectangle (13 high) lies inside the plot and collides with nothing taken. Gives the
    baseline and the rectangle, or nothing when no place fits. */
std::optional<std::pair<float, juce::Rectangle<float>>> belowLabelPlace (const Plot& plot, float markY, float lx,
                                                                         float width, const TakenList& taken);

/** Draws the dashed marks of the runs whose limit lies strictly inside the vertical range and
    their labels (belowLabels), placed by belowLabelPlace; a label with no free place is
    dropped. Placed labels are appended to `taken`. */
void drawBelow (Frame& f, const Plot& plot, const std::vector<BelowRun>& runs, TakenList& taken);

} // namespace kelvo::ui
