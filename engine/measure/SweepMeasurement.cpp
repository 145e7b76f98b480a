#include "SweepMeasurement.h"
#include "MathConstants.h"

#include "BinPower.h"
#include "BlockRunner.h"
#include "Hammerstein.h"
#include "ParallelTasks.h"
#include "SilenceFloor.h"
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
    constexpr size_t kPieces = 8;               // pieces of the filter and of the harmonics' phase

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
        Sweep sweep;              // its signal released once copied into `input`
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
        plan.sweep = makeSweep (start, plan.top, seconds, fs, plan.amplitude, plan.low, std::min (plan.top, f1));
        plan.rate = plan.sweep.rate;
        const double rate = plan.rate;

        // The sweep followed by the tail of silence.
        const size_t tail = (size_t) std::max (0.0, std::floor (fs * tailSeconds));
        plan.input.reserve (plan.sweep.signal.size() + tail);
        plan.input.assign (plan.sweep.signal.begin(), plan.sweep.signal.end());
        plan.input.resize (plan.input.size() + tail, 0.0);
        release (plan.sweep.signal);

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

    /** Work areas of nfft complex values. Each serves one deconvolution at a time and then
        the next, so that a measurement allocates (and the system maps) only as many as run
        at once. */
    class WorkAreas
    {
    public:
        using Area = std::unique_ptr<Complex[]>;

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
            return Area (new Complex[areaSize]);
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

    /** The phase of the sweep for its ideal harmonics, sample by sample: grow = e^(t/L), and
        turn = e^(i 2 pi (c - floor c)) with c = fStart L (grow - 1) the sweep's cycles so far.
        sin(k phi) is the imaginary part of turn^k; whole cycles of the base phase change no
        harmonic, and dropping them keeps the sine's argument small, where it is cheapest to
        evaluate. Computed once for all orders. */
    struct HarmonicPhase
    {
        // Left uninitialised: the pieces fill them, in parallel, on first touch.
        std::unique_ptr<double[]> grow;
        std::unique_ptr<double[]> turn; // real and imaginary parts, interleaved
    };

    void fillPhase (const Sweep& sweep, HarmonicPhase& phase, size_t from, size_t to)
    {
        const double rate = sweep.rate, start = sweep.f0, fs = sweep.fs;
        for (size_t j = from; j < to; ++j)
        {
            const double grow = std::exp ((double) j / fs / rate);
            phase.grow[j] = grow;
            // No harmonic from the second up is made where the second reaches the ceiling.
            Complex turn;
            if (2.0 * start * grow < kHarmonicCeiling * fs)
            {
                const double cycles = start * rate * (grow - 1.0);
                turn = std::polar (1.0, 2.0 * kPi * (cycles - std::floor (cycles)));
            }
            phase.turn[2 * j] = turn.real();
            phase.turn[2 * j + 1] = turn.imag();
        }
    }

    /** a * b. The complex product departs from the plain formula only when an infinite
        factor or product is involved; powers of a number of magnitude 1 have none, and the
        plain formula costs no branch. */
    inline Complex unitProduct (Complex a, Complex b)
    {
        return { a.real() * b.real() - a.imag() * b.imag(), a.real() * b.imag() + a.imag() * b.real() };
    }

    /** Samples of the k-th harmonics the sweep would have through ideal k-th powers, for order
        `first` and, when `second`, first + 1: the sweep's phase times k under the sweep's own
        envelope, each silent from where it would reach 0.49 fs, and both silent from where
        order `first` would. */
    class IdealHarmonics
    {
    public:
        IdealHarmonics (const Sweep& s, const HarmonicPhase& p, int firstOrder, bool second)
            : sweep (s), phase (p), first (firstOrder), last (second ? firstOrder + 1 : firstOrder),
              ceiling (kHarmonicCeiling * s.fs)
        {
            const double start = sweep.f0;
            while (end < sweep.window.size() && (double) first * start * phase.grow[end] < ceiling)
                ++end;
        }

        /** Sample j of order `first` (real part) and of first + 1 (imaginary part). */
        Complex operator() (size_t j) const
        {
            double x[2] = { 0.0, 0.0 };
            if (j < end)
            {
                const double start = sweep.f0, grow = phase.grow[j];
                const Complex turn (phase.turn[2 * j], phase.turn[2 * j + 1]);
                Complex power = turn;
                for (int k = 2; k <= last; ++k)
                {
                    power = unitProduct (power, turn);
                    if (k >= first && (double) k * start * grow < ceiling)
                        x[k - first] = sweep.window[j] * sweep.amplitude * power.imag();
                }
            }
            return { x[0], x[1] };
        }

    private:
        const Sweep& sweep;
        const HarmonicPhase& phase;
        const int first, last;
        const double ceiling;
        size_t end = 0; // the first sample where order `first` reaches the ceiling
    };

    /** What the method does to the pure sweep and to its ideal harmonics: the same for every
        device measured with the sweep. */
    struct SweepSpectra
    {
        Spectrum reference;            // the pure sweep in the linear response's window
        std::vector<Spectrum> leakage; // the pure sweep in each harmonic window
        std::vector<Spectrum> ideal;   // each ideal harmonic in its own window
    };

    /** Adds to `tasks` the work that fills `spectra` (which must outlive it) from `plan`.
        The pure sweep and the ideal harmonics go through the inverse two at a time, as the
        real and imaginary parts of one transform: their levels are alike, so sharing a
        transform costs nothing in precision. */
    void addSweepSpectra (detail::ParallelTasks& tasks, const SweepPlan& plan, WorkAreas& areas,
                          HarmonicPhase& phase, SweepSpectra& spectra, const std::vector<int>& filterDone)
    {
        const size_t windows = plan.spans.size();
        spectra.leakage.resize (windows);
        spectra.ideal.resize (windows);

        // The phase first, in pieces; the harmonics wait for all of it.
        const size_t length = windows > 0 ? plan.sweep.window.size() : 0;
        phase.grow.reset (new double[length]);
        phase.turn.reset (new double[2 * length]);
        std::vector<int> ready = filterDone;
        for (size_t c = 0; c < kPieces && length > 0; ++c)
        {
            const size_t from = length * c / kPieces, to = length * (c + 1) / kPieces;
            ready.push_back (tasks.add ([&plan, &phase, from, to] { fillPhase (plan.sweep, phase, from, to); }));
        }

        // Entry 0 is the pure sweep, entry k - 1 the ideal harmonic of order k.
        const size_t entries = windows + 1;
        for (size_t entry = 0; entry < entries; entry += 2)
        {
            tasks.add ([&plan, &areas, &phase, &spectra, entry, entries]
            {
                const bool pair = entry + 1 < entries;
                const auto& inverse = *plan.inverse;
                WorkAreas::Area area = areas.take();
                if (entry == 0)
                {
                    // The pure sweep: the input without its tail.
                    const auto& signal = plan.input;
                    const size_t samples = std::min (plan.sweep.window.size(), (size_t) plan.nfft);
                    if (pair)
                    {
                        const IdealHarmonics second (plan.sweep, phase, plan.spans[0].order, false);
                        inverse.deconvolveInto (area.get(), [&] (size_t i)
                        {
                            return Complex (i < samples ? signal[i] : 0.0, second (i).real());
                        });
                    }
                    else
                    {
                        inverse.deconvolveInto (area.get(), [&] (size_t i) { return Complex (i < samples ? signal[i] : 0.0, 0.0); });
                    }
                }
                else
                {
                    const IdealHarmonics harmonics (plan.sweep, phase, plan.spans[entry - 1].order, pair);
                    inverse.deconvolveInto (area.get(), harmonics);
                }

                const double* values = reinterpret_cast<const double*> (area.get());
                const detail::ResponseView real { values, (size_t) plan.nfft, 2, inverse.scale() };
                const detail::ResponseView imaginary { values + 1, (size_t) plan.nfft, 2, inverse.scale() };
                auto cut = [&plan, &spectra] (size_t e, const detail::ResponseView& response)
                {
                    if (e == 0)
                    {
                        spectra.reference = detail::segmentSpectrum (response, 0.0, plan.a1, plan.tailSeconds, plan.nfft2, plan.fs);
                        for (size_t w = 0; w < plan.spans.size(); ++w)
                        {
                            const Span& s = plan.spans[w];
                            spectra.leakage[w] = detail::segmentSpectrum (response, -s.shift, s.pre, s.post, s.size, plan.fs);
                        }
                    }
                    else
                    {
                        const Span& s = plan.spans[e - 1];
                        spectra.ideal[e - 1] = detail::segmentSpectrum (response, -s.shift, s.pre, s.post, s.size, plan.fs);
                    }
                };
                cut (entry, real);
                if (pair)
                    cut (entry + 1, imaginary);
                areas.give (std::move (area));
            },
            ready);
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
        Spectrum linear;               // the linear response's window
        std::vector<Spectrum> measured; // each harmonic window
    };

    /** Drives `device` with the sweep, deconvolves channel 0 of its output (once the tasks
        `filterDone` of `tasks` have computed the filter) and cuts its windows. */
    void record (Device& device, const SweepPlan& plan, int blockSize, WorkAreas& areas, detail::ParallelTasks& tasks,
                 const std::vector<int>& filterDone, Recording& out)
    {
        const double fs = plan.fs;
        std::vector<double> recorded;
        {
            auto outputs = run (device, plan.input, fs, blockSize, 2);
            recorded = std::move (outputs[0]);
        }
        out.result.latency_reported = device.reportedLatency();

        // The recording goes through the inverse alone, so that a quiet device is never read
        // through the rounding of a loud neighbour.
        tasks.waitFor (filterDone);
        {
            const auto& inverse = *plan.inverse;
            const auto n = (size_t) plan.nfft;
            WorkAreas::Area area = areas.take();
            const size_t length = std::min (n, recorded.size());
            inverse.deconvolveInto (area.get(), [&recorded, length] (size_t i)
            {
                return Complex (i < length ? recorded[i] : 0.0, 0.0);
            });
            release (recorded);

            auto& ir = out.result.impulse_response;
            ir.reserve (n);
            const double scale = inverse.scale();
            for (size_t i = 0; i < n; ++i)
                ir.push_back (area[i].real() * scale);
            areas.give (std::move (area));
        }
        const auto& ir = out.result.impulse_response;

        // Latency: the peak between half-way back to the second harmonic and the end of the tail.
        const Peak peak = findPeak (ir, (int64_t) std::trunc (fs * plan.a1), (int64_t) std::trunc (fs * plan.tailSeconds));
        // A response below the silence floor has no peak to find: its latency is undetermined.
        out.result.latency_measured = peak.magnitude < kSilenceFloorGain ? std::numeric_limits<double>::quiet_NaN()
                                                                        : (double) peak.offset + peak.fraction;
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
        HarmonicPhase phase;
        detail::ParallelTasks tasks;
        std::vector<int> filterDone;
        if (reference != nullptr)
            tasks.add ([&] { record (*reference, plan, blockSize, areas, tasks, filterDone, *ofReference); });
        filterDone = addFilter (tasks, plan);
        addSweepSpectra (tasks, plan, areas, phase, spectra, filterDone);
        tasks.start();
        record (device, plan, blockSize, areas, tasks, filterDone, ofDevice);
        tasks.finish();
    }

    /** The result of one device from its recording and the sweep's own spectra. */
    SweepResult finish (const SweepPlan& plan, Recording&& recording, SweepSpectra&& spectra)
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
            windows[w].measured = std::move (recording.measured[w]);
            windows[w].ideal = std::move (spectra.ideal[w]);
            windows[w].leakage = std::move (spectra.leakage[w]);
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
        detail::hammersteinKernels (linear, windows, plan.separated, plan.amplitude, plan.low, f1, fs, result);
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
    return finish (plan, std::move (recording), std::move (spectra));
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

    // Each result takes its own copy of the sweep's spectra; the two are finished at once.
    SweepSpectra copy = spectra;
    SweepResult first, second;
    detail::ParallelTasks tasks;
    tasks.add ([&] { second = finish (plan, std::move (ofReference), std::move (spectra)); });
    tasks.start();
    first = finish (plan, std::move (ofDevice), std::move (copy));
    tasks.finish();
    return { std::move (first), std::move (second) };
}

} // namespace kelvo
