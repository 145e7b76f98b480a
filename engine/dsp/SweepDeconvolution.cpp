#include "SweepDeconvolution.h"
#include "MathConstants.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>

namespace kelvo::detail
{

namespace
{
}

SweepDeconvolution::SweepDeconvolution (int size, double fs, double rate, double startHz, double amplitude)
    : nfft (std::max (0, size))
{
    const int half = nfft / 2;
    filter.assign ((size_t) half + 1, 0.0);
    const double scale = 2.0 / (fs * amplitude);
    for (int j = 1; j <= half; ++j)
    {
        const double f = (double) j * fs / (double) nfft;
        const double phi = -2.0 * kPi * f * rate * (1.0 - std::log (f / startHz)) + kPi / 4.0;
        filter[(size_t) j] = std::polar (scale * std::sqrt (f / rate), phi);
    }
    // A real signal's bin at nfft/2 is real and has no mirror: only the real part of its
    // factor keeps the result real.
    if (half > 0)
        filter[(size_t) half] = filter[(size_t) half].real();
}

void SweepDeconvolution::applyFilter (std::vector<std::complex<double>>& z) const
{
    // The factors of the negative frequencies are the conjugates of the positive ones, so a
    // real input stays real, and a complex one made of two real signals keeps them apart.
    const size_t n = (size_t) nfft, half = n / 2;
    z[0] = 0.0;
    for (size_t j = 1; j < half; ++j)
    {
        z[j] *= filter[j];
        z[n - j] *= std::conj (filter[j]);
    }
    if (half > 0)
        z[half] *= filter[half].real();
}

std::vector<std::complex<double>> SweepDeconvolution::deconvolvePair (const std::vector<double>& a,
                                                                      const std::vector<double>& b) const
{
    const size_t n = (size_t) nfft;
    std::vector<std::complex<double>> z (n);
    for (size_t i = 0, end = std::min (n, a.size()); i < end; ++i)
        z[i].real (a[i]);
    for (size_t i = 0, end = std::min (n, b.size()); i < end; ++i)
        z[i].imag (b[i]);

    if (n >= 2)
    {
        fft (z, false);
        applyFilter (z);
        fft (z, true);
    }
    return z;
}

std::vector<double> SweepDeconvolution::deconvolve (const std::vector<double>& y) const
{
    return realParts (deconvolvePair (y, {}));
}

std::vector<double> SweepDeconvolution::realParts (const std::vector<std::complex<double>>& pair)
{
    std::vector<double> out (pair.size());
    for (size_t i = 0; i < pair.size(); ++i)
        out[i] = pair[i].real();
    return out;
}

std::vector<double> SweepDeconvolution::imaginaryParts (const std::vector<std::complex<double>>& pair)
{
    std::vector<double> out (pair.size());
    for (size_t i = 0; i < pair.size(); ++i)
        out[i] = pair[i].imag();
    return out;
}

} // namespace kelvo::detail
