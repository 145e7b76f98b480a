#pragma once

#include <complex>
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

    The filter is computed once, at construction (nfft/2 + 1 complex values), and shared by
    every deconvolution of the measurement: one sweep, one filter. Each call works in one
    complex buffer of nfft values, freed before it returns.
*/
class SweepDeconvolution
{
public:
    /** nfft a power of two; rate L (s) and start frequency of the sweep; its amplitude A. */
    SweepDeconvolution (int nfft, double fs, double rate, double startHz, double amplitude);

    int size() const { return nfft; }

    /** nfft real samples: `y` (cut or zero-padded to nfft) through the inverse filter. */
    std::vector<double> deconvolve (const std::vector<double>& y) const;

    /** Two deconvolutions for the price of one: `a` and `b` travel through one transform as
        the real and imaginary parts of one complex signal. The filter maps real signals to
        real ones, so the two results come back apart: the real parts of the nfft values
        returned are a's, the imaginary parts b's. Only signals of like level should share a
        transform, as each carries the other's rounding. */
    std::vector<std::complex<double>> deconvolvePair (const std::vector<double>& a, const std::vector<double>& b) const;

    /** The real or the imaginary parts of a paired result. */
    static std::vector<double> realParts (const std::vector<std::complex<double>>& pair);
    static std::vector<double> imaginaryParts (const std::vector<std::complex<double>>& pair);

private:
    void applyFilter (std::vector<std::complex<double>>& spectrum) const;


    int nfft;
    std::vector<std::complex<double>> filter; // bins 0 ... nfft/2
};

} // namespace kelvo::detail
