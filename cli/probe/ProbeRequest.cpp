#include "ProbeRequest.h"

#include "Options.h"
#include "ToolProtocol.h"

namespace kelvo::cli
{

bool readProbeRequest (const CommandLine& line, ProbeRequest& request)
{
    namespace option = tool::option;
    namespace probe = tool::probe;

    // An option given twice is refused as by every command: which of two answer channels or
    // limits was meant is not for the probe to guess.
    juce::int64 block = request.blockSize, answerFd = request.answerFd, parent = request.parent, limitMs = request.limitMs;
    if (! refuseUnknownArguments (line, kProbe) || ! refuseRepeatedOptions (line)
        || ! readNumberOption (line, kProbe, option::kFs, request.sampleRate)
        || ! readIntegerOption (line, kProbe, option::kBlock, block)
        || ! readIntegerOption (line, kProbe, probe::kAnswerFd, answerFd)
        || ! readIntegerOption (line, kProbe, probe::kParent, parent)
        || ! readIntegerOption (line, kProbe, probe::kLimitMs, limitMs))
        return false;

    request.bundle = line.plugin;
    request.blockSize = (int) block;
    request.answerFd = (int) answerFd;
    request.parent = (pid_t) parent;
    request.limitMs = limitMs;
    return true;
}

} // namespace kelvo::cli
