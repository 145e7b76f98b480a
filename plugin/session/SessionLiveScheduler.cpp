/*
 * On each tick, when live mode is on and no batch runs, plans jobs that measure the group the
 * current tab shows. It does this for chains A and B and, when comparing, for their difference.
 * Each target's record keeps the last signature seen and when it changed, the signature measured
 * and the one that failed, and the groups measured so far. Most tabs wait until a configuration
 * has settled. On the linear tab a quick sweep runs at once and a full one follows.
 */
#include "Session.h"

namespace kelvo::ui
{

namespace
{
    /** How long a configuration must stay unchanged before the live scheduler measures it. */
    constexpr double kSettleMs = 250.0;

    /** On the linear tab, how long a quick sweep stands before the full one replaces it. */
    constexpr double kFullSweepMs = 400.0;

    /** The measurement group the tab shows. */
    juce::String groupOfTab (int mode, int harmView)
    {
        switch (mode)
        {
            case kTabLinear: return "sweep";
            // Harmonics sub-view 1 gives "sweep2d", 2 gives "hammer", and any other gives "thd".
            case kTabHarmonics: return harmView == 1 ? "sweep2d" : harmView == 2 ? "hammer" : "thd";
            case kTabAliasing: return "tones";
            case kTabImd: return "imd";
            case kTabDynamics: return "dyn";
            case kTabIr: return "ir";
            case kTabScope: return "scope";
            case kTabPerformance: return "perf";
            case kTabChecks: return "checks";
            default: return "sweep";
        }
    }
}

void Session::tick()
{
    if (busy || runner->isRunning())
        return;

    std::vector<Job> jobs;
    {
        const juce::ScopedLock guard (lock);
        if (! live)
            return;

        const juce::String wanted = groupOfTab (mode, harmView);
        const double now = clock();

        for (int which = 0; which < 3; ++which)
        {
            const auto t = (size_t) which;
            auto& record = targetRecords[t];

            // An inactive chain loses its result and doneSig, so a chain that becomes active again
            // is measured afresh.
            if (which != kTargetDiff && ! isActiveChain (chains[t]))
            {
                results[t] = nullptr;
                record.doneSig = 0;
                continue;
            }

            // The difference is the last target, so leaving the loop skips nothing else.
            if (which == kTargetDiff
                && ! (compare && isActiveChain (chains[0]) && isActiveChain (chains[1]) && wanted != "checks"))
                break;

            const juce::int64 sig = sigOf (which);
            if (sig != record.seenSig)
            {
                record.seenSig = sig;
                record.changeMs = now;
            }

            // A configuration whose last job failed waits for a change.
            if (sig == record.failedSig)
                continue;

            const bool stale = sig != record.doneSig || results[t] == nullptr;
            const double age = now - record.changeMs;
            // needed is empty only when this signature's result already holds the shown group.
            const juce::String needed = stale || ! record.doneGroups.contains (wanted) ? wanted : juce::String();

            if (mode != kTabLinear)
            {
                // Other tabs wait kSettleMs, e.g. a change at 1000 ms is measured on the first
                // tick at or after 1250 ms.
                if (needed.isNotEmpty() && age >= kSettleMs)
                    addJobs (jobs, which, needed, sig, false);
            }
            else if (stale || needed.isNotEmpty())
                addJobs (jobs, which, needed.isNotEmpty() ? needed : juce::String ("sweep"), sig, age < kFullSweepMs);
            else if (record.fastResult && age >= kFullSweepMs)
                addJobs (jobs, which, "sweep", sig, false);
        }
    }

    startBatch (std::move (jobs));
}

} // namespace kelvo::ui
