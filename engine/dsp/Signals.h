#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

/** More of each sample's phase than the sweep's sine, for work on the sweep's harmonics:
    turn[i] = e^(i theta), theta the argument of the sine of sample i (cosine and sine
    interleaved, the sine the very one of the sample), for i below `length`. */
struct SweepPhase
{
    size_t length = 0;
    std::unique_ptr<double[]> turn;
};

/** makeSweep(), with the phase of every sample into `phase` as well: the sine and cosine
    come out of one evaluation, for little more than the sine alone. The signal's vector has
    room for `room` more samples, which a caller can add without moving it. The sweep is the
    same to the last bit. */
Sweep makeSweep (double f0, double f1, double seconds, double fs, double amplitude, double fadeInHz,
                 double fadeOutHz, SweepPhase& phase, size_t room);

/** floor(seconds * fs) samples of program-like material: pink noise from a generator seeded
    with `seed`, a 220 Hz sine, and a 64-sample decaying click every quarter second starting at
    sample 0, scaled so that the largest magnitude is `peak`. fs must be positive. */
std::vector<double> material (double fs, double seconds, uint32_t seed, double peak);

} // namespace detail
} // namespace kelvo
