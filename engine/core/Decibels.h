#pragma once

#include <cmath>

/** Ratios as levels in dB, written one way for every program: the engine's measurements and
    checks, KelvoCli's documents and console report, and the levels the window is drawn down to.

    A logarithm of zero is minus infinity, which no document can hold and no plot can place.
    So a ratio is read no smaller than kSilentRatio, far below the rounding of any sample, and
    silence reads a finite level that lies below everything measured and above the mark a
    document writes for a point with no level (NotMeasured.h). A ratio that is not a number
    stays NaN: a broken signal must never read as a quiet one. */
namespace kelvo
{

/** The smallest ratio a level is taken of. */
inline constexpr double kSilentRatio = 1e-30;

/** Silence as an amplitude level, 20 log10(kSilentRatio): the gain, harmonic, envelope or
    kernel of an output that holds nothing. */
inline constexpr double kSilentAmplitudeDb = -600.0;

/** Silence as a power or energy level, 10 log10(kSilentRatio): a band of a spectrum that no
    bin reached, a cell of the 2-D sweep with nothing in it, a decay with no energy left, a
    list of products with none in it. */
inline constexpr double kSilentPowerDb = -300.0;

/** A band of a spectrum or a cell of the 2-D sweep starts at kSilentPowerDb and is raised by
    the bins that reach it: above this it holds a level of its own, at or below it only the
    silence it started with (no bin reached it, or only bins of nothing). */
inline constexpr double kUnreachedPowerDb = kSilentPowerDb + 1.0;

/** The quietest level the window draws: no level axis reaches below it, the measurement
    document writes the 2-D sweep's quieter cells at it, and a Hammerstein kernel of the
    identity reference that is quieter, or missing, masks the measured kernels as if it lay
    here. Well above both silences, so that silence never sets a scale. */
inline constexpr double kLowestShownDb = -200.0;

/** The smallest reference a ratio is taken against, as an amplitude, a power or an energy:
    a reference that holds nothing (a silent fundamental or carrier, the peak or the total
    energy of a response of nothing, a window of digital silence) divides as this, so that a
    ratio to silence is finite rather than x/0 or 0/0. Far below anything a sample can hold,
    so that it never moves a reference that holds something. */
inline constexpr double kSilentReference = 1e-300;

/** A display limit that holds nothing back: the limit of a Hammerstein kernel that no
    stronger order and no reference masks. Below the quietest level the window draws, so no
    plot reaches down to it, and a level all the same (far above the gap floor,
    NotMeasured.h), so a document writes it as it is. */
inline constexpr double kNoLimitDb = -300.0;

/** The quietest level a decay is drawn at: the impulse-response tab's plot ends here, 100 dB
    below the response's total energy. A decay of anything starts at 0 dB; one that starts
    below this shows nothing. */
inline constexpr double kLowestDecayShownDb = -100.0;

/** An amplitude ratio in dB: 20 log10(max(kSilentRatio, ratio)). Zero, a negative ratio and
    anything below kSilentRatio read kSilentAmplitudeDb; infinity reads +infinity; NaN stays
    NaN. */
inline double amplitudeDb (double ratio)
{
    return 20.0 * std::log10 (ratio < kSilentRatio ? kSilentRatio : ratio);
}

/** An energy ratio in dB, floored as amplitudeDb() is: 10 log10(max(kSilentRatio, ratio)).
    Silence reads kSilentPowerDb; NaN stays NaN. */
inline double energyDb (double ratio)
{
    return 10.0 * std::log10 (ratio < kSilentRatio ? kSilentRatio : ratio);
}

/** An energy (or a power) relative to a reference energy in dB, each read no smaller than
    kSilentReference: 10 log10(max(kSilentReference, energy) / max(kSilentReference, reference)).
    The ratio itself is not floored: a product or a sideband reads as far below its
    fundamental or carrier, and a window's input as far below or above its output, as the two
    energies lie. NaN stays NaN. */
inline double energyRelativeDb (double energy, double reference)
{
    const double e = energy < kSilentReference ? kSilentReference : energy;
    const double r = reference < kSilentReference ? kSilentReference : reference;
    return 10.0 * std::log10 (e / r);
}

/** A power read off a spectrum (a bin, a band, a detector's mean square) in dB:
    10 log10(power + kSilentRatio). The silent ratio is added rather than floored, so a bin of
    nothing reads kSilentPowerDb and a quiet one a hair above its own level; every spectrum is
    read this one way, so that its levels agree to the last digit wherever they are compared.
    NaN stays NaN. */
inline double powerDb (double power)
{
    return 10.0 * std::log10 (power + kSilentRatio);
}

} // namespace kelvo
