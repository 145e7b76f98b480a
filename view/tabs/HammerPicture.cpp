/*
 * Works out what the Hammerstein view shows from a ChainResult, without drawing: the vertical
 * range over every order, each order's colour and stroke width, the point where an order's name
 * goes, the cursor's frequency, every order's reading there, and the text of the note's range.
 * hammer_db holds one value list per order, indexed first by order and then by frequency point,
 * and hammer_limit_db runs alongside it. Wherever a value is a gap, its limit takes its place in
 * both the range and the reading.
 */
#include "HammerPicture.h"

#include "Decibels.h"
#include "HarmonicsPicture.h"
#include "Num.h"
#include "Palette.h"
#include "TabMarks.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvo::ui
{

NiceRange hammerRange (const ChainResult& r)
{
    // lo starts at 0 so that the range always reaches down from 0; hi starts at the floor and is
    // lifted to at least 0 at the end.
    double lo = 0, hi = kLowestShownDb;
    for (size_t k = 0; k < r.hammer_db.size(); ++k)
    {
        const auto& values = r.hammer_db[k];
        for (size_t j = 0; j < values.size(); ++j)
        {
            if (drawable (values[j]))
            {
                lo = std::min (lo, values[j]);
                hi = std::max (hi, values[j]);
            }
            else if (k < r.hammer_limit_db.size())
            {
                // A gap can only lower the range, down to its limit, so that the "<" limit reading
                // stays in view; a limit never raises hi.
                const double limit = valueAt (r.hammer_limit_db[k], j);
                if (drawable (limit))
                    lo = std::min (lo, limit);
            }
        }
    }
    return niceRange (std::max (lo, kLowestShownDb), std::max (hi, 0.0), { 10, 20, 30 });
}

unsigned orderColour (size_t k, unsigned chainColour)
{
    static constexpr std::array<unsigned, 5> kHigher { kInk, kSecondary, 0x6A7075, 0x868C91, 0xA2A7AB };
    if (k == 0)
        return chainColour;
    // Indices past the table use its palest grey: k = 9 reads kHigher[4].
    return kHigher[std::min (k - 1, kHigher.size() - 1)];
}

float orderWidth (size_t k)
{
    return k == 0 ? 2.0f : 1.5f;
}

int orderNamePoint (const std::vector<double>& freqs, const std::vector<double>& values)
{
    const size_t n = std::min (freqs.size(), values.size());
    int count = 0, last = -1;
    for (size_t j = 0; j < n; ++j)
        if (drawable (values[j]))
        {
            ++count;
            last = (int) j;
        }
    return count >= 3 ? last : -1;
}

double hammerCursorFrequency (const Plot& plot, float height, float mouseX, float mouseY)
{
    if (pointerOverPlot (plot, height, mouseX, mouseY))
        return 20 * std::pow (1000.0, (double) ((mouseX - plot.x) / plot.w));
    return 1000;
}

std::vector<HammerReading> hammerReadings (const ChainResult& r, size_t j, unsigned chainColour, Lang lang)
{
    std::vector<HammerReading> rows;
    const bool atFrequency = j < r.hammerFreqs.size();
    for (size_t k = 0; k < r.hammer_db.size(); ++k)
    {
        // Past the frequency list, value and limit are both NaN, so the row gets measureText's
        // placeholder and no marker.
        const double v = atFrequency ? valueAt (r.hammer_db[k], j) : std::nan ("");
        const double limit = atFrequency && k < r.hammer_limit_db.size() ? valueAt (r.hammer_limit_db[k], j)
                                                                          : std::nan ("");
        rows.push_back ({ tr (lang, "ham.g", { juce::String ((int) k + 1) }), measureText (v, limit, lang),
                          drawable (v) ? v : std::nan (""), orderColour (k, chainColour) });
    }
    return rows;
}

juce::String hammerRangeText (double rangeDb)
{
    // Truncation goes toward zero: -85.7 reads as -85.
    return num (std::trunc (rangeDb), 0);
}

} // namespace kelvo::ui
