#include "SweepDeconvolution.h"
#include "MathConstants.h"

#include "ParallelTasks.h"

#include <algorithm>
#include <cmath>

namespace kelvo::detail
{

namespace
{
    constexpr size_t kMinPiece = 1 << 16; // bins worth a thread of their own
}

SweepDeconvolution::SweepDeconvolution (int size, double sampleRate, double sweepRate, double sweepStartHz,
                                        double amplitude, Filter when)
    : nfft (std::max (0, size)), fs (sampleRate), rate (sweepRate), startHz (sweepStartHz),
      gain (2.0 / (sampleRate * amplitude))
{
    filter.assign (binCount() + 1, 0.0);
    if (when == Filter::now)
        parallelFor (binCount(), kMinPiece, [this] (size_t from, size_t to) { computeBins (from, to); });
}

void SweepDeconvolution::computeBins (size_t from, size_t to)
{
    const size_t half = binCount();
    for (size_t i = from; i < std::min (to, half); ++i)
    {
        const int j = (int) i + 1;
        const double f = (double) j * fs / (double) nfft;
        const double phi = -2.0 * kPi * f * rate * (1.0 - std::log (f / startHz)) + kPi / 4.0;
        filter[(size_t) j] = std::polar (gain * std::sqrt (f / rate), phi);
    }
    // A real signal's bin at nfft/2 is real and has no mirror: only the real part of its
    // factor keeps the result real.
    if (half > 0 && from < half && to >= half)
        filter[half] = filter[half].real();
}

void SweepDeconvolution::filterInPlace (std::complex<double>* z) const
{
    const size_t n = (size_t) nfft, half = n / 2;
    fftStages (z, n, false);

    // The factors of the negative frequencies are the conjugates of the positive ones, so a
    // real input stays real, and a complex one made of two real signals keeps them apart.
    // (A pass of its own: folded into the permutation below, the products would slow the
    // permutation down by more than the pass costs.)
    const std::complex<double>* w = filter.data();
    z[0] = 0.0;
    for (size_t j = 1; j < half; ++j)
    {
        z[j] *= w[j];
        z[n - j] *= std::conj (w[j]);
    }
    z[half] *= w[half].real();

    // Back to bit-reversed order for the inverse.
    permuteBitReversed (z, n);
    fftStages (z, n, true);
}

} // namespace kelvo::detail
