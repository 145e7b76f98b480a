#include "CommandLine.h"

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
        if (element == "--diff") { line.diff = true; continue; }
        if (element == "--fast") { line.fast = true; continue; }

        // The command word, and the positional argument unless it is an option, are no options.
        const bool positional = i == 0 || (i == 1 && ! element.startsWith ("--"));
        const auto unknownUnlessPositional = [&]
        {
            if (! positional && element.isNotEmpty())
                line.unknown.add (element);
        };

        // "--name=value": the name runs to the first "=", the value is the rest.
        const int equals = element.indexOfChar ('=');
        if (! element.startsWith ("--") || equals < 2)
        {
            unknownUnlessPositional();
            continue;
        }
        const juce::String name = element.substring (2, equals);
        const juce::String value = element.substring (equals + 1);

        if (name == "slot")   { line.slots.add (value); continue; }
        if (name == "slot-b") { line.slotsB.add (value); continue; }
        if (name == "set")    { line.settings.add (value); continue; }

        std::optional<juce::String>* const first = name == "fs"      ? &line.fs
                                                 : name == "block"   ? &line.block
                                                 : name == "level"   ? &line.level
                                                 : name == "channel" ? &line.channel
                                                 : name == "only"    ? &line.only
                                                 : name == "ir-tail" ? &line.irTail
                                                 : name == "out"     ? &line.out
                                                 : name == "index"   ? &line.index
                                                                     : nullptr;
        if (first == nullptr)
            unknownUnlessPositional();
        else if (! first->has_value())
            *first = value;
    }

    return line;
}

} // namespace kelvo::cli
