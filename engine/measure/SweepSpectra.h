#pragma once

#include <cmath>
#include <complex>
#include <vector>

/** The spectra a sweep measurement cuts out of its impulse response, and how they are read at
    an arbitrary frequency. Shared by the linear, distortion and Hammerstein parts of it. */
namespace kelvo::detail
{

using Spectrum = std::vector<std::complex<double>>;

/** The three windows of one separated harmonic order k, all nK points long; the spectra are
    held elsewhere (the last two are the sweep's own, shared by every device measured with it). */
struct HarmonicWindow
{
    int order = 0;
    const Spectrum* measured = nullptr; // the device's response in the window of order k
    const Spectrum* ideal = nullptr;    // what a pure k-th harmonic of the sweep leaves in that window
    const Spectrum* leakage = nullptr;  // what the pure sweep itself leaves in that window
};

/** Where frequency g falls in an n-point spectrum at rate fs: the bin `index` below it and the
    fraction `r` towards the next. False when g lies outside the spectrum or the next bin is
    at or beyond `limit` bins. */
inline bool binsAround (double n, double g, double fs, double limit, size_t& index, double& r)
{
    const double x = g * n / fs;
    if (! (x >= 0.0))
        return false;
    const double m = std::trunc (x);
    if (m + 1.0 >= limit)
        return false;
    index = (size_t) m;
    r = x - m;
    return true;
}

/** Spectrum `v` (an n-point FFT at rate fs) at frequency g, linearly interpolated between
    the two bins around it. A bounded reading is 0 from the upper half of the spectrum on
    (m + 1 >= n/2), where a harmonic's ideal has nothing; an unbounded one reads up to the
    last bin. Outside the spectrum it is 0. */
inline std::complex<double> spectrumAt (const Spectrum& v, double g, double fs, bool bounded = true)
{
    const double n = (double) v.size();
    size_t i;
    double r;
    if (! binsAround (n, g, fs, bounded ? n / 2.0 : n, i, r))
        return 0.0;
    return (1.0 - r) * v[i] + r * v[i + 1];
}

/** The magnitude of `v` at frequency g, interpolated between the magnitudes of the two bins
    around it (bounded as spectrumAt()). */
inline double magnitudeAt (const Spectrum& v, double g, double fs)
{
    const double n = (double) v.size();
    size_t i;
    double r;
    if (! binsAround (n, g, fs, n / 2.0, i, r))
        return 0.0;
    return (1.0 - r) * std::abs (v[i]) + r * std::abs (v[i + 1]);
}

} // namespace kelvo::detail
