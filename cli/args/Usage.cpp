/*
 * Builds the usage message from the command and option tables. commandUse writes one command as
 * its word, its operand and, in brackets, every option row whose takenBy meets the command's self
 * set. writeUsage gathers the commands whose self set is empty onto one shared line, flushing it
 * before each command that has options and once at the end. usageText builds the text once.
 */
#include "Usage.h"

#include "OptionTable.h"
#include "Options.h"

#include <cstdio>

namespace kelvo::cli
{

namespace
{
    std::string commandUse (const CommandRow& command)
    {
        std::string use = command.word;
        if (*command.operand != '\0')
            use += std::string (" ") + command.operand;
        if (command.self.bits == 0)
            return use;

        std::string options;
        for (const auto& row : kOptions)
            if (row.takenBy.meets (command.self))
                options += std::string (options.empty() ? "" : " ") + row.spelling + row.example;
        return use + " [" + options + "]";
    }

    std::string writeUsage()
    {
        // "KelvoCli " before the first line, as many spaces before the others.
        const std::string program = "KelvoCli ";
        std::string text, plain;
        // The first line starts with "KelvoCli " and later lines with as many spaces, so every
        // command lines up in one column.
        const auto startLine = [&] { return text.empty() ? program : std::string (program.size(), ' '); };
        const auto endPlainLine = [&]
        {
            if (! plain.empty())
                text += startLine() + plain + "\n";
            plain.clear();
        };

        for (const auto& command : kCommands)
        {
            if (command.self.bits == 0)
            {
                // Two such commands in a row give one line, "a | b".
                plain += (plain.empty() ? "" : " | ") + commandUse (command);
                continue;
            }
            endPlainLine();
            text += startLine() + commandUse (command) + "\n";
        }
        endPlainLine();
        return text;
    }
}

const std::string& usageText()
{
    // Built on the first call; later calls return the same string.
    static const std::string text = writeUsage();
    return text;
}

int usage()
{
    std::fputs (usageText().c_str(), stderr);
    std::fflush (stderr);
    return kExitFailed;
}

} // namespace kelvo::cli
