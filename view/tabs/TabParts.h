#pragma once

#include "Frame.h"
#include "Plot.h"

#include <optional>
#include <vector>

/** Small pieces the IMD, dynamics and scope tabs draw alike: a line of text, the cursor line
    and its markers, a line of readouts laid out from the right edge, and the chains' legend;
    and what every result tab says where a chain gave no output. */
namespace kelvo::ui::parts
{

/** A text with its colour (0xRRGGBB). */
struct ColouredText
{
    juce::String text;
    unsigned colour = 0;
};

/** One line of text on baseline y in the given face and size. */
void text (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& s, unsigned rgb,
           int align);

/** The cursor: a 1 px vertical line at cx across the plot, the accent colour at half alpha. */
void cursorLine (Frame& f, const Plot& plot, float cx);

/** A reading's marker: a circle of radius 4 filled with the plot colour and ringed 2 px in the
    chain's colour. Nothing when y is not finite (no reading to mark). */
void marker (Frame& f, float x, float y, unsigned rgb);

/** A line of readouts in "sans" 12 on a baseline, built from `right` leftwards: each entry
    ends where the previous one began less 12 px; then `last` right-aligned at that x in
    `lastColour` (nothing for an empty `last`). */
void readoutsFromRight (Frame& f, float right, float baseline, const std::vector<ColouredText>& entries,
                        const juce::String& last, unsigned lastColour);

/** The chains' legend at (x, y): "A", "B" and "A-B" (U+2212), "A" and "B" selected by the
    State's show flags outside A-B mode, "A-B" in it (Act::LegendA, LegendB, LegendDiff with
    param 0). Returns its width. */
float chainLegend (Frame& f, float x, float y);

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

} // namespace kelvo::ui::parts
