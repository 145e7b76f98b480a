#pragma once

#include "Frame.h"
#include "Plot.h"
#include "TabMarks.h"

#include <vector>

/** What the harmonics tab's THD and aliasing view shows, worked out from the frame's State
    without drawing: which results are drawn, the vertical range, the cursor's frequency and
    readout, the level line. */
namespace kelvo::ui
{

/** Whether a result holds a THD curve: its THD frequency list is not empty. */
bool hasThdCurve (const ChainResult* r);

/** The results the view reads. */
struct HarmonicsSources
{
    const ChainResult* a = nullptr; // chain A's result; the A-B result in A-B mode
    const ChainResult* b = nullptr; // chain B's result; none in A-B mode
    bool drawA = false;             // the result has a THD curve and the State shows it
    bool drawB = false;
    const ChainResult* reference = nullptr; // A when it has a curve, else B: its rate places the
                                            // zone and its frequencies are where the cursor snaps
};

HarmonicsSources harmonicsSources (const State& st, bool diff);

/** The plot's vertical range: the top is always 0 dB. */
struct HarmonicsRange
{
    double bottom = -10, top = 0, step = 10;
};

/** The lowest of 0 and, over every point of both results that have a curve (whether shown or
    not), the THD and the aliasing, or where one is a gap its detection limit, rounded out by
    niceRange with steps 10, 20, 30 dB and lowered by one more step when it would span fewer
    than two steps below 0 dB. Gaps (NaN, infinities, the tool's -999) are skipped; a list
    shorter than the frequency list counts as gaps past its end. */
HarmonicsRange harmonicsRange (const HarmonicsSources& src);

/** The cursor's frequency: under the pointer while it is over the plot
    (pointerOverPlot), else 10 kHz, where the cursor rests. */
double harmonicsCursorFrequency (const Plot& plot, float height, float mouseX, float mouseY);

/** One row of the cursor's readout, with its marker. */
struct HarmonicsReading
{
    juce::String label;       // the curve's name ("A THD", "B aliasing", "A-B THD" in A-B mode, ...)
    juce::String value;       // "-56.6 dB", "< -156.0 dB" below the limit, or an en dash
    double db = 0;            // the value where it is drawable, else NaN (no marker)
    unsigned curveColour = 0; // the chain's colour, for the marker
    unsigned textColour = 0;  // the row's colour
};

/** The readings at index k of the reference's frequency list: for chain A, then B, each when
    drawn and when k lies inside its own frequency list, its THD and then its aliasing. Where
    the tone's fundamental lay below the detection floor there is no reading, and both rows say
    so (noOutputText; for chain A in A-B mode, `diff`, that the difference lies below it). */
std::vector<HarmonicsReading> harmonicsReadings (const HarmonicsSources& src, size_t k, Lang lang, bool diff = false);

/** Whether every tone of a result's THD curve lay below the detection floor: nothing of the
    chain to draw, and the window says so in words. */
bool thdCurveBelowFloor (const ChainResult& r);

/** A value as the readout shows it: with 1 decimal and dB when drawable, else "< limit dB"
    when the limit is drawable, else an en dash. */
juce::String measureText (double value, double limit, Lang lang);

/** The test levels of the results that have a curve, B first, then A, as drawn from the
    right: "B -12 dBFS" in the secondary colour, "A -12 dBFS" ("A-B" in A-B mode) in the
    accent colour; for a curve wholly below the detection floor followed by ": " and the words
    for it (noOutputText). */
std::vector<ColouredText> harmonicsLevelTexts (const HarmonicsSources& src, bool diff, Lang lang);

} // namespace kelvo::ui
