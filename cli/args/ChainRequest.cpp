#include "ChainRequest.h"

#include "SlotSyntax.h"

namespace kelvo::cli
{

ChainRequest chainA (const CommandLine& line)
{
    ChainRequest request { kSlotPrefix, {}, line.index.value_or ("0"), line.settings };

    if (line.plugin.isNotEmpty() && ! line.plugin.startsWith (tool::option::kIntroducer))
        request.slots.add (line.plugin);
    request.slots.addArray (line.slots);
    return request;
}

ChainRequest chainB (const CommandLine& line)
{
    return { kSlotBPrefix, line.slotsB, line.index.value_or ("0"), {} };
}

juce::StringArray settingsOfSlot (const ChainRequest& request, int slot)
{
    return slot == 0 ? request.settings : juce::StringArray();
}

} // namespace kelvo::cli
