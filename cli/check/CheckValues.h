#pragma once

#include "PerfMeasurement.h"

/** What the check command's console report and its document both read off a block timing. */
namespace kelvo::cli
{

/** One block size the check command timed, and its times. */
struct TimedBlock
{
    int block = 0;
    PerfStats stats;
};

/** Whether any block was timed: without a whole block of material the times are -1. */
inline bool timed (const PerfStats& s) { return s.median_us >= 0.0; }

} // namespace kelvo::cli
