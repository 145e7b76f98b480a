#pragma once

#include "Frame.h"
#include "Plot.h"

#include <functional>
#include <utility>
#include <vector>

/** The plot's background and grids with their axis labels. Each grid begins with
    plotFrame and ends with the plot's outline and labels; a tab draws its curves after it. */
namespace kelvo::ui
{

/** An axis label: the pixel y it belongs to and its text. */
using YLabel = std::pair<float, juce::String>;

/** The horizontal grid of a plot: snapped pixel y of the lines strictly inside the range (none
    at yMin or yMax) and a label for every grid value, both ends included, written with
    `decimals` and a plus sign (for example -12 .. +6 step 6: labels -12, -6, 0, +6, lines at
    -6 and 0). A step that is not finite and positive gives neither (see gridValues). */
struct YGrid
{
    std::vector<float> lines;
    std::vector<YLabel> labels;
};
YGrid yGrid (const Plot& plot, double yStep, int decimals);

/** Fills the rectangle with the plot colour and writes the maker's name across it as a faint
    watermark, as wide as the rectangle less 24 px, clipped to it. */
void plotFrame (Frame& f, float x, float y, float w, float h);

/** The plot's 1 px outline in the border colour, on snappedOutline's rectangle. */
void plotOutline (Frame& f, const Plot& plot);

/** The grid of a log-frequency plot (labels for 20 Hz to 20 kHz): plotFrame, the 26 inner
    grid frequencies (major at 50, 100, 200, 500, 1k, 2k, 5k, 10k), the horizontal grid every
    yStep from yMin with its labels (whole numbers, or as many decimals as a fractional step
    needs: labelDecimalsAtLeast) and yUnit, a muted vertical line at `marker` when
    0 < marker < 20000, the outline, and the frequency labels under the plot with "Hz". */
void drawGrid (Frame& f, const Plot& plot, double yStep, const juce::String& yUnit, double marker);

/** The grid of a plot with a linear (or, by plot.logX, logarithmic) x axis whose ticks lie on
    multiples of xStep counted from xOrigin: a line at each tick inside the plot, each tick
    labelled with xFormat under the plot, the horizontal grid as drawGrid's with labels of
    labelDecimals(yStep, yMin) decimals, the outline, yUnit above the plot and xUnit under the x
    labels at the right. */
void drawGridLin (Frame& f, const Plot& plot, double xStep, double yStep, const juce::String& xUnit,
                  const juce::String& yUnit, const std::function<juce::String (double)>& xFormat, double xOrigin);

/** The y labels right-aligned 6 px left of x, each 3.5 px below its y, and the unit above
    the plot's top-left corner (x, y - 8). Leaves "sans" 10 as the current font. */
void yLabels (Frame& f, float x, float y, const std::vector<YLabel>& labels, const juce::String& unit);

} // namespace kelvo::ui
