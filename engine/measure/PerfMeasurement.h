#pragma once

#include "Device.h"
#include "MemoryNeed.h"

#include <cstdint>
#include <vector>

/** The processing cost of a device: wall-clock time of its process call per block, as
    statistics for one block size and as a curve over block sizes, each against the real-time
    budget of a block.

    Block times are fractional microseconds read from a monotonic clock with nanosecond
    resolution, so a device that needs less than a microsecond per block does not read as 0.
    The clock can be replaced (PerfClock) so that the statistics can be checked exactly. */
namespace kelvo
{

/** Statistics of one block size. Times are of one process call, in microseconds. */
struct PerfStats
{
    double median_us = 0.0;
    double p99_us = 0.0;
    double max_us = 0.0;
    double budget_us = 0.0; // real-time budget of one block: blockSize / fs * 1e6
    double headroom = 0.0;  // budget_us / max(0.001, median_us)
};

/** One point of the performance curve: times as percent of that block size's budget. */
struct PerfPoint
{
    int32_t block = 0;
    double p50_pct = 0.0;
    double p99_pct = 0.0;
    double max_pct = 0.0;
};

/** The clock that measurePerf reads just before and just after each process call. */
class PerfClock
{
public:
    virtual ~PerfClock() = default;

    /** Monotonic time in nanoseconds from an arbitrary origin. */
    virtual int64_t nowNs() = 0;
};

/** The system's steady clock. measurePerf without a clock argument calls it directly,
    without a virtual call, so nothing but the device's work lies between the readings. */
class SteadyClock final : public PerfClock
{
public:
    int64_t nowNs() override;
};

/** Times every whole block of `seconds` of program material (seeded, peak 0.5, the same on
    both channels) through `device`, prepared once for `blockSize` and fed in place as one
    continuous stream. The first n / 20 timings (at most 50) are start-up and not counted when
    there are at least 20 blocks. median_us is the middle of the sorted timings, p99_us the
    one at 99 % of their count. With no whole block of material nothing is timed: the three
    times and the headroom are -1. */
PerfStats measurePerf (Device& device, double fs, int blockSize, double seconds);

/** The same, reading `clock` around each process call. */
PerfStats measurePerf (Device& device, double fs, int blockSize, double seconds, PerfClock& clock);

/** measurePerf at block sizes 16, 32, ..., 2048, in this order, each preparing the device
    afresh; the times in percent of each size's budget. */
std::vector<PerfPoint> measurePerfCurve (Device& device, double fs, double seconds);

/** The same, reading `clock` around each process call. */
std::vector<PerfPoint> measurePerfCurve (Device& device, double fs, double seconds, PerfClock& clock);

/** What measurePerfCurve() needs (MemoryNeed.h): the material, its float copy on two channels
    and the timings of the smallest block size. */
MemoryNeed perfCurveMemoryNeed (double fs, double seconds);

} // namespace kelvo
