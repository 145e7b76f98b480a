#include "Options.h"

#include <cstdio>

namespace kelvo::cli
{

juce::String gLastError;

bool reportFailure (const juce::String& text)
{
    gLastError = text;
    std::fprintf (stderr, "%s\n", text.toRawUTF8());
    std::fflush (stderr);
    return false;
}

int usage()
{
    std::fputs (kUsage, stderr);
    std::fflush (stderr);
    return kExitFailed;
}

juce::String arg (const juce::StringArray& args, const juce::String& name, const juce::String& fallback)
{
    const juce::String prefix = "--" + name + "=";

    for (const auto& element : args)
        if (element.startsWith (prefix))
            return element.fromFirstOccurrenceOf ("=", false, false);

    return fallback;
}

bool hasFlag (const juce::StringArray& args, const juce::String& flag)
{
    for (const auto& element : args)
        if (element == flag)
            return true;

    return false;
}

} // namespace kelvo::cli
