#include "CommandLine.h"

#include "ToolProtocol.h"

namespace kelvo::cli
{

CommandLine readCommandLine (const juce::StringArray& args)
{
    CommandLine line;
    line.word = args[0];
    line.plugin = args[1];

    for (int i = 0; i < args.size(); ++i)
    {
        const juce::String& element = args[i];
        namespace option = tool::option;
        if (element == option::kDiff || element == option::kFast)
        {
            bool& flag = element == option::kDiff ? line.diff : line.fast;
            if (flag)
                line.repeated.add (element);
            flag = true;
            continue;
        }

        // The command word, and the positional argument unless it is an option, are no options.
        const bool positional = i == 0 || (i == 1 && ! element.startsWith (option::kIntroducer));
        const auto unknownUnlessPositional = [&]
        {
            if (! positional && element.isNotEmpty())
                line.unknown.add (element);
        };

        // "--name=value": the name runs to the first "=", the value is the rest; the option is
        // matched by everything up to and with that "=".
        const int equals = element.indexOfChar ('=');
        if (! element.startsWith (option::kIntroducer) || equals < 2)
        {
            unknownUnlessPositional();
            continue;
        }
        const juce::String name = element.substring (0, equals + 1);
        const juce::String value = element.substring (equals + 1);

        if (name == option::kSlot)  { line.slots.add (value); continue; }
        if (name == option::kSlotB) { line.slotsB.add (value); continue; }
        if (name == option::kSet)   { line.settings.add (value); continue; }

        std::optional<juce::String>* const given = name == option::kFs      ? &line.fs
                                                 : name == option::kBlock   ? &line.block
                                                 : name == option::kLevel   ? &line.level
                                                 : name == option::kChannel ? &line.channel
                                                 : name == option::kOnly    ? &line.only
                                                 : name == option::kIrTail  ? &line.irTail
                                                 : name == option::kOut     ? &line.out
                                                 : name == option::kIndex   ? &line.index
                                                                            : nullptr;
        if (given == nullptr)
            unknownUnlessPositional();
        else if (given->has_value())
            line.repeated.add (element);
        else
            *given = value;
    }

    return line;
}

} // namespace kelvo::cli
