#pragma once

#include "ChainLegend.h"
#include "Frame.h"
#include "FrameGeometry.h"

#include <vector>

/** The header row the tabs share and its pieces: the row itself (HeaderRow: the controls on
    kHeaderTop from the left margin, kHeaderGap apart), the harmonics tab's sub-view selector
    and the chain a single-chain view shows. */
namespace kelvo::ui
{

/** A tab's header row, laid out left to right on kHeaderTop from kHeaderMargin: each call
    draws its control at `x` (pushing its hits) and moves `x` past it and the gap. */
struct HeaderRow
{
    explicit HeaderRow (Frame& frame) : f (frame) {}

    /** A segmented control (a view switch, a tone, a range, ...). */
    HeaderRow& segments (const std::vector<Segment>& segs);

    /** The chains' legend (show A, show B, A-B). */
    HeaderRow& legend();

    /** The chain switch of a single-chain view (A, B). */
    HeaderRow& selector();

    /** The level and channel controls, which end the row. */
    void level();

    Frame& f;
    float x = kHeaderMargin;
};

/** The harmonics tab's sub-views as the tab table names and numbers them (Act::HarmView with
    the sub-view's number), the one of `selected` marked. */
std::vector<Segment> harmViewSegments (Lang lang, int selected);

/** The chain a single-chain view shows: 0 in A-B mode (the A-B result stands in A's place),
    else 1 when viewChain is 1 and 0 for any other value, so that an odd viewChain never
    indexes past the State's results. */
int shownChain (const State& st, bool diff);

/** The name of the chain a single-chain view shows: "B" for chain 1, "A-B" (U+2212) for
    chain 0 in A-B mode, else "A". */
juce::String shownChainName (int chain, bool diff);

} // namespace kelvo::ui
