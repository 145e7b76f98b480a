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

/** Reads `line` into `request`. A rate outside what a run accepts (Options.h) is refused:
    false, with one line on standard error and in gLastError. */
bool readCheckRequest (const CommandLine& line, CheckRequest& request);

} // namespace kelvo::cli
