#pragma once

#include <algorithm>
#include <complex>
#include <random>
#include <vector>

/** Random complex data and the error measure that the FFT's tests and its benchmark compare
    transforms with. */
namespace kelvo::test
{

using Spectrum = std::vector<std::complex<double>>;

/** n complex values with real and imaginary parts uniform in [-1, 1), the same for a seed. */
inline Spectrum randomSignal (size_t n, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    Spectrum x (n);
    for (auto& v : x)
        v = { dist (gen), dist (gen) };
    return x;
}

/** max |a - b| / max |b| */
inline double relativeError (const Spectrum& a, const Spectrum& b)
{
    double err = 0.0, scale = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        err = std::max (err, std::abs (a[i] - b[i]));
        scale = std::max (scale, std::abs (b[i]));
    }
    return err / scale;
}

} // namespace kelvo::test
