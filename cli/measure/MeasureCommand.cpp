#include "Commands.h"
#include "ConsoleText.h"
#include "MeasureDocument.h"
#include "MeasureMemory.h"
#include "MeasureReport.h"
#include "MeasureSignals.h"
#include "MeasureValues.h"
#include "OpenChain.h"
#include "OpenedChains.h"
#include "Options.h"

#include "ChannelView.h"
#include "DetectionLimits.h"
#include "DiffDevice.h"
#include "DocumentKeys.h"
#include "Hammerstein.h"
#include "MeasureGroups.h"
#include "RefModels.h"
#include "ToneMeasurement.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

/*  KelvoCli measure: one measurement run of a chain, or of the difference of two chains.

    The groups run in a fixed order on a view of the measured device (left, right, mid or
    side). Every distortion figure is also measured on the identity, so that it counts only
    where it stands clear of what the method itself shows there. Each group prints its short
    Russian line and sets its keys of the document, which is written whole at the end.
*/
namespace kelvo::cli
{

namespace
{
    /** The view of a channel text: exactly "R", "M" or "S"; anything else is the left channel. */
    int viewMode (const juce::String& channel)
    {
        if (channel == "R") return ChannelView::right;
        if (channel == "M") return ChannelView::mid;
        if (channel == "S") return ChannelView::side;
        return ChannelView::left;
    }

    using namespace signals;

    /** measureSweep() of `device` with one of the sweeps, at `level`. */
    SweepResult sweepOf (Device& device, const MeasureRequest& s, const SweepSignal& sweep, double level)
    {
        return measureSweep (device, s.fs, level, kSweepF0, kSweepF1, sweep.seconds, sweep.tail, sweep.harmonics, s.block,
                             sweep.lowExtendHz);
    }

    /** What the groups of one run share. */
    struct Run
    {
        const MeasureRequest& request;
        Device& view;
        ref::Gain identity { 1.0 };
        JsonObject document;

        /** The group was named in the only-list (exact, case-sensitive, whole piece). */
        bool listed (const char* group) const { return request.only.contains (group); }

        /** The group runs: the only-list is empty or names it. */
        bool selected (const char* group) const { return request.only.isEmpty() || listed (group); }
    };

    void runTones (Run& run)
    {
        const auto& s = run.request;
        juce::Array<juce::var> tones;

        for (const double f : kToneFreqs)
        {
            ToneResult tone = measureTone (run.view, s.fs, f, s.level, kToneFrame, kSettleSeconds, s.block);
            const ToneResult reference = measureTone (run.identity, s.fs, f, s.level, kToneFrame, kSettleSeconds, s.block);
            limitByReference (tone, reference);
            applyMethodFloor (tone, reference);

            print (toneLine (tone, s.diff));
            tones.add (toneObject (tone));
        }

        run.document.set (doc::measure::kTones, tones);
    }

    void runImd (Run& run)
    {
        const auto& s = run.request;
        ImdResult imd = measureImdSmpte (run.view, s.fs, s.level, kToneFrame, kSettleSeconds);
        limitByReference (imd, measureImdSmpte (run.identity, s.fs, s.level, kToneFrame, kSettleSeconds));

        // -40 dBFS up to +6 in steps of 2: 24 levels.
        std::vector<double> levels;
        for (double level = kImdCurveFrom; level <= kImdCurveTo + 0.001; level += kImdCurveStep)
            levels.push_back (level);
        const auto curve = measureImdCurve (run.view, s.fs, levels, &run.identity);

        print (imdLine (imd, s.diff));
        run.document.set (doc::measure::kImdSmpteDb, amplitudeDb (imd.imd))
            .set (doc::measure::kImd, imdObject (imd))
            .set (doc::measure::kImdCurve, imdCurveObject (levels, curve));
    }

    void runDynamics (Run& run)
    {
        const auto& s = run.request;

        const auto curve = measureStatic (run.view, s.fs, kStaticFreq, kStaticFrom, kStaticTo, kStaticStep, kStaticSeconds);
        const StaticSummary summary = summarizeStatic (curve);

        const TimingStep step { s.level - kTimingDropDb, s.level, kTimingUp, kTimingDown };
        const TimingResult timing = measureTiming (run.view, s.fs, step.low, step.high, step.up, step.down - step.up,
                                                   kTimingTail, kTimingPeriod);

        print (dynamicsLine (summary, timing, s.diff));
        run.document.set (doc::measure::kStatic, staticObject (curve, summary))
            .set (doc::measure::kTiming, timingObject (timing, step));
    }

    /** The one sweep of the run, shared by "sweep", "thd" and "scope": the short one when
        only a quick look was asked for (and neither THD curve nor scope needs the full one),
        the full one when one of them is selected, otherwise none. */
    std::optional<SweepResult> runSweep (Run& run)
    {
        const auto& s = run.request;
        const bool fast = s.fast && ! s.only.isEmpty() && ! run.listed (groups::kThd) && ! run.listed (groups::kScope);

        if (! fast && ! run.selected (groups::kSweep) && ! run.selected (groups::kThd) && ! run.selected (groups::kScope))
            return std::nullopt;

        if (fast)
            run.document.set (doc::measure::kFast, true);
        SweepResult sweep = sweepOf (run.view, s, fast ? kFastSweep : kFullSweep, s.level);
        // The run keeps the sweep's figures to its end, not its whole impulse response.
        std::vector<double>().swap (sweep.impulse_response);
        return sweep;
    }

    void runThdCurve (Run& run, SweepResult& sweep)
    {
        const auto& s = run.request;
        const ThdCurve curve = measureThdCurve (run.view, s.fs, s.level, kSweepF0, kSweepF1, kThdPointsPerOctave,
                                                kThdFrame, s.block, &run.identity);
        validateSweep (sweep, curve);
        run.document.set (doc::measure::kThdCurve, thdCurveObject (curve));
    }

    void runHammerstein (Run& run)
    {
        const auto& s = run.request;
        // The identity is driven beside the measured chain; the two share the sweep's own work.
        auto [kernels, reference] = measureSweepAndReference (run.view, run.identity, s.fs, s.level, kSweepF0, kSweepF1,
                                                              kHammerSweep.seconds, kHammerSweep.tail,
                                                              kHammerSweep.harmonics, s.block, kHammerSweep.lowExtendHz);
        maskHammersteinByReference (kernels, reference);
        run.document.set (doc::measure::kHammer, hammerObject (kernels));
    }

    void runScope (Run& run, const SweepResult& sweep)
    {
        const auto& s = run.request;
        // Without output there is no latency to remove: the output is shown as it came.
        const std::optional<int> latency = measuredLatency (sweep.latency_measured);

        std::vector<ScopeSet> sets;
        for (const double f : kScopeFreqs)
        {
            ScopeSet set;
            set.freq = f;
            for (size_t w = 0; w < set.waves.size(); ++w)
                set.waves[w] = measureScope (run.view, s.fs, kScopeWaves[w], f, s.level, latency.value_or (0), s.block);
            sets.push_back (std::move (set));
        }

        run.document.set (doc::measure::kScope, scopeObject (sets, latency));
    }

    /** The latency sweep of one chain of a difference measurement: its measured latency, which
        the difference is aligned by, and the latency the chain reports. The run keeps these to
        its end, not the sweep's whole impulse response. */
    SweepResult latencySweep (Device& chain, const MeasureRequest& s)
    {
        SweepResult sweep = sweepOf (chain, s, kLatencySweep, kLatencySweepLevel);
        std::vector<double>().swap (sweep.impulse_response);
        return sweep;
    }

    /** What a difference was aligned by: each chain's own latency sweep. */
    struct Alignment
    {
        SweepResult a, b;
    };
}

int measure (const MeasureRequest& s)
{
    // A run that would not fit is refused before anything is opened or measured.
    if (! withinMemoryBudget (s))
        return kExitFailed;

    // Both chains are held for the whole run: opening B may empty the cache, and A must not
    // go with it while it is being measured.
    const std::shared_ptr<Opened> chainA = openChainCached (s.chainA, s.fs, s.block);
    if (chainA == nullptr)
        return kExitNoChain;

    DocumentHead head;
    std::shared_ptr<Opened> chainB;
    std::unique_ptr<DiffDevice> difference;
    std::optional<Alignment> alignment;
    if (s.diff)
    {
        chainB = openChainCached (s.chainB, s.fs, s.block);
        if (chainB == nullptr)
            return kExitNoChain;

        // The earlier chain waits for the later one, so both reach the difference together. A
        // chain without output has no latency to wait for.
        alignment = Alignment { latencySweep (chainA->chain, s), latencySweep (chainB->chain, s) };
        head.latencyA = measuredLatency (alignment->a.latency_measured);
        head.latencyB = measuredLatency (alignment->b.latency_measured);
        const int a = head.latencyA.value_or (0), b = head.latencyB.value_or (0);
        difference = std::make_unique<DiffDevice> (&chainA->chain, &chainB->chain, std::max (0, b - a), std::max (0, a - b));
    }

    Device& measured = difference != nullptr ? static_cast<Device&> (*difference) : chainA->chain;
    ChannelView view (&measured, viewMode (s.channel));

    head.plugin = measured.name();
    head.slots = (int) chainA->devices.size();
    head.channel = s.channel;
    head.diff = s.diff;
    head.file = s.plugin;
    head.fs = s.fs;
    head.block = s.block;
    head.level = s.level;
    head.measuredAt = juce::Time::getCurrentTime().toISO8601 (true);
    head.passedThrough = passedThrough (chainA->devices, "A");
    if (chainB != nullptr)
        head.passedThrough.addArray (passedThrough (chainB->devices, "B"));

    Run run { s, view, ref::Gain (1.0), documentHead (head) };

    if (run.selected (groups::kTones))
        runTones (run);

    if (run.selected (groups::kImd))
        runImd (run);

    if (run.selected (groups::kDyn))
        runDynamics (run);

    std::optional<SweepResult> sweep = runSweep (run);

    // The THD curve and the scope always come with the full sweep (runSweep()).
    if (run.selected (groups::kThd) && sweep)
        runThdCurve (run, *sweep);

    if (sweep && (run.selected (groups::kSweep) || run.listed (groups::kThd)))
    {
        run.document.set (doc::measure::kSweep, sweepObject (*sweep));
        // A difference has no latency of its own to report: its line says what it was aligned by.
        print (alignment ? alignmentLine (alignment->a, alignment->b) : latencyLine (*sweep));
    }

    if (run.selected (groups::kHammer))
        runHammerstein (run);

    if (run.selected (groups::kScope) && sweep)
        runScope (run, *sweep);

    if (run.selected (groups::kIr))
    {
        const auto ir = measureIr (view, s.fs, s.level, s.irTail, s.block);
        print (rt60Line (ir, s.diff));
        run.document.set (doc::measure::kIr, irObject (ir));
    }

    if (run.selected (groups::kSweep2D))
        run.document.set (doc::measure::kSweep2D, sweep2dObject (measureSweep2D (view, s.fs, s.level, kSweep2DSeconds,
                                                                                 kSweep2DCols, kSweep2DRows, s.block)));

    if (run.selected (groups::kPerf))
        run.document.set (doc::measure::kPerfCurve, perfCurveObject (measurePerfCurve (view, s.fs, kPerfSeconds)));

    if (s.out.isNotEmpty())
    {
        // A document that was asked for and not written is a failure, not a silent success:
        // the client would otherwise read an old file, or none, as this run's result.
        const auto written = writeJsonFile (run.document, s.out);
        if (written.failed())
        {
            std::fflush (stdout); // the run's report first, then why it has no document
            reportFailure (written.getErrorMessage());
            return kExitFailed;
        }
        print (writtenLine (s.out));
    }

    return kExitOk;
}

} // namespace kelvo::cli
