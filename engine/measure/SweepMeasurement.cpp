#include "SweepMeasurement.h"
#include "MathConstants.h"

#include "BinPower.h"
#include "BlockRunner.h"
#include "Decibels.h"
#include "Hammerstein.h"
#include "PowerOfTwo.h"
#include "RealFft.h"
#include "ParallelTasks.h"
#include "DetectionFloor.h"
#include "WindowedSegment.h"
#include "Signals.h"
#include "SweepDeconvolution.h"
#include "SweepSpectra.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <condition_variable>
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
    constexpr size_t kMinFilterPiece = 1 << 16; // bins of the filter worth a thread of their own
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN(); // not read: below the detection floor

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

    /** Where the response of harmonic order k lies, L ln k ahead of the linear one, and the
        window cut around it: half-way to the neighbouring orders on either side. */
    struct Span
    {
        int order;
        double pre, post, shift;
        int size;
    };

    /** What a sweep measurement's arguments decide before anything is allocated: the sweep's
        extent, the transforms' lengths and the harmonic windows. The plan is made from it, and
        what the measurement will cost is read from it. */
    struct SweepLayout
    {
        double fs = 0.0, f0 = 0.0, f1 = 0.0, tailSeconds = 0.0;
        double low = 0.0, start = 0.0, top = 0.0, seconds = 0.0;
        detail::SweepShape shape; // the sweep from `start` to `top`
        size_t tail = 0;          // samples of silence after it
        double a1 = 0.0;          // half the distance to the second harmonic's response, s
        int nfft = 0, nfft2 = 0;  // the deconvolution's and the linear window's lengths
        int separated = 1;        // orders 2 ... separated have windows
        std::vector<Span> spans;  // one per separated order
    };

    SweepLayout layoutOf (double fs, double f0, double f1, double secondsF0F1, double tailSeconds, int maxHarmonic,
                          double lowExtendHz)
    {
        SweepLayout layout;
        layout.fs = fs;
        layout.f0 = f0;
        layout.f1 = f1;
        layout.tailSeconds = tailSeconds;

        // One octave below the band (or below the low extension) up to just short of Nyquist,
        // fading in and out outside the band so that the band is swept at full level.
        layout.low = lowExtendHz > 0.0 ? std::min (f0, lowExtendHz) : f0;
        layout.start = layout.low / 2.0;
        layout.top = std::min (0.47 * fs, 1.5 * f1);
        layout.seconds = secondsF0F1 * std::log (layout.top / layout.start) / std::log (f1 / f0);
        layout.shape = detail::sweepShape (layout.start, layout.top, layout.seconds, fs);
        layout.tail = (size_t) std::max (0.0, std::floor (fs * tailSeconds));
        const double rate = layout.shape.rate;
        const size_t input = layout.shape.samples + layout.tail;

        // Long enough that the highest separated harmonic, L ln(k + 1) ahead of the linear
        // response, does not wrap onto the recording.
        layout.nfft = powerOfTwoAtLeast (std::floor (std::log (maxHarmonic + 1.0) * rate * fs + (double) input) + 1.0);

        layout.a1 = rate * kLn2 / 2.0;
        layout.nfft2 = powerOfTwoAtLeast (2.0 * std::floor ((layout.a1 + tailSeconds) * fs));

        layout.separated = maxHarmonic;
        for (int k = 2; k <= maxHarmonic; ++k)
        {
            const double post = rate / 2.0 * std::log ((double) k / (k - 1.0));
            const double pre = rate / 2.0 * std::log ((k + 1.0) / (double) k);
            if (std::min (pre, post) < kMinWindowSeconds)
            {
                layout.separated = k - 1;
                break;
            }
            layout.spans.push_back ({ k, pre, post, rate * std::log ((double) k),
                                      powerOfTwoAtLeast (2.0 * std::floor ((pre + post) * fs)) });
        }
        return layout;
    }

    /** The layout with the signals made: the sweep, its phase and the input it drives every
        device with, and the inverse filter (its bins computed later, by addFilter()'s tasks). */
    struct SweepPlan : SweepLayout
    {
        double amplitude = 0.0, rate = 0.0;
        Sweep sweep;              // its signal moved into `input`
        detail::SweepPhase phase; // the phase of each of its samples
        std::vector<double> input; // what every device is driven with: the sweep and the tail
        std::unique_ptr<detail::SweepDeconvolution> inverse;
    };

    SweepPlan planSweep (const SweepLayout& layout, double levelDb)
    {
        SweepPlan plan;
        static_cast<SweepLayout&> (plan) = layout;
        plan.amplitude = std::pow (10.0, levelDb / 20.0);
        // With the phase of every sample, from which the ideal harmonics are made, and room
        // for the tail of silence that follows it in the input.
        plan.sweep = detail::makeSweep (plan.start, plan.top, plan.seconds, plan.fs, plan.amplitude, plan.low,
                                        std::min (plan.top, plan.f1), plan.phase, plan.tail);
        plan.rate = plan.sweep.rate;
        plan.input = std::move (plan.sweep.signal);
        plan.input.resize (plan.input.size() + plan.tail, 0.0);
        plan.inverse = std::make_unique<detail::SweepDeconvolution> (plan.nfft, plan.fs, plan.rate, plan.sweep.f0,
                                                                     plan.amplitude,
                                                                     detail::SweepDeconvolution::Filter::inPieces);
        return plan;
    }

    /** Work areas beyond the first are made only while all of them together stay within this:
        at the highest sample rates an area holds the whole recording, and four of them at once
        would cost more memory than their speed is worth. */
    constexpr uint64_t kWorkAreasBytes = uint64_t (256) << 20;

    /** How many work areas of nfft samples a measurement may hold at once. */
    size_t workAreaLimit (int nfft)
    {
        const uint64_t area = bytesOf<double> ((uint64_t) std::max (1, nfft));
        return (size_t) std::max<uint64_t> (1, kWorkAreasBytes / area);
    }

    /** Work areas of nfft samples. Each serves one deconvolution at a time and then the
        next, so that a measurement allocates (and the system maps) only as many as run at
        once, and never more than `limit`: a task that finds them all taken waits for one
        (a task holding an area waits for nothing else, so one always comes back). */
    class WorkAreas
    {
    public:
        using Area = std::unique_ptr<double[]>;

        WorkAreas (size_t size, size_t limit) : areaSize (size), most (std::max<size_t> (1, limit)) {}

        Area take()
        {
            std::unique_lock<std::mutex> guard (lock);
            returned.wait (guard, [this] { return ! spare.empty() || made < most; });
            if (! spare.empty())
            {
                Area area = std::move (spare.back());
                spare.pop_back();
                return area;
            }
            ++made;
            guard.unlock();
            return Area (new double[areaSize]);
        }

        void give (Area area)
        {
            {
                const std::lock_guard<std::mutex> guard (lock);
                spare.push_back (std::move (area));
            }
            returned.notify_one();
        }

    private:
        const size_t areaSize, most;
        size_t made = 0;
        std::mutex lock;
        std::condition_variable returned;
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

    /** Drives `device` with the sweep, deconvolves channel 0 of its output into the result's
        impulse response (once the tasks `filterDone` of `tasks` have computed the filter) and
        reads the latency off it. Returns the delay in samples the windows start at. */
    double respond (Device& device, const SweepPlan& plan, int blockSize, detail::ParallelTasks& tasks,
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
        return std::isfinite (out.result.latency_measured) ? (double) std::llround (out.result.latency_measured)
                                                           : (double) peak.offset;
    }

    /** respond(), then the response cut into its windows. */
    void record (Device& device, const SweepPlan& plan, int blockSize, detail::ParallelTasks& tasks,
                 const std::vector<int>& filterDone, Recording& out)
    {
        const double fs = plan.fs;
        const auto& ir = out.result.impulse_response;
        const double delay = respond (device, plan, blockSize, tasks, filterDone, out);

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
        WorkAreas areas ((size_t) plan.nfft, workAreaLimit (plan.nfft));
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
        result.response_below_floor = recording.belowFloor;
        result.below_floor.assign (kGridPoints, false);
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
                result.below_floor[(size_t) i] = true;
                result.mag_db[(size_t) i] = result.phase_deg[(size_t) i] = result.thd_db[(size_t) i] = kNaN;
                continue;
            }
            result.mag_db[(size_t) i] = amplitudeDb (std::abs (h));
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
                                   / detail::floorAt (std::abs (h), kSilentRatio);
                sum += ratio * ratio;
            }
            result.thd_db[(size_t) i] = amplitudeDb (std::sqrt (sum));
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
    const SweepPlan plan = planSweep (layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, maxHarmonic, lowExtendHz), levelDb);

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
    const SweepPlan plan = planSweep (layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, maxHarmonic, lowExtendHz), levelDb);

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

SweepResult measureSweepResponse (Device& device, double fs, double levelDb, double f0, double f1, double secondsF0F1,
                                  double tailSeconds, int maxHarmonic, int blockSize, double lowExtendHz)
{
    maxHarmonic = std::max (1, maxHarmonic);
    SweepPlan plan = planSweep (layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, maxHarmonic, lowExtendHz), levelDb);

    // Nothing is made of the sweep's harmonics: its phase and fades go before the device's
    // response is made, and the filter is computed at once.
    plan.phase = {};
    std::vector<double>().swap (plan.sweep.window);
    auto& inverse = *plan.inverse;
    detail::parallelFor (inverse.binCount(), kMinFilterPiece, [&inverse] (size_t from, size_t to) { inverse.computeBins (from, to); });

    detail::ParallelTasks none;
    Recording recording;
    respond (device, plan, blockSize, none, {}, recording);
    recording.result.response_below_floor = recording.belowFloor;
    return std::move (recording.result);
}

namespace
{
    using ComplexBytes = std::complex<double>;

    /** The sweep with its tail, its fades and phase, and the inverse filter. */
    uint64_t planBytes (const SweepLayout& layout)
    {
        const auto n = (uint64_t) layout.shape.samples;
        return bytesOf<double> (n + layout.tail) + bytesOf<double> (n) + bytesOf<double> (2 * n)
             + bytesOf<ComplexBytes> ((uint64_t) layout.nfft / 2);
    }

    /** The spectra one recording is cut into (or the sweep's own of one kind): the linear
        window's, when `linear`, and one per harmonic window. */
    uint64_t windowBytes (const SweepLayout& layout, bool linear)
    {
        uint64_t bytes = linear ? bytesOf<ComplexBytes> ((uint64_t) layout.nfft2) : 0;
        for (const Span& s : layout.spans)
            bytes += bytesOf<ComplexBytes> ((uint64_t) s.size);
        return bytes;
    }

    /** The factor tables of the deconvolution's filter and of the windows' transforms. */
    uint64_t tablesBytes (const SweepLayout& layout, bool windows)
    {
        size_t largest = windows ? (size_t) layout.nfft2 : 0;
        if (windows)
            for (const Span& s : layout.spans)
                largest = std::max (largest, (size_t) s.size);
        return detail::transformTablesBytes (largest, (size_t) layout.nfft);
    }
}

MemoryNeed sweepMemoryNeed (double fs, double f0, double f1, double secondsF0F1, double tailSeconds, int maxHarmonic,
                            int blockSize, double lowExtendHz, int devices)
{
    const SweepLayout layout = layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, std::max (1, maxHarmonic), lowExtendHz);
    const auto nfft = (uint64_t) layout.nfft;

    // Each device driven at once: its response, its float blocks and the windows cut from it.
    const uint64_t perDevice = bytesOf<double> (nfft) + detail::runKeepingFirstMemoryNeed (0, 2, blockSize)
                             + windowBytes (layout, true);
    // The sweep's own spectra (the pure sweep in every window, each ideal harmonic in its
    // own), and the work areas they are made in: as many as threads could hold at once.
    const uint64_t own = windowBytes (layout, true) + windowBytes (layout, false);
    const size_t tasks = 1 + layout.spans.size();
    const auto areas = (uint64_t) std::min ({ (size_t) detail::threadLimit(), tasks, workAreaLimit (layout.nfft) });

    const uint64_t tables = tablesBytes (layout, true);
    const uint64_t peak = planBytes (layout) + (uint64_t) std::max (1, devices) * perDevice + areas * bytesOf<double> (nfft)
                        + own + tables + kSmallRecordsBytes;
    return { peak, tables };
}

MemoryNeed sweepResponseMemoryNeed (double fs, double f0, double f1, double secondsF0F1, double tailSeconds,
                                    int maxHarmonic, int blockSize, double lowExtendHz)
{
    const SweepLayout layout = layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, std::max (1, maxHarmonic), lowExtendHz);
    const auto n = (uint64_t) layout.shape.samples;
    const auto nfft = (uint64_t) layout.nfft;

    // The input and the filter throughout; first the fades and the phase, which go before the
    // response and the float blocks come.
    const uint64_t always = bytesOf<double> (n + layout.tail) + bytesOf<ComplexBytes> (nfft / 2);
    const uint64_t planning = bytesOf<double> (n) + bytesOf<double> (2 * n);
    const uint64_t responding = bytesOf<double> (nfft) + detail::runKeepingFirstMemoryNeed (0, 2, blockSize);

    const uint64_t tables = tablesBytes (layout, false);
    return { always + std::max (planning, responding) + tables + kSmallRecordsBytes, tables };
}

size_t sweepResponseLength (double fs, double f0, double f1, double secondsF0F1, double tailSeconds, int maxHarmonic,
                            double lowExtendHz)
{
    return (size_t) layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, std::max (1, maxHarmonic), lowExtendHz).nfft;
}

} // namespace kelvo
