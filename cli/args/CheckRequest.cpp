/*
 * Reads a check's command line into its request, stopping at the first refusal.
 */
#include "CheckRequest.h"

#include "Options.h"
#include "ToolProtocol.h"

namespace kelvo::cli
{

bool readCheckRequest (const CommandLine& line, CheckRequest& request)
{
    namespace option = tool::option;

    juce::int64 index = 0;
    // The index is parsed only so that a bad one is refused; chain A keeps the index as text.
    if (! refuseWhatCommandDoesNotTake (line, kCheck)
        || ! readNumberOption (line, kCheck, option::kFs, request.fs)
        || ! readIntegerOption (line, kCheck, option::kIndex, index))
        return false;

    request.plugin = line.plugin;
    request.out = line.value (option::kOut).value_or ("");
    request.chain = chainA (line);
    return true;
}

} // namespace kelvo::cli
