#pragma once

#include "MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

/** Test signals built in memory: the synchronised exponential sine sweep and seeded
    program-like material. Both are deterministic: the same arguments give bit-identical
    samples. */
namespace kelvo
{

/** An exponential sine sweep with its fade envelope, as made by makeSweep(). */
struct Sweep
{
    double f0 = 0.0;        // start frequency, Hz
    double f1 = 0.0;        // end frequency, Hz
    double fs = 0.0;        // sample rate, Hz
    double rate = 0.0;      // time constant L, s: the instantaneous frequency is f0 * e^(t/L)
    double duration = 0.0;  // L * ln(f1/f0), s: the exact length of the sweep
    double amplitude = 0.0; // peak amplitude, linear
    std::vector<double> signal; // samples, already multiplied by the window
    std::vector<double> window; // fade envelope, 1.0 between the fades
};

/** A synchronised exponential sweep from f0 to f1 lasting about `seconds`. The time constant
    is chosen so that f0 * rate is a whole number, which keeps the phase of every harmonic
    aligned for later deconvolution; the duration therefore differs slightly from `seconds`.
    Raised-cosine fades end where the instantaneous frequency passes fadeInHz (none when it
    is at or below f0) and start where it passes fadeOutHz (none unless f0 < fadeOutHz < f1). */
Sweep makeSweep (double f0, double f1, double seconds, double fs, double amplitude,
                 double fadeInHz, double fadeOutHz);

namespace detail
{

/** The time constant, exact duration and length in samples of the sweep makeSweep() makes
    from f0 to f1 in about `seconds` at fs, found without making it (what its buffers will
    cost, for one). */
struct SweepShape
{
    double rate = 0.0;     // time constant L, s
    double duration = 0.0; // L * ln(f1/f0), s
    size_t samples = 0;    // ceil(duration * fs)
};

SweepShape sweepShape (double f0, double f1, double seconds, double fs);

/** The sweep makeSweep() makes, one sample at a time: its fade envelope, the argument of its
    sine and the sample itself at any index, by the very arithmetic makeSweep() uses, so that
    a measurement can make any stretch of the sweep (or of its harmonics) again instead of
    keeping it. */
struct SweepFormula
{
    double f0 = 0.0, fs = 0.0;
    double rate = 0.0;         // time constant L, s
    double duration = 0.0;     // L * ln(f1/f0), s
    size_t samples = 0;        // ceil(duration * fs)
    double fadeInEnd = 0.0;    // s; 0 for no fade-in
    double fadeOutStart = 0.0; // s; `duration` for no fade-out

    /** The fade envelope at sample i. */
    double window (size_t i) const { return windowAt ((double) i / fs); }

    /** The fade envelope at time t, s. */
    double windowAt (double t) const
    {
        double w = 1.0;
        if (t < fadeInEnd)
            w = 0.5 - 0.5 * std::cos (kPi * t / fadeInEnd);
        if (t > fadeOutStart)
        {
            const double u = (t - fadeOutStart) / (duration - fadeOutStart);
            w = 0.5 + 0.5 * std::cos (kPi * std::min (u, 1.0));
        }
        return w;
    }

    /** The argument of the sine at sample i: 2 pi f0 L (e^(t/L) - 1). */
    double phase (size_t i) const
    {
        const double t = (double) i / fs;
        return 2.0 * kPi * f0 * rate * (std::exp (t / rate) - 1.0);
    }

    /** Sample i of the sweep of peak `amplitude`. */
    double sample (size_t i, double amplitude) const { return window (i) * amplitude * std::sin (phase (i)); }
};

/** The formula of the sweep makeSweep() makes with these arguments. */
SweepFormula sweepFormula (double f0, double f1, double seconds, double fs, double fadeInHz, double fadeOutHz);

/** floor(seconds * fs) samples of program-like material: pink noise from a generator seeded
    with `seed`, a 220 Hz sine, and a 64-sample decaying click every quarter second starting at
    sample 0, scaled so that the largest magnitude is `peak`. fs must be positive. */
std::vector<double> material (double fs, double seconds, uint32_t seed, double peak);

} // namespace detail
} // namespace kelvo
