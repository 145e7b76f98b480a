#include "Commands.h"
#include "MeasureMemory.h"
#include "MeasurePlan.h"
#include "MeasureRequest.h"
#include "MeasureRunState.h"
#include "Options.h"

#include "ChannelView.h"
#include "LargeAllocations.h"
#include "MeasureGroups.h"
#include "ParallelTasks.h"
#include "RefModels.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using kelvo::cli::MeasurePlan;
using kelvo::cli::MeasureStep;

namespace
{
    /** The request of `options` after "measure ref#1" (the polynomial model: it has harmonics
        for every distortion figure to find). */
    kelvo::cli::MeasureRequest requestOf (const std::vector<std::string>& options)
    {
        juce::StringArray args { "measure", "ref#1" };
        for (const auto& option : options)
            args.add (juce::String::fromUTF8 (option.c_str()));
        kelvo::cli::MeasureRequest request;
        EXPECT_TRUE (kelvo::cli::readMeasureRequest (kelvo::cli::readCommandLine (args), request)) << args.joinIntoString (" ");
        return request;
    }

    std::string textOf (const std::vector<std::string>& options)
    {
        std::string text;
        for (const auto& option : options)
            text += (text.empty() ? "" : " ") + option;
        return text;
    }

    /** The names of `steps`, comma-separated, in order. */
    std::string namesOf (const std::vector<const MeasureStep*>& steps)
    {
        std::string names;
        for (const MeasureStep* step : steps)
            names += (names.empty() ? "" : ",") + std::string (step->name);
        return names;
    }

    std::vector<const MeasureStep*> allSteps (const MeasurePlan& plan)
    {
        std::vector<const MeasureStep*> steps (plan.alignment);
        steps.insert (steps.end(), plan.measurement.begin(), plan.measurement.end());
        return steps;
    }

    /** The document keys each step sets, in its order. */
    const std::map<std::string, std::vector<std::string>> kKeysOfStep {
        { "latency of chain A", {} },
        { "latency of chain B", {} },
        { "tones", { "tones" } },
        { "imd", { "imd_smpte_db", "imd", "imd_curve" } },
        { "dyn", { "static", "timing" } },
        { "fast sweep", { "fast" } },
        { "full sweep", {} },
        { "thd", { "thd_curve" } },
        { "sweep", { "sweep" } },
        { "hammer", { "hammer" } },
        { "scope", { "scope" } },
        { "ir", { "ir" } },
        { "sweep2d", { "sweep2d" } },
        { "perf", { "perf_curve" } },
    };

    double mib (uint64_t bytes) { return (double) bytes / (1 << 20); }

    /** The most threads a run keeps busy, for as long as it lives: the needs count every
        thread's buffers, so the run and its need are worked out with the same number. */
    struct ThreadLimit
    {
        explicit ThreadLimit (int threads) { kelvo::detail::setThreadLimit (threads); }
        ~ThreadLimit() { kelvo::detail::setThreadLimit (0); }
    };
}

TEST (MeasurePlan, StepsInRunOrder)
{
    // The groups run in one fixed order whatever the order of the only-list; the one sweep is
    // the fast one only when a quick look was asked for and neither the THD curve nor the
    // scope needs the full one; its entry is written for "sweep" and "thd", not for "scope"
    // alone; a difference first measures each chain's latency.
    struct Case
    {
        std::vector<std::string> options;
        std::string alignment, measurement;
    };
    const std::string every = "tones,imd,dyn,full sweep,thd,sweep,hammer,scope,ir,sweep2d,perf";
    const std::string latencies = "latency of chain A,latency of chain B";
    const Case cases[] {
        { {}, "", every },
        { { "--fast" }, "", every }, // an empty only-list overrules --fast
        { { "--diff", "--slot-b=ref#0" }, latencies, every },
        { { "--only=perf,tones" }, "", "tones,perf" },
        { { "--only=," }, "", "" },
        { { "--only=,perf," }, "", "perf" },
        { { "--only=sweep" }, "", "full sweep,sweep" },
        { { "--only=sweep", "--fast" }, "", "fast sweep,sweep" },
        { { "--only=thd" }, "", "full sweep,thd,sweep" },
        { { "--only=thd", "--fast" }, "", "full sweep,thd,sweep" },
        { { "--only=scope" }, "", "full sweep,scope" },
        { { "--only=scope", "--fast" }, "", "full sweep,scope" },
        { { "--only=scope,sweep", "--fast" }, "", "full sweep,sweep,scope" },
        { { "--only=tones" }, "", "tones" },
        { { "--only=tones", "--fast" }, "", "tones,fast sweep" },
        { { "--only=hammer,ir", "--fast" }, "", "fast sweep,hammer,ir" },
        { { "--only=dyn,imd", "--diff", "--slot-b=ref#0" }, latencies, "imd,dyn" },
        { { "--only=sweep", "--fast", "--diff", "--slot-b=ref#0" }, latencies, "fast sweep,sweep" },
    };

    for (const auto& c : cases)
    {
        const MeasurePlan plan = kelvo::cli::planMeasure (requestOf (c.options));
        EXPECT_EQ (namesOf (plan.alignment), c.alignment) << textOf (c.options);
        EXPECT_EQ (namesOf (plan.measurement), c.measurement) << textOf (c.options);
    }
}

TEST (MeasurePlan, EveryStepHoldsAtMostItsNeed)
{
    // Each step of a plan, run in order on a run set up as the command sets it up, holds no
    // more large blocks at once than its own need says, at the settings it runs with: what a
    // step's runner measures and what its need counts read the same signals. And the steps
    // together, each beside what the earlier ones still hold, stay within what the plan's
    // steps need one after another, without the allowance the budget adds for the document
    // and the difference device. Devices that allocate nothing themselves; 48 kHz, the
    // default rate. The first three plans take every step there is between them; in the
    // last, the latency sweeps of the difference are the largest steps.
    kelvo::test::LargeAllocations blocks;
    if (! blocks.works())
        GTEST_SKIP() << "the allocator does not report here";

    const std::vector<std::string> plans[] {
        {},
        { "--diff", "--slot-b=ref#0" },
        { "--only=sweep", "--fast" },
        { "--only=tones", "--diff", "--slot-b=ref#0" },
    };
    std::set<std::string> taken;
    for (int threads : { 4, 1 })
    {
        const ThreadLimit limit (threads);
        for (const auto& options : plans)
        {
            const auto request = requestOf (options);
            const MeasurePlan plan = kelvo::cli::planMeasure (request);
            for (const MeasureStep* step : allSteps (plan))
                taken.insert (step->name);

            kelvo::ref::Poly chainA;
            kelvo::ref::Gain chainB (0.5);
            kelvo::cli::MeasureRunState run (request, chainA, request.diff ? &chainB : nullptr);
            kelvo::ChannelView view (&chainA, kelvo::ChannelView::left);

            const uint64_t before = blocks.alive();
            uint64_t together = 0; // the most the steps so far held at once, with what earlier ones left
            for (const MeasureStep* step : allSteps (plan))
            {
                if (step->stage == MeasureStep::Stage::measurement)
                    run.view = &view;
                const uint64_t left = blocks.alive() > before ? blocks.alive() - before : 0;
                const uint64_t need = step->need (request).peak;
                blocks.reset();
                step->run (run);
                together = std::max (together, left + blocks.peak());
                EXPECT_LE (blocks.peak(), need) << step->name << " of " << textOf (options) << " on " << threads
                                                << " threads: " << mib (blocks.peak()) << " MiB held, " << mib (need)
                                                << " MiB said";
            }
            const uint64_t need = kelvo::cli::stepsNeed (request, plan).peak;
            EXPECT_LE (together, need) << "the steps of " << textOf (options) << " on " << threads << " threads: "
                                       << mib (together) << " MiB held, " << mib (need) << " MiB said";
        }
    }

    std::set<std::string> known;
    for (const auto& step : kKeysOfStep)
        known.insert (step.first);
    EXPECT_EQ (taken, known) << "every step there is, as the table of their keys knows them";
}

namespace
{
    /** The keys every document opens with, some only with --diff or a slot that passes a
        channel through. */
    const std::set<std::string> kHeadKeys { "format", "plugin", "slots", "channel", "diff", "lat_a", "lat_b", "file", "fs",
                                            "block", "level", "measured_at", "passed_through" };

    /** The keys after the head of the document at `path`, comma-separated, in order. */
    std::string groupKeysIn (const juce::File& file)
    {
        std::string keys;
        const juce::var document = juce::JSON::parse (file);
        if (auto* object = document.getDynamicObject())
            for (const auto& property : object->getProperties())
                if (kHeadKeys.count (property.name.toString().toStdString()) == 0)
                    keys += (keys.empty() ? "" : ",") + property.name.toString().toStdString();
        return keys;
    }

    /** The keys the steps of `plan` set, comma-separated, in order. */
    std::string keysOfSteps (const MeasurePlan& plan)
    {
        std::string keys;
        for (const MeasureStep* step : allSteps (plan))
        {
            const auto known = kKeysOfStep.find (step->name);
            if (known == kKeysOfStep.end())
            {
                ADD_FAILURE() << "a step this test does not know: " << step->name;
                continue;
            }
            for (const auto& key : known->second)
                keys += (keys.empty() ? "" : ",") + key;
        }
        return keys;
    }

    /** The only-lists a group is measured with: alone, and beside each group that shares the
        run's one sweep ("sweep", "thd", "scope"), which decide which sweep that is. An empty
        group stands for every group (no --only=). */
    std::vector<std::string> onlyListsOf (const std::string& group)
    {
        if (group.empty())
            return { "" };
        std::vector<std::string> lists { "--only=" + group };
        for (const char* sharing : { kelvo::groups::kSweep, kelvo::groups::kThd, kelvo::groups::kScope })
            if (group != sharing)
                lists.push_back ("--only=" + group + "," + sharing);
        return lists;
    }
}

class MeasureRunMemory : public ::testing::TestWithParam<std::string>
{
};

TEST_P (MeasureRunMemory, HoldsAtMostItsNeedAndTakesThePlannedSteps)
{
    // A whole measure run, as KelvoCli makes it (chains opened, the difference built, the
    // document written), holds no more large blocks at once than the need its budget was
    // checked against: with --fast and without, as a difference and not. And the steps it
    // takes are those of the plan that need was summed from: each step sets its own keys, so
    // the document's keys after its head are the planned steps' keys in order. At 48 kHz, the
    // default rate: a whole run of every group there takes under a second. Where the
    // allocator does not report (the sanitizer builds), only the count is left out.
    kelvo::test::LargeAllocations blocks;
    const bool counted = blocks.works();

    const ThreadLimit limit (4);
    const kelvo::test::TempFolder folder;
    ASSERT_TRUE (folder.made());
    int n = 0;
    for (const auto& only : onlyListsOf (GetParam()))
        for (const bool fast : { false, true })
            for (const bool diff : { false, true })
            {
                std::vector<std::string> options;
                if (! only.empty())
                    options.push_back (only);
                if (fast)
                    options.push_back ("--fast");
                if (diff)
                    options.insert (options.end(), { "--diff", "--slot-b=ref#0" });
                const std::string what = textOf (options);
                const std::string out = folder.path ("run" + std::to_string (n++) + ".json");
                options.push_back ("--out=" + out);

                const auto request = requestOf (options);
                const MeasurePlan plan = kelvo::cli::planMeasure (request);
                const uint64_t need = kelvo::cli::memoryNeed (request, plan);

                blocks.reset();
                ASSERT_EQ (kelvo::cli::measure (request), (int) kelvo::cli::kExitOk) << what;
                if (counted)
                {
                    EXPECT_LE (blocks.peak(), need) << what << ": " << mib (blocks.peak()) << " MiB held, " << mib (need)
                                                    << " MiB said";
                }
                EXPECT_EQ (groupKeysIn (juce::File (out)), keysOfSteps (plan)) << what;
            }
}

namespace
{
    /** Every group the tool accepts, and "" for all of them at once. */
    std::vector<std::string> everyGroupAndAll()
    {
        std::vector<std::string> groups { "" };
        groups.insert (groups.end(), kelvo::groups::kMeasureGroups.begin(), kelvo::groups::kMeasureGroups.end());
        return groups;
    }
}

INSTANTIATE_TEST_SUITE_P (EveryGroup, MeasureRunMemory, ::testing::ValuesIn (everyGroupAndAll()),
                          [] (const ::testing::TestParamInfo<std::string>& param)
                          { return param.param.empty() ? std::string ("every") : param.param; });
