#pragma once

#include <cmath>
#include <complex>

/** The conventions every spectral routine shares for the power of an FFT bin. */
namespace kelvo::detail
{

/** |x|^2, taken as infinite when either part is infinite (the plain sum of squares would give
    NaN for inf + i NaN, and hide that the signal blew up). */
inline double magnitudeSquared (std::complex<double> x)
{
    const double re = x.real(), im = x.imag();
    if (std::isinf (re) || std::isinf (im))
        return HUGE_VAL;
    return re * re + im * im;
}

/** One-sided mean-square power of bin k of an N-point FFT: |X[k]|^2 / N^2, doubled except at
    DC and at N/2, where a real signal has no mirror bin. */
inline double binPower (std::complex<double> x, long long k, long long N)
{
    const double p = magnitudeSquared (x) / ((double) N * (double) N);
    return (k == 0 || 2 * k == N) ? p : 2.0 * p;
}

/** max(lo, v), except that NaN stays NaN: a broken signal must not read as a quiet one. */
inline double floorAt (double v, double lo)
{
    return v < lo ? lo : v;
}

} // namespace kelvo::detail
