#include "Placeholders.h"

#include "FrameGeometry.h"
#include "Palette.h"
#include "TextTable.h"

namespace kelvo::ui::placeholder
{
namespace
{

const char* const kTabKeys[9] = { "m.linear", "m.harmonics", "m.aliasing", "m.imd", "m.dyn",
                                   "m.ir", "m.osc", "m.perf", "m.checks" };

// The harmonics sub-views share the harmonics heading, followed by " / " and the sub-view's name;
// TabView::none gives an empty string.
juce::String tabTitle (TabView view, Lang lang)
{
    switch (view)
    {
        case TabView::linear:      return tr (lang, "m.linear");
        case TabView::thdAliasing: return tr (lang, "m.harmonics") + " / " + tr (lang, "h.view");
        case TabView::sweep2d:     return tr (lang, "m.harmonics") + " / " + tr (lang, "h.2d");
        case TabView::hammerstein: return tr (lang, "m.harmonics") + " / " + tr (lang, "h.ham");
        case TabView::aliasing:    return tr (lang, "m.aliasing");
        case TabView::imd:         return tr (lang, "m.imd");
        case TabView::dynamics:    return tr (lang, "m.dyn");
        case TabView::ir:          return tr (lang, "m.ir");
        case TabView::scope:       return tr (lang, "m.osc");
        case TabView::performance: return tr (lang, "m.perf");
        case TabView::checks:      return tr (lang, "m.checks");
        case TabView::none:        break;
    }
    return {};
}

} // namespace

// Each non-empty group adds one part, and counted groups carry their size: a sweep of 1024 points
// plus three tones gives "sweep 1024, tones 3". A result with no group gives "-".
juce::String resultSummary (const ChainResult& r)
{
    juce::StringArray parts;
    if (r.hasSweep)
        parts.add ("sweep " + juce::String ((int) r.magnitude.x.size()));
    if (! r.thdFreqs.empty())
        parts.add ("thd " + juce::String ((int) r.thdFreqs.size()));
    if (! r.tones.empty())
        parts.add ("tones " + juce::String ((int) r.tones.size()));
    if (r.imd.valid)
        parts.add ("imd");
    if (r.dyn.valid)
        parts.add ("dyn");
    if (r.hasScope)
        parts.add ("scope");
    if (r.ir.valid)
        parts.add ("ir");
    if (r.sweep2d.valid)
        parts.add ("2d");
    if (! r.hammer_db.empty())
        parts.add ("hammer " + juce::String ((int) r.hammer_db.size()));
    if (r.perfCurve.valid)
        parts.add ("perf");
    if (r.hasChecks)
        parts.add ("checks " + juce::String ((int) r.checks.size()));
    return parts.isEmpty() ? juce::String ("-") : parts.joinIntoString (", ");
}

void drawTab (Frame& plot, TabView view)
{
    if (view == TabView::none)
        return;

    NVGcontext* vg = plot.vg;
    // layoutFor is given the plot frame's width with kPanelWidth added, and its plotRect and
    // headerTop place the box and the heading.
    const auto layout = layoutFor (plot.width + kPanelWidth, plot.height);
    const auto r = layout.plotRect;
    plot.fit (r.getX(), layout.headerTop + 15, r.getWidth(), tabTitle (view, plot.st.lang), 15, 600, kInk, NVG_ALIGN_LEFT);

    nvgBeginPath (vg);
    nvgRect (vg, r.getX(), r.getY(), r.getWidth(), r.getHeight());
    nvgFillColor (vg, colour (kPlotFill));
    nvgFill (vg);
    nvgBeginPath (vg);
    // The border rectangle is inset by half a unit, so its one-unit stroke falls on whole pixels.
    nvgRect (vg, r.getX() + 0.5f, r.getY() + 0.5f, r.getWidth() - 1, r.getHeight() - 1);
    nvgStrokeWidth (vg, 1);
    nvgStrokeColor (vg, colour (kBorder));
    nvgStroke (vg);

    // The third tag is split into two literals because a \x escape would otherwise also take in
    // the following B, which is a hex digit. Its bytes are UTF-8, hence fromUTF8 below.
    const char* const tags[3] = { "A", "B", "A\xe2\x88\x92" "B" };
    float y = r.getY() + 30;
    for (int t = 0; t < 3; ++t)
    {
        // With the difference shown as chain A, the third place is the same result again.
        const juce::String tag = juce::String::fromUTF8 ((t == kTargetA && plot.diff) ? tags[2] : tags[t]);
        const auto& result = plot.st.results[(size_t) t];
        const juce::String text = result == nullptr
            ? tag + ": " + tr (plot.st.lang, "empty.chain")
            : tag + ": " + result->plugin + "  " + resultSummary (*result);
        plot.fit (r.getX() + 20, y, r.getWidth() - 40, text, 12, 400,
                  t == kTargetA ? kAccent : kChainB, NVG_ALIGN_LEFT);
        y += 24;
    }
}

} // namespace kelvo::ui::placeholder
