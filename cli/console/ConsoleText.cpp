/*
 * Formats printf-style text into a std::string, trying a 512-byte stack buffer first and
 * formatting a second time into an exact-size string only when the text is longer.
 */
#include "ConsoleText.h"

#include <cstdarg>
#include <cstdio>

namespace kelvo::cli
{

std::string format (const char* pattern, ...)
{
    va_list args;
    va_start (args, pattern);
    char small[512];
    const int length = std::vsnprintf (small, sizeof small, pattern, args);
    va_end (args);

    if (length < 0)
        return {};
    if ((size_t) length < sizeof small)
        return std::string (small, (size_t) length);

    std::string text ((size_t) length + 1, '\0');
    // The first vsnprintf used up the argument list, so it must be started again.
    va_start (args, pattern);
    std::vsnprintf (text.data(), text.size(), pattern, args);
    va_end (args);
    text.resize ((size_t) length);
    return text;
}

void print (const std::string& line)
{
    std::fputs (line.c_str(), stdout);
}

} // namespace kelvo::cli
