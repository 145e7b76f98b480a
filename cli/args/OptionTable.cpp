#include "OptionTable.h"

#include <cstring>

namespace kelvo::cli
{

const OptionRow* optionTakenBy (CommandSet command, const char* spelling)
{
    for (const auto& row : kOptions)
        if (row.takenBy.meets (command) && detail::sameText (row.spelling, spelling))
            return &row;
    return nullptr;
}

int optionGivenBy (const juce::String& element)
{
    if (! element.startsWith (tool::option::kIntroducer))
        return -1;

    // A value option is matched by everything up to and with the element's first "=": names
    // are whole, so "--fsx=1" is no rate and "--diff=1" no flag.
    const int equals = element.indexOfChar ('=');
    for (int i = 0; i < kOptionCount; ++i)
    {
        const char* spelling = kOptions[i].spelling;
        const bool given = kOptions[i].kind == OptionKind::flag
                               ? element == spelling
                               : equals + 1 == (int) std::strlen (spelling) && element.startsWith (spelling);
        if (given)
            return i;
    }
    return -1;
}

const CommandRow* commandRow (CommandSet self)
{
    for (const auto& row : kCommands)
        if (row.self.bits == self.bits && self.bits != 0)
            return &row;
    return nullptr;
}

const CommandRow* commandNamed (const juce::String& word)
{
    for (const auto& row : kCommands)
        if (word == row.word)
            return &row;
    return nullptr;
}

} // namespace kelvo::cli
