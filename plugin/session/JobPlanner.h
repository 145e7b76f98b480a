#pragma once

#include "Host.h"
#include "Job.h"
#include "JobRunner.h"
#include "State.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <vector>

namespace kelvo::ui
{

/** The measurement groups a result can hold: every group of the tool, then the check
    document's "checks". */
const juce::StringArray& allGroups();

/** What JobPlanner::addJobs takes for every measurement group and no check job (an empty
    list asks for the check job too). The planner's own word: it never reaches KelvoCli, which
    is asked for all groups by no "--only=" at all. */
inline constexpr const char* kAllMeasureGroups = "all-measure";

/** The Session's job planner: turns the State into jobs for KelvoCli, hands batches to a
    runner, and takes each finished job's document into the target's result.

    Each job carries the signature of the configuration it measures; a finished job's
    document is merged into the target's result when that result was measured with the same
    signature, and replaces it otherwise. The planner reads and writes the Session's State
    under the Session's lock, asks the Session's Host for the hosted plug-ins' state files and
    the sample rate, and stamps results with the Session's clock. It belongs to its Session:
    the view and the processor reach it only through the Session.
*/
class JobPlanner
{
public:
    /** The planner's bookkeeping of one target (A, B or A-B), under the lock. */
    struct Record
    {
        juce::int64 doneSig = 0;      // signature of the stored result (0 = none)
        juce::int64 failedSig = 0;    // signature of the last failed job
        bool fastResult = false;      // the stored result came from a quick job
        juce::StringArray doneGroups; // groups present in the stored result
    };

    /** Plans for `state`, guarded by `lock`, with the Host `host` points to (none while
        null) and the milliseconds `clock` gives; all of them outlive the planner. */
    JobPlanner (State& state, juce::CriticalSection& lock, Host* const& host, const std::function<double()>& clock);

    /** Where batches go. Set before any planning; never null. */
    void setRunner (JobRunner& runner);

    /** True from the start of a batch until the runner reports it idle. Message thread. */
    bool isBusy() const { return busy; }

    /** True when a new batch may start: none is planned or running, and the runner runs
        none. Message thread. */
    bool mayStart() const;

    /** Plans a measure job of all groups and a check job for each active chain, and one
        measure job of A-B when comparing is on and both chains are active, and starts them.
        Does nothing unless mayStart(). Message thread. */
    void measureAll();

    /** Hands `jobs` to the runner and marks a batch as running, when there are any. A failure
        stays in view until the next batch starts, which is then. */
    void startBatch (std::vector<Job> jobs);

    /** Appends the measure job and/or the check job of `forTarget` (0 A, 1 B, 2 A-B) for the
        groups in `only` (comma-separated; empty or kAllMeasureGroups for every measurement
        group; "checks" asks for the check job); `fast` makes the measure job a quick one.
        Under the lock. */
    void addJobs (std::vector<Job>& jobs, int forTarget, const juce::String& only, juce::int64 sig, bool fast) const;

    /** Appends one slot argument per slot of `chain` that is not bypassed. A hosted
        plug-in's state that cannot be handed over sets `error` (the first such reason). */
    void slotsArgs (int chain, const juce::String& prefix, juce::StringArray& args, juce::String& error) const;

    /** The slot text of one slot: `prefix` and "ref#n" for a reference model, else
        `prefix`, the path and the state argument the Host writes for (chain, index). When the
        Host cannot hand the slot over (its plug-in did not open there, or its state could not
        be written), the text is empty and `error` says why: the job carries it and the worker
        fails the job rather than measure the plug-in in another state or hand the tool a
        plug-in that did not open. */
    juce::String slotArg (const juce::String& prefix, int chain, int index, const Slot& slot, juce::String& error) const;

    /** The signature of what `forTarget` would measure: a 64-bit hash of the level and the
        channel, then per chain its slots with their bypass flags (and the note of a module
        being tried or refused) followed by the chain's edit count and the sample rate. Any change of these changes it. Kept in memory only. Under
        the lock. */
    juce::int64 sigOf (int forTarget) const;

    /** Clears the failure the State shows for a target (State::failures) once its
        configuration is no longer the one that failed: live measuring will try the new one,
        or, with live off, waits for the Measure button. Message thread; takes the lock. */
    void forgetChangedFailures();

    /** The bookkeeping of `target` (kTargetA, kTargetB, kTargetDiff); under the lock. */
    Record& record (int target) { return records[(size_t) target]; }
    const Record& record (int target) const { return records[(size_t) target]; }

    /** What the runner reports: a job started and the batch ended (on the message thread); a
        job ended (on any thread: the worker calls it on its own). A job that ended has its
        document read outside the lock into a new result, merged with the target's current
        one when that has the job's signature, and swapped in under the lock; or its failure
        noted: the batch's first failure is `lastError` until the next batch starts, one line
        of at most kMaxStatusChars characters without control characters, and a result that
        does not parse is named by its size, never by its text. The same line is the
        target's failure in the State (State::failures) until a job of the target starts
        again or its configuration changes (forgetChangedFailures). */
    static constexpr int kMaxStatusChars = 200;
    void jobStarted (const Job& job);
    void jobDone (const Job& job, bool ok, const juce::String& text);
    void batchIdle();

private:
    State& state;
    juce::CriticalSection& lock;
    Host* const& host;
    const std::function<double()>& clock;
    JobRunner* runner = nullptr;

    bool busy = false;                  // a batch is planned or running; message thread only
    std::array<Record, 3> records;      // indexed by target: kTargetA, kTargetB, kTargetDiff
};

} // namespace kelvo::ui
