#include "FrameContent.h"

#include "TextTable.h"

namespace kelvo::ui
{

bool substituteDifference (State& st)
{
    if (! st.compare || st.mode == 7 || st.mode == 8)
        return false;
    st.results[kTargetA] = st.results[kTargetDiff];
    st.results[kTargetB] = nullptr;
    st.showA = true;
    return true;
}

TabView tabViewFor (int mode, int harmView)
{
    switch (mode)
    {
        case 0: return TabView::linear;
        case 1: return harmView == 2 ? TabView::hammerstein
                     : harmView == 1 ? TabView::sweep2d
                                     : TabView::thdAliasing;
        case 2: return TabView::aliasing;
        case 3: return TabView::imd;
        case 4: return TabView::dynamics;
        case 5: return TabView::ir;
        case 6: return TabView::scope;
        case 7: return TabView::performance;
        case 8: return TabView::checks;
        default: return TabView::none;
    }
}

juce::String dragLabelText (const Slot& slot, Lang lang)
{
    return slot.ref < 0 ? slot.label : tr (lang, "ref.slot", { slot.label });
}

} // namespace kelvo::ui
