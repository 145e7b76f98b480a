#pragma once

#include "ChainLegend.h"
#include "Frame.h"

/** The header pieces the harmonics, aliasing, 2-D sweep and Hammerstein views share: the
    sub-view selector (a segmented control on the header row, kHeaderTop, that pushes its hits
    and returns its width) and the chain a single-chain view shows. */
namespace kelvo::ui
{

/** The harmonics tab's sub-view selector at x 30: THD and aliasing, 2-D sweep, Hammerstein
    (Act::HarmView 0, 1, 2), the one of `selected` marked. */
float drawHarmViewSelector (Frame& f, int selected);

/** The chain a single-chain view shows: 0 in A-B mode (the A-B result stands in A's place),
    else 1 when viewChain is 1 and 0 for any other value, so that an odd viewChain never
    indexes past the State's results. */
int shownChain (const State& st, bool diff);

/** The name of the chain a single-chain view shows: "B" for chain 1, "A-B" (U+2212) for
    chain 0 in A-B mode, else "A". */
juce::String shownChainName (int chain, bool diff);

} // namespace kelvo::ui
