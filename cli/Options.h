#pragma once

#include <juce_core/juce_core.h>

/** The command line of KelvoCli: the option reader, the bare flags, the usage message,
    the exit statuses and the process-wide last-error text. */
namespace kelvo::cli
{

/** Exit statuses of every command. */
enum ExitStatus
{
    kExitOk = 0,       // success
    kExitFailed = 1,   // usage error, failed self-test or failed check
    kExitNoChain = 2,  // a chain (or the reference plug-in) that did not open or take its settings
};

/** The text of the last failure. The chain-opening code sets it (and prints it); the serve
    loop clears it before each request and answers with it after "err ". */
extern juce::String gLastError;

/** The usage message, written unchanged to standard error. */
inline constexpr const char* kUsage =
    "KelvoCli selftest <KelvoRef> | measure <plugin> [--index= --fs= --block= --set=\xd0\x98\xd0\xbc\xd1\x8f=0.5 --out=]\n";

/** A string literal of UTF-8 text (the Russian console texts) as a juce::String. */
inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** Reports one failure of opening or configuring a chain: stores `text` in gLastError, writes
    it and a line feed to standard error, and returns false for the caller to pass on. */
bool reportFailure (const juce::String& text);

/** Writes kUsage to standard error and returns kExitFailed. */
int usage();

/** The value of option --name=: the text after the first "=" of the first element that starts
    with "--name=" (further "=" kept; an empty value stays empty), or `fallback` when none does. */
juce::String arg (const juce::StringArray& args, const juce::String& name, const juce::String& fallback);

/** The largest sample rate and block size a run accepts: beyond them the test signals would
    not fit in memory (the longest sweep is 22 s). */
inline constexpr double kMaxSampleRate = 768000.0;
inline constexpr int kMaxBlockSize = 1 << 16;

/** Reads --fs= (default 48000) into `fs`, leniently as every number option (the leading
    number). A rate that reads as zero, negative or not finite would stall the block runner
    or divide by zero, and one above kMaxSampleRate would exhaust memory, so it is refused:
    false, with one line on standard error and in gLastError. */
bool readSampleRate (const juce::StringArray& args, double& fs);

/** Reads --block= (default 512) into `blockSize`; refused like readSampleRate() unless it
    reads as 1 to kMaxBlockSize. */
bool readBlockSize (const juce::StringArray& args, int& blockSize);

/** Reads --level= (default -12, dBFS) into `levelDb`; a level that is not a finite number
    ("inf", "nan", an overflow) would put non-finite samples into the plug-ins, so it is
    refused like readSampleRate(). */
bool readLevel (const juce::StringArray& args, double& levelDb);

/** True when some element equals `flag` exactly ("--diff", "--fast"). */
bool hasFlag (const juce::StringArray& args, const juce::String& flag);

} // namespace kelvo::cli
