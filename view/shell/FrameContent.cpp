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
    st.showA = true;
    return true;
}

TabView tabViewFor (int mode, int harmView)
{
    switch (mode)
    {
        case kTabLinear: return TabView::linear;
        case kTabHarmonics: return harmView == 2 ? TabView::hammerstein
                     : harmView == 1 ? TabView::sweep2d
                                     : TabView::thdAliasing;
        case kTabAliasing: return TabView::aliasing;
        case kTabImd: return TabView::imd;
        case kTabDynamics: return TabView::dynamics;
        case kTabIr: return TabView::ir;
        case kTabScope: return TabView::scope;
        case kTabPerformance: return TabView::performance;
        case kTabChecks: return TabView::checks;
        default: return TabView::none;
    }
}

juce::String dragLabelText (const Slot& slot, Lang lang)
{
    return slot.ref < 0 ? slot.label : tr (lang, "ref.slot", { slot.label });
}

} // namespace kelvo::ui
