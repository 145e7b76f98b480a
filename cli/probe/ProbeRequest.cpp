#include "ProbeRequest.h"

#include "Options.h"
#include "ToolProtocol.h"

namespace kelvo::cli
{

bool readProbeRequest (const CommandLine& line, ProbeRequest& request)
{
    namespace option = tool::option;
    namespace probe = tool::probe;

    // The plug-in, the probe's one caller, gives each option once; a repeat is read at its
    // first element rather than refused.
    juce::int64 block = request.blockSize, answerFd = request.answerFd, parent = request.parent, limitMs = request.limitMs;
    if (! refuseUnknownArguments (line, kProbe)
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
