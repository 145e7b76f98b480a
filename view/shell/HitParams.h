#pragma once

#include "Hit.h"
#include "LevelControl.h"
#include "State.h"

#include <juce_graphics/juce_graphics.h>

#include <cstddef>
#include <optional>
#include <vector>

/** Pressing a hit region: which region a press lands on, and whether that region's argument
    still names something that exists.

    A press is looked up in the hit list of the last finished frame, which may be up to a
    frame old: the chains, the library list or the language may have changed since. A param
    that indexes something (a tab, a level, a chain, a slot, a library row, a view choice) is
    therefore checked against the State and the library rows of the moment the press is acted
    on; a press whose param no longer fits is ignored instead of reaching past a list or
    removing or rebuilding the wrong thing. */
namespace kelvo::ui
{

/** Whether `point` lies in the hit's area: left and top edges included, right and bottom
    excluded. */
bool hitContains (const Hit& hit, juce::Point<float> point);

/** The last region of `hits` (the latest pushed, which lies on top) containing `point`:
    left and top edges included, right and bottom excluded. */
std::optional<Hit> findHit (const std::vector<Hit>& hits, juce::Point<float> point);

/** A param of the form chain * 10 + index: chain param / 10, index param % 10. */
struct ChainIndex
{
    int chain = -1;
    int index = -1;
};

ChainIndex splitChainParam (int param);

/** The number of test levels the level control offers. */
inline constexpr int kLevelCount = (int) kLevels.size();

/** Whether the hit's param is one its act can be carried out with now:
    - Tab: a tab of the tab table; HarmView: a sub-view of the harmonics tab; ImdView,
      DynView, ScopeView, IrView: a view of that tab's own switch (Tabs.h); Lang 0, 1;
      Level 0..kLevelCount - 1; Tone 1..3; Chain, Playing, ChainHeader, ScopeFreq 0, 1;
      SweepRange 0..2; Wave 0..kWaveCount - 1; Channel: an index of kChannelNames;
    - SlotLabel, Bypass, Remove, Editor: a slot that exists in the State's chain now;
    - ChainRow: chain 0 or 1 and a row 0..5 (a drop position, which may lie past the
      chain's last slot);
    - LibraryRow: an index below `libraryRows`;
    - the acts without an argument (Measure, the legends, Magnitude, Phase, Live, Search and
      the links) take any param.
    An act value outside the enumeration is never valid. */
bool hitParamValid (const Hit& hit, const State& st, size_t libraryRows);

} // namespace kelvo::ui
