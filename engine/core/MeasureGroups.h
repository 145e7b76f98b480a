#pragma once

#include <array>

/** The names of the measurement groups: what `measure --only=` selects and what the plug-in's
    planner asks the tool for. One list, so the command line and the plug-in never spell a
    group two ways. A group's name is not its document key: "thd" writes "thd_curve", "dyn"
    "static" and "timing", "perf" "perf_curve", "imd" three keys; which keys each group writes
    is said, with the keys, in DocumentKeys.h. */
namespace kelvo::groups
{

inline constexpr const char* kTones = "tones";
inline constexpr const char* kImd = "imd";
inline constexpr const char* kDyn = "dyn";
inline constexpr const char* kSweep = "sweep";
inline constexpr const char* kThd = "thd";
inline constexpr const char* kHammer = "hammer";
inline constexpr const char* kScope = "scope";
inline constexpr const char* kIr = "ir";
inline constexpr const char* kSweep2D = "sweep2d";
inline constexpr const char* kPerf = "perf";

/** Every measurement group, in the order the tool measures and writes them. */
inline constexpr std::array<const char*, 10> kMeasureGroups { kTones, kImd, kDyn, kSweep, kThd,
                                                              kHammer, kScope, kIr, kSweep2D, kPerf };

/** The check document's group: the processing checks, which `check` runs and `measure` has
    nothing for. */
inline constexpr const char* kChecks = "checks";

} // namespace kelvo::groups
