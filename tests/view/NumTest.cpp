#include "Num.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvo::ui
{
namespace
{

const juce::String minus (juce::CharPointer_UTF8 ("\xe2\x88\x92"));

// Expected texts by hand: round half away from zero on the scaled value in double precision,
// U+2212 for negatives, "+" only when asked and only above zero.
TEST (Num, FormatsTable)
{
    struct Case { double value; int decimals; bool plus; juce::String text; };
    const Case cases[] = {
        { -0.004, 2, true,  "0.00" },             // rounds to zero: no sign
        { 2.5,    0, true,  "+3" },               // half away from zero
        { -1.25,  1, false, minus + "1.3" },      // -12.5 scaled rounds away from zero
        { -2.5,   0, false, minus + "3" },
        { 0.5,    0, false, "1" },
        { 12,     0, true,  "+12" },
        { -12,    0, true,  minus + "12" },
        { 0,      1, true,  "0.0" },
        { -0.0,   0, true,  "0" },
        { 3.14159, 2, true, "+3.14" },
        { 48000 / 1000.0, 0, false, "48" },       // general notation drops the point
        { 123456, 0, false, "123456" },
        { 999999.4, 0, false, "999999" },
        { 1234567, 0, false, "1.23457e+06" },     // six significant digits from a million on
        { 1.005,  2, false, "1.00" },             // 1.005 * 100 is 100.49999999999999 in double
        { 0.125,  3, false, "0.125" },
        { std::numeric_limits<double>::quiet_NaN(), 1, true, "nan" },
        { std::numeric_limits<double>::quiet_NaN(), 0, false, "nan" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.value, 6) + " / " + juce::String (c.decimals));
        EXPECT_EQ (num (c.value, c.decimals, c.plus), c.text);
    }
}

// A value that rounds to zero reads as zero with no sign, plus asked or not, at every number of
// places the window writes; NaN and the infinities read as before.
TEST (Num, ZeroHasNoSign)
{
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case { double value; int decimals; juce::String text; };
    const Case cases[] = {
        { -0.0, 0, "0" },   { -0.0, 1, "0.0" },   { -0.0, 2, "0.00" },   { -0.0, 3, "0.000" },
        { -1e-9, 0, "0" },  { -1e-9, 1, "0.0" },  { -1e-9, 2, "0.00" },  { -1e-9, 3, "0.000" },
        { -0.0004, 3, "0.000" },
        { -0.004, 2, "0.00" },
        { -0.04, 1, "0.0" },
        { -0.4, 0, "0" },
        { -0.0005, 3, minus + "0.001" }, // half away from zero: a digit to show, and its sign
        { -0.005, 2, minus + "0.01" },
    };
    for (const auto& c : cases)
        for (bool plus : { false, true })
        {
            SCOPED_TRACE (juce::String (c.value, 6) + " / " + juce::String (c.decimals) + (plus ? " +" : ""));
            EXPECT_EQ (num (c.value, c.decimals, plus), c.text);
        }

    for (int decimals = 0; decimals <= 3; ++decimals)
    {
        EXPECT_EQ (num (std::numeric_limits<double>::quiet_NaN(), decimals, true), "nan");
        EXPECT_EQ (num (-std::numeric_limits<double>::quiet_NaN(), decimals), "nan");
        EXPECT_EQ (num (-kInf, decimals), minus + "inf");
        EXPECT_EQ (num (kInf, decimals, true), "+inf");
    }
}

} // namespace
} // namespace kelvo::ui
