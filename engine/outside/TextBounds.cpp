#include "TextBounds.h"

#include <cstring>

namespace kelvo
{

namespace
{
    /** The first `c` in [p, end), or end. */
    const char* find (const char* p, const char* end, char c)
    {
        const void* hit = std::memchr (p, c, (size_t) (end - p));
        return hit != nullptr ? static_cast<const char*> (hit) : end;
    }

    bool startsWith (const char* p, const char* end, const char* prefix)
    {
        const size_t n = std::strlen (prefix);
        return (size_t) (end - p) >= n && std::memcmp (p, prefix, n) == 0;
    }

    const char* skipSpace (const char* p, const char* end)
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        return p;
    }

    /** How an XML prolog ends: where the elements start, or that the text is to be refused,
        or that the parser will give up on it before any element. */
    struct Prolog
    {
        const char* elements = nullptr;
        bool refused = false;
        bool unfinished = false;
    };

    Prolog skipProlog (const char* p, const char* end, XmlProlog allowed)
    {
        p = skipSpace (p, end);

        // The declaration the framework writes first.
        if (startsWith (p, end, "<?xml"))
        {
            const char* close = p + 5;
            while (close < end && ! startsWith (close, end, "?>"))
                close = find (close + 1, end, '?');
            if (close == end)
                return { nullptr, false, true };
            p = skipSpace (close + 2, end);
        }

        // A document type that only names an outside definition ("<!DOCTYPE plist PUBLIC
        // ... >"), which the parser never fetches from text: nothing inside it ('[' or '<')
        // can declare an entity.
        if (allowed == XmlProlog::externalDocumentType && startsWith (p, end, "<!DOCTYPE"))
        {
            const char* close = find (p, end, '>');
            if (close == end)
                return { nullptr, false, true };
            for (const char* c = p + 9; c < close; ++c)
                if (*c == '[' || *c == '<')
                    return { nullptr, true, false };
            p = close + 1;
        }
        return { p, false, false };
    }

    /** Adds to `cost` what the parser pays for the references in one run of text, [begin, end)
        (an attribute's value, or the text between two tags): it builds the run by appending to
        one string that grows a few bytes at a time, so each reference ('&') copies everything
        before it in the run. False once the cost passes kMaxXmlReferenceCost. */
    bool addReferenceCost (const char* begin, const char* end, size_t& cost)
    {
        for (const char* r = find (begin, end, '&'); r < end; r = find (r + 1, end, '&'))
        {
            cost += 1 + (size_t) (r - begin);
            if (cost > kMaxXmlReferenceCost)
                return false;
        }
        return true;
    }
}

bool withinJsonBounds (const char* text, size_t length, const TextBounds& bounds)
{
    if (length > bounds.bytes)
        return false;

    // The text is scanned as the parser will walk it: a quote opens a string that only the
    // same quote closes, and a backslash inside a string hides the next byte. Multi-byte
    // characters never contain a quote, bracket, comma or backslash byte, so bytes suffice.
    int depth = 0;
    size_t elements = 0;
    char quote = 0;
    bool escaped = false;

    for (const char* p = text, *end = text + length; p < end; ++p)
    {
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
            if (++depth > bounds.nesting || ++elements > bounds.elements)
                return false;
        }
        else if (c == ',')
        {
            if (++elements > bounds.elements)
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

bool withinXmlBounds (const char* text, size_t length, const TextBounds& bounds, XmlProlog prolog)
{
    if (length > bounds.bytes)
        return false;

    const char* const end = text + length;
    const Prolog start = skipProlog (text, end, prolog);
    if (start.refused)
        return false;
    if (start.unfinished)
        return true;  // the parser gives up on it at once

    int depth = 0;
    size_t elements = 0, attributes = 0, referenceCost = 0;
    bool inTag = false;
    const char* run = start.elements;  // where the current run of text between tags began

    for (const char* p = start.elements; p < end;)
    {
        const char c = *p;

        if (inTag)
        {
            if (c == '"' || c == '\'')
            {
                // A quoted value inside a tag is one attribute's (the parser wants one per name).
                if (++attributes > bounds.attributes)
                    return false;
                // Unclosed, it runs to the end, and the parser reads all of it before it fails.
                const char* close = find (p + 1, end, c);
                if (! addReferenceCost (p + 1, close, referenceCost))
                    return false;
                if (close == end)
                    return true;
                p = close + 1;
                continue;
            }
            if (c == '/' && p + 1 < end && p[1] == '>')
            {
                --depth;
                inTag = false;
                p += 2;
                run = p;
                continue;
            }
            if (c == '>')
            {
                inTag = false;
                ++p;
                run = p;
                continue;
            }
            if (c != '<')
            {
                ++p;
                continue;
            }
            // A '<' inside a tag: the parser ends the tag there. Counting the tag as still
            // open can only make the depth larger than the parser's.
        }

        if (c == '<')
        {
            const char next = p + 1 < end ? p[1] : 0;

            // Document types (with their entities), comments and processing instructions
            // are not read here; an entity could expand into elements this scan does not see.
            if (next == '!' || next == '?')
                return false;

            if (next == '/')
            {
                depth = depth > 0 ? depth - 1 : 0;
                const char* close = find (p, end, '>');
                if (close == end)
                    return true;
                p = close + 1;
                inTag = false;
                run = p;
                continue;
            }

            if (++depth > bounds.nesting || ++elements > bounds.elements)
                return false;
            inTag = true;
        }
        else if (c == '&')
        {
            referenceCost += 1 + (size_t) (p - run);
            if (referenceCost > kMaxXmlReferenceCost)
                return false;
        }
        ++p;
    }
    return true;
}

} // namespace kelvo
