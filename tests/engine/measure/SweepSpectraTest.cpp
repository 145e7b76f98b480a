#include "SweepSpectra.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

using namespace kelvo;

TEST (SweepSpectra, KeptBinsReadAsTheWholeSpectrum)
{
    // A spectrum of a real signal (bins above n/2 the conjugates of those below), kept only at
    // the bins that readings at a set of frequencies take: each reading, bounded or not, and
    // each interpolated magnitude is the whole spectrum's, worked out here from its bins
    // (linear interpolation between the two around the frequency; 0 where a bounded reading
    // reaches n/2).
    const size_t n = 1024;
    const double fs = 48000.0;
    std::mt19937 random (3);
    std::normal_distribution<double> normal;
    std::vector<std::complex<double>> whole (n);
    for (size_t k = 0; k <= n / 2; ++k)
        whole[k] = { normal (random), k == 0 || k == n / 2 ? 0.0 : normal (random) };
    for (size_t k = 1; k < n / 2; ++k)
        whole[n - k] = std::conj (whole[k]);

    std::vector<double> at;
    std::uniform_real_distribution<double> anywhere (0.0, 0.999 * fs);
    for (int i = 0; i < 300; ++i)
        at.push_back (anywhere (random));
    at.push_back (0.5 * fs); // on the bin at n/2
    at.push_back (0.0);

    detail::SpectrumBins kept (n, detail::binsReadAt (n, fs, at));
    EXPECT_LT (kept.bins().size(), 2 * at.size() + 1);
    for (size_t i = 0; i < kept.bins().size(); ++i)
    {
        ASSERT_LE (kept.bins()[i], n / 2);
        kept.values()[i] = whole[kept.bins()[i]];
    }

    for (double g : at)
    {
        const double x = g * (double) n / fs;
        const auto m = (size_t) std::trunc (x);
        const double r = x - std::trunc (x);
        const auto interpolated = (1.0 - r) * whole[m] + r * whole[m + 1];
        const bool inLowerHalf = (double) m + 1.0 < (double) n / 2.0;
        EXPECT_EQ (detail::spectrumAt (kept, g, fs, false), interpolated) << g;
        EXPECT_EQ (detail::spectrumAt (kept, g, fs), inLowerHalf ? interpolated : 0.0) << g;
        const double magnitude = (1.0 - r) * std::abs (whole[m]) + r * std::abs (whole[m + 1]);
        EXPECT_EQ (detail::magnitudeAt (kept, g, fs), inLowerHalf ? magnitude : 0.0) << g;
    }

    // A bin nobody planned to read is no number: a reading that was not planned shows.
    size_t missing = 1;
    while (std::binary_search (kept.bins().begin(), kept.bins().end(), (uint32_t) missing))
        ++missing;
    EXPECT_TRUE (std::isnan (kept[missing].real()));
}
