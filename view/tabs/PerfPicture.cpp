/*
 * Works out everything the performance tab shows from the State, without drawing. perfSources
 * picks chains A and B and their show flags. perfRange, perfLabelDecimals and perfPlot build the
 * cost axis and the plot, and cursorBlock, perfReadings and perfEndLabels produce the cursor and
 * label text. The later functions dereference a result only behind showA or showB, which hold only
 * when hasPerf passed. Every index into a curve's three lists stays below perfPoints.
 */
#include "PerfPicture.h"

#include "Num.h"
#include "Palette.h"
#include "Ticks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{

bool hasPerf (const ChainResult* r)
{
    return r != nullptr && r->perfCurve.valid;
}

PerfSources perfSources (const State& st)
{
    PerfSources src;
    // Indexed by kTargetA and kTargetB directly rather than through the A-B mode, so the
    // difference result is never read here.
    src.a = st.results[kTargetA].get();
    src.b = st.results[kTargetB].get();
    src.showA = hasPerf (src.a) && st.showA;
    src.showB = hasPerf (src.b) && st.showB;
    return src;
}

size_t perfPoints (const PerfCurve& c)
{
    return std::min ({ c.blocks.size(), c.p50_pct.size(), c.p99_pct.size() });
}

NiceRange perfRange (const PerfSources& src)
{
    double top = 0;
    const auto take = [&] (const ChainResult& r)
    {
        for (double v : r.perfCurve.p99_pct)
            if (! std::isnan (v))
                top = std::max (top, v);
    };
    if (src.showA)
        take (*src.a);
    if (src.showB)
        take (*src.b);

    // Example: a largest p99 of 2.0 gives hi 2.3. No points, or only NaN values, leave top at 0,
    // and the floor below lifts hi to 0.01.
    double lo = 0, hi = 1.15 * top;
    if (hi < 0.01)
        hi = 0.01;
    if (! std::isfinite (hi))
    {
        lo = -1;
        hi = 1;
    }
    auto range = niceRange (lo, hi, { 0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50 });
    range.lo = 0; // the cost axis starts at nothing; the step below it only counts the divisions
    return range;
}

int perfLabelDecimals (double step)
{
    int decimals = 0;
    if (step < 0.01)
        decimals = 3;
    else if (step < 0.1)
        decimals = 2;
    else if (step < 1)
        decimals = 1;
    return labelDecimalsAtLeast (decimals, step);
}

Plot perfPlot (float width, float height, double yMax)
{
    auto plot = standardPlot (width, height);
    plot.yMin = 0;
    plot.yMax = yMax;
    plot.logX = true;
    plot.xMin = kPerfFirstBlock;
    plot.xMax = kPerfLastBlock;
    return plot;
}

int cursorBlock (const Plot& plot, float height, float mouseX, float mouseY)
{
    // Where the pointer is off the plot, q stays at 512, which the rounding below keeps as 512.
    double q = 512;
    if (pointerOverPlot (plot, height, mouseX, mouseY))
        q = kPerfFirstBlock * std::pow (kPerfLastBlock / kPerfFirstBlock, (double) ((mouseX - plot.x) / plot.w));
    return 1 << (int) std::round (std::log2 (q));
}

std::vector<PerfReading> perfReadings (const PerfSources& src, int block, Lang lang)
{
    std::vector<PerfReading> out;
    const auto read = [&] (const ChainResult& r, const char* name, unsigned curveColour, unsigned rowColour)
    {
        const auto& c = r.perfCurve;
        for (size_t i = 0; i < perfPoints (c); ++i)
        {
            // Written as a negated test so that a NaN block fails the comparison and is skipped.
            if (! (std::abs (c.blocks[i] - block) < 0.5))
                continue;
            // The row's name goes in its own column, so only the text after the first ": " of the
            // translated sentence is kept. A translation without ": " gives empty row text.
            const auto sentence = tr (lang, "pf.read", { juce::String (block), num (c.p50_pct[i], 3), num (c.p99_pct[i], 3) });
            out.push_back ({ c.p50_pct[i], curveColour,
                             { name, sentence.fromFirstOccurrenceOf (": ", false, false), rowColour } });
        }
    };
    if (src.showA)
        read (*src.a, "A", kAccent, kAccent);
    // B's marker uses the chain colour but its row text uses kInk. A is read first, so its rows
    // come first.
    if (src.showB)
        read (*src.b, "B", kChainB, kInk);
    return out;
}

juce::String perfCursorTitle (int block, Lang lang)
{
    return tr (lang, "pf.x") + " " + juce::String (block);
}

std::vector<PerfEndLabel> perfEndLabels (const Plot& plot, const PerfCurve& c, const juce::String& name, Lang lang)
{
    std::vector<PerfEndLabel> out;
    const size_t n = perfPoints (c);
    if (n == 0)
        return out;
    // The labels sit at the curves' right end, so only the last shared point is used.
    const float y50 = plotY (plot, c.p50_pct[n - 1]);
    const float y99 = plotY (plot, c.p99_pct[n - 1]);
    // A NaN end makes this test false, so such ends take the else branch, where isfinite drops
    // them.
    if (std::abs (y50 - y99) < 14)
    {
        out.push_back ({ name, y99 - 8 });
    }
    else
    {
        if (std::isfinite (y50))
            out.push_back ({ name + " " + tr (lang, "pf.med"), y50 + 16 });
        if (std::isfinite (y99))
            out.push_back ({ name + " p99", y99 - 8 });
    }
    return out;
}

} // namespace kelvo::ui
