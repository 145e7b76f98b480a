#include "WindowedSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>

using namespace kelvo;

namespace
{
    constexpr double kPi = 3.14159265358979323846;

    /** The spectrum of a unit impulse at `at` samples (fractional allowed) from time zero:
        e^(-i 2 pi k at / n) at signed bin k. */
    std::complex<double> impulseBin (int j, int n, double at)
    {
        const double k = j <= n / 2 ? j : j - n;
        return std::polar (1.0, -2.0 * kPi * k * at / n);
    }

    std::vector<double> impulseAt (size_t length, size_t where, double value = 1.0)
    {
        std::vector<double> x (length, 0.0);
        x[where] = value;
        return x;
    }
}

TEST (SegmentSpectrum, DelayIsRemovedWholeAndFractional)
{
    const double fs = 48000.0;
    const int nfft = 4096;
    struct Case { double t0Samples; double expectedAt; };
    // The impulse sits at sample 1000; t0 names where the segment's time zero is.
    const Case cases[] = {
        { 1000.0, 0.0 },    // exactly at t0: a flat spectrum
        { 1000.25, -0.25 }, // t0 a quarter sample later: the impulse lies before it
        { 999.6, 0.4 },     // rounds to 1000; the impulse lies 0.4 samples after t0
    };
    const auto response = impulseAt (8000, 1000);
    for (const auto& c : cases)
    {
        const auto s = detail::segmentSpectrum (response, c.t0Samples / fs, 0.01, 0.05, nfft, fs);
        ASSERT_EQ (s.size(), (size_t) nfft);
        double worst = 0.0;
        for (int j = 0; j < nfft; ++j)
            worst = std::max (worst, std::abs (s[(size_t) j] - impulseBin (j, nfft, c.expectedAt)));
        EXPECT_LT (worst, 1e-12) << "t0 at sample " << c.t0Samples;
    }
}

TEST (SegmentSpectrum, TimesBeforeTheStartWrapToTheEnd)
{
    // A circular response: its last sample stands for time -1.
    const double fs = 48000.0;
    const int nfft = 1024;
    const auto s = detail::segmentSpectrum (impulseAt (5000, 4999), 0.0, 0.005, 0.01, nfft, fs);
    double worst = 0.0;
    for (int j = 0; j < nfft; ++j)
        worst = std::max (worst, std::abs (s[(size_t) j] - impulseBin (j, nfft, -1.0)));
    EXPECT_LT (worst, 1e-12);
}

TEST (SegmentSpectrum, WindowCutsAndFadesTheSegment)
{
    // fs 1024, t0 = 1 s, 0.25 s before and 0.5 s after: the segment is samples 768 ... 1535,
    // the fade-in 25 samples (a tenth of 256, truncated) and the fade-out 51.
    const double fs = 1024.0;
    const int nfft = 2048;
    struct Case { size_t sample; double gain; };
    const Case cases[] = {
        { 767, 0.0 },                                         // before the segment
        { 768, 0.0 },                                         // first sample: the fade starts at 0
        { 768 + 25, 1.0 },                                    // fade-in done
        { 1024, 1.0 },
        { 1535, 0.5 - 0.5 * std::cos (kPi / 51.0) },          // last sample: one step into the fade-out
        { 1536, 0.0 },                                        // after the segment
        { 9000, 0.0 },                                        // far away
    };
    for (const auto& c : cases)
    {
        const auto s = detail::segmentSpectrum (impulseAt (10000, c.sample), 1.0, 0.25, 0.5, nfft, fs);
        // A scaled impulse: every bin has the magnitude of its weight.
        EXPECT_NEAR (std::abs (s[0]), c.gain, 1e-12) << "sample " << c.sample;
        EXPECT_NEAR (std::abs (s[(size_t) nfft / 3]), c.gain, 1e-12) << "sample " << c.sample;
    }
}

TEST (SegmentSpectrum, EmptyInputsGiveZeros)
{
    const auto s = detail::segmentSpectrum ({}, 0.1, 0.01, 0.01, 64, 48000.0);
    ASSERT_EQ (s.size(), 64u);
    for (const auto& v : s)
        EXPECT_EQ (v, std::complex<double> ());
}

TEST (SegmentSpectrum, SomeBinsAloneAreTheWholeSpectrumsToTheBit)
{
    // A random response; segments cut whole, at a fraction of a sample, wrapped round the
    // start of the response, longer than the response or the transform (summed onto
    // themselves): each bin asked for is the whole spectrum's, bit for bit.
    std::mt19937 random (7);
    std::normal_distribution<double> normal;
    std::vector<double> response (3000);
    for (auto& v : response)
        v = normal (random);
    const double fs = 48000.0;

    struct Case { const char* what; double t0Samples, preSamples, postSamples; int nfft; };
    const Case cases[] {
        { "whole samples", 1000.0, 200.0, 600.0, 2048 },
        { "a fraction", 1000.37, 200.0, 600.0, 2048 },
        { "before the start", -120.6, 300.0, 500.0, 1024 },
        { "longer than the response", 1500.2, 1700.0, 1700.0, 4096 },
        { "longer than the transform", 900.5, 500.0, 700.0, 1024 },
        { "one point", 10.0, 1.0, 1.0, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto whole = detail::segmentSpectrum (response, c.t0Samples / fs, c.preSamples / fs, c.postSamples / fs,
                                                    c.nfft, fs);
        std::vector<uint32_t> bins;
        for (uint32_t k = 0; k <= (uint32_t) c.nfft / 2; k += 7)
            bins.push_back (k);
        bins.push_back ((uint32_t) c.nfft / 2);
        std::vector<std::complex<double>> values (bins.size()), work;
        detail::segmentSpectrumAt ({ response.data(), response.size() }, c.t0Samples / fs, c.preSamples / fs,
                                   c.postSamples / fs, c.nfft, fs, bins.data(), bins.size(), values.data(), work);
        for (size_t i = 0; i < bins.size(); ++i)
            EXPECT_EQ (std::memcmp (&values[i], &whole[bins[i]], sizeof values[i]), 0) << "bin " << bins[i];
        EXPECT_LE (work.size(), (size_t) c.nfft / 2 + 1); // half the transform, no copy of the segment
    }
}
