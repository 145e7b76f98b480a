#include "LargeAllocations.h"

#include "DynamicsMeasurement.h"
#include "ImdMeasurement.h"
#include "IrMeasurement.h"
#include "ParallelTasks.h"
#include "PerfMeasurement.h"
#include "RefModels.h"
#include "ScopeMeasurement.h"
#include "Sweep2DMeasurement.h"
#include "SweepMeasurement.h"
#include "ThdCurve.h"
#include "ToneMeasurement.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace kelvo;

namespace
{
    /** One routine as the measure command calls it, and what it says it needs. */
    struct Routine
    {
        std::string what;
        std::function<void (Device& device, Device& reference)> run;
        MemoryNeed need;
    };

    std::vector<Routine> routinesAt (double fs)
    {
        const int block = 512;
        std::vector<Routine> routines {
            { "tone", [=] (Device& d, Device&) { measureTone (d, fs, 1000.0, -12.0, 65536, 1.0, block); },
              toneMemoryNeed (fs, 65536, 1.0, block) },
            { "tone in single samples", [=] (Device& d, Device&) { measureTone (d, fs, 1000.0, -12.0, 16384, 0.1, 1); },
              toneMemoryNeed (fs, 16384, 0.1, 1) },
            { "THD curve", [=] (Device& d, Device& r) { measureThdCurve (d, fs, -12.0, 20.0, 20000.0, 3.0, 16384, block, &r); },
              thdCurveMemoryNeed (fs, 20.0, 16384, block) },
            { "static curve", [=] (Device& d, Device&) { measureStatic (d, fs, 1000.0, -24.0, 0.0, 12.0, 1.0); },
              staticMemoryNeed (fs, 1.0) },
            { "timing", [=] (Device& d, Device&) { measureTiming (d, fs, -36.0, -12.0, 1.0, 1.0, 1.5, 48); },
              timingMemoryNeed (fs, 1.0, 1.0, 1.5, 48) },
            { "full sweep", [=] (Device& d, Device&) { measureSweep (d, fs, -12.0, 20.0, 20000.0, 4.0, 1.0, 9, block, 0.0); },
              sweepMemoryNeed (fs, 20.0, 20000.0, 4.0, 1.0, 9, block, 0.0, 1) },
            { "Hammerstein sweep beside its reference",
              [=] (Device& d, Device& r) { measureSweepAndReference (d, r, fs, -12.0, 20.0, 20000.0, 21.0, 1.0, 9, block, 2.0); },
              sweepMemoryNeed (fs, 20.0, 20000.0, 21.0, 1.0, 9, block, 2.0, 2) },
            { "impulse response", [=] (Device& d, Device&) { measureIr (d, fs, -12.0, 4.0, block); },
              irMemoryNeed (fs, 4.0, block) },
            { "impulse response of a long tail", [=] (Device& d, Device&) { measureIr (d, fs, -12.0, 20.0, block); },
              irMemoryNeed (fs, 20.0, block) },
            { "scope", [=] (Device& d, Device&) { measureScope (d, fs, Wave::square, 100.0, -12.0, (int) fs, block); },
              scopeMemoryNeed (fs, 100.0, (int) fs, block) },
            { "2-D sweep", [=] (Device& d, Device&) { measureSweep2D (d, fs, -12.0, 6.0, 360, 240, block); },
              sweep2dMemoryNeed (fs, 6.0, 360, 240, block) },
            { "performance curve", [=] (Device& d, Device&) { measurePerfCurve (d, fs, 2.0); },
              perfCurveMemoryNeed (fs, 2.0) },
        };
        // SMPTE IMD needs its carrier's neighbourhood below Nyquist.
        if (fs >= 44100.0)
        {
            routines.push_back ({ "SMPTE IMD", [=] (Device& d, Device&) { measureImdSmpte (d, fs, -12.0, 65536, 1.0); },
                                  imdMemoryNeed (fs, 65536, 1.0) });
            routines.push_back ({ "IMD curve", [=] (Device& d, Device& r) { measureImdCurve (d, fs, { -12.0, 0.0 }, &r); },
                                  imdCurveMemoryNeed (fs) });
        }
        return routines;
    }

    /** The peak of the large blocks `routine` holds at once. */
    uint64_t measuredPeak (const Routine& routine, kelvo::test::LargeAllocations& blocks)
    {
        ref::Gain device (0.5), reference (1.0); // devices that allocate nothing themselves
        blocks.reset();
        routine.run (device, reference);
        return blocks.peak();
    }

    double mib (uint64_t bytes) { return (double) bytes / (1 << 20); }
}

TEST (MemoryNeed, NoRoutineHoldsMoreThanItSaysItNeeds)
{
    // The need is an upper bound on every thread count: parallel work counts as if every
    // thread held its largest buffers at once. The transforms' tables count too, whether or
    // not an earlier test built them already. At 96 kHz the Hammerstein sweep has a single
    // work area for all its threads.
    kelvo::test::LargeAllocations blocks;
    if (! blocks.works())
        GTEST_SKIP() << "the allocator does not report here";

    for (int threads : { 4, 1 })
    {
        detail::setThreadLimit (threads);
        for (double fs : { 8000.0, 48000.0, 96000.0 })
            for (const auto& routine : routinesAt (fs))
            {
                const uint64_t peak = measuredPeak (routine, blocks);
                EXPECT_LE (peak, routine.need.peak) << routine.what << " at " << fs << " Hz on " << threads
                                                    << " threads: " << mib (peak) << " MiB held, "
                                                    << mib (routine.need.peak) << " MiB said";
            }
    }
    detail::setThreadLimit (0);
}

TEST (MemoryNeed, TheNeedIsWhatTheBuffersCostNotAGuess)
{
    // On one thread the work runs in a fixed order, and with its tables built by a first run a
    // second run holds its buffers alone: what the need counts besides the tables and the small
    // records, within a fifth (vectors grown point by point are counted at their worst).
    kelvo::test::LargeAllocations blocks;
    if (! blocks.works())
        GTEST_SKIP() << "the allocator does not report here";

    detail::setThreadLimit (1);
    for (const auto& routine : routinesAt (48000.0))
    {
        measuredPeak (routine, blocks);
        const uint64_t peak = measuredPeak (routine, blocks);
        const uint64_t buffers = routine.need.peak - routine.need.kept - kSmallRecordsBytes;
        EXPECT_GE ((double) peak, 0.8 * (double) buffers) << routine.what << ": " << mib (peak) << " MiB held, "
                                                            << mib (buffers) << " MiB of buffers said";
    }
    detail::setThreadLimit (0);
}
