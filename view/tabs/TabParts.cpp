#include "TabParts.h"

#include "FrameDraw.h"
#include "Num.h"
#include "Palette.h"

#include <cmath>

namespace kelvo::ui::parts
{

void readoutsFromRight (Frame& f, float right, float baseline, const std::vector<ColouredText>& entries,
                        const juce::String& last, unsigned lastColour)
{
    float x = right;
    for (const auto& e : entries)
    {
        nvgFontFace (f.vg, "sans");
        nvgFontSize (f.vg, 12);
        x -= textWidth (f.vg, e.text);
        drawText (f.vg, "sans", 12, x, baseline, e.text, e.colour, NVG_ALIGN_LEFT);
        x -= 12;
    }
    if (last.isNotEmpty())
        drawText (f.vg, "sans", 12, x, baseline, last, lastColour, NVG_ALIGN_RIGHT);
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
    return samples ? juce::String (*samples) : tr (lang, "lat.none");
}

} // namespace kelvo::ui::parts
