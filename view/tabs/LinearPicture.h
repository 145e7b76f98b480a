#pragma once

#include "ChainLegend.h"
#include "Frame.h"
#include "Plot.h"
#include "Ranges.h"
#include "TabMarks.h"

#include <vector>

/** What the linear tab shows, worked out from the frame's State without drawing: which
    results are drawn, the vertical range, the cursor and its readout, the latency line. */
namespace kelvo::ui
{

/** The results the linear tab reads. */
struct LinearSources
{
    const ChainResult* a = nullptr; // chain A's result; the A-B result in A-B mode
    const ChainResult* b = nullptr; // chain B's result; none in A-B mode
    bool drawA = false;             // the result exists, has a sweep and the State shows it
    bool drawB = false;
};

LinearSources linearSources (const State& st, bool diff);

/** Whether a result holds a sweep: its magnitude has frequencies. */
bool hasSweep (const ChainResult* r);

/** The three pictures of the tab. */
enum class LinearCase
{
    empty, // no sweep, but a chain would measure: the empty tab
    flat,  // no sweep and nothing to measure: the flat line
    data   // a sweep to show
};

LinearCase linearCase (const State& st, const LinearSources& src);

/** The vertical range over the drawn chains' values between 20 Hz and 20 kHz (the phase
    series in phase mode, indexed by the magnitude's frequencies), widened to at least -1..1 dB
    (magnitude) or -10..10 degrees (phase) and rounded out by niceRange with steps
    1, 2, 3, 6, 10, 12, 20, 30 dB or 10, 15, 30, 45, 90 degrees. Gaps (NaN, infinities, the
    tool's -999) are skipped; with no value at all the range is that of -1..1. */
NiceRange linearRange (const LinearSources& src, bool phase);

/** The value of a series at frequency f, linear in log-frequency between the neighbours that
    enclose f and extended from the first or last pair beyond the ends. NaN with fewer than two
    points, or when either neighbour is a gap (NaN, infinite or the tool's -999): a reading
    across a gap would be made up. */
double valueAtFrequency (const std::vector<double>& freqs, const std::vector<double>& values, double f);

/** Whether the reading at frequency f (valueAtFrequency()) is taken from a point flagged in
    `belowFloor`, one flag per frequency: the response there lay below the detection floor.
    False with fewer than two points. */
bool belowFloorAtFrequency (const std::vector<double>& freqs, const std::vector<bool>& belowFloor, double f);

/** The cursor's frequency: under the pointer while it is over the plot
    (pointerOverPlot), else 1 kHz, where the cursor rests. */
double cursorFrequency (const Plot& plot, float height, float mouseX, float mouseY);

/** What the cursor reads on one drawn chain. */
struct LinearReading
{
    juce::String label;       // "A", "B", or "A-B" (with U+2212) in A-B mode
    double magnitudeDb = 0;   // valueAtFrequency of the magnitude
    double phaseDeg = 0;      // valueAtFrequency of the phase, on its own frequency list
    unsigned curveColour = 0; // the chain's curve colour, for its marker
    unsigned textColour = 0;  // the colour of its readout row
    bool noOutput = false;    // the response at f (or all of it) lay below the detection floor:
                              // no reading, only the words for it
};

/** The readings at frequency f of the drawn chains, chain A first. */
std::vector<LinearReading> linearReadings (const LinearSources& src, bool diff, double f);

/** The frequency in the readout's title: "523.4 Hz" below 1 kHz, "1.00 kHz" from it. */
juce::String cursorFrequencyText (double f, Lang lang);

/** A readout row's value: magnitude with 2 decimals and dB, two spaces, phase with 1 decimal
    and the degree sign, both signed. */
juce::String readoutValue (double magnitudeDb, double phaseDeg, Lang lang);

/** One text of the latency line with its colour. */
using LatencyText = ColouredText;

/** The latency of the chains that have a sweep, B first, then A, as drawn from the right:
    the letter and the measured latency with 2 decimals, the sample unit for B or when the
    rounded measurement differs from the reported latency, and then the reported latency;
    in the accent colour when they differ. A response without output has no measured latency:
    the letter and the word for it, nothing compared. In A-B mode, the one sentence of the
    latencies the difference was aligned by, when the A-B result exists. */
std::vector<LatencyText> latencyTexts (const LinearSources& src, bool diff, Lang lang);

} // namespace kelvo::ui
