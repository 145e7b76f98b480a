/*
 * Rules that a slot's channel name, plug-in path and reference number must meet before they may
 * enter a chain.
 */
#include "SlotText.h"

#include "RefSlots.h"

namespace kelvo::ui
{

bool isKnownChannel (const juce::String& channel)
{
    return channel == "L" || channel == "R" || channel == "M" || channel == "S";
}

bool isSafeSlotPath (const juce::String& path)
{
    // A single ':' such as a drive letter's passes, but "a::b" does not.
    return path.isNotEmpty() && ! path.containsAnyOf ("\t\r\n") && ! path.contains ("::");
}

bool isAcceptableSlot (const Slot& slot)
{
    if (slot.ref >= 0)
        return slot.ref < numRefModels();
    return slot.ref == -1 && isSafeSlotPath (slot.path);
}

} // namespace kelvo::ui
