#include "MeasureMemory.h"

#include "MeasureSignals.h"
#include "Options.h"

#include "Device.h"
#include "DynamicsMeasurement.h"
#include "ImdMeasurement.h"
#include "IrMeasurement.h"
#include "MeasureGroups.h"
#include "MemoryNeed.h"
#include "PerfMeasurement.h"
#include "ScopeMeasurement.h"
#include "Sweep2DMeasurement.h"
#include "SweepMeasurement.h"
#include "ThdCurve.h"
#include "ToneMeasurement.h"

#include <algorithm>
#include <cmath>

namespace kelvo::cli
{

namespace
{
    using namespace signals;

    /** The document the run builds as it goes, and its text when it is written: a few
        megabytes at most, whatever the settings (its curves have fixed numbers of points,
        its traces a few periods). */
    constexpr uint64_t kDocumentBytes = uint64_t (32) << 20;

    /** The longest delay the difference device can be given, in seconds: the latencies are
        found within the latency sweep's response, which reaches no further than its tail and
        half-way back to its second harmonic (well under a second either way). */
    constexpr double kLongestDelaySeconds = 2.0;

    MemoryNeed sweepNeed (const MeasureRequest& s, const SweepSignal& sweep, int devices)
    {
        return sweepMemoryNeed (s.fs, kSweepF0, kSweepF1, sweep.seconds, sweep.tail, sweep.harmonics, s.block,
                                sweep.lowExtendHz, devices);
    }

    /** The groups run in MeasureCommand.cpp's order; what each runs, one routine after another. */
    MemoryNeed groupsNeed (const MeasureRequest& s)
    {
        const auto selected = [&s] (const char* group) { return s.only.isEmpty() || s.only.contains (group); };
        const auto listed = [&s] (const char* group) { return s.only.contains (group); };

        MemoryNeed run;
        if (s.diff)
        {
            // The latency of each chain, one after the other.
            run = then (run, sweepNeed (s, kLatencySweep, 1));
            run = then (run, sweepNeed (s, kLatencySweep, 1));
        }
        if (selected (groups::kTones))
            run = then (run, toneMemoryNeed (s.fs, kToneFrame, kSettleSeconds, s.block));
        if (selected (groups::kImd))
            run = then (then (run, imdMemoryNeed (s.fs, kToneFrame, kSettleSeconds)), imdCurveMemoryNeed (s.fs));
        if (selected (groups::kDyn))
            run = then (then (run, staticMemoryNeed (s.fs, kStaticSeconds)),
                        timingMemoryNeed (s.fs, kTimingUp, kTimingDown - kTimingUp, kTimingTail, kTimingPeriod));

        const bool fast = s.fast && ! s.only.isEmpty() && ! listed (groups::kThd) && ! listed (groups::kScope);
        if (fast)
            run = then (run, sweepNeed (s, kFastSweep, 1));
        else if (selected (groups::kSweep) || selected (groups::kThd) || selected (groups::kScope))
            run = then (run, sweepNeed (s, kFullSweep, 1));

        if (selected (groups::kThd))
            run = then (run, thdCurveMemoryNeed (s.fs, kSweepF0, kThdFrame, s.block));
        if (selected (groups::kHammer))
            run = then (run, sweepNeed (s, kHammerSweep, 2));
        if (selected (groups::kScope))
        {
            // The latency the traces are read at lies within the full sweep's response, which
            // reaches a tail's length past zero; the lowest frequency has the longest period.
            const auto latency = (int) std::ceil (kFullSweep.tail * s.fs);
            const double lowest = *std::min_element (std::begin (kScopeFreqs), std::end (kScopeFreqs));
            run = then (run, scopeMemoryNeed (s.fs, lowest, latency, s.block));
        }
        if (selected (groups::kIr))
            run = then (run, irMemoryNeed (s.fs, s.irTail, s.block));
        if (selected (groups::kSweep2D))
            run = then (run, sweep2dMemoryNeed (s.fs, kSweep2DSeconds, kSweep2DCols, kSweep2DRows, s.block));
        if (selected (groups::kPerf))
            run = then (run, perfCurveMemoryNeed (s.fs, kPerfSeconds));
        return run;
    }

    /** The difference device: per channel a copy of a block and the delay lines of both chains. */
    uint64_t differenceBytes (const MeasureRequest& s)
    {
        if (! s.diff)
            return 0;
        const auto delay = (uint64_t) std::ceil (kLongestDelaySeconds * s.fs);
        return (uint64_t) kMaxChannels * bytesOf<float> ((uint64_t) s.block + 2 * delay);
    }

    uint64_t mebibytes (uint64_t bytes)
    {
        return (bytes + (uint64_t (1) << 20) - 1) >> 20;
    }
}

uint64_t memoryNeed (const MeasureRequest& request)
{
    return groupsNeed (request).peak + differenceBytes (request) + kDocumentBytes;
}

bool withinMemoryBudget (const MeasureRequest& request, uint64_t budget)
{
    const uint64_t need = memoryNeed (request);
    if (need <= budget)
        return true;
    return reportFailure (utf8 ("измерению нужно ") + juce::String ((juce::int64) mebibytes (need))
                          + utf8 (" МБ памяти, допустимо не больше ") + juce::String ((juce::int64) (budget >> 20))
                          + utf8 (" МБ"));
}

} // namespace kelvo::cli
