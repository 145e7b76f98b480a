#include "ZeroWithoutSign.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kelvo
{

double zeroWithoutSign (double value, int decimals)
{
    if (! std::isfinite (value))
        return value;
    if (std::abs (value) >= 1.0)
        return value; // its integer digits already show it

    // Below 1 the text is "0." and at most `decimals` digits: written the way printf rounds
    // (to_chars, in any locale), it shows a non-zero digit or none. Places beyond the 17
    // significant digits of a double need no more than the value's own exact digits, which a
    // fixed text of 1100 places holds for every double below 1.
    char text[1104];
    const auto written = std::to_chars (text, text + sizeof (text), std::abs (value), std::chars_format::fixed,
                                        std::clamp (decimals, 0, 1100));
    const bool allZero = std::all_of (text, written.ptr, [] (char c) { return c == '0' || c == '.'; });
    return allZero ? 0.0 : value;
}

} // namespace kelvo
