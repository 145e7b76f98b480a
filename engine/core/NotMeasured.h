#pragma once

#include "Decibels.h"

#include <cmath>

/** The one vocabulary for a number that holds no level: what a document writes in its place,
    and the one test by which every reader and every plot tells such a gap from a level.

    Documents are JSON, which has no NaN and no infinity. A single value with nothing to give
    is written null; a point of a list, or a check's value, is written kNotMeasured, so that
    the lists keep their length and every point its place. Whoever reads them back asks
    notMeasured(), never a threshold of their own, so that the writer, the result readers and
    the plots agree on what a gap is. */
namespace kelvo
{

/** What a document writes for a point that has no finite level: one that was not measured
    (NaN), an infinite one, or a limit masked against the identity reference. Far below any
    level the engine computes (silence as an amplitude reads -600 dB), so that it never
    passes for one. */
inline constexpr double kNotMeasured = -999.0;

/** The level in dB of an exact null, minus infinity: two runs, or two ways of cutting the
    blocks, that agree bit for bit, a channel in digital silence. Every check writes it for
    one. It has no finite level either, so it is written as one that was not measured, and a
    tolerance taken from it excuses nothing. */
inline constexpr double kExactNullDb = kNotMeasured;

/** Anything below this is a gap, never a level: it lies between the lowest level the engine
    writes (-600 dB) and kNotMeasured, with room on both sides. -900 itself is a level. */
inline constexpr double kGapFloor = -900.0;

static_assert (kNotMeasured < kGapFloor && kGapFloor < kSilentAmplitudeDb && kSilentAmplitudeDb < kSilentPowerDb,
               "a gap must lie below every silence the engine writes as a level");

/** Whether v is a gap rather than a level: NaN, either infinity, or anything below
    kGapFloor (kNotMeasured among them). */
inline bool notMeasured (double v)
{
    return ! std::isfinite (v) || v < kGapFloor;
}

} // namespace kelvo
