#include "WindowedSegment.h"
#include "MathConstants.h"

#include "RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvo::detail
{

namespace
{
    using Complex = std::complex<double>;

    /** i mod n in 0 ... n-1, for negative i too. */
    int64_t wrap (int64_t i, int64_t n)
    {
        const int64_t r = i % n;
        return r < 0 ? r + n : r;
    }

    /** Multiplies bins 0 ... half of `out` by e^(i 2 pi delta k / nfft). Each factor is the
        product of two, one for the multiple of `step` below k and one for the rest, taken
        from two short tables of cosines and sines of their own angles: a few hundred
        evaluations instead of one per bin, each product within a unit or two of the last
        place of the factor itself. A delay of zero leaves every bin as it is. */
    void removeFraction (Complex* out, size_t half, int nfft, double delta)
    {
        if (delta == 0.0)
            return;
        auto factor = [delta, nfft] (size_t k)
        {
            const double phi = 2.0 * kPi * delta * (double) k / (double) nfft;
            return Complex (std::cos (phi), std::sin (phi));
        };

        size_t step = 1;
        while (step * step < half + 1)
            step *= 2;
        std::vector<Complex> fine (step), coarse (half / step + 1);
        for (size_t r = 0; r < step; ++r)
            fine[r] = factor (r);
        for (size_t q = 0; q < coarse.size(); ++q)
            coarse[q] = factor (q * step);

        for (size_t k = 0; k <= half; ++k)
        {
            const Complex a = coarse[k / step], b = fine[k % step];
            out[k] *= Complex (a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
        }
    }

    /** The spectrum of a response of `length` samples, sample i read as `sample (i)`. */
    template <typename Sample>
    std::vector<Complex> spectrumOf (Sample&& sample, int64_t length, double t0, double preSeconds,
                                     double postSeconds, int nfft, double fs)
    {
        std::vector<Complex> out ((size_t) std::max (0, nfft));
        if (nfft <= 0 || length == 0)
            return out;

        // The segment in natural order, as real samples, in the upper half of `out` (nfft
        // doubles, which the transform reads before it writes there); still zero.
        const auto n = (size_t) nfft;
        const size_t half = n / 2;
        double* segment = reinterpret_cast<double*> (out.data() + half);

        const auto a = (int64_t) std::floor ((t0 - preSeconds) * fs);
        const auto b = (int64_t) std::ceil ((t0 + postSeconds) * fs);
        const int64_t s0 = std::llround (t0 * fs);

        if (a < b)
        {
            const double fadeIn = (double) std::max<int64_t> (1, (int64_t) (0.1 * preSeconds * fs));
            const double fadeOut = (double) std::max<int64_t> (1, (int64_t) (0.1 * postSeconds * fs));

            // Sample a + j of the response (wrapped into it) goes to slot a + j - s0 (wrapped
            // into the segment); both indices step on by one and wrap at their ends.
            auto slot = (size_t) wrap (a - s0, nfft), source = (size_t) wrap (a, length);
            for (int64_t j = 0; j < b - a; ++j)
            {
                const int64_t r = b - a - j; // counts down from b - a to 1
                double w = 1.0;
                if ((double) j < fadeIn)
                    w = 0.5 - 0.5 * std::cos (kPi * (double) j / fadeIn);
                if ((double) r < fadeOut)
                    w = std::min (w, 0.5 - 0.5 * std::cos (kPi * (double) r / fadeOut));

                segment[slot] += w * sample (source);
                if (++slot == n)
                    slot = 0;
                if (++source == (size_t) length)
                    source = 0;
            }
        }

        if ((n & (n - 1)) != 0)
        {
            // Not a power of two: outside the contract; the samples are left untransformed.
            std::vector<double> samples (segment, segment + n);
            std::fill (out.begin(), out.end(), Complex());
            for (size_t i = 0; i < n; ++i)
                out[i] = samples[i];
            return out;
        }

        realTransform (out.data(), n, [segment] (size_t i) { return segment[i]; });

        // Sample s0 sits at time zero, but t0 lies delta = t0 fs - s0 samples later; moving the
        // segment delta samples earlier multiplies signed bin k by e^(+i 2 pi delta k / nfft).
        // The bins above nfft/2 are the conjugates of those below, factors included.
        removeFraction (out.data(), half, nfft, t0 * fs - (double) s0);
        for (size_t k = 1; k < half; ++k)
            out[n - k] = std::conj (out[k]);
        return out;
    }
}

std::vector<std::complex<double>> segmentSpectrum (const std::vector<double>& response, double t0,
                                                   double preSeconds, double postSeconds, int nfft, double fs)
{
    return segmentSpectrum (ResponseView { response.data(), response.size() }, t0, preSeconds, postSeconds, nfft, fs);
}

std::vector<std::complex<double>> segmentSpectrum (const ResponseView& response, double t0, double preSeconds,
                                                   double postSeconds, int nfft, double fs)
{
    const double* data = response.data;
    return spectrumOf ([data] (size_t i) { return data[i]; }, (int64_t) response.length, t0, preSeconds, postSeconds,
                       nfft, fs);
}

} // namespace kelvo::detail
