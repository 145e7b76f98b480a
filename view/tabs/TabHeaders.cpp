/*
 * Lays out a tab's header from left to right. Each HeaderRow call draws its control at x, then
 * advances x by the width the drawing function returns plus kHeaderGap, so the order of calls is
 * the order on screen. level does not advance x and must come last. The free functions pick the
 * sub-view segments and the chain a header shows.
 */
#include "TabHeaders.h"

#include "ChainLegend.h"
#include "FrameGeometry.h"
#include "LevelControl.h"

namespace kelvo::ui
{

HeaderRow& HeaderRow::segments (const std::vector<Segment>& segs)
{
    x = x + f.seg (x, kHeaderTop, segs) + kHeaderGap;
    return *this;
}

HeaderRow& HeaderRow::legend()
{
    x = x + drawChainLegend (f, x) + kHeaderGap;
    return *this;
}

HeaderRow& HeaderRow::selector()
{
    x = x + drawChainSelector (f, x) + kHeaderGap;
    return *this;
}

void HeaderRow::level()
{
    drawLevel (f, x, kHeaderTop);
}

std::vector<Segment> harmViewSegments (Lang lang, int selected)
{
    const TabRow& tab = kTabs[(size_t) kTabHarmonics];
    std::vector<Segment> segments;
    for (int v = 0; v < tab.subViews; ++v)
        segments.push_back ({ tr (lang, tab.views[(size_t) v].titleKey), selected == v, Act::HarmView, v });
    return segments;
}

int shownChain (const State& st, bool diff)
{
    if (diff)
        return kTargetA;
    // Any viewChain other than 1, including out-of-range values, falls back to chain A.
    return st.viewChain == 1 ? kTargetB : kTargetA;
}

juce::String shownChainName (int chain, bool diff)
{
    if (chain == kTargetB)
        return "B";
    return chainALabel (diff);
}

} // namespace kelvo::ui
