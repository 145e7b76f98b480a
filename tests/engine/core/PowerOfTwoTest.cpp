// The sizes transforms are rounded up to: the edges of the rounding and of the cap.
#include "PowerOfTwo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvo;

TEST (PowerOfTwo, AtLeastRoundsUpToTheNextPowerAndStopsAtTheCap)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case { double n; int size; };
    const Case cases[] = {
        { -5.0, 1 }, { 0.0, 1 }, { 0.5, 1 }, { 1.0, 1 },          // nothing to hold: one point
        { std::nextafter (1.0, 2.0), 2 }, { 2.0, 2 }, { 3.0, 4 },
        { 4096.0, 4096 }, { 4097.0, 8192 }, { 4096.5, 8192 },      // a fraction still needs the next
        { 262143.0, 262144 }, { 262144.0, 262144 },
        { 1073741824.0, kLargestPowerOfTwo },                       // 2^30 itself
        { 1073741825.0, kLargestPowerOfTwo },                       // above the cap: the cap
        { 1e300, kLargestPowerOfTwo }, { kInf, kLargestPowerOfTwo },
        { kNaN, 1 },                                                // never a loop on NaN
    };
    for (const auto& c : cases)
        EXPECT_EQ (powerOfTwoAtLeast (c.n), c.size) << c.n;
    EXPECT_EQ (kLargestPowerOfTwo, 1 << 30);

    // Between the edges, every power of two is its own size and one more needs the next.
    for (int p = 1; p < kLargestPowerOfTwo; p *= 2)
    {
        ASSERT_EQ (powerOfTwoAtLeast ((double) p), p);
        ASSERT_EQ (powerOfTwoAtLeast ((double) p + 0.25), 2 * p);
    }
}

TEST (PowerOfTwo, IsPowerOfTwoTakesOnlyPositivePowers)
{
    struct Case { int n; bool power; };
    const Case cases[] = {
        { 1, true }, { 2, true }, { 16, true }, { 65536, true }, { 1 << 30, true },
        { 0, false }, { -1, false }, { -2, false }, { std::numeric_limits<int>::min(), false },
        { 3, false }, { 6, false }, { 65535, false }, { 65537, false }, { std::numeric_limits<int>::max(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isPowerOfTwo (c.n), c.power) << c.n;
}
