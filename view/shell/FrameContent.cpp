/*
 * Edits a frame's copy of the State before drawing, and picks the text of a dragged slot's label.
 */
#include "FrameContent.h"

#include "TextTable.h"

namespace kelvo::ui
{

bool substituteDifference (State& st)
{
    if (! st.compare || isPerChainTab (st.mode))
        return false;
    st.results[kTargetA] = st.results[kTargetDiff];
    st.results[kTargetB] = nullptr;
    st.failures[kTargetA] = st.failures[kTargetDiff];
    // With B's result and failures emptied, nothing is drawn for chain B.
    st.failures[kTargetB] = {};
    st.showA = true;
    return true;
}

juce::String dragLabelText (const Slot& slot, Lang lang)
{
    // A negative ref marks a plug-in slot, whose label is shown as it is.
    return slot.ref < 0 ? slot.label : tr (lang, "ref.slot", { slot.label });
}

} // namespace kelvo::ui
