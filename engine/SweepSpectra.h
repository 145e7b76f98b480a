#pragma once

#include <cmath>
#include <complex>
#include <vector>

/** The spectra a sweep measurement cuts out of its impulse response, and how they are read at
    an arbitrary frequency. Shared by the linear, distortion and Hammerstein parts of it. */
namespace kelvo::detail
{

using Spectrum = std::vector<std::complex<double>>;

/** The three windows of one separated harmonic order k, all nK points long. */
struct HarmonicWindow
{
    int order = 0;
    Spectrum measured; // Sk: the device's response in the window of order k
    Spectrum ideal;    // Rk: what a pure k-th harmonic of the sweep leaves in that window
    Spectrum leakage;  // R1k: what the pure sweep leaves in that window
};

/** Spectrum `v` (an n-point FFT at rate fs) at frequency g, linearly interpolated between
    the two bins around it. A bounded reading is 0 from the upper half of the spectrum on
    (m + 1 >= n/2), where a harmonic's ideal has nothing; an unbounded one reads up to the
    last bin. Outside the spectrum it is 0. */
inline std::complex<double> spectrumAt (const Spectrum& v, double g, double fs, bool bounded = true)
{
    const double n = (double) v.size();
    const double x = g * n / fs;
    if (! (x >= 0.0))
        return 0.0;
    const double m = std::trunc (x);
    const double r = x - m;
    const double limit = bounded ? n / 2.0 : n;
    if (m + 1.0 >= limit)
        return 0.0;
    const auto i = (size_t) m;
    return (1.0 - r) * v[i] + r * v[i + 1];
}

/** The magnitude of `v` at frequency g, interpolated between the magnitudes of the two bins
    around it (bounded as spectrumAt()). */
inline double magnitudeAt (const Spectrum& v, double g, double fs)
{
    const double n = (double) v.size();
    const double x = g * n / fs;
    if (! (x >= 0.0))
        return 0.0;
    const double m = std::trunc (x);
    const double r = x - m;
    if (m + 1.0 >= n / 2.0)
        return 0.0;
    const auto i = (size_t) m;
    return (1.0 - r) * std::abs (v[i]) + r * std::abs (v[i + 1]);
}

} // namespace kelvo::detail
