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
#include <optional>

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
    using detail::SpectrumBins;
    using Complex = std::complex<double>;

    constexpr int kGridPoints = 480;
    constexpr double kMinWindowSeconds = 0.002; // a harmonic window shorter than this is not separated
    constexpr double kHarmonicCeiling = 0.49;   // harmonics at or above 0.49 fs are not analysed
    constexpr size_t kPieces = 8;               // pieces of the filter
    constexpr size_t kMinFilterPiece = 1 << 16; // bins of the filter worth a thread of their own
    constexpr size_t kMinSweepPiece = 1 << 16;  // samples of the sweep worth a thread of their own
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

    /** The frequency of grid point i: 480 points from f0 to f1, logarithmically spaced. */
    double gridFrequency (const SweepLayout& layout, int i)
    {
        return layout.f0 * std::pow (layout.f1 / layout.f0, (double) i / (kGridPoints - 1.0));
    }

    /** Every grid frequency times each of `multiples`: where a spectrum is read. */
    std::vector<double> gridMultiples (const SweepLayout& layout, const std::vector<int>& multiples)
    {
        std::vector<double> at;
        at.reserve (kGridPoints * multiples.size());
        for (int i = 0; i < kGridPoints; ++i)
        {
            const double f = gridFrequency (layout, i);
            for (int k : multiples)
                at.push_back (k * f);
        }
        return at;
    }

    /** The bins each window's spectrum is read at, known before anything is measured: the
        linear response at every grid frequency and at its harmonics' (for the leakage taken out
        of them), a harmonic window at the grid frequency (Hammerstein kernels) and at its own
        harmonic (distortion). */
    struct WindowBins
    {
        std::vector<uint32_t> linear;              // nfft2 bins
        std::vector<std::vector<uint32_t>> orders; // one per span, of its size
    };

    WindowBins windowBins (const SweepLayout& layout)
    {
        WindowBins bins;
        std::vector<int> all { 1 };
        for (const Span& s : layout.spans)
            all.push_back (s.order);
        bins.linear = detail::binsReadAt ((size_t) layout.nfft2, layout.fs, gridMultiples (layout, all));
        for (const Span& s : layout.spans)
            bins.orders.push_back (detail::binsReadAt ((size_t) s.size, layout.fs, gridMultiples (layout, { 1, s.order })));
        return bins;
    }

    /** The energy of the impulse response a device of unit gain leaves: the deconvolved sweep
        is a pulse whose spectrum is the sweep's fade envelope, w at the frequency it passes at
        time t, so by Parseval its energy is (2/fs) times the integral of w^2 over frequency,
        from the sweep's start to its top. Between the fades that is the band's width; the
        fades add their raised-cosine share. The drive a response is judged against. */
    double unitResponseEnergy (const SweepLayout& layout)
    {
        const detail::SweepFormula sweep = detail::sweepFormula (layout.start, layout.top, layout.seconds, layout.fs,
                                                                 layout.low, std::min (layout.top, layout.f1));
        const double L = sweep.rate;
        // df = (f/L) dt along the sweep: the frequency band a stretch of time covers, weighted
        // by the envelope squared.
        auto band = [&sweep, L] (double from, double to, bool fading)
        {
            if (! (to > from))
                return 0.0;
            if (! fading)
                return sweep.f0 * (std::exp (to / L) - std::exp (from / L));
            constexpr int kSteps = 4096;
            const double dt = (to - from) / kSteps;
            double sum = 0.0;
            for (int j = 0; j < kSteps; ++j)
            {
                const double t = from + (j + 0.5) * dt;
                const double w = sweep.windowAt (t);
                sum += w * w * sweep.f0 / L * std::exp (t / L) * dt;
            }
            return sum;
        };
        const double widths = band (0.0, sweep.fadeInEnd, true) + band (sweep.fadeInEnd, sweep.fadeOutStart, false)
                            + band (sweep.fadeOutStart, sweep.duration, true);
        return 2.0 * widths / layout.fs;
    }

    /** What a sweep may hold beyond its first work area: the phase of every sample of the
        sweep (which spares a sine and a cosine per sample for every ideal harmonic) when it
        fits, then further work areas while they fit too. An area holds a whole recording (16 MiB
        for the Hammerstein sweep at 48 kHz, 256 MiB at 768 kHz); beyond two the speed they buy
        is small beside what they cost. */
    constexpr uint64_t kWorkAreasBytes = uint64_t (32) << 20;

    /** The phase of every sample of the sweep, e^(i theta) as cosine and sine. */
    uint64_t phaseBytes (const SweepLayout& layout)
    {
        return bytesOf<double> (2 * (uint64_t) layout.shape.samples);
    }

    /** Whether a measurement with spectra keeps the sweep's phase (see kWorkAreasBytes). */
    bool keepsPhase (const SweepLayout& layout)
    {
        return phaseBytes (layout) <= kWorkAreasBytes;
    }

    /** How many work areas of nfft samples a measurement may hold at once. */
    size_t workAreaLimit (const SweepLayout& layout)
    {
        const uint64_t area = bytesOf<double> ((uint64_t) std::max (1, layout.nfft));
        const uint64_t beyond = kWorkAreasBytes - (keepsPhase (layout) ? phaseBytes (layout) : 0);
        return (size_t) (1 + beyond / area);
    }

    /** The layout with what is made of it before a device is driven: the input every device is
        driven with (the sweep and its tail of silence), the formula its samples (and its ideal
        harmonics') are made by again wherever they are needed, the phase of each sample when
        it is kept (keepsPhase()), the inverse filter (its bins computed later, by addFilter()'s
        tasks), and the bins each window is read at. */
    struct SweepPlan : SweepLayout
    {
        double amplitude = 0.0, rate = 0.0;
        detail::SweepFormula sweep;
        std::unique_ptr<double[]> turn; // e^(i theta) of every sample, cosine and sine; none when not kept
        std::vector<float> input;       // rounded to float, as the devices are handed it
        std::unique_ptr<detail::SweepDeconvolution> inverse;
        WindowBins bins;
        double unitEnergy = 0.0; // unitResponseEnergy()
    };

    SweepPlan planSweep (const SweepLayout& layout, double levelDb, bool withSpectra)
    {
        SweepPlan plan;
        static_cast<SweepLayout&> (plan) = layout;
        plan.amplitude = std::pow (10.0, levelDb / 20.0);
        plan.sweep = detail::sweepFormula (plan.start, plan.top, plan.seconds, plan.fs, plan.low, std::min (plan.top, plan.f1));
        plan.rate = plan.sweep.rate;

        const size_t n = plan.sweep.samples;
        plan.input.assign (n + plan.tail, 0.0f);
        if (withSpectra && keepsPhase (layout))
            plan.turn.reset (new double[2 * n]); // filled by the pieces, on first touch
        detail::parallelFor (n, kMinSweepPiece, [&plan] (size_t from, size_t to)
        {
            for (size_t i = from; i < to; ++i)
            {
                if (plan.turn == nullptr)
                {
                    plan.input[i] = (float) plan.sweep.sample (i, plan.amplitude);
                    continue;
                }
                // The library's sine and cosine of one argument, the sine the same as alone.
                double sine, cosine;
                ::sincos (plan.sweep.phase (i), &sine, &cosine);
                plan.input[i] = (float) (plan.sweep.window (i) * plan.amplitude * sine);
                plan.turn[2 * i] = cosine;
                plan.turn[2 * i + 1] = sine;
            }
        });

        plan.inverse = std::make_unique<detail::SweepDeconvolution> (plan.nfft, plan.fs, plan.rate, plan.sweep.f0,
                                                                     plan.amplitude,
                                                                     detail::SweepDeconvolution::Filter::inPieces);
        plan.bins = windowBins (layout);
        plan.unitEnergy = unitResponseEnergy (layout);
        return plan;
    }

    /** A work area: room for a whole recording of nfft samples, and the scratch its windows
        are transformed in. */
    struct Area
    {
        std::vector<double> samples;
        std::vector<Complex> scratch;
    };

    /** The work areas of one measurement. Each serves one recording or deconvolution at a
        time and then the next, so that a measurement holds only as many as may run at once: a
        task that finds them all taken waits for one (a task holding an area waits for nothing
        that needs one, so one always comes back). They are made at once, by the thread that
        makes the pool, so that they come from the memory that thread's earlier work has given
        back to the heap rather than from a helper thread's heap of its own. */
    class WorkAreas
    {
    public:
        WorkAreas (size_t count, size_t size, size_t scratch)
        {
            spare.resize (std::max<size_t> (1, count));
            for (auto& area : spare)
            {
                area.samples.reserve (size);
                area.scratch.reserve (scratch);
            }
        }

        Area take()
        {
            std::unique_lock<std::mutex> guard (lock);
            returned.wait (guard, [this] { return ! spare.empty(); });
            Area area = std::move (spare.back());
            spare.pop_back();
            return area;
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

    /** e^(i theta) of sample j of the sweep, made again: the library's sine and cosine of one
        argument, as the kept phase holds them. */
    struct MadeTurn
    {
        const detail::SweepFormula& sweep;

        Complex operator() (size_t j) const
        {
            double sine, cosine;
            ::sincos (sweep.phase (j), &sine, &cosine);
            return { cosine, sine };
        }
    };

    /** e^(i theta) of sample j of the sweep, read from the kept phase. */
    struct KeptTurn
    {
        const double* turn;

        Complex operator() (size_t j) const { return { turn[2 * j], turn[2 * j + 1] }; }
    };

    /** y[j] = scale window[j] Im (turn (j)^k) for from <= j < to, the sweep's envelope made
        again sample by sample. */
    template <int K, typename Turn>
    void fillPowers (double* y, size_t from, size_t to, const detail::SweepFormula& sweep, double scale, Turn turn)
    {
        for (size_t j = from; j < to; ++j)
            y[j] = sweep.window (j) * scale * unitPower<K> (turn (j)).imag();
    }

    /** fillPowers() of order k. */
    template <typename Turn>
    void fillOrder (int k, double* y, size_t from, size_t to, const detail::SweepFormula& sweep, double scale, Turn turn)
    {
        switch (k)
        {
            case 2: fillPowers<2> (y, from, to, sweep, scale, turn); break;
            case 3: fillPowers<3> (y, from, to, sweep, scale, turn); break;
            case 4: fillPowers<4> (y, from, to, sweep, scale, turn); break;
            case 5: fillPowers<5> (y, from, to, sweep, scale, turn); break;
            case 6: fillPowers<6> (y, from, to, sweep, scale, turn); break;
            case 7: fillPowers<7> (y, from, to, sweep, scale, turn); break;
            case 8: fillPowers<8> (y, from, to, sweep, scale, turn); break;
            case 9: fillPowers<9> (y, from, to, sweep, scale, turn); break;
            default:
                for (size_t j = from; j < to; ++j)
                    y[j] = sweep.window (j) * scale * unitPower (turn (j), k).imag();
                break;
        }
    }

    /** Writes into y[0 ... n) the k-th harmonic the sweep would have through an ideal k-th
        power: the sweep's phase times k under the sweep's own envelope, silent from where it
        would reach 0.49 fs (and to the end of the n samples). */
    void fillIdealHarmonic (double* y, size_t n, const detail::SweepFormula& sweep, const double* turn, double amplitude,
                            int k)
    {
        // The first sample where order k reaches the ceiling, found from the logarithm and
        // settled by the comparison a sample-by-sample search would make.
        const double ceiling = kHarmonicCeiling * sweep.fs, start = sweep.f0;
        const size_t length = std::min (n, sweep.samples);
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

        // Each sample on its own, in pieces on the threads the areas leave idle (at the highest
        // rates one area serves every harmonic in turn).
        detail::parallelFor (end, kMinSweepPiece, [=, &sweep] (size_t from, size_t to)
        {
            if (turn != nullptr)
                fillOrder (k, y, from, to, sweep, amplitude, KeptTurn { turn });
            else
                fillOrder (k, y, from, to, sweep, amplitude, MadeTurn { sweep });
        });
        std::fill (y + end, y + n, 0.0);
    }

    /** The scratch a window is transformed in: half the largest window's length, and one. */
    size_t windowScratch (const SweepLayout& layout)
    {
        size_t largest = (size_t) layout.nfft2;
        for (const Span& s : layout.spans)
            largest = std::max (largest, (size_t) s.size);
        return largest / 2 + 1;
    }

    /** The spectrum of `response`'s window around t0, read at `bins` of its `size` points;
        `work` is the scratch the transform is made in, kept from window to window. */
    SpectrumBins windowAt (const detail::ResponseView& response, double t0, double pre, double post, int size, double fs,
                       const std::vector<uint32_t>& bins, std::vector<Complex>& work)
    {
        SpectrumBins spectrum ((size_t) size, bins);
        detail::segmentSpectrumAt (response, t0, pre, post, size, fs, bins.data(), bins.size(),
                                   spectrum.values().data(), work);
        return spectrum;
    }

    /** What the method does to the pure sweep and to its ideal harmonics: the same for every
        device measured with the sweep. */
    struct SweepSpectra
    {
        SpectrumBins reference;            // the pure sweep in the linear response's window
        std::vector<SpectrumBins> leakage; // the pure sweep in each harmonic window
        std::vector<SpectrumBins> ideal;   // each ideal harmonic in its own window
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
            // Made again at full precision: the input the devices are driven with holds it
            // rounded to their floats.
            Area area = areas.take();
            auto& y = area.samples;
            y.resize (n);
            const size_t samples = std::min (plan.sweep.samples, n);
            detail::parallelFor (samples, kMinSweepPiece, [&plan, &y] (size_t from, size_t to)
            {
                for (size_t i = from; i < to; ++i)
                    y[i] = plan.sweep.sample (i, plan.amplitude);
            });
            std::fill (y.begin() + (std::ptrdiff_t) samples, y.end(), 0.0);
            plan.inverse->deconvolve (y.data());

            const detail::ResponseView response { y.data(), n };
            spectra.reference = windowAt (response, 0.0, plan.a1, plan.tailSeconds, plan.nfft2, plan.fs, plan.bins.linear,
                                          area.scratch);
            for (size_t w = 0; w < plan.spans.size(); ++w)
            {
                const Span& s = plan.spans[w];
                spectra.leakage[w] = windowAt (response, -s.shift, s.pre, s.post, s.size, plan.fs, plan.bins.orders[w],
                                               area.scratch);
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
                Area area = areas.take();
                auto& y = area.samples;
                y.resize (n);
                fillIdealHarmonic (y.data(), n, plan.sweep, plan.turn.get(), plan.amplitude, s.order);
                plan.inverse->deconvolve (y.data());
                spectra.ideal[w] = windowAt ({ y.data(), n }, -s.shift, s.pre, s.post, s.size, plan.fs,
                                             plan.bins.orders[w], area.scratch);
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
        SweepResult result;             // latencies filled, and the impulse response where it is kept
        bool belowFloor = false;        // the response's energy lies below the detection floor
        SpectrumBins linear;                // the linear response's window
        std::vector<SpectrumBins> measured; // each harmonic window
    };

    /** The energy of `response` over `before` samples before offset `at` and `after` from it
        on, read circularly. */
    double energyAround (const std::vector<double>& response, int64_t at, int64_t before, int64_t after)
    {
        const auto n = (int64_t) response.size();
        if (n == 0)
            return 0.0;
        double energy = 0.0;
        for (int64_t i = at - before; i < at + after; ++i)
        {
            const double v = response[(size_t) wrap (i, n)];
            energy += v * v;
        }
        return energy;
    }

    /** Drives `device` with the sweep, deconvolves channel 0 of its output in `ir` (nfft
        samples, once the tasks `filterDone` of `tasks` have computed the filter) and reads the
        latency off it into `out`. Returns the delay in samples the windows start at. */
    double respond (Device& device, const SweepPlan& plan, int blockSize, detail::ParallelTasks& tasks,
                    const std::vector<int>& filterDone, std::vector<double>& ir, Recording& out)
    {
        // The recording is made where its impulse response is kept, and deconvolved there.
        const double fs = plan.fs;
        const auto n = (size_t) plan.nfft;
        ir.reserve (n);
        detail::runKeepingFirst (device, plan.input, fs, blockSize, 2, ir);
        out.result.latency_reported = device.reportedLatency();
        ir.resize (n, 0.0);

        tasks.waitFor (filterDone);
        plan.inverse->deconvolve (ir.data());

        // Latency: the peak between half-way back to the second harmonic and the end of the tail.
        const auto before = (int64_t) std::trunc (fs * plan.a1), after = (int64_t) std::trunc (fs * plan.tailSeconds);
        const Peak peak = findPeak (ir, before, after);
        // The response is judged by its energy over the span the linear response is read from,
        // against what a device of unit gain leaves there: a response spread out in time (a
        // reverberation) holds far more than its largest sample says. Below the detection floor
        // it has no peak worth finding: its latency is undetermined.
        out.belowFloor = belowFloor (energyAround (ir, peak.offset, before, after), plan.unitEnergy);
        out.result.latency_measured = out.belowFloor ? kNaN : (double) peak.offset + peak.fraction;
        // A response blown up to infinity can leave the fraction NaN, and a silent one has no
        // latency; the windows then start at the whole-sample peak rather than at an undefined
        // integer.
        return std::isfinite (out.result.latency_measured) ? (double) std::llround (out.result.latency_measured)
                                                           : (double) peak.offset;
    }

    /** Cuts the linear and the harmonic windows out of `ir`, a response with its windows
        starting `delay` samples in, transforming each in `work`. */
    void cutWindows (const SweepPlan& plan, const std::vector<double>& ir, double delay, std::vector<Complex>& work,
                     Recording& out)
    {
        const double fs = plan.fs;
        const detail::ResponseView response { ir.data(), ir.size() };
        for (size_t w = 0; w < plan.spans.size(); ++w)
        {
            const Span& s = plan.spans[w];
            out.measured.push_back (windowAt (response, delay / fs - s.shift, s.pre, s.post, s.size, fs, plan.bins.orders[w], work));
        }
        out.linear = windowAt (response, delay / fs, plan.a1, plan.tailSeconds, plan.nfft2, fs, plan.bins.linear, work);
    }

    /** respond(), then the response cut into its windows, kept in the result. */
    void record (Device& device, const SweepPlan& plan, int blockSize, detail::ParallelTasks& tasks,
                 const std::vector<int>& filterDone, Recording& out)
    {
        auto& ir = out.result.impulse_response;
        const double delay = respond (device, plan, blockSize, tasks, filterDone, ir, out);
        std::vector<Complex> work;
        cutWindows (plan, ir, delay, work, out);
    }

    /** respond() and the windows of a response that is not kept, made in `area`. */
    void recordInArea (Device& device, const SweepPlan& plan, int blockSize, detail::ParallelTasks& tasks,
                       const std::vector<int>& filterDone, Area& area, Recording& out)
    {
        const double delay = respond (device, plan, blockSize, tasks, filterDone, area.samples, out);
        cutWindows (plan, area.samples, delay, area.scratch, out);
    }

    /** How many work areas a measurement holds: as many as its helpers' tasks may use at once,
        and, when the device's response is not kept, one more, which the device is recorded in
        and which serves the helpers once its windows are cut. */
    size_t workAreaCount (const SweepLayout& layout, bool withReference, bool keepResponse)
    {
        const size_t tasks = (withReference ? 1 : 0) + 1 + layout.spans.size();
        return std::min ({ (size_t) detail::threadLimit(), tasks, workAreaLimit (layout) }) + (keepResponse ? 0 : 1);
    }

    /** Everything but the final grid: `device` driven and deconvolved on the calling thread,
        `reference` (when there is one) in a work area on a helper, and meanwhile the filter and
        the sweep's own spectra computed on the helpers. */
    void measure (const SweepPlan& plan, Device& device, Device* reference, int blockSize, bool keepResponse,
                  SweepSpectra& spectra, Recording& ofDevice, Recording* ofReference)
    {
        WorkAreas areas (workAreaCount (plan, reference != nullptr, keepResponse), (size_t) plan.nfft,
                         windowScratch (plan));
        // The device's area is taken before any helper may take one.
        std::optional<Area> deviceArea;
        if (! keepResponse)
            deviceArea = areas.take();

        detail::ParallelTasks tasks;
        std::vector<int> filterDone;
        if (reference != nullptr)
            tasks.add ([&]
            {
                Area area = areas.take();
                recordInArea (*reference, plan, blockSize, tasks, filterDone, area, *ofReference);
                areas.give (std::move (area));
            });
        filterDone = addFilter (tasks, plan);
        addSweepSpectra (tasks, plan, areas, spectra, filterDone);
        tasks.start();
        if (deviceArea)
        {
            recordInArea (device, plan, blockSize, tasks, filterDone, *deviceArea, ofDevice);
            areas.give (std::move (*deviceArea));
        }
        else
        {
            record (device, plan, blockSize, tasks, filterDone, ofDevice);
        }
        tasks.finish();
    }

    /** The result of one device from its recording and the sweep's own spectra (only read,
        so that a device and its reference can be finished at once); its Hammerstein kernels
        judged against the detection floor unless they are the identity reference's. */
    SweepResult finish (const SweepPlan& plan, Recording&& recording, const SweepSpectra& spectra,
                        bool judgeKernels = true)
    {
        const double fs = plan.fs, f1 = plan.f1, top = plan.top;
        SweepResult result = std::move (recording.result);

        // The linear response, corrected by what the method does to the pure sweep.
        SpectrumBins linear = std::move (recording.linear);
        const auto& reference = spectra.reference.values();
        auto& values = linear.values();
        for (size_t j = 0; j < values.size(); ++j)
            if (std::abs (reference[j]) > 1e-9)
                values[j] /= reference[j];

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
            const double f = gridFrequency (plan, i);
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
        detail::hammersteinKernels (linear, windows, plan.separated, plan.amplitude, plan.low, f1, fs, judgeKernels, result);
        if (recording.belowFloor)
        {
            for (auto* rows : { &result.hammer_db, &result.hammer_phase, &result.hammer_limit_db })
                for (auto& row : *rows)
                    std::fill (row.begin(), row.end(), kNaN);
            result.hammer_below_floor = true;
        }
        return result;
    }
}

SweepResult measureSweep (Device& device, double fs, double levelDb, double f0, double f1, double secondsF0F1,
                          double tailSeconds, int maxHarmonic, int blockSize, double lowExtendHz)
{
    // Below 1 the FFT length would take the logarithm of zero and the Hammerstein orders
    // would divide by zero; order 1 alone is the least there is to measure.
    maxHarmonic = std::max (1, maxHarmonic);
    const SweepPlan plan = planSweep (layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, maxHarmonic, lowExtendHz), levelDb,
                                      true);

    SweepSpectra spectra;
    Recording recording;
    measure (plan, device, nullptr, blockSize, true, spectra, recording, nullptr);
    return finish (plan, std::move (recording), spectra);
}

std::pair<SweepResult, SweepResult> measureSweepAndReference (Device& device, Device& reference, double fs,
                                                              double levelDb, double f0, double f1,
                                                              double secondsF0F1, double tailSeconds,
                                                              int maxHarmonic, int blockSize, double lowExtendHz)
{
    maxHarmonic = std::max (1, maxHarmonic);
    const SweepPlan plan = planSweep (layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, maxHarmonic, lowExtendHz), levelDb,
                                      true);

    SweepSpectra spectra;
    Recording ofDevice, ofReference;
    measure (plan, device, &reference, blockSize, false, spectra, ofDevice, &ofReference);

    // Both results read the sweep's spectra; the two are finished at once.
    SweepResult first, second;
    detail::ParallelTasks tasks;
    tasks.add ([&] { second = finish (plan, std::move (ofReference), spectra, false); });
    tasks.start();
    first = finish (plan, std::move (ofDevice), spectra);
    tasks.finish();
    return { std::move (first), std::move (second) };
}

SweepResult measureSweepResponse (Device& device, double fs, double levelDb, double f0, double f1, double secondsF0F1,
                                  double tailSeconds, int maxHarmonic, int blockSize, double lowExtendHz)
{
    maxHarmonic = std::max (1, maxHarmonic);
    SweepPlan plan = planSweep (layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, maxHarmonic, lowExtendHz), levelDb, false);

    // Nothing is made of the sweep's harmonics: the filter is computed at once.
    auto& inverse = *plan.inverse;
    detail::parallelFor (inverse.binCount(), kMinFilterPiece, [&inverse] (size_t from, size_t to) { inverse.computeBins (from, to); });

    detail::ParallelTasks none;
    Recording recording;
    respond (device, plan, blockSize, none, {}, recording.result.impulse_response, recording);
    recording.result.response_below_floor = recording.belowFloor;
    return std::move (recording.result);
}

double unitResponseEnergy (double fs, double f0, double f1, double secondsF0F1, double tailSeconds, int maxHarmonic,
                           double lowExtendHz)
{
    return unitResponseEnergy (layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, std::max (1, maxHarmonic), lowExtendHz));
}

namespace
{
    /** The input: the sweep with its tail, as floats; and the inverse filter. */
    uint64_t planBytes (const SweepLayout& layout)
    {
        return bytesOf<float> ((uint64_t) layout.shape.samples + layout.tail) + bytesOf<Complex> ((uint64_t) layout.nfft / 2);
    }

    /** The bins one recording's windows keep (or the sweep's own of one kind): the linear
        window's, when `linear`, and one set per harmonic window; generously, two bins for
        every frequency each is read at, and the bins' numbers beside their values. */
    uint64_t windowBytes (const SweepLayout& layout, bool linear)
    {
        const uint64_t perBin = sizeof (Complex) + sizeof (uint32_t);
        uint64_t bins = linear ? 2 * (uint64_t) kGridPoints * (1 + layout.spans.size()) : 0;
        bins += layout.spans.size() * 2 * 2 * (uint64_t) kGridPoints;
        return bins * perBin;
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
    const uint64_t response = bytesOf<double> (nfft);
    const uint64_t blocks = detail::runKeepingFirstMemoryNeed (0, 2, blockSize);

    // The device driven on the calling thread: its float blocks, and its response, kept in the
    // result, or made in a work area of its own when it is let go (devices > 1); the work areas,
    // as many as threads could hold at once, each with a recording (the reference's) or a
    // deconvolution of the sweep's own in it, and the scratch windows are transformed in; the
    // sweep's phase where it is kept; and the bins every window keeps.
    const bool keepResponse = devices < 2;
    const auto areas = (uint64_t) workAreaCount (layout, devices > 1, keepResponse);
    const uint64_t scratch = bytesOf<Complex> (windowScratch (layout));
    const uint64_t device = keepResponse ? response + scratch : 0;
    const uint64_t kept = (uint64_t) std::max (1, devices) * windowBytes (layout, true) + windowBytes (layout, true)
                        + windowBytes (layout, false);
    const uint64_t phase = keepsPhase (layout) ? phaseBytes (layout) : 0;

    const uint64_t tables = tablesBytes (layout, true);
    const uint64_t peak = planBytes (layout) + phase + device + blocks + areas * (response + blocks + scratch) + kept
                        + tables + kSmallRecordsBytes;
    return { peak, tables };
}

MemoryNeed sweepResponseMemoryNeed (double fs, double f0, double f1, double secondsF0F1, double tailSeconds,
                                    int maxHarmonic, int blockSize, double lowExtendHz)
{
    const SweepLayout layout = layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, std::max (1, maxHarmonic), lowExtendHz);
    const auto nfft = (uint64_t) layout.nfft;

    // The input and the filter throughout, the response and the float blocks besides.
    const uint64_t responding = bytesOf<double> (nfft) + detail::runKeepingFirstMemoryNeed (0, 2, blockSize);
    const uint64_t tables = tablesBytes (layout, false);
    return { planBytes (layout) + responding + tables + kSmallRecordsBytes, tables };
}

size_t sweepResponseLength (double fs, double f0, double f1, double secondsF0F1, double tailSeconds, int maxHarmonic,
                            double lowExtendHz)
{
    return (size_t) layoutOf (fs, f0, f1, secondsF0F1, tailSeconds, std::max (1, maxHarmonic), lowExtendHz).nfft;
}

} // namespace kelvo
