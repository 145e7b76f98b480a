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

/** The longest impulse-response tail a run accepts, in seconds. The tail's samples are held
    several times over; a tail beyond a minute is no room's reverberation and would exhaust
    memory instead. */
inline constexpr double kMaxIrTailSeconds = 60.0;

/** The --only= list: split at every comma, nothing trimmed, empty pieces kept (they match
    no group); an empty text is an empty list. */
juce::StringArray onlyList (const juce::String& text);

/** Reads `line` into `request`. Refused, in this order, with false and one line on standard
    error and in gLastError: an argument measure does not take (Options.h), an option given
    twice, a rate, block size, level or channel that is no value a run accepts, an empty
    --only= or a group name measure does not know, a tail that is no number within
    0 ... kMaxIrTailSeconds, and a class index that is not one. */
bool readMeasureRequest (const CommandLine& line, MeasureRequest& request);

} // namespace kelvo::cli
