#pragma once

#include "Frame.h"

/** The chains as the result tabs name them and the header controls that show or pick them. */
namespace kelvo::ui
{

/** The name chain A goes by on a tab: "A", or "A-B" (with U+2212) in A-B mode. */
juce::String chainALabel (bool diff);

/** The chains' legend on the header row at x: "A", "B", "A-B" (Act::LegendA, LegendB,
    LegendDiff, param 0). A and B are marked by the State's show flags outside A-B mode,
    "A-B" in A-B mode. Returns its width. */
float drawChainLegend (Frame& f, float x);

/** The chain selector of the single-chain views on the header row at x: "A" ("A-B" in A-B
    mode, where the difference stands in A's place), "B" (Act::Chain 0, 1), the one equal to
    the State's viewChain marked (none for another value). Returns its width. */
float drawChainSelector (Frame& f, float x);

} // namespace kelvo::ui
