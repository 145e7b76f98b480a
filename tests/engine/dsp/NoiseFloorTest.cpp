// The noise floor read from bins of noise: the mean power per bin, from their median.
#include "NoiseFloor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace kelvo;

TEST (NoiseFloor, MedianOverLn2)
{
    const double ln2 = std::log (2.0);
    struct Case { const char* what; std::vector<double> powers; double floor; };
    const Case cases[] = {
        { "no bins", {}, 0.0 },
        { "one bin", { 3.0 }, 3.0 / ln2 },
        { "odd count, unsorted", { 5.0, 1.0, 3.0 }, 3.0 / ln2 },
        { "even count: the upper middle", { 4.0, 1.0, 3.0, 2.0 }, 3.0 / ln2 },
        { "a spur does not move it", { 1.0, 1.0, 1e12, 1.0, 1.0 }, 1.0 / ln2 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (detail::noiseFloor (c.powers), c.floor, 1e-15 * c.floor) << c.what;
}

TEST (NoiseFloor, ReadsTheMeanOfExponentialNoiseDespiteSpurs)
{
    // Bins of white noise have exponentially distributed powers; their mean is the floor.
    // The median of 100001 draws lies within about 0.5 % (one standard deviation) of the
    // mean times ln 2; 2 % is four of them. A hundred spurs a million times stronger move
    // the median by about 0.1 %.
    constexpr double kMean = 1e-9;
    std::mt19937_64 random (7);
    std::exponential_distribution<double> exponential (1.0 / kMean);
    std::vector<double> powers (100001);
    for (auto& p : powers)
        p = exponential (random);
    EXPECT_NEAR (detail::noiseFloor (powers), kMean, 0.02 * kMean);

    for (int i = 0; i < 100; ++i)
        powers[(size_t) i * 1000] = 1e6 * kMean;
    EXPECT_NEAR (detail::noiseFloor (powers), kMean, 0.02 * kMean);
}
