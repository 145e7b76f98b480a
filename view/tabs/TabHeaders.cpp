#include "TabHeaders.h"

#include "ChainLegend.h"
#include "FrameGeometry.h"

namespace kelvo::ui
{

float drawHarmViewSelector (Frame& f, int selected)
{
    const auto lang = f.st.lang;
    return f.seg (30, kHeaderTop, { tr (lang, "h.view"), tr (lang, "h.2d"), tr (lang, "h.ham") },
                  { selected == 0, selected == 1, selected == 2 }, { Act::HarmView, Act::HarmView, Act::HarmView },
                  { 0, 1, 2 });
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
