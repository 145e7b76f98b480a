#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

/** Random complex data, the error measure and the textbook transform that the FFT's tests and
    its benchmark compare transforms with. */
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

/** n real values uniform in [-1, 1), the same for a seed. */
inline std::vector<double> randomReal (size_t n, unsigned seed)
{
    std::mt19937 gen (seed);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<double> x (n);
    for (auto& v : x)
        v = dist (gen);
    return x;
}

/** max |a - b| / max |b|, of complex or real values. */
template <typename Value>
double relativeError (const std::vector<Value>& a, const std::vector<Value>& b)
{
    double err = 0.0, scale = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        err = std::max (err, std::abs (a[i] - b[i]));
        scale = std::max (scale, std::abs (b[i]));
    }
    return err / scale;
}

/** The radix-2 algorithm in its plainest form: bit reversal, then for each span the twiddles
    computed from their angles and applied with std::complex arithmetic; the inverse divided
    by n. The engine's transform must give exactly these numbers. */
inline void textbookFft (Spectrum& x, bool inverse)
{
    const size_t n = x.size();
    for (size_t i = 0, j = 0; i < n; ++i)
    {
        if (i < j)
            std::swap (x[i], x[j]);
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
    }
    std::vector<std::complex<double>> w;
    for (size_t d = 2; d <= n; d *= 2)
    {
        const size_t h = d / 2;
        const double theta = (inverse ? 2.0 : -2.0) * M_PI / (double) d;
        w.resize (h);
        for (size_t j = 0; j < h; ++j)
            w[j] = { std::cos ((double) j * theta), std::sin ((double) j * theta) };
        for (size_t s = 0; s < n; s += d)
            for (size_t j = 0; j < h; ++j)
            {
                const auto u = x[s + j];
                const auto v = x[s + j + h] * w[j];
                x[s + j] = u + v;
                x[s + j + h] = u - v;
            }
    }
    if (inverse)
        for (auto& v : x)
            v /= (double) n;
}

} // namespace kelvo::test
