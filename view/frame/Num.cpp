#include "Num.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelvo::ui
{

juce::String num (double value, int decimals, bool plus)
{
    const double p = std::pow (10.0, decimals);
    const double r = std::round (value * p) / p;

    // to_chars formats like printf in the "C" locale, whatever locale the host program set.
    // The largest double has 309 integer digits; with places capped at 30 any value fits.
    char digits[352];
    const double magnitude = std::fabs (r);
    const auto written = decimals > 0
        ? std::to_chars (digits, digits + sizeof (digits), magnitude, std::chars_format::fixed, std::min (decimals, 30))
        : std::to_chars (digits, digits + sizeof (digits), magnitude, std::chars_format::general, 6);
    const juce::String text (digits, (size_t) (written.ptr - digits));

    if (r < 0)
        return juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + text;
    if (r > 0 && plus)
        return "+" + text;
    return text;
}

} // namespace kelvo::ui
