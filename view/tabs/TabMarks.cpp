/*
 * Shared text helpers for the result tabs, each a free function with no state of its own.
 * drawPlacedText and readoutsFromRight set the nanovg font before measuring. drawPlacedText grows
 * the caller's TakenList, so that later texts keep clear of earlier ones.
 */
#include "TabMarks.h"

#include "FrameDraw.h"
#include "Num.h"
#include "Palette.h"

#include <cmath>
#include <limits>

namespace kelvo::ui
{

void drawPlacedText (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& text,
                     unsigned rgb, int align, TakenList& taken, const juce::Rectangle<float>& bounds)
{
    // The font is set before measuring so that the width matches the face and size drawText then
    // uses.
    setFont (vg, face, size);
    const auto move = placeText (textPlace (x, y, textWidth (vg, text), size, align), taken, bounds);
    drawText (vg, face, size, x + move.x, y + move.y, text, rgb, align);
}

juce::String wholeHertzText (double f, Lang lang)
{
    if (f >= 1000)
        return num (f / 1000, 2) + " " + tr (lang, "u.kHz");
    // 998.5 rounds to 998 because ties go to even; 1500 takes the branch above and reads 1.50 kHz.
    return num (std::nearbyint (f), 0) + " " + tr (lang, "u.Hz");
}

size_t nearestFrequencyIndex (const std::vector<double>& freqs, double f)
{
    size_t best = 0;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (size_t i = 0; i < freqs.size(); ++i)
    {
        if (! (std::isfinite (freqs[i]) && freqs[i] > 0))
            continue;
        // For freqs {100, 200, 400} and f 290, the distances are about 1.07, 0.37 and 0.32, so
        // index 2 wins even though 200 is nearer linearly. A non-positive f makes every distance
        // NaN and leaves 0.
        const double d = std::abs (std::log (freqs[i] / f));
        if (d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

double valueAt (const std::vector<double>& values, size_t i)
{
    return i < values.size() ? values[i] : std::numeric_limits<double>::quiet_NaN();
}

std::array<const ChainResult*, 2> tabResults (const State& st, bool diff)
{
    // In A-B mode B's slot is null, so a loop over both chains reads nothing for B.
    return { st.results[kTargetA].get(), diff ? nullptr : st.results[kTargetB].get() };
}

std::array<bool, 2> showFlags (const State& st)
{
    return { st.showA, st.showB };
}

void readoutsFromRight (Frame& f, float right, float baseline, const std::vector<ColouredText>& entries,
                        const juce::String& last, unsigned lastColour)
{
    float x = right;
    for (const auto& e : entries)
    {
        setFont (f.vg, kFaceRegular, kTextBody);
        // With right 500 and entry widths 40 then 30, the entries start at 460 and 418, and last
        // ends at 406.
        x -= textWidth (f.vg, e.text);
        drawText (f.vg, kFaceRegular, kTextBody, x, baseline, e.text, e.colour, NVG_ALIGN_LEFT);
        x -= 12;
    }
    if (last.isNotEmpty())
        drawText (f.vg, kFaceRegular, kTextBody, x, baseline, last, lastColour, NVG_ALIGN_RIGHT);
}

juce::String evenInteger (double v)
{
    // Integers of this size are exact in a double, so the conversion below is too.
    if (! std::isfinite (v) || std::abs (v) > 1e15)
        return num (v, 0);
    return juce::String ((juce::int64) std::nearbyint (v)); // the default rounding mode: ties to even
}

juce::String noOutputText (bool difference, Lang lang)
{
    return tr (lang, difference ? "silent.diff" : "silent.out");
}

juce::String latencyText (std::optional<int32_t> samples, Lang lang)
{
    // An empty optional gives the word; a latency of 0 still prints as 0.
    return samples ? juce::String (*samples) : tr (lang, "lat.none");
}

} // namespace kelvo::ui
