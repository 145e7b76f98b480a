#pragma once

#include "ToolProtocol.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

namespace kelvo::ui
{

/** One entry of a chain: a plug-in file or a reference model. A value type. */
struct Slot
{
    Slot() = default;
    Slot (juce::String slotPath, int slotRef, juce::String slotLabel, bool slotBypass)
        : path (std::move (slotPath)), ref (slotRef), label (std::move (slotLabel)), bypass (slotBypass)
    {
    }

    juce::String path;    // full path of a plug-in file or bundle, or kBuiltin for a reference model
    int ref = -1;         // -1 for a plug-in file, else the reference-model number 0..6
    juce::String label;   // shown for the slot in the chain panel
    bool bypass = false;  // stays in the chain but is neither played nor measured

    /** The hosted plug-in's state the slot was loaded with from the host's project, when it
        had one. It moves with the slot through every edit, so that a slot whose plug-in did
        not open here saves it back unchanged. Neither identity nor equality look at it. */
    std::shared_ptr<const juce::MemoryBlock> loadedState;

    bool operator== (const Slot& other) const
    {
        return path == other.path && ref == other.ref && label == other.label && bypass == other.bypass;
    }
    bool operator!= (const Slot& other) const { return ! operator== (other); }
};

/** A chain: slots in processing order (slot 0 first), at most kMaxSlots of them. */
using Chain = std::vector<Slot>;

/** The most slots a chain holds, the limit KelvoCli takes a chain within; every operation
    that adds a slot refuses beyond it. */
inline constexpr int kMaxSlots = tool::kMaxSlots;

/** A chain is active, and so measured, when at least one of its slots is not bypassed. */
inline bool isActiveChain (const Chain& chain)
{
    for (const auto& slot : chain)
        if (! slot.bypass)
            return true;
    return false;
}

/** The identity of a slot, wherever slots are compared (reuse of hosted instances, the
    library's marking of the last added row): path, "#", ref in decimal. So reference model 3
    is "builtin#3" and a plug-in file its path followed by "#-1". The bypass flag and the
    label are not part of it. */
inline juce::String slotKey (const Slot& slot)
{
    return slot.path + "#" + juce::String (slot.ref);
}

} // namespace kelvo::ui
