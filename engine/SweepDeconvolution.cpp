#include "SweepDeconvolution.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>

namespace kelvo::detail
{

namespace
{
    constexpr double kPi = 3.14159265358979323846;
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

std::vector<std::complex<double>> SweepDeconvolution::filtered (const std::vector<double>& re,
                                                                const std::vector<double>& im) const
{
    const size_t n = (size_t) nfft;
    std::vector<std::complex<double>> z (n);
    for (size_t i = 0, end = std::min (n, re.size()); i < end; ++i)
        z[i].real (re[i]);
    for (size_t i = 0, end = std::min (n, im.size()); i < end; ++i)
        z[i].imag (im[i]);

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
    const auto z = filtered (y, {});
    std::vector<double> out (z.size());
    for (size_t i = 0; i < z.size(); ++i)
        out[i] = z[i].real();
    return out;
}

void SweepDeconvolution::deconvolvePair (const std::vector<double>& a, const std::vector<double>& b,
                                         std::vector<double>& outA, std::vector<double>& outB) const
{
    const auto z = filtered (a, b);
    outA.resize (z.size());
    outB.resize (z.size());
    for (size_t i = 0; i < z.size(); ++i)
    {
        outA[i] = z[i].real();
        outB[i] = z[i].imag();
    }
}

} // namespace kelvo::detail
