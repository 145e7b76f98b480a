#pragma once

#include "Frame.h"
#include "Plot.h"

#include <vector>

/** What the impulse-response tab shows, worked out from the frame's State without drawing:
    which results have a decay to show, the time axis, the RT60 texts and the band legend. */
namespace kelvo::ui
{

/** The results the IR tab reads. */
struct IrSources
{
    const ChainResult* a = nullptr; // chain A's result; the A-B result in A-B mode
    const ChainResult* b = nullptr; // chain B's result; none in A-B mode
};

IrSources irSources (const State& st, bool diff);

/** Whether a result holds the impulse-response group. */
bool hasIr (const ChainResult* r);

/** The top of the tab's level axis; its floor is the quietest level a decay is drawn at,
    kLowestDecayShownDb (Decibels.h, -100 dB). */
inline constexpr double kIrTopDb = 5.0;

/** The decay values below the plot's floor become gaps (NaN), so that a curve ends where it
    leaves the plot instead of lying on its bottom edge. */
std::vector<double> belowFloorAsGaps (const std::vector<double>& db);

/** The end of the time axis: the largest analysed length of the results that have IR data,
    whatever the view and the show flags. A length that is not finite and positive counts for
    nothing; when none is left the axis runs to 1 s, so that it always has an extent. */
double irTimeSpan (const IrSources& src);

/** The tab's plot: the standard rectangle, 0 to `span` seconds by -100 to +5 dB. */
Plot irPlot (float width, float height, double span);

/** The time grid's step: 0.5 s when the axis is longer than 3 s, else 0.25 s. */
double irTimeStep (double span);

/** A time label of a grid of `step` seconds: one decimal ("0.5", "4.0"), or two on the
    0.25 s grid, whose labels one decimal would round ("0.25", "0.75", "1.00"). */
juce::String irTimeLabel (double t, double step);

/** A decay's RT60 text: "RT60 1.20 s (T30)" (ir.rt, two decimals and the evaluation range)
    when its RT60 is positive, else "RT60 undetermined" (ir.nort). */
juce::String rtText (const Decay& d, Lang lang);

/** The broadband readout's text after the chain's name: the RT60 text of the broadband decay,
    or, for a response below the detection floor, that the chain gave no output (for the A-B
    result, `difference`: that the difference lies below the floor). */
juce::String broadText (const IrData& ir, bool difference, Lang lang);

/** One text of the RT60 readouts with its colour. */
struct IrReadout
{
    juce::String text;
    unsigned colour = 0;
};

/** The decay view's readouts, in drawing order from the right: B's broadband RT60 (broadText)
    in the secondary colour, then A's ("A" or "A-B" in A-B mode) in the accent colour, each
    when its result has IR data, whatever the show flags. */
std::vector<IrReadout> decayReadouts (const IrSources& src, bool diff, Lang lang);

/** The result the octave view shows: A's place for viewChain 0, B's for any other value (the
    readout's prefix follows the same rule). Null when that place holds none. */
const ChainResult* octaveResult (const IrSources& src, int viewChain);

/** The octave view's broadband readout: "A: " for viewChain 0 ("A-B: " in A-B mode, `diff`,
    where the difference holds A's place), else "B: ", and broadText(); accent for chain 0,
    secondary otherwise. */
IrReadout octaveReadout (const IrData& ir, int viewChain, Lang lang, bool diff = false);

/** At most this many octave bands are drawn and listed. */
inline constexpr size_t kMaxIrBands = 7;

/** The grey of band i (0 to 6): from the ink colour up to the muted one. */
unsigned bandColour (size_t i);

/** A band's centre frequency in the legend: the whole hertz below 1 kHz ("125 Hz"), the whole
    kilohertz from it ("1 kHz", "8 kHz"), truncated. */
juce::String bandFrequencyText (double band, Lang lang);

/** A band's RT60 in the legend: two decimals and "s" when positive, else an en dash. */
juce::String bandRtText (double rt60, Lang lang);

} // namespace kelvo::ui
