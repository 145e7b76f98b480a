#include "CheckRequest.h"

#include "Options.h"
#include "ToolProtocol.h"

#include <utility>

namespace kelvo::cli
{

namespace
{
    /** The first option of `line` that only measure reads, as it was given; empty when none. */
    juce::String measureOnlyOption (const CommandLine& line)
    {
        namespace option = tool::option;
        const std::pair<const char*, const std::optional<juce::String>*> values[] = {
            { option::kBlock, &line.block }, { option::kLevel, &line.level },   { option::kChannel, &line.channel },
            { option::kOnly, &line.only },   { option::kIrTail, &line.irTail },
        };
        for (const auto& [prefix, value] : values)
            if (value->has_value())
                return prefix + **value;

        if (! line.slotsB.isEmpty())
            return option::kSlotB + line.slotsB[0];
        if (line.diff)
            return option::kDiff;
        if (line.fast)
            return option::kFast;
        return {};
    }
}

bool readCheckRequest (const CommandLine& line, CheckRequest& request)
{
    if (! refuseUnknownArguments (line) || ! refuseRepeatedOptions (line))
        return false;
    if (const auto option = measureOnlyOption (line); option.isNotEmpty())
        return reportFailure (utf8 ("аргумент не для check: ") + option);
    if (! readSampleRate (line, request.fs) || ! checkClassIndex (line))
        return false;

    request.plugin = line.plugin;
    request.out = line.out.value_or ("");
    request.chain = chainA (line);
    return true;
}

} // namespace kelvo::cli
