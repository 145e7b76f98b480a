/*
 * Works out the IMD tab's picture from the State without drawing: which chain results carry IMD
 * data, the vertical ranges of the level-curve and spectrum views, where each view's cursor lands,
 * and the readout texts. imdSources comes first, and its has and shown flags decide whether the
 * other functions may dereference result[chain]. The level-curve helpers read only the first
 * levelPoints entries, so lists of unequal length are never indexed past the shortest. The
 * spectrum helpers read the zoomed lists and sidebands of a single ImdData.
 */
#include "ImdPicture.h"

#include "Decibels.h"
#include "LinearPicture.h"
#include "Num.h"
#include "Palette.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelvo::ui
{

ImdSources imdSources (const State& st, bool diff)
{
    ImdSources src;
    src.result = tabResults (st, diff);
    const auto flags = showFlags (st);
    for (size_t c = 0; c < 2; ++c)
    {
        // A null result or one whose imd group is not valid counts as having no data; shown adds
        // the chain's show flag, so shown is never set without has.
        src.has[c] = src.result[c] != nullptr && src.result[c]->imd.valid;
        src.shown[c] = src.has[c] && flags[c];
    }
    return src;
}

juce::String imdValueText (bool detected, double value, double limit, Lang lang)
{
    if (detected)
        return num (value, 1) + " " + tr (lang, "u.dB");
    return "< " + num (limit, 1) + " " + tr (lang, "u.dB");
}

juce::String imdPointText (const ImdData::LevelCurve& c, size_t i, bool difference, Lang lang)
{
    // belowFloor may be shorter than the other lists; indices past its end read as measured
    // values. The caller keeps i below levelPoints (c).
    if (i < c.belowFloor.size() && c.belowFloor[i])
        return noOutputText (difference, lang);
    return imdValueText (c.detected[i], c.db[i], c.limit_db[i], lang);
}

size_t levelPoints (const ImdData::LevelCurve& c)
{
    return std::min ({ c.levels.size(), c.db.size(), c.limit_db.size(), c.detected.size() });
}

std::vector<double> detectedValues (const ImdData::LevelCurve& c)
{
    const size_t n = levelPoints (c);
    // Copies only the readable prefix, so y is exactly levelPoints long.
    std::vector<double> y (c.db.begin(), c.db.begin() + (std::ptrdiff_t) n);
    for (size_t i = 0; i < n; ++i)
        if (! c.detected[i])
            y[i] = std::numeric_limits<double>::quiet_NaN();
    return y;
}

NiceRange imdCurveRange (const ImdSources& src)
{
    // hi starts at kLowestShownDb and only detected values raise it, while limits lower lo too; so
    // lo > hi afterwards means nothing was detected and every limit lay above kLowestShownDb.
    double lo = 0, hi = kLowestShownDb;
    for (size_t chain = 0; chain < 2; ++chain)
    {
        if (! src.has[chain])
            continue;
        const auto& c = src.result[chain]->imd.levelCurve;
        for (size_t i = 0; i < levelPoints (c); ++i)
        {
            if (c.detected[i])
            {
                if (drawable (c.db[i]))
                {
                    lo = std::min (lo, c.db[i]);
                    hi = std::max (hi, c.db[i]);
                }
            }
            else if (drawable (c.limit_db[i]))
            {
                lo = std::min (lo, c.limit_db[i]);
            }
        }
    }
    if (lo > hi)
    {
        lo = -120;
        hi = 0;
    }
    // Example: a single detected -60 dB gives lo = hi = -60, then hi = -40.
    hi = std::max (hi, lo + 20);
    // Replaces any non-finite end, so niceRange always gets a finite span.
    if (! std::isfinite (lo) || ! std::isfinite (hi))
    {
        lo = -1;
        hi = 1;
    }
    return niceRange (lo, hi, { 10, 20, 30 });
}

double imdCursorLevel (const Plot& plot, float height, float mouseX, float mouseY, double testLevel)
{
    double v = testLevel;
    if (pointerOverPlot (plot, height, mouseX, mouseY))
        v = plot.xMin + (double) ((mouseX - plot.x) / plot.w) * (plot.xMax - plot.xMin);
    return 2 * std::round (v / 2); // std::round rounds half away from zero
}

std::optional<size_t> nearestLevel (const ImdData::LevelCurve& c, double v)
{
    std::optional<size_t> best;
    // Read only after best is set; the strict < keeps the first index on equal distances.
    double bestDistance = 0;
    for (size_t i = 0; i < levelPoints (c); ++i)
    {
        if (! std::isfinite (c.levels[i]))
            continue; // a level that is not a number lies nowhere
        const double d = std::abs (c.levels[i] - v);
        if (! best || d < bestDistance)
        {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

NiceRange imdSpectrumRange (const ImdData& d)
{
    double lo = 0;
    if (! d.belowFloor) // no spectrum is drawn, so none of it may widen the range
        for (double v : d.zoom.y)
            if (drawable (v))
                lo = std::min (lo, v);
    // Clamps the bottom so a deep spectrum cannot stretch the axis past kLowestShownDb.
    lo = std::max (lo, kLowestShownDb);
    return niceRange (lo, 6, { 10, 20, 30 });
}

std::optional<std::pair<double, double>> zoomSpan (const ImdData& d)
{
    if (d.zoom.x.size() < 2)
        return std::nullopt;
    const double first = d.zoom.x.front(), last = d.zoom.x.back();
    // The last check rejects ends that are equal or descending.
    if (! std::isfinite (first) || ! std::isfinite (last) || ! (last > first))
        return std::nullopt;
    return std::make_pair (first, last);
}

double localFloor (const ImdData& d, double f)
{
    // Starting at 0 keeps the floor at or below 0 dB, and 0 when no point qualifies; with f1 = 60
    // Hz the window is 24 Hz either side of f.
    double floor = 0;
    const size_t n = std::min (d.zoom.x.size(), d.zoom.y.size());
    for (size_t j = 0; j < n; ++j)
        if (std::abs (d.zoom.x[j] - f) < 0.4 * d.f1 && drawable (d.zoom.y[j]))
            floor = std::min (floor, d.zoom.y[j]);
    return floor;
}

juce::String f2Text (double f2, Lang lang)
{
    return evenInteger (f2 / 1000) + " " + tr (lang, "u.kHz");
}

juce::String f1Text (double f1, Lang lang)
{
    return evenInteger (f1) + " " + tr (lang, "u.Hz");
}

juce::String sidebandLabel (const ImdData& d, int order, Lang lang)
{
    // Order 0 gets "+". Widening to int64 before abs keeps the magnitude of the most negative int
    // representable.
    const juce::String sign = order >= 0 ? juce::String ("+") : juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    const auto magnitude = std::abs ((juce::int64) order);
    return tr (lang, "imd.side", { f2Text (d.f2, lang), sign, juce::String (magnitude), f1Text (d.f1, lang) });
}

bool sidebandDrawn (const Plot& plot, const Side& s)
{
    return drawable (s.db) && s.db >= plot.yMin;
}

std::optional<size_t> cursorSideband (const ImdData& d, const Plot& plot, float height, float mouseX, float mouseY)
{
    // Only the left edge and the content band are tested here, not pointerOverPlot.
    const bool pointing = mouseX > plot.x && inContentBand (height, mouseY);
    if (pointing)
    {
        std::optional<size_t> nearest;
        // Sidebands 10 px or more away are passed over; the strict < keeps the first of equal
        // distances.
        float best = 10;
        for (size_t i = 0; i < d.sides.size(); ++i)
        {
            const auto& s = d.sides[i];
            if (! sidebandDrawn (plot, s) || ! (s.f >= plot.xMin - 1e-9 && s.f <= plot.xMax + 1e-9))
                continue;
            const float distance = std::abs (mouseX - plotX (plot, s.f));
            if (distance < best)
            {
                best = distance;
                nearest = i;
            }
        }
        if (nearest)
            return nearest;
    }

    std::optional<size_t> strongest;
    // The fallback ignores whether the stem is drawn; NaN and infinite levels are skipped.
    for (size_t i = 0; i < d.sides.size(); ++i)
        if (std::isfinite (d.sides[i].db) && (! strongest || d.sides[i].db > d.sides[*strongest].db))
            strongest = i;
    return strongest;
}

std::vector<ColouredText> imdReadouts (const ImdSources& src, bool diff, Lang lang)
{
    std::vector<ColouredText> out;
    const auto text = [&] (const juce::String& name, const ImdData& d, bool difference)
    {
        if (d.belowFloor)
            return name + ": " + noOutputText (difference, lang);
        return name + " " + imdValueText (d.detected, d.db, d.limit_db, lang);
    };
    // B is pushed first because readoutsFromRight places the first entry rightmost.
    if (src.has[1])
        out.push_back ({ text ("B", src.result[1]->imd, false), kSecondary });
    if (src.has[0])
        out.push_back ({ text (chainALabel (diff), src.result[0]->imd, diff), kAccent });
    return out;
}

juce::String imdReadCaption (const ImdSources& src, Lang lang)
{
    const ChainResult* r = src.has[0] ? src.result[0] : src.has[1] ? src.result[1] : nullptr;
    // With neither chain holding IMD data the caption reads level 0.
    const double level = r != nullptr ? r->imd.level : 0.0;
    return tr (lang, "imd.read", { num (level, 0, true) });
}

} // namespace kelvo::ui
