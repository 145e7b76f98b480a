/*
 * Reads a measure command line into its request. The refusals come first, and the chain of readers
 * stops at the first bad value; then the flags, the output path and both chains are copied.
 */
#include "MeasureRequest.h"

#include "Options.h"
#include "ToolProtocol.h"

namespace kelvo::cli
{

bool readMeasureRequest (const CommandLine& line, MeasureRequest& request)
{
    namespace option = tool::option;

    // A bad rate, block size or level is refused before any plug-in is opened with it.
    juce::int64 block = request.block, index = 0;
    if (! refuseWhatCommandDoesNotTake (line, kMeasure)
        || ! readNumberOption (line, kMeasure, option::kFs, request.fs)
        || ! readIntegerOption (line, kMeasure, option::kBlock, block)
        || ! readNumberOption (line, kMeasure, option::kLevel, request.level)
        || ! readChannelOption (line, kMeasure, option::kChannel, request.channel)
        || ! readGroupsOption (line, kMeasure, option::kOnly, request.only)
        || ! readNumberOption (line, kMeasure, option::kIrTail, request.irTail)
        || ! readIntegerOption (line, kMeasure, option::kIndex, index))
        return false;

    request.block = (int) block;
    request.diff = line.flag (option::kDiff);
    request.fast = line.flag (option::kFast);
    request.out = line.value (option::kOut).value_or ("");
    request.plugin = line.plugin;
    request.chainA = chainA (line);
    request.chainB = chainB (line);
    return true;
}

} // namespace kelvo::cli
