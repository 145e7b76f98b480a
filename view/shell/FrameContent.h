#pragma once

#include "Slot.h"
#include "State.h"

#include <juce_core/juce_core.h>

/** What a frame shows, decided from its copy of the State before anything is drawn. */
namespace kelvo::ui
{

/** The A-B substitution: with comparing on, every tab but performance (7) and checks (8)
    shows the difference in the place of chain A: the A result becomes the A-B result, the B
    result is dropped and chain A is shown. Returns whether it applied (the frame's `diff`).
    The top bar, the panel, the tab and the status line all see the substituted State. */
bool substituteDifference (State& st);

/** The drawing of the plot area. */
enum class TabView
{
    none,          // a tab value outside 0..8: the plot area stays empty
    linear,        // 0
    thdAliasing,   // 1, harmonics sub-view 0 (and any value but 1 and 2)
    sweep2d,       // 1, harmonics sub-view 1
    hammerstein,   // 1, harmonics sub-view 2
    aliasing,      // 2
    imd,           // 3
    dynamics,      // 4
    ir,            // 5
    scope,         // 6
    performance,   // 7
    checks,        // 8
};

TabView tabViewFor (int mode, int harmView);

/** The text of the label that follows a dragged slot: a plug-in's own label, or "Reference"
    and the label for a reference model, in the frame's language. */
juce::String dragLabelText (const Slot& slot, Lang lang);

} // namespace kelvo::ui
