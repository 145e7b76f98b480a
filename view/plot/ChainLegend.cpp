#include "ChainLegend.h"

#include "FrameGeometry.h"

namespace kelvo::ui
{

juce::String chainALabel (bool diff)
{
    return diff ? juce::String (juce::CharPointer_UTF8 ("A\xe2\x88\x92" "B")) : juce::String ("A");
}

float drawChainLegend (Frame& f, float x)
{
    // The State's flags, not whether a chain is drawn: the legend shows what was asked for.
    return f.seg (x, kHeaderTop, { { "A", f.st.showA && ! f.diff, Act::LegendA, 0 }, { "B", f.st.showB && ! f.diff, Act::LegendB, 0 },
                                   { chainALabel (true), f.diff, Act::LegendDiff, 0 } });
}

float drawChainSelector (Frame& f, float x)
{
    return f.seg (x, kHeaderTop, { { chainALabel (f.diff), f.st.viewChain == 0, Act::Chain, 0 }, { "B", f.st.viewChain == 1, Act::Chain, 1 } });
}

} // namespace kelvo::ui
