#pragma once

#include "CommandLine.h"
#include "OptionTable.h"

#include <juce_core/juce_core.h>

/** Reading a command line's options by the table (OptionTable.h): the refusal of what a
    command does not take, the readers of values with their ranges, the exit statuses and the
    process-wide last-error text. */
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

/** A string literal of UTF-8 text (the Russian console texts) as a juce::String. */
inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

/** Reports one failure of opening or configuring a chain: stores `text` in gLastError, writes
    it (its control characters escaped, consoleSafe()) and a line feed to standard error, and
    returns false for the caller to pass on. */
bool reportFailure (const juce::String& text);

/*  What a command does not take is refused before anything is opened: false, with one line on
    standard error and in gLastError, the element named as it was given. A misspelt option
    would otherwise be ignored and the run reported as a success. */

/** Refuses the first element of `line` that gives no option `command` knows
    (CommandRow::knows), with "неизвестный аргумент: ". True when there is none. */
bool refuseUnknownArguments (const CommandLine& line, CommandSet command);

/** Refuses the first value option or flag that `line` gives a second time
    (CommandLine::repeated), naming that later element, with "аргумент задан дважды: ": of
    "--out=a.json --out=b.json" only one document would be written, and of
    "--level=-6 --level=banana" the second value would never be read. True when nothing is
    repeated. */
bool refuseRepeatedOptions (const CommandLine& line);

/** Refuses an option that `command` knows but does not take, with "аргумент не для " and its
    word: of a check, measure's own options (its blocks, level and signals are the checks' own,
    so "--block=256" would be ignored while the run reported success). The rows are looked at
    in table order, each by its first element. True when there is none. */
bool refuseOptionsNotTaken (const CommandLine& line, CommandSet command);

/** The three above, in their order: unknown arguments, repeats, options not taken. */
bool refuseWhatCommandDoesNotTake (const CommandLine& line, CommandSet command);

/*  The readers below read the first element that gives an option `command` takes, by its row:
    when none is given they leave the value as it was (the request's default). A value that is
    no number of the row's form, or lies outside its range, is refused with the row's refusal
    and the element as given: "48000abc", "loud", "0x10", an empty value, the minus sign
    U+2212 and, for digits or integers, "1.5" ("+64" too, for digits) are refused as a value
    out of range is (NumberText.h). */

/** Reads a number, integer or digits option into `value`. */
bool readNumberOption (const CommandLine& line, CommandSet command, const char* spelling, double& value);

/** Reads an integer or digits option into `value` (every range of such a row fits an int64). */
bool readIntegerOption (const CommandLine& line, CommandSet command, const char* spelling, juce::int64& value);

/** Reads a channel option into `channel`: exactly one of kChannels, or refused. */
bool readChannelOption (const CommandLine& line, CommandSet command, const char* spelling, juce::String& channel);

/** Reads a group-list option into `groups` (groupList()). No group list leaves `groups`
    empty, which asks for every group; an empty one names none and is no way of asking for
    all: refused with "пустой список групп: ". A group measure does not know
    (unknownGroups()) is refused with "неизвестная группа измерений: " and its name: it would
    otherwise give a document without it, reported as success. */
bool readGroupsOption (const CommandLine& line, CommandSet command, const char* spelling, juce::StringArray& groups);

/** A group list split at every comma, nothing trimmed, empty pieces kept (they match no
    group); an empty text is an empty list. */
juce::StringArray groupList (const juce::String& text);

/** The measurement groups named in `pieces` that measure does not know: every piece that is
    neither empty (an empty piece selects nothing and is no mistake) nor the name of a
    measurement group ("tones", "imd", "dyn", "sweep", "thd", "hammer", "scope", "ir",
    "sweep2d", "perf"). "checks" is the check command's, not a group measure runs. */
juce::StringArray unknownGroups (const juce::StringArray& pieces);

} // namespace kelvo::cli
