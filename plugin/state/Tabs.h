#pragma once

#include "MeasureGroups.h"

#include <array>
#include <string_view>

namespace kelvo::ui
{

/** The tabs, as State::mode numbers them (their order in the top bar). */
inline constexpr int kTabLinear = 0;
inline constexpr int kTabHarmonics = 1;
inline constexpr int kTabAliasing = 2;
inline constexpr int kTabImd = 3;
inline constexpr int kTabDynamics = 4;
inline constexpr int kTabIr = 5;
inline constexpr int kTabScope = 6;
inline constexpr int kTabPerformance = 7;
inline constexpr int kTabChecks = 8;
inline constexpr int kTabCount = 9;

/** The harmonics tab's sub-views, as State::harmView numbers them. */
inline constexpr int kHarmThdAliasing = 0;
inline constexpr int kHarmSweep2D = 1;
inline constexpr int kHarmHammer = 2;

/** The views a tab's own switch chooses among, each a way of drawing the same measurement,
    as the tab's State field numbers them (the linear tab's is the flag State::phase). */
inline constexpr int kImdOverLevel = 0;      // State::imdView: IMD against the test level
inline constexpr int kImdSpectrum = 1;       //   the spectrum around the two tones
inline constexpr int kDynStatic = 0;         // State::dynView: output against input level
inline constexpr int kDynAttackRelease = 1;  //   the gain change after the level steps
inline constexpr int kIrDecay = 0;           // State::irView: envelopes and decay curves
inline constexpr int kIrOctaves = 1;         //   the octave bands' decays
inline constexpr int kScopeTime = 0;         // State::scopeView: waveforms over time
inline constexpr int kScopeTransfer = 1;     //   output against input

/** What the plot area draws: one value per tab, one per sub-view for a tab whose sub-views
    are drawn and measured apart (the harmonics tab). The view keeps the drawing of each in
    a table of its own, in this order. */
enum class TabView
{
    none,          // a tab value outside the table: the plot area stays empty
    linear,
    thdAliasing,
    sweep2d,
    hammerstein,
    aliasing,
    imd,
    dynamics,
    ir,
    scope,
    performance,
    checks,
};
inline constexpr int kTabViewCount = (int) TabView::checks + 1;

/** One sub-view of a tab: what it draws, the measurement group it needs, the developer
    argument that opens it (nullptr: none) and, where the tab has several, the text table's
    key of its name in the tab's sub-view selector. */
struct SubView
{
    TabView view = TabView::none;
    const char* group = nullptr;
    const char* devFlag = nullptr;
    const char* titleKey = nullptr;
};

/** One tab: its number, the text table's key of its title in the top bar, its name after the
    developer argument "--mode=", whether it shows each chain's own figures and never an A-B
    result, its sub-views (the first `subViews` of `views`; more than one only where
    State::harmView chooses among them) and how many views its own switch offers of one
    sub-view's measurement (numbered as named above; 1 where the tab has no such switch). */
struct TabRow
{
    int id = 0;
    const char* titleKey = nullptr;
    const char* devName = nullptr;
    bool perChain = false;
    int subViews = 1;
    std::array<SubView, 3> views {};
    int switchViews = 1;
};

/** Every tab, in the order of State::mode. Adding a tab is a row here, its title in the text
    table, its drawing in the view's table and its files. */
inline constexpr std::array<TabRow, kTabCount> kTabs {{
    { kTabLinear, "m.linear", "linear", false, 1, {{ { TabView::linear, groups::kSweep } }}, 2 },
    { kTabHarmonics, "m.harmonics", "harmonics", false, 3,
      {{ { TabView::thdAliasing, groups::kThd, nullptr, "h.view" },
         { TabView::sweep2d, groups::kSweep2D, "--2d", "h.2d" },
         { TabView::hammerstein, groups::kHammer, "--ham", "h.ham" } }} },
    { kTabAliasing, "m.aliasing", "aliasing", false, 1, {{ { TabView::aliasing, groups::kTones } }} },
    { kTabImd, "m.imd", "imd", false, 1, {{ { TabView::imd, groups::kImd } }}, 2 },
    { kTabDynamics, "m.dyn", "dyn", false, 1, {{ { TabView::dynamics, groups::kDyn } }}, 2 },
    { kTabIr, "m.ir", "ir", false, 1, {{ { TabView::ir, groups::kIr } }}, 2 },
    { kTabScope, "m.osc", "osc", false, 1, {{ { TabView::scope, groups::kScope } }}, 2 },
    { kTabPerformance, "m.perf", "perf", true, 1, {{ { TabView::performance, groups::kPerf } }} },
    { kTabChecks, "m.checks", "checks", true, 1, {{ { TabView::checks, groups::kChecks } }} },
}};

/** The rows hold the tabs in the order of their numbers, each with a sub-view that draws; a
    tab with several names each in its selector. */
constexpr bool tabsInOrder()
{
    for (int i = 0; i < kTabCount; ++i)
    {
        const TabRow& row = kTabs[(size_t) i];
        if (row.id != i || row.subViews < 1 || row.subViews > (int) row.views.size() || row.switchViews < 1)
            return false;
        for (int v = 0; v < row.subViews; ++v)
            if (row.views[(size_t) v].view == TabView::none || row.views[(size_t) v].group == nullptr
                || (row.subViews > 1 && row.views[(size_t) v].titleKey == nullptr))
                return false;
    }
    return true;
}
static_assert (tabsInOrder(), "kTabs must list every tab by its number, each with its sub-views, named where it has several");
static_assert (kTabs[kTabHarmonics].views[kHarmThdAliasing].view == TabView::thdAliasing
                   && kTabs[kTabHarmonics].views[kHarmSweep2D].view == TabView::sweep2d
                   && kTabs[kTabHarmonics].views[kHarmHammer].view == TabView::hammerstein,
               "the harmonics sub-views' numbers index their rows");
static_assert (kImdSpectrum < kTabs[kTabImd].switchViews && kDynAttackRelease < kTabs[kTabDynamics].switchViews
                   && kIrOctaves < kTabs[kTabIr].switchViews && kScopeTransfer < kTabs[kTabScope].switchViews,
               "each switched view's number lies within its tab's switch");

/** Every sub-view measures a group the tool knows. */
constexpr bool tabsMeasureKnownGroups()
{
    for (const TabRow& row : kTabs)
        for (int v = 0; v < row.subViews; ++v)
        {
            const std::string_view group = row.views[(size_t) v].group;
            bool known = group == groups::kChecks;
            for (const char* name : groups::kMeasureGroups)
                known = known || group == name;
            if (! known)
                return false;
        }
    return true;
}
static_assert (tabsMeasureKnownGroups(), "a tab's sub-view must measure one of the tool's groups");

/** The sub-view a tab shows: the one `harmView` chooses where the tab has several (any value
    outside them is the first), else its only one; nullptr for a tab outside the table. */
constexpr const SubView* subViewFor (int mode, int harmView)
{
    if (mode < 0 || mode >= kTabCount)
        return nullptr;
    const TabRow& row = kTabs[(size_t) mode];
    const int v = harmView >= 0 && harmView < row.subViews ? harmView : 0;
    return &row.views[(size_t) v];
}

/** What the plot area draws for a tab and harmonics sub-view; TabView::none for a tab outside
    the table. */
constexpr TabView tabViewFor (int mode, int harmView)
{
    const SubView* sub = subViewFor (mode, harmView);
    return sub != nullptr ? sub->view : TabView::none;
}

/** The tabs that show each chain's own figures and never an A-B result: performance and
    checks. */
constexpr bool isPerChainTab (int mode)
{
    return mode >= 0 && mode < kTabCount && kTabs[(size_t) mode].perChain;
}

} // namespace kelvo::ui
