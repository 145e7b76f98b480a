// Wall time of whole KelvoCli measure runs, as a user or the plug-in sees them: a process
// started, a chain opened, the groups measured, the document written.
//
//  - every group on the peaking-EQ reference model (ref#3) and on a real plug-in (ZamEQ2);
//  - each group alone on both, less a run that measures nothing (start-up and opening), as
//    its share of the whole run; "thd" and "scope" alone also run the full sweep, which the
//    whole run shares, so the sweep's time is taken off theirs;
//  - one serve request re-measuring only the fast sweep of a chain the server has already
//    opened (what the plug-in's live mode sends most).
//
// Goals: every group of a full measurement of a reference model in under 5 s; a cached
// fast-sweep request answered in under 150 ms.

#include "RunProcess.h"
#include "ServeSession.h"
#include "ThirdPartyPlugins.h"

#include <benchmark/benchmark.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
const std::string kCli = KELVO_CLI_PATH;
const std::string kZamEq2 = kelvo::test::plugins::kZamEq2;

constexpr double kGoalAllGroupsMs = 5000.0;
constexpr double kGoalCachedFastMs = 150.0;

const char* const kGroups[] = { "tones", "imd", "dyn", "sweep", "thd", "hammer", "scope", "ir", "sweep2d", "perf" };

struct Model
{
    const char* label;
    std::string spec;
};

const Model kModels[] = { { "ref#3", "ref#3" }, { "ZamEQ2", kZamEq2 } };

std::string outFolder()
{
    static const std::string folder = []
    {
        std::string name = "/tmp/kelvo-measure-bench-XXXXXX";
        return ::mkdtemp (name.data()) != nullptr ? name : std::string ("/tmp");
    }();
    return folder;
}

bool installed (const std::string& spec)
{
    return spec.rfind ("ref#", 0) == 0 || kelvo::test::plugins::installed (spec);
}

/** One `measure` run per iteration; `only` empty for every group. */
void BM_Measure (benchmark::State& state, const Model& model, const std::string& only)
{
    if (! installed (model.spec))
    {
        state.SkipWithError ("plug-in not installed");
        return;
    }

    std::vector<std::string> args { "measure", model.spec, "--out=" + outFolder() + "/bench.json" };
    if (! only.empty())
        args.push_back ("--only=" + only);

    for (auto _ : state)
        if (kelvo::test::runCli (args).status != 0)
        {
            state.SkipWithError ("measure failed");
            return;
        }
}

void BM_ServeCachedFastSweep (benchmark::State& state, const Model& model)
{
    if (! installed (model.spec))
    {
        state.SkipWithError ("plug-in not installed");
        return;
    }

    kelvo::test::ServeSession server (kCli, "/dev/null");
    const std::string request = "measure\t" + model.spec + "\t--only=sweep\t--fast\t--out=" + outFolder() + "/serve.json\n";

    // The first request opens the chain; the timed ones find it in the cache.
    if (! server.started() || server.request (request) != "ok\n")
    {
        state.SkipWithError ("serve failed");
        return;
    }

    for (auto _ : state)
        if (server.request (request) != "ok\n")
        {
            state.SkipWithError ("request failed");
            return;
        }
}

/** Prints, after the usual table, each model's whole run, each group's share of it and the
    cached request, against the goals. */
class ShareReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration && ! r.error_occurred)
                ms[r.run_name.function_name] = r.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();

        for (const auto& model : kModels)
        {
            const std::string m = model.label;
            if (ms.count ("all/" + m) == 0)
                continue;

            const double base = ms["none/" + m];
            const double all = ms["all/" + m];
            const double sweep = ms["only/" + m + "/sweep"] - base;
            std::printf ("\n%s: every group %.0f ms (start-up and opening %.0f ms)\n", m.c_str(), all, base);
            for (const char* g : kGroups)
            {
                const std::string group = g;
                double own = ms["only/" + m + "/" + group] - base;
                if (group == "thd" || group == "scope")
                    own -= sweep; // the whole run measures the full sweep once, for all three
                std::printf ("  %-8s %8.0f ms  %5.1f %%\n", g, own, 100.0 * own / (all - base));
            }
            std::printf ("  cached fast-sweep request %.1f ms\n", ms["serve_fast/" + m]);
        }

        if (ms.count ("all/ref#3") != 0)
            std::printf ("\nevery group on ref#3 %.0f ms: %s (goal: under %.0f ms)\n", ms["all/ref#3"],
                         ms["all/ref#3"] < kGoalAllGroupsMs ? "within goal" : "OUTSIDE GOAL", kGoalAllGroupsMs);
        for (const auto& model : kModels)
        {
            const std::string key = std::string ("serve_fast/") + model.label;
            if (ms.count (key) != 0)
                std::printf ("cached fast sweep, %s: %.1f ms: %s (goal: under %.0f ms)\n", model.label, ms[key],
                             ms[key] < kGoalCachedFastMs ? "within goal" : "OUTSIDE GOAL", kGoalCachedFastMs);
        }
    }

private:
    std::map<std::string, double> ms; // benchmark name -> wall time per iteration, ms
};

void registerBenchmarks()
{
    for (const auto& model : kModels)
    {
        const std::string m = model.label;
        benchmark::RegisterBenchmark (("all/" + m).c_str(), BM_Measure, model, std::string())
            ->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark (("none/" + m).c_str(), BM_Measure, model, std::string (","))
            ->Iterations (5)->Unit (benchmark::kMillisecond)->UseRealTime();
        for (const char* g : kGroups)
            benchmark::RegisterBenchmark (("only/" + m + "/" + g).c_str(), BM_Measure, model, std::string (g))
                ->Iterations (3)->Unit (benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark (("serve_fast/" + m).c_str(), BM_ServeCachedFastSweep, model)
            ->Unit (benchmark::kMillisecond)->UseRealTime();
    }
}
} // namespace

int main (int argc, char** argv)
{
    std::signal (SIGPIPE, SIG_IGN);
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    registerBenchmarks();
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const std::string folder = outFolder();
    std::remove ((folder + "/bench.json").c_str());
    std::remove ((folder + "/serve.json").c_str());
    ::rmdir (folder.c_str());
    return 0;
}
