/*
 * Refuses what a command does not take and reads option values through their table rows. Each
 * refusal is reported once, on standard error and in gLastError. A request calls
 * refuseWhatCommandDoesNotTake first, then one reader per option. Each reader leaves its target
 * untouched when the option is absent, so the request's default stands, and each failure returns
 * false from reportFailure, which ends a chain of &&. groupList and unknownGroups split and check
 * the --only= list.
 */
#include "Options.h"

#include "ConsoleSafe.h"
#include "MeasureGroups.h"
#include "NumberText.h"

#include <cstdio>
#include <cstring>

namespace kelvo::cli
{

juce::String gLastError;

// Always returns false, so a refusal is written as return reportFailure (...).
bool reportFailure (const juce::String& text)
{
    gLastError = text;
    // The text names paths, settings and values from outside: shown, never acted upon.
    std::fprintf (stderr, "%s\n", consoleSafe (text).c_str());
    std::fflush (stderr);
    return false;
}

namespace
{
    /** The row `command` reads `spelling` by; a request asking for an option its command does
        not take is a mistake of ours, not of the command line's. */
    const OptionRow& takenRow (CommandSet command, const char* spelling)
    {
        const OptionRow* const row = optionTakenBy (command, spelling);
        jassert (row != nullptr);
        // With assertions off, a spelling the command does not take still gets a row, kOptions[0],
        // so the returned reference stays valid.
        return row != nullptr ? *row : kOptions[0];
    }

    /** Refuses the value `text` given to `spelling`, naming the element as it was given. */
    bool refuse (const OptionRow& row, const char* spelling, const juce::String& text)
    {
        return reportFailure (utf8 (row.refusal) + spelling + text);
    }

    std::optional<double> asDouble (std::optional<juce::int64> integer)
    {
        return integer ? std::optional<double> ((double) *integer) : std::nullopt;
    }

    std::optional<double> numberOf (ValueForm form, const juce::String& text)
    {
        switch (form)
        {
            case ValueForm::number:  return readNumberText (text);
            case ValueForm::integer: return asDouble (readIntegerText (text));
            case ValueForm::digits:  return asDouble (readDigitsText (text));
            case ValueForm::none:
            case ValueForm::text:
            case ValueForm::channel:
            case ValueForm::groups:  break;
        }
        // Only the numeric forms reach this function. Any other form yields no number, which the
        // caller refuses.
        jassertfalse;
        return std::nullopt;
    }

    bool knowsSpelling (const CommandRow& command, const char* spelling)
    {
        return optionTakenBy (command.knows, spelling) != nullptr;
    }
}

bool refuseUnknownArguments (const CommandLine& line, CommandSet command)
{
    const CommandRow* const row = commandRow (command);
    for (const auto& element : line.elements)
        if (element.option < 0 || row == nullptr || ! knowsSpelling (*row, kOptions[element.option].spelling))
            return reportFailure (utf8 ("неизвестный аргумент: ") + element.text);
    return true;
}

bool refuseRepeatedOptions (const CommandLine& line)
{
    const auto repeated = line.repeated();
    if (repeated.isEmpty())
        return true;
    // Only the first repeat is named.
    return reportFailure (utf8 ("аргумент задан дважды: ") + repeated[0]);
}

bool refuseOptionsNotTaken (const CommandLine& line, CommandSet command)
{
    const CommandRow* const self = commandRow (command);
    if (self == nullptr)
        return true;
    for (const auto& row : kOptions)
    {
        // What remains are rows that a known command takes under a spelling this command lacks,
        // such as --block= for check. For check, --fs= is skipped because check takes it.
        if (! row.takenBy.meets (self->knows) || optionTakenBy (command, row.spelling) != nullptr)
            continue;
        if (const auto element = line.element (row.spelling))
            return reportFailure (utf8 ("аргумент не для ") + self->word + ": " + *element);
    }
    return true;
}

bool refuseWhatCommandDoesNotTake (const CommandLine& line, CommandSet command)
{
    // Unknown elements are reported before repeats, and repeats before options meant for another
    // command.
    return refuseUnknownArguments (line, command) && refuseRepeatedOptions (line) && refuseOptionsNotTaken (line, command);
}

bool readNumberOption (const CommandLine& line, CommandSet command, const char* spelling, double& value)
{
    const OptionRow& row = takenRow (command, spelling);
    const auto text = line.value (spelling);
    if (! text)
        return true;
    // Within the range, ends included; an overflow reads as an infinity, outside every range.
    const auto number = numberOf (row.form, *text);
    // The range test is negated so that a NaN, which fails every comparison, is refused too. For
    // example, a measure block of 0 or 65537 falls outside 1..65536.
    if (! number || ! (*number >= row.lowest && *number <= row.highest))
        return refuse (row, spelling, *text);
    value = *number;
    return true;
}

bool readIntegerOption (const CommandLine& line, CommandSet command, const char* spelling, juce::int64& value)
{
    jassert (takenRow (command, spelling).form == ValueForm::integer || takenRow (command, spelling).form == ValueForm::digits);
    // Seeded with the current value, so an absent option leaves it unchanged. The integer and
    // digit forms yield whole numbers, which a double holds exactly up to the largest range end,
    // 2^40.
    double number = (double) value;
    if (! readNumberOption (line, command, spelling, number))
        return false;
    value = (juce::int64) number;
    return true;
}

bool readChannelOption (const CommandLine& line, CommandSet command, const char* spelling, juce::String& channel)
{
    const OptionRow& row = takenRow (command, spelling);
    const auto text = line.value (spelling);
    if (! text)
        return true;
    // Anything else would be measured as the left channel and written down as it was given.
    for (const char* name : kChannels)
        if (*text == name)
        {
            channel = *text;
            return true;
        }
    return refuse (row, spelling, *text);
}

bool readGroupsOption (const CommandLine& line, [[maybe_unused]] CommandSet command, const char* spelling, juce::StringArray& groups)
{
    jassert (takenRow (command, spelling).form == ValueForm::groups);
    const auto text = line.value (spelling);
    if (! text)
        return true;
    // Checked here because groupList gives no pieces for empty text, and an empty list would read
    // as every group.
    if (text->isEmpty())
        return reportFailure (utf8 ("пустой список групп: ") + spelling);
    const auto pieces = groupList (*text);
    if (const auto unknown = unknownGroups (pieces); ! unknown.isEmpty())
        return reportFailure (utf8 ("неизвестная группа измерений: ") + unknown[0]);
    groups = pieces;
    return true;
}

juce::StringArray groupList (const juce::String& text)
{
    juce::StringArray pieces;
    if (text.isEmpty())
        return pieces;

    // One pass over the UTF-8 bytes: the list comes from outside and may be long, and
    // finding each comma by its character index would start from the front every time.
    const char* const bytes = text.toRawUTF8();
    const size_t size = text.getNumBytesAsUTF8();
    for (size_t start = 0;;)
    {
        // When start reaches size, as after a trailing comma, the length is zero and memchr finds
        // nothing, so the last piece is empty.
        const char* comma = static_cast<const char*> (std::memchr (bytes + start, ',', size - start));
        const size_t end = comma != nullptr ? (size_t) (comma - bytes) : size;
        // Cutting at a comma byte never splits a character, since no byte of a multi-byte UTF-8
        // sequence equals ','.
        pieces.add (juce::String::fromUTF8 (bytes + start, (int) (end - start)));
        if (comma == nullptr)
            return pieces;
        // For "a,,b" the pieces are "a", "" and "b".
        start = end + 1;
    }
}

juce::StringArray unknownGroups (const juce::StringArray& pieces)
{
    const auto isGroup = [] (const juce::String& piece)
    {
        for (const char* group : groups::kMeasureGroups)
            if (piece == group)
                return true;
        return false;
    };
    juce::StringArray unknown;
    for (const auto& piece : pieces)
        if (piece.isNotEmpty() && ! isGroup (piece))
            unknown.add (piece);
    return unknown;
}

} // namespace kelvo::cli
