/*
 * Builds chains A and B from an already read command line, each tagged with its own prefix, and
 * hands the --set= values to the first slot only.
 */
#include "ChainRequest.h"

#include "SlotSyntax.h"

namespace kelvo::cli
{

ChainRequest chainA (const CommandLine& line)
{
    namespace option = tool::option;
    ChainRequest request { kSlotPrefix, {}, line.value (option::kIndex).value_or ("0"), line.values (option::kSet) };

    // Added before the --slot= values, so the positional argument becomes slot 0.
    if (line.plugin.isNotEmpty() && ! line.plugin.startsWith (option::kIntroducer))
        request.slots.add (line.plugin);
    request.slots.addArray (line.values (option::kSlot));
    return request;
}

ChainRequest chainB (const CommandLine& line)
{
    namespace option = tool::option;
    return { kSlotBPrefix, line.values (option::kSlotB), line.value (option::kIndex).value_or ("0"), {} };
}

juce::StringArray settingsOfSlot (const ChainRequest& request, int slot)
{
    return slot == 0 ? request.settings : juce::StringArray();
}

} // namespace kelvo::cli
