#pragma once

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

/** The highest block size a probe prepares a module for, as a host may ask for long blocks
    when it renders offline. */
inline constexpr int kMaxProbeBlockSize = 1 << 20;

/** Reads `args` ("probe", the bundle, then the options, each at most once as given first)
    into `request`. A value that is no number as KelvoCli reads numbers, a rate that is not
    positive and finite, a block size outside 1 ... kMaxProbeBlockSize, a descriptor below 0,
    a parent id or limit below 1, or an argument the probe does not take is refused: false,
    with one line on standard error. */
bool readProbeRequest (const juce::StringArray& args, ProbeRequest& request);

} // namespace kelvo::cli
