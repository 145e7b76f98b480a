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
    return { { tr (lang, "h.view"), selected == 0, Act::HarmView, 0 },
             { tr (lang, "h.2d"), selected == 1, Act::HarmView, 1 },
             { tr (lang, "h.ham"), selected == 2, Act::HarmView, 2 } };
}

int shownChain (const State& st, bool diff)
{
    if (diff)
        return kTargetA;
    return st.viewChain == 1 ? kTargetB : kTargetA;
}

juce::String shownChainName (int chain, bool diff)
{
    if (chain == kTargetB)
        return "B";
    return chainALabel (diff);
}

} // namespace kelvo::ui
