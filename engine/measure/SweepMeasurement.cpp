#include "SweepMeasurement.h"
#include "MathConstants.h"

#include "BinPower.h"
#include "BlockRunner.h"
#include "Hammerstein.h"
#include "SegmentSpectrum.h"
#include "Signals.h"
#include "SweepDeconvolution.h"
#include "SweepSpectra.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>

namespace kelvo
{

namespace
{
    using detail::HarmonicWindow;
    using detail::Spectrum;

    constexpr int kGridPoints = 480;
    constexpr double kMinWindowSeconds = 0.002; // a harmonic window shorter than this is not separated
    constexpr double kHarmonicCeiling = 0.49;   // harmonics at or above 0.49 fs are not analysed

    /** The smallest power of two at least n (1 for n below 1). */
    int powerOfTwoAtLeast (double n)
    {
        int64_t p = 1;
        while ((double) p < n && p < ((int64_t) 1 << 30))
            p *= 2;
        return (int) p;
    }

    int64_t wrap (int64_t i, int64_t n)
    {
        const int64_t r = i % n;
        return r < 0 ? r + n : r;
    }

    template <typename T>
    void release (std::vector<T>& v)
    {
        std::vector<T>().swap (v);
    }

    /** The whole-sample offset of the largest magnitude in -before ... after - 1 (read
        circularly; the first one on ties, 0 for an empty window) and the fraction of a sample
        by which a parabola through it and its neighbours moves the peak. */
    struct Peak
    {
        int64_t offset = 0;
        double fraction = 0.0;
    };

    Peak findPeak (const std::vector<double>& response, int64_t before, int64_t after)
    {
        Peak peak;
        const auto n = (int64_t) response.size();
        if (n == 0)
            return peak;
        auto at = [&] (int64_t i) { return std::abs (response[(size_t) wrap (i, n)]); };

        double best = 0.0;
        for (int64_t i = -before; i < after; ++i)
        {
            const double v = at (i);
            if (i == -before || v > best)
            {
                best = v;
                peak.offset = i;
            }
        }

        const double ym = at (peak.offset - 1), y0 = at (peak.offset), yp = at (peak.offset + 1);
        const double den = ym - 2.0 * y0 + yp;
        peak.fraction = std::abs (den) > 1e-12 ? 0.5 * (ym - yp) / den : 0.0;
        return peak;
    }

    /** The k-th harmonics the sweep would have through ideal k-th powers, for `count`
        consecutive orders from `first`: the sweep's phase times k under the sweep's own
        envelope, each silent from where it would reach 0.49 fs. sin(k phi) is the imaginary
        part of e^(i phi)^k, so one sine and cosine per sample serve every order. */
    std::vector<std::vector<double>> idealHarmonics (const Sweep& sweep, int first, int count)
    {
        const double rate = sweep.rate, start = sweep.f0, fs = sweep.fs, amplitude = sweep.amplitude;
        const size_t length = sweep.window.size();
        std::vector<std::vector<double>> x ((size_t) count, std::vector<double> (length, 0.0));
        const int last = first + count - 1;
        for (size_t j = 0; j < length; ++j)
        {
            const double grow = std::exp ((double) j / fs / rate);
            if ((double) first * start * grow >= kHarmonicCeiling * fs)
                break;
            // Whole cycles of the base phase change no harmonic; dropping them keeps the sine's
            // argument small, where it is cheapest to evaluate.
            const double cycles = start * rate * (grow - 1.0);
            const auto turn = std::polar (1.0, 2.0 * kPi * (cycles - std::floor (cycles)));
            std::complex<double> power = turn;
            for (int k = 2; k <= last; ++k)
            {
                power *= turn;
                if (k >= first && (double) k * start * grow < kHarmonicCeiling * fs)
                    x[(size_t) (k - first)][j] = sweep.window[j] * amplitude * power.imag();
            }
        }
        return x;
    }

    double dbOf (double magnitude)
    {
        return 20.0 * std::log10 (detail::floorAt (magnitude, 1e-30));
    }
}

SweepResult measureSweep (Device& device, double fs, double levelDb, double f0, double f1, double secondsF0F1,
                          double tailSeconds, int maxHarmonic, int blockSize, double lowExtendHz)
{
    // Below 1 the FFT length would take the logarithm of zero and the Hammerstein orders
    // would divide by zero; order 1 alone is the least there is to measure.
    maxHarmonic = std::max (1, maxHarmonic);
    SweepResult result;

    // One octave below the band (or below the low extension) up to just short of Nyquist,
    // fading in and out outside the band so that the band is swept at full level.
    const double low = lowExtendHz > 0.0 ? std::min (f0, lowExtendHz) : f0;
    const double start = low / 2.0;
    const double top = std::min (0.47 * fs, 1.5 * f1);
    const double seconds = secondsF0F1 * std::log (top / start) / std::log (f1 / f0);
    const double amplitude = std::pow (10.0, levelDb / 20.0);
    Sweep sweep = makeSweep (start, top, seconds, fs, amplitude, low, std::min (top, f1));
    const double rate = sweep.rate;

    // Record channel 0 of the sweep followed by the tail of silence.
    std::vector<double> recorded;
    size_t inputLength = 0;
    {
        std::vector<double> input (sweep.signal);
        input.resize (sweep.signal.size() + (size_t) std::max (0.0, std::floor (fs * tailSeconds)), 0.0);
        inputLength = input.size();
        auto outputs = run (device, input, fs, blockSize, 2);
        recorded = std::move (outputs[0]);
    }
    result.latency_reported = device.reportedLatency();

    // Long enough that the highest separated harmonic, L ln(k + 1) ahead of the linear
    // response, does not wrap onto the recording.
    const int nfft = powerOfTwoAtLeast (std::floor (std::log (maxHarmonic + 1.0) * rate * fs + (double) inputLength) + 1.0);
    const detail::SweepDeconvolution inverse (nfft, fs, rate, sweep.f0, amplitude);
    result.impulse_response = inverse.deconvolve (recorded);
    release (recorded);
    const auto& ir = result.impulse_response;

    // Latency: the peak between half-way back to the second harmonic and the end of the tail.
    const double a1 = rate * kLn2 / 2.0;
    const Peak peak = findPeak (ir, (int64_t) std::trunc (fs * a1), (int64_t) std::trunc (fs * tailSeconds));
    result.latency_measured = (double) peak.offset + peak.fraction;
    // A response blown up to infinity can leave the fraction NaN; the windows then start at
    // the whole-sample peak rather than at an undefined integer.
    const double delay = std::isfinite (result.latency_measured) ? (double) std::llround (result.latency_measured)
                                                                 : (double) peak.offset;

    // Harmonic k lies L ln k ahead of the linear response; its window reaches half-way to
    // the neighbouring orders on either side.
    struct Span { double pre, post, shift; int size; };
    int separated = maxHarmonic;
    std::vector<HarmonicWindow> windows;
    std::vector<Span> spans;
    for (int k = 2; k <= maxHarmonic; ++k)
    {
        const double post = rate / 2.0 * std::log ((double) k / (k - 1.0));
        const double pre = rate / 2.0 * std::log ((k + 1.0) / (double) k);
        if (std::min (pre, post) < kMinWindowSeconds)
        {
            separated = k - 1;
            break;
        }
        const Span span { pre, post, rate * std::log ((double) k),
                          powerOfTwoAtLeast (2.0 * std::floor ((pre + post) * fs)) };
        HarmonicWindow w;
        w.order = k;
        w.measured = detail::segmentSpectrum (ir, delay / fs - span.shift, span.pre, span.post, span.size, fs);
        windows.push_back (std::move (w));
        spans.push_back (span);
    }

    // The linear response, to be corrected by what the method does to the pure sweep.
    const int nfft2 = powerOfTwoAtLeast (2.0 * std::floor ((a1 + tailSeconds) * fs));
    Spectrum linear = detail::segmentSpectrum (ir, delay / fs, a1, tailSeconds, nfft2, fs);

    // The pure sweep (entry 0) and the ideal harmonics (entry k - 1 for order k) through the
    // inverse. They go two at a time: their levels are alike, so sharing a transform costs
    // nothing in precision. The recording went alone, so that a quiet device is never read
    // through the rounding of a loud neighbour. Each response is released once its windows
    // are cut.
    auto consume = [&] (size_t entry, std::vector<double>& response)
    {
        if (entry == 0)
        {
            const Spectrum reference = detail::segmentSpectrum (response, 0.0, a1, tailSeconds, nfft2, fs);
            for (size_t j = 0; j < linear.size(); ++j)
                if (std::abs (reference[j]) > 1e-9)
                    linear[j] /= reference[j];
            for (size_t w = 0; w < windows.size(); ++w)
                windows[w].leakage = detail::segmentSpectrum (response, -spans[w].shift, spans[w].pre, spans[w].post,
                                                              spans[w].size, fs);
        }
        else
        {
            const auto& span = spans[entry - 1];
            windows[entry - 1].ideal = detail::segmentSpectrum (response, -span.shift, span.pre, span.post, span.size, fs);
        }
        release (response);
    };

    const size_t entries = windows.size() + 1;
    for (size_t entry = 0; entry < entries; entry += 2)
    {
        const bool pair = entry + 1 < entries;
        std::vector<std::complex<double>> both;
        if (entry == 0)
        {
            std::vector<double> harmonic;
            if (pair)
                harmonic = std::move (idealHarmonics (sweep, windows[0].order, 1)[0]);
            both = inverse.deconvolvePair (sweep.signal, harmonic);
            release (sweep.signal); // the ideal harmonics need only its envelope
        }
        else
        {
            const auto harmonics = idealHarmonics (sweep, windows[entry - 1].order, pair ? 2 : 1);
            both = inverse.deconvolvePair (harmonics[0], pair ? harmonics[1] : std::vector<double>());
        }
        {
            auto response = detail::SweepDeconvolution::realParts (both);
            consume (entry, response);
        }
        if (pair)
        {
            auto response = detail::SweepDeconvolution::imaginaryParts (both);
            consume (entry + 1, response);
        }
    }
    release (sweep.window);

    // The 480-point grid: linear response, and THD from the harmonic windows with the
    // sweep's own leakage through the linear response taken out.
    result.freqs.resize (kGridPoints);
    result.mag_db.resize (kGridPoints);
    result.phase_deg.resize (kGridPoints);
    result.thd_db.resize (kGridPoints);
    for (int i = 0; i < kGridPoints; ++i)
    {
        const double f = f0 * std::pow (f1 / f0, (double) i / (kGridPoints - 1.0));
        const auto h = detail::spectrumAt (linear, f, fs, false);
        result.freqs[(size_t) i] = f;
        result.mag_db[(size_t) i] = dbOf (std::abs (h));
        result.phase_deg[(size_t) i] = std::atan2 (h.imag(), h.real()) * 180.0 / kPi;

        double sum = 0.0;
        for (const auto& w : windows)
        {
            const double g = w.order * f;
            if (! (g < kHarmonicCeiling * fs))
                continue;
            auto v = detail::spectrumAt (w.measured, g, fs);
            if (g <= top)
                v -= detail::spectrumAt (linear, g, fs, false) * detail::spectrumAt (w.leakage, g, fs);
            const double ratio = std::abs (v) / detail::floorAt (detail::magnitudeAt (w.ideal, g, fs), 1e-12)
                               / detail::floorAt (std::abs (h), 1e-30);
            sum += ratio * ratio;
        }
        result.thd_db[(size_t) i] = dbOf (std::sqrt (sum));
    }

    // The Hammerstein kernels from the same windows.
    detail::hammersteinKernels (linear, windows, separated, amplitude, low, f1, fs, result);
    return result;
}

} // namespace kelvo
