#include "MeasurePlan.h"

#include "ConsoleText.h"
#include "MeasureDocument.h"
#include "MeasureReport.h"
#include "MeasureRunState.h"
#include "MeasureSignals.h"
#include "MeasureValues.h"

#include "DetectionLimits.h"
#include "DocumentKeys.h"
#include "Hammerstein.h"
#include "MeasureGroups.h"
#include "ToneMeasurement.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string_view>

/*  The steps of a measure run, in the order they run: for each, when a run takes it, what it
    measures (with the signals of MeasureSignals.h) and what that needs of memory, side by
    side so that a step's runner and its need read the same signals.

    Every group measures the view of the measured device; every distortion figure is also
    measured on the identity, so that it counts only where it stands clear of what the method
    itself shows there. Each step prints its short Russian lines and sets its keys of the
    document as it runs.
*/
namespace kelvo::cli
{

namespace
{
    using namespace signals;
    using Stage = MeasureStep::Stage;

    /** The group was named in the only-list (exact, case-sensitive, whole piece). */
    bool listed (const MeasureRequest& s, const char* group)
    {
        return s.only.contains (group);
    }

    /** The group runs: the only-list is empty or names it. */
    bool selected (const MeasureRequest& s, const char* group)
    {
        return s.only.isEmpty() || listed (s, group);
    }

    /** A step taken when its group is selected. */
    template <const char* const* group>
    bool whenSelected (const MeasureRequest& s)
    {
        return selected (s, *group);
    }

    bool isDifference (const MeasureRequest& s)
    {
        return s.diff;
    }

    /** The one sweep of a run, which "sweep", "thd" and "scope" share: the short one when only
        a quick look was asked for (and neither the THD curve nor the scope needs the full one),
        the full one when one of them is selected, otherwise none. */
    enum class SharedSweep { none, fast, full };

    SharedSweep sharedSweepOf (const MeasureRequest& s)
    {
        if (s.fast && ! s.only.isEmpty() && ! listed (s, groups::kThd) && ! listed (s, groups::kScope))
            return SharedSweep::fast;
        if (selected (s, groups::kSweep) || selected (s, groups::kThd) || selected (s, groups::kScope))
            return SharedSweep::full;
        return SharedSweep::none;
    }

    /** measureSweep() of `device` with one of the sweeps, at `level`. The run keeps its figures
        to its end, not its whole impulse response. */
    SweepResult sweepFigures (Device& device, const MeasureRequest& s, const SweepSignal& sweep, double level)
    {
        SweepResult result = measureSweep (device, s.fs, level, kSweepF0, kSweepF1, sweep.seconds, sweep.tail,
                                           sweep.harmonics, s.block, sweep.lowExtendHz);
        std::vector<double>().swap (result.impulse_response);
        return result;
    }

    /** What sweepFigures() with `sweep` needs; `devices` 2 for a device measured beside the
        identity (measureSweepAndReference()). */
    MemoryNeed sweepNeed (const MeasureRequest& s, const SweepSignal& sweep, int devices = 1)
    {
        return sweepMemoryNeed (s.fs, kSweepF0, kSweepF1, sweep.seconds, sweep.tail, sweep.harmonics, s.block,
                                sweep.lowExtendHz, devices);
    }

    // The latency of each chain of a difference, one after the other: the difference is
    // aligned by them, and its latency line says them.

    void runLatencyOfA (MeasureRunState& run)
    {
        run.latencyA = sweepFigures (run.chainA, run.request, kLatencySweep, kLatencySweepLevel);
    }

    void runLatencyOfB (MeasureRunState& run)
    {
        run.latencyB = sweepFigures (*run.chainB, run.request, kLatencySweep, kLatencySweepLevel);
    }

    MemoryNeed latencyNeed (const MeasureRequest& s)
    {
        return sweepNeed (s, kLatencySweep);
    }

    // "tones": each frequency on the view and on the identity in turn.

    void runTones (MeasureRunState& run)
    {
        const auto& s = run.request;
        juce::Array<juce::var> tones;

        for (const double f : kToneFreqs)
        {
            ToneResult tone = measureTone (*run.view, s.fs, f, s.level, kToneFrame, kSettleSeconds, s.block);
            const ToneResult reference = measureTone (run.identity, s.fs, f, s.level, kToneFrame, kSettleSeconds, s.block);
            limitByReference (tone, reference);
            applyMethodFloor (tone, reference);

            print (toneLine (tone, s.diff));
            tones.add (toneObject (tone));
        }

        run.document.set (doc::measure::kTones, tones);
    }

    MemoryNeed tonesNeed (const MeasureRequest& s)
    {
        return toneMemoryNeed (s.fs, kToneFrame, kSettleSeconds, s.block);
    }

    // "imd": SMPTE on the view and on the identity, then the curve over the levels.

    void runImd (MeasureRunState& run)
    {
        const auto& s = run.request;
        ImdResult imd = measureImdSmpte (*run.view, s.fs, s.level, kToneFrame, kSettleSeconds);
        limitByReference (imd, measureImdSmpte (run.identity, s.fs, s.level, kToneFrame, kSettleSeconds));

        // -40 dBFS up to +6 in steps of 2: 24 levels.
        std::vector<double> levels;
        for (double level = kImdCurveFrom; level <= kImdCurveTo + 0.001; level += kImdCurveStep)
            levels.push_back (level);
        const auto curve = measureImdCurve (*run.view, s.fs, levels, &run.identity);

        print (imdLine (imd, s.diff));
        run.document.set (doc::measure::kImdSmpteDb, amplitudeDb (imd.imd))
            .set (doc::measure::kImd, imdObject (imd))
            .set (doc::measure::kImdCurve, imdCurveObject (levels, curve));
    }

    MemoryNeed imdNeed (const MeasureRequest& s)
    {
        return then (imdMemoryNeed (s.fs, kToneFrame, kSettleSeconds), imdCurveMemoryNeed (s.fs));
    }

    // "dyn": the static curve and its summary, then the attack/release timing.

    void runDynamics (MeasureRunState& run)
    {
        const auto& s = run.request;

        const auto curve = measureStatic (*run.view, s.fs, kStaticFreq, kStaticFrom, kStaticTo, kStaticStep,
                                          kStaticSeconds);
        const StaticSummary summary = summarizeStatic (curve);

        const TimingStep step { s.level - kTimingDropDb, s.level, kTimingUp, kTimingDown };
        const TimingResult timing = measureTiming (*run.view, s.fs, step.low, step.high, step.up, step.down - step.up,
                                                   kTimingTail, kTimingPeriod);

        print (dynamicsLine (summary, timing, s.diff));
        run.document.set (doc::measure::kStatic, staticObject (curve, summary))
            .set (doc::measure::kTiming, timingObject (timing, step));
    }

    MemoryNeed dynamicsNeed (const MeasureRequest& s)
    {
        return then (staticMemoryNeed (s.fs, kStaticSeconds),
                     timingMemoryNeed (s.fs, kTimingUp, kTimingDown - kTimingUp, kTimingTail, kTimingPeriod));
    }

    // The run's one sweep, fast or full (sharedSweepOf()); the document says when it was the
    // fast one, at the place the sweep ran.

    bool fastSweepTaken (const MeasureRequest& s)
    {
        return sharedSweepOf (s) == SharedSweep::fast;
    }

    void runFastSweep (MeasureRunState& run)
    {
        run.document.set (doc::measure::kFast, true);
        run.sweep = sweepFigures (*run.view, run.request, kFastSweep, run.request.level);
    }

    MemoryNeed fastSweepNeed (const MeasureRequest& s)
    {
        return sweepNeed (s, kFastSweep);
    }

    bool fullSweepTaken (const MeasureRequest& s)
    {
        return sharedSweepOf (s) == SharedSweep::full;
    }

    void runFullSweep (MeasureRunState& run)
    {
        run.sweep = sweepFigures (*run.view, run.request, kFullSweep, run.request.level);
    }

    MemoryNeed fullSweepNeed (const MeasureRequest& s)
    {
        return sweepNeed (s, kFullSweep);
    }

    // "thd": the stepped-tone THD curve, against which the run's sweep marks its THD points
    // (whenever "thd" is selected the full sweep runs).

    bool thdCurveTaken (const MeasureRequest& s)
    {
        return selected (s, groups::kThd) && sharedSweepOf (s) != SharedSweep::none;
    }

    void runThdCurve (MeasureRunState& run)
    {
        const auto& s = run.request;
        const ThdCurve curve = measureThdCurve (*run.view, s.fs, s.level, kSweepF0, kSweepF1, kThdPointsPerOctave,
                                                kThdFrame, s.block, &run.identity);
        validateSweep (*run.sweep, curve);
        run.document.set (doc::measure::kThdCurve, thdCurveObject (curve));
    }

    MemoryNeed thdCurveNeed (const MeasureRequest& s)
    {
        return thdCurveMemoryNeed (s.fs, kSweepF0, kThdFrame, s.block);
    }

    // "sweep": the run's sweep as the document's entry, with its latency line, once the THD
    // curve has marked it; written for "thd" too. It measures nothing of its own.

    bool sweepEntryTaken (const MeasureRequest& s)
    {
        return sharedSweepOf (s) != SharedSweep::none && (selected (s, groups::kSweep) || listed (s, groups::kThd));
    }

    void runSweepEntry (MeasureRunState& run)
    {
        run.document.set (doc::measure::kSweep, sweepObject (*run.sweep));
        // A difference has no latency of its own to report: its line says what it was aligned by.
        print (run.latencyA && run.latencyB ? alignmentLine (*run.latencyA, *run.latencyB) : latencyLine (*run.sweep));
    }

    MemoryNeed nothingMore (const MeasureRequest&)
    {
        return {};
    }

    // "hammer": the Hammerstein sweep on the view, masked by the same sweep of the identity.

    void runHammerstein (MeasureRunState& run)
    {
        const auto& s = run.request;
        // The identity is driven beside the measured chain; the two share the sweep's own work.
        auto [kernels, reference] = measureSweepAndReference (*run.view, run.identity, s.fs, s.level, kSweepF0, kSweepF1,
                                                              kHammerSweep.seconds, kHammerSweep.tail,
                                                              kHammerSweep.harmonics, s.block, kHammerSweep.lowExtendHz);
        maskHammersteinByReference (kernels, reference);
        run.document.set (doc::measure::kHammer, hammerObject (kernels));
    }

    MemoryNeed hammersteinNeed (const MeasureRequest& s)
    {
        return sweepNeed (s, kHammerSweep, 2);
    }

    // "scope": every wave at every frequency, the output moved back by the latency the run's
    // sweep measured.

    bool scopeTaken (const MeasureRequest& s)
    {
        return selected (s, groups::kScope) && sharedSweepOf (s) != SharedSweep::none;
    }

    void runScope (MeasureRunState& run)
    {
        const auto& s = run.request;
        // Without output there is no latency to remove: the output is shown as it came.
        const std::optional<int> latency = measuredLatency (run.sweep->latency_measured);

        std::vector<ScopeSet> sets;
        for (const double f : kScopeFreqs)
        {
            ScopeSet set;
            set.freq = f;
            for (size_t w = 0; w < set.waves.size(); ++w)
                set.waves[w] = measureScope (*run.view, s.fs, kScopeWaves[w], f, s.level, latency.value_or (0), s.block);
            sets.push_back (std::move (set));
        }

        run.document.set (doc::measure::kScope, scopeObject (sets, latency));
    }

    MemoryNeed scopeNeed (const MeasureRequest& s)
    {
        // The latency the traces are read at lies within the full sweep's response, which
        // reaches a tail's length past zero; the lowest frequency has the longest period.
        const auto latency = (int) std::ceil (kFullSweep.tail * s.fs);
        const double lowest = *std::min_element (std::begin (kScopeFreqs), std::end (kScopeFreqs));
        return scopeMemoryNeed (s.fs, lowest, latency, s.block);
    }

    // "ir": the impulse response with the tail asked for.

    void runIr (MeasureRunState& run)
    {
        const auto& s = run.request;
        const auto ir = measureIr (*run.view, s.fs, s.level, s.irTail, s.block);
        print (rt60Line (ir, s.diff));
        run.document.set (doc::measure::kIr, irObject (ir));
    }

    MemoryNeed irNeed (const MeasureRequest& s)
    {
        return irMemoryNeed (s.fs, s.irTail, s.block);
    }

    // "sweep2d": the 2-D sweep.

    void runSweep2D (MeasureRunState& run)
    {
        const auto& s = run.request;
        run.document.set (doc::measure::kSweep2D, sweep2dObject (measureSweep2D (*run.view, s.fs, s.level, kSweep2DSeconds,
                                                                                 kSweep2DCols, kSweep2DRows, s.block)));
    }

    MemoryNeed sweep2DNeed (const MeasureRequest& s)
    {
        return sweep2dMemoryNeed (s.fs, kSweep2DSeconds, kSweep2DCols, kSweep2DRows, s.block);
    }

    // "perf": the processing cost over block sizes.

    void runPerf (MeasureRunState& run)
    {
        const auto& s = run.request;
        run.document.set (doc::measure::kPerfCurve, perfCurveObject (measurePerfCurve (*run.view, s.fs, kPerfSeconds)));
    }

    MemoryNeed perfNeed (const MeasureRequest& s)
    {
        return perfCurveMemoryNeed (s.fs, kPerfSeconds);
    }

    /** Every step, in run order. The document's keys follow it, as every step sets its own as
        it runs. */
    constexpr MeasureStep kSteps[] = {
        { "latency of chain A", Stage::alignment, isDifference, runLatencyOfA, latencyNeed },
        { "latency of chain B", Stage::alignment, isDifference, runLatencyOfB, latencyNeed },
        { groups::kTones, Stage::measurement, whenSelected<&groups::kTones>, runTones, tonesNeed },
        { groups::kImd, Stage::measurement, whenSelected<&groups::kImd>, runImd, imdNeed },
        { groups::kDyn, Stage::measurement, whenSelected<&groups::kDyn>, runDynamics, dynamicsNeed },
        { "fast sweep", Stage::measurement, fastSweepTaken, runFastSweep, fastSweepNeed },
        { "full sweep", Stage::measurement, fullSweepTaken, runFullSweep, fullSweepNeed },
        { groups::kThd, Stage::measurement, thdCurveTaken, runThdCurve, thdCurveNeed },
        { groups::kSweep, Stage::measurement, sweepEntryTaken, runSweepEntry, nothingMore },
        { groups::kHammer, Stage::measurement, whenSelected<&groups::kHammer>, runHammerstein, hammersteinNeed },
        { groups::kScope, Stage::measurement, scopeTaken, runScope, scopeNeed },
        { groups::kIr, Stage::measurement, whenSelected<&groups::kIr>, runIr, irNeed },
        { groups::kSweep2D, Stage::measurement, whenSelected<&groups::kSweep2D>, runSweep2D, sweep2DNeed },
        { groups::kPerf, Stage::measurement, whenSelected<&groups::kPerf>, runPerf, perfNeed },
    };

    constexpr bool everyStepIsWhole()
    {
        for (const auto& step : kSteps)
            if (step.name == nullptr || step.taken == nullptr || step.run == nullptr || step.need == nullptr)
                return false;
        return true;
    }

    constexpr bool alignmentComesFirst()
    {
        bool measuring = false;
        for (const auto& step : kSteps)
        {
            if (step.stage == Stage::alignment && measuring)
                return false;
            measuring = measuring || step.stage == Stage::measurement;
        }
        return true;
    }

    constexpr size_t stepsNamed (std::string_view name)
    {
        size_t count = 0;
        for (const auto& step : kSteps)
            count += name == step.name ? size_t (1) : size_t (0);
        return count;
    }

    constexpr bool everyGroupHasItsStep()
    {
        for (const char* group : groups::kMeasureGroups)
            if (stepsNamed (group) != 1)
                return false;
        return true;
    }

    static_assert (everyStepIsWhole(), "a step needs its name, when it is taken, its runner and its need");
    static_assert (alignmentComesFirst(), "the chains are aligned before the measured device is made from them");
    static_assert (everyGroupHasItsStep(), "every group --only= accepts needs one step of its name");
}

MeasurePlan planMeasure (const MeasureRequest& request)
{
    MeasurePlan plan;
    for (const auto& step : kSteps)
        if (step.taken (request))
            (step.stage == Stage::alignment ? plan.alignment : plan.measurement).push_back (&step);
    return plan;
}

} // namespace kelvo::cli
