#pragma once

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

    The filter (nfft/2 complex factors and the real one of bin nfft/2) is computed once, at
    construction or in pieces by computeBins(), and shared by every deconvolution of the measurement: one sweep, one
    filter. It is kept in the order in which the transform of a real signal leaves its bins
    (filterRealSignal()), so that a deconvolution needs no permutation. Deconvolving does not
    change the object, so several threads may deconvolve with it at once.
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

    /** The number of filter entries to compute, nfft/2. */
    size_t binCount() const { return (size_t) nfft / 2; }

    /** Computes the filter's entries from ... to - 1 of binCount() (each needed once; several
        threads may compute disjoint pieces at once). Every entry must have been computed
        before the first deconvolution of a filter made with Filter::inPieces. */
    void computeBins (size_t from, size_t to);

    /** Deconvolves the real signal y[0 ... size()) in place: the caller writes the signal,
        cut or zero-padded to size() samples, and reads the impulse response from the same
        place. No work area is needed besides. */
    void deconvolve (double* y) const;

private:
    /** The filter's factor at bin j, 1 <= j <= nfft/2. */
    std::complex<double> factorAt (size_t j) const;

    int nfft;
    double fs, rate, startHz, gain;
    int bits;                                 // log2 (nfft/2)
    std::vector<std::complex<double>> filter; // bin reverseBits (p, bits) at p, p < nfft/2
    double nyquist = 0.0;                     // the real factor of bin nfft/2
};

} // namespace kelvo::detail
