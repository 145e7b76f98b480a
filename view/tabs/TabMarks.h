#pragma once

#include "Frame.h"
#include "FreePlace.h"
#include "Plot.h"

#include <array>
#include <optional>
#include <vector>

/** Texts and lookups that several result tabs share: a floating text placed clear of others,
    a line of readouts laid out from the right edge, the frequency texts of cursor readouts,
    the reading nearest a frequency, and the texts of integers, latencies and of a chain that
    gave no output. */
namespace kelvo::ui
{

/** A floating text of a plot (a curve's name, a label on a line): drawText at its own place,
    or at the nearest free place inside `bounds` when its own would lie over a text already
    placed in `taken` or outside `bounds` (nearestFreePlace; its rectangle is textPlace's).
    Its place is appended to `taken`. */
void drawPlacedText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
                     unsigned rgb, int align, TakenList& taken, const juce::Rectangle<float>& bounds);

/** A frequency as a readout shows it with whole hertz: below 1 kHz rounded to whole hertz
    (ties to even) with the hertz unit ("998 Hz"), from 1 kHz in kilohertz with two decimals
    ("1.50 kHz"). */
juce::String wholeHertzText (double f, Lang lang);

/** The first index of `freqs` nearest to f on a log scale (smallest |ln(freqs[i] / f)|,
    the first on ties); frequencies that are not positive and finite are never nearest.
    0 when none qualifies (or the list is empty). */
size_t nearestFrequencyIndex (const std::vector<double>& freqs, double f);

/** v when i indexes it, else NaN: lists of one group may be shorter than their x list. */
double valueAt (const std::vector<double>& values, size_t i);

/** The results a tab reads, by chain: 0 is A's (the A-B result in A-B mode, `diff`), 1 is
    B's (none in A-B mode). */
std::array<const ChainResult*, 2> tabResults (const State& st, bool diff);

/** The State's show flags, by chain: A's, B's. */
std::array<bool, 2> showFlags (const State& st);

/** A text with its colour (0xRRGGBB). */
struct ColouredText
{
    juce::String text;
    unsigned colour = 0;
};

/** A line of readouts in "sans" 12 on a baseline, built from `right` leftwards: each entry
    ends where the previous one began less 12 px; then `last` right-aligned at that x in
    `lastColour` (nothing for an empty `last`). */
void readoutsFromRight (Frame& f, float right, float baseline, const std::vector<ColouredText>& entries,
                        const juce::String& last, unsigned lastColour);

/** A value rounded to the nearest integer with ties to even, as plain decimal text ("7",
    "60", "-3"); values that are not finite, or too large for an exact integer, read as
    num() writes them. */
juce::String evenInteger (double v);

/** What a tab says in place of a reading of a chain that gave no output there: "no output",
    or for the A-B result (`difference`) that the difference lies below the detection floor
    (the two chains gave the same output). */
juce::String noOutputText (bool difference, Lang lang);

/** A latency in whole samples as plain decimal text, or the word for an undetermined one. */
juce::String latencyText (std::optional<int32_t> samples, Lang lang);

} // namespace kelvo::ui
