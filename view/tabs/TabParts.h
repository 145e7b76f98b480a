#pragma once

#include "Frame.h"
#include "Plot.h"

#include <optional>
#include <vector>

/** Small pieces the result tabs share: a line of readouts laid out from the right edge, and
    the texts of integers, latencies and of a chain that gave no output. */
namespace kelvo::ui::parts
{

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

} // namespace kelvo::ui::parts
