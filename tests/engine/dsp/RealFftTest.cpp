/*
 * Checks the real-signal transform routines against the plain complex fft(), used as the
 * reference: the staged transform with its bit-reversal permutation, the half spectrum of real
 * input, in-place filtering of a real signal with factors held in bit-reversed order, and sweep
 * deconvolution whose factors can be computed in several ranges of bins. Each test builds its
 * expected result with fft() on random data seeded from the size, so each size gets different
 * data. Results are compared by relative error, within 1e-14 or 1e-13.
 */
#include "Fft.h"
#include "FftStages.h"
#include "MathConstants.h"
#include "RandomSpectrum.h"
#include "RealFft.h"
#include "SweepDeconvolution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <iterator>
#include <random>
#include <vector>

using namespace kelvo;

namespace
{
    using test::Spectrum;
    using test::randomReal;
    using test::randomSignal;
    using test::relativeError;

    /** The complex transform of real samples: the answer the real transforms must give. */
    Spectrum complexTransform (const std::vector<double>& x)
    {
        // Copying the real samples into complex values gives imaginary parts of zero, so the full
        // complex transform of the same signal becomes the reference.
        Spectrum z (x.begin(), x.end());
        fft (z, false);
        return z;
    }

    // Sizes below and above the first-level-cache blocks and the tiles of the permutation.
    const size_t kSizes[] = { 2, 4, 8, 16, 64, 1024, 2048, 4096, (size_t) 1 << 15, (size_t) 1 << 18 };
}

TEST (RealFft, DecimatingInFrequencyGivesTheTransformInBitReversedOrder)
{
    // The sizes are powers of two from 1 up to 2^17, so the single-point case and sizes around the
    // cache blocks are both covered.
    for (size_t n : { 1u, 2u, 4u, 8u, 512u, 1024u, 2048u, 4096u, 1u << 14, 1u << 17 })
        for (bool inverse : { false, true })
        {
            const Spectrum x = randomSignal (n, 3u + (unsigned) n);
            Spectrum expected = x;
            fft (expected, inverse);
            if (inverse)
                for (auto& v : expected)
                    v *= (double) n; // fftStagesToBitReversed() leaves the inverse undivided

            Spectrum ours = x;
            // The stages leave each bin at the bit-reversed position of its index, so the
            // permutation must run before comparing with fft()'s natural order.
            detail::fftStagesToBitReversed (ours.data(), n, inverse);
            detail::permuteBitReversed (ours.data(), n);
            EXPECT_LT (relativeError (ours, expected), 1e-14) << "n " << n << (inverse ? " inverse" : " forward");
        }
}

TEST (RealFft, HalfSpectrumOfARealSignalMatchesTheComplexTransform)
{
    for (size_t n : kSizes)
    {
        const auto x = randomReal (n, 11u + (unsigned) n);
        const Spectrum expected = complexTransform (x);

        // Only bins 0 to n/2 are written; the remaining bins of a real signal's spectrum are the
        // conjugates of these. realTransform reads samples through the callback, not from an
        // array.
        Spectrum ours (n / 2 + 1);
        detail::realTransform (ours.data(), n, [&x] (size_t i) { return x[i]; });
        EXPECT_LT (relativeError (ours, Spectrum (expected.begin(), expected.begin() + (std::ptrdiff_t) (n / 2 + 1))),
                   1e-14)
            << "n " << n;
        // DC and n/2 of a real signal are real.
        EXPECT_EQ (ours.front().imag(), 0.0) << "n " << n;
        EXPECT_EQ (ours.back().imag(), 0.0) << "n " << n;
    }
}

TEST (RealFft, ShortLengths)
{
    struct Case
    {
        std::vector<double> x;
        Spectrum expected; // bins 0 ... n/2
    };
    // Worked values: for {1, 2}, bin 0 is 1+2 = 3 and bin 1 is 1-2 = -1; for {1, 2, 3, 4}, bin 1
    // is 1 - 2i - 3 + 4i = -2+2i and bin 2 is 1-2+3-4 = -2. These sums are exact, so EXPECT_EQ
    // compares without tolerance, and empty input gives an empty spectrum.
    const Case cases[] = {
        { {}, {} },
        { { 0.75 }, { 0.75 } },
        { { 1.0, 2.0 }, { 3.0, -1.0 } },
        { { 1.0, 2.0, 3.0, 4.0 }, { 10.0, { -2.0, 2.0 }, -2.0 } },
    };
    for (const auto& c : cases)
    {
        Spectrum ours (c.expected.size());
        detail::realTransform (ours.data(), c.x.size(), [&c] (size_t i) { return c.x[i]; });
        EXPECT_EQ (ours, c.expected) << "n " << c.x.size();
    }
}

TEST (RealFft, FilteringARealSignalMatchesTheComplexTransforms)
{
    // A random filter with conjugate-symmetric bins, its DC and n/2 real, applied by the
    // complex transform there and back: what filterRealSignal() must give.
    for (size_t n : kSizes)
    {
        const auto y = randomReal (n, 21u + (unsigned) n);
        const size_t half = n / 2;
        const Spectrum h = randomSignal (half + 1, 31u + (unsigned) n);

        Spectrum expectedSpectrum = complexTransform (y);
        for (size_t k = 0; k <= half; ++k)
        {
            // Taking only the real part at DC and n/2, and conjugating the factor at n - k, keeps
            // the filtered spectrum conjugate-symmetric, so the inverse transform is real.
            const std::complex<double> factor = (k == 0 || k == half) ? std::complex<double> (h[k].real()) : h[k];
            expectedSpectrum[k] *= factor;
            if (k > 0 && k < half)
                expectedSpectrum[n - k] *= std::conj (factor);
        }
        fft (expectedSpectrum, true);
        std::vector<double> expected (n);
        for (size_t i = 0; i < n; ++i)
            expected[i] = expectedSpectrum[i].real();

        // The factors in bit-reversed order over n/2 positions.
        const int bits = detail::log2Of (half);
        Spectrum factors (half);
        // filterRealSignal takes n/2 factors indexed by the bit-reversed bin, with a real DC
        // factor in slot 0; the n/2 factor has no slot and is passed separately as a real number.
        // For n = 8 (half 4, bits 2), bin 1 goes to slot 2 and bin 3 stays in slot 3.
        for (size_t k = 0; k < half; ++k)
            factors[detail::reverseBits (k, bits)] = k == 0 ? std::complex<double> (h[0].real()) : h[k];

        std::vector<double> ours = y;
        detail::filterRealSignal (ours.data(), n, factors.data(), h[half].real());
        EXPECT_LT (relativeError (ours, expected), 1e-13) << "n " << n;
    }
}

TEST (RealFft, SweepDeconvolutionAppliesTheInverseFilterOfEveryBin)
{
    // The inverse filter of a short sweep, its factors computed in uneven pieces, against
    // the filter written out bin by bin and applied by the complex transforms.
    const int n = 1 << 14;
    const double fs = 48000.0, rate = 0.05, start = 10.0, amplitude = 0.25;
    detail::SweepDeconvolution pieces (n, fs, rate, start, amplitude, detail::SweepDeconvolution::Filter::inPieces);
    // The ranges are uneven, two of them a single bin, and together they cover every bin exactly
    // once; all must be computed before pieces.deconvolve() runs.
    const size_t bounds[] = { 0, 1, 2, 1000, 4097, pieces.binCount() };
    for (size_t i = 0; i + 1 < std::size (bounds); ++i)
        pieces.computeBins (bounds[i], bounds[i + 1]);
    detail::SweepDeconvolution whole (n, fs, rate, start, amplitude);

    const auto y = randomReal ((size_t) n, 5);
    Spectrum spectrum = complexTransform (y);
    // Bin 0 is cleared because the phase below needs log(f / start), which has no value at f = 0.
    spectrum[0] = 0.0;
    for (int j = 1; j <= n / 2; ++j)
    {
        const double f = j * fs / n;
        const double phi = -2.0 * kPi * f * rate * (1.0 - std::log (f / start)) + kPi / 4.0;
        // For example, at f = 1000 Hz the gain is 2 sqrt(1000 / 0.05) / (48000 * 0.25) = 282.8 /
        // 12000, about 0.0236.
        std::complex<double> factor = std::polar (2.0 * std::sqrt (f / rate) / (fs * amplitude), phi);
        // The n/2 bin has no conjugate partner, so its factor is kept real to keep the output
        // real.
        if (j == n / 2)
            factor = factor.real();
        spectrum[(size_t) j] *= factor;
        if (j < n / 2)
            spectrum[(size_t) (n - j)] *= std::conj (factor);
    }
    fft (spectrum, true);
    std::vector<double> expected ((size_t) n);
    for (size_t i = 0; i < expected.size(); ++i)
        expected[i] = spectrum[i].real();

    // The piecewise and whole filters must each reproduce the written-out filter within the same
    // bound.
    for (const detail::SweepDeconvolution* filter : { &pieces, &whole })
    {
        std::vector<double> ours = y;
        filter->deconvolve (ours.data());
        EXPECT_LT (relativeError (ours, expected), 1e-13) << (filter == &pieces ? "in pieces" : "whole");
    }
}
