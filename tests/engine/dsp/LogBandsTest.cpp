#include "LogBands.h"

#include "BinPower.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>

using namespace kelvo;

namespace
{
    constexpr double kRate = 48000.0;
    constexpr int kPoints = 800;

    /** Band of frequency f: its position on the log axis from 20 Hz to fs/2, in bands. */
    int bandOf (double f, double fs = kRate)
    {
        return std::min (kPoints - 1, (int) (std::log (f / 20.0) / std::log (0.5 * fs / 20.0) * kPoints));
    }

    /** A bin value whose one-sided power |X|^2 / N^2 * 2 is `power`. */
    std::complex<double> binWithPower (double power, int n)
    {
        return std::sqrt (power / 2.0) * (double) n;
    }
}

TEST (LogSpectrum, BandCentresAreGeometricFrom20HzToNyquist)
{
    std::vector<double> f, level;
    detail::logSpectrum (std::vector<std::complex<double>> (1024), 1024, kRate, 1.0, f, level, kPoints);
    ASSERT_EQ (f.size(), (size_t) kPoints);
    ASSERT_EQ (level.size(), (size_t) kPoints);
    const double step = std::pow (1200.0, 1.0 / kPoints); // (24000 / 20)^(1/800)
    EXPECT_NEAR (f.front(), 20.0 * std::sqrt (step), 1e-9);
    EXPECT_NEAR (f.back(), 24000.0 / std::sqrt (step), 1e-7);
    for (size_t i = 1; i < f.size(); ++i)
        ASSERT_NEAR (f[i] / f[i - 1], step, 1e-12);
    for (double v : level)
        ASSERT_EQ (v, -300.0); // an empty spectrum
}

TEST (LogSpectrum, GapsBetweenBinsAreInterpolatedAndTheEdgesStayEmpty)
{
    // N = 1024 at 48 kHz: bins every 46.875 Hz, far wider than the bands at the low end.
    // Bin 1 at 0 dB and bin 3 at -20 dB; every other bin empty.
    const int n = 1024;
    std::vector<std::complex<double>> x ((size_t) n);
    x[1] = binWithPower (1.0, n);
    x[3] = binWithPower (0.01, n);
    std::vector<double> f, level;
    detail::logSpectrum (x, n, kRate, 1.0, f, level, kPoints);

    const int b1 = bandOf (46.875), b3 = bandOf (3 * 46.875);
    ASSERT_GT (b1, 1);
    ASSERT_LT (b3, kPoints - 1);
    for (int i = 0; i < b1; ++i)
        ASSERT_EQ (level[(size_t) i], -300.0) << "band " << i << " lies below the lowest bin";
    EXPECT_NEAR (level[(size_t) b1], 0.0, 1e-12);
    EXPECT_NEAR (level[(size_t) b3], -20.0, 1e-12);
    // A straight line between the two filled bands, across the empty band of bin 2.
    for (int i = b1 + 1; i < b3; ++i)
        ASSERT_NEAR (level[(size_t) i], -20.0 * (i - b1) / (b3 - b1), 1e-9) << "band " << i;
    for (int i = b3 + 1; i < kPoints; ++i)
        ASSERT_EQ (level[(size_t) i], -300.0) << "band " << i << " lies above the last filled band";
}

TEST (LogSpectrum, BandsHoldTheirPeakBin)
{
    // At N = 65536 a band near 22 kHz spans several bins: the band shows the strongest.
    const int n = 65536;
    std::vector<std::complex<double>> x ((size_t) n);
    const int k = 30000;
    ASSERT_EQ (bandOf (k * kRate / n), bandOf ((k + 1) * kRate / n));
    x[(size_t) k] = binWithPower (0.1, n);       // -10 dB
    x[(size_t) k + 1] = binWithPower (0.5, n);   // -3.01 dB
    std::vector<double> f, level;
    detail::logSpectrum (x, n, kRate, 1.0, f, level, kPoints);
    EXPECT_NEAR (level[(size_t) bandOf (k * kRate / n)], 10.0 * std::log10 (0.5), 1e-12);
}

TEST (LogSpectrum, ReferenceAndSizeEdges)
{
    std::vector<double> f, level;
    const int n = 1024;
    std::vector<std::complex<double>> x ((size_t) n);
    x[100] = binWithPower (1e-300, n);

    // A silent reference is taken as 1e-300: levels stay finite.
    detail::logSpectrum (x, n, kRate, 0.0, f, level, kPoints);
    EXPECT_NEAR (level[(size_t) bandOf (100 * kRate / n)], 0.0, 1e-9);
    for (double v : level)
        ASSERT_TRUE (std::isfinite (v));

    // Fewer than four points: no bins are read.
    x.assign (2, binWithPower (1.0, 2));
    detail::logSpectrum (x, 2, kRate, 1.0, f, level, 16);
    ASSERT_EQ (level.size(), 16u);
    for (double v : level)
        ASSERT_EQ (v, -300.0);

    // The outputs are replaced, not appended to.
    detail::logSpectrum (x, 2, kRate, 1.0, f, level, 5);
    EXPECT_EQ (f.size(), 5u);
    EXPECT_EQ (level.size(), 5u);
}

TEST (LogSpectrum, EachBinLandsInTheBandOfItsOwnRateSizeAndBandCount)
{
    // The band of each bin depends on the frame size, the rate and the number of bands, and is
    // worked out once per combination: frames of one combination analysed among others, and
    // again after more combinations than are kept, still put bin 100 where its own axis says.
    struct Case { int n; double fs; int points; };
    const Case cases[] = {
        { 1024, 48000.0, 800 }, { 1024, 44100.0, 800 }, { 1024, 48000.0, 400 }, { 2048, 48000.0, 800 },
        { 4096, 96000.0, 800 }, { 4096, 96000.0, 100 }, { 512, 48000.0, 800 }, { 512, 32000.0, 800 },
        { 8192, 48000.0, 800 }, { 1024, 88200.0, 800 },
    };
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& c : cases)
        {
            std::vector<std::complex<double>> x ((size_t) c.n);
            x[100] = binWithPower (1.0, c.n);
            std::vector<double> f, level;
            detail::logSpectrum (x, c.n, c.fs, 1.0, f, level, c.points);

            const double hz = 100.0 * c.fs / c.n;
            const int expected = std::min (c.points - 1, (int) (std::log (hz / 20.0) / std::log (0.5 * c.fs / 20.0) * c.points));
            int peak = 0;
            for (int i = 1; i < c.points; ++i)
                if (level[(size_t) i] > level[(size_t) peak])
                    peak = i;
            EXPECT_EQ (peak, expected) << c.n << " points at " << c.fs << " Hz, " << c.points << " bands, pass " << pass;
            EXPECT_NEAR (level[(size_t) expected], 0.0, 1e-12);
        }
}

TEST (LogSpectrum, ABandReadsItsLoudestBinAsEveryBinOfASpectrumReads)
{
    // Each band takes the level of its loudest bin, 10 log10(power + 1e-30), to the last bit,
    // however many bins share it, however quiet they are and when some are not a number.
    const int n = 4096;
    const double nn = (double) n * (double) n;
    std::vector<std::complex<double>> x ((size_t) n);
    uint32_t seed = 12345;
    auto next = [&seed] { seed = seed * 1664525u + 1013904223u; return (double) (seed >> 8) / 16777216.0; };
    for (int k = 1; k < n / 2; ++k)
    {
        const double u = next();
        if (u < 0.05)
            x[(size_t) k] = std::complex<double> (std::numeric_limits<double>::quiet_NaN(), 0.0);
        else if (u > 0.1) // the rest stays empty
            x[(size_t) k] = binWithPower (std::pow (10.0, -45.0 * next()), n); // 0 ... -450 dB
    }

    std::vector<double> f, level;
    detail::logSpectrum (x, n, kRate, 1.0, f, level, kPoints);

    // Where each bin lands: the band a lone bin lights up.
    std::vector<double> loudest ((size_t) kPoints, -std::numeric_limits<double>::infinity());
    for (int k = 1; k < n / 2; ++k)
    {
        std::vector<std::complex<double>> lone ((size_t) n);
        lone[(size_t) k] = binWithPower (1.0, n);
        std::vector<double> lf, ll;
        detail::logSpectrum (lone, n, kRate, 1.0, lf, ll, kPoints);
        const auto band = (size_t) (std::max_element (ll.begin(), ll.end()) - ll.begin());
        if (ll[band] < -299.0)
            continue; // below 20 Hz: in no band
        const double p = detail::magnitudeSquared (x[(size_t) k]) / nn * 2.0 / 1.0;
        const double db = 10.0 * std::log10 (p + 1e-30);
        if (! std::isnan (db))
            loudest[band] = std::max (loudest[band], db);
    }

    int compared = 0;
    for (size_t b = 0; b < (size_t) kPoints; ++b)
        if (loudest[b] > -299.0) // a band at or below silence is filled in from its neighbours
        {
            ASSERT_EQ (level[b], loudest[b]) << "band " << b;
            ++compared;
        }
    EXPECT_GT (compared, 300);
}
