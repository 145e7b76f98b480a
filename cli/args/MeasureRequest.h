#pragma once

#include "ChainRequest.h"
#include "CommandLine.h"

#include <juce_core/juce_core.h>

/** What one measure run is asked for, read from its command line (or a served request)
    once, before anything is opened or measured. */
namespace kelvo::cli
{

/** One measure run. */
struct MeasureRequest
{
    juce::String plugin;      // the positional argument as given; also written to the document
    double fs = 48000.0;
    int block = 512;
    double level = -12.0;     // test level, dBFS
    juce::String channel = "L"; // as given; also written to the document
    juce::StringArray only;   // the groups asked for; empty for all
    bool diff = false;        // measure chain A minus chain B
    bool fast = false;
    double irTail = 4.0;      // seconds of impulse response
    juce::String out;         // the document's path; empty for none
    ChainRequest chainA, chainB;
};

/** Reads `line` into `request`. Refused, in this order, with false and one line on standard
    error and in gLastError (Options.h): an argument measure does not take, an option given
    twice, then a value outside its row's range (OptionTable.h) in this order: rate, block size,
    level, channel, group list (empty, or naming a group measure does not know), tail, class
    index. */
bool readMeasureRequest (const CommandLine& line, MeasureRequest& request);

} // namespace kelvo::cli
