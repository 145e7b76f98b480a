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
    return f.seg (x, kHeaderTop, { "A", "B", chainALabel (true) },
                  { f.st.showA && ! f.diff, f.st.showB && ! f.diff, f.diff },
                  { Act::LegendA, Act::LegendB, Act::LegendDiff }, { 0, 0, 0 });
}

float drawChainSelector (Frame& f, float x)
{
    return f.seg (x, kHeaderTop, { "A", "B" }, { f.st.viewChain == 0, f.st.viewChain == 1 },
                  { Act::Chain, Act::Chain }, { 0, 1 });
}

} // namespace kelvo::ui
