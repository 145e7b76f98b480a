#include "Commands.h"
#include "JsonWriting.h"
#include "Options.h"
#include "ToolProtocol.h"
#include "Usage.h"

namespace kelvo::cli
{

namespace
{
    // A one-shot run whose document goes to standard output's own file gets that output to
    // itself: kept once the request is read, before anything of the run could be printed.
    int measureOnce (const CommandLine& line)
    {
        MeasureRequest request;
        if (! readMeasureRequest (line, request))
            return kExitFailed;
        keepStandardOutputForDocument (request.out);
        return measure (request);
    }

    int checkOnce (const CommandLine& line)
    {
        CheckRequest request;
        if (! readCheckRequest (line, request))
            return kExitFailed;
        keepStandardOutputForDocument (request.out);
        return check (request);
    }
}

int dispatch (const juce::StringArray& args)
{
    const int count = args.size();
    const juce::String word = count > 0 ? args[0] : juce::String();

    // The order matters: "selftest", "measure" and "check" need a second argument,
    // "serve" and "library" ignore any further ones.
    namespace command = tool::command;
    if (count >= 2 && word == command::kSelftest) return selftest (args[1]);
    if (count == 0)                               return usage();
    if (word == command::kServe)                  return serve();
    if (count >= 2 && word == command::kMeasure)  return measureOnce (readCommandLine (args));
    if (count >= 2 && word == command::kProbe)    return probe (args);
    if (word == command::kLibrary)                return library();
    if (count < 2)                                return usage();
    if (word == command::kCheck)                  return checkOnce (readCommandLine (args));
    return usage();
}

} // namespace kelvo::cli
