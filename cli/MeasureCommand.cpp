#include "Commands.h"
#include "MeasureDocument.h"
#include "MeasureReport.h"
#include "MeasureValues.h"
#include "OpenChain.h"
#include "OpenedChains.h"
#include "Options.h"
#include "SlotSyntax.h"

#include "ChannelView.h"
#include "DetectionLimits.h"
#include "DiffDevice.h"
#include "Hammerstein.h"
#include "MeasureGroups.h"
#include "RefModels.h"
#include "ToneMeasurement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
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
    /** The options of one run. */
    struct Settings
    {
        double fs = 48000.0;
        int block = 512;
        double level = -12.0;     // test level, dBFS
        juce::String channel;     // as given; also written to the document
        juce::StringArray only;   // the groups asked for; empty for all
        bool diff = false;
        bool fast = false;
        double irTail = 4.0;      // seconds of impulse response
        juce::String out;         // the document's path; empty for none
    };

    /** The --only= list: split at every comma, nothing trimmed, empty pieces kept (they match
        no group); an empty text is an empty list. */
    juce::StringArray onlyList (const juce::String& text)
    {
        juce::StringArray pieces;
        if (text.isEmpty())
            return pieces;

        // One pass over the UTF-8 bytes: the list comes from outside and may be long, and
        // finding each comma by its character index would start from the front every time.
        const char* const bytes = text.toRawUTF8();
        const size_t size = text.getNumBytesAsUTF8();
        for (size_t start = 0;;)
        {
            const char* comma = static_cast<const char*> (std::memchr (bytes + start, ',', size - start));
            const size_t end = comma != nullptr ? (size_t) (comma - bytes) : size;
            pieces.add (juce::String::fromUTF8 (bytes + start, (int) (end - start)));
            if (comma == nullptr)
                return pieces;
            start = end + 1;
        }
    }

    /** The view of a channel text: exactly "R", "M" or "S"; anything else is the left channel. */
    int viewMode (const juce::String& channel)
    {
        if (channel == "R") return ChannelView::right;
        if (channel == "M") return ChannelView::mid;
        if (channel == "S") return ChannelView::side;
        return ChannelView::left;
    }

    void print (const std::string& line)
    {
        std::fputs (line.c_str(), stdout);
    }

    // The signals of each group.
    constexpr double kToneFreqs[] = { 100.0, 1000.0, 5000.0, 10000.0 };
    constexpr int kToneFrame = 65536;
    constexpr double kSettleSeconds = 1.0;
    constexpr double kSweepF0 = 20.0, kSweepF1 = 20000.0;
    constexpr double kMaxIrTailSeconds = 60.0;
    constexpr double kLatencySweepLevel = -12.0; // the latency of a chain does not depend on the test level
    constexpr double kScopeFreqs[] = { 100.0, 1000.0 };
    constexpr Wave kScopeWaves[] = { Wave::sine, Wave::square, Wave::saw, Wave::triangle };

    /** What the groups of one run share. */
    struct Run
    {
        const Settings& settings;
        Device& view;
        ref::Gain identity { 1.0 };
        JsonObject document;

        /** The group was named in the only-list (exact, case-sensitive, whole piece). */
        bool listed (const char* group) const { return settings.only.contains (group); }

        /** The group runs: the only-list is empty or names it. */
        bool selected (const char* group) const { return settings.only.isEmpty() || listed (group); }
    };

    void runTones (Run& run)
    {
        const auto& s = run.settings;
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

        run.document.set (groups::kTones, tones);
    }

    void runImd (Run& run)
    {
        const auto& s = run.settings;
        ImdResult imd = measureImdSmpte (run.view, s.fs, s.level, kToneFrame, kSettleSeconds);
        limitByReference (imd, measureImdSmpte (run.identity, s.fs, s.level, kToneFrame, kSettleSeconds));

        // -40 dBFS up to +6 in steps of 2: 24 levels.
        std::vector<double> levels;
        for (double level = -40.0; level <= 6.001; level += 2.0)
            levels.push_back (level);
        const auto curve = measureImdCurve (run.view, s.fs, levels, &run.identity);

        print (imdLine (imd, s.diff));
        run.document.set ("imd_smpte_db", levelDb (imd.imd))
            .set ("imd", imdObject (imd))
            .set ("imd_curve", imdCurveObject (levels, curve));
    }

    void runDynamics (Run& run)
    {
        const auto& s = run.settings;

        // A 1 kHz tone from -60 to +6 dBFS in steps of 2 dB, 1 s settling each.
        const auto curve = measureStatic (run.view, s.fs, 1000.0, -60.0, 6.0, 2.0, 1.0);
        const StaticSummary summary = summarizeStatic (curve);

        const TimingStep step { s.level - 24.0, s.level, 1.0, 2.0 };
        const TimingResult timing = measureTiming (run.view, s.fs, step.low, step.high, step.up, step.down - step.up,
                                                   1.5, 48);

        print (dynamicsLine (summary, timing, s.diff));
        run.document.set ("static", staticObject (curve, summary))
            .set ("timing", timingObject (timing, step));
    }

    /** The one sweep of the run, shared by "sweep", "thd" and "scope": the short one when
        only a quick look was asked for (and neither THD curve nor scope needs the full one),
        the full one when one of them is selected, otherwise none. */
    std::optional<SweepResult> runSweep (Run& run)
    {
        const auto& s = run.settings;
        const bool fast = s.fast && ! s.only.isEmpty() && ! run.listed (groups::kThd) && ! run.listed (groups::kScope);

        if (fast)
        {
            run.document.set ("fast", true);
            return measureSweep (run.view, s.fs, s.level, kSweepF0, kSweepF1, 0.5, 0.5, 2, s.block, 0.0);
        }

        if (run.selected (groups::kSweep) || run.selected (groups::kThd) || run.selected (groups::kScope))
            return measureSweep (run.view, s.fs, s.level, kSweepF0, kSweepF1, 4.0, 1.0, 9, s.block, 0.0);

        return std::nullopt;
    }

    void runThdCurve (Run& run, SweepResult& sweep)
    {
        const auto& s = run.settings;
        const ThdCurve curve = measureThdCurve (run.view, s.fs, s.level, kSweepF0, kSweepF1, 3.0, 16384, s.block,
                                                &run.identity);
        validateSweep (sweep, curve);
        run.document.set ("thd_curve", thdCurveObject (curve));
    }

    void runHammerstein (Run& run)
    {
        const auto& s = run.settings;
        // The identity is driven beside the measured chain; the two share the sweep's own work.
        auto [kernels, reference] = measureSweepAndReference (run.view, run.identity, s.fs, s.level, kSweepF0, kSweepF1,
                                                              21.0, 1.0, 9, s.block, 2.0);
        maskHammersteinByReference (kernels, reference);
        run.document.set (groups::kHammer, hammerObject (kernels));
    }

    void runScope (Run& run, const SweepResult& sweep)
    {
        const auto& s = run.settings;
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

        run.document.set (groups::kScope, scopeObject (sets, latency));
    }

    /** The latency of one chain of a difference measurement, in whole samples; none when the
        chain gives no output. */
    std::optional<int> chainLatency (Device& chain, const Settings& s)
    {
        const SweepResult sweep = measureSweep (chain, s.fs, kLatencySweepLevel, kSweepF0, kSweepF1, 2.0, 0.5, 2,
                                                s.block, 0.0);
        return measuredLatency (sweep.latency_measured);
    }
}

int measure (const juce::String& plugin, const juce::StringArray& args)
{
    // A bad rate, block size or level is refused before any plug-in is opened with it.
    Settings s;
    if (! readSampleRate (args, s.fs) || ! readBlockSize (args, s.block) || ! readLevel (args, s.level))
        return kExitFailed;

    s.channel = arg (args, "channel", "L");
    s.only = onlyList (arg (args, "only", ""));
    if (const auto unknown = unknownGroups (s.only); ! unknown.isEmpty())
    {
        // A misspelt group would otherwise give a document without it, reported as success.
        reportFailure (utf8 ("неизвестная группа измерений: ") + unknown[0]);
        return kExitFailed;
    }
    s.diff = hasFlag (args, "--diff");
    s.fast = hasFlag (args, "--fast");
    s.irTail = arg (args, "ir-tail", "4").getDoubleValue();
    s.out = arg (args, "out", "");

    // The tail's samples are held several times over; a tail beyond a minute is no room's
    // reverberation and would exhaust memory instead.
    if (! (s.irTail >= 0.0 && s.irTail <= kMaxIrTailSeconds))
    {
        reportFailure (utf8 ("неверная длина хвоста: --ir-tail=") + arg (args, "ir-tail", ""));
        return kExitFailed;
    }

    // Both chains are held for the whole run: opening B may empty the cache, and A must not
    // go with it while it is being measured.
    const std::shared_ptr<Opened> chainA = openChainCached (plugin, args, s.fs, s.block, kSlotPrefix);
    if (chainA == nullptr)
        return kExitNoChain;

    DocumentHead head;
    std::shared_ptr<Opened> chainB;
    std::unique_ptr<DiffDevice> difference;
    if (s.diff)
    {
        chainB = openChainCached ({}, args, s.fs, s.block, kSlotBPrefix);
        if (chainB == nullptr)
            return kExitNoChain;

        // The earlier chain waits for the later one, so both reach the difference together. A
        // chain without output has no latency to wait for.
        head.latencyA = chainLatency (chainA->chain, s);
        head.latencyB = chainLatency (chainB->chain, s);
        const int a = head.latencyA.value_or (0), b = head.latencyB.value_or (0);
        difference = std::make_unique<DiffDevice> (&chainA->chain, &chainB->chain, std::max (0, b - a), std::max (0, a - b));
    }

    Device& measured = difference != nullptr ? static_cast<Device&> (*difference) : chainA->chain;
    ChannelView view (&measured, viewMode (s.channel));

    head.plugin = measured.name();
    head.slots = (int) chainA->devices.size();
    head.channel = s.channel;
    head.diff = s.diff;
    head.file = plugin;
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
        run.document.set (groups::kSweep, sweepObject (*sweep));
        print (latencyLine (*sweep, s.diff));
    }

    if (run.selected (groups::kHammer))
        runHammerstein (run);

    if (run.selected (groups::kScope) && sweep)
        runScope (run, *sweep);

    if (run.selected (groups::kIr))
    {
        const auto ir = measureIr (view, s.fs, s.level, s.irTail, s.block);
        print (rt60Line (ir, s.diff));
        run.document.set (groups::kIr, irObject (ir));
    }

    if (run.selected (groups::kSweep2D))
        run.document.set (groups::kSweep2D, sweep2dObject (measureSweep2D (view, s.fs, s.level, 6.0, 360, 240, s.block)));

    if (run.selected (groups::kPerf))
        run.document.set ("perf_curve", perfCurveObject (measurePerfCurve (view, s.fs, 2.0)));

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
