#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

/** The spectra a sweep measurement cuts out of its impulse response, and how they are read at
    an arbitrary frequency. Shared by the linear, distortion and Hammerstein parts of it. */
namespace kelvo::detail
{

/** Some of the bins of one n-point spectrum of a real signal: those a sweep measurement reads,
    and nothing else. A window of a long sweep is hundreds of thousands of bins, read at a few
    thousand frequencies; keeping only the bins around those frequencies keeps each window's
    spectrum to a few kilobytes, with the very numbers the whole spectrum holds there. */
class SpectrumBins
{
public:
    SpectrumBins() = default;

    /** The spectrum of length n, to hold bins `kept` (ascending, none twice, each at most
        n/2); their values start at zero. */
    SpectrumBins (size_t n, std::vector<uint32_t> kept)
        : length (n), index (std::move (kept)), value (index.size())
    {
    }

    /** n: the transform's length. */
    size_t size() const { return length; }

    const std::vector<uint32_t>& bins() const { return index; }
    std::vector<std::complex<double>>& values() { return value; }
    const std::vector<std::complex<double>>& values() const { return value; }

    /** Bin k: above n/2 the conjugate of bin n - k, as in the spectrum of a real signal. A bin
        that is not kept is not a number, so that a reading nobody planned for cannot pass for
        one. */
    std::complex<double> operator[] (size_t k) const
    {
        if (2 * k > length && k < length)
            return std::conj ((*this)[length - k]);
        const auto found = std::lower_bound (index.begin(), index.end(), (uint32_t) std::min<size_t> (k, UINT32_MAX));
        if (found == index.end() || *found != k)
            return { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN() };
        return value[(size_t) (found - index.begin())];
    }

private:
    size_t length = 0;
    std::vector<uint32_t> index;
    std::vector<std::complex<double>> value;
};

/** The three windows of one separated harmonic order k, all nK points long; the spectra are
    held elsewhere (the last two are the sweep's own, shared by every device measured with it). */
struct HarmonicWindow
{
    int order = 0;
    const SpectrumBins* measured = nullptr; // the device's response in the window of order k
    const SpectrumBins* ideal = nullptr;    // what a pure k-th harmonic of the sweep leaves in that window
    const SpectrumBins* leakage = nullptr;  // what the pure sweep itself leaves in that window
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

/** The bins of an n-point spectrum that readings at the frequencies `at` (spectrumAt(),
    magnitudeAt()) take, bounded or not: ascending, each at most n/2 (a bin above stands for
    its mirror). */
inline std::vector<uint32_t> binsReadAt (size_t n, double fs, const std::vector<double>& at)
{
    std::vector<uint32_t> bins;
    bins.reserve (2 * at.size());
    const double size = (double) n;
    for (double g : at)
    {
        size_t i;
        double r;
        if (! binsAround (size, g, fs, size, i, r))
            continue;
        for (size_t k : { i, i + 1 })
            bins.push_back ((uint32_t) (2 * k > n ? n - k : k));
    }
    std::sort (bins.begin(), bins.end());
    bins.erase (std::unique (bins.begin(), bins.end()), bins.end());
    return bins;
}

/** Spectrum `v` (an n-point FFT at rate fs) at frequency g, linearly interpolated between
    the two bins around it. A bounded reading is 0 from the upper half of the spectrum on
    (m + 1 >= n/2), where a harmonic's ideal has nothing; an unbounded one reads up to the
    last bin. Outside the spectrum it is 0. */
inline std::complex<double> spectrumAt (const SpectrumBins& v, double g, double fs, bool bounded = true)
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
inline double magnitudeAt (const SpectrumBins& v, double g, double fs)
{
    const double n = (double) v.size();
    size_t i;
    double r;
    if (! binsAround (n, g, fs, n / 2.0, i, r))
        return 0.0;
    return (1.0 - r) * std::abs (v[i]) + r * std::abs (v[i + 1]);
}

} // namespace kelvo::detail
