#pragma once

#include "CommandLine.h"

#include <juce_core/juce_core.h>

/** The command line of KelvoCli: the readers of its numbers and group names, the usage
    message, the exit statuses and the process-wide last-error text. */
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

/** The usage message, written unchanged to standard error: every command and the options
    each takes ("probe" is the plug-in's own). */
inline constexpr const char* kUsage =
    "KelvoCli measure <plugin> [--slot= --index= --set=\xd0\x98\xd0\xbc\xd1\x8f=0.5 --diff --slot-b= --fs= --block= --level= "
    "--channel= --only= --fast --ir-tail= --out=]\n"
    "         check <plugin> [--slot= --index= --set=\xd0\x98\xd0\xbc\xd1\x8f=0.5 --fs= --out=]\n"
    "         selftest <KelvoRef> | library | serve | probe <bundle>\n";

/** A string literal of UTF-8 text (the Russian console texts) as a juce::String. */
inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** Reports one failure of opening or configuring a chain: stores `text` in gLastError, writes
    it (its control characters escaped, consoleSafe()) and a line feed to standard error, and
    returns false for the caller to pass on. */
bool reportFailure (const juce::String& text);

/** Writes kUsage to standard error and returns kExitFailed. */
int usage();

/** The sample rates a run accepts. Below 8 kHz the measurements' fixed frequencies (tones up
    to 10 kHz, sweeps to 20 kHz, the 1 kHz references) lie beyond Nyquist and their figures
    mean nothing; above 768 kHz the test signals would not fit in memory (the longest sweep
    is 22 s). */
inline constexpr double kMinSampleRate = 8000.0;
inline constexpr double kMaxSampleRate = 768000.0;

/** The block sizes a run accepts. */
inline constexpr int kMaxBlockSize = 1 << 16;

/** The test levels a run accepts, in dBFS. The tool's own signals run from 60 dB below the
    level (the dynamics' low step) to +6 dBFS (the IMD curve's top); a level below -200 dBFS
    is far under any plug-in's noise, one above +40 dBFS (a hundred times full scale) drives
    no plug-in in a way its figures could describe, and beyond some 770 dB the signal's
    samples are not even finite. */
inline constexpr double kMinLevel = -200.0;
inline constexpr double kMaxLevel = 40.0;

/*  The readers below refuse what they cannot take: false, with one line on standard error and
    in gLastError, the option named as it was given. A number option's whole value must be a
    number (NumberText.h: an optional sign, decimal digits with an optional fraction and
    exponent; a block size or a class index decimal digits alone, without a sign):
    "48000abc", "loud", "0x10", an empty value, the minus sign U+2212 and, for a block size or
    an index, "1.5" and "+64" are refused as a value out of range is. */

/** Reads --fs= (default 48000) into `fs`. A rate that is no number, or lies outside
    kMinSampleRate ... kMaxSampleRate, is refused. */
bool readSampleRate (const CommandLine& line, double& fs);

/** Reads --block= (default 512) into `blockSize`: digits within 1 ... kMaxBlockSize, or
    refused ("1.5", "1e3" and "+64" are no block sizes; "99999999999" is out of range). */
bool readBlockSize (const CommandLine& line, int& blockSize);

/** Reads --level= (default -12, dBFS) into `levelDb`; a level that is no number or lies
    outside kMinLevel ... kMaxLevel (an overflow such as "1e999" included) is refused. */
bool readLevel (const CommandLine& line, double& levelDb);

/** Reads --channel= (default "L") into `channel`: exactly "L", "R", "M" or "S", or refused. */
bool readChannel (const CommandLine& line, juce::String& channel);

/** The largest class index: a plug-in file's classes are counted in an int. */
inline constexpr juce::int64 kMaxClassIndex = 0x7fffffff;

/** Checks --index= (default 0), the class picked inside the first slot's plug-in file: digits
    within 0 ... kMaxClassIndex, or refused ("-1", "+0" and "99999999999" are named as given,
    never as the index they would be cut to). Whether the file has that class is for opening
    it to say. */
bool checkClassIndex (const CommandLine& line);

/** Refuses the first element of `line` that no command takes (CommandLine::unknown): a
    misspelt option would otherwise be ignored and the run reported as a success. True when
    there is none. */
bool refuseUnknownArguments (const CommandLine& line);

/** Refuses the first value option or flag that `line` gives a second time
    (CommandLine::repeated), naming that later element: of "--out=a.json --out=b.json" only
    one document would be written, and of "--level=-6 --level=banana" the second value would
    never be read. The lists --slot=, --slot-b= and --set= repeat by design. True when
    nothing is repeated. */
bool refuseRepeatedOptions (const CommandLine& line);

/** The measurement groups named in --only= that measure does not know: every piece of
    `pieces` that is neither empty (an empty piece selects nothing and is no mistake) nor the
    name of a measurement group ("tones", "imd", "dyn", "sweep", "thd", "hammer", "scope",
    "ir", "sweep2d", "perf"). "checks" is the check command's, not a group measure runs. */
juce::StringArray unknownGroups (const juce::StringArray& pieces);

} // namespace kelvo::cli
