/*
 * Finds which hit region a press lands on, and checks that the region's param still names
 * something that exists before the press is carried out. findHit scans from the back, so the
 * region pushed last, drawn on top, wins. hitParamValid switches on the act and bounds the param
 * by a fixed range, a count from the tab table, the current size of a chain, or the library row
 * count.
 */
#include "HitParams.h"

namespace kelvo::ui
{
namespace
{

bool within (int value, int low, int high)
{
    return value >= low && value <= high;
}

bool isChain (int chain)
{
    return chain == 0 || chain == 1;
}

} // namespace

bool hitContains (const Hit& hit, juce::Point<float> point)
{
    const auto& a = hit.area;
    // Half-open bounds mean two regions sharing an edge never both claim a point on it.
    return point.x >= a.getX() && point.y >= a.getY() && point.x < a.getRight() && point.y < a.getBottom();
}

std::optional<Hit> findHit (const std::vector<Hit>& hits, juce::Point<float> point)
{
    for (auto h = hits.rbegin(); h != hits.rend(); ++h)
        if (hitContains (*h, point))
            return *h;
    return std::nullopt;
}

ChainIndex splitChainParam (int param)
{
    // Division truncates toward zero, so without this -5 would split into chain 0, index -5;
    // instead it yields chain -1, which isChain rejects.
    if (param < 0)
        return {};
    // Param 13 gives chain 1, index 3; 23 gives chain 2, which fails isChain. An index is always
    // 0..9.
    return { param / 10, param % 10 };
}

bool hitParamValid (const Hit& hit, const State& st, size_t libraryRows)
{
    const int p = hit.param;
    switch (hit.act)
    {
        case Act::Tab:         return within (p, 0, kTabCount - 1);
        case Act::Lang:        return within (p, 0, 1);
        case Act::Level:       return within (p, 0, kLevelCount - 1);
        case Act::Tone:        return within (p, 1, 3);
        case Act::Chain:
        case Act::Playing:
        case Act::ChainHeader:
        case Act::ScopeFreq:   return within (p, 0, 1);
        // These bounds come from the tab table, so a view added there widens the check without a
        // change here.
        case Act::ImdView:     return within (p, 0, kTabs[kTabImd].switchViews - 1);
        case Act::DynView:     return within (p, 0, kTabs[kTabDynamics].switchViews - 1);
        case Act::ScopeView:   return within (p, 0, kTabs[kTabScope].switchViews - 1);
        case Act::IrView:      return within (p, 0, kTabs[kTabIr].switchViews - 1);
        case Act::HarmView:    return within (p, 0, kTabs[kTabHarmonics].subViews - 1);
        case Act::SweepRange:  return within (p, 0, 2);
        case Act::Wave:        return within (p, 0, kWaveCount - 1);
        case Act::Channel:     return within (p, 0, (int) kChannelNames.size() - 1);

        case Act::SlotLabel:
        case Act::Bypass:
        case Act::Remove:
        case Act::Editor:
        {
            const auto at = splitChainParam (p);
            // isChain is tested first, so chains is never indexed with a cast of -1; the index is
            // at least 0 because negative params were turned away already.
            return isChain (at.chain) && at.index < (int) st.chains[(size_t) at.chain].size();
        }

        case Act::ChainRow:
        {
            const auto at = splitChainParam (p);
            return isChain (at.chain) && at.index < kMaxSlots;
        }

        // The library row count is passed in by the caller, not read from the State.
        case Act::LibraryRow:  return p >= 0 && (size_t) p < libraryRows;

        case Act::Measure:
        case Act::LegendA:
        case Act::LegendB:
        case Act::Magnitude:
        case Act::Phase:
        case Act::LegendDiff:
        case Act::Live:
        case Act::Search:
        case Act::PromoLink:
        case Act::LogoLink:
        case Act::UpdateLink:  return true;
    }
    // Every listed case returns, so control gets here only for a value outside them.
    return false;
}

} // namespace kelvo::ui
