#pragma once

#include "Frame.h"
#include "CursorBox.h"
#include "Plot.h"
#include "Ranges.h"

#include <vector>

/** What the performance tab shows, worked out from the frame's State without drawing: which
    chains are shown, the cost axis, the block under the cursor and its readout, the curves'
    end labels. */
namespace kelvo::ui
{

/** The block sizes the cost is drawn over, samples: 16 to 2048 on a log axis. */
inline constexpr double kPerfFirstBlock = 16;
inline constexpr double kPerfLastBlock = 2048;

/** The results the performance tab reads. A−B never stands in for chain A on this tab: chain 0
    is always A and chain 1 always B. */
struct PerfSources
{
    const ChainResult* a = nullptr;
    const ChainResult* b = nullptr;
    bool showA = false; // the result exists, has cost data and the State shows it
    bool showB = false;
};

PerfSources perfSources (const State& st);

/** Whether a result holds the cost-over-block-size group. */
bool hasPerf (const ChainResult* r);

/** How many points of a cost curve can be drawn and read: the shortest of its block, median
    and p99 lists, so that unequal lists are never read past their end. */
size_t perfPoints (const PerfCurve& c);

/** The cost axis: from 0 to the top of the grid over the shown chains' largest p99 (NaN
    skipped) widened by 15 %, at least 0.01 %, with the steps 0.001 ... 50 % and at most seven
    divisions counted from one step below 0 (niceRange); lo is always 0. An infinite p99 gives
    the range of -1..1 before rounding. */
NiceRange perfRange (const PerfSources& src);

/** Decimals of the cost labels for a step: 3 below 0.01, 2 below 0.1, 1 below 1, else 0, or
    more where the step needs them (labelDecimalsAtLeast). */
int perfLabelDecimals (double step);

/** The tab's plot: the standard rectangle, blocks 16 to 2048 (log) by 0 to yMax. */
Plot perfPlot (float width, float height, double yMax);

/** The block size under the cursor: the power of two nearest (in log2, halves away from zero)
    to the block under the pointer while it is over the plot (pointerOverPlot), else 512, where the cursor rests. */
int cursorBlock (const Plot& plot, float height, float mouseX, float mouseY);

/** What the cursor reads on one shown chain at one point of its curve. */
struct PerfReading
{
    double medianPct = 0;     // where the marker sits
    unsigned curveColour = 0; // the marker's ring
    CursorRow row;            // "A" or "B", and "median 0.087 %, p99 0.454 %"
};

/** The readings at `block` of the shown chains, A first: every point whose block lies within
    half a sample of it (normally one per chain; none for a chain without that block). */
std::vector<PerfReading> perfReadings (const PerfSources& src, int block, Lang lang);

/** The readout box's title: "block size 512". */
juce::String perfCursorTitle (int block, Lang lang);

/** A label at the right end of a chain's curves: its text and its baseline. */
struct PerfEndLabel
{
    juce::String text;
    float y = 0;
};

/** The end labels of one chain at the last point of its curves: the name alone above the p99
    end when the median and p99 ends are less than 14 px apart, else the name with "median"
    under the median end and the name with "p99" above the p99 end. None without a point; a
    label whose end is not a number is left out. */
std::vector<PerfEndLabel> perfEndLabels (const Plot& plot, const PerfCurve& c, const juce::String& name, Lang lang);

} // namespace kelvo::ui
