#include "DocumentGuard.h"

namespace kelvo::ui
{

bool withinDocumentBounds (const juce::String& json)
{
    // The text is scanned as the parser will walk it: a quote opens a string that only the
    // same quote closes, and a backslash inside a string hides the next byte. Multi-byte
    // characters never contain a quote, bracket or backslash byte, so bytes suffice.
    size_t bytes = 0;
    size_t elements = 0;
    int depth = 0;
    char quote = 0;
    bool escaped = false;

    for (const char* p = json.toRawUTF8(); *p != 0; ++p)
    {
        if (++bytes > kMaxDocumentBytes)
            return false;

        const char c = *p;
        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > kMaxDocumentNesting || ++elements > kMaxDocumentElements)
                return false;
        }
        else if (c == ',')
        {
            if (++elements > kMaxDocumentElements)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            // Past an unbalanced closer the parser has already stopped (at an error, or at
            // the end of the top-level value), so the count no longer matters there.
            --depth;
        }
    }
    return true;
}

juce::var parseDocumentObject (const juce::String& json)
{
    if (! withinDocumentBounds (json))
        return {};

    juce::var document;
    if (juce::JSON::parse (json, document).failed() || document.getDynamicObject() == nullptr)
        return {};
    return document;
}

} // namespace kelvo::ui
