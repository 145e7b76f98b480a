#pragma once

#include "JobPlanner.h"
#include "State.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>

namespace kelvo::ui
{

/** The Session's live scheduler: while live measuring is on, measures the group the current
    tab shows (the tab table's, Tabs.h) for each target whose configuration changed or whose
    result lacks that group, once the configuration has settled, through the Session's job
    planner. It belongs to its Session, which the view's timer ticks.
*/
class LiveScheduler
{
public:
    /** Schedules for `state`, guarded by `lock`, through `planner`, with the milliseconds
        `clock` gives; all of them outlive the scheduler. */
    LiveScheduler (State& state, juce::CriticalSection& lock, JobPlanner& planner, const std::function<double()>& clock);

    /** One look at the State: forgets the failures of configurations that have changed
        (JobPlanner::forgetChangedFailures), then plans and starts what has settled. Plans
        nothing while the planner may not start a batch, or with live mode off. Message
        thread. */
    void tick();

private:
    /** The configuration last seen for one target, and since when. */
    struct Seen
    {
        juce::int64 sig = 0;
        double changeMs = 0.0;
    };

    State& state;
    juce::CriticalSection& lock;
    JobPlanner& planner;
    const std::function<double()>& clock;
    std::array<Seen, 3> seen;  // indexed by target: kTargetA, kTargetB, kTargetDiff
};

} // namespace kelvo::ui
