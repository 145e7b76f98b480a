#include "Signals.h"
#include "MathConstants.h"

#include "ParallelTasks.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace kelvo
{

namespace
{
    constexpr size_t kMinPiece = 1 << 16; // samples worth a thread of their own

    /** Standard normal deviates by the polar method, in a fixed order of draws, so that the
        material is the same with every standard library. Each uniform takes two successive
        32-bit outputs of the twister; of each accepted pair the first value is returned at
        once and the second kept for the next call. */
    class NormalSource
    {
    public:
        explicit NormalSource (uint32_t seed) : twister (seed) {}

        double next()
        {
            if (haveSpare)
            {
                haveSpare = false;
                return spare;
            }

            double u, v, s;
            do
            {
                u = 2.0 * uniform() - 1.0;
                v = 2.0 * uniform() - 1.0;
                s = u * u + v * v;
            } while (s > 1.0 || s == 0.0);

            const double f = std::sqrt (-2.0 * std::log (s) / s);
            spare = v * f;
            haveSpare = true;
            return u * f;
        }

    private:
        double uniform()
        {
            const double first = (double) twister();
            const double second = (double) twister();
            return (first + second * 0x1p32) * 0x1p-64;
        }

        std::mt19937 twister;
        double spare = 0.0;
        bool haveSpare = false;
    };
}

Sweep makeSweep (double f0, double f1, double seconds, double fs, double amplitude,
                 double fadeInHz, double fadeOutHz)
{
    Sweep sweep;
    sweep.f0 = f0;
    sweep.f1 = f1;
    sweep.fs = fs;
    sweep.amplitude = amplitude;

    const detail::SweepFormula formula = detail::sweepFormula (f0, f1, seconds, fs, fadeInHz, fadeOutHz);
    sweep.rate = formula.rate;
    sweep.duration = formula.duration;
    sweep.signal.assign (formula.samples, 0.0);
    sweep.window.assign (formula.samples, 1.0);

    // Each sample on its own: long sweeps are made in pieces, in parallel.
    detail::parallelFor (formula.samples, kMinPiece, [&] (size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i)
        {
            sweep.window[i] = formula.window (i);
            sweep.signal[i] = formula.sample (i, amplitude);
        }
    });
    return sweep;
}

namespace detail
{

SweepShape sweepShape (double f0, double f1, double seconds, double fs)
{
    SweepShape shape;
    const double h = std::log (f1 / f0);
    // A whole number of start-frequency cycles per time constant.
    const double k = std::round (seconds * f0 / h);
    shape.rate = k / f0;
    shape.duration = shape.rate * h;
    shape.samples = (size_t) std::max (0.0, std::ceil (shape.rate * h * fs));
    return shape;
}

SweepFormula sweepFormula (double f0, double f1, double seconds, double fs, double fadeInHz, double fadeOutHz)
{
    const SweepShape shape = sweepShape (f0, f1, seconds, fs);
    SweepFormula formula;
    formula.f0 = f0;
    formula.fs = fs;
    formula.rate = shape.rate;
    formula.duration = shape.duration;
    formula.samples = shape.samples;
    // The fades end and start where the instantaneous frequency passes their frequencies.
    formula.fadeInEnd = f0 < fadeInHz ? shape.rate * std::log (fadeInHz / f0) : 0.0;
    formula.fadeOutStart = (f0 < fadeOutHz && fadeOutHz < f1) ? shape.rate * std::log (fadeOutHz / f0) : shape.duration;
    return formula;
}

std::vector<double> material (double fs, double seconds, uint32_t seed, double peak)
{
    const double samples = std::floor (seconds * fs);
    if (! (samples > 0.0))
        return {};

    const size_t length = (size_t) samples;
    const size_t period = (size_t) std::max (1.0, std::floor (0.25 * fs));

    NormalSource normal (seed);
    std::vector<double> x (length);
    double p0 = 0.0, p1 = 0.0, p2 = 0.0;
    double largest = 0.0;

    for (size_t j = 0; j < length; ++j)
    {
        // Three-pole approximation of a 1/f spectrum.
        const double w = normal.next();
        p0 = 0.99765 * p0 + 0.099046 * w;
        p1 = 0.963 * p1 + 0.2965164 * w;
        p2 = 0.57 * p2 + 1.0526913 * w;
        const double pink = 0.1848 * w + ((p1 + p0) + p2);

        double v = 0.15 * pink + 0.3 * std::sin (1382.300767579509 * (double) j / fs); // 2*pi*220
        const size_t k = j % period;
        if (k <= 63)
            v += 0.6 * std::exp (-(double) k / 12.0);

        x[j] = v;
        largest = std::max (largest, std::abs (v));
    }

    const double scale = peak / std::max (1e-12, largest);
    for (auto& v : x)
        v *= scale;
    return x;
}

} // namespace detail
} // namespace kelvo
