#pragma once

#include <juce_core/juce_core.h>

namespace kelvo::ui
{

/** Number text for the window. The value is rounded to `decimals` places, half away from
    zero, in double precision; the digits of its magnitude are written with exactly `decimals`
    places after the point, or, for 0 decimals, in the general notation with six significant
    digits (integers below a million print without a point). A negative result gets the minus
    sign U+2212, a positive one "+" when `plus` is set; a value that rounds to zero gets no sign,
    and NaN reads "nan". The text does not depend on the process's locale. */
juce::String num (double value, int decimals, bool plus = false);

} // namespace kelvo::ui
