#pragma once

/** The one rule by which a number text never reads "-0.00": a value that shows as zero at the
    places it is written with is written as zero, whatever side of it the value lies.

    Console lines and window texts write values with a fixed number of decimals; a small
    negative value (a gain of -0.0001 dB, a latency of -0.001 samples) would otherwise print
    a minus before nothing but zeros, a sign the figure does not have. */
namespace kelvo
{

/** `value`, or +0 when every digit a fixed-point text with `decimals` places after the point
    (0 or fewer: none) would show of it is zero: printf's "%.*f", which rounds the exact value
    to nearest, ties to even, so that the decision is that of the text itself. NaN and the
    infinities are returned unchanged. */
double zeroWithoutSign (double value, int decimals);

} // namespace kelvo
