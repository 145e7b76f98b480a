#include "Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace kelvo;

namespace
{
    double largestMagnitude (const std::vector<double>& x)
    {
        double m = 0.0;
        for (double v : x)
            m = std::max (m, std::abs (v));
        return m;
    }
}

TEST (Sweep, SynchronisedRateAndLength)
{
    // h = ln 1000 = 6.907755; 4 s * 20 Hz / h = 11.58 rounds to 12, so L = 12 / 20 Hz.
    const auto s = makeSweep (20.0, 20000.0, 4.0, 48000.0, 0.5, 0.0, 0.0);
    EXPECT_EQ (s.f0, 20.0);
    EXPECT_EQ (s.f1, 20000.0);
    EXPECT_EQ (s.fs, 48000.0);
    EXPECT_EQ (s.amplitude, 0.5);
    EXPECT_NEAR (s.rate, 0.6, 1e-15);
    EXPECT_NEAR (s.f0 * s.rate, 12.0, 1e-12);
    EXPECT_NEAR (s.duration, 0.6 * std::log (1000.0), 1e-12); // 4.144653 s
    EXPECT_NEAR (s.duration, 4.144653, 1e-6);
    EXPECT_EQ (s.signal.size(), 198944u); // ceil(4.144653 s * 48000)
    EXPECT_EQ (s.window.size(), 198944u);
}

TEST (Sweep, PhaseFollowsTheExponentialLaw)
{
    // The phase runs through f0 L (e^(T/L) - 1) = 12 * 999 = 11988 cycles: two zero crossings
    // per cycle.
    const auto s = makeSweep (20.0, 20000.0, 4.0, 48000.0, 0.5, 0.0, 0.0);
    int crossings = 0;
    for (size_t i = 1; i < s.signal.size(); ++i)
        crossings += (s.signal[i - 1] < 0.0) != (s.signal[i] < 0.0);
    EXPECT_NEAR (crossings, 2 * 11988, 2);
    EXPECT_NEAR (largestMagnitude (s.signal), 0.5, 1e-4);

    // Near t = L ln 10 the instantaneous frequency is 200 Hz: count cycles over 0.1 s there.
    const double t = 0.6 * std::log (10.0);
    const auto from = (size_t) ((t - 0.05) * 48000.0), to = (size_t) ((t + 0.05) * 48000.0);
    int local = 0;
    for (size_t i = from + 1; i < to; ++i)
        local += (s.signal[i - 1] < 0.0) && (s.signal[i] >= 0.0);
    // Expected cycles: f0 L (e^((t+0.05)/L) - e^((t-0.05)/L)) = 12 * 10 * 2 sinh(0.05/0.6) = 20.02
    EXPECT_NEAR (local, 20, 1);
}

TEST (Sweep, FadesAreRaisedCosinesBetweenTheirFrequencies)
{
    const double fs = 48000.0;
    const auto s = makeSweep (20.0, 20000.0, 4.0, fs, 1.0, 40.0, 10000.0);
    const double tIn = 0.6 * std::log (2.0);      // where the sweep passes 40 Hz
    const double tOut = 0.6 * std::log (500.0);   // where it passes 10 kHz
    const double span = s.duration - tOut;

    EXPECT_EQ (s.window[0], 0.0);
    // Half-way through each ramp a raised cosine is at one half.
    EXPECT_NEAR (s.window[(size_t) std::lround (0.5 * tIn * fs)], 0.5, 1e-3);
    EXPECT_NEAR (s.window[(size_t) std::lround ((tOut + 0.5 * span) * fs)], 0.5, 1e-3);
    EXPECT_EQ (s.window[(size_t) (tIn * fs) + 2], 1.0);
    EXPECT_EQ (s.window[(size_t) (tOut * fs) - 2], 1.0);
    EXPECT_LT (s.window.back(), 1e-6);

    for (size_t i = 1; i < (size_t) (tIn * fs); ++i)
        ASSERT_GT (s.window[i], s.window[i - 1]) << i;
    for (size_t i = (size_t) (tOut * fs) + 2; i < s.window.size(); ++i)
        ASSERT_LT (s.window[i], s.window[i - 1]) << i;
    for (size_t i = 0; i < s.signal.size(); ++i)
        ASSERT_LE (std::abs (s.signal[i]), s.window[i]) << i;
}

TEST (Sweep, FadeFrequenciesOutsideTheSweepLeaveNoFade)
{
    struct Case { double fadeIn, fadeOut; };
    const Case cases[] = { { 0.0, 0.0 }, { 20.0, 20000.0 }, { 10.0, 30000.0 }, { -5.0, 20.0 } };
    for (const auto& c : cases)
    {
        const auto s = makeSweep (20.0, 20000.0, 1.0, 48000.0, 0.25, c.fadeIn, c.fadeOut);
        ASSERT_FALSE (s.window.empty());
        for (double w : s.window)
            ASSERT_EQ (w, 1.0) << "fades " << c.fadeIn << ", " << c.fadeOut;
    }
}

// The expected material is built here from the standard library's own generator chain: its
// normal distribution (libstdc++) uses the same two-draw uniforms and polar method, but hands
// out each pair in the other order, so pairs are swapped back. The clicks are placed at the
// four quarter-second marks explicitly.
TEST (Material, SequenceLengthPeakAndClicks)
{
    const double fs = 48000.0;
    const auto x = detail::material (fs, 1.0, 13, 0.5);
    ASSERT_EQ (x.size(), 48000u);

    std::mt19937 twister (13);
    std::normal_distribution<double> normal;
    std::vector<double> w (x.size());
    for (size_t j = 0; j + 1 < w.size(); j += 2)
    {
        w[j + 1] = normal (twister);
        w[j] = normal (twister);
    }

    std::vector<double> expected (x.size());
    double p0 = 0, p1 = 0, p2 = 0;
    for (size_t j = 0; j < x.size(); ++j)
    {
        p0 = 0.99765 * p0 + 0.099046 * w[j];
        p1 = 0.963 * p1 + 0.2965164 * w[j];
        p2 = 0.57 * p2 + 1.0526913 * w[j];
        const double pink = 0.1848 * w[j] + ((p1 + p0) + p2);
        expected[j] = 0.15 * pink + 0.3 * std::sin (2.0 * M_PI * 220.0 * (double) j / fs);
    }
    for (size_t start : { 0u, 12000u, 24000u, 36000u })
        for (size_t k = 0; k < 64; ++k)
            expected[start + k] += 0.6 * std::exp (-(double) k / 12.0);
    const double scale = 0.5 / largestMagnitude (expected);

    for (size_t j = 0; j < x.size(); ++j)
        ASSERT_NEAR (x[j], expected[j] * scale, 1e-12) << "sample " << j;

    // Scaled so that the largest magnitude is the peak, to within one rounding of the product.
    const double peak = largestMagnitude (x);
    EXPECT_LE (std::abs (peak - 0.5), std::nextafter (0.5, 1.0) - 0.5) << peak;
}

TEST (Material, DeterministicPerSeedAndSizedByRate)
{
    EXPECT_EQ (detail::material (48000.0, 1.0, 13, 0.5), detail::material (48000.0, 1.0, 13, 0.5));
    EXPECT_NE (detail::material (48000.0, 1.0, 13, 0.5), detail::material (48000.0, 1.0, 14, 0.5));

    struct Case { double fs, seconds; size_t length; };
    const Case cases[] = { { 44100.0, 0.5, 22050 }, { 96000.0, 0.01, 960 }, { 48000.0, 0.0, 0 }, { 48000.0, -1.0, 0 } };
    for (const auto& c : cases)
        EXPECT_EQ (detail::material (c.fs, c.seconds, 1, 0.25).size(), c.length) << c.fs << " " << c.seconds;

    // Every seed peaks at its peak argument, to one ulp.
    for (uint32_t seed : { 1u, 2u, 3u, 5u, 7u, 9u, 21u })
    {
        const double peak = largestMagnitude (detail::material (48000.0, 0.25, seed, 0.5));
        EXPECT_LE (std::abs (peak - 0.5), std::nextafter (0.5, 1.0) - 0.5) << "seed " << seed;
    }
}
