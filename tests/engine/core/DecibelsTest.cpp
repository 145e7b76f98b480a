// Levels in dB: the named silences and levels, what silence, tiny, plain, broken and infinite
// ratios read, and that each helper gives, bit for bit, what the expression it replaced gave.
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

TEST (Decibels, TheLevelsOfTheirOwnMeaningKeepTheirValuesAndTheirPlaces)
{
    // The values the documents, the result readers and the plots have always used.
    EXPECT_EQ (kSilentReference, 1e-300);
    EXPECT_EQ (kNoLimitDb, -300.0);
    EXPECT_EQ (kLowestDecayShownDb, -100.0);

    // A limit that holds nothing back is written as a level and never drawn: below the
    // quietest level the window shows, above every gap.
    EXPECT_FALSE (notMeasured (kNoLimitDb));
    EXPECT_LT (kNoLimitDb, kLowestShownDb);

    // A decay is drawn down to a level the window shows, and every decay of something (it
    // starts at 0 dB) starts above it.
    EXPECT_GT (kLowestDecayShownDb, kLowestShownDb);
    EXPECT_LT (kLowestDecayShownDb, 0.0);

    // The silent reference moves no energy that a sample can hold, not even the least: a
    // float's smallest subnormal squared, about 2e-90.
    const double smallestSampleEnergy = (double) std::numeric_limits<float>::denorm_min()
                                        * (double) std::numeric_limits<float>::denorm_min();
    EXPECT_EQ (smallestSampleEnergy + kSilentReference, smallestSampleEnergy);
}

TEST (Decibels, AnEnergyRelativeToAReference)
{
    struct Case { const char* what; double energy, reference, want; };
    const Case cases[] = {
        { "equal",                            2.0,     2.0,     0.0 },
        { "a tenth",                          0.1,     1.0,     10.0 * std::log10 (0.1) },
        { "a hundred times",                  300.0,   3.0,     20.0 },
        { "silence over silence",             0.0,     0.0,     0.0 },
        { "silence over a silent reference",  0.0,     1e-300,  0.0 },
        { "a product 200 dB down",            1e-22,   0.01,    -200.0 },
        // Not floored at the silent ratio: a window whose output lies 340 dB above its input
        // reads all of it, where energyDb() would stop at -300 dB.
        { "far below the silent ratio",       1.0,     1e34,    -340.0 },
        { "far above",                        1e34,    1.0,     340.0 },
        { "something over silence",           1e-250,  0.0,     500.0 },
        { "silence over something",           0.0,     1e-250,  -500.0 },
        { "negative energy reads as silence", -1.0,    1.0,     -3000.0 },
        { "infinite energy",                  kInf,    1.0,     kInf },
        { "over an infinite reference",       1.0,     kInf,    -kInf },
        { "energy not a number",              kNaN,    1.0,     kNaN },
        { "reference not a number",           1.0,     kNaN,    kNaN },
    };
    for (const auto& c : cases)
    {
        const double got = energyRelativeDb (c.energy, c.reference);
        if (std::isnan (c.want))
            EXPECT_TRUE (std::isnan (got)) << c.what << ": " << got;
        else if (std::isinf (c.want))
            EXPECT_EQ (got, c.want) << c.what;
        else
            EXPECT_NEAR (got, c.want, 1e-9 * std::max (1.0, std::abs (c.want))) << c.what; // the logarithm's rounding
    }
}

TEST (Decibels, AnEnergyRelativeToAReferenceIsWhatTheExpressionsItReplacedGave)
{
    // Three forms were written by hand: a gain change of two window energies that each start
    // from 1e-300, and a product's or a sideband's excess over a fundamental or carrier read
    // no smaller than 1e-300. Each is the helper's value bit for bit wherever the energy
    // holds at least 1e-300 (a window's energy always does, a listed product's too).
    const auto all = ratioSweep();
    std::vector<double> references;
    for (size_t i = 0; i < all.size(); i += 37)
        references.push_back (all[i]);
    for (double e : all)
        for (double r : references)
        {
            if (! (e >= 0.0 && r >= 0.0))
                continue; // energies are sums of squares
            const double windows = 10.0 * std::log10 ((e + 1e-300) / (r + 1e-300));
            const double helperOnWindows = energyRelativeDb (e + kSilentReference, r + kSilentReference);
            ASSERT_EQ (bitsOf (helperOnWindows), bitsOf (windows)) << e << " re " << r;
            if (e >= 1e-300)
            {
                const double excess = 10.0 * std::log10 (e / std::max (1e-300, r));
                ASSERT_EQ (bitsOf (energyRelativeDb (e, r)), bitsOf (excess)) << e << " re " << r;
            }
        }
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
