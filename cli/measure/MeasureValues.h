#pragma once

#include "Decibels.h"

#include <algorithm>
#include <cmath>
#include <optional>

/** The conversions the measure command's console report and its document share. Levels are
    the engine's amplitudeDb() (Decibels.h) of the records' linear ratios: silence reads
    kSilentAmplitudeDb, and a ratio that is not a number stays NaN, so that it reaches the
    document as "not measured" (-999 in arrays, null as a single value) instead of as
    silence. */
namespace kelvo::cli
{

/** A measured latency in samples as a whole number, halves away from zero. A latency that is
    not a number reads as 0, and the result is kept far enough inside the int range that the
    difference of two latencies cannot overflow. */
inline int roundLatency (double samples)
{
    constexpr double kLimit = 1 << 30;
    if (! std::isfinite (samples))
        return 0;
    return (int) std::round (std::clamp (samples, -kLimit, kLimit));
}

/** A measured latency as roundLatency() gives it, or none when the measurement could not
    determine one (a response without output is NaN). */
inline std::optional<int> measuredLatency (double samples)
{
    if (! std::isfinite (samples))
        return std::nullopt;
    return roundLatency (samples);
}

} // namespace kelvo::cli
