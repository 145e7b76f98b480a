#include "LiveScheduler.h"

#include "MeasureGroups.h"

namespace kelvo::ui
{

namespace
{
    /** How long a configuration must stay unchanged before the live scheduler measures it. */
    constexpr double kSettleMs = 250.0;

    /** On the linear tab, how long a quick sweep stands before the full one replaces it. */
    constexpr double kFullSweepMs = 400.0;

    /** The measurement group the tab and its sub-view show; a tab outside the table is
        measured as the linear tab. */
    juce::String groupOfTab (int mode, int harmView)
    {
        const SubView* sub = subViewFor (mode, harmView);
        return sub != nullptr ? sub->group : groups::kSweep;
    }
}

LiveScheduler::LiveScheduler (State& s, juce::CriticalSection& l, JobPlanner& p, const std::function<double()>& c)
    : state (s), lock (l), planner (p), clock (c)
{
}

void LiveScheduler::tick()
{
    // Whether or not anything may be planned now, a failure shown for a configuration that
    // has since changed is gone: the tab waits for the new one instead.
    planner.forgetChangedFailures();

    if (! planner.mayStart())
        return;

    std::vector<Job> jobs;
    {
        const juce::ScopedLock guard (lock);
        if (! state.live)
            return;

        const juce::String wanted = groupOfTab (state.mode, state.harmView);
        const double now = clock();

        for (int which = 0; which < 3; ++which)
        {
            const auto t = (size_t) which;
            auto& record = planner.record (which);
            auto& last = seen[t];

            if (which != kTargetDiff && ! isActiveChain (state.chains[t]))
            {
                state.results[t] = nullptr;
                record.doneSig = 0;
                continue;
            }

            if (which == kTargetDiff && ! (comparesChains (state) && wanted != groups::kChecks))
                break;

            const juce::int64 sig = planner.sigOf (which);
            if (sig != last.sig)
            {
                last.sig = sig;
                last.changeMs = now;
            }

            // A configuration whose last job failed waits for a change.
            if (sig == record.failedSig)
                continue;

            const bool stale = sig != record.doneSig || state.results[t] == nullptr;
            const double age = now - last.changeMs;
            const juce::String needed = stale || ! record.doneGroups.contains (wanted) ? wanted : juce::String();

            if (state.mode != kTabLinear)
            {
                if (needed.isNotEmpty() && age >= kSettleMs)
                    planner.addJobs (jobs, which, needed, sig, false);
            }
            else if (stale || needed.isNotEmpty())
                planner.addJobs (jobs, which, needed.isNotEmpty() ? needed : juce::String (groups::kSweep), sig, age < kFullSweepMs);
            else if (record.fastResult && age >= kFullSweepMs)
                planner.addJobs (jobs, which, groups::kSweep, sig, false);
        }
    }

    planner.startBatch (std::move (jobs));
}

} // namespace kelvo::ui
