#pragma once

#include "FftStages.h"

#include <complex>
#include <cstddef>
#include <vector>

namespace kelvo::detail
{

/** The analytic inverse filter of one synchronised exponential sweep, applied by FFT.

    Deconvolving a recording of the sweep turns it into an impulse response in which the
    linear response lies at zero delay and the response of harmonic order k lies L ln k
    earlier (circularly: at the end of the buffer). The inverse filter of bin j, at
    f = j fs / nfft, is 2 sqrt(f/L) e^(i phi) / (fs A) with
    phi = -2 pi f L (1 - ln(f / fStart)) + pi/4; DC is removed and the bin at nfft/2 keeps
    only its real part, so the result of a real signal is real.

    The filter (nfft/2 + 1 complex values) is computed once, at construction or in pieces
    by computeBins(), and shared by every deconvolution of the measurement: one sweep, one
    filter. Deconvolving does not change the object, so several threads may deconvolve with
    it at once.
*/
class SweepDeconvolution
{
public:
    /** When the filter is computed: in the constructor, or later, in pieces, by
        computeBins() (a million bins for the longest sweeps, worth computing on several
        threads while the device under test is still being driven). */
    enum class Filter
    {
        now,
        inPieces
    };

    /** nfft a power of two; rate L (s) and start frequency of the sweep; its amplitude A. */
    SweepDeconvolution (int nfft, double fs, double rate, double startHz, double amplitude, Filter when = Filter::now);

    int size() const { return nfft; }

    /** The number of filter bins to compute, nfft/2. */
    size_t binCount() const { return (size_t) nfft / 2; }

    /** Computes the filter's bins from ... to - 1 of binCount() (each needed once; several
        threads may compute disjoint pieces at once). Every bin must have been computed
        before the first deconvolution of a filter made with Filter::inPieces. */
    void computeBins (size_t from, size_t to);

    /** Two deconvolutions for the price of one, in a work area of size() complex values that
        the caller provides (and may reuse): `pair (i)` gives sample i of two real signals a
        and b as a[i] + i b[i], for i = 0 ... size() - 1. Both travel through one transform;
        the filter maps real signals to real ones, so they come back apart, a's in the real
        parts of `work` and b's in the imaginary parts, each still to be multiplied by
        scale() (the division of the inverse transform, left to whoever reads them). Only
        signals of like level should share a transform, as each carries the other's
        rounding. */
    template <typename Pair>
    void deconvolveInto (std::complex<double>* work, Pair&& pair) const
    {
        const auto n = (size_t) nfft;
        if (n < 2)
        {
            for (size_t i = 0; i < n; ++i)
                work[i] = pair (i);
            return;
        }
        scatterBitReversed (work, n, pair);
        filterInPlace (work);
    }

    /** What the values deconvolveInto() leaves are to be multiplied by: 1 / size(). */
    double scale() const { return nfft > 0 ? 1.0 / (double) nfft : 1.0; }

private:
    /** Forward transform of the bit-reversed `work`, the filter, and the inverse transform. */
    void filterInPlace (std::complex<double>* work) const;

    int nfft;
    double fs, rate, startHz, gain;
    std::vector<std::complex<double>> filter; // bins 0 ... nfft/2
};

} // namespace kelvo::detail
