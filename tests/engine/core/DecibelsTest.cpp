// Levels in dB: the named silences, what silence, tiny, plain, broken and infinite ratios read,
// and that each helper gives, bit for bit, what the expression it replaced gave.
#include "Decibels.h"
#include "NotMeasured.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace kelvo;

namespace
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();

    uint64_t bitsOf (double v)
    {
        uint64_t b = 0;
        std::memcpy (&b, &v, sizeof b);
        return b;
    }

    /** Ratios from below the smallest normal double to far above 1: every decade in small
        steps, the neighbours of the silent ratio and of 1, zero, negatives and the largest. */
    std::vector<double> ratioSweep()
    {
        std::vector<double> v;
        for (int e = -320; e <= 300; ++e)
            for (double m : { 1.0, 1.0000000000000002, 1.2345678901234567, 2.0, 3.1622776601683795, 7.0, 9.999999999999998 })
                v.push_back (m * std::pow (10.0, e));
        for (double centre : { 1e-30, 1.0, 1e-15, 1e-14 })
        {
            double up = centre, down = centre;
            for (int i = 0; i < 64; ++i)
            {
                v.push_back (up = std::nextafter (up, kInf));
                v.push_back (down = std::nextafter (down, 0.0));
            }
        }
        for (double x : { 0.0, -0.0, std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                          std::numeric_limits<double>::max(), -1e-40, -1e-30, -0.5, -1.0, -1e300 })
            v.push_back (x);
        return v;
    }
}

TEST (Decibels, TheNamedLevelsAreTheLogarithmsOfTheSilentRatio)
{
    EXPECT_EQ (kSilentRatio, 1e-30);
    EXPECT_EQ (kSilentAmplitudeDb, -600.0);
    EXPECT_EQ (kSilentPowerDb, -300.0);
    EXPECT_EQ (kSilentAmplitudeDb, 20.0 * std::log10 (kSilentRatio)); // exactly, not just nearly
    EXPECT_EQ (kSilentPowerDb, 10.0 * std::log10 (kSilentRatio));
    EXPECT_EQ (kLowestShownDb, -200.0);

    // Each silence is a level, not a gap, and lies below what the window draws.
    for (double level : { kSilentAmplitudeDb, kSilentPowerDb, kLowestShownDb })
        EXPECT_FALSE (notMeasured (level)) << level;
    EXPECT_LT (kSilentPowerDb, kLowestShownDb);
}

TEST (Decibels, WhatEachHelperReads)
{
    struct Case { const char* what; double x; double amplitude, energy, power; };
    const Case cases[] = {
        // what                    x       amplitudeDb              energyDb            powerDb
        { "silence",               0.0,    -600.0,                  -300.0,             -300.0 },
        { "negative zero",         -0.0,   -600.0,                  -300.0,             -300.0 },
        { "below the silent ratio", 1e-40, -600.0,                  -300.0,             10.0 * std::log10 (1e-40 + 1e-30) },
        { "the silent ratio",      1e-30,  -600.0,                  -300.0,             10.0 * std::log10 (2e-30) },
        { "unity",                 1.0,    0.0,                     0.0,                0.0 },
        { "ten",                   10.0,   20.0,                    10.0,               10.0 },
        { "a half",                0.5,    20.0 * std::log10 (0.5), 10.0 * std::log10 (0.5), 10.0 * std::log10 (0.5) },
        { "a negative ratio",      -0.5,   -600.0,                  -300.0,             kNaN },
        { "minus infinity",        -kInf,  -600.0,                  -300.0,             kNaN },
        { "infinity",              kInf,   kInf,                    kInf,               kInf },
        { "not a number",          kNaN,   kNaN,                    kNaN,               kNaN },
    };
    auto same = [] (double got, double want) { return std::isnan (want) ? std::isnan (got) : got == want; };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (same (amplitudeDb (c.x), c.amplitude)) << c.what << ": " << amplitudeDb (c.x);
        EXPECT_TRUE (same (energyDb (c.x), c.energy)) << c.what << ": " << energyDb (c.x);
        EXPECT_TRUE (same (powerDb (c.x), c.power)) << c.what << ": " << powerDb (c.x);
    }

    // 10^-3 of a power is exactly -30 dB only up to the added silent ratio, which is far
    // below the last digit: the reading is the plain logarithm.
    EXPECT_NEAR (powerDb (1e-3), -30.0, 1e-12);
}

TEST (Decibels, EachHelperGivesWhatTheExpressionItReplacedGave)
{
    for (double x : ratioSweep())
    {
        // The engine's floored form (NaN stays NaN), the one that took max(1e-30, x) first, and
        // the spectra's sum.
        const double flooredAmplitude = 20.0 * std::log10 (x < 1e-30 ? 1e-30 : x);
        const double maxAmplitude = 20.0 * std::log10 (std::max (1e-30, x));
        const double flooredEnergy = 10.0 * std::log10 (x < 1e-30 ? 1e-30 : x);
        const double summedPower = 10.0 * std::log10 (x + 1e-30);

        ASSERT_EQ (bitsOf (amplitudeDb (x)), bitsOf (flooredAmplitude)) << x;
        ASSERT_EQ (bitsOf (amplitudeDb (x)), bitsOf (maxAmplitude)) << x;
        ASSERT_EQ (bitsOf (energyDb (x)), bitsOf (flooredEnergy)) << x;
        if (! std::isnan (summedPower))
            ASSERT_EQ (bitsOf (powerDb (x)), bitsOf (summedPower)) << x;
        else
            ASSERT_TRUE (std::isnan (powerDb (x))) << x;
    }

    // Only NaN tells the two amplitude forms apart: max(1e-30, NaN) is 1e-30, silence, where
    // the helper keeps the NaN, so a broken signal never reads as a quiet one.
    EXPECT_EQ (20.0 * std::log10 (std::max (1e-30, kNaN)), -600.0);
    EXPECT_TRUE (std::isnan (amplitudeDb (kNaN)));
}
