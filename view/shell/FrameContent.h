#pragma once

#include "Slot.h"
#include "State.h"

#include <juce_core/juce_core.h>

/** What a frame shows, decided from its copy of the State before anything is drawn. */
namespace kelvo::ui
{

/** The A-B substitution: with comparing on, every tab but performance (7) and checks (8)
    shows the difference in the place of chain A: the A result becomes the A-B result, the B
    result is dropped and chain A is shown; the failures shown for them likewise. Returns
    whether it applied (the frame's `diff`).
    The top bar, the panel, the tab and the status line all see the substituted State. */
bool substituteDifference (State& st);

/** The text of the label that follows a dragged slot: a plug-in's own label, or "Reference"
    and the label for a reference model, in the frame's language. */
juce::String dragLabelText (const Slot& slot, Lang lang);

} // namespace kelvo::ui
