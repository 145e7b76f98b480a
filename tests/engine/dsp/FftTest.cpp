#include "Fft.h"
#include "FftStages.h"
#include "RandomSpectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace kelvo;

namespace
{
    using test::Spectrum;
    using test::randomSignal;
    using test::relativeError;
    using test::textbookFft;

    /** Equal bit for bit (NaN payloads and signs of zero included). */
    bool sameBits (const Spectrum& a, const Spectrum& b)
    {
        return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (a[0])) == 0;
    }

    /** The DFT by its definition, in long double, with exact angle reduction (jk mod n). */
    Spectrum naiveDft (const Spectrum& x, bool inverse)
    {
        using LongComplex = std::complex<long double>;
        const size_t n = x.size();
        const long double pi = 3.141592653589793238462643383279502884L;
        std::vector<LongComplex> roots (n);
        for (size_t m = 0; m < n; ++m)
        {
            const long double angle = (inverse ? 2 : -2) * pi * (long double) m / (long double) n;
            roots[m] = { std::cos (angle), std::sin (angle) };
        }
        Spectrum out (n);
        for (size_t k = 0; k < n; ++k)
        {
            LongComplex sum = 0;
            for (size_t j = 0; j < n; ++j)
                sum += LongComplex (x[j].real(), x[j].imag()) * roots[(j * k) % n];
            if (inverse)
                sum /= (long double) n;
            out[k] = { (double) sum.real(), (double) sum.imag() };
        }
        return out;
    }
}

TEST (Fft, MatchesTheDefinitionUpTo1024Points)
{
    for (size_t n = 1; n <= 1024; n *= 2)
        for (bool inverse : { false, true })
        {
            Spectrum x = randomSignal (n, (unsigned) n);
            const Spectrum expected = naiveDft (x, inverse);
            fft (x, inverse);
            EXPECT_LT (relativeError (x, expected), 1e-14) << "n " << n << (inverse ? " inverse" : " forward");
        }
}

TEST (Fft, KnownTransforms)
{
    // A unit impulse transforms to all ones; a cosine of 3 cycles to n/2 at bins 3 and n-3.
    Spectrum impulse (16);
    impulse[0] = 1.0;
    fft (impulse, false);
    for (const auto& v : impulse)
        EXPECT_LT (std::abs (v - std::complex<double> (1.0)), 1e-15);

    const size_t n = 64;
    Spectrum cosine (n);
    for (size_t i = 0; i < n; ++i)
        cosine[i] = std::cos (2.0 * M_PI * 3.0 * (double) i / (double) n);
    fft (cosine, false);
    for (size_t k = 0; k < n; ++k)
        EXPECT_NEAR (std::abs (cosine[k]), (k == 3 || k == n - 3) ? n / 2.0 : 0.0, 1e-12) << k;
}

TEST (Fft, EmptyAndSingleElementAreUnchanged)
{
    Spectrum empty;
    fft (empty, false);
    EXPECT_TRUE (empty.empty());

    Spectrum one { { 0.25, -3.0 } };
    fft (one, false);
    EXPECT_EQ (one[0], std::complex<double> (0.25, -3.0));
    fft (one, true);
    EXPECT_EQ (one[0], std::complex<double> (0.25, -3.0));
}

TEST (Fft, ForwardThenInverseReturnsTheInputAt2To19)
{
    const Spectrum input = randomSignal ((size_t) 1 << 19, 5);
    Spectrum x = input;
    fft (x, false);
    fft (x, true);
    EXPECT_LT (relativeError (x, input), 1e-12);
}

TEST (Fft, ConcurrentFirstUseGivesTheSameResultAsLaterUse)
{
    // Several threads start on a length whose factors are not built yet; every result must
    // equal a transform done afterwards, when the factors exist.
    const Spectrum input = randomSignal ((size_t) 1 << 15, 9);
    std::vector<Spectrum> results (8, input);
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back ([&r] { fft (r, false); });
    for (auto& t : threads)
        t.join();

    Spectrum later = input;
    fft (later, false);
    for (const auto& r : results)
        EXPECT_EQ (r, later);
}

TEST (Fft, GivesTheTextbookNumbersBitForBit)
{
    // Reordering the butterflies, pairing the stages and running two butterflies per
    // instruction must not change a single bit: the small sizes run in cache stage by stage,
    // the larger ones depth first with the permutation in tiles.
    for (size_t n = 1; n <= ((size_t) 1 << 16); n *= 2)
        for (bool inverse : { false, true })
        {
            Spectrum ours = randomSignal (n, 100u + (unsigned) n), plain = ours;
            fft (ours, inverse);
            textbookFft (plain, inverse);
            EXPECT_TRUE (sameBits (ours, plain)) << "n " << n << (inverse ? " inverse" : " forward");
        }
}

TEST (Fft, FillingInBitReversedOrderMatchesThePermutation)
{
    // The halves of fft() that callers fold their own work into: filling in bit-reversed
    // order and the stages, at sizes below and above the tiles of the permutation.
    for (size_t n : { 2u, 16u, 1024u, 2048u, 1u << 14 })
    {
        const Spectrum x = randomSignal (n, 7u + (unsigned) n);
        const int bits = detail::log2Of (n);

        Spectrum scattered (n);
        detail::scatterBitReversed (scattered.data(), n, [&x] (size_t i) { return x[i]; });
        for (size_t i = 0; i < n; ++i)
            ASSERT_EQ (scattered[detail::reverseBits (i, bits)], x[i]) << "n " << n << " i " << i;

        Spectrum permuted = x;
        detail::permuteBitReversed (permuted.data(), n);
        EXPECT_TRUE (sameBits (permuted, scattered)) << "n " << n;

        // Filling, the stages and the division by n are the inverse transform.
        Spectrum inverse = x;
        fft (inverse, true);
        detail::fftStages (scattered.data(), n, true);
        for (auto& v : scattered)
            v *= 1.0 / (double) n;
        EXPECT_TRUE (sameBits (scattered, inverse)) << "n " << n;
    }
}
