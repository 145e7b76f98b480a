#include "SlotSyntax.h"

#include "SlotCharacters.h"

namespace kelvo::cli
{

juce::StringArray splitSpec (const juce::String& spec)
{
    // One pass over the UTF-8 bytes: a slot text comes from outside and may be megabytes
    // long, so neither replacing nor removing piece by piece (each a copy of the rest) will do.
    // "::" is taken left to right without overlap, and a U+0001 already in the text cuts too,
    // exactly as if every "::" had been replaced by that character and the text split at it.
    const char* const text = spec.toRawUTF8();
    const size_t size = spec.getNumBytesAsUTF8();

    juce::StringArray parts;
    size_t start = 0;
    const auto cut = [&] (size_t end)
    {
        if (end > start)
            parts.add (juce::String::fromUTF8 (text + start, (int) (end - start)));
    };

    for (size_t i = 0; i < size;)
    {
        const size_t separator = slotSeparatorAt (text, size, i);
        if (separator == 0)
        {
            ++i;
            continue;
        }
        cut (i);
        i += separator;
        start = i;
    }
    cut (size);
    return parts;
}

} // namespace kelvo::cli
