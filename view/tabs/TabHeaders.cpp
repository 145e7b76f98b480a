#include "TabHeaders.h"

#include "LinearPicture.h"

namespace kelvo::ui
{

float drawHarmViewSelector (Frame& f, int selected)
{
    const auto lang = f.st.lang;
    return f.seg (30, kHeaderY, { tr (lang, "h.view"), tr (lang, "h.2d"), tr (lang, "h.ham") },
                  { selected == 0, selected == 1, selected == 2 }, { Act::HarmView, Act::HarmView, Act::HarmView },
                  { 0, 1, 2 });
}

float drawChainLegend (Frame& f, float x)
{
    // The State's flags, not whether a chain is drawn: the legend shows what was asked for.
    return f.seg (x, kHeaderY, { "A", "B", chainALabel (true) },
                  { f.st.showA && ! f.diff, f.st.showB && ! f.diff, f.diff },
                  { Act::LegendA, Act::LegendB, Act::LegendDiff }, { 0, 0, 0 });
}

float drawChainSelector (Frame& f, float x)
{
    return f.seg (x, kHeaderY, { "A", "B" }, { f.st.viewChain == 0, f.st.viewChain == 1 },
                  { Act::Chain, Act::Chain }, { 0, 1 });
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
