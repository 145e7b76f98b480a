/*
 * Works out what the harmonics tab's THD and aliasing curves show, from the State and without
 * drawing. harmonicsSources picks the results and which of them are drawn, and its result feeds
 * harmonicsRange, harmonicsReadings and harmonicsLevelTexts. A value that is not drawable falls
 * back to its detection limit, written with "<", and a point flagged below the detection floor
 * reads as no output.
 */
#include "HarmonicsPicture.h"

#include "ChainLegend.h"
#include "LinearPicture.h"
#include "Num.h"
#include "Palette.h"
#include "Ranges.h"
#include "TabMarks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{

bool hasThdCurve (const ChainResult* r)
{
    // A result has a curve when it exists and holds at least one THD frequency.
    return r != nullptr && ! r->thdFreqs.empty();
}

HarmonicsSources harmonicsSources (const State& st, bool diff)
{
    HarmonicsSources src;
    const auto results = tabResults (st, diff);
    src.a = results[0];
    src.b = results[1];
    // Drawing a chain needs both a curve and its show flag; reference ignores the show flags and
    // prefers A.
    src.drawA = hasThdCurve (src.a) && st.showA;
    src.drawB = hasThdCurve (src.b) && st.showB;
    src.reference = hasThdCurve (src.a) ? src.a : (hasThdCurve (src.b) ? src.b : nullptr);
    return src;
}

HarmonicsRange harmonicsRange (const HarmonicsSources& src)
{
    double lo = 0;
    // Both results count toward the range whether or not they are shown, as long as they have a
    // curve.
    const auto take = [&] (const ChainResult* r)
    {
        if (! hasThdCurve (r))
            return;
        // The value, or below the limit its limit: the axis reaches down to what can be told apart.
        const auto lowest = [] (double value, double limit)
        {
            if (drawable (value))
                return value;
            // A point with neither value nor limit gives 0, which never lowers lo.
            return drawable (limit) ? limit : 0.0;
        };
        for (size_t i = 0; i < r->thdFreqs.size(); ++i)
        {
            lo = std::min (lo, lowest (valueAt (r->thd_db, i), valueAt (r->thd_limit_db, i)));
            lo = std::min (lo, lowest (valueAt (r->aliasing_db, i), valueAt (r->aliasing_limit_db, i)));
        }
    };
    take (src.a);
    take (src.b);

    const auto nice = niceRange (lo, 0, { 10, 20, 30 });
    // The top is fixed at 0 dB.
    HarmonicsRange range { nice.lo, 0, nice.step };
    // A span under two steps is widened downward by one step: a bottom of -10 with step 10 becomes
    // -20 to 0. The 1e-9 absorbs rounding in the subtraction.
    if (range.top - range.bottom < 2 * range.step - 1e-9)
        range.bottom -= range.step;
    return range;
}

double harmonicsCursorFrequency (const Plot& plot, float height, float mouseX, float mouseY)
{
    if (pointerOverPlot (plot, height, mouseX, mouseY))
        return 20 * std::pow (1000.0, (double) ((mouseX - plot.x) / plot.w));
    return 10000;
}

juce::String measureText (double value, double limit, Lang lang)
{
    if (drawable (value))
        return num (value, 1) + " " + tr (lang, "u.dB");
    if (drawable (limit))
        return "< " + num (limit, 1) + " " + tr (lang, "u.dB");
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x93"));
}

namespace
{

bool belowFloorAt (const ChainResult& r, size_t k)
{
    // A flag list shorter than the curve treats the missing points as above the floor.
    return k < r.thdBelowFloor.size() && r.thdBelowFloor[k];
}

} // namespace

bool thdCurveBelowFloor (const ChainResult& r)
{
    const auto& below = r.thdBelowFloor;
    // An empty flag list never counts as all below the floor, so a result without flags shows its
    // level plainly.
    return ! below.empty() && std::all_of (below.begin(), below.end(), [] (bool b) { return b; });
}

std::vector<HarmonicsReading> harmonicsReadings (const HarmonicsSources& src, size_t k, Lang lang, bool diff)
{
    std::vector<HarmonicsReading> rows;
    const auto read = [&] (const ChainResult& r, const juce::String& letter, unsigned curveColour, unsigned textColour,
                           bool difference)
    {
        // A k past this result's frequencies adds no rows for it, so A and B can add different
        // numbers of rows.
        if (k >= r.thdFreqs.size())
            return;
        const bool belowFloor = belowFloorAt (r, k);
        const auto add = [&] (const char* key, const std::vector<double>& values, const std::vector<double>& limits)
        {
            // Below the floor the value is forced to NaN, so no marker is drawn and the no-output
            // wording replaces the level and the limit.
            const double v = belowFloor ? std::nan ("") : valueAt (values, k);
            rows.push_back ({ tr (lang, key, { letter }),
                              belowFloor ? noOutputText (difference, lang) : measureText (v, valueAt (limits, k), lang),
                              drawable (v) ? v : std::nan (""), curveColour, textColour });
        };
        add ("h.thd", r.thd_db, r.thd_limit_db);
        add ("h.al", r.aliasing_db, r.aliasing_limit_db);
    };
    // A's two rows come before B's; B's text is ink rather than its curve colour.
    if (src.drawA)
        read (*src.a, chainALabel (diff), kAccent, kAccent, diff);
    if (src.drawB)
        read (*src.b, "B", kChainB, kInk, false);
    return rows;
}

std::vector<ColouredText> harmonicsLevelTexts (const HarmonicsSources& src, bool diff, Lang lang)
{
    std::vector<ColouredText> texts;
    const auto add = [&] (const ChainResult* r, const juce::String& name, unsigned colour, bool difference)
    {
        if (! hasThdCurve (r))
            return;
        // The level is written with no decimals; a curve wholly below the floor gets ": " and the
        // no-output wording after it.
        auto text = name + " " + num (r->level, 0, true) + " dBFS";
        if (thdCurveBelowFloor (*r))
            text << ": " << noOutputText (difference, lang);
        texts.push_back ({ text, colour });
    };
    // B goes in before A, and the show flags are not consulted, so every result with a curve is
    // listed.
    add (src.b, "B", kSecondary, false);
    add (src.a, chainALabel (diff), kAccent, diff);
    return texts;
}

} // namespace kelvo::ui
