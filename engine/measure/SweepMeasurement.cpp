#include "SweepMeasurement.h"
#include "MathConstants.h"

#include "BinPower.h"
#include "BlockRunner.h"
#include "Hammerstein.h"
#include "ParallelTasks.h"
#include "DetectionFloor.h"
#include "WindowedSegment.h"
#include "Signals.h"
#include "SweepDeconvolution.h"
#include "SweepSpectra.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

/*  One sweep measurement is a few large pieces of work, most of them independent of each
    other: driving the device (and, for the Hammerstein view, the identity reference), turning
    each recording into an impulse response, and turning the pure sweep and its ideal
    harmonics into the spectra the recordings are corrected by. The last depend on the sweep
    alone, so a device and its reference share them, and they run on helper threads while the
    calling thread drives the device. Every piece writes only its own results and does the
    same arithmetic on whichever thread it runs, so the results do not depend on the number
    of threads.
*/
namespace kelvo
{

namespace
{
    using detail::HarmonicWindow;
    using detail::Spectrum;
    using Complex = std::complex<double>;

    constexpr int kGridPoints = 480;
    constexpr double kMinWindowSeconds = 0.002; // a harmonic window shorter than this is not separated
    constexpr double kHarmonicCeiling = 0.49;   // harmonics at or above 0.49 fs are not analysed
    constexpr size_t kPieces = 8;               // pieces of the filter
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(); // not read: below the detection floor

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

    /** The whole-sample offset of the largest magnitude in -before ... after - 1 (read
        circularly; the first one on ties, 0 for an empty window) and the fraction of a sample
        by which a parabola through it and its neighbours moves the peak. */
    struct Peak
    {
        int64_t offset = 0;
        double fraction = 0.0;
        double magnitude = 0.0; // |response| at the offset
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

        peak.magnitude = best;
        const double ym = at (peak.offset - 1), y0 = at (peak.offset), yp = at (peak.offset + 1);
        const double den = ym - 2.0 * y0 + yp;
        peak.fraction = std::abs (den) > 1e-12 ? 0.5 * (ym - yp) / den : 0.0;
        return peak;
    }

    double dbOf (double magnitude)
    {
        return 20.0 * std::log10 (detail::floorAt (magnitude, 1e-30));
    }

    /** Where the response of harmonic order k lies, L ln k ahead of the linear one, and the
        window cut around it: half-way to the neighbouring orders on either side. */
    struct Span
    {
        int order;
        double pre, post, shift;
        int size;
    };

    /** What a sweep measurement's arguments decide before any device is driven. */
    struct SweepPlan
    {
        double fs = 0.0, f0 = 0.0, f1 = 0.0, tailSeconds = 0.0;
        double low = 0.0, top = 0.0, amplitude = 0.0, rate = 0.0;
        double a1 = 0.0;          // half the distance to the second harmonic's response, s
        Sweep sweep;              // its signal moved into `input`
        detail::SweepPhase phase; // the phase of each of its samples
        std::vector<double> input; // what every device is driven with: the sweep and the tail
        int nfft = 0, nfft2 = 0;  // the deconvolution's and the linear window's lengths
        int separated = 1;        // orders 2 ... separated have windows
        std::vector<Span> spans;  // one per separated order
        std::unique_ptr<detail::SweepDeconvolution> inverse; // its filter computed by addFilter()'s tasks
    };

    SweepPlan planSweep (double fs, double levelDb, double f0, double f1, double secondsF0F1, double tailSeconds,
                         int maxHarmonic, double lowExtendHz)
    {
        SweepPlan plan;
        plan.fs = fs;
        plan.f0 = f0;
        plan.f1 = f1;
        plan.tailSeconds = tailSeconds;

        // One octave below the band (or below the low extension) up to just short of Nyquist,
        // fading in and out outside the band so that the band is swept at full level.
        plan.low = lowExtendHz > 0.0 ? std::min (f0, lowExtendHz) : f0;
        const double start = plan.low / 2.0;
        plan.top = std::min (0.47 * fs, 1.5 * f1);
        const double seconds = secondsF0F1 * std::log (plan.top / start) / std::log (f1 / f0);
        plan.amplitude = std::pow (10.0, levelDb / 20.0);
        // With the phase of every sample, from which the ideal harmonics are made, and room
        // for the tail of silence that follows it in the input.
        const size_t tail = (size_t) std::max (0.0, std::floor (fs * tailSeconds));
        plan.sweep = detail::makeSweep (start, plan.top, seconds, fs, plan.amplitude, plan.low, std::min (plan.top, f1),
                                        plan.phase, tail);
        plan.rate = plan.sweep.rate;
        const double rate = plan.rate;
        plan.input = std::move (plan.sweep.signal);
        plan.input.resize (plan.input.size() + tail, 0.0);

        // Long enough that the highest separated harmonic, L ln(k + 1) ahead of the linear
        // response, does not wrap onto the recording.
        plan.nfft = powerOfTwoAtLeast (std::floor (std::log (maxHarmonic + 1.0) * rate * fs + (double) plan.input.size()) + 1.0);
        plan.inverse = std::make_unique<detail::SweepDeconvolution> (plan.nfft, fs, rate, plan.sweep.f0, plan.amplitude,
                                                                     detail::SweepDeconvolution::Filter::inPieces);

        plan.a1 = rate * kLn2 / 2.0;
        plan.nfft2 = powerOfTwoAtLeast (2.0 * std::floor ((plan.a1 + tailSeconds) * fs));

        plan.separated = maxHarmonic;
        for (int k = 2; k <= maxHarmonic; ++k)
        {
            const double post = rate / 2.0 * std::log ((double) k / (k - 1.0));
            const double pre = rate / 2.0 * std::log ((k + 1.0) / (double) k);
            if (std::min (pre, post) < kMinWindowSeconds)
            {
                plan.separated = k - 1;
                break;
            }
            plan.spans.push_back ({ k, pre, post, rate * std::log ((double) k),
                                    powerOfTwoAtLeast (2.0 * std::floor ((pre + post) * fs)) });
        }
        return plan;
    }

    /** Work areas of nfft samples. Each serves one deconvolution at a time and then the
        next, so that a measurement allocates (and the system maps) only as many as run at
        once. */
    class WorkAreas
    {
    public:
        using Area = std::unique_ptr<double[]>;

        explicit WorkAreas (size_t size) : areaSize (size) {}

        Area take()
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                if (! spare.empty())
                {
                    Area area = std::move (spare.back());
                    spare.pop_back();
                    return area;
                }
            }
            return Area (new double[areaSize]);
        }

        void give (Area area)
        {
            const std::lock_guard<std::mutex> guard (lock);
            spare.push_back (std::move (area));
        }

    private:
        const size_t areaSize;
        std::mutex lock;
        std::vector<Area> spare;
    };

    /** a * b. The complex product departs from the plain formula only when an infinite
        factor or product is involved; powers of a number of magnitude 1 have none, and the
        plain formula costs no branch. */
    inline Complex unitProduct (Complex a, Complex b)
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }

    /** turn^k for k >= 1, by squaring: at most 2 log2 k products. */
    inline Complex unitPower (Complex turn, int k)
    {
        if (k == 1)
            return turn;
        const Complex half = unitPower (turn, k / 2);
        const Complex square = unitProduct (half, half);
        return k % 2 == 0 ? square : unitProduct (square, turn);
    }

    /** unitPower() for an order known when compiling: the same products, unrolled. */
    template <int K>
    inline Complex unitPower (Complex turn)
    {
        if constexpr (K == 1)
            return turn;
        else
        {
            const Complex half = unitPower<K / 2> (turn);
            const Complex square = unitProduct (half, half);
            if constexpr (K % 2 == 0)
                return square;
            else
                return unitProduct (square, turn);
        }
    }

    /** y[j] = scale window[j] Im (turn[j]^k) for j < end. */
    template <int K>
    void fillPowers (double* y, size_t end, const double* window, const double* turn, double scale)
    {
        for (size_t j = 0; j < end; ++j)
            y[j] = window[j] * scale * unitPower<K> ({ turn[2 * j], turn[2 * j + 1] }).imag();
    }

    /** Writes into y[0 ... n) the k-th harmonic the sweep would have through an ideal k-th
        power: the sweep's phase times k under the sweep's own envelope, silent from where it
        would reach 0.49 fs (and to the end of the n samples). */
    void fillIdealHarmonic (double* y, size_t n, const Sweep& sweep, const detail::SweepPhase& phase, int k)
    {
        // The first sample where order k reaches the ceiling, found from the logarithm and
        // settled by the comparison a sample-by-sample search would make.
        const double ceiling = kHarmonicCeiling * sweep.fs, start = sweep.f0;
        const size_t length = std::min (n, phase.length);
        auto below = [&sweep, ceiling, start, k] (size_t j)
        {
            return (double) k * start * std::exp ((double) j / sweep.fs / sweep.rate) < ceiling;
        };
        const double guess = std::ceil (std::log (ceiling / ((double) k * start)) * sweep.rate * sweep.fs);
        size_t end = guess >= 0.0 ? (size_t) std::min (guess, (double) length) : 0;
        while (end > 0 && ! below (end - 1))
            --end;
        while (end < length && below (end))
            ++end;

        const double* window = sweep.window.data();
        const double* turn = phase.turn.get();
        const double scale = sweep.amplitude;
        switch (k)
        {
            case 2: fillPowers<2> (y, end, window, turn, scale); break;
            case 3: fillPowers<3> (y, end, window, turn, scale); break;
            case 4: fillPowers<4> (y, end, window, turn, scale); break;
            case 5: fillPowers<5> (y, end, window, turn, scale); break;
            case 6: fillPowers<6> (y, end, window, turn, scale); break;
            case 7: fillPowers<7> (y, end, window, turn, scale); break;
            case 8: fillPowers<8> (y, end, window, turn, scale); break;
            case 9: fillPowers<9> (y, end, window, turn, scale); break;
            default:
                for (size_t j = 0; j < end; ++j)
                    y[j] = window[j] * scale * unitPower ({ turn[2 * j], turn[2 * j + 1] }, k).imag();
                break;
        }
        std::fill (y + end, y + n, 0.0);
    }

    /** What the method does to the pure sweep and to its ideal harmonics: the same for every
        device measured with the sweep. */
    struct SweepSpectra
    {
        Spectrum reference;            // the pure sweep in the linear response's window
        std::vector<Spectrum> leakage; // the pure sweep in each harmonic window
        std::vector<Spectrum> ideal;   // each ideal harmonic in its own window
    };

    /** Adds to `tasks` the work that fills `spectra` (which must outlive it) from `plan`:
        the pure sweep and each ideal harmonic deconvolved on its own, each in a work area
        of its own, and cut into its windows. */
    void addSweepSpectra (detail::ParallelTasks& tasks, const SweepPlan& plan, WorkAreas& areas,
                          SweepSpectra& spectra, const std::vector<int>& filterDone)
    {
        const size_t windows = plan.spans.size();
        spectra.leakage.resize (windows);
        spectra.ideal.resize (windows);
        const auto n = (size_t) plan.nfft;

        // The pure sweep: the input without its tail, in the linear window and in each
        // harmonic window.
        tasks.add ([&plan, &areas, &spectra, n]
        {
            WorkAreas::Area area = areas.take();
            const size_t samples = std::min (plan.sweep.window.size(), n);
            std::copy (plan.input.begin(), plan.input.begin() + (std::ptrdiff_t) samples, area.get());
            std::fill (area.get() + samples, area.get() + n, 0.0);
            plan.inverse->deconvolve (area.get());

            const detail::ResponseView response { area.get(), n };
            spectra.reference = detail::segmentSpectrum (response, 0.0, plan.a1, plan.tailSeconds, plan.nfft2, plan.fs);
            for (size_t w = 0; w < plan.spans.size(); ++w)
            {
                const Span& s = plan.spans[w];
                spectra.leakage[w] = detail::segmentSpectrum (response, -s.shift, s.pre, s.post, s.size, plan.fs);
            }
            areas.give (std::move (area));
        },
        filterDone);

        // Each ideal harmonic in its own window.
        for (size_t w = 0; w < windows; ++w)
        {
            tasks.add ([&plan, &areas, &spectra, n, w]
            {
                const Span& s = plan.spans[w];
                WorkAreas::Area area = areas.take();
                fillIdealHarmonic (area.get(), n, plan.sweep, plan.phase, s.order);
                plan.inverse->deconvolve (area.get());
                spectra.ideal[w] = detail::segmentSpectrum ({ area.get(), n }, -s.shift, s.pre, s.post, s.size, plan.fs);
                areas.give (std::move (area));
            },
            filterDone);
        }
    }

    /** Adds to `tasks` the computation of the inverse filter, in pieces; returns their numbers. */
    std::vector<int> addFilter (detail::ParallelTasks& tasks, const SweepPlan& plan)
    {
        std::vector<int> done;
        auto& inverse = *plan.inverse;
        const size_t bins = inverse.binCount();
        for (size_t c = 0; c < kPieces; ++c)
        {
            const size_t from = bins * c / kPieces, to = bins * (c + 1) / kPieces;
            if (from < to)
                done.push_back (tasks.add ([&inverse, from, to] { inverse.computeBins (from, to); }));
        }
        return done;
    }

    /** What driving one device with the sweep gives, before the corrections by the sweep's
        own spectra. */
    struct Recording
    {
        SweepResult result;            // impulse response and latencies filled
        bool belowFloor = false;       // the response's peak lies below the detection floor
        Spectrum linear;               // the linear response's window
        std::vector<Spectrum> measured; // each harmonic window
    };

    /** Drives `device` with the sweep, deconvolves channel 0 of its output (once the tasks
        `filterDone` of `tasks` have computed the filter) and cuts its windows. */
    void record (Device& device, const SweepPlan& plan, int blockSize, detail::ParallelTasks& tasks,
                 const std::vector<int>& filterDone, Recording& out)
    {
        // The recording is made where its impulse response is kept, and deconvolved there.
        const double fs = plan.fs;
        const auto n = (size_t) plan.nfft;
        auto& ir = out.result.impulse_response;
        ir.reserve (n);
        detail::runKeepingFirst (device, plan.input, fs, blockSize, 2, ir);
        out.result.latency_reported = device.reportedLatency();
        ir.resize (n, 0.0);

        tasks.waitFor (filterDone);
        plan.inverse->deconvolve (ir.data());

        // Latency: the peak between half-way back to the second harmonic and the end of the tail.
        const Peak peak = findPeak (ir, (int64_t) std::trunc (fs * plan.a1), (int64_t) std::trunc (fs * plan.tailSeconds));
        // A response below the detection floor has no peak to find: its latency is undetermined.
        out.belowFloor = gainBelowFloor (peak.magnitude);
        out.result.latency_measured = out.belowFloor ? kNaN : (double) peak.offset + peak.fraction;
        // A response blown up to infinity can leave the fraction NaN, and a silent one has no
        // latency; the windows then start at the whole-sample peak rather than at an undefined
        // integer.
        const double delay = std::isfinite (out.result.latency_measured) ? (double) std::llround (out.result.latency_measured)
                                                                         : (double) peak.offset;

        for (const Span& s : plan.spans)
            out.measured.push_back (detail::segmentSpectrum (ir, delay / fs - s.shift, s.pre, s.post, s.size, fs));
        out.linear = detail::segmentSpectrum (ir, delay / fs, plan.a1, plan.tailSeconds, plan.nfft2, fs);
    }

    /** Everything but the final grid: `device` driven and deconvolved on the calling thread,
        `reference` (when there is one) on a helper, and meanwhile the filter and the sweep's
        own spectra computed on the helpers. */
    void measure (const SweepPlan& plan, Device& device, Device* reference, int blockSize, SweepSpectra& spectra,
                  Recording& ofDevice, Recording* ofReference)
    {
        WorkAreas areas ((size_t) plan.nfft);
        detail::ParallelTasks tasks;
        std::vector<int> filterDone;
        if (reference != nullptr)
            tasks.add ([&] { record (*reference, plan, blockSize, tasks, filterDone, *ofReference); });
        filterDone = addFilter (tasks, plan);
        addSweepSpectra (tasks, plan, areas, spectra, filterDone);
        tasks.start();
        record (device, plan, blockSize, tasks, filterDone, ofDevice);
        tasks.finish();
    }

    /** The result of one device from its recording and the sweep's own spectra (only read,
        so that a device and its reference can be finished at once). */
    SweepResult finish (const SweepPlan& plan, Recording&& recording, const SweepSpectra& spectra)
    {
        const double fs = plan.fs, f0 = plan.f0, f1 = plan.f1, top = plan.top;
        SweepResult result = std::move (recording.result);

        // The linear response, corrected by what the method does to the pure sweep.
        Spectrum linear = std::move (recording.linear);
        const Spectrum& reference = spectra.reference;
        for (size_t j = 0; j < linear.size(); ++j)
            if (std::abs (reference[j]) > 1e-9)
                linear[j] /= reference[j];

        std::vector<HarmonicWindow> windows (plan.spans.size());
        for (size_t w = 0; w < windows.size(); ++w)
        {
            windows[w].order = plan.spans[w].order;
            windows[w].measured = &recording.measured[w];
            windows[w].ideal = &spectra.ideal[w];
            windows[w].leakage = &spectra.leakage[w];
        }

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

            // Where the response (or all of it) lies below the detection floor there is no
            // level, phase or distortion relative to it to read.
            if (recording.belowFloor || gainBelowFloor (std::abs (h)))
            {
                result.mag_db[(size_t) i] = result.phase_deg[(size_t) i] = result.thd_db[(size_t) i] = kNaN;
                continue;
            }
            result.mag_db[(size_t) i] = dbOf (std::abs (h));
            result.phase_deg[(size_t) i] = std::atan2 (h.imag(), h.real()) * 180.0 / kPi;

            double sum = 0.0;
            for (const auto& w : windows)
            {
                const double g = w.order * f;
                if (! (g < kHarmonicCeiling * fs))
                    continue;
                auto v = detail::spectrumAt (*w.measured, g, fs);
                if (g <= top)
                    v -= detail::spectrumAt (linear, g, fs, false) * detail::spectrumAt (*w.leakage, g, fs);
                const double ratio = std::abs (v) / detail::floorAt (detail::magnitudeAt (*w.ideal, g, fs), 1e-12)
                                   / detail::floorAt (std::abs (h), 1e-30);
                sum += ratio * ratio;
            }
            result.thd_db[(size_t) i] = dbOf (std::sqrt (sum));
        }

        // The Hammerstein kernels from the same windows; none of a response below the floor.
        detail::hammersteinKernels (linear, windows, plan.separated, plan.amplitude, plan.low, f1, fs, result);
        if (recording.belowFloor)
            for (auto* rows : { &result.hammer_db, &result.hammer_phase, &result.hammer_limit_db })
                for (auto& row : *rows)
                    std::fill (row.begin(), row.end(), kNaN);
        return result;
    }
}

SweepResult measureSweep (Device& device, double fs, double levelDb, double f0, double f1, double secondsF0F1,
                          double tailSeconds, int maxHarmonic, int blockSize, double lowExtendHz)
{
    // Below 1 the FFT length would take the logarithm of zero and the Hammerstein orders
    // would divide by zero; order 1 alone is the least there is to measure.
    maxHarmonic = std::max (1, maxHarmonic);
    const SweepPlan plan = planSweep (fs, levelDb, f0, f1, secondsF0F1, tailSeconds, maxHarmonic, lowExtendHz);

    SweepSpectra spectra;
    Recording recording;
    measure (plan, device, nullptr, blockSize, spectra, recording, nullptr);
    return finish (plan, std::move (recording), spectra);
}

std::pair<SweepResult, SweepResult> measureSweepAndReference (Device& device, Device& reference, double fs,
                                                              double levelDb, double f0, double f1,
                                                              double secondsF0F1, double tailSeconds,
                                                              int maxHarmonic, int blockSize, double lowExtendHz)
{
    maxHarmonic = std::max (1, maxHarmonic);
    const SweepPlan plan = planSweep (fs, levelDb, f0, f1, secondsF0F1, tailSeconds, maxHarmonic, lowExtendHz);

    SweepSpectra spectra;
    Recording ofDevice, ofReference;
    measure (plan, device, &reference, blockSize, spectra, ofDevice, &ofReference);

    // Both results read the sweep's spectra; the two are finished at once.
    SweepResult first, second;
    detail::ParallelTasks tasks;
    tasks.add ([&] { second = finish (plan, std::move (ofReference), spectra); });
    tasks.start();
    first = finish (plan, std::move (ofDevice), spectra);
    tasks.finish();
    return { std::move (first), std::move (second) };
}

} // namespace kelvo
