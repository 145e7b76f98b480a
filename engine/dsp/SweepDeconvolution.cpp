#include "SweepDeconvolution.h"
#include "MathConstants.h"

#include "FftStages.h"
#include "ParallelTasks.h"
#include "RealFft.h"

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
      gain (2.0 / (sampleRate * amplitude)), bits (log2Of (std::max<size_t> (1, binCount())))
{
    filter.assign (binCount(), 0.0);
    // A real signal's bin at nfft/2 is real and has no mirror: only the real part of its
    // factor keeps the result real.
    if (binCount() > 0)
        nyquist = factorAt (binCount()).real();
    if (when == Filter::now)
        parallelFor (binCount(), kMinPiece, [this] (size_t from, size_t to) { computeBins (from, to); });
}

std::complex<double> SweepDeconvolution::factorAt (size_t j) const
{
    const double f = (double) j * fs / (double) nfft;
    const double phi = -2.0 * kPi * f * rate * (1.0 - std::log (f / startHz)) + kPi / 4.0;
    return std::polar (gain * std::sqrt (f / rate), phi);
}

void SweepDeconvolution::computeBins (size_t from, size_t to)
{
    to = std::min (to, binCount());
    if (from >= to)
        return;
    // Entry p holds bin reverseBits (p, bits), counted up in reversed order along the piece.
    const size_t top = binCount() >> 1;
    size_t j = reverseBits (from, bits);
    for (size_t p = from; p < to; ++p)
    {
        filter[p] = j == 0 ? 0.0 : factorAt (j); // DC removed
        j = nextReversed (j, top);
    }
}

void SweepDeconvolution::deconvolve (double* y) const
{
    if (nfft == 1)
        y[0] = 0.0; // nothing but DC, which the filter removes
    else if (nfft >= 2)
        filterRealSignal (y, (size_t) nfft, filter.data(), nyquist);
}

} // namespace kelvo::detail
