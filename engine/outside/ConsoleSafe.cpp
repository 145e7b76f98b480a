/*
 * Escapes control characters in UTF-8 text for a terminal one whole sequence at a time: each
 * well-formed character is copied unless it is a C0, DEL or C1 control, which becomes an escape,
 * and each stray byte is escaped alone.
 */
#include "ConsoleSafe.h"

#include "Utf8Text.h"

#include <cstdio>

namespace kelvo
{

namespace
{
    void appendEscape (std::string& out, const char* pattern, unsigned value)
    {
        char escape[8];
        const int length = std::snprintf (escape, sizeof escape, pattern, value);
        out.append (escape, (size_t) length);
    }
}

std::string consoleSafe (const char* text, size_t size)
{
    std::string out;
    out.reserve (size);
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text);
    for (size_t i = 0; i < size;)
    {
        const juce::uint8 b = bytes[i];
        const size_t length = utf8SequenceLength (bytes + i, size - i);
        if (length == 0)
        {
            appendEscape (out, "\\x%02x", b); // no character at all
            ++i;
            continue;
        }
        if (b < 0x20 || b == 0x7f)
            appendEscape (out, "\\x%02x", b);
        else if (b == 0xc2 && bytes[i + 1] < 0xa0)
            appendEscape (out, "\\u%04x", bytes[i + 1]); // U+0080 ... U+009F
        else
            out.append (text + i, length);
        i += length;
    }
    return out;
}

std::string consoleSafe (const juce::String& text)
{
    return consoleSafe (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

} // namespace kelvo
