#pragma once

#include "ChainRequest.h"
#include "CommandLine.h"

#include <juce_core/juce_core.h>

/** What one check run is asked for, read from its command line once, before anything is
    opened. */
namespace kelvo::cli
{

/** One check run: its blocks are the checks' own, so of the test settings only the rate. */
struct CheckRequest
{
    juce::String plugin;   // the positional argument as given; also written to the document
    double fs = 48000.0;
    juce::String out;      // the document's path; empty for none
    ChainRequest chain;    // chain A's options: the positional argument, --slot=, --index=, --set=
};

/** Reads `line` into `request`. Refused, in this order, with false and one line on standard
    error and in gLastError (Options.h): an argument no command of a chain takes, an option
    given twice, an option of measure that a check does not read (its blocks, level and signals
    are the checks' own, so "--block=256" or "--channel=R" would be ignored while the run
    reported success), a rate that is no value a run accepts, and a class index that is not
    one (OptionTable.h). */
bool readCheckRequest (const CommandLine& line, CheckRequest& request);

} // namespace kelvo::cli
