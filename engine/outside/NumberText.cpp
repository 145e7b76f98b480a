#include "NumberText.h"

#include <limits>

namespace kelvo
{

namespace
{
    bool isDigit (char c) { return c >= '0' && c <= '9'; }

    /** The number of digits from `p` on. */
    size_t digitsAt (const char* p)
    {
        size_t n = 0;
        while (isDigit (p[n]))
            ++n;
        return n;
    }

    /** True when the whole of `p` is a number: sign, digits and fraction, exponent. */
    bool isNumberText (const char* p)
    {
        if (*p == '+' || *p == '-')
            ++p;

        const size_t whole = digitsAt (p);
        p += whole;
        size_t fraction = 0;
        if (*p == '.')
        {
            fraction = digitsAt (++p);
            p += fraction;
        }
        if (whole + fraction == 0)
            return false;

        if (*p == 'e' || *p == 'E')
        {
            ++p;
            if (*p == '+' || *p == '-')
                ++p;
            const size_t exponent = digitsAt (p);
            if (exponent == 0)
                return false;
            p += exponent;
        }
        return *p == '\0';
    }
}

std::optional<double> readNumberText (const juce::String& text)
{
    if (! isNumberText (text.toRawUTF8()))
        return std::nullopt;

    // The framework's reader, which does not depend on the locale, reads exactly this form.
    return text.getDoubleValue();
}

std::optional<juce::int64> readIntegerText (const juce::String& text)
{
    const char* p = text.toRawUTF8();
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    if (digitsAt (p) == 0 || p[digitsAt (p)] != '\0')
        return std::nullopt;

    // Accumulated towards the sign's end of the range, which for the negative side is one
    // further than the positive side reaches.
    constexpr auto lowest = std::numeric_limits<juce::int64>::min();
    constexpr auto highest = std::numeric_limits<juce::int64>::max();
    juce::int64 value = 0;
    for (; *p != '\0'; ++p)
    {
        const int digit = *p - '0';
        if (negative)
        {
            if (value < (lowest + digit) / 10)
                return lowest;
            value = value * 10 - digit;
        }
        else
        {
            if (value > (highest - digit) / 10)
                return highest;
            value = value * 10 + digit;
        }
    }
    return value;
}

std::optional<juce::int64> readDigitsText (const juce::String& text)
{
    const char* const p = text.toRawUTF8();
    if (! isDigit (*p))
        return std::nullopt;
    return readIntegerText (text);
}

} // namespace kelvo
