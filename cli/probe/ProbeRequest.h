#pragma once

#include "CommandLine.h"

#include <juce_core/juce_core.h>

#include <sys/types.h>

namespace kelvo::cli
{

/** What `probe` is asked: the bundle, the settings its module is prepared at (the host's own,
    which the plug-in passes on), where the answer goes, and what keeps the probe from
    outliving the process that asked for it. */
struct ProbeRequest
{
    juce::String bundle;
    double sampleRate = 48000.0;  // --fs=: what the plug-in's processor hosts at before a host prepares it
    int blockSize = 512;          // --block=
    int answerFd = -1;            // --answer-fd=: the answer's descriptor; -1, standard output
    pid_t parent = 0;             // --parent=: the asking process; 0, none named
    juce::int64 limitMs = 0;      // --limit-ms=: the probe's own time limit; 0, none
};

/** Reads `line` ("probe", the bundle, then the options, each given once) into `request`.
    Refused, with false and one line on standard error (Options.h): an argument the probe does
    not take, then an option given twice, then a value outside its row's range (OptionTable.h)
    in this order:
    rate (any positive finite one), block size, answer descriptor, asking process, time
    limit. */
bool readProbeRequest (const CommandLine& line, ProbeRequest& request);

} // namespace kelvo::cli
