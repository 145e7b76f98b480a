#pragma once

/** The sizes of the radix-2 transforms every measurement frames its signals in. */
namespace kelvo
{

/** The largest size powerOfTwoAtLeast() gives, 2^30: the largest power of two an int holds. */
inline constexpr int kLargestPowerOfTwo = 1 << 30;

/** The smallest power of two at least n: 1 for n at or below 1 (and for NaN), and never more
    than kLargestPowerOfTwo, however large n is. */
inline int powerOfTwoAtLeast (double n)
{
    int p = 1;
    while ((double) p < n && p < kLargestPowerOfTwo)
        p *= 2;
    return p;
}

/** Whether n is a power of two: 1, 2, 4, ...; never 0 or a negative number. */
inline bool isPowerOfTwo (int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

} // namespace kelvo
