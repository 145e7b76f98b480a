#pragma once

#include "Host.h"
#include "Job.h"
#include "JobPlanner.h"
#include "JobRunner.h"
#include "LiveScheduler.h"
#include "RefSlots.h"
#include "SessionBlock.h"
#include "Slot.h"
#include "State.h"
#include "Worker.h"

#include <juce_core/juce_core.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace kelvo::test
{
struct SessionProbe;
}

namespace kelvo::ui
{

/** The plug-in's model: the State the window shows and edits, the lock that guards it, the
    processor behind the Host interface, and the worker that runs measurement jobs.

    One Session lives inside the processor for its whole life; views hold a reference to it.
    The State is its first part: the view reads and writes its fields directly, always under
    `lock`; other threads copy what they need under it (snapshot()) and let go at once.

    Chain edits run on the message thread. Each takes the lock, checks the request and
    changes the chain, drops the changed chain's result and the A-B result when live
    measuring is off, releases the lock, and only then asks the Host to rebuild the chain. A
    request that is refused changes nothing, drops nothing and rebuilds nothing. Slots that
    could split the tool's request line (isAcceptableSlot) are refused like a full chain.

    Measurements are planned as jobs for KelvoCli by the Session's JobPlanner: all groups of
    both chains on request (startMeasure), or the group of the current tab whenever a
    configuration has settled (tick, driven by the view's timer, through its LiveScheduler).
    Both are its own and private: the view and the processor ask the Session.

    Lock order: `lock` first, the processor's spin lock second; the processor never takes
    `lock` while it holds its spin lock.
*/
class Session : public State
{
public:
    /** The worker drives `tool` and keeps its files under `temporaryFolder`. */
    explicit Session (ToolSettings tool = {},
                      juce::File temporaryFolder = juce::File::getSpecialLocation (juce::File::tempDirectory));
    ~Session();

    Session (const Session&) = delete;
    Session& operator= (const Session&) = delete;

    /** A copy of the State, taken under the lock. */
    State snapshot() const;

    //==============================================================================
    /** Inserts `slot` before `index` clamped to 0..size; refused when the chain is full. The
        slot's key becomes `lastAdded`, the chain becomes `target`. */
    void insertSlot (int chain, int index, const Slot& slot);

    /** Replaces the slot at `index` when there is one, else appends (refused when full).
        The slot's key becomes `lastAdded`; `target` stays. */
    void putSlot (int chain, int index, const Slot& slot);

    /** Moves a slot, within a chain or to the other one, before `toIndex` clamped to the
        destination's size after the removal. Refused for a source index out of range, or a
        full destination that is another chain. */
    void moveSlot (int fromChain, int fromIndex, int toChain, int toIndex);

    /** Removes the slot at `index` when there is one. Drops and rebuilds in every case. */
    void removeSlot (int chain, int index);

    /** Sets a slot's bypass flag; refused for an index out of range. */
    void setBypass (int chain, int index, bool bypass);

    /** Empties the chain. */
    void clearChain (int chain);

    /** The slot of reference model `n`: path kBuiltin, ref n, label refLabel (n), not bypassed. */
    static Slot refSlot (int n);

    /** Applies developer arguments ("--a=ref#0", "--mode=imd", "--measure", ...), as the
        processor does at construction with KELVO_DEV_ARGS split at every "|". Chains that
        gained a slot are rebuilt after the lock is released; results, `lastAdded` and
        `target` are left alone. An argument that means nothing (one no rule knows, a tab or
        a language without that name, a level or wave that is no number as KelvoCli reads
        numbers, a channel other than L, R, M and S, a live switch other than 0 and 1, a slot
        that may not enter the chain or finds it full) leaves every setting as it was and is
        named on standard error ("KelvoFx: аргумент разработчика не принят: "); an empty one
        is skipped. */
    void applyArgs (const juce::StringArray& args);

    //==============================================================================
    // Saving and loading (the block format is in SessionBlock.h)

    /** The "KelvoSession" element of the current State: settings and both chains. The
        processor adds the editor size and the hosted plug-ins' states. */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** The same for a copy of the State taken earlier. */
    static std::unique_ptr<juce::XmlElement> toXml (const State& state);

    /** Reads a "KelvoSession" element's settings and chains into the State, under the lock,
        and clears the three results. Values out of range are clamped; a channel the tool does
        not know reads as "L"; a slot that could not go into a chain (past the sixth, a
        reference model that does not exist, a path unfit for a request line) is dropped.
        Returns where each written slot went, so that saved plug-in states follow their slots.
        Calls no rebuild: the processor's restore does that. */
    SlotPositions fromXml (const juce::XmlElement& session);

    /** A label whose UTF-8 bytes were read as Latin-1 characters, decoded again; and without
        the library's group prefix "Другие ". */
    static juce::String repairLabel (const juce::String& label);

    //==============================================================================
    // Measurement jobs

    /** Plans a measure job of all groups and a check job for each active chain, and one
        measure job of A-B when comparing is on and both chains are active, and starts them.
        Does nothing while a batch is planned or running. Message thread. */
    void startMeasure();

    /** The live scheduler, called by the view's timer: measures the group the current tab
        shows for each target whose configuration changed or whose result lacks it, once the
        configuration has settled. Plans nothing while a batch runs or with live mode off; a
        target's failure (State::failures) is forgotten in any case once its configuration
        has changed. Message thread. */
    void tick();

    /** What the runner reports, taken in by the job planner (JobPlanner::jobStarted, jobDone,
        batchIdle: the result merged or replaced, a failure noted as one line of at most
        kMaxStatusChars characters). The Session's own worker reports to the
        planner directly; a stand-in runner calls these. */
    static constexpr int kMaxStatusChars = JobPlanner::kMaxStatusChars;
    void jobStarted (const Job& job);
    void jobDone (const Job& job, bool ok, const juce::String& text);
    void batchIdle();

    /** Where planned batches go: the Session's own worker unless set to a stand-in (tests).
        Set it before any planning; null restores the worker. */
    void setRunner (JobRunner* standIn);

    /** The worker's private folder of result and slot state files, which the processor
        writes the hosted plug-ins' states into. */
    WorkFolder& workFolder();

    //==============================================================================
    juce::CriticalSection lock;  // recursive; guards the State, the planner's bookkeeping, the view's shared members
    Host* host = nullptr;        // the processor; set right after construction

    /** Milliseconds on a monotonic clock: the framework's high-resolution counter, unless a
        test puts its own clock here (before any planning). */
    std::function<double()> clock;

private:
    friend struct kelvo::test::SessionProbe;  // the tests' look at the planner and the worker

    /** Drops the result of `chain` and the A-B result when live measuring is off (the live
        scheduler replaces them otherwise). Called under `lock`. */
    void dropResults (int chain);

    /** Asks the Host to rebuild `chain`, when there is a Host. Called without `lock`. */
    void rebuild (int chain);

    Worker worker;                            // runs one batch of jobs against KelvoCli
    JobPlanner planner;                       // plans jobs and takes their results in
    LiveScheduler scheduler;                  // plans what live measuring needs, through `planner`
    std::unique_ptr<JobRunner> workerRunner;  // hands batches to `worker`
};

} // namespace kelvo::ui
