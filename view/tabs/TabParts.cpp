#include "TabParts.h"

#include "LinearPicture.h"
#include "Num.h"
#include "Palette.h"

#include <cmath>

namespace kelvo::ui::parts
{

void text (NVGcontext* vg, const char* face, float size, float x, float y, const juce::String& s, unsigned rgb,
           int align)
{
    nvgFontFace (vg, face);
    nvgFontSize (vg, size);
    nvgFillColor (vg, colour (rgb));
    nvgTextAlign (vg, align | NVG_ALIGN_BASELINE);
    nvgText (vg, x, y, s.toRawUTF8(), nullptr);
}

void cursorLine (Frame& f, const Plot& plot, float cx)
{
    if (! std::isfinite (cx))
        return;
    nvgBeginPath (f.vg);
    nvgMoveTo (f.vg, cx, plot.y);
    nvgLineTo (f.vg, cx, plot.y + plot.h);
    nvgStrokeColor (f.vg, colour (kAccent, 128));
    nvgStrokeWidth (f.vg, 1);
    nvgStroke (f.vg);
}

void marker (Frame& f, float x, float y, unsigned rgb)
{
    if (! std::isfinite (x) || ! std::isfinite (y))
        return;
    nvgBeginPath (f.vg);
    nvgCircle (f.vg, x, y, 4);
    nvgFillColor (f.vg, colour (kPlotFill));
    nvgFill (f.vg);
    nvgStrokeColor (f.vg, colour (rgb));
    nvgStrokeWidth (f.vg, 2);
    nvgStroke (f.vg);
}

void readoutsFromRight (Frame& f, float right, float baseline, const std::vector<ColouredText>& entries,
                        const juce::String& last, unsigned lastColour)
{
    float x = right;
    for (const auto& e : entries)
    {
        nvgFontFace (f.vg, "sans");
        nvgFontSize (f.vg, 12);
        x -= textWidth (f.vg, e.text);
        text (f.vg, "sans", 12, x, baseline, e.text, e.colour, NVG_ALIGN_LEFT);
        x -= 12;
    }
    if (last.isNotEmpty())
        text (f.vg, "sans", 12, x, baseline, last, lastColour, NVG_ALIGN_RIGHT);
}

float chainLegend (Frame& f, float x, float y)
{
    return f.seg (x, y, { "A", "B", chainALabel (true) }, { f.st.showA && ! f.diff, f.st.showB && ! f.diff, f.diff },
                  { Act::LegendA, Act::LegendB, Act::LegendDiff }, { 0, 0, 0 });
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
