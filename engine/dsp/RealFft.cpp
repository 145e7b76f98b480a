#include "RealFft.h"
#include "FftStages.h"
#include "MathConstants.h"
#include "WideRegisters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <mutex>

/*  With z[m] = x[2m] + i x[2m+1] and Z its transform of M = n/2 points, the transforms of the
    even and odd samples are E[k] = (Z[k] + conj Z[M-k]) / 2 and O[k] = (Z[k] - conj Z[M-k]) / 2i,
    and X[k] = E[k] + W^k O[k] with W = e^(-2 pi i / n). Bins k and M - k come from the same two
    values, so each pass takes them in pairs: with t = W^k O[k], X[k] = E[k] + t and
    X[M-k] = conj (E[k] - t). Back the other way, with Y the bins of a real signal,
    Z[k] = (Y[k] + conj Y[M-k]) + i conj (W^k) (Y[k] - conj Y[M-k]) gives, through the inverse
    transform of M points, y[2m] + i y[2m+1] times n.
*/
namespace kelvo::detail
{

namespace
{
    using Complex = std::complex<double>;

    // Complex products by their plain formula: no value here is infinite unless the signal
    // already is, and the library's product would test every result for that.
    inline Complex times (Complex a, Complex b)
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }

    inline Complex timesI (Complex a) { return { -a.imag(), a.real() }; }
    inline Complex timesMinusI (Complex a) { return { a.imag(), -a.real() }; }

    constexpr int kMaxLevels = 48;

#if KELVO_FFT_AVX
    /** The pair pass of filterRealSignal() on two neighbouring positions p, p + 1 and their
        mirrors q, q - 1 at once, each lane with the arithmetic of one pair: the same
        products, sums and differences, so the same numbers. */
    struct TwoPairs
    {
        using V = __m256d;

        // A register holds two complex values as (re, im, re, im); xor with -0.0 in a lane
        // flips that lane's sign, exactly.
        static constexpr double kMinus = -0.0;

        __attribute__ ((target ("avx"))) static V conj (V z) { return _mm256_xor_pd (z, _mm256_set_pd (kMinus, 0.0, kMinus, 0.0)); }
        __attribute__ ((target ("avx"))) static V swapParts (V z) { return _mm256_permute_pd (z, 0x5); }
        __attribute__ ((target ("avx"))) static V timesI (V z) { return _mm256_xor_pd (swapParts (z), _mm256_set_pd (0.0, kMinus, 0.0, kMinus)); }
        __attribute__ ((target ("avx"))) static V timesMinusI (V z) { return _mm256_xor_pd (swapParts (z), _mm256_set_pd (kMinus, 0.0, kMinus, 0.0)); }
        __attribute__ ((target ("avx"))) static V swapLanes (V z) { return _mm256_permute2f128_pd (z, z, 0x01); }

        /** a * f by the plain formula (re a re f - im a im f, re a im f + im a re f), lane by lane. */
        __attribute__ ((target ("avx"))) static V times (V a, V f)
        {
            const V direct = _mm256_mul_pd (a, _mm256_movedup_pd (f));                   // (re a re f, im a re f)
            const V crossed = _mm256_mul_pd (swapParts (a), _mm256_permute_pd (f, 0xF));  // (im a im f, re a im f)
            return _mm256_add_pd (direct, _mm256_xor_pd (crossed, _mm256_set_pd (0.0, kMinus, 0.0, kMinus)));
        }

        /** a * conj f. */
        __attribute__ ((target ("avx"))) static V timesConj (V a, V f)
        {
            const V direct = _mm256_mul_pd (a, _mm256_movedup_pd (f));
            const V crossed = _mm256_mul_pd (swapParts (a), _mm256_permute_pd (f, 0xF));
            return _mm256_add_pd (direct, _mm256_xor_pd (crossed, _mm256_set_pd (kMinus, 0.0, kMinus, 0.0)));
        }

        __attribute__ ((target ("avx"))) static void run (Complex* z, const Complex* w, const Complex* factors,
                                                            double scale, size_t p, size_t q)
        {
            auto* zp = reinterpret_cast<double*> (z + p);
            auto* zq = reinterpret_cast<double*> (z + q - 1);
            const V s = _mm256_set1_pd (scale);
            const V a = _mm256_loadu_pd (zp);
            const V b = conj (swapLanes (_mm256_loadu_pd (zq)));
            const V wv = _mm256_loadu_pd (reinterpret_cast<const double*> (w));
            const V even = _mm256_add_pd (a, b), odd = timesMinusI (_mm256_sub_pd (a, b));
            const V t = timesConj (odd, wv);
            const V hp = _mm256_mul_pd (_mm256_loadu_pd (reinterpret_cast<const double*> (factors + p)), s);
            const V hq = _mm256_mul_pd (swapLanes (_mm256_loadu_pd (reinterpret_cast<const double*> (factors + q - 1))), s);
            const V yk = times (_mm256_add_pd (even, t), hp);
            const V yPartner = times (conj (_mm256_sub_pd (even, t)), hq);
            const V c = conj (yPartner);
            const V sum = _mm256_add_pd (yk, c), difference = times (_mm256_sub_pd (yk, c), wv);
            _mm256_storeu_pd (zp, _mm256_add_pd (sum, timesI (difference)));
            _mm256_storeu_pd (zq, swapLanes (_mm256_add_pd (conj (sum), timesI (conj (difference)))));
        }
    };
#endif

    /** The factors W^k of the bin pairs of filterRealSignal() for transforms of n = 2^(bits+1)
        real samples, in the order the pass meets them: for each block [2^j, 2^(j+1)) of
        bit-reversed positions, j = 1 ... bits - 1, the factors of positions 2^j ... 2^j +
        2^(j-1) - 1, that is of bins k = reverseBits (position, bits). Entry j's block starts
        at 2^(j-1) - 1. Stored as cos and sin of 2 pi k / n, the values of twiddleFactors
        (bits), built once per process. */
    struct PairTable
    {
        std::once_flag built;
        std::unique_ptr<Complex[]> factors;
    };

    const Complex* pairFactors (int bits)
    {
        static std::array<PairTable, kMaxLevels> tables;
        auto& table = tables[(size_t) bits];
        std::call_once (table.built, [&table, bits]
        {
            const size_t half = (size_t) 1 << bits; // M = n/2 positions
            const double theta = kTwoPi / (double) (2 * half);
            table.factors.reset (new Complex[half / 2 + 1]);
            Complex* out = table.factors.get();
            // An even bin k has the angle of entry k/2 of the complex transform's span of n/2
            // points, (k/2) (2 theta) = k theta exactly; only the odd ones (the last block)
            // cost a cosine and a sine.
            const double* evens = bits >= 2 ? twiddleFactors (bits - 1) : nullptr;
            for (int j = 1; j < bits; ++j)
            {
                const size_t base = (size_t) 1 << j;
                const size_t top = reverseBits (base, bits); // the bin of the block's first position
                size_t low = 0;                              // reverseBits (i, bits), kept as i counts up
                for (size_t i = 0; i < base / 2; ++i)
                {
                    const size_t k = top + low;
                    if (j < bits - 1)
                        *out++ = { evens[k], evens[k + 1] }; // entry k/2, interleaved
                    else
                    {
                        const double angle = (double) k * theta;
                        *out++ = { std::cos (angle), std::sin (angle) };
                    }
                    low = nextReversed (low, half >> 1);
                }
            }
        });
        return table.factors.get();
    }
}

uint64_t transformTablesBytes (size_t largestTransform, size_t filterSize)
{
    // A transform of n real samples reads the spans of its n/2-point complex transform and
    // the span of n/2 itself (finishRealTransform()); filtering n samples reads the spans up
    // to n/4 and a table of n/4 + 1 pair factors. The span of 2^(level+1) holds 2^(level+1)
    // doubles, and every span below the largest is built with it.
    int top = -1;
    if (largestTransform >= 2)
        top = log2Of (largestTransform) - 1;
    if (filterSize >= 4)
        top = std::max (top, log2Of (filterSize) - 2);

    uint64_t bytes = top >= 0 ? 16 * (((uint64_t) 1 << (top + 1)) - 1) : 0;
    if (filterSize >= 2)
        bytes += 16 * ((uint64_t) filterSize / 4 + 1);
    return bytes;
}

void finishRealTransform (Complex* out, size_t n)
{
    if (n < 2)
        return;
    const size_t half = n / 2;
    fftStages (out, half, false);

    // cos and sin of 2 pi k / n; the forward transform's W^k is their conjugate.
    const double* w = twiddleFactors (log2Of (n) - 1);

    const Complex z0 = out[0];
    out[0] = z0.real() + z0.imag();
    out[half] = z0.real() - z0.imag();
    for (size_t k = 1; k < half - k; ++k)
    {
        const Complex a = out[k], b = std::conj (out[half - k]);
        const Complex even = a + b, odd = timesMinusI (a - b);
        const Complex t = times ({ w[2 * k], -w[2 * k + 1] }, odd);
        out[k] = 0.5 * (even + t);
        out[half - k] = 0.5 * std::conj (even - t);
    }
    // Bin n/4 is its own partner; W^(n/4) = -i exactly.
    if (half >= 2)
        out[half / 2] = std::conj (out[half / 2]);
}

void filterRealSignal (double* y, size_t n, const Complex* factors, double nyquist)
{
    if (n < 2)
        return;
    const size_t half = n / 2;
    const int bits = log2Of (half);
    auto* z = reinterpret_cast<Complex*> (y);

    // The pass below works with 2 X[k] and the inverse transform leaves n y; dividing by 2n,
    // a power of two, is exact wherever it is done, so the factors carry it.
    const double scale = 0.5 / (double) n;
    const Complex* pairs = pairFactors (bits);

    // Positions p ... to - 1 of the block [base, 2 base) with their mirrors: position p holds
    // bin k, position 3 base - 1 - p bin n/2 - k.
    auto filterPairs = [z, factors, scale, pairs] (size_t base, size_t from, size_t to)
    {
        const Complex* w = pairs + (base / 2 - 1);
        size_t p = from;
#if KELVO_FFT_AVX
        if (haveAvx())
            for (; p + 1 < to; p += 2)
                TwoPairs::run (z, w + (p - base), factors, scale, p, 3 * base - 1 - p);
#endif
        for (; p < to; ++p)
        {
            const size_t i = p - base, q = 3 * base - 1 - p;
            const Complex wk = std::conj (w[i]); // W^k = e^(-2 pi i k / n)
            const Complex a = z[p], b = std::conj (z[q]);
            const Complex even = a + b, odd = timesMinusI (a - b);
            const Complex t = times (wk, odd);
            const Complex yk = times (even + t, factors[p] * scale);
            const Complex yPartner = times (std::conj (even - t), factors[q] * scale);
            const Complex c = std::conj (yPartner);
            const Complex sum = yk + c, difference = times (yk - c, w[i]);
            z[p] = sum + timesI (difference);
            z[q] = std::conj (sum) + timesI (std::conj (difference));
        }
    };

    filterInBitReversedOrder (z, half, [&] (size_t from, size_t to)
    {
        if (from > 0)
        {
            // Within the lower half of one block [base, 2 base).
            size_t base = 2;
            while (2 * base <= from)
                base *= 2;
            filterPairs (base, from, to);
            return;
        }

        // Position 0 holds bin 0, whose partner is bin n/2: both real.
        if (to > 0)
        {
            const Complex a = z[0];
            const double even = 2.0 * a.real(), odd = 2.0 * a.imag();
            const Complex y0 = (even + odd) * (factors[0] * scale);
            const Complex yHalf = (even - odd) * (nyquist * scale);
            const Complex c = std::conj (yHalf);
            z[0] = (y0 + c) + timesI (y0 - c);
        }
        // Position 1 holds bin n/4, its own partner: X = conj Z, and Z' = 2 conj Y.
        if (to > 1)
            z[1] = 2.0 * std::conj (times (2.0 * std::conj (z[1]), factors[1] * scale));
        // The blocks [2^j, 2^(j+1)) below `to`, each pairing up from both ends.
        for (size_t base = 2; base < to; base *= 2)
            filterPairs (base, base, base + base / 2);
    });
}

} // namespace kelvo::detail
