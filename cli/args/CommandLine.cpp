/*
 * Splits a command line into the command word, the operand and the remaining elements. Each
 * element is tagged with the first option row whose spelling it gives, and lookups are then
 * answered by spelling over those elements. The lookups compare spellings rather than row indices,
 * so an element matched to one row also serves another row with the same spelling. Nothing is
 * validated here: repeats and unknown elements are only listed, for the requests to refuse.
 */
#include "CommandLine.h"

#include <array>
#include <cstring>

namespace kelvo::cli
{

namespace
{
    // Unmatched elements are skipped before kOptions is indexed.
    bool gives (const CommandLine::Element& element, const char* spelling)
    {
        return element.option >= 0 && detail::sameText (kOptions[element.option].spelling, spelling);
    }

    // Cuts the spelling off the front. With the spelling "--fs=", "--fs=44100" gives "44100" and
    // "--fs=" gives an empty value.
    juce::String valueOf (const CommandLine::Element& element)
    {
        return element.text.substring ((int) std::strlen (kOptions[element.option].spelling));
    }
}

std::optional<juce::String> CommandLine::element (const char* spelling) const
{
    for (const auto& given : elements)
        if (gives (given, spelling))
            return given.text;
    return std::nullopt;
}

std::optional<juce::String> CommandLine::value (const char* spelling) const
{
    for (const auto& given : elements)
        if (gives (given, spelling))
            return valueOf (given);
    return std::nullopt;
}

juce::StringArray CommandLine::values (const char* spelling) const
{
    juce::StringArray given;
    for (const auto& element : elements)
        if (gives (element, spelling))
            given.add (valueOf (element));
    return given;
}

bool CommandLine::flag (const char* spelling) const
{
    return element (spelling).has_value();
}

juce::StringArray CommandLine::unknown() const
{
    juce::StringArray texts;
    for (const auto& element : elements)
        if (element.option < 0)
            texts.add (element.text);
    return texts;
}

juce::StringArray CommandLine::repeated() const
{
    // Each element is matched to the first row of its spelling, so one flag per spelling.
    std::array<bool, kOptionCount> seen {};
    juce::StringArray texts;
    for (const auto& element : elements)
    {
        if (element.option < 0 || kOptions[element.option].kind == OptionKind::list)
            continue;
        // Of three equal "--fast" flags, the second and the third are listed.
        if (seen[(size_t) element.option])
            texts.add (element.text);
        seen[(size_t) element.option] = true;
    }
    return texts;
}

CommandLine readCommandLine (const juce::StringArray& args)
{
    CommandLine line;
    line.word = args[0];
    line.plugin = args[1];

    const CommandRow* const command = commandNamed (line.word);
    // Only the probe's operand is skipped even when it starts with "--".
    const bool operandWhole = command != nullptr && command->operandRule == OperandRule::always;

    for (int i = 1; i < args.size(); ++i)
    {
        const juce::String& element = args[i];
        if (element.isEmpty())
            continue;
        // The operand is no option, unless it is written as one where the command allows that.
        if (i == 1 && (operandWhole || ! element.startsWith (tool::option::kIntroducer)))
            continue;
        line.elements.push_back ({ element, optionGivenBy (element) });
    }

    return line;
}

} // namespace kelvo::cli
