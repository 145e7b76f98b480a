#include "WindowedSegment.h"
#include "MathConstants.h"

#include "RealFft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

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

    /** The factors e^(i 2 pi delta k / nfft) by which bin k of a segment's spectrum moves it
        delta samples earlier. Each is the product of two, one for the multiple of `step` below k
        and one for the rest, taken from two short tables of cosines and sines of their own
        angles: a few hundred evaluations instead of one per bin, each product within a unit or
        two of the last place of the factor itself. */
    class FractionTurn
    {
    public:
        FractionTurn (size_t half, int nfft, double delta)
        {
            while (step * step < half + 1)
                step *= 2;
            fine.resize (step);
            coarse.resize (half / step + 1);
            auto factor = [delta, nfft] (size_t k)
            {
                const double phi = 2.0 * kPi * delta * (double) k / (double) nfft;
                return Complex (std::cos (phi), std::sin (phi));
            };
            for (size_t r = 0; r < step; ++r)
                fine[r] = factor (r);
            for (size_t q = 0; q < coarse.size(); ++q)
                coarse[q] = factor (q * step);
        }

        /** Bin k (k <= half) moved: multiplied by its factor. */
        void turn (Complex& bin, size_t k) const
        {
            const Complex a = coarse[k / step], b = fine[k % step];
            bin *= Complex (a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real());
        }

    private:
        size_t step = 1;
        std::vector<Complex> fine, coarse;
    };

    bool isPowerOfTwo (size_t n) { return n != 0 && (n & (n - 1)) == 0; }

    /** Cuts the segment out of a response of `length` samples, sample i read as `sample (i)`,
        and transforms it into out[0 ... nfft/2] (nfft/2 + 1 values; nfft of them when nfft is
        no power of two). Returns the fraction of a sample, delta = t0 fs - s0, by which the
        spectrum still has to be moved (FractionTurn), or NaN when nfft is no power of two:
        out[0 ... nfft) then holds the segment's samples untransformed. */
    template <typename Sample>
    double transformSegment (Sample&& sample, int64_t length, double t0, double preSeconds, double postSeconds,
                             int nfft, double fs, Complex* out)
    {
        const auto n = (size_t) nfft;
        const bool transformable = isPowerOfTwo (n);
        if (length == 0)
        {
            std::fill (out, out + (transformable ? n / 2 + 1 : n), Complex());
            return 0.0;
        }

        const auto a = (int64_t) std::floor ((t0 - preSeconds) * fs);
        const auto b = (int64_t) std::ceil ((t0 + postSeconds) * fs);
        const int64_t s0 = std::llround (t0 * fs);
        const auto count = (size_t) (a < b ? b - a : 0);
        const double fadeIn = (double) std::max<int64_t> (1, (int64_t) (0.1 * preSeconds * fs));
        const double fadeOut = (double) std::max<int64_t> (1, (int64_t) (0.1 * postSeconds * fs));

        // The weight of the segment's sample j: raised-cosine fades at both ends.
        auto weight = [count, fadeIn, fadeOut] (size_t j)
        {
            const auto r = (double) (count - j); // counts down from count to 1
            double w = 1.0;
            if ((double) j < fadeIn)
                w = 0.5 - 0.5 * std::cos (kPi * (double) j / fadeIn);
            if (r < fadeOut)
                w = std::min (w, 0.5 - 0.5 * std::cos (kPi * r / fadeOut));
            return w;
        };

        // Sample a + j of the response (wrapped into it) goes to slot a + j - s0 (wrapped into
        // the segment). A segment no longer than the transform and the response puts at most
        // one sample in each slot and wraps the response at most once: each slot's sample is
        // then worked out as the transform asks for it, with no copy of the segment.
        const auto slot0 = (size_t) wrap (a - s0, nfft), base = (size_t) wrap (a, length);
        if (transformable && count <= n && count <= (size_t) length)
        {
            realTransform (out, n, [&] (size_t i)
            {
                const size_t j = i >= slot0 ? i - slot0 : i + n - slot0;
                if (j >= count)
                    return 0.0;
                size_t source = base + j;
                if (source >= (size_t) length)
                    source -= (size_t) length;
                return 0.0 + weight (j) * sample (source); // as added into a segment of zeros
            });
        }
        else
        {
            // Longer segments overlap themselves: summed into a copy first.
            std::vector<double> segment (n, 0.0);
            size_t slot = slot0, source = base;
            for (size_t j = 0; j < count; ++j)
            {
                segment[slot] += weight (j) * sample (source);
                if (++slot == n)
                    slot = 0;
                if (++source == (size_t) length)
                    source = 0;
            }
            if (! transformable)
            {
                // Not a power of two: outside the contract; the samples are left untransformed.
                std::copy (segment.begin(), segment.end(), out);
                return std::numeric_limits<double>::quiet_NaN();
            }
            realTransform (out, n, [&segment] (size_t i) { return segment[i]; });
        }

        // Sample s0 sits at time zero, but t0 lies delta = t0 fs - s0 samples later; moving the
        // segment delta samples earlier multiplies signed bin k by e^(+i 2 pi delta k / nfft).
        return t0 * fs - (double) s0;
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
    std::vector<Complex> out ((size_t) std::max (0, nfft));
    if (nfft <= 0)
        return out;
    const double* data = response.data;
    const double delta = transformSegment ([data] (size_t i) { return data[i]; }, (int64_t) response.length, t0,
                                           preSeconds, postSeconds, nfft, fs, out.data());
    if (std::isnan (delta))
        return out;

    // The bins above nfft/2 are the conjugates of those below, factors included.
    const auto n = (size_t) nfft;
    const size_t half = n / 2;
    if (delta != 0.0)
    {
        const FractionTurn fraction (half, nfft, delta);
        for (size_t k = 0; k <= half; ++k)
            fraction.turn (out[k], k);
    }
    for (size_t k = 1; k < half; ++k)
        out[n - k] = std::conj (out[k]);
    return out;
}

void segmentSpectrumAt (const ResponseView& response, double t0, double preSeconds, double postSeconds, int nfft,
                        double fs, const uint32_t* bins, size_t count, std::complex<double>* values,
                        std::vector<std::complex<double>>& work)
{
    const auto n = (size_t) std::max (0, nfft);
    if (! isPowerOfTwo (n))
    {
        // Outside the contract: whatever the whole spectrum holds.
        const auto whole = segmentSpectrum (response, t0, preSeconds, postSeconds, nfft, fs);
        for (size_t i = 0; i < count; ++i)
            values[i] = bins[i] < whole.size() ? whole[bins[i]] : Complex();
        return;
    }
    const size_t half = n / 2;
    if (work.size() < half + 1)
        work.resize (half + 1);
    const double* data = response.data;
    const double delta = transformSegment ([data] (size_t i) { return data[i]; }, (int64_t) response.length, t0,
                                           preSeconds, postSeconds, nfft, fs, work.data());
    if (delta == 0.0)
    {
        for (size_t i = 0; i < count; ++i)
            values[i] = work[bins[i]];
        return;
    }
    const FractionTurn fraction (half, nfft, delta);
    for (size_t i = 0; i < count; ++i)
    {
        values[i] = work[bins[i]];
        fraction.turn (values[i], bins[i]);
    }
}

} // namespace kelvo::detail
