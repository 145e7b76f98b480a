#pragma once

#include "Host.h"
#include "RefSlots.h"
#include "Slot.h"
#include "State.h"
#include "Worker.h"

#include <juce_core/juce_core.h>

#include <array>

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
        `target` are left alone. Unknown arguments, and slots or channels that could not go
        into a request line, are ignored. */
    void applyArgs (const juce::StringArray& args);

    /** Plans and starts a measurement of both chains. Planning jobs is not built yet: for now
        a request starts nothing. */
    void startMeasure();

    //==============================================================================
    juce::CriticalSection lock;  // recursive; guards the State, the bookkeeping below, the view's shared members
    Host* host = nullptr;        // the processor; set right after construction
    Worker worker;               // runs one batch of jobs against KelvoCli

    // Bookkeeping of the job planner, per target (A, B, A-B). `busy` is touched on the
    // message thread only; the rest under `lock`.
    bool busy = false;                       // a batch is planned or running
    std::array<juce::int64, 3> doneSig {};   // signature of the stored result (0 = none)
    std::array<juce::int64, 3> seenSig {};   // signature the live scheduler saw last
    std::array<juce::int64, 3> failedSig {}; // signature of the last failed job
    std::array<bool, 3> fastResult {};       // the stored result came from a quick job
    std::array<double, 3> changeMs {};       // when seenSig last changed, ms
    std::array<juce::StringArray, 3> doneGroups; // groups present in the stored result

private:
    /** Drops the result of `chain` and the A-B result when live measuring is off (the live
        scheduler replaces them otherwise). Called under `lock`. */
    void dropResults (int chain);

    /** Asks the Host to rebuild `chain`, when there is a Host. Called without `lock`. */
    void rebuild (int chain);
};

} // namespace kelvo::ui
