/*
 * Edits Session's two chains of slots: insert, replace or append, move, remove, bypass and clear.
 * Each edit checks its chain number and index under the Session's lock, changes the chain and
 * drops the stored results the edit makes stale. It then releases the lock and only after that
 * calls rebuild, so the host's chainChanged runs outside the lock. A chain number other than 0 or
 * 1, a bad index or a full chain makes most edits return without any change.
 */
#include "Session.h"

#include "SlotText.h"

#include <algorithm>

namespace kelvo::ui
{

namespace
{
    bool isChain (int chain) { return chain == 0 || chain == 1; }

    bool holds (const Chain& chain, int index) { return index >= 0 && index < (int) chain.size(); }

    bool isFull (const Chain& chain) { return (int) chain.size() >= kMaxSlots; }

    /** `index` clamped to a position before which a slot can be inserted. */
    Chain::iterator insertionPoint (Chain& chain, int index)
    {
        // Example: in a chain of 3 slots, index -2 inserts at the front and index 7 appends at
        // position 3.
        return chain.begin() + std::clamp (index, 0, (int) chain.size());
    }
}

void Session::dropResults (int chain)
{
    // In live mode the stored results stay in place; the live scheduler sees a new signature and
    // measures again.
    if (live)
        return;
    results[(size_t) chain] = nullptr;
    // Every chain edit also clears the A–B difference result, since that depends on both chains.
    results[kTargetDiff] = nullptr;
}

void Session::rebuild (int chain)
{
    if (host != nullptr)
        host->chainChanged (chain);
}

void Session::insertSlot (int chain, int index, const Slot& slot)
{
    {
        const juce::ScopedLock guard (lock);
        if (! isChain (chain) || ! isAcceptableSlot (slot))
            return;

        auto& slots = chains[(size_t) chain];
        if (isFull (slots))
            return;

        // An index past the end appends, so a caller need not know the chain's length.
        slots.insert (insertionPoint (slots, index), slot);
        lastAdded = slotKey (slot);
        target = chain;
        dropResults (chain);
    }
    rebuild (chain);
}

void Session::putSlot (int chain, int index, const Slot& slot)
{
    {
        const juce::ScopedLock guard (lock);
        if (! isChain (chain) || ! isAcceptableSlot (slot))
            return;

        auto& slots = chains[(size_t) chain];
        // An index inside the chain replaces that slot; any other index, negative or past the end,
        // appends when there is room. Example: with 2 slots, index 5 puts the slot at position 2.
        if (holds (slots, index))
            slots[(size_t) index] = slot;
        else if (isFull (slots))
            return;
        else
            slots.push_back (slot);

        lastAdded = slotKey (slot);
        dropResults (chain);
    }
    rebuild (chain);
}

void Session::moveSlot (int fromChain, int fromIndex, int toChain, int toIndex)
{
    {
        const juce::ScopedLock guard (lock);
        if (! isChain (fromChain) || ! isChain (toChain))
            return;

        auto& from = chains[(size_t) fromChain];
        auto& to = chains[(size_t) toChain];
        // A move within one chain never changes its size, so only a move to the other chain checks
        // for room.
        if (! holds (from, fromIndex) || (toChain != fromChain && isFull (to)))
            return;

        // The slot is copied before the erase, and the erase shifts indices first. Example: in
        // [a,b,c], moving index 0 to index 2 gives [b,c,a].
        const Slot moving = from[(size_t) fromIndex];
        from.erase (from.begin() + fromIndex);
        to.insert (insertionPoint (to, toIndex), moving);

        dropResults (fromChain);
        dropResults (toChain);
    }
    rebuild (fromChain);
    if (toChain != fromChain)
        rebuild (toChain);
}

void Session::removeSlot (int chain, int index)
{
    {
        const juce::ScopedLock guard (lock);
        if (! isChain (chain))
            return;

        auto& slots = chains[(size_t) chain];
        if (holds (slots, index))
            slots.erase (slots.begin() + index);
        // Results are dropped and the chain rebuilt even when the index named no slot.
        dropResults (chain);
    }
    rebuild (chain);
}

void Session::setBypass (int chain, int index, bool bypass)
{
    {
        const juce::ScopedLock guard (lock);
        if (! isChain (chain) || ! holds (chains[(size_t) chain], index))
            return;

        chains[(size_t) chain][(size_t) index].bypass = bypass;
        dropResults (chain);
    }
    rebuild (chain);
}

void Session::clearChain (int chain)
{
    {
        const juce::ScopedLock guard (lock);
        if (! isChain (chain))
            return;

        chains[(size_t) chain].clear();
        dropResults (chain);
    }
    rebuild (chain);
}

} // namespace kelvo::ui
