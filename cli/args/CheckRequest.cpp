#include "CheckRequest.h"

#include "Options.h"

namespace kelvo::cli
{

bool readCheckRequest (const CommandLine& line, CheckRequest& request)
{
    if (! readSampleRate (line, request.fs))
        return false;

    request.plugin = line.plugin;
    request.out = line.out.value_or ("");
    request.chain = chainA (line);
    return true;
}

} // namespace kelvo::cli
