#pragma once

#include "FftStages.h"

#include <complex>
#include <cstddef>
#include <cstdint>

/** Transforms of real signals at half the cost of complex ones.

    n real samples travel as n/2 complex ones, z[m] = x[2m] + i x[2m+1], through a complex
    transform of n/2 points; one pass over its result pulls the transforms of the even and
    the odd samples apart and joins them into the bins of the real signal. Bins above n/2 are
    the conjugates of those below, so bins 0 ... n/2 say everything. The numbers are those of
    fft() of the samples with zero imaginary parts, within rounding (not bit for bit). The
    twiddle factors come from the tables the complex transform builds once per process.
*/
namespace kelvo::detail
{

/** The factor tables, in bytes, that transforms of up to `largestTransform` real samples
    (realTransform()) and the filtering of `filterSize` real samples (filterRealSignal(); 0 for
    none) build: the complex transform's factors of every span up to the largest either needs,
    and the bin pairs' factors of the filter's size. A process builds each once and keeps it. */
uint64_t transformTablesBytes (size_t largestTransform, size_t filterSize);

/** What realTransform() does once its input is in place: out[0 ... n/2) holds the n/2
    complex samples in bit-reversed order; afterwards out[0 ... n/2] holds the bins. */
void finishRealTransform (std::complex<double>* out, size_t n);

/** Bins 0 ... n/2 of the forward transform X[k] = sum x[j] e^(-2 pi i jk/n) of n real samples
    (n a power of two), sample j given by `sample (j)` (each read once), into out[0 ... n/2]:
    n/2 + 1 values (none for n = 0). No work area besides `out`; a source may read a part of `out` beyond its
    first n/2 values, since those are written only after every sample has been read. */
template <typename Source>
void realTransform (std::complex<double>* out, size_t n, Source&& sample)
{
    if (n < 2 || (n & (n - 1)) != 0)
    {
        // 1 point is its own transform; other lengths break the contract and are left
        // untransformed, as fft() leaves them.
        for (size_t i = 0; i < n / 2 + 1 && i < n; ++i)
            out[i] = sample (i);
        return;
    }
    scatterBitReversed (out, n / 2, [&sample] (size_t m)
    {
        const double even = sample (2 * m);
        return std::complex<double> (even, sample (2 * m + 1));
    });
    finishRealTransform (out, n);
}

/** Filters the n real samples y[0 ... n) in place (n a power of two, at least 2): y becomes the
    inverse transform of H[k] X[k], X the forward transform of y, for a filter H with
    H[n - k] = conj H[k], so that the result is real. `factors` holds H at bins 0 ... n/2 - 1 in
    bit-reversed order: H[k] at index reverseBits (k, log2 (n/2)); `nyquist` is the real H[n/2].

    Forward transform, filter and inverse transform run without a permutation between them
    (the forward transform leaves the bins in bit-reversed order, where the filter finds them
    and the inverse transform takes them), and without a work area. */
void filterRealSignal (double* y, size_t n, const std::complex<double>* factors, double nyquist);

} // namespace kelvo::detail
