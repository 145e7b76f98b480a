/*
 * Splits chain specifications on "::" and gathers them from the positional plugin argument and
 * from every option with the caller's prefix.
 */
#include "SlotSyntax.h"

namespace kelvo::cli
{

juce::StringArray splitSpec (const juce::String& spec)
{
    const juce::String separator = juce::String::charToString ((juce::juce_wchar) 1);

    juce::StringArray parts;
    // Each "::" becomes the one-character separator (code 1), so "a::::b" gives "a", "", "b", and
    // the empty part is then dropped.
    parts.addTokens (spec.replace ("::", separator), separator, {});
    parts.removeEmptyStrings (false);
    return parts;
}

juce::StringArray chainSpecs (const juce::String& plugin, const juce::StringArray& args, const juce::String& prefix)
{
    juce::StringArray specs;

    if (plugin.isNotEmpty() && ! plugin.startsWith ("--"))
        specs.add (plugin);

    for (const auto& element : args)
        if (element.startsWith (prefix))
            specs.add (element.fromFirstOccurrenceOf ("=", false, false));

    return specs;
}

} // namespace kelvo::cli
