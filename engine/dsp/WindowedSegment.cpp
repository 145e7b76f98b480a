#include "WindowedSegment.h"
#include "MathConstants.h"

#include "Fft.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kelvo::detail
{

namespace
{

    /** i mod n in 0 ... n-1, for negative i too. */
    int64_t wrap (int64_t i, int64_t n)
    {
        const int64_t r = i % n;
        return r < 0 ? r + n : r;
    }

    /** The spectrum of a response of `length` samples, sample i read as `sample (i)`. */
    template <typename Sample>
    std::vector<std::complex<double>> spectrumOf (Sample&& sample, int64_t length, double t0, double preSeconds,
                                                  double postSeconds, int nfft, double fs)
    {
        std::vector<std::complex<double>> out ((size_t) std::max (0, nfft));
        if (nfft <= 0 || length == 0)
            return out;

        const auto a = (int64_t) std::floor ((t0 - preSeconds) * fs);
        const auto b = (int64_t) std::ceil ((t0 + postSeconds) * fs);
        const int64_t s0 = std::llround (t0 * fs);

        if (a < b)
        {
            const double fadeIn = (double) std::max<int64_t> (1, (int64_t) (0.1 * preSeconds * fs));
            const double fadeOut = (double) std::max<int64_t> (1, (int64_t) (0.1 * postSeconds * fs));

            for (int64_t j = 0; j < b - a; ++j)
            {
                const int64_t r = b - a - j; // counts down from b - a to 1
                double w = 1.0;
                if ((double) j < fadeIn)
                    w = 0.5 - 0.5 * std::cos (kPi * (double) j / fadeIn);
                if ((double) r < fadeOut)
                    w = std::min (w, 0.5 - 0.5 * std::cos (kPi * (double) r / fadeOut));

                out[(size_t) wrap (a + j - s0, nfft)] += w * sample ((size_t) wrap (a + j, length));
            }
        }

        fft (out, false);

        // Sample s0 sits at time zero, but t0 lies delta = t0 fs - s0 samples later; moving the
        // segment delta samples earlier multiplies signed bin k by e^(+i 2 pi delta k / nfft).
        // The angle of bin -k is exactly minus that of bin k, and cosine and sine are even and
        // odd, so the upper half of the bins takes the conjugates of the lower half's factors.
        const double delta = t0 * fs - (double) s0;
        const int half = nfft / 2;
        for (int j = 0; j <= half; ++j)
        {
            const double phi = 2.0 * kPi * delta * (double) j / (double) nfft;
            const std::complex<double> factor (std::cos (phi), std::sin (phi));
            out[(size_t) j] *= factor;
            if (j > 0 && j < half)
                out[(size_t) (nfft - j)] *= std::conj (factor);
        }
        return out;
    }
}

std::vector<std::complex<double>> segmentSpectrum (const std::vector<double>& response, double t0,
                                                   double preSeconds, double postSeconds, int nfft, double fs)
{
    const double* data = response.data();
    return spectrumOf ([data] (size_t i) { return data[i]; }, (int64_t) response.size(), t0, preSeconds, postSeconds,
                       nfft, fs);
}

std::vector<std::complex<double>> segmentSpectrum (const ResponseView& response, double t0, double preSeconds,
                                                   double postSeconds, int nfft, double fs)
{
    const double* data = response.data;
    const size_t stride = response.stride;
    const double scale = response.scale;
    return spectrumOf ([data, stride, scale] (size_t i) { return data[i * stride] * scale; },
                       (int64_t) response.length, t0, preSeconds, postSeconds, nfft, fs);
}

} // namespace kelvo::detail
