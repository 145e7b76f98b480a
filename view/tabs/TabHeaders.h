#pragma once

#include "Frame.h"

/** The header controls the harmonics, aliasing, 2-D sweep and Hammerstein views share, each
    a segmented control on the header row (y 66) that pushes its hits and returns its width. */
namespace kelvo::ui
{

/** The header row of the result tabs. */
inline constexpr float kHeaderY = 66;

/** The harmonics tab's sub-view selector at x 30: THD and aliasing, 2-D sweep, Hammerstein
    (Act::HarmView 0, 1, 2), the one of `selected` marked. */
float drawHarmViewSelector (Frame& f, int selected);

/** The chains' legend at x: "A", "B", "A-B" (Act::LegendA, LegendB, LegendDiff). A and B
    are marked by the State's show flags outside A-B mode, "A-B" in A-B mode. */
float drawChainLegend (Frame& f, float x);

/** The chain selector of the single-chain views at x: "A", "B" (Act::Chain 0, 1), the one
    equal to the State's viewChain marked (none for another value). */
float drawChainSelector (Frame& f, float x);

/** The chain a single-chain view shows: 0 in A-B mode (the A-B result stands in A's place),
    else 1 when viewChain is 1 and 0 for any other value, so that an odd viewChain never
    indexes past the State's results. */
int shownChain (const State& st, bool diff);

/** The name of the chain a single-chain view shows: "B" for chain 1, "A-B" (U+2212) for
    chain 0 in A-B mode, else "A". */
juce::String shownChainName (int chain, bool diff);

} // namespace kelvo::ui
