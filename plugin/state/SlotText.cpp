/*
 * Brings values that arrive from outside into what a Session accepts: the test level, the channel
 * name and the slot.
 */
#include "SlotText.h"

#include "RefSlots.h"
#include "State.h"

#include <algorithm>
#include <cmath>

namespace kelvo::ui
{

double levelFromOutside (double level)
{
    // NaN gives -12, 10 gives 6, and -30 gives -24.
    return std::isfinite (level) ? juce::jlimit (kMinLevel, kMaxLevel, level) : kDefaultLevel;
}

bool isKnownChannel (const juce::String& channel)
{
    return std::any_of (kChannelNames.begin(), kChannelNames.end(), [&] (const char* name) { return channel == name; });
}

bool isAcceptableSlot (const Slot& slot)
{
    if (slot.ref >= 0)
        return slot.ref < numRefModels();
    return slot.ref == -1 && isSafeSlotPath (slot.path);
}

} // namespace kelvo::ui
