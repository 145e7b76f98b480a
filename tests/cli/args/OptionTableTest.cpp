// Every row of the option table through the request readers of the commands that take
// options: taken at both ends of its range by the commands its row names, refused by the
// others, and refused with its own line just outside its range; and the usage naming every
// row on the line of each command that takes it. A command given options in the table needs
// its reader here, or these tests fail.

#include "CheckRequest.h"
#include "MeasureGroups.h"
#include "MeasureRequest.h"
#include "OptionTable.h"
#include "Options.h"
#include "ProbeRequest.h"
#include "Usage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace kelvo::cli;

namespace
{
    /** Reads `args` as `command` reads its command line: taken or not, and the refusal's line. */
    std::pair<bool, juce::String> readAs (const CommandRow& command, const juce::StringArray& args)
    {
        const CommandLine line = readCommandLine (args);
        gLastError.clear();
        ::testing::internal::CaptureStderr();
        bool taken = false;
        if (command.self.bits == kMeasure.bits)
        {
            MeasureRequest request;
            taken = readMeasureRequest (line, request);
        }
        else if (command.self.bits == kCheck.bits)
        {
            CheckRequest request;
            taken = readCheckRequest (line, request);
        }
        else if (command.self.bits == kProbe.bits)
        {
            ProbeRequest request;
            taken = readProbeRequest (line, request);
        }
        else
        {
            ADD_FAILURE() << "no request reader for " << command.word;
        }
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ (printed, taken ? std::string() : gLastError.toStdString() + "\n") << command.word;
        return { taken, gLastError };
    }

    /** A range's end as a value's text: a number that reads back exactly, an integer's digits. */
    juce::String exactText (double value, ValueForm form)
    {
        if (form != ValueForm::number)
            return juce::String ((juce::int64) value);
        char text[32];
        std::snprintf (text, sizeof (text), "%.17g", value);
        return text;
    }

    /*  Number texts reach no nearer to zero than the smallest normal double: below about 1e-308
        they read as zero. So an end or a value beyond it that lies nearer is stood for by that
        double, on its side of zero. */
    double readable (double value)
    {
        return value != 0.0 && std::abs (value) < std::numeric_limits<double>::min()
                   ? std::copysign (std::numeric_limits<double>::min(), value)
                   : value;
    }

    /** The nearest value beyond `end`, towards `direction`, that a number text can give. */
    double beyond (double end, double direction)
    {
        const double next = std::nextafter (end, direction);
        return next == 0.0 ? next : readable (next);
    }

    /** Values a row's readers take: both ends of a number's range, every channel, every group
        and all of them at once, some text; a flag has none. */
    std::vector<juce::String> valuesTaken (const OptionRow& row)
    {
        switch (row.form)
        {
            case ValueForm::number:
                return { exactText (readable (row.lowest), row.form), exactText (readable (row.highest), row.form) };
            case ValueForm::integer:
            case ValueForm::digits:
                return { exactText (row.lowest, row.form), exactText (row.highest, row.form) };
            case ValueForm::channel:
            {
                std::vector<juce::String> channels;
                for (const char* channel : kChannels)
                    channels.push_back (channel);
                return channels;
            }
            case ValueForm::groups:
            {
                std::vector<juce::String> groups;
                juce::StringArray all;
                for (const char* group : kelvo::groups::kMeasureGroups)
                {
                    groups.push_back (group);
                    all.add (group);
                }
                groups.push_back (all.joinIntoString (","));
                return groups;
            }
            case ValueForm::text: return { "x" };
            case ValueForm::none: return { "" };
        }
        return {};
    }

    /** Values a row's readers refuse, each with the line that refuses it: just outside a
        number's range, a channel or group list that is none. */
    std::vector<std::pair<juce::String, juce::String>> valuesRefused (const OptionRow& row)
    {
        const juce::String refusal = juce::String::fromUTF8 (row.refusal) + row.spelling;
        const auto refused = [&] (const juce::String& value) { return std::pair { value, refusal + value }; };
        constexpr double infinity = std::numeric_limits<double>::infinity();
        switch (row.form)
        {
            case ValueForm::number:
                return { refused (exactText (beyond (row.lowest, -infinity), row.form)),
                         refused (exactText (beyond (row.highest, infinity), row.form)) };
            case ValueForm::integer:
            case ValueForm::digits:
                return { refused (exactText (row.lowest - 1, row.form)), refused (exactText (row.highest + 1, row.form)) };
            case ValueForm::channel: return { refused ("l"), refused ("LR"), refused ("") };
            case ValueForm::groups:
                return { { "", juce::String::fromUTF8 ("пустой список групп: ") + row.spelling },
                         { "tones,checks", juce::String::fromUTF8 ("неизвестная группа измерений: checks") } };
            case ValueForm::text:
            case ValueForm::none: break;
        }
        return {};
    }

    juce::String element (const OptionRow& row, const juce::String& value)
    {
        return row.spelling + value;
    }

    /** Whether a row of `spelling` is taken by one of `commands`. */
    bool takenBy (CommandSet commands, const char* spelling)
    {
        for (const auto& row : kOptions)
            if (row.takenBy.meets (commands) && std::string (row.spelling) == spelling)
                return true;
        return false;
    }
}

TEST (OptionTable, EveryOptionIsTakenByTheCommandsOfItsRowAndRefusedByTheOthers)
{
    for (const auto& row : kOptions)
    {
        for (const auto& command : kCommands)
        {
            if (command.self.bits == 0)
                continue;
            SCOPED_TRACE (std::string (command.word) + " " + row.spelling);

            if (row.takenBy.meets (command.self))
            {
                for (const auto& value : valuesTaken (row))
                    EXPECT_TRUE (readAs (command, { command.word, "x", element (row, value) }).first) << value;
                for (const auto& [value, line] : valuesRefused (row))
                    EXPECT_EQ (readAs (command, { command.word, "x", element (row, value) }), std::pair (false, line));
            }
            else if (! takenBy (command.self, row.spelling))
            {
                // An option the command recognises (by its spelling) is named as not for it;
                // any other element is an unknown argument.
                const juce::String given = element (row, valuesTaken (row).front());
                const juce::String line = takenBy (command.knows, row.spelling)
                                              ? juce::String::fromUTF8 ("аргумент не для ") + command.word + ": " + given
                                              : juce::String::fromUTF8 ("неизвестный аргумент: ") + given;
                EXPECT_EQ (readAs (command, { command.word, "x", given }), std::pair (false, line));
            }
        }
    }
}

TEST (OptionTable, OnlyListsRepeatWhereAnOptionGivenTwiceIsRefused)
{
    // Every command refuses the later of two, naming it; only lists repeat.
    for (const auto& row : kOptions)
    {
        for (const auto& command : kCommands)
        {
            if (! row.takenBy.meets (command.self))
                continue;
            SCOPED_TRACE (std::string (command.word) + " " + row.spelling);
            const auto values = valuesTaken (row);
            const juce::String first = element (row, values.front()), second = element (row, values.back());
            const auto read = readAs (command, { command.word, "x", first, second });
            if (row.kind == OptionKind::list)
                EXPECT_TRUE (read.first) << read.second;
            else
                EXPECT_EQ (read, std::pair (false, juce::String::fromUTF8 ("аргумент задан дважды: ") + second));
        }
    }
}

TEST (OptionTable, UsageNamesEveryRowOnTheLineOfEachCommandThatTakesIt)
{
    const juce::StringArray lines = juce::StringArray::fromLines (juce::String::fromUTF8 (usageText().c_str()));
    ASSERT_TRUE (lines[0].startsWith ("KelvoCli "));

    // The uses of the commands without options, each a piece of a line between " | ".
    juce::StringArray pieces;
    for (const auto& line : lines)
        for (juce::String rest = line.substring (9); rest.isNotEmpty(); rest = rest.fromFirstOccurrenceOf (" | ", false, false))
            pieces.add (rest.upToFirstOccurrenceOf (" | ", false, false));

    for (const auto& command : kCommands)
    {
        SCOPED_TRACE (command.word);
        const juce::String use = juce::String (command.word) + (*command.operand != '\0' ? juce::String (" ") + command.operand : "");
        if (command.self.bits == 0)
        {
            EXPECT_TRUE (pieces.contains (use));
            continue;
        }

        // Its own line: the word, the operand, then every option it takes in brackets.
        juce::String options;
        for (const auto& line : lines)
            if (line.substring (9).startsWith (use + " ["))
                options = line.fromFirstOccurrenceOf ("[", false, false).upToLastOccurrenceOf ("]", false, false);
        juce::StringArray expected;
        for (const auto& row : kOptions)
            if (row.takenBy.meets (command.self))
                expected.add (juce::String::fromUTF8 (row.spelling) + juce::String::fromUTF8 (row.example));
        EXPECT_EQ (juce::StringArray::fromTokens (options, " ", ""), expected);
    }
}
