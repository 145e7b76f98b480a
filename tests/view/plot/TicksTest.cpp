// Grid values, axis ticks and label decimals; a step that cannot divide an axis gives an
// empty grid rather than a loop that never ends.
#include "Num.h"
#include "Ticks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kelvo::ui
{
namespace
{

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

void expectValues (const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ (got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR (got[i], want[i], 1e-9 * std::max (1.0, std::abs (want[i]))) << "at " << i;
}

TEST (GridValues, FromLoUpToHi)
{
    struct Case { const char* what; double lo, hi, step; std::vector<double> want; };
    const Case cases[] = {
        { "both ends on the grid", -12, 6, 6, { -12, -6, 0, 6 } },
        { "hi between lines", -10, 25, 10, { -10, 0, 10, 20 } },
        { "hi within 1e-9", 0, 0.3 - 5e-10, 0.1, { 0, 0.1, 0.2, 0.3 } },
        { "decimal step keeps no drift", 0, 1, 0.1, { 0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0 } },
        { "one line", 3, 3, 1, { 3 } },
        { "huge", 0, 4e300, 1e300, { 0, 1e300, 2e300, 3e300, 4e300 } },
        { "small", 0, 0.004, 0.002, { 0, 0.002, 0.004 } },
        // The edge slack of 1e-9 is absolute: a grid far finer than it would run on for
        // ever, so it is not drawn.
        { "tiny", 0, 4e-300, 2e-300, {} },
        // Nothing for an axis whose step cannot divide it.
        { "step 0", -12, 6, 0, {} },
        { "negative step", -12, 6, -6, {} },
        { "NaN step", -12, 6, kNaN, {} },
        { "infinite step", -12, 6, kInf, {} },
        { "NaN range", kNaN, 6, 6, {} },
        { "infinite range", -kInf, kInf, 6, {} },
        { "denser than a grid can be", 0, 1, 1e-12, {} },
        { "step below the resolution of lo", 1e20, 1e20 + 10, 1, {} },
        { "hi below lo", 6, -12, 6, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectValues (gridValues (c.lo, c.hi, c.step), c.want);
    }
}

TEST (AxisTicks, OnMultiplesFromTheOrigin)
{
    struct Case { const char* what; double lo, hi, step, origin; std::vector<double> want; };
    const Case cases[] = {
        { "origin 0", -3, 7, 2.5, 0, { -2.5, 0, 2.5, 5 } },
        { "lo on a tick", 0, 10, 5, 0, { 0, 5, 10 } },
        { "lo a hair past a tick", 1e-10, 10, 5, 0, { 0, 5, 10 } },
        { "shifted origin", 0, 10, 4, 1, { 1, 5, 9 } },
        { "step 0", 0, 10, 0, 0, {} },
        { "negative step", 0, 10, -1, 0, {} },
        { "NaN origin", 0, 10, 1, kNaN, {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        expectValues (axisTicks (c.lo, c.hi, c.step, c.origin), c.want);
    }
}

// The fewest decimals that write every tick of an axis exactly, from its step and origin.
TEST (ExactDecimals, OfStepsAndOrigins)
{
    struct Case { double step, origin; int decimals; };
    const Case cases[] = {
        { 1, 0, 0 }, { 6, 0, 0 }, { 200, -1200, 0 }, { 0.5, 0, 1 }, { 0.1, 0, 1 }, { 0.3, 0, 1 },
        { 0.25, 0, 2 }, { 0.05, 0, 2 }, { 0.75, 0, 2 }, { 0.125, 0, 3 }, { 0.002, 0, 3 }, { 0.0005, 0, 4 },
        { 0.12, 7, 2 },    // IMD sidebands every 120 Hz from 7 kHz, in kHz
        { 0.12, 7.03, 2 },
        { 1, 0.5, 1 },     // a whole step from a half
        { 0.00001, 0, -1 }, { 1.0 / 3, 0, -1 }, { 1, 1.0 / 3, -1 },
        { std::numeric_limits<double>::quiet_NaN(), 0, -1 }, { 1, std::numeric_limits<double>::infinity(), -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (exactDecimals (c.step, c.origin), c.decimals) << c.step << " from " << c.origin;
}

// Axis labels as a table of steps and ranges: a format keeps its decimals while they read every
// tick exactly and takes as many more as the step needs otherwise.
TEST (AxisLabels, ReadEveryTickExactly)
{
    struct Case
    {
        const char* axis;
        double lo, hi, step, origin;
        int formatDecimals;            // the format's own decimals
        std::vector<const char*> labels;
    };
    const Case cases[] = {
        { "IR, 0.5 s", 0, 2, 0.5, 0, 1, { "0.0", "0.5", "1.0", "1.5", "2.0" } },
        { "IR, 0.25 s", 0, 1, 0.25, 0, 1, { "0.00", "0.25", "0.50", "0.75", "1.00" } },
        { "dynamics, 6 dB", -12, 6, 6, 0, 0, { "\xe2\x88\x92" "12", "\xe2\x88\x92" "6", "0", "6" } },
        { "scope transfer, full scale 1", -1, 1, 0.5, 0, 2, { "\xe2\x88\x92" "1.00", "\xe2\x88\x92" "0.50", "0.00", "0.50", "1.00" } },
        { "scope transfer, full scale 0.25", -0.25, 0.25, 0.125, 0, 2,
          { "\xe2\x88\x92" "0.250", "\xe2\x88\x92" "0.125", "0.000", "0.125", "0.250" } },
        { "performance, 0.002 %", 0, 0.006, 0.002, 0, 2, { "0.000", "0.002", "0.004", "0.006" } },
        { "IMD spectrum, kHz", 6.8, 7.2, 0.12, 7, 2, { "6.88", "7.00", "7.12" } },
        { "sidebands every 62.5 Hz, kHz", 6.8, 7.0, 0.125, 7, 2, { "6.875", "7.000" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.axis);
        const int decimals = labelDecimalsAtLeast (c.formatDecimals, c.step, c.origin);
        std::vector<juce::String> got;
        for (double v : axisTicks (c.lo, c.hi, c.step, c.origin))
            got.push_back (num (v, decimals));
        ASSERT_EQ (got.size(), c.labels.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_EQ (got[i], juce::String::fromUTF8 (c.labels[i]));
    }
}

// The y labels of a linear grid: the whole, tenth and hundredth rule wherever it is exact.
TEST (LabelDecimals, FollowTheStep)
{
    struct Case { double step; int decimals; };
    const Case cases[] = { { 1, 0 }, { 12, 0 }, { 200, 0 }, { 0.5, 1 }, { 2.5, 1 }, { 0.1, 1 },
                           { 0.05, 2 }, { 1.25, 2 }, { 0.75, 2 }, { 0.125, 3 }, { 0.002, 3 }, { 1.0 / 3, 2 } };
    for (const auto& c : cases)
        EXPECT_EQ (labelDecimals (c.step), c.decimals) << c.step;
    EXPECT_EQ (labelDecimals (1, 0.5), 1); // a whole step from a half-way bottom
}

TEST (FrequencyGrid, MajorLinesAreTheLabelledOnes)
{
    int inner = 0, major = 0;
    for (double f : kGridF)
        if (f > 20 && f < 20000)
        {
            ++inner;
            major += isMajorGridFrequency (f) ? 1 : 0;
        }
    EXPECT_EQ (inner, 26);
    EXPECT_EQ (major, 8);
    for (const auto& label : kLabF)
        EXPECT_TRUE (isMajorGridFrequency (label.f)) << label.text;
    EXPECT_FALSE (isMajorGridFrequency (20));
    EXPECT_FALSE (isMajorGridFrequency (3000));
}

} // namespace
} // namespace kelvo::ui
