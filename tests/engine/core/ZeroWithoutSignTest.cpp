// Number texts never read "-0.00": a value that shows as zero at its places is written as
// zero. Each expected text is what printf writes, by hand; the cases beside the zeros show
// that a value with a digit to show keeps its sign.
#include "ZeroWithoutSign.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

using namespace kelvo;

namespace
{
    std::string fixed (const char* pattern, double v, int decimals)
    {
        char text[128];
        std::snprintf (text, sizeof text, pattern, decimals, v);
        return text;
    }
}

TEST (ZeroWithoutSign, ValuesThatRoundToZeroLoseTheirMinus)
{
    struct Case { double value; int decimals; const char* text; };
    const Case cases[] = {
        { -0.0, 0, "0" }, { -0.0, 1, "0.0" }, { -0.0, 2, "0.00" }, { -0.0, 3, "0.000" },
        { -1e-9, 0, "0" }, { -1e-9, 1, "0.0" }, { -1e-9, 2, "0.00" }, { -1e-9, 3, "0.000" },
        { -0.4, 0, "0" },
        { -0.5, 0, "0" },                 // printf rounds the exact half to even: "-0" before
        { -0.04, 1, "0.0" },
        { -0.004, 2, "0.00" },
        { -0.0004, 3, "0.000" },
        { std::nextafter (-0.0005, 0.0), 3, "0.000" }, // the double just inside the half
        { -std::numeric_limits<double>::denorm_min(), 3, "0.000" },
        { -1e-300, 3, "0.000" },
        { -0.4, -2, "0" },                // places below 0 are none
        // A digit to show keeps the sign: the doubles nearest 0.0005 and 0.005 lie above them.
        { -0.5000001, 0, "-1" },
        { -0.05, 1, "-0.1" },
        { -0.005, 2, "-0.01" },
        { -0.0005, 3, "-0.001" },
        { -1e-9, 9, "-0.000000001" },
        { -12.5, 0, "-12" },
        { -64.0, 2, "-64.00" },
        { 0.0004, 3, "0.000" },
        { 0.0006, 3, "0.001" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string (c.value) + " at " + std::to_string (c.decimals));
        EXPECT_EQ (fixed ("%.*f", zeroWithoutSign (c.value, c.decimals), c.decimals < 0 ? 0 : c.decimals), c.text);
    }

    // With a sign asked for, zero reads as plus.
    EXPECT_EQ (fixed ("%+.*f", zeroWithoutSign (-0.0004, 3), 3), "+0.000");
    EXPECT_EQ (fixed ("%+.*f", zeroWithoutSign (-0.0006, 3), 3), "-0.001");
}

TEST (ZeroWithoutSign, NotANumberAndInfinitiesPassUnchanged)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    for (int decimals = 0; decimals <= 3; ++decimals)
    {
        EXPECT_TRUE (std::isnan (zeroWithoutSign (std::numeric_limits<double>::quiet_NaN(), decimals)));
        EXPECT_TRUE (std::signbit (zeroWithoutSign (-std::numeric_limits<double>::quiet_NaN(), decimals)));
        EXPECT_EQ (zeroWithoutSign (kInf, decimals), kInf);
        EXPECT_EQ (zeroWithoutSign (-kInf, decimals), -kInf);
    }
}
