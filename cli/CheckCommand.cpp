#include "Commands.h"
#include "JsonWriting.h"
#include "NotMeasured.h"
#include "OpenChain.h"
#include "Options.h"
#include "PerfMeasurement.h"
#include "PluginChecks.h"
#include "SlotSyntax.h"
#include "StateRoundTrip.h"

#include <cstdio>

namespace kelvo::cli
{

namespace
{
    constexpr int kCheckBlock = 512;
    constexpr int kPerfBlocks[] = { 64, 512 };

    const char* mark (int verdict)
    {
        switch (verdict)
        {
            case CheckResult::pass: return "  ok ";
            case CheckResult::warn: return "warn ";
            case CheckResult::fail: return "FAIL ";
            default:                return "  ?  ";
        }
    }

    /** Whether any block was timed: without a whole block of material the times are -1. */
    bool timed (const PerfStats& s) { return s.median_us >= 0.0; }

    const char* verdictText (int verdict)
    {
        switch (verdict)
        {
            case CheckResult::pass: return "pass";
            case CheckResult::warn: return "warn";
            case CheckResult::fail: return "fail";
            default:                return "unknown";
        }
    }
}

int check (const juce::String& plugin, const juce::StringArray& args)
{
    double fs = 0.0;
    if (! readSampleRate (args, fs))
        return kExitFailed;

    std::vector<std::unique_ptr<Device>> devices;
    ChainDevice chain;
    if (! openChain (plugin, args, fs, kCheckBlock, devices, chain, kSlotPrefix))
        return kExitNoChain;

    std::printf ("%s\n", chain.name().c_str());

    // Determinism runs first because the block and state checks take its value as the
    // plug-in's own run-to-run variation; it is listed second. When it could not run, that
    // variation is unknown and excuses nothing (as for a bit-exact plug-in).
    const auto determinism = checkDeterminism (chain, fs);
    const double tolerance = determinism.verdict == CheckResult::unknown ? kExactNullDb : determinism.value;
    const auto finite = checkFinite (chain, fs);
    const auto blocks = checkBlockInvariance (chain, fs, tolerance);
    const auto crosstalk = checkCrosstalk (chain, fs);
    const auto denormals = checkDenormals (chain, fs, kCheckBlock);
    const auto allocations = checkAllocations (chain, fs, kCheckBlock);
    const auto state = checkStateRoundTrip (chain, devices, fs, tolerance);

    const CheckResult results[] = { finite, determinism, blocks, crosstalk, denormals, allocations, state };

    int failures = 0;
    for (const auto& r : results)
    {
        std::printf ("  %s %-40s %s\n", mark (r.verdict), r.name.c_str(), r.detail_ru.c_str());
        failures += r.verdict == CheckResult::fail ? 1 : 0;
    }

    std::vector<PerfStats> perf;
    for (int block : kPerfBlocks)
    {
        const auto s = measurePerf (chain, fs, block, 6.0);
        if (timed (s))
            std::printf ("  perf  блок %4d: медиана %.1f мкс, p99 %.1f, макс %.1f (бюджет %.0f мкс, запас x%.0f)\n",
                         block, s.median_us, s.p99_us, s.max_us, s.budget_us, s.headroom);
        else
            std::printf ("  perf  блок %4d: ни одного блока, материал короче блока (бюджет %.0f мкс)\n",
                         block, s.budget_us);
        perf.push_back (s);
    }

    const auto out = arg (args, "out", "");
    if (out.isNotEmpty())
    {
        juce::Array<juce::var> checks, perfRows;
        for (const auto& r : results)
            checks.add (JsonObject()
                            .set ("id", juce::String (r.id))
                            .set ("verdict", verdictText (r.verdict))
                            .set ("value", r.value)
                            .set ("detail_ru", juce::String::fromUTF8 (r.detail_ru.c_str()))
                            .set ("detail_en", juce::String::fromUTF8 (r.detail_en.c_str())));

        // A block size that timed nothing has no times: null, not a figure.
        const auto time = [] (const PerfStats& s, double value) { return timed (s) ? juce::var (value) : juce::var(); };
        for (size_t k = 0; k < perf.size(); ++k)
            perfRows.add (JsonObject()
                              .set ("block", kPerfBlocks[k])
                              .set ("median_us", time (perf[k], perf[k].median_us))
                              .set ("p99_us", time (perf[k], perf[k].p99_us))
                              .set ("max_us", time (perf[k], perf[k].max_us))
                              .set ("budget_us", perf[k].budget_us)
                              .set ("headroom", time (perf[k], perf[k].headroom)));

        auto document = JsonObject()
                            .set ("plugin", juce::String::fromUTF8 (chain.name().c_str()))
                            .set ("file", plugin)
                            .set ("fs", fs)
                            .set ("measured_at", juce::Time::getCurrentTime().toISO8601 (true))
                            .set ("checks", checks)
                            .set ("perf", perfRows);

        // Said only when a slot plays part of the pair; the plug-in's reader does not use it.
        if (const auto unprocessed = passedThrough (devices, "A"); ! unprocessed.isEmpty())
            document.set ("passed_through", unprocessed);

        // A document that was asked for and not written is a failure, not a silent success.
        const auto written = writeJsonFile (document, out);
        if (written.failed())
        {
            reportFailure (written.getErrorMessage());
            return kExitFailed;
        }
    }

    return failures > 0 ? kExitFailed : kExitOk;
}

} // namespace kelvo::cli
