#pragma once

#include "Frame.h"
#include "Plot.h"
#include "Ranges.h"

#include <vector>

/** What the Hammerstein view shows, worked out without drawing: the vertical range, each
    order's colour, width and name, where an order's name stands, and the cursor's reading. */
namespace kelvo::ui
{

/** The orders' span: over every order's drawable values, and the drawable limits where a
    value is a gap, from at most 0 down to at least -200 dB and up to at least 0 dB, rounded
    out by niceRange with steps 10, 20, 30 dB. */
NiceRange hammerRange (const ChainResult& r);

/** The colour of order index k (0 for G1): the chain's colour for G1, then ink, secondary and
    three ever paler greys, G6 and above sharing the palest. */
unsigned orderColour (size_t k, unsigned chainColour);

/** The stroke width of order index k: 2 for G1, 1.5 for the others. */
float orderWidth (size_t k);

/** The index of the last drawable value of an order that has at least three, within both
    lists; -1 when it has fewer (such an order gets no name). */
int orderNamePoint (const std::vector<double>& freqs, const std::vector<double>& values);

/** The cursor's frequency: under the pointer while it is over the plot
    (pointerOverPlot), else 1 kHz. Not moved to a measured frequency. */
double hammerCursorFrequency (const Plot& plot, float height, float mouseX, float mouseY);

/** One order's row in the cursor's readout. */
struct HammerReading
{
    juce::String label; // "G1", "G2", ...
    juce::String value; // "-40.0 dB", "< -120.3 dB" below the limit, or an en dash
    double db = 0;      // the value where it is drawable, else NaN (no marker)
    unsigned colour = 0;
};

/** Every order's reading at index j of the frequency list (j from nearestFrequencyIndex); an
    order or limit list that does not reach j reads as a gap. */
std::vector<HammerReading> hammerReadings (const ChainResult& r, size_t j, unsigned chainColour, Lang lang);

/** The note's masking range as a whole number of dB, truncated; "nan" for a range that is
    not a number. */
juce::String hammerRangeText (double rangeDb);

} // namespace kelvo::ui
